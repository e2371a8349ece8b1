/*
 * Builds one layered Vega-Lite map from a TopoJSON layer and a case store. Features narrows the
 * layer's geometries to the geoset's list, and RenderMap indexes them by the MatchKey of their
 * keys. It then matches each case's geographic value, or that value's label, to a feature and
 * summarises the first visible fill theme per feature. Those values become rows, classed into
 * named ranges or labelled by value, which a lookup joins onto the features through the first
 * key's field. RenderMap reads the topology's object and geometries without checking them, so it
 * relies on the structure CheckGeography tests.
 */
#include "render/map_spec.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "stats/classify.h"
#include "stats/summary.h"

namespace kestgagv::render {

namespace {

using json = nlohmann::json;

constexpr const char* kSchema = "https://vega.github.io/schema/vega-lite/v6.json";

// A feature property as text ("id" is the feature's own id).
std::string Property(const json& feature, const std::string& key) {
  // v points into the feature and stays null when the property is absent; for "id", a feature
  // without a top-level id falls back to properties.id.
  const json* v = nullptr;
  if (key == "id" && feature.contains("id")) {
    v = &feature["id"];
  } else if (feature.contains("properties") && feature["properties"].is_object() &&
             feature["properties"].contains(key)) {
    v = &feature["properties"][key];
  }
  if (v == nullptr || v->is_null()) return {};
  // Strings come back bare and anything else as its JSON text: a number 6 gives "6", while a
  // string "06" stays "06" until MatchKey strips its zeros.
  return v->is_string() ? v->get<std::string>() : v->dump();
}

// Numbers as a person reads them in a legend: up to four significant decimals, no trailing zeros.
std::string Shown(double v) {
  char buf[64];
  // %.4g keeps four significant digits and drops trailing zeros: 0.12345 gives "0.1235" and 2.50
  // gives "2.5".
  std::snprintf(buf, sizeof buf, "%.4g", v);
  std::string s = buf;
  // Large or tiny values come out in exponent form, which is replaced by the whole number: 123456
  // gives "1.235e+05" and then "123456", while 0.00001234 becomes "0".
  if (s.find('e') != std::string::npos) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    s = buf;
  }
  return s;
}

// The features drawn: every geometry of the layer's object, or those the geoset keeps.
json Features(const MapGeography& g) {
  json kept = json::array();
  const json& all = g.topology["objects"][g.layer.object]["geometries"];
  std::vector<std::string> only;
  // The geoset's list and each feature's first key both pass through MatchKey, so " 06" in the
  // list keeps a feature whose key is the number 6.
  for (const std::string& o : g.only) only.push_back(MatchKey(o));
  for (const json& f : all) {
    // An empty list keeps every geometry; only the first key is tested here, never key2.
    if (!only.empty() &&
        std::find(only.begin(), only.end(), MatchKey(Property(f, g.layer.key))) == only.end()) {
      continue;
    }
    kept.push_back(f);
  }
  return kept;
}

// The field Vega finds a feature's first key in.
std::string KeyField(const std::string& key) {
  // Vega-Lite reads a feature's id at its top level and other keys under properties, so the key
  // "name" becomes "properties.name".
  return key == "id" ? "id" : "properties." + key;
}

// Indexed by a theme kind's integer value when a theme's note is written, so these entries must
// stand in the order of model::MapTheme::Kind's values.
const char* const kThemeNames[] = {"individual values", "range of values", "graduated symbol",
                                   "dot density",       "bar chart",       "pie chart"};

}  // namespace

