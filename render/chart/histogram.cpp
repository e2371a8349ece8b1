// Histograms and frequency polygons: bins of a scale variable, with the normal curve.
#include <map>
#include <string>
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

json HistogramChart(const Frame& f, const model::Table& table, json* data) {
  const model::Chart& chart = *f.chart;
  const Command& c = *f.command;
  std::vector<std::string> numbers = {"lo", "hi", "count"};
  if (chart.cumulative) numbers.push_back("cumulative");
  if (chart.normalCurve) numbers.push_back("normal");
  *data = Rows(f, table, numbers);
  const model::RoleVar* y = chart.Role("Y");
  const bool pct = y != nullptr && y->builtin && EqualsNoCase(y->name, "$pct");
  if (pct) {
    // Percentages of each panel's cases.
    std::map<std::string, double> totals;
    auto panelOf = [&](const json& row) {
      std::string k;
      for (const Key& key : f.keys) k += row[key.field].get<std::string>() + '\x1f';
      return k;
    };
    for (const json& row : *data) totals[panelOf(row)] += row["count"].get<double>();
    for (json& row : *data) {
      const double t = totals[panelOf(row)];
      for (const char* field : {"count", "cumulative", "normal"}) {
        if (row.contains(field) && t > 0) row[field] = 100 * row[field].get<double>() / t;
      }
    }
  }
  const std::string measure = f.Title(chart.Measure() != nullptr ? chart.Measure()->name : "");
  if (const auto lo = f.time.find("lo"); lo != f.time.end()) f.time["mid"] = lo->second;
  const std::string height = chart.cumulative ? "cumulative" : "count";
  const std::string ytitle =
      std::string(chart.cumulative ? "累积" : "") + f.Title(pct ? "$pct" : "$count");
  const CommandItem* shape = ElementOption(c, chart, "SHAPE");
  const bool polygon = shape != nullptr && shape->IsWord("POLYGON");
  json layers = json::array();
  if (polygon) {
    json enc = {{"x", Quantitative("mid", measure)}, {"y", Quantitative(height, ytitle)}};
    // A polygon a colour or style; bars of several colours stack in each bin.
    Groups(f, enc);
    layers.push_back(
        Layer(f, {{"type", "line"}, {"point", true}}, enc,
              json::array({{{"calculate", "(datum.lo + datum.hi) / 2"}, {"as", "mid"}}})));
  } else {
    json enc = {{"x", Quantitative("lo", measure)},
                {"x2", {{"field", "hi"}}},
                {"y", Quantitative(height, ytitle)}};
    enc["x"]["bin"] = {{"binned", true}};
    json mark = {{"type", "bar"}, {"binSpacing", 1}};
    if (f.time.count("lo")) {
      // Bins of dates are ranges on a time axis: without a bin, Vega-Lite would take the range
      // for the bar's length and draw each count as a thin mark; the bars stand on the axis.
      enc["x"].erase("bin");
      mark["orient"] = f.horizontal ? "horizontal" : "vertical";
    }
    Groups(f, enc);
    layers.push_back(Layer(f, mark, enc));
  }
  if (chart.normalCurve) {
    json enc = {{"x", Quantitative("mid", measure)}, {"y", Quantitative("normal", ytitle)}};
    layers.push_back(
        Layer(f, {{"type", "line"}, {"interpolate", "monotone"}, {"color", "#c33"}}, enc,
              json::array({{{"calculate", "(datum.lo + datum.hi) / 2"}, {"as", "mid"}}})));
  }
  return layers.size() == 1 ? layers[0] : json{{"layer", layers}};
}
}  // namespace kestgagv::render::charts
