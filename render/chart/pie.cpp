// Pies: a slice a category, its share written on it where it has room.
#include <algorithm>
#include <cstddef>
#include <map>
#include <numbers>
#include <string>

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

// The least share of its pie a slice must have for its label to fit beside its neighbours'.
constexpr double kLabelledShare = 0.04;

}  // namespace

json PieChart(const Frame& f, const model::Table& table, json* data) {
  const Command& c = *f.command;
  *data = Rows(f, table, {"value"});
  const Key* slice = f.KeyOf("COLOR");
  if (slice == nullptr) slice = f.KeyOf("STYLE");
  // The first slice's place: START is an angle counterclockwise from three o'clock; Vega-Lite
  // counts clockwise from twelve.
  double start = 90;
  const Subcommand* sub = c.Find("PIE");
  if (sub != nullptr) {
    const std::size_t at = ValueIndex(sub->items, "START");
    if (at < sub->items.size()) sub->items[at].Number(&start);
  }
  const double a0 = (90 - start) * std::numbers::pi / 180;
  const bool ccw = sub != nullptr && HasWord(sub->items, "CCW");
  const double a1 = ccw ? a0 - 2 * std::numbers::pi : a0 + 2 * std::numbers::pi;
  json enc = {{"theta",
               {{"field", "value"},
                {"type", "quantitative"},
                {"stack", true},
                {"scale", {{"range", {a0, a1}}}},
                {"title", StatisticTitle(f)}}}};
  if (slice != nullptr) {
    enc["color"] = Nominal(*slice, f.legend);
    enc["order"] = {{"field", "order"}, {"type", "quantitative"}};
  }
  // Slices in category order.
  if (slice != nullptr) {
    std::map<std::string, int> rank;
    for (std::size_t i = 0; i < slice->sort.size(); ++i) rank[slice->sort[i]] = static_cast<int>(i);
    for (auto& row : *data) row["order"] = rank[row[slice->field].get<std::string>()];
  }
  json layers = json::array();
  const double radius = std::min(f.width, f.height) / 2 - 20;
  json arc = {{"mark", {{"type", "arc"}, {"outerRadius", radius}}}, {"encoding", enc}};
  Tip(f, arc);
  layers.push_back(std::move(arc));
  if (sub != nullptr && ValueIndex(sub->items, "SLICE") < sub->items.size()) {
    const bool outside = HasWord(sub->items, "OUTSIDE");
    std::string expr;
    auto add = [&](const std::string& part) { expr += (expr.empty() ? "" : " + ' ' + ") + part; };
    if (HasWord(sub->items, "LABEL") && slice != nullptr) {
      add("datum['" + slice->field + "']");
    }
    if (HasWord(sub->items, "PCT")) add("format(datum.share, '.1%')");
    if (HasWord(sub->items, "VAL"))
      add("format(datum.value, '" + std::string(kNumberFormat) + "')");
    if (!expr.empty()) {
      json text = enc;
      text.erase("color");
      text["text"] = {{"field", "label"}, {"type", "nominal"}};
      json groupby = json::array();
      for (const Key& k : f.keys) {
        if (&k != slice) groupby.push_back(k.field);
      }
      json transform =
          json::array({{{"joinaggregate", {{{"op", "sum"}, {"field", "value"}, {"as", "total"}}}},
                        {"groupby", groupby}},
                       {{"calculate", "datum.value / datum.total"}, {"as", "share"}},
                       // A slice too thin for its label leaves it to the legend, rather
                       // than writing it over its neighbours'. Its label is empty, not
                       // filtered out: the labels stack over every slice, each on its own.
                       {{"calculate", "datum.share >= " + FormatShortest(kLabelledShare) + " ? " +
                                          expr + " : ''"},
                        {"as", "label"}}});
      std::map<std::string, double> totals;
      auto pieOf = [&](const json& row) {
        std::string k;
        for (const json& g : groupby) k += row[g.get<std::string>()].get<std::string>() + '\x1f';
        return k;
      };
      for (const json& row : *data) {
        if (row["value"].is_number()) totals[pieOf(row)] += row["value"].get<double>();
      }
      std::size_t thin = 0;
      for (const json& row : *data) {
        const double t = totals[pieOf(row)];
        if (row["value"].is_number() && t > 0 && row["value"].get<double>() / t < kLabelledShare) {
          ++thin;
        }
      }
      if (thin > 0) {
        f.notes->push_back(std::to_string(thin) + (thin == 1 ? " slice" : " slices") + " under " +
                           FormatShortest(kLabelledShare * 100) +
                           "% of its pie carry no label: too thin to hold one, they are named "
                           "in the legend");
      }
      layers.push_back(
          {{"mark", {{"type", "text"}, {"radius", outside ? radius + 14 : radius * 0.65}}},
           {"encoding", text},
           {"transform", transform}});
    }
  }
  return {{"layer", layers}};
}
}  // namespace kestgagv::render::charts
