// Error bars: a group's interval about its mean, with the caption that says which interval.
#include <algorithm>
#include <cstddef>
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
#include "stats/summary.h"

namespace kestgagv::render::charts {

// Any error kind outside the three cases falls through the switch and gives an empty caption.
std::string ErrorBarCaption(const model::Chart& chart) {
  const std::string level = FormatShortest(chart.errorLevel);
  switch (chart.errorKind) {
    case stats::ErrorKind::kConfidence:
      return "误差条：均值的 " + level + "% 置信区间";
    case stats::ErrorKind::kStdDev:
      return "误差条：± " + level + " 标准差";
    case stats::ErrorKind::kStdError:
      return "误差条：± " + level + " 均值的标准误";
  }
  return {};
}

json ErrorBarChart(const Frame& f, const model::Table& table, json* data) {
  const model::Chart& chart = *f.chart;
  const Command& c = *f.command;
  *data = Rows(f, table, {"mean", "low", "high"});
  // Counts rows that have a mean but lack a bound; these are drawn as a lone mean point with no
  // bar.
  const auto lone = std::count_if(data->begin(), data->end(), [](const json& row) {
    return row["mean"].is_number() && (row["low"].is_null() || row["high"].is_null());
  });
  // The summary leaves out the groups of one case, which have no spread: a note says how many
  // groups the cases hold that are not drawn.
  if (f.store != nullptr) {
    // Recounts the same cases as a plain count bar chart without error bars, so that groups the
    // interval summary dropped still show up.
    model::Chart counted = chart;
    counted.element = model::Element::kBar;
    counted.errorBars = false;
    counted.summary = stats::Summary{stats::Function::kCount, 0, 0};
    const model::TableResult all = model::SummaryTable(counted, *f.store);
    // A failed count table counts as zero held groups, so the difference below is never positive
    // and no note is written.
    const auto held = all.ok ? std::count_if(all.table.rows.begin(), all.table.rows.end(),
                                             [](const auto& row) { return Number(row.back()) > 0; })
                             : 0;
    // Groups with cases minus the rows drawn. For example, 7 counted groups and 5 drawn rows give
    // "2 groups are not drawn".
    const auto missing = held - static_cast<std::ptrdiff_t>(table.rows.size());
    if (missing > 0) {
      f.notes->push_back(std::to_string(missing) + (missing == 1 ? " group is" : " groups are") +
                         " not drawn: a group of one case has no spread, so no interval");
    }
  }
  if (lone > 0) {
    f.notes->push_back(std::to_string(lone) + (lone == 1 ? " group has" : " groups have") +
                       " no interval (a group of one case has no spread): the mean alone is "
                       "drawn");
  }
  const std::string name = chart.Measure() != nullptr ? chart.Measure()->name : "";
  const std::string title = f.Title(name);
  json enc = json::object();
  if (const Key* x = f.KeyOf("X1")) enc["x"] = Nominal(*x);
  Groups(f, enc, true);
  const Subcommand* sub = c.Find("ERRORBAR");
  std::string low = "low", high = "high";
  // UP draws the bar from the mean to high, and DOWN draws it from low to the mean; with both, the
  // bar runs from the mean to itself.
  if (sub != nullptr && HasWord(sub->items, "UP")) low = "mean";
  if (sub != nullptr && HasWord(sub->items, "DOWN")) high = "mean";
  json bar = enc;
  // The style's opacity is dropped from the bar only; the mean point below keeps it.
  bar.erase("opacity");
  bar["y"] = Quantitative(low, title);
  f.Range(name, bar["y"]);
  bar["y2"] = {{"field", high}};
  bar["tooltip"] = KeyTips(f);
  for (const char* field : {"mean", "low", "high"}) {
    bar["tooltip"].push_back(TipField(f, field, "", true));
  }
  const CommandItem* caps = ElementOption(c, chart, "CAPSTYLE");
  // Caps are drawn unless CAPSTYLE is NONE.
  const bool ticks = caps == nullptr || !caps->IsWord("NONE");
  json layers = json::array();
  layers.push_back(Layer(f, {{"type", "errorbar"}, {"ticks", ticks}}, bar));
  const CommandItem* symbol = ElementOption(c, chart, "SYMBOL");
  // The mean point is drawn when SYMBOL is absent or ON.
  if (symbol == nullptr || symbol->IsWord("ON")) {
    json point = enc;
    point["y"] = Quantitative("mean", title);
    layers.push_back(Layer(f, {{"type", "point"}, {"filled", true}}, point));
  }
  if (sub != nullptr && HasWord(sub->items, "VAL")) {
    json text = enc;
    text.erase("opacity");
    text["y"] = Quantitative("mean", title);
    text["text"] = {{"field", "mean"}, {"type", "quantitative"}, {"format", kNumberFormat}};
    // The mean's value is written 14 px to the right of it, left-aligned, so it clears the point
    // and the caps.
    layers.push_back(Layer(f, {{"type", "text"}, {"dx", 14}, {"align", "left"}}, text));
  }
  return {{"layer", layers}};
}
}  // namespace kestgagv::render::charts
