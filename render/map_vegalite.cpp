#include "render/map_vegalite.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "stats/classify.h"
#include "stats/summary.h"

namespace kestgagv::render {

namespace {

using json = nlohmann::json;

constexpr const char* kSchema = "https://vega.github.io/schema/vega-lite/v6.json";

// Numbers as a person reads them in a legend: up to four significant decimals, no trailing zeros.
std::string Shown(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  std::string s = buf;
  if (s.find('e') != std::string::npos) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    s = buf;
  }
  return s;
}

// The layer's features a map reads (every geometry of the layer's object, or those the geoset
// keeps), which of them the projection can place, and what people call each.
struct LayerFeatures {
  json all = json::array();
  std::vector<bool> drawn;
  std::unique_ptr<FeatureKeys> keys;
};

LayerFeatures ReadFeatures(const MapGeography& g) {
  LayerFeatures out;
  const json& geometries = g.topology["objects"][g.layer.object]["geometries"];
  std::unordered_set<std::string> only;
  for (const std::string& o : g.only) only.insert(MatchKey(o));
  for (const json& f : geometries) {
    if (!only.empty() && only.count(MatchKey(FeatureProperty(f, g.layer.key))) == 0) continue;
    const std::string id = FeatureProperty(f, "id");
    out.drawn.push_back(std::none_of(g.outside.begin(), g.outside.end(), [&](const auto& prefix) {
      return !id.empty() && id.compare(0, prefix.size(), prefix) == 0;
    }));
    out.all.push_back(f);
  }
  out.keys = std::make_unique<FeatureKeys>(out.all, g.topology, g.layer, g.tables);
  return out;
}

// The layer's TopoJSON with its object holding the features drawn, each stamped with its
// place in the layer, the one identity the map's values are joined by, and its name.
json GeographyWith(const MapGeography& g, const LayerFeatures& features) {
  json drawn = json::array();
  for (std::size_t i = 0; i < features.all.size(); ++i) {
    if (!features.drawn[i]) continue;
    json f = features.all[i];
    if (!f.contains("properties") || !f["properties"].is_object()) f["properties"] = json::object();
    f["properties"]["_feature"] = i;
    f["properties"]["_name"] = features.keys->Name(i);
    drawn.push_back(std::move(f));
  }
  json topology = g.topology;
  topology["objects"] = json::object();
  topology["objects"][g.layer.object] = {{"type", "GeometryCollection"},
                                         {"geometries", std::move(drawn)}};
  return topology;
}

}  // namespace

json GeographyData(const MapGeography& g) {
  return GeographyWith(g, ReadFeatures(g));
}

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
  for (const std::string* key : {&g.layer.key, &g.layer.key2}) {
    if (key->empty()) continue;
    const bool some = std::any_of(o["geometries"].begin(), o["geometries"].end(),
                                  [&](const json& f) { return !FeatureProperty(f, *key).empty(); });
    if (!some) {
      *error = "no feature of \"" + g.layer.object + "\" has the property \"" + *key + "\"";
      return false;
    }
  }
  return true;
}

