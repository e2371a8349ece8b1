// Scatters: a point a case, or beyond the point limit their density in bins; their fit lines
// (regression, through the origin, mean, smoother) by group.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/attributes.h"
#include "core/summary_tables.h"
#include "graphcontrols/grui.h"
#include "host/strings.h"
#include "host/text.h"
#include "model/chart.h"
#include "model/table.h"
#include "model/view.h"
#include "render/chart/parts.h"
#include "render/json_text.h"
#include "stats/elements.h"

namespace kestgagv::render::charts {

namespace {

// A scatter's points counted in the bins of a grid over their range, by group: the key fields
// of a group and a bin's column and row, with the group's fields and the count.
using DensityBins = std::map<std::pair<std::string, std::pair<int, int>>, std::pair<json, double>>;

// Builds the transform that keeps only rows whose "part" equals p. A chart's layers share one data
// array whose rows are tagged "point", "density", "spike" or "fit", and each layer picks out its
// own rows with this filter. Every caller passes a fixed literal.
json PartFilter(const char* p) {
  return json::array({{{"filter", std::string("datum.part == '") + p + "'"}}});
}

// The density layer of a scatter of more points than the limit: a rect a bin, coloured by its
// count. `range`: the points' least and greatest x, then y.
void AddDensity(Frame& f, DensityBins bins, std::size_t points, std::array<double, 4> range,
                const std::string& xt, const std::string& yt, json& values, json& layers) {
  f.notes->push_back(std::to_string(points) + " points are drawn as binned density");
  const auto [xmin, xmax, ymin, ymax] = range;
  constexpr int kBins = model::kDensityBins;
  // Each axis's range is split into kBins equal bins. When every value is equal (xmax == xmin),
  // the width falls back to 1 so that no division by zero occurs, and every bin starts at the
  // least value.
  const double wx = xmax > xmin ? (xmax - xmin) / kBins : 1,
               wy = ymax > ymin ? (ymax - ymin) / kBins : 1;
  // The bins map is taken by value and moved in, so each bin's key fields can be moved into its
  // output row. The rows come out ordered by group text, then by column and row.
  for (auto& [key, bin] : bins) {
    json row = std::move(bin.first);
    const auto [bx, by] = key.second;
    row["part"] = "density";
    // Bin bx spans from xmin + bx·wx to xmin + (bx+1)·wx. For example, xmin 0, wx 5 and bx 2 give
    // x 10 and x2 15.
    row["x"] = xmin + bx * wx;
    row["x2"] = xmin + (bx + 1) * wx;
    row["y"] = ymin + by * wy;
    row["y2"] = ymin + (by + 1) * wy;
    // In ScatterChart each case adds 1 to its bin's count. In ScatterDensityChart the engine's
    // counts are summed.
    row["count"] = bin.second;
    values.push_back(std::move(row));
  }
  // Each bin is drawn as a rect from its lower edges (x, y) to its upper ones (x2, y2), with its
  // colour on a quantitative scale of its count.
  json rect = {{"x", Quantitative("x", xt)},
               {"x2", {{"field", "x2"}}},
               {"y", Quantitative("y", yt)},
               {"y2", {{"field", "y2"}}},
               {"color", Quantitative("count", "点数")}};
  layers.push_back(Layer(f, {{"type", "rect"}}, rect, PartFilter("density")));
}

// One fit line's rows, from its least to its greatest x: a regression's line with its
// intervals, a mean's level with its interval, or a smoother's points.
void AddFitRows(const model::Chart& chart, const json& base, double lo, double hi,
                const std::optional<stats::Fit>& fit, const std::optional<stats::ErrorBar>& mean,
                std::vector<std::pair<double, double>> line, json& values) {
  // A mean fit is a level line: two rows at the group's least and greatest x, both at the mean.
  // With no mean (too few cases for ScatterDensityChart to compute one), no rows are written.
  if (chart.fit == model::Chart::FitMethod::kMean) {
    if (!mean) return;
    for (double px : {lo, hi}) {
      json row = base;
      row["part"] = "fit";
      row["fx"] = px;
      row["fy"] = mean->centre;
      // The interval columns are written only when asked for, matching the band layer that
      // AddFitLayers adds under the same flag.
      if (chart.fitMeanInterval) {
        row["mlo"] = mean->low;
        row["mhi"] = mean->high;
      }
      values.push_back(std::move(row));
    }
    return;
  }
  // A regression line is sampled at 25 evenly spaced x values, p = 0..24, because the interval
  // half-widths are evaluated at each x. For example, lo 0 and hi 48 give x = 0, 2, 4, …, 48.
  // These points are appended after any points already in `line`.
  if (fit) {
    for (int p = 0; p <= 24; ++p) {
      const double px = lo + (hi - lo) * p / 24;
      line.emplace_back(px, fit->Predict(px));
    }
  }
  // Every point, whether a smoother's or a regression's, becomes a row that copies `base`: the
  // group's key fields and its "fit" tag.
  for (const auto& [px, py] : line) {
    json row = base;
    row["part"] = "fit";
    row["fx"] = px;
    row["fy"] = py;
    // Only a regression carries interval columns. A smoother's rows have none, which is why
    // AddFitLayers draws no mean band for a smoother.
    if (fit && chart.fitMeanInterval) {
      const double h = fit->MeanHalfWidth(px, chart.fitLevel);
      row["mlo"] = py - h;
      row["mhi"] = py + h;
    }
    if (fit && chart.fitIndividualInterval) {
      const double h = fit->IndividualHalfWidth(px, chart.fitLevel);
      row["ilo"] = py - h;
      row["ihi"] = py + h;
    }
    values.push_back(std::move(row));
  }
}

// The fit lines' layers: the total line in the ink of the axes, the subgroups' in their colours.
void AddFitLayers(Frame& f, const std::vector<const Key*>& sub, const std::string& xt,
                  const std::string& yt, json& layers) {
  const model::Chart& chart = *f.chart;
  json line = {{"x", Quantitative("fx", xt)},
               {"y", Quantitative("fy", yt)},
               {"detail", {{"field", "fit"}, {"type", "nominal"}}}};
  // The detail channel separates lines by the fit tag and by each subgroup key, so each group's
  // rows draw their own path instead of being joined into one.
  json detail = json::array({{{"field", "fit"}, {"type", "nominal"}}});
  for (const Key* k : sub) {
    detail.push_back({{"field", k->field}, {"type", "nominal"}});
  }
  line["detail"] = detail;
  // A total drawn through the colour scale would stand in its legend as one more (undefined)
  // group.
  const bool total = chart.fitTotal || sub.empty();
  const bool subgroups = chart.fitSubgroups && !sub.empty();
  // The total's layers are added first, so the subgroups' layers are drawn over them.
  for (const char* which : {"total", "subgroup"}) {
    if (!(std::string(which) == "total" ? total : subgroups)) continue;
    json enc = line;
    // Only subgroup layers get the colour channel. Total layers have none and take the fixed ink
    // colour set on their marks below.
    const Key* color = f.KeyOf("COLOR");
    if (std::string(which) == "subgroup" && color != nullptr)
      enc["color"] = Nominal(*color, f.legend);
    // Each pass's layers keep only fit rows carrying that pass's tag.
    const json only = json::array(
        {{{"filter", std::string("datum.part == 'fit' && datum.fit == '") + which + "'"}}});
    // A smoother's rows carry no mlo/mhi, so the mean band is left out for it.
    if (chart.fitMeanInterval && chart.fit != model::Chart::FitMethod::kSmoother) {
      // The interval of the mean: a band about the regression or mean line.
      json band = enc;
      band["y"] = Quantitative("mlo", yt);
      band["y2"] = {{"field", "mhi"}};
      json mark = {{"type", "area"}, {"opacity", 0.2}};
      if (!band.contains("color")) mark["color"] = "#333";
      layers.push_back(Layer(f, mark, band, only));
    }
    // The individual interval is drawn as two dashed lines, one at each bound, not as a band.
    if (chart.fitIndividualInterval) {
      for (const char* bound : {"ilo", "ihi"}) {
        json edge = enc;
        edge["y"] = Quantitative(bound, yt);
        json mark = {{"type", "line"}, {"strokeDash", {4, 3}}, {"strokeWidth", 1}};
        if (!edge.contains("color")) mark["color"] = "#333";
        layers.push_back(Layer(f, mark, edge, only));
      }
    }
    // The line itself is pushed after its band and bounds, so it is drawn on top.
    json mark = {{"type", "line"}, {"strokeWidth", 2}};
    if (!enc.contains("color")) mark["color"] = "#333";
    layers.push_back(Layer(f, mark, enc, only));
  }
}

// Dates on either axis: their fields in milliseconds, drawn on time axes.
void TimeFields(const Frame& f, data::Temporal xKind, data::Temporal yKind, json& values) {
  // Every row is scanned for its coordinate fields. Fields along x use xKind and all the others
  // use yKind. A field that is absent (as x2 is on point rows) or not a number is left as it is.
  for (json& row : values) {
    for (const char* field : {"x", "x2", "fx", "y", "y2", "fy", "mlo", "mhi", "ilo", "ihi"}) {
      const std::string_view name = field;
      const bool along = name == "x" || name == "x2" || name == "fx";
      const data::Temporal kind = along ? xKind : yKind;
      if (kind == data::Temporal::kNone || !row.contains(field) || !row[field].is_number())
        continue;
      row[field] = f.Time(field, kind, row[field].get<double>());
    }
  }
}

}  // namespace

// Draws the scatter straight from the cases. It resolves the roles, gathers the cases that have
// both coordinates, then writes either point rows or density bins, followed by spikes and fit
// lines. All of these go into one values array, and the layers are told apart by the part tag.
json ScatterChart(Frame& f, const data::CaseStore& store, json* data, std::string* error) {
  const model::Chart& chart = *f.chart;
  const Command& c = *f.command;
  const model::RoleVar* xr = chart.Role("X1");
  const model::RoleVar* yr = chart.Role("Y");
  // X1 must name a real variable. Y may be absent, but if present it must not be builtin.
  if (xr == nullptr || xr->builtin || (yr != nullptr && yr->builtin)) {
    *error = "a scatter needs a variable on X1";
    return nullptr;
  }
  // X1 alone, as its dialog hands it over: a dot plot along the axis, equal values stacked.
  const bool dots = yr == nullptr;
  model::ChartCases cases = model::CasesFor(chart, store);
  if (!cases.error.empty()) {
    *error = cases.error;
    return nullptr;
  }
  const data::CaseStore& s = *cases.store;
  const data::Numbers xs = data::AsNumbers(*s.Find(xr->name));
  data::Numbers ys;
  // In a dot plot, a case's y is its running count among cases with the same x. Three cases at x =
  // 5 get y 1, 2 and 3. Each case counts 1 whatever its weight. Zero-weight cases and cases with
  // no x keep NaN and are dropped at the row filter.
  if (dots) {
    ys.values.assign(xs.Values().size(), std::nan(""));
    std::unordered_map<double, double> stacked;
    for (std::size_t i = 0; i < ys.values.size(); ++i) {
      if (cases.weights[i] > 0 && !std::isnan(xs.Values()[i])) {
        ys.values[i] = ++stacked[xs.Values()[i]];
      }
    }
  } else {
    ys = data::AsNumbers(*s.Find(yr->name));
  }
  // The keys and their orders, as a summary of the groups gives them.
  model::Chart counted = chart;
  // The summary runs on a copy with fitting turned off, since only its groups and their orders are
  // needed for the keys.
  counted.fit = model::Chart::FitMethod::kNone;
  const model::TableResult groups = model::SummaryTable(counted, store);
  if (!groups.ok) {
    *error = groups.error;
    return nullptr;
  }
  f.keys = KeysOf(chart, groups.table);
  f.TitleKeys();
  std::vector<data::Categories> cats;
  // cats is indexed in step with f.keys, which keyFields relies on.
  for (const Key& k : f.keys) cats.push_back(data::AsCategories(*s.Find(k.role->name)));
  const model::RoleVar* size = chart.Role("SIZE");
  data::Numbers sizes;
  if (size != nullptr && !size->builtin) sizes = data::AsNumbers(*s.Find(size->name));
  const model::RoleVar* colorScale = chart.Role("COLOR");
  // A categorical colour variable is drawn through its key as a nominal scale. Only a scale colour
  // is read as numbers.
  if (colorScale != nullptr && colorScale->categorical) colorScale = nullptr;
  data::Numbers colors;
  if (colorScale != nullptr && !colorScale->builtin)
    colors = data::AsNumbers(*s.Find(colorScale->name));
  const model::RoleVar* label = chart.Role("POINTLABEL");
  // A point label is preferred; the case label is used only when there is none.
  if (label == nullptr) label = chart.Role("CASELABEL");
  std::optional<data::Categories> labels;
  if (label != nullptr && !label->builtin) labels = data::AsCategories(*s.Find(label->name));

  std::vector<std::size_t> rows;
  // rows holds the cases with positive weight and both coordinates present. Every layer below, and
  // the ranges, are built from these cases only.
  for (std::size_t i = 0; i < cases.weights.size(); ++i) {
    if (cases.weights[i] > 0 && !std::isnan(xs.Values()[i]) && !std::isnan(ys.Values()[i])) {
      rows.push_back(i);
    }
  }
  // Each key's field takes the case's level, replaced by its shown text when one is mapped. A code
  // outside the levels gives an empty string.
  auto keyFields = [&](std::size_t i, json& row) {
    for (std::size_t k = 0; k < f.keys.size(); ++k) {
      const std::uint32_t code = cats[k].Codes()[i];
      const std::string& level = code < cats[k].levels.size() ? cats[k].levels[code] : "";
      const auto shown = f.keys[k].shown.find(level);
      row[f.keys[k].field] = shown == f.keys[k].shown.end() ? level : shown->second;
    }
  };
  json values = json::array();
  json layers = json::array();
  const std::string xt = f.Title(xr->name), yt = f.Title(dots ? "$count" : yr->name);
  // The ranges start at ±infinity and stay there when no row is kept.
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  for (std::size_t i : rows) {
    xmin = std::min(xmin, xs.Values()[i]);
    xmax = std::max(xmax, xs.Values()[i]);
    ymin = std::min(ymin, ys.Values()[i]);
    ymax = std::max(ymax, ys.Values()[i]);
  }
  json point = {{"x", Quantitative("x", xt)}, {"y", Quantitative("y", yt)}};
  f.Range(xr->name, point["x"]);
  // The y range is set only for a real Y variable. A dot plot's y is a count, with ticks at whole
  // steps.
  if (!dots) f.Range(yr->name, point["y"]);
  if (dots) point["y"]["axis"] = {{"tickMinStep", 1}};  // a stack counts whole cases
  if (const Key* color = f.KeyOf("COLOR")) point["color"] = Nominal(*color, f.legend);
  // A scale colour is set after the nominal colour, so it replaces it when both exist.
  if (colorScale != nullptr) point["color"] = Quantitative("colorValue", colorScale->name);
  if (const Key* style = f.KeyOf("STYLE")) point["shape"] = Nominal(*style, f.legend);
  if (size != nullptr && !size->builtin) point["size"] = Quantitative("size", size->name);
  // Past the point limit, the cases are counted into bins instead of being drawn one by one.
  // Sizes, scale colours and labels are then not written.
  if (rows.size() > f.options.pointLimit) {
    // The density of the points: a grid of bins counted per group.
    constexpr int kBins = model::kDensityBins;
    const double wx = xmax > xmin ? (xmax - xmin) / kBins : 1,
                 wy = ymax > ymin ? (ymax - ymin) / kBins : 1;
    DensityBins bins;
    for (std::size_t i : rows) {
      // The greatest value would give index kBins exactly, so it is clamped into the last bin.
      // When the range is zero the width is 1 and every case lands in bin 0.
      const int bx = std::min(kBins - 1, static_cast<int>((xs.Values()[i] - xmin) / wx));
      const int by = std::min(kBins - 1, static_cast<int>((ys.Values()[i] - ymin) / wy));
      json row = json::object();
      keyFields(i, row);
      // Bins are keyed by the JSON text of the case's key fields plus the cell, so each group is
      // counted separately. The first case's fields stand for the bin.
      auto& bin = bins[{JsonText(row), {bx, by}}];
      if (bin.first.is_null()) bin.first = std::move(row);
      bin.second += 1;
    }
    AddDensity(f, std::move(bins), rows.size(), {xmin, xmax, ymin, ymax}, xt, yt, values, layers);
  } else {
    for (std::size_t i : rows) {
      json row = {{"part", "point"}, {"x", xs.Values()[i]}, {"y", ys.Values()[i]}};
      keyFields(i, row);
      if (size != nullptr && !size->builtin) row["size"] = sizes.Values()[i];
      if (colorScale != nullptr && !colorScale->builtin) row["colorValue"] = colors.Values()[i];
      if (labels) {
        const std::uint32_t code = labels->Codes()[i];
        // A label shows its level's label text, or the level itself when that text is empty. A
        // code out of range gives an empty label.
        row["label"] =
            code < labels->levels.size()
                ? (labels->labels[code].empty() ? labels->levels[code] : labels->labels[code])
                : "";
      }
      values.push_back(std::move(row));
    }
    layers.push_back(Layer(f, {{"type", "point"}, {"filled", true}, {"opacity", 0.7}}, point,
                           PartFilter("point")));
    if (labels) {
      json text = {{"x", Quantitative("x", xt)},
                   {"y", Quantitative("y", yt)},
                   {"text", {{"field", "label"}, {"type", "nominal"}}}};
      // Labels sit 6 pixels right of their points, left-aligned, on the same point rows.
      layers.push_back(Layer(f, {{"type", "text"}, {"dx", 6}, {"align", "left"}, {"fontSize", 9}},
                             text, PartFilter("point")));
    }
  }
  // Spikes from each point to where the command says.
  const std::vector<const Subcommand*> spikes = c.FindAll("SPIKE");
  // The unweighted mean of all kept cases, used by CENTROID TOTAL.
  double mx = 0, my = 0;
  for (std::size_t i : rows) {
    mx += xs.Values()[i];
    my += ys.Values()[i];
  }
  if (!rows.empty()) {
    mx /= static_cast<double>(rows.size());
    my /= static_cast<double>(rows.size());
  }
  bool anySpike = false;
  // Spikes are drawn only when the points themselves are drawn.
  if (rows.size() <= f.options.pointLimit) {
    for (const Subcommand* spike : spikes) {
      const CommandItems& it = spike->items;
      // The targets are tried in a fixed order and a later match replaces an earlier one. For
      // example, an item naming both ORIGIN and Y spikes to the y axis.
      std::function<std::pair<double, double>(std::size_t)> to;
      if (HasWord(it, "ORIGIN")) to = [](std::size_t) { return std::make_pair(0.0, 0.0); };
      // CORNER is the lower left of the data's range, not of the axes.
      if (HasWord(it, "CORNER")) to = [&](std::size_t) { return std::make_pair(xmin, ymin); };
      if (HasWord(it, "CENTROID") && HasWord(it, "TOTAL")) {
        to = [&](std::size_t) { return std::make_pair(mx, my); };
      }
      if (HasWord(it, "CENTROID") && HasWord(it, "MEFFECT")) {
        // The centroid of the case's subgroup of colour and style.
        auto groupOf = [&](std::size_t i) {
          json row = json::object();
          keyFields(i, row);
          for (const Key& k : f.keys) {
            if (k.role->role != "COLOR" && k.role->role != "STYLE") row.erase(k.field);
          }
          return JsonText(row);
        };
        std::map<std::string, std::array<double, 3>> sums;
        for (std::size_t i : rows) {
          auto& g = sums[groupOf(i)];
          g[0] += xs.Values()[i];
          g[1] += ys.Values()[i];
          g[2] += 1;
        }
        // sums and groupOf are copied into the lambda because sums ends with this block, while
        // `to` is called after it.
        to = [&, sums, groupOf](std::size_t i) {
          const auto& g = sums.at(groupOf(i));
          return std::make_pair(g[0] / g[2], g[1] / g[2]);
        };
      }
      if (HasWord(it, "X1"))
        to = [&](std::size_t i) { return std::make_pair(xs.Values()[i], ymin); };
      if (HasWord(it, "Y"))
        to = [&](std::size_t i) { return std::make_pair(xmin, ys.Values()[i]); };
      if (!to) {
        // When no target word matches, the spike is noted by its first item's text and skipped.
        f.notes->push_back("/SPIKE " + (it.empty() ? std::string() : it[0].text) + " is not drawn");
        continue;
      }
      for (std::size_t i : rows) {
        const auto [tx, ty] = to(i);
        json row = {{"part", "spike"},
                    {"x", xs.Values()[i]},
                    {"y", ys.Values()[i]},
                    {"x2", tx},
                    {"y2", ty}};
        keyFields(i, row);
        values.push_back(std::move(row));
        anySpike = true;
      }
    }
  }
  // Spikes to the fit line: from each point to the line of all cases at its x.
  const Subcommand* fitline = c.Find("FITLINE");
  const CommandItem* fitSpike = fitline != nullptr ? ValueOf(fitline->items, "SPIKE") : nullptr;
  // Spikes to the fit line are drawn only for regression lines, including those through the
  // origin. They are drawn against one fit of all the kept cases with their weights, not against
  // each group's line.
  const bool regression = chart.fit == model::Chart::FitMethod::kRegression ||
                          chart.fit == model::Chart::FitMethod::kOrigin;
  if (fitSpike != nullptr && fitSpike->IsWord("ON") && regression &&
      rows.size() <= f.options.pointLimit) {
    std::vector<double> x, y, w;
    for (std::size_t i : rows) {
      x.push_back(xs.Values()[i]);
      y.push_back(ys.Values()[i]);
      w.push_back(cases.weights[i]);
    }
    if (const auto fit =
            stats::Regression(x, y, w, chart.fit == model::Chart::FitMethod::kRegression)) {
      for (std::size_t i : rows) {
        json row = {{"part", "spike"},
                    {"x", xs.Values()[i]},
                    {"y", ys.Values()[i]},
                    {"x2", xs.Values()[i]},
                    {"y2", fit->Predict(xs.Values()[i])}};
        keyFields(i, row);
        values.push_back(std::move(row));
        anySpike = true;
      }
    }
  } else if (fitSpike != nullptr && fitSpike->IsWord("ON")) {
    f.notes->push_back("spikes to a fit line are drawn for regression lines only");
  }
  // All spikes, whether to fixed targets or to the fit, share one faint rule layer.
  if (anySpike) {
    json rule = {{"x", Quantitative("x", xt)},
                 {"y", Quantitative("y", yt)},
                 {"x2", {{"field", "x2"}}},
                 {"y2", {{"field", "y2"}}}};
    // Spikes take the colour of their points where the command asks for it.
    const Subcommand* format = c.Find("FORMAT");
    const CommandItem* colored = format != nullptr ? ValueOf(format->items, "COLOR") : nullptr;
    // Spikes are coloured only when FORMAT sets COLOR to ON and a nominal colour key exists.
    if (colored != nullptr && colored->IsWord("ON")) {
      if (const Key* color = f.KeyOf("COLOR")) rule["color"] = Nominal(*color, f.legend);
    }
    layers.push_back(Layer(f, {{"type", "rule"}, {"opacity", 0.4}, {"strokeWidth", 0.5}}, rule,
                           PartFilter("spike")));
  }
  if (dots && chart.fit != model::Chart::FitMethod::kNone) {
    f.notes->push_back("the fit line is not drawn: a scatter of X1 alone has no Y to fit");
  }
  // Fit lines, for all cases and for each subgroup of colour and style.
  if (chart.fit != model::Chart::FitMethod::kNone && !dots && chart.fitSubgroups) {
    for (const char* role : {"COLOR", "STYLE"}) {
      const model::RoleVar* r = chart.Role(role);
      if (r != nullptr && !r->builtin && !chart.Groups(*r)) {
        f.notes->push_back("no fit line is drawn for subgroups of " + f.Title(r->name) +
                           ": a scale variable's colours make no groups");
      }
    }
  }
  if (chart.fit != model::Chart::FitMethod::kNone && !dots) {
    std::vector<const Key*> sub;
    for (const Key& k : f.keys) {
      if (k.role->role == "COLOR" || k.role->role == "STYLE") sub.push_back(&k);
    }
    // Fits one group's cases, which needs at least two of them, across that group's own least to
    // greatest x. The result's rows are appended through AddFitRows.
    auto fitOf = [&](const std::vector<std::size_t>& members, const json& base) {
      std::vector<double> x, y, w;
      for (std::size_t i : members) {
        x.push_back(xs.Values()[i]);
        y.push_back(ys.Values()[i]);
        w.push_back(cases.weights[i]);
      }
      if (x.size() < 2) return;
      const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
      std::optional<stats::Fit> fit;
      std::optional<stats::ErrorBar> mean;
      std::vector<std::pair<double, double>> line;
      // Exactly one of line, mean or fit is filled, according to the method.
      if (chart.fit == model::Chart::FitMethod::kSmoother) {
        line = stats::Smooth(x, y, w, chart.kernel, chart.bandwidth);
      } else if (chart.fit == model::Chart::FitMethod::kMean) {
        mean = stats::ErrorBarOf(y, w, stats::ErrorKind::kConfidence, chart.fitLevel);
      } else {
        fit = stats::Regression(x, y, w, chart.fit == model::Chart::FitMethod::kRegression);
      }
      AddFitRows(chart, base, *lo, *hi, fit, mean, std::move(line), values);
    };
    // The total line of each panel's cases (a panel is a chart of its own), then the
    // subgroups', as the summary lists them.
    std::vector<const Key*> panels;
    for (const Key& k : f.keys) {
      if (k.role->role == "PANEL") panels.push_back(&k);
    }
    // The total's group key is the "total" tag plus the panel fields, so each panel gets its own
    // total line. Two panels give two lines.
    if (chart.fitTotal || sub.empty()) {
      std::map<std::string, std::vector<std::size_t>> members;
      std::map<std::string, json> bases;
      for (std::size_t i : rows) {
        json base = json::object();
        keyFields(i, base);
        json kept = {{"fit", "total"}};
        for (const Key* k : panels) kept[k->field] = base[k->field];
        members[JsonText(kept)].push_back(i);
        bases[JsonText(kept)] = kept;
      }
      for (auto& [k, m] : members) fitOf(m, bases[k]);
    }
    // A subgroup's key adds its colour and style fields to the panel fields, so each combination
    // within a panel is fitted separately.
    if (chart.fitSubgroups && !sub.empty()) {
      std::map<std::string, std::vector<std::size_t>> members;
      std::map<std::string, json> bases;
      for (std::size_t i : rows) {
        json base = json::object();
        keyFields(i, base);
        json kept = json::object();
        for (const Key* k : sub) kept[k->field] = base[k->field];
        for (const Key* k : panels) kept[k->field] = base[k->field];
        kept["fit"] = "subgroup";
        members[JsonText(kept)].push_back(i);
        bases[JsonText(kept)] = kept;
      }
      for (auto& [k, m] : members) fitOf(m, bases[k]);
    }
    // The layers are added once, whatever the number of groups; their filters and detail split the
    // rows into lines.
    AddFitLayers(f, sub, xt, yt, layers);
  }
  // Dates on either axis: their fields in milliseconds, drawn on time axes.
  const data::Temporal xKind = s.Find(xr->name)->temporal;
  // A dot plot's y is a count, so it is never a date.
  const data::Temporal yKind = dots ? data::Temporal::kNone : s.Find(yr->name)->temporal;
  TimeFields(f, xKind, yKind, values);
  *data = std::move(values);
  return {{"layer", layers}};
}

// Draws a scatter's density from counts the engine has already binned, along with the engine's fit
// sums, instead of from the cases. The bins and fit rows go through the same AddDensity,
// AddFitRows and AddFitLayers as ScatterChart, so both charts produce the same rows and layers.
json ScatterDensityChart(Frame& f, const model::Table& counts, const ScatterDensity& d, json* data,
                         std::string* error) {
  const model::Chart& chart = *f.chart;
  const model::RoleVar* xr = chart.Role("X1");
  const model::RoleVar* yr = chart.Role("Y");
  if (xr == nullptr || yr == nullptr || xr->builtin || yr->builtin) {
    *error = "a scatter's density needs variables on X1 and Y";
    return nullptr;
  }
  f.keys = KeysOf(chart, counts);
  f.TitleKeys();
  const std::string xt = f.Title(xr->name), yt = f.Title(yr->name);
  // A group's cells as its rows' fields, as the cases' key fields are written.
  auto fields = [&](const std::vector<std::string>& cells, const std::vector<const Key*>& keys) {
    json row = json::object();
    // Cells are matched to keys by position, stopping at whichever runs out first.
    for (std::size_t k = 0; k < keys.size() && k < cells.size(); ++k) {
      const auto shown = keys[k]->shown.find(cells[k]);
      row[keys[k]->field] = shown == keys[k]->shown.end() ? cells[k] : shown->second;
    }
    return row;
  };
  std::vector<const Key*> all, sub;
  for (const Key& k : f.keys) {
    all.push_back(&k);
    // all takes every key. sub takes the colour, style and panel keys, which tag each fit line.
    if (k.role->role == "COLOR" || k.role->role == "STYLE" || k.role->role == "PANEL") {
      sub.push_back(&k);
    }
  }
  json values = json::array();
  json layers = json::array();
  DensityBins bins;
  // Engine bins with the same key fields and cell are merged and their counts added.
  for (const ScatterDensity::Bin& b : d.bins) {
    json row = fields(b.keys, all);
    auto& bin = bins[{JsonText(row), {b.bx, b.by}}];
    if (bin.first.is_null()) bin.first = std::move(row);
    bin.second += b.count;
  }
  AddDensity(f, std::move(bins), d.points, {d.xmin, d.xmax, d.ymin, d.ymax}, xt, yt, values,
             layers);
  if (chart.fit != model::Chart::FitMethod::kNone) {
    // A line a subgroup of colour, style and panel, each in its own panel.
    for (const model::FitSums& s : d.fits) {
      // A total line stands in its panel, a subgroup's in its own.
      json base = fields(s.keys, sub);
      // A total line drops its colour and style fields but keeps the panel field, so it stands in
      // its panel.
      if (s.total) {
        for (const Key* k : sub) {
          if (k->role->role != "PANEL") base.erase(k->field);
        }
      }
      base["fit"] = s.total ? "total" : "subgroup";
      std::optional<stats::Fit> fit;
      std::optional<stats::ErrorBar> mean;
      // A smoother fills neither fit nor mean; its points come in s.line.
      if (chart.fit == model::Chart::FitMethod::kSmoother) {
        // Its points, worked out from the engine's sums.
      } else if (chart.fit == model::Chart::FitMethod::kMean) {
        // The standard deviation is taken as √(syy / (n − 1)), so at least two cases are needed.
        // For example, n 5 and syy 16 give 2.
        if (s.moments.n > 1) {
          mean = stats::ErrorBarFrom(s.moments.meanY, std::sqrt(s.moments.syy / (s.moments.n - 1)),
                                     s.moments.n, stats::ErrorKind::kConfidence, chart.fitLevel);
        }
      } else {
        // The regression is built from the moments alone; the flag is true only for kRegression.
        fit = stats::FitOf(s.moments, chart.fit == model::Chart::FitMethod::kRegression);
      }
      AddFitRows(chart, base, s.lo, s.hi, fit, mean, s.line, values);
    }
    // Here sub also holds the panel keys, so each panel's lines are drawn as paths of their own.
    AddFitLayers(f, sub, xt, yt, layers);
  }
  // The date kinds come with the engine's data, since there is no case store to read them from.
  TimeFields(f, d.xTemporal, d.yTemporal, values);
  *data = std::move(values);
  return {{"layer", layers}};
}
}  // namespace kestgagv::render::charts