std::string MatchKey(std::string_view value) {
  // Only spaces and tabs are trimmed; other whitespace, such as a newline, stays part of the key.
  std::size_t a = 0, b = value.size();
  while (a < b && (value[a] == ' ' || value[a] == '\t')) ++a;
  while (b > a && (value[b - 1] == ' ' || value[b - 1] == '\t')) --b;
  std::string out(value.substr(a, b - a));
  for (char& c : out) {
    // Only ASCII letters are lowered; other bytes, such as those of UTF-8 names, pass unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Codes match without their leading zeros: "06" and "6" are one FIPS code.
  if (!out.empty() &&
      std::all_of(out.begin(), out.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // An all-digit key loses its leading zeros, and one of zeros alone becomes "0": "007" gives
    // "7" and "000" gives "0". An empty key stays empty.
    const std::size_t first = out.find_first_not_of('0');
    out = first == std::string::npos ? "0" : out.substr(first);
  }
  return out;
}

// error must not be null and is written only on failure; the checks run in order and the first
// failure is the one reported.
bool CheckGeography(const MapGeography& g, std::string* error) {
  const json& t = g.topology;
  if (!t.is_object() || !t.contains("objects") || !t["objects"].is_object()) {
    *error = "not a TopoJSON topology (no \"objects\")";
    return false;
  }
  if (!t["objects"].contains(g.layer.object)) {
    *error = "no object \"" + g.layer.object + "\" in it";
    return false;
  }
  const json& o = t["objects"][g.layer.object];
  if (!o.is_object() || !o.contains("geometries") || !o["geometries"].is_array()) {
    *error = "object \"" + g.layer.object + "\" has no geometries";
    return false;
  }
  // Each nonempty key needs a nonempty value on at least one of all the object's geometries, not
  // only on those the geoset keeps.
  for (const std::string* key : {&g.layer.key, &g.layer.key2}) {
    if (key->empty()) continue;
    const bool some = std::any_of(o["geometries"].begin(), o["geometries"].end(),
                                  [&](const json& f) { return !Property(f, *key).empty(); });
    if (!some) {
      *error = "no feature of \"" + g.layer.object + "\" has the property \"" + *key + "\"";
      return false;
    }
  }
  return true;
}

Rendered RenderMap(const model::Map& map, const data::CaseStore& cases, const MapGeography& geo,
                   const RenderOptions&) {
  Rendered r;
  const json features = Features(geo);
  // Features by their keys, made comparable.
  std::unordered_map<std::string, std::size_t> byKey;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < features.size(); ++i) {
    names.push_back(Property(features[i], geo.layer.key));
    for (const std::string* key : {&geo.layer.key2, &geo.layer.key}) {
      if (key->empty()) continue;
      const std::string k = MatchKey(Property(features[i], *key));
      if (!k.empty()) byKey[k] = i;
    }
  }
  // The copy keeps everything but objects, which is rebuilt to hold only the kept features, so the
  // inline dataset draws exactly what Features returned.
  json topology = geo.topology;
  topology["objects"] = json::object();
  topology["objects"][geo.layer.object] = {{"type", "GeometryCollection"},
                                           {"geometries", features}};

  // The feature of each case: its geographic value (or that value's label) matched.
  std::vector<std::int64_t> featureOf(cases.Rows(), -1);
  // Ordered by text, so the note lists unmatched values in ascending byte order.
  std::map<std::string, double> unmatched;  // value -> weight of its cases
  const std::vector<double> weights = data::CaseWeights(cases);
  if (!map.geoVar.empty()) {
    const data::Column* column = cases.Find(map.geoVar);
    if (column == nullptr) {
      r.error = "the dataset has no variable \"" + map.geoVar + "\"";
      return r;
    }
    const data::Categories cats = data::AsCategories(*column);
    // Each level is matched once here rather than once per case.
    std::vector<std::int64_t> levelFeature(cats.levels.size(), -1);
    for (std::size_t l = 0; l < cats.levels.size(); ++l) {
      // A labelled value is what its label says ("Colorado", not code 8, which is also a
      // country's number); a value without a label is matched as it is.
      const std::string& text = cats.labels[l].empty() ? cats.levels[l] : cats.labels[l];
      if (auto it = byKey.find(MatchKey(text)); it != byKey.end()) {
        levelFeature[l] = static_cast<std::int64_t>(it->second);
      }
    }
    const auto& codes = cats.Codes();
    for (std::size_t i = 0; i < cases.Rows(); ++i) {
      const std::uint32_t c = codes[i];
      // Cases with a missing geographic value or a weight of zero or less stay at -1 and are not
      // counted as unmatched either.
      if (c == data::kMissingCode || weights[i] <= 0) continue;
      featureOf[i] = levelFeature[c];
      if (levelFeature[c] < 0) {
        unmatched[cats.labels[c].empty() ? cats.levels[c] : cats.labels[c]] += weights[i];
      }
    }
  } else {
    // With no geographic variable every case stays at -1, so a drawn theme finds no values and
    // only the empty features show.
    r.notes.push_back("points placed by longitude and latitude are not drawn yet");
  }

  // The first visible theme that fills the features.
  const model::MapTheme* theme = nullptr;
  // Only the first visible values or range theme is drawn; every other theme, whether invisible, a
  // second fill or another kind, adds a note naming its kind.
  for (const model::MapTheme& t : map.themes) {
    const bool fills =
        t.kind == model::MapTheme::Kind::kValues || t.kind == model::MapTheme::Kind::kRange;
    if (fills && t.visible && theme == nullptr) {
      theme = &t;
    } else {
      r.notes.push_back(std::string("the ") + kThemeNames[static_cast<int>(t.kind)] +
                        " theme is not drawn yet");
    }
  }

  json rows = json::array();
  std::string legend;
  json color;
  if (theme != nullptr) {
    const std::string var = theme->vars.empty() ? std::string() : theme->vars.front();
    const data::Column* column = var.empty() ? nullptr : cases.Find(var);
    if (!var.empty() && column == nullptr) {
      r.error = "the dataset has no variable \"" + var + "\"";
      return r;
    }
    // Values per case: a scale variable's numbers, a categorical one's category numbers.
    std::vector<double> x(cases.Rows(), 1.0);
    std::optional<data::Categories> cats;
    if (column != nullptr) {
      // A categorical variable under individual values is summarised by category code, with
      // missing codes as NaN; range themes and scale variables use the column's numbers.
      if (theme->kind == model::MapTheme::Kind::kValues && !column->IsScale()) {
        cats = data::AsCategories(*column);
        const auto& codes = cats->Codes();
        for (std::size_t i = 0; i < x.size(); ++i) {
          x[i] = codes[i] == data::kMissingCode ? NAN : static_cast<double>(codes[i]);
        }
      } else {
        x = data::AsNumbers(*column).Values();
      }
    }
    const bool needsValues = stats::NeedsValues(theme->summary.function);
    std::vector<std::vector<double>> fx(features.size()), fw(features.size());
    // total is the weight of every case counted on any feature, handed to Summarise along with
    // each feature's own values and weights.
    double total = 0;
    for (std::size_t i = 0; i < cases.Rows(); ++i) {
      // NaN values are dropped only when the summary function needs values, so a function that
      // does not still counts those cases.
      if (featureOf[i] < 0 || (needsValues && std::isnan(x[i]))) continue;
      fx[featureOf[i]].push_back(x[i]);
      fw[featureOf[i]].push_back(weights[i]);
      total += weights[i];
    }
    std::vector<std::optional<double>> value(features.size());
    std::vector<double> present;
    for (std::size_t f = 0; f < features.size(); ++f) {
      // A feature with no cases gets no value and so no row; Summarise may also return none.
      if (fx[f].empty()) continue;
      value[f] = stats::Summarise(theme->summary, {fx[f], fw[f]}, total);
      if (value[f]) present.push_back(*value[f]);
    }
    // Without a set title, the legend is the summary's header followed by the variable in
    // parentheses: a variable income adds "(income)".
    legend = theme->legendTitle.value_or(stats::Header(theme->summary) +
                                         (var.empty() ? "" : "(" + var + ")"));
    if (theme->kind == model::MapTheme::Kind::kRange) {
      const std::vector<double> breaks =
          stats::ClassBreaks(present, theme->ranges, theme->distribution);
      // The ranges in order, each named by its bounds; empty ones only when allowed.
      const double lo = present.empty() ? 0 : *std::min_element(present.begin(), present.end());
      const double hi = present.empty() ? 0 : *std::max_element(present.begin(), present.end());
      std::vector<std::string> rangeNames;
      // There is one more range than breaks, with the smallest and largest values closing the
      // ends: values {2, 5, 9} with breaks {4, 7} give "2 – 4", "4 – 7" and "7 – 9".
      for (std::size_t c = 0; c <= breaks.size(); ++c) {
        const double a = c == 0 ? lo : breaks[c - 1];
        const double b = c == breaks.size() ? hi : breaks[c];
        rangeNames.push_back(Shown(a) + " – " + Shown(b));
      }
      std::vector<std::size_t> counts(rangeNames.size(), 0);
      for (std::size_t f = 0; f < features.size(); ++f) {
        if (!value[f]) continue;
        // ClassOf's result indexes counts and rangeNames, so it must lie between 0 and
        // breaks.size().
        const std::size_t c = stats::ClassOf(breaks, *value[f]);
        ++counts[c];
        rows.push_back({{"key", Property(features[f], geo.layer.key)},
                        {"value", *value[f]},
                        {"range", rangeNames[c]}});
      }
      json domain = json::array();
      for (std::size_t c = 0; c < rangeNames.size(); ++c) {
        // The domain keeps the ranges' low-to-high order, so the blues scheme shades them by rank;
        // ranges that no feature falls in are left out unless the theme allows empty ones.
        if (counts[c] > 0 || theme->allowEmpty) domain.push_back(rangeNames[c]);
      }
      color = {{"field", "range"},
               {"type", "ordinal"},
               {"title", legend},
               {"scale", {{"domain", domain}, {"scheme", "blues"}}}};
    } else {
      for (std::size_t f = 0; f < features.size(); ++f) {
        if (!value[f]) continue;
        std::string label = Shown(*value[f]);
        // A category code summarised back to a level index is shown as that level's label, or as
        // its value when unlabelled: a value of 2 over unlabelled levels a, b, c shows c. Other
        // values, and every scale summary, show as numbers.
        if (cats && *value[f] >= 0 && *value[f] < static_cast<double>(cats->levels.size())) {
          const auto l = static_cast<std::size_t>(*value[f]);
          label = cats->labels[l].empty() ? cats->levels[l] : cats->labels[l];
        }
        rows.push_back({{"key", Property(features[f], geo.layer.key)},
                        {"value", *value[f]},
                        {"range", label}});
      }
      color = {{"field", "range"}, {"type", "nominal"}, {"title", legend}};
    }
  }

  // Values of the geographic variable that match no feature: up to the command's number.
  if (!unmatched.empty()) {
    std::string list;
    int shown = 0;
    // Values are listed in the map's ascending order, stopping at maxUnmatched: five unmatched
    // values with a limit of 3 give "5 values of state match no feature: a, b, c (and 2 more)",
    // while a limit of 0 or less lists none and says "(and 5 more)".
    for (const auto& [v, w] : unmatched) {
      if (shown >= map.maxUnmatched) break;
      list += (shown++ ? ", " : "") + v;
    }
    r.notes.push_back(std::to_string(unmatched.size()) + " value" +
                      (unmatched.size() == 1 ? "" : "s") + " of " + map.geoVar +
                      " match no feature" + (shown > 0 ? ": " + list : "") +
                      (static_cast<std::size_t>(shown) < unmatched.size()
                           ? " (and " + std::to_string(unmatched.size() - shown) + " more)"
                           : ""));
  }
  if (map.labels) r.notes.push_back("geographic labels are not drawn yet");

  json spec = {{"$schema", kSchema},
               {"width", 600},
               {"height", 380},
               {"datasets", {{"geography", topology}}},
               {"config", {{"view", {{"stroke", nullptr}}}}}};
  if (!geo.projection.empty()) spec["projection"] = {{"type", geo.projection}};
  const bool fitted = geo.extent.size() == 4;
  if (fitted) {
    // Fitted to the geoset's part of the earth: its corners as the feature the view must hold.
    spec["projection"]["fit"] = {
        {"type", "Feature"},
        {"properties", json::object()},
        {"geometry",
         {{"type", "MultiPoint"},
          {"coordinates", {{geo.extent[0], geo.extent[1]}, {geo.extent[2], geo.extent[3]}}}}}};
  }
  // A set title wins; otherwise a drawn theme gives "legend by variable", and no theme gives the
  // geoset and layer names.
  spec["title"] = map.title.value_or(theme != nullptr ? legend + " by " + map.geoVar
                                                      : map.geoset + " (" + map.layer + ")");
  // The layers read the inline dataset as TopoJSON and take the features of the layer's object.
  const json data = {{"name", "geography"},
                     {"format", {{"type", "topojson"}, {"feature", geo.layer.object}}}};
  json layers = json::array();
  // Every feature, empty: one without data is drawn so, not as zero.
  layers.push_back(
      {{"data", data},
       {"mark",
        {{"type", "geoshape"}, {"fill", "#f0f0f0"}, {"stroke", "#9aa4b1"}, {"strokeWidth", 0.5}}},
       {"encoding", {{"tooltip", {{{"field", KeyField(geo.layer.key)}, {"title", "feature"}}}}}}});
  if (theme != nullptr) {
    // The lookup joins each feature to its row by the first key's field, bringing in value and
    // range; the filter then drops features without a row, so the grey base layer shows through
    // for them.
    layers.push_back(
        {{"data", data},
         {"transform",
          {{{"lookup", KeyField(geo.layer.key)},
            {"from",
             {{"data", {{"values", rows}}}, {"key", "key"}, {"fields", {"value", "range"}}}}},
           {{"filter", "isValid(datum.range)"}}}},
         {"mark", {{"type", "geoshape"}, {"stroke", "#ffffff"}, {"strokeWidth", 0.5}}},
         {"encoding",
          {{"color", color},
           {"tooltip",
            {{{"field", KeyField(geo.layer.key)}, {"title", "feature"}},
             {{"field", "value"}, {"title", legend}}}}}}});
  }
  // A map fitted to part of the earth cuts what lies beyond its view.
  if (fitted) {
    for (json& layer : layers) layer["mark"]["clip"] = true;
  }
  spec["layer"] = layers;
  r.spec = std::move(spec);
  // Only a finished spec sets ok; the early returns leave it as constructed, with error set.
  r.ok = true;
  return r;
}

}  // namespace kestgagv::render
