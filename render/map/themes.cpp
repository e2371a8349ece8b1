// A layer per theme: fills by individual value or by range, graduated symbols, dot density, and
// bar and pie charts at each place; the theme's values summarised from the cases.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "render/map/parts.h"
#include "render/number_text.h"
#include "stats/classify.h"
#include "stats/summary.h"

namespace kestgagv::render::maps {

// Numbers as a person reads them in a legend: up to four significant decimals, no trailing
// zeros, thousands grouped ("449,296").
std::string Shown(double v) {
  char buf[64];
  // %.4g keeps four significant digits: 1234.5 becomes "1234". A number in exponent form is
  // written in full instead: 449296 gives "4.493e+05" and then "449296", and 0.00001 gives "0".
  std::snprintf(buf, sizeof buf, "%.4g", v);
  std::string s = buf;
  if (s.find('e') != std::string::npos) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    s = buf;
  }
  // Grouping then turns "449296" into "449,296".
  return GroupThousands(s);
}

bool Summarise(const model::MapTheme& theme, const data::CaseStore& cases, const Binding& b,
               const data::CaseDoubles& weights, ThemeValues* out, std::string* error) {
  // Every variable is resolved first, so an unknown name fails before anything is summarised.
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
      // Each categorical variable overwrites out->categories, so with several, the last one's
      // categories stay.
      out->categories = data::AsCategories(*c);
      data::Numbers codes;
      codes.values.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t code = out->categories->Codes()[i];
        // Category numbers become doubles; a missing code becomes NaN, as a missing scale value
        // is.
        codes.values[i] = code == data::kMissingCode ? NAN : static_cast<double>(code);
      }
      xs.push_back(std::move(codes));
    } else {
      xs.push_back(data::AsNumbers(*c));
    }
  }
  std::optional<data::Categories> by;
  // A by-variable splits into series only with at most one variable: each of its levels is a
  // series. Several variables are each a series; otherwise there is one series, named by the
  // variable or "$COUNT".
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
  // Both are flat, indexed by place * ns + series, holding the values and weights of the cases in
  // each cell.
  std::vector<std::vector<double>> bx(b.places.size() * ns), bw(b.places.size() * ns);
  double total = 0;
  // With no variables there is still one pass, in which every case adds 1.0, a count.
  const std::size_t sources = std::max<std::size_t>(1, columns.size());
  for (std::size_t s = 0; s < sources; ++s) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::int64_t p = b.placeOf[i];
      if (p < 0) continue;
      const double x = xs.empty() ? 1.0 : xs[s].Values()[i];
      // NaN is dropped only when the summary function needs values, so a count still counts cases
      // with a missing value.
      if (needsValues && std::isnan(x)) continue;
      std::size_t series = s;
      if (by) {
        const std::uint32_t c = by->Codes()[i];
        if (c == data::kMissingCode) continue;
        // With a by-variable, sources is 1 and the series is the case's level code.
        series = c;
      }
      const std::size_t at = static_cast<std::size_t>(p) * ns + series;
      bx[at].push_back(x);
      bw[at].push_back(weights[i]);
      // total adds each case's weight once per variable, so with two variables every weight counts
      // twice, and it is passed to every cell's summary.
      total += weights[i];
    }
  }
  out->value.assign(b.places.size(), std::vector<std::optional<double>>(ns));
  for (std::size_t p = 0; p < b.places.size(); ++p) {
    for (std::size_t s = 0; s < ns; ++s) {
      const std::size_t at = p * ns + s;
      // A cell with no cases stays empty, which differs from a summary of 0.
      if (!bx[at].empty())
        out->value[p][s] = stats::Summarise(theme.summary, {bx[at], bw[at]}, total);
    }
  }
  return true;
}

json PlaceEncoding(const json& extra) {
  json e = {{"longitude", {{"field", "lon"}, {"type", "quantitative"}}},
            {"latitude", {{"field", "lat"}, {"type", "quantitative"}}}};
  // Extra keys are added, and a key named longitude or latitude replaces the default.
  for (const auto& [k, v] : extra.items()) e[k] = v;
  return e;
}

