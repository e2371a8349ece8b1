// Box plots: a box a group, its whiskers, and its outliers and extremes as points.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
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

// The outliers and extremes a box plot draws at most, in all.
constexpr std::size_t kMaxBoxPoints = 2000;

}  // namespace

json BoxChart(const Frame& f, const model::Table& table, json* data) {
  const model::Chart& chart = *f.chart;
  const Command& c = *f.command;
  const std::size_t nk = f.keys.size();
  json rows = json::array();
  // Each box's outliers and extremes, the farthest from its median first.
  struct Point {
    double value, distance;
    bool extreme;
  };
  std::vector<json> bases;
  std::vector<std::vector<Point>> points;
  std::size_t all = 0;
  for (const auto& row : table.rows) {
    json base = json::object();
    for (std::size_t k = 0; k < nk; ++k) base[f.keys[k].field] = f.Level(f.keys[k], row[k]);
    json box = base;
    box["part"] = "box";
    const char* names[] = {"q1", "median", "q3", "low", "high"};
    for (int i = 0; i < 5; ++i) box[names[i]] = f.Cell(table, nk + i, row[nk + i], names[i]);
    box["n"] = Number(row[nk + 7]);
    rows.push_back(box);
    const json medianCell = box["median"];
    const double median = medianCell.is_number() ? medianCell.get<double>() : 0;
    std::vector<Point> mine;
    for (int kind = 0; kind < 2; ++kind) {
      const std::string& list = row[nk + 5 + kind];
      for (std::size_t p = 0; p < list.size();) {
        std::size_t q = list.find(' ', p);
        if (q == std::string::npos) q = list.size();
        const json cell = f.Cell(table, nk + 5 + kind, list.substr(p, q - p), "value");
        const double v = cell.is_number() ? cell.get<double>() : std::nan("");
        mine.push_back({v, std::fabs(v - median), kind == 1});
        p = q + 1;
      }
    }
    std::stable_sort(mine.begin(), mine.end(),
                     [](const Point& a, const Point& b) { return a.distance > b.distance; });
    all += mine.size();
    bases.push_back(std::move(base));
    points.push_back(std::move(mine));
  }
  // Millions of cases have thousands of outliers: at most kMaxBoxPoints in all, taken in turns
  // from every box, its most extreme first, so that each box keeps its far ends.
  std::size_t drawn = 0;
  for (std::size_t turn = 0; drawn < std::min(all, kMaxBoxPoints); ++turn) {
    for (std::size_t b = 0; b < points.size() && drawn < kMaxBoxPoints; ++b) {
      if (turn >= points[b].size()) continue;
      json point = bases[b];
      point["part"] = points[b][turn].extreme ? "extreme" : "outlier";
      point["value"] = points[b][turn].value;
      rows.push_back(std::move(point));
      ++drawn;
    }
  }
  if (drawn < all) {
    f.notes->push_back(std::to_string(all - drawn) + " of the " + std::to_string(all) +
                       " outliers and extremes are not drawn: a box plot draws the " +
                       std::to_string(kMaxBoxPoints) + " most extreme, in turns from each box");
  }
  *data = rows;
  const std::string name = chart.Measure() != nullptr ? chart.Measure()->name : "";
  const std::string title = f.Title(name);
  json enc = json::object();
  if (const Key* x = f.KeyOf("X1")) enc["x"] = Nominal(*x);
  Groups(f, enc, true);  // boxes of a colour or style stand side by side
  auto only = [](const char* part) {
    return json::array({{{"filter", std::string("datum.part == '") + part + "'"}}});
  };
  json layers = json::array();
  json whisker = enc;
  whisker.erase("opacity");
  whisker["y"] = Quantitative("low", title);
  f.Range(name, whisker["y"]);
  whisker["y2"] = {{"field", "high"}};
  whisker.erase("color");
  layers.push_back(Layer(f, {{"type", "rule"}}, whisker, only("box")));
  json box = enc;
  box["y"] = Quantitative("q1", title);
  box["y2"] = {{"field", "q3"}};
  box["tooltip"] = KeyTips(f);
  for (const char* field : {"high", "q3", "median", "q1", "low", "n"}) {
    box["tooltip"].push_back(TipField(f, field, "", true));
  }
  layers.push_back(Layer(f, {{"type", "bar"}, {"size", 24}, {"stroke", "#333"}}, box, only("box")));
  // Caps on the whiskers' ends, but for WHISKER = LINE.
  const CommandItem* caps = ElementOption(c, chart, "WHISKER");
  if (caps == nullptr || !caps->IsWord("LINE")) {
    for (const char* end : {"low", "high"}) {
      json cap = whisker;
      cap.erase("y2");
      cap["y"] = Quantitative(end, title);
      layers.push_back(
          Layer(f, {{"type", "tick"}, {"size", caps != nullptr && caps->IsWord("FANCY") ? 18 : 10}},
                cap, only("box")));
    }
  }

  const CommandItem* median = ElementOption(c, chart, "MEDIAN");
  if (median == nullptr || median->IsWord("ON")) {
    json tick = enc;
    tick.erase("color");
    tick.erase("opacity");
    tick["y"] = Quantitative("median", title);
    layers.push_back(Layer(f, {{"type", "tick"}, {"color", "#222"}, {"size", 24}, {"thickness", 2}},
                           tick, only("box")));
  }
  const CommandItem* outliers = ElementOption(c, chart, "OUTLIERS");
  const CommandItem* extremes = ElementOption(c, chart, "EXTREME");
  json point = enc;
  point.erase("opacity");
  point["y"] = Quantitative("value", title);
  // A layer only where it has points: an empty one leaves its scale without an extent.
  auto any = [&](const char* part) {
    return std::any_of(data->begin(), data->end(),
                       [&](const json& row) { return row["part"] == part; });
  };
  if ((outliers == nullptr || outliers->IsWord("ON")) && any("outlier")) {
    layers.push_back(Layer(f, {{"type", "point"}, {"shape", "circle"}}, point, only("outlier")));
  }
  if ((extremes == nullptr || extremes->IsWord("ON")) && any("extreme")) {
    layers.push_back(Layer(f, {{"type", "point"}, {"shape", "cross"}, {"filled", true}}, point,
                           only("extreme")));
  }
  const CommandItem* label = ElementOption(c, chart, "LABEL");
  if (label != nullptr && label->IsWord("N")) {
    json text = enc;
    text.erase("color");
    text.erase("opacity");
    text["y"] = Quantitative("q1", title);
    text["text"] = {{"field", "n"}, {"type", "quantitative"}, {"format", kNumberFormat}};
    // Inside the box, along it from its foot: boxes side by side are narrower than their
    // counts written across ("171.1167.8"), and above the whisker stand the outliers.
    layers.push_back(Layer(f, AlongMark(f), text, only("box")));
  }
  return {{"layer", layers}};
}
}  // namespace kestgagv::render::charts