namespace {

// Where a map places its values: a feature of the layer, or a point at a longitude and latitude.
struct Place {
  std::string name;
  std::int64_t feature = -1;
  LonLat at;
};

// The places of a map and the place of each case (-1: none); the values of the binding's
// variable that found no place, and those that could mean several, by their matching key, as
// first spelt.
struct Binding {
  std::string var;
  std::vector<Place> places;
  std::vector<std::int64_t> placeOf;
  std::map<std::string, std::string> unmatched;
  std::map<std::string, std::pair<std::string, std::size_t>> ambiguous;  // with how many places
};

std::string LevelText(const data::Categories& cats, std::size_t l) {
  return cats.labels[l].empty() ? cats.levels[l] : cats.labels[l];
}

// Each case to the place its key names: a feature of the layer, or a row of the point table.
// A value that could name several places is bound to none. Returns false with the reason when
// the dataset lacks the variable.
bool BindByKey(const data::CaseStore& cases, const std::string& var,
               const std::function<FeatureMatch(std::string_view)>& find,
               const std::vector<double>& weights, Binding* b, std::string* error) {
  b->var = var;
  const data::Column* column = cases.Find(var);
  if (column == nullptr) {
    *error = "the dataset has no variable \"" + var + "\"";
    return false;
  }
  const data::Categories cats = data::AsCategories(*column);
  std::vector<FeatureMatch> levelPlace(cats.levels.size());
  for (std::size_t l = 0; l < cats.levels.size(); ++l) {
    // A labelled value is what its label says ("Colorado", not code 8, which is also a
    // country's number); a value without a label is matched as it is.
    levelPlace[l] = find(LevelText(cats, l));
  }
  const auto& codes = cats.Codes();
  for (std::size_t i = 0; i < cases.Rows(); ++i) {
    const std::uint32_t c = codes[i];
    if (c == data::kMissingCode || weights[i] <= 0) continue;
    const FeatureMatch& m = levelPlace[c];
    b->placeOf[i] = m.feature;
    if (m.feature >= 0) continue;
    const std::string text = LevelText(cats, c);
    if (m.candidates.empty()) {
      b->unmatched.try_emplace(MatchKey(text), text);
    } else {
      b->ambiguous.try_emplace(MatchKey(text), text, m.candidates.size());
    }
  }
  return true;
}

// The key's texts, summarised elsewhere, each to the place it names, as BindByKey binds cases:
// b->placeOf holds each text's place.
void BindTexts(const std::vector<std::string>& texts,
               const std::function<FeatureMatch(std::string_view)>& find, Binding* b) {
  for (const std::string& text : texts) {
    const FeatureMatch m = find(text);
    b->placeOf.push_back(m.feature);
    if (m.feature >= 0) continue;
    if (m.candidates.empty()) {
      b->unmatched.try_emplace(MatchKey(text), text);
    } else {
      b->ambiguous.try_emplace(MatchKey(text), text, m.candidates.size());
    }
  }
}

// Points at the cases' own longitude and latitude, one a key (or a position without a key),
// placed where the first case of the key stands.
bool BindByPosition(const data::CaseStore& cases, const model::Map& map,
                    const std::vector<double>& weights, Binding* b, std::string* error) {
  b->var = map.key.empty() ? map.x : map.key;
  const data::Column* lon = cases.Find(map.x);
  const data::Column* lat = cases.Find(map.y);
  const data::Column* key = map.key.empty() ? nullptr : cases.Find(map.key);
  for (const auto& [name, column] : {std::pair{&map.x, lon}, {&map.y, lat}, {&map.key, key}}) {
    if (column == nullptr && !name->empty()) {
      *error = "the dataset has no variable \"" + *name + "\"";
      return false;
    }
  }
  const data::Numbers xs = data::AsNumbers(*lon), ys = data::AsNumbers(*lat);
  std::optional<data::Categories> cats;
  if (key != nullptr) cats = data::AsCategories(*key);
  std::unordered_map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < cases.Rows(); ++i) {
    const double x = xs.Values()[i], y = ys.Values()[i];
    if (weights[i] <= 0 || std::isnan(x) || std::isnan(y)) continue;
    std::string name;
    if (cats) {
      const std::uint32_t c = cats->Codes()[i];
      if (c == data::kMissingCode) continue;
      name = LevelText(*cats, c);
    } else {
      name = Shown(x) + ", " + Shown(y);
    }
    auto [it, fresh] = seen.try_emplace(MatchKey(name), b->places.size());
    if (fresh) b->places.push_back({name, -1, {x, y}});
    b->placeOf[i] = static_cast<std::int64_t>(it->second);
  }
  return true;
}

bool Summarise(const model::MapTheme& theme, const data::CaseStore& cases, const Binding& b,
               const std::vector<double>& weights, ThemeValues* out, std::string* error) {
  const std::size_t n = cases.Rows();
  std::vector<const data::Column*> columns;
  for (const std::string& v : theme.vars) {
    const data::Column* c = cases.Find(v);
    if (c == nullptr) {
      *error = "the dataset has no variable \"" + v + "\"";
      return false;
    }
    columns.push_back(c);
  }
  // Values per case of each variable: a scale variable's numbers; for individual values, a
  // categorical one's category numbers.
  std::vector<data::Numbers> xs;
  for (const data::Column* c : columns) {
    if (theme.kind == model::MapTheme::Kind::kValues && !c->IsScale()) {
      out->categories = data::AsCategories(*c);
      data::Numbers codes;
      codes.values.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t code = out->categories->Codes()[i];
        codes.values[i] = code == data::kMissingCode ? NAN : static_cast<double>(code);
      }
      xs.push_back(std::move(codes));
    } else {
      xs.push_back(data::AsNumbers(*c));
    }
  }
  std::optional<data::Categories> by;
  if (columns.size() <= 1 && !theme.by.empty()) {
    const data::Column* c = cases.Find(theme.by);
    if (c == nullptr) {
      *error = "the dataset has no variable \"" + theme.by + "\"";
      return false;
    }
    by = data::AsCategories(*c);
    for (std::size_t l = 0; l < by->levels.size(); ++l) out->series.push_back(LevelText(*by, l));
  } else if (columns.size() > 1) {
    out->series = theme.vars;
  } else {
    out->series = {theme.vars.empty() ? std::string("$COUNT") : theme.vars.front()};
  }
  const std::size_t ns = out->series.size();
  const bool needsValues = stats::NeedsValues(theme.summary.function);
  std::vector<std::vector<double>> bx(b.places.size() * ns), bw(b.places.size() * ns);
  double total = 0;
  const std::size_t sources = std::max<std::size_t>(1, columns.size());
  for (std::size_t s = 0; s < sources; ++s) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::int64_t p = b.placeOf[i];
      if (p < 0) continue;
      const double x = xs.empty() ? 1.0 : xs[s].Values()[i];
      if (needsValues && std::isnan(x)) continue;
      std::size_t series = s;
      if (by) {
        const std::uint32_t c = by->Codes()[i];
        if (c == data::kMissingCode) continue;
        series = c;
      }
      const std::size_t at = static_cast<std::size_t>(p) * ns + series;
      bx[at].push_back(x);
      bw[at].push_back(weights[i]);
      total += weights[i];
    }
  }
  out->value.assign(b.places.size(), std::vector<std::optional<double>>(ns));
  for (std::size_t p = 0; p < b.places.size(); ++p) {
    for (std::size_t s = 0; s < ns; ++s) {
      const std::size_t at = p * ns + s;
      if (!bx[at].empty())
        out->value[p][s] = stats::Summarise(theme.summary, {bx[at], bw[at]}, total);
    }
  }
  return true;
}