namespace {

using Kind = model::MapTheme::Kind;

// Numbers of a mark's outline, in pixels, to two decimals.
std::string Px(double v) {
  char buf[32];
  // A value under 0.005 in size is written as 0, so no "-0.00" appears; trailing zeros are then
  // removed: 1.50 becomes "1.5" and 2.00 becomes "2".
  std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// A pie's slice from angle a to b (radians, clockwise from noon) of radius r, as a path around
// the centre; a whole pie is two halves.
std::string SlicePath(double a, double b, double r) {
  // A single arc whose start and end are the same point draws nothing, so a full circle, allowing
  // for a 1e-9 rounding error, is drawn as two half arcs.
  if (b - a >= 2 * M_PI - 1e-9) {
    return "M0,-" + Px(r) + "A" + Px(r) + "," + Px(r) + " 0 1 1 0," + Px(r) + "A" + Px(r) + "," +
           Px(r) + " 0 1 1 0,-" + Px(r) + "Z";
  }
  // An angle t lies at (r sin t, -r cos t), with y growing downward; the large-arc flag is set
  // past a half turn. For a = 0, b = π/2 and r = 12 the path is "M0,0L0,-12A12,12 0 0 1 12,0Z".
  return "M0,0L" + Px(r * std::sin(a)) + "," + Px(-r * std::cos(a)) + "A" + Px(r) + "," + Px(r) +
         " 0 " + (b - a > M_PI ? "1" : "0") + " 1 " + Px(r * std::sin(b)) + "," +
         Px(-r * std::cos(b)) + "Z";
}

constexpr double kBarHeight = 40;  // the tallest bar at HEIGHT = 1, in pixels
// Bars sit one pixel apart; see the width in ChartLayer.
constexpr double kBarWidth = 6;
constexpr double kPieRadius = 12;  // at DIAMETER = 1

// A mark of its own outline (bars and slices), at a place: Vega draws a symbol's path scaled by
// the square root of its size over 2, so size 4 keeps the outline's pixels.
json OutlineMark() {
  return {{"type", "point"}, {"filled", true},      {"size", 4},
          {"opacity", 1},    {"stroke", "#ffffff"}, {"strokeWidth", 0.5}};
}

void FillLayer(MapFrame& f, const model::MapTheme* theme, const ThemeValues& values,
               const std::vector<std::optional<double>>& one, const std::vector<double>& present,
               const std::string& legend, std::unordered_set<std::size_t>* filled, json& layers) {
  json rows = json::array();
  json color;
  std::vector<std::string> names(f.b.places.size());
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
    for (std::size_t p = 0; p < f.b.places.size(); ++p) {
      if (!one[p]) continue;
      // counts is indexed by the class, so ClassOf must return at most breaks.size().
      const std::size_t c = stats::ClassOf(breaks, *one[p]);
      ++counts[c];
      names[p] = rangeNames[c];
    }
    json domain = json::array();
    for (std::size_t c = 0; c < rangeNames.size(); ++c) {
      // The ordinal domain keeps the ranges in order in the legend.
      if (counts[c] > 0 || theme->allowEmpty) domain.push_back(rangeNames[c]);
    }
    // Fewer ranges than asked: say why, not leave a person to count.
    if (!present.empty() && domain.size() < static_cast<std::size_t>(theme->ranges)) {
      std::vector<double> distinct = present;
      std::sort(distinct.begin(), distinct.end());
      distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
      std::string why;
      // The reasons are tried in order: too few distinct values, then fewer ranges returned than
      // asked, then ranges left empty.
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
      f.notes.push_back(std::to_string(domain.size()) + " of the " + std::to_string(theme->ranges) +
                        " ranges asked are drawn: " + why);
    }
    color = {{"field", "range"},
             {"type", "ordinal"},
             {"title", legend},
             {"scale", {{"domain", domain}, {"scheme", "blues"}}}};
  } else {
    const auto& cats = values.categories;
    for (std::size_t p = 0; p < f.b.places.size(); ++p) {
      if (!one[p]) continue;
      // A value that is a valid level index of the categories is shown by its label instead of its
      // number.
      names[p] = Shown(*one[p]);
      if (cats && *one[p] >= 0 && *one[p] < static_cast<double>(cats->levels.size())) {
        names[p] = LevelText(*cats, static_cast<std::size_t>(*one[p]));
      }
    }
    color = {{"field", "range"}, {"type", "nominal"}, {"title", legend}};
  }
  for (std::size_t p = 0; p < f.b.places.size(); ++p) {
    if (!one[p]) continue;
    // On features, a row carries the place index, which is the feature's index; a point row comes
    // from f.Point.
    json row = f.onFeatures ? json{{"feature", p}} : f.Point(p);
    row["value"] = *one[p];
    row["range"] = names[p];
    rows.push_back(std::move(row));
    // Records which features this theme fills.
    if (f.onFeatures) filled->insert(p);
  }
  // A theme with nothing to show draws nothing, not an empty legend.
  if (rows.empty()) return;
  // Individual values by what they are (a category's label); ranges by value and range.
  json tooltip = {{{"field", f.onFeatures ? "properties._name" : "key"},
                   {"title", f.onFeatures ? "feature" : f.b.var}}};
  if (theme->kind == Kind::kValues && values.categories) {
    tooltip.push_back({{"field", "range"}, {"title", legend}});
  } else {
    tooltip.push_back({{"field", "value"}, {"title", legend}});
    if (theme->kind == Kind::kRange) tooltip.push_back({{"field", "range"}, {"title", "range"}});
  }
  // After the lookup, a feature with no row has no range, and the filter drops it, so this layer
  // draws only features that hold a value.
  if (f.onFeatures) {
    // Joined by the feature's place in the layer: names that several features share (31
    // counties called Washington) never carry one feature's value to another.
    layers.push_back(
        {{"data", f.data},
         {"transform",
          {{{"lookup", "properties._feature"},
            {"from",
             {{"data", {{"values", rows}}}, {"key", "feature"}, {"fields", {"value", "range"}}}}},
           {{"filter", "isValid(datum.range)"}}}},
         {"mark", {{"type", "geoshape"}, {"stroke", "#ffffff"}, {"strokeWidth", 0.5}}},
         {"encoding", {{"color", color}, {"tooltip", tooltip}}}});
  } else {
    layers.push_back({{"data", {{"values", rows}}},
                      {"mark", {{"type", "circle"}, {"size", 60}, {"opacity", 0.9}}},
                      {"encoding", PlaceEncoding({{"color", color}, {"tooltip", tooltip}})}});
  }
}

void SymbolLayer(MapFrame& f, const std::vector<std::optional<double>>& one,
                 const std::string& legend, json& layers) {
  json rows = json::array();
  // Rows come only from places that hold a value, positioned by f.Point.
  for (std::size_t p = 0; p < f.b.places.size(); ++p) {
    if (!one[p]) continue;
    json row = f.Point(p);
    row["value"] = *one[p];
    rows.push_back(std::move(row));
  }
  if (rows.empty()) return;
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
                                    {{{"field", "key"}, {"title", f.b.var}},
                                     {{"field", "value"}, {"title", legend}}}}})}});
}

