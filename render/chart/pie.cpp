// Pies: a slice a category, its share written on it where it has room.
#include <algorithm>
#include <cmath>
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
#include "render/number_text.h"
#include "stats/elements.h"

namespace kestgagv::render::charts {

namespace {

// The least share of its pie a slice must have for its label to fit beside its neighbours'.
constexpr double kLabelledShare = 0.04;

}  // namespace

namespace {

// A number as the value labels write it (",.4~r"): four significant digits, thousands grouped.
std::string Significant(double v) {
  if (v == 0 || !std::isfinite(v)) return FormatPlain(v);
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  const double unit = std::pow(10.0, magnitude - 3);
  const double rounded = std::round(v / unit) * unit;
  std::string text = FormatFixed(rounded, std::max(0, 3 - magnitude));
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return GroupThousands(text);
}

// Characters of a text (its UTF-8 lead bytes): Vega measures a label by them.
double Characters(const std::string& text) {
  return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

SliceLabels LabelSlices(const Frame& f, const Key* slice, bool named, bool pct, bool val,
                        double start, bool ccw, double at, bool outside, json& rows) {
  // Each pie's slices in their order, their labels placed from the first: a label is kept
  // when its slice holds kLabelledShare of the pie and its box stands clear of those kept
  // before; the others are left to the legend. Vega measures text at 0.8 em a character.
  constexpr double kFont = 11, kEm = 0.8;
  std::map<std::string, std::vector<std::size_t>> pies;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string pie;
    for (const Key& k : f.keys) {
      if (&k != slice) pie += JsonText(rows[i][k.field]) + '\x1f';
    }
    pies[pie].push_back(i);
  }
  SliceLabels out;
  for (auto& [pie, members] : pies) {
    std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
      return rows[a].value("order", 0) < rows[b].value("order", 0);
    });
    double total = 0;
    for (std::size_t i : members) {
      if (rows[i]["value"].is_number()) total += rows[i]["value"].get<double>();
    }
    struct Box {
      double x1, y1, x2, y2;
    };
    std::vector<Box> kept;
    double done = 0;
    for (std::size_t i : members) {
      json& row = rows[i];
      row["label"] = "";
      const double v = row["value"].is_number() ? row["value"].get<double>() : 0;
      const double share = total > 0 ? v / total : 0;
      const double mid = start + (ccw ? -1 : 1) * 2 * std::numbers::pi * (done + share / 2);
      done += share;
      std::string text;
      auto add = [&](const std::string& part) {
        if (!text.empty()) text.push_back(' ');
        text.append(part);
      };
      if (named && row[slice->field].is_string()) add(row[slice->field].get<std::string>());
      if (pct) add(FormatFixed(share * 100, 1) + "%");
      if (val) add(Significant(v));
      const double w = Characters(text) * kFont * kEm, h = kFont + 2;
      const double x = at * std::sin(mid), y = -at * std::cos(mid);
      // Outside, a label reads away from its pie: leftward on the left half, rightward on the
      // right; inside, centred on its slice.
      const std::string side = !outside ? "center" : std::sin(mid) < -1e-9 ? "right" : "left";
      row["side"] = side;
      const double x1 = side == "center" ? x - w / 2 : side == "left" ? x : x - w;
      const Box box{x1, y - h / 2, x1 + w, y + h / 2};
      const bool clear = std::none_of(kept.begin(), kept.end(), [&](const Box& b) {
        return box.x1 < b.x2 && b.x1 < box.x2 && box.y1 < b.y2 && b.y1 < box.y2;
      });
      if (share < kLabelledShare || !clear) {
        ++out.dropped;
        continue;
      }
      kept.push_back(box);
      out.reach = std::max({out.reach, std::fabs(box.x1), std::fabs(box.x2)});
      row["label"] = text;
    }
  }
  return out;
}

json PieChart(const Frame& f, const model::Table& table, json* data) {
  const Command& c = *f.command;
  *data = Rows(f, table, {"value"});
  // A pie shows the shares of a whole: a negative value is no share, and its slice is not
  // drawn (a wedge of its size would read as a positive share).
  std::size_t negative = 0;
  for (json& row : *data) {
    if (row["value"].is_number() && row["value"].get<double>() < 0) {
      row["value"] = nullptr;
      ++negative;
    }
  }
  if (negative > 0) {
    f.notes->push_back(std::to_string(negative) + (negative == 1 ? " slice is" : " slices are") +
                       " not drawn: a negative value is no share of a pie");
  }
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
  double width = f.width;
  json arc = {{"mark", {{"type", "arc"}, {"outerRadius", radius}}}, {"encoding", enc}};
  Tip(f, arc);
  layers.push_back(std::move(arc));
  if (sub != nullptr && ValueIndex(sub->items, "SLICE") < sub->items.size()) {
    const bool outside = HasWord(sub->items, "OUTSIDE");
    const bool named = HasWord(sub->items, "LABEL") && slice != nullptr;
    const bool pct = HasWord(sub->items, "PCT"), val = HasWord(sub->items, "VAL");
    if (named || pct || val) {
      const double at = outside ? radius + 14 : radius * 0.65;
      const SliceLabels labels =
          LabelSlices(f, slice, named, pct, val, a0, ccw, at, outside, *data);
      const std::size_t dropped = labels.dropped;
      // Room beside the pie for the labels written outside it, the pie keeping its size.
      width = std::max(width, 2 * (labels.reach + 4));
      if (dropped > 0) {
        f.notes->push_back(std::to_string(dropped) + (dropped == 1 ? " slice" : " slices") +
                           " carry no label: too thin to hold one beside its neighbours', they "
                           "are named in the legend");
      }
      json text = enc;
      text.erase("color");
      text["text"] = {{"field", "label"}, {"type", "nominal"}};
      // One layer for every label, its side read from its row: a layer filtered would stack
      // its labels over its own slices only, each then on another's place.
      layers.push_back(
          {{"mark", {{"type", "text"}, {"radius", at}, {"align", {{"expr", "datum.side"}}}}},
           {"encoding", text}});
    }
  }
  json out = {{"layer", layers}};
  if (width > f.width) out["width"] = width;
  return out;
}
}  // namespace kestgagv::render::charts