// Numbers of a mark's outline, in pixels, to two decimals.
std::string Px(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// A pie's slice from angle a to b (radians, clockwise from noon) of radius r, as a path around
// the centre; a whole pie is two halves.
std::string SlicePath(double a, double b, double r) {
  if (b - a >= 2 * M_PI - 1e-9) {
    return "M0,-" + Px(r) + "A" + Px(r) + "," + Px(r) + " 0 1 1 0," + Px(r) + "A" + Px(r) + "," +
           Px(r) + " 0 1 1 0,-" + Px(r) + "Z";
  }
  return "M0,0L" + Px(r * std::sin(a)) + "," + Px(-r * std::cos(a)) + "A" + Px(r) + "," + Px(r) +
         " 0 " + (b - a > M_PI ? "1" : "0") + " 1 " + Px(r * std::sin(b)) + "," +
         Px(-r * std::cos(b)) + "Z";
}

constexpr double kBarHeight = 40;  // the tallest bar at HEIGHT = 1, in pixels
constexpr double kBarWidth = 6;
constexpr double kPieRadius = 12;  // at DIAMETER = 1

// A mark of its own outline (bars and slices), at a place: Vega draws a symbol's path scaled by
// the square root of its size over 2, so size 4 keeps the outline's pixels.
json OutlineMark() {
  return {{"type", "point"}, {"filled", true},      {"size", 4},
          {"opacity", 1},    {"stroke", "#ffffff"}, {"strokeWidth", 0.5}};
}

json PlaceEncoding(const json& extra) {
  json e = {{"longitude", {{"field", "lon"}, {"type", "quantitative"}}},
            {"latitude", {{"field", "lat"}, {"type", "quantitative"}}}};
  for (const auto& [k, v] : extra.items()) e[k] = v;
  return e;
}

// Quoted one by one: a comma inside a value ("Hong Kong, China") stays inside its quotes.
std::string Quote(const std::string& s) {
  return "\"" + s + "\"";
}

// What a person needs to mend the data: the values that match nothing, with the names they may
// have meant and what the layer's features are known by; the values that could mean several
// features; the features the projection cannot place. Each cut at the command's MAX.
void MatchReport(const model::Map& map, const MapGeography* geo, const LayerFeatures& layer,
                 const Binding& b, std::vector<std::string>* notes) {
  const bool byFeature = !map.geoVar.empty() && geo != nullptr;
  const auto most = static_cast<std::size_t>(std::max(0, map.maxUnmatched));
  auto more = [](std::size_t shown, std::size_t all) {
    return shown < all ? " (and " + std::to_string(all - shown) + " more)" : std::string();
  };
  if (!b.unmatched.empty()) {
    std::string list;
    std::size_t shown = 0;
    for (const auto& [key, v] : b.unmatched) {
      if (shown >= most) break;
      list += (shown++ ? ", " : "") + Quote(v);
      if (byFeature) {
        const std::vector<std::string> close = layer.keys->Closest(v, 3);
        for (std::size_t k = 0; k < close.size(); ++k) {
          list += (k == 0 ? " (did you mean " : " or ") + Quote(close[k]);
        }
        if (!close.empty()) list += "?)";
      }
    }
    const bool one = b.unmatched.size() == 1;
    notes->push_back(std::to_string(b.unmatched.size()) + (one ? " value" : " values") + " of " +
                     b.var + (one ? " matches no " : " match no ") +
                     (byFeature ? "feature of " + map.geoset + " (" + geo->layer.layer + ")"
                                : std::string("point")) +
                     (shown > 0 ? ": " + list : "") + more(shown, b.unmatched.size()));
    if (byFeature && !layer.keys->Accepted().empty()) {
      notes->push_back("its features are known by " + layer.keys->Accepted());
    }
  }
  if (!b.ambiguous.empty()) {
    std::string list;
    std::size_t shown = 0;
    for (const auto& [key, v] : b.ambiguous) {
      if (shown >= most) break;
      list +=
          (shown++ ? ", " : "") + Quote(v.first) + " (" + std::to_string(v.second) + " features)";
    }
    const bool one = b.ambiguous.size() == 1;
    notes->push_back(std::to_string(b.ambiguous.size()) + (one ? " value" : " values") + " of " +
                     b.var + (one ? " names" : " name") + " several features and " +
                     (one ? "is" : "are") + " left out" + (shown > 0 ? ": " + list : "") +
                     more(shown, b.ambiguous.size()) + "; name each feature by " +
                     layer.keys->Unambiguous());
  }
  // Features beyond the projection: named where something of them is not drawn (their values,
  // or their labels), so that a person with only the states' data is not told of Guam.
  if (geo != nullptr && !map.geoVar.empty()) {
    std::vector<bool> bound(layer.all.size(), false);
    for (std::int64_t p : b.placeOf) {
      if (p >= 0) bound[static_cast<std::size_t>(p)] = true;
    }
    std::vector<std::string> beyond;
    for (std::size_t f = 0; f < layer.all.size(); ++f) {
      if (!layer.drawn[f] && (bound[f] || map.labels)) beyond.push_back(layer.keys->Name(f));
    }
    if (!beyond.empty()) {
      std::string list;
      const std::size_t shown = std::min(most, beyond.size());
      for (std::size_t k = 0; k < shown; ++k) list += (k ? ", " : "") + Quote(beyond[k]);
      const bool one = beyond.size() == 1;
      notes->push_back(std::to_string(beyond.size()) + (one ? " feature" : " features") +
                       (map.labels ? "" : " with values") + (one ? " lies" : " lie") +
                       " beyond the " + geo->projection + " projection and " +
                       (one ? "is" : "are") + " not drawn" + (shown > 0 ? ": " + list : "") +
                       more(shown, beyond.size()));
    }
  }
}

// A map from its cases, or from what stands for them where they are summarised elsewhere.
Rendered DrawMap(const model::Map& map, const data::CaseStore* cases, MapSummaries* summaries,
                 const MapGeography* geo, const PointTable* pointTable,
                 const RenderOptions& options) {
  Rendered r;
  LayerFeatures layer;
  if (geo != nullptr) layer = ReadFeatures(*geo);
  const json& features = layer.all;
  const bool byFeature = !map.geoVar.empty();
  const std::vector<double> weights =
      cases != nullptr ? data::CaseWeights(*cases) : std::vector<double>();
  Binding b;
  if (cases != nullptr) b.placeOf.assign(cases->Rows(), -1);
  std::vector<std::string> texts;  // summarised elsewhere: the key's, each at b.placeOf's place
  // Shapes are decoded only for what stands on the features: symbols, bars, pies, dots, labels.
  const bool needsShapes =
      map.labels || std::any_of(map.themes.begin(), map.themes.end(), [](const auto& t) {
        return t.visible && t.kind != model::MapTheme::Kind::kValues &&
               t.kind != model::MapTheme::Kind::kRange;
      });
  std::vector<Shape> shapes;
  if (geo != nullptr && needsShapes) {
    const Arcs arcs(geo->topology);
    for (const json& f : features) shapes.push_back(arcs.ShapeOf(f));
  }
  if (byFeature || !map.lookupTable.empty()) {
    std::function<FeatureMatch(std::string_view)> find = [](std::string_view) {
      return FeatureMatch{};
    };
    // Points by their keys, made comparable.
    std::unordered_map<std::string, std::size_t> byKey;
    if (byFeature && geo != nullptr) {
      // A feature's place is its position in the layer: its one identity.
      for (std::size_t i = 0; i < features.size(); ++i) {
        Place place{layer.keys->Name(i), static_cast<std::int64_t>(i), {}};
        if (!shapes.empty()) place.at = shapes[i].Anchor();
        b.places.push_back(std::move(place));
      }
      find = [&](std::string_view v) { return layer.keys->Find(v); };
    } else if (pointTable != nullptr && pointTable->why.empty()) {
      for (const auto& [name, at] : pointTable->points) {
        byKey.try_emplace(MatchKey(name), b.places.size());
        b.places.push_back({name, -1, at});
      }
      find = [&](std::string_view v) {
        FeatureMatch m;
        if (auto it = byKey.find(MatchKey(v)); it != byKey.end()) {
          m.feature = static_cast<std::int64_t>(it->second);
        }
        return m;
      };
    } else if (!byFeature) {
      r.notes.push_back("the point table " + map.lookupTable + " cannot be read" +
                        (pointTable != nullptr ? ": " + pointTable->why : std::string()) +
                        "; no point is placed");
    }
    const std::string& var = byFeature ? map.geoVar : map.key;
    if (cases != nullptr) {
      if (!BindByKey(*cases, var, find, weights, &b, &r.error)) return r;
    } else {
      b.var = var;
      if (!summaries->KeyTexts(var, &texts, &r.error)) return r;
      BindTexts(texts, find, &b);
    }
  } else if (cases == nullptr) {
    r.error = "a map placed by longitude and latitude is drawn from its cases";
    return r;
  } else if (!BindByPosition(*cases, map, weights, &b, &r.error)) {
    return r;
  }
  const bool onFeatures = byFeature && geo != nullptr;
  // Features beyond the projection are drawn nowhere: no fill, symbol or label at a corner.
  auto drawn = [&](std::size_t p) {
    const std::int64_t f = b.places[p].feature;
    return f < 0 || layer.drawn[static_cast<std::size_t>(f)];
  };

  json layers = json::array();
  json data;
  if (geo != nullptr) {
    data = {{"name", "geography"},
            {"format", {{"type", "topojson"}, {"feature", geo->layer.object}}}};
    // Every feature, empty: one without data is drawn so, not as zero.
    layers.push_back(
        {{"data", data},
         {"mark",
          {{"type", "geoshape"}, {"fill", "#f0f0f0"}, {"stroke", "#9aa4b1"}, {"strokeWidth", 0.5}}},
         {"encoding", {{"tooltip", {{{"field", "properties._name"}, {"title", "feature"}}}}}}});
  }
  auto point = [&](std::size_t p) {
    return json{
        {"key", b.places[p].name}, {"lon", b.places[p].at.lon}, {"lat", b.places[p].at.lat}};
  };

  // The themes in the command's order, the fills beneath what stands on them.
  std::vector<const model::MapTheme*> order;
  for (int pass = 0; pass < 2; ++pass) {
    for (const model::MapTheme& t : map.themes) {
      const bool fills =
          t.kind == model::MapTheme::Kind::kValues || t.kind == model::MapTheme::Kind::kRange;
      if (t.visible && fills == (pass == 0)) order.push_back(&t);
    }
  }
  std::optional<std::string> firstLegend;
  std::unordered_set<std::size_t> filled;  // the features some fill gives a value
  bool fills = false;
  for (const model::MapTheme* theme : order) {
    using Kind = model::MapTheme::Kind;
    fills = fills || theme->kind == Kind::kValues || theme->kind == Kind::kRange;
    ThemeValues values;
    if (cases != nullptr ? !Summarise(*theme, *cases, b, weights, &values, &r.error)
                         : !summaries->Values(*theme, b.var, texts, b.placeOf, b.places.size(),
                                              &values, &r.error)) {
      return r;
    }
    const std::string var = theme->vars.empty() ? std::string() : theme->vars.front();
    std::string varNames;
    for (const std::string& v : theme->vars) varNames += (varNames.empty() ? "" : ", ") + v;
    const std::string legend = theme->legendTitle.value_or(
        stats::Header(theme->summary) + (varNames.empty() ? "" : "(" + varNames + ")") +
        (theme->by.empty() ? "" : " by " + theme->by));
    if (!firstLegend) firstLegend = legend;
    std::vector<std::optional<double>> one(b.places.size());  // the first series
    std::vector<double> present;
    for (std::size_t p = 0; p < b.places.size(); ++p) {
      if (!drawn(p)) continue;
      one[p] = values.value[p].front();
      if (one[p]) present.push_back(*one[p]);
    }
    json rows = json::array();
    switch (theme->kind) {
      case Kind::kValues:
      case Kind::kRange: {
        json color;
        std::vector<std::string> names(b.places.size());
        if (theme->kind == Kind::kRange) {
          const std::vector<double> breaks =
              stats::ClassBreaks(present, theme->ranges, theme->distribution);
          // The ranges in order, each named by its bounds and saying which holds a bound: a
          // value on a bound belongs to the range below it. Empty ones only when allowed.
          const double lo = present.empty() ? 0 : *std::min_element(present.begin(), present.end());
          const double hi = present.empty() ? 0 : *std::max_element(present.begin(), present.end());
          std::vector<std::string> rangeNames;
          for (std::size_t c = 0; c <= breaks.size(); ++c) {
            const double a = c == 0 ? lo : breaks[c - 1];
            const double z = c == breaks.size() ? hi : breaks[c];
            rangeNames.push_back((c == 0 ? "" : "over ") + Shown(a) + " to " + Shown(z));
          }
          std::vector<std::size_t> counts(rangeNames.size(), 0);
          for (std::size_t p = 0; p < b.places.size(); ++p) {
            if (!one[p]) continue;
            const std::size_t c = stats::ClassOf(breaks, *one[p]);
            ++counts[c];
            names[p] = rangeNames[c];
          }
          json domain = json::array();
          for (std::size_t c = 0; c < rangeNames.size(); ++c) {
            if (counts[c] > 0 || theme->allowEmpty) domain.push_back(rangeNames[c]);
          }
          // Fewer ranges than asked: say why, not leave a person to count.
          if (!present.empty() && domain.size() < static_cast<std::size_t>(theme->ranges)) {
            std::vector<double> distinct = present;
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            std::string why;
            if (distinct.size() < static_cast<std::size_t>(theme->ranges)) {
              why = "the features' values take only " + std::to_string(distinct.size()) +
                    (distinct.size() == 1 ? " value" : " distinct values");
            } else if (rangeNames.size() < static_cast<std::size_t>(theme->ranges)) {
              why = "bounds fall on the same value where many features share it";
            } else {
              why = std::to_string(rangeNames.size() - domain.size()) +
                    (rangeNames.size() - domain.size() == 1 ? " range holds" : " ranges hold") +
                    " no feature (empty ranges are not shown)";
            }
            r.notes.push_back(std::to_string(domain.size()) + " of the " +
                              std::to_string(theme->ranges) + " ranges asked are drawn: " + why);
          }
          color = {{"field", "range"},
                   {"type", "ordinal"},
                   {"title", legend},
                   {"scale", {{"domain", domain}, {"scheme", "blues"}}}};
        } else {
          const auto& cats = values.categories;
          for (std::size_t p = 0; p < b.places.size(); ++p) {
            if (!one[p]) continue;
            names[p] = Shown(*one[p]);
            if (cats && *one[p] >= 0 && *one[p] < static_cast<double>(cats->levels.size())) {
              names[p] = LevelText(*cats, static_cast<std::size_t>(*one[p]));
            }
          }
          color = {{"field", "range"}, {"type", "nominal"}, {"title", legend}};
        }
        for (std::size_t p = 0; p < b.places.size(); ++p) {
          if (!one[p]) continue;
          json row = onFeatures ? json{{"feature", p}} : point(p);
          row["value"] = *one[p];
          row["range"] = names[p];
          rows.push_back(std::move(row));
          if (onFeatures) filled.insert(p);
        }
        // A theme with nothing to show draws nothing, not an empty legend.
        if (rows.empty()) break;
        // Individual values by what they are (a category's label); ranges by value and range.
        json tooltip = {{{"field", onFeatures ? "properties._name" : "key"},
                         {"title", onFeatures ? "feature" : b.var}}};
        if (theme->kind == Kind::kValues && values.categories) {
          tooltip.push_back({{"field", "range"}, {"title", legend}});
        } else {
          tooltip.push_back({{"field", "value"}, {"title", legend}});
          if (theme->kind == Kind::kRange)
            tooltip.push_back({{"field", "range"}, {"title", "range"}});
        }
        if (onFeatures) {
          // Joined by the feature's place in the layer: names that several features share (31
          // counties called Washington) never carry one feature's value to another.
          layers.push_back(
              {{"data", data},
               {"transform",
                {{{"lookup", "properties._feature"},
                  {"from",
                   {{"data", {{"values", rows}}},
                    {"key", "feature"},
                    {"fields", {"value", "range"}}}}},
                 {{"filter", "isValid(datum.range)"}}}},
               {"mark", {{"type", "geoshape"}, {"stroke", "#ffffff"}, {"strokeWidth", 0.5}}},
               {"encoding", {{"color", color}, {"tooltip", tooltip}}}});
        } else {
          layers.push_back({{"data", {{"values", rows}}},
                            {"mark", {{"type", "circle"}, {"size", 60}, {"opacity", 0.9}}},
                            {"encoding", PlaceEncoding({{"color", color}, {"tooltip", tooltip}})}});
        }
        break;
      }
      case Kind::kSymbol: {
        for (std::size_t p = 0; p < b.places.size(); ++p) {
          if (!one[p]) continue;
          json row = point(p);
          row["value"] = *one[p];
          rows.push_back(std::move(row));
        }
        if (rows.empty()) break;
        // The area follows the value: a linear size scale from zero.
        layers.push_back(
            {{"data", {{"values", rows}}},
             {"mark",
              {{"type", "circle"},
               {"color", "#e45756"},
               {"opacity", 0.7},
               {"stroke", "#ffffff"},
               {"strokeWidth", 0.5}}},
             {"encoding", PlaceEncoding({{"size",
                                          {{"field", "value"},
                                           {"type", "quantitative"},
                                           {"title", legend},
                                           {"scale", {{"zero", true}, {"range", {0, 800}}}}}},
                                         {"tooltip",
                                          {{{"field", "key"}, {"title", b.var}},
                                           {{"field", "value"}, {"title", legend}}}}})}});
        break;
      }
      case Kind::kDot: {
        // One dot for each `perDot` of the value, whole dots, at most the point limit in all.
        double perDot = theme->perDot;
        double dots = 0;
        for (const auto& v : one) {
          if (v && *v > 0) dots += std::floor(*v / perDot + 0.5);
        }
        if (dots > static_cast<double>(options.pointLimit)) {
          perDot *= std::ceil(dots / static_cast<double>(options.pointLimit));
          r.notes.push_back("one dot stands for " + Shown(perDot) + ", not " +
                            Shown(theme->perDot) + ": " + Shown(dots) + " dots are more than " +
                            std::to_string(options.pointLimit));
        }
        for (std::size_t p = 0; p < b.places.size(); ++p) {
          if (!one[p] || *one[p] <= 0) continue;
          const auto count = static_cast<std::size_t>(std::floor(*one[p] / perDot + 0.5));
          std::vector<LonLat> at;
          if (b.places[p].feature >= 0 && !shapes.empty()) {
            at = DotsInside(shapes[static_cast<std::size_t>(b.places[p].feature)], count);
          } else {
            // Around a point: a sunflower of half a degree.
            for (std::size_t k = 0; k < count; ++k) {
              const double radius = 0.5 * std::sqrt((static_cast<double>(k) + 0.5) / count);
              const double angle = static_cast<double>(k) * 2.399963229728653;
              at.push_back({b.places[p].at.lon + radius * std::cos(angle),
                            b.places[p].at.lat + radius * std::sin(angle)});
            }
          }
          for (const LonLat& d : at) rows.push_back({{"lon", d.lon}, {"lat", d.lat}});
        }
        if (rows.empty()) break;
        layers.push_back({{"data", {{"values", rows}}},
                          {"mark", {{"type", "circle"}, {"size", 5}, {"opacity", 0.8}}},
                          {"encoding", PlaceEncoding({{"color",
                                                       {{"datum", "1 dot = " + Shown(perDot)},
                                                        {"type", "nominal"},
                                                        {"title", legend},
                                                        {"scale", {{"range", {"#54a24b"}}}}}}})}});
        break;
      }
      case Kind::kBar:
      case Kind::kPie: {
        const std::size_t ns = values.series.size();
        const bool bars = theme->kind == Kind::kBar;
        // Bars: the largest value of the scale (all bars, or each series alone) is the tallest.
        std::vector<double> largest(ns, 0);
        double largestSum = 0;
        for (std::size_t p = 0; p < b.places.size(); ++p) {
          if (!drawn(p)) continue;
          double sum = 0;
          for (std::size_t s = 0; s < ns; ++s) {
            const double v = values.value[p][s].value_or(0);
            largest[bars && theme->ownScale ? s : 0] =
                std::max(largest[bars && theme->ownScale ? s : 0], std::fabs(v));
            if (v > 0) sum += v;
          }
          largestSum = std::max(largestSum, sum);
        }
        for (std::size_t p = 0; p < b.places.size(); ++p) {
          const auto& v = values.value[p];
          if (!drawn(p) ||
              std::none_of(v.begin(), v.end(), [](const auto& x) { return x.has_value(); })) {
            continue;
          }
          double sum = 0;
          for (const auto& x : v) sum += x && *x > 0 ? *x : 0;
          const double radius =
              kPieRadius * theme->diameter *
              (theme->graduated && largestSum > 0 ? std::max(0.2, std::sqrt(sum / largestSum))
                                                  : 1.0);
          double angle = 0;
          const double width = static_cast<double>(ns) * (kBarWidth + 1) - 1;
          for (std::size_t s = 0; s < ns; ++s) {
            if (!v[s]) continue;
            std::string path;
            if (bars) {
              const double top = largest[theme->ownScale ? s : 0];
              const double h = top > 0 ? kBarHeight * theme->height * *v[s] / top : 0;
              const double x0 = -width / 2 + static_cast<double>(s) * (kBarWidth + 1);
              path = "M" + Px(x0) + ",0L" + Px(x0 + kBarWidth) + ",0L" + Px(x0 + kBarWidth) + "," +
                     Px(-h) + "L" + Px(x0) + "," + Px(-h) + "Z";
            } else {
              if (*v[s] <= 0 || sum <= 0) continue;
              const double next = angle + 2 * M_PI * *v[s] / sum;
              path = SlicePath(angle, next, radius);
              angle = next;
            }
            json row = point(p);
            row["series"] = values.series[s];
            row["value"] = *v[s];
            row["path"] = path;
            rows.push_back(std::move(row));
          }
        }
        if (rows.empty()) break;
        json domain = json::array();
        for (const std::string& s : values.series) domain.push_back(s);
        layers.push_back(
            {{"data", {{"values", rows}}},
             {"mark", OutlineMark()},
             {"encoding",
              PlaceEncoding(
                  {{"shape", {{"field", "path"}, {"type", "nominal"}, {"scale", nullptr}}},
                   {"color",
                    {{"field", "series"},
                     {"type", "nominal"},
                     {"title", legend},
                     // Apart from the colours of the fills beneath.
                     {"scale", {{"domain", domain}, {"scheme", "dark2"}}},
                     {"legend", {{"symbolType", bars ? "square" : "circle"}}}}},
                   {"tooltip",
                    {{{"field", "key"}, {"title", b.var}},
                     {{"field", "series"}, {"title", bars ? "bar" : "slice"}},
                     {{"field", "value"}, {"title", legend}}}}})}});
        break;
      }
    }
  }
  if (map.labels) {
    json rows = json::array();
    for (std::size_t p = 0; p < b.places.size(); ++p) {
      if (!b.places[p].name.empty() && drawn(p)) rows.push_back(point(p));
    }
    layers.push_back(
        {{"data", {{"values", rows}}},
         // A point's name stands above it; a feature's at its centre.
         {"mark",
          {{"type", "text"}, {"fontSize", 9}, {"color", "#333333"}, {"dy", onFeatures ? 0 : -10}}},
         {"encoding", PlaceEncoding({{"text", {{"field", "key"}}}})}});
  }

  // A legend entry for the features without data, drawn apart from every class.
  const bool noData =
      onFeatures && fills && std::any_of(b.places.begin(), b.places.end(), [&](const Place& place) {
        const auto f = static_cast<std::size_t>(place.feature);
        return layer.drawn[f] && filled.count(f) == 0;
      });
  if (noData) {
    json& base = layers[0];
    base["mark"].erase("fill");
    base["encoding"]["color"] = {
        {"datum", "no data"},
        {"type", "nominal"},
        {"scale", {{"range", {"#f0f0f0"}}}},
        {"legend",
         {{"title", nullptr}, {"symbolType", "square"}, {"symbolStrokeColor", "#9aa4b1"}}}};
  }
  MatchReport(map, geo, layer, b, &r.notes);

  json spec = {{"$schema", kSchema},
               {"width", 600},
               {"height", 380},
               {"config", {{"view", {{"stroke", nullptr}}}}}};
  if (geo != nullptr) {
    if (options.inlineGeography) spec["datasets"] = {{"geography", GeographyWith(*geo, layer)}};
    if (!geo->projection.empty()) spec["projection"] = {{"type", geo->projection}};
  }
  const bool fitted = geo != nullptr && geo->extent.size() == 4;
  if (fitted) {
    // Fitted to the geoset's part of the earth: its corners as the feature the view must hold.
    spec["projection"]["fit"] = {
        {"type", "Feature"},
        {"properties", json::object()},
        {"geometry",
         {{"type", "MultiPoint"},
          {"coordinates", {{geo->extent[0], geo->extent[1]}, {geo->extent[2], geo->extent[3]}}}}}};
  }
  spec["title"] = map.title.value_or(firstLegend ? *firstLegend + " by " + b.var
                                                 : map.geoset + " (" + map.layer + ")");
  // A map fitted to part of the earth cuts what lies beyond its view.
  if (fitted) {
    for (json& layer : layers) layer["mark"]["clip"] = true;
  }
  spec["layer"] = layers;
  // Each theme keeps its own legend, and so do the features without data.
  if (order.size() > 1 || noData) {
    spec["resolve"] = {{"scale", {{"color", "independent"}, {"size", "independent"}}}};
  }
  r.spec = std::move(spec);
  r.ok = true;
  return r;
}

}  // namespace