void DotLayer(MapFrame& f, const model::MapTheme* theme,
              const std::vector<std::optional<double>>& one, const std::string& legend,
              json& layers) {
  json rows = json::array();
  // One dot for each `perDot` of the value, whole dots, at most the point limit in all.
  double perDot = theme->perDot;
  double dots = 0;
  for (const auto& v : one) {
    // Rounded per place, as the dots are drawn; only drawn places hold a value in one.
    if (v && *v > 0) dots += std::floor(*v / perDot + 0.5);
  }
  if (dots > static_cast<double>(f.options.pointLimit)) {
    // perDot is multiplied by a whole number, so the dots fit: perDot 100, 25,000 dots and a limit
    // of 10,000 give a factor of 3 and one dot for 300.
    perDot *= std::ceil(dots / static_cast<double>(f.options.pointLimit));
    f.notes.push_back("one dot stands for " + Shown(perDot) + ", not " + Shown(theme->perDot) +
                      ": " + Shown(dots) + " dots are more than " +
                      std::to_string(f.options.pointLimit));
  }
  std::size_t promised = 0, placed = 0;
  for (std::size_t p = 0; p < f.b.places.size(); ++p) {
    if (!one[p] || *one[p] <= 0 || !f.Drawn(p)) continue;
    // Recomputed with the scaled perDot, so the counts here match the limit.
    const auto count = static_cast<std::size_t>(std::floor(*one[p] / perDot + 0.5));
    promised += count;
    std::vector<LonLat> at;
    // Inside the feature's shape when shapes were built; DotsInside may return fewer dots than
    // asked, and the difference is reported below.
    if (f.b.places[p].feature >= 0 && !f.shapes.empty()) {
      at = DotsInside(f.shapes[static_cast<std::size_t>(f.b.places[p].feature)], count);
    } else {
      // Around a point: a sunflower of half a degree.
      for (std::size_t k = 0; k < count; ++k) {
        // The radius grows with the square root of k, spreading the dots evenly over a disc of
        // half a degree: with count 4, dot 0 sits 0.177 from the centre and dot 3 sits 0.468 from
        // it. Each dot turns the same fixed angle from the one before.
        const double radius = 0.5 * std::sqrt((static_cast<double>(k) + 0.5) / count);
        const double angle = static_cast<double>(k) * 2.399963229728653;
        at.push_back({f.b.places[p].at.lon + radius * std::cos(angle),
                      f.b.places[p].at.lat + radius * std::sin(angle)});
      }
    }
    placed += at.size();
    for (const LonLat& d : at) rows.push_back({{"lon", d.lon}, {"lat", d.lat}});
  }
  if (placed < promised) {
    f.notes.push_back(std::to_string(promised - placed) + " of " + std::to_string(promised) +
                      " dots could not be placed: their features are too thin to hold them");
  }
  if (rows.empty()) return;
  // One colour and a legend entry that reads "1 dot = " followed by the value of one dot.
  layers.push_back({{"data", {{"values", rows}}},
                    {"mark", {{"type", "circle"}, {"size", 5}, {"opacity", 0.8}}},
                    {"encoding", PlaceEncoding({{"color",
                                                 {{"datum", "1 dot = " + Shown(perDot)},
                                                  {"type", "nominal"},
                                                  {"title", legend},
                                                  {"scale", {{"range", {"#54a24b"}}}}}}})}});
}

void ChartLayer(MapFrame& f, const model::MapTheme* theme, const ThemeValues& values,
                const std::string& legend, json& layers) {
  json rows = json::array();
  const std::size_t ns = values.series.size();
  const bool bars = theme->kind == Kind::kBar;
  // Bars: the largest value of the scale (all bars, or each series alone) is the tallest.
  std::vector<double> largest(ns, 0);
  double largestSum = 0;
  for (std::size_t p = 0; p < f.b.places.size(); ++p) {
    if (!f.Drawn(p)) continue;
    double sum = 0;
    for (std::size_t s = 0; s < ns; ++s) {
      const double v = values.value[p][s].value_or(0);
      largest[bars && theme->ownScale ? s : 0] =
          std::max(largest[bars && theme->ownScale ? s : 0], std::fabs(v));
      // Only positive values add to a pie's total, which sizes graduated pies.
      if (v > 0) sum += v;
    }
    largestSum = std::max(largestSum, sum);
  }
  for (std::size_t p = 0; p < f.b.places.size(); ++p) {
    const auto& v = values.value[p];
    if (!f.Drawn(p) ||
        std::none_of(v.begin(), v.end(), [](const auto& x) { return x.has_value(); })) {
      continue;
    }
    double sum = 0;
    for (const auto& x : v) sum += x && *x > 0 ? *x : 0;
    // A graduated pie's area follows its total, with its radius kept at least 0.2 of full: with
    // diameter 1, a total of 25 against a largest of 100 gives 12 × 0.5 = 6 pixels.
    const double radius =
        kPieRadius * theme->diameter *
        (theme->graduated && largestSum > 0 ? std::max(0.2, std::sqrt(sum / largestSum)) : 1.0);
    double angle = 0;
    // ns bars of kBarWidth with one-pixel gaps: three series give 20 pixels.
    const double width = static_cast<double>(ns) * (kBarWidth + 1) - 1;
    for (std::size_t s = 0; s < ns; ++s) {
      if (!v[s]) continue;
      std::string path;
      if (bars) {
        const double top = largest[theme->ownScale ? s : 0];
        // A negative value gives a negative height, so its bar extends below the place.
        const double h = top > 0 ? kBarHeight * theme->height * *v[s] / top : 0;
        // Centred on the place: with three series, the bars start at -10, -3 and 4.
        const double x0 = -width / 2 + static_cast<double>(s) * (kBarWidth + 1);
        path = "M" + Px(x0) + ",0L" + Px(x0 + kBarWidth) + ",0L" + Px(x0 + kBarWidth) + "," +
               Px(-h) + "L" + Px(x0) + "," + Px(-h) + "Z";
      } else {
        // Slices are only for positive values, so their angles sum to a full turn.
        if (*v[s] <= 0 || sum <= 0) continue;
        const double next = angle + 2 * M_PI * *v[s] / sum;
        path = SlicePath(angle, next, radius);
        angle = next;
      }
      json row = f.Point(p);
      row["series"] = values.series[s];
      row["value"] = *v[s];
      row["path"] = path;
      rows.push_back(std::move(row));
    }
  }
  if (rows.empty()) return;
  json domain = json::array();
  for (const std::string& s : values.series) domain.push_back(s);
  // Above 20 series, the 20-colour scheme repeats.
  if (domain.size() > 20) {
    f.notes.push_back("the " + std::to_string(domain.size()) + " " + (bars ? "bars" : "slices") +
                      " of each chart share 20 colours: colours repeat after the 20th");
  }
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
               // Apart from the colours of the fills beneath; twenty beyond eight.
               {"scale",
                {{"domain", domain}, {"scheme", domain.size() > 8 ? "tableau20" : "dark2"}}},
               {"legend", {{"symbolType", bars ? "square" : "circle"}}}}},
             {"tooltip",
              {{{"field", "key"}, {"title", f.b.var}},
               {{"field", "series"}, {"title", bars ? "bar" : "slice"}},
               {{"field", "value"}, {"title", legend}}}}})}});
}

}  // namespace

void ThemeLayer(MapFrame& f, const model::MapTheme& theme, const ThemeValues& values,
                const std::string& legend, std::unordered_set<std::size_t>* filled, json& layers) {
  // one holds the first series, set only for drawn places; present gathers its non-empty values,
  // which are used for range breaks.
  std::vector<std::optional<double>> one(f.b.places.size());  // the first series
  std::vector<double> present;
  for (std::size_t p = 0; p < f.b.places.size(); ++p) {
    if (!f.Drawn(p)) continue;
    one[p] = values.value[p].front();
    if (one[p]) present.push_back(*one[p]);
  }
  // Each kind goes to its own builder, and a builder with no rows adds no layer.
  switch (theme.kind) {
    case Kind::kValues:
    case Kind::kRange:
      FillLayer(f, &theme, values, one, present, legend, filled, layers);
      break;
    case Kind::kSymbol:
      SymbolLayer(f, one, legend, layers);
      break;
    case Kind::kDot:
      DotLayer(f, &theme, one, legend, layers);
      break;
    case Kind::kBar:
    case Kind::kPie:
      ChartLayer(f, &theme, values, legend, layers);
      break;
  }
}

}  // namespace kestgagv::render::maps