Rendered RenderMap(const model::Map& map, const data::CaseStore& cases, const MapGeography* geo,
                   const PointTable* points, const RenderOptions& options) {
  return DrawMap(map, &cases, nullptr, geo, points, options);
}

std::vector<std::string> PlaceNamesOf(const model::Map& map, const std::vector<std::string>& texts,
                                      const MapGeography* geo, const PointTable* points) {
  std::vector<std::string> out(texts.size());
  if (!map.geoVar.empty()) {
    if (geo == nullptr) return out;
    const LayerFeatures layer = ReadFeatures(*geo);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const FeatureMatch m = layer.keys->Find(texts[i]);
      if (m.feature >= 0) out[i] = layer.keys->Name(static_cast<std::size_t>(m.feature));
    }
  } else if (points != nullptr && points->why.empty()) {
    std::unordered_map<std::string, std::string> byKey;
    for (const auto& [name, at] : points->points) byKey.try_emplace(MatchKey(name), name);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (auto it = byKey.find(MatchKey(texts[i])); it != byKey.end()) out[i] = it->second;
    }
  }
  return out;
}

Rendered RenderMap(const model::Map& map, MapSummaries& summaries, const MapGeography* geo,
                   const PointTable* points, const RenderOptions& options) {
  return DrawMap(map, nullptr, &summaries, geo, points, options);
}

}  // namespace kestgagv::render
