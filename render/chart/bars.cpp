// Bars and the elements drawn over categories like them: dots, lines, areas, drop lines and
// ribbons, stacked or clustered, with their error bars and value labels.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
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

// Marks ("alone") each row of a line or an area that no neighbour joins: the only value of its
// series, or one between breaks. A path through one point draws nothing; such a row gets a
// point of its own. Returns whether any row is alone.
bool MarkAlone(const Frame& f, const Key& x, json& rows, bool breaks) {
  std::map<std::string, std::size_t> rank;  // X1's categories (or dates) in their order
  if (x.time) {
    std::set<double> times;
    for (const json& row : rows) {
      if (row[x.field].is_number()) times.insert(row[x.field].get<double>());
    }
    for (double t : times) rank.emplace(JsonText(json(t)), rank.size());
  } else {
    for (const json& level : x.sort) rank.emplace(JsonText(level), rank.size());
  }
  std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> series;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const json& row = rows[i];
    if (!row["value"].is_number()) continue;
    const auto at = rank.find(JsonText(row[x.field]));
    if (at == rank.end()) continue;
    json key = row;
    key.erase("value");
    key.erase(x.field);
    series[JsonText(key)].emplace_back(at->second, i);
  }
  bool any = false;
  for (auto& [key, points] : series) {
    std::sort(points.begin(), points.end());
    for (std::size_t p = 0; p < points.size(); ++p) {
      const bool before = p > 0 && (!breaks || points[p - 1].first + 1 == points[p].first);
      const bool after =
          p + 1 < points.size() && (!breaks || points[p + 1].first == points[p].first + 1);
      if (before || after) continue;
      rows[points[p].second]["alone"] = true;
      any = true;
    }
  }
  (void)f;
  return any;
}

// Marks ("last") each series' last row along X1 that has a value; whether any is.
bool MarkLast(const Key& x, json& rows) {
  std::map<std::string, std::size_t> rank;
  for (const json& level : x.sort) rank.emplace(JsonText(level), rank.size());
  std::map<std::string, std::pair<double, std::size_t>> last;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const json& row = rows[i];
    if (!row["value"].is_number()) continue;
    const auto at = rank.find(JsonText(row[x.field]));
    const double position = x.time && row[x.field].is_number() ? row[x.field].get<double>()
                            : at != rank.end()                 ? static_cast<double>(at->second)
                                                               : -1;
    json key = row;
    key.erase("value");
    key.erase(x.field);
    key.erase("alone");
    auto [it, fresh] = last.try_emplace(JsonText(key), position, i);
    if (!fresh && position > it->second.first) it->second = {position, i};
  }
  for (const auto& [key, found] : last) rows[found.second]["last"] = true;
  return !last.empty();
}

// A point for each row no line or area joins (see MarkAlone).
json AlonePoints(const Frame& f, json enc) {
  enc.erase("xOffset");
  enc.erase("opacity");
  if (enc.contains("y")) enc["y"].erase("stack");
  return Layer(f, {{"type", "point"}, {"filled", true}, {"size", 40}}, enc,
               json::array({{{"filter", "datum.alone === true"}}}));
}

}  // namespace

json CategoryChart(const Frame& f, const model::Table& table, json* data) {
  const model::Chart& chart = *f.chart;
  const Command& c = *f.command;
  *data = Rows(f, table, {"value"});
  const Key* x = f.KeyOf("X1");
  // BREAK = MISSING: a line or area breaks where a series has no value for a category, so
  // each series gets an empty value there.
  const CommandItem* brk = ElementOption(c, chart, "BREAK");
  const bool breaks =
      brk != nullptr && brk->IsWord("MISSING") && x != nullptr &&
      (chart.element == model::Element::kLine || chart.element == model::Element::kArea);
  if (breaks) {
    std::map<std::string, std::pair<json, std::set<std::string>>> series;
    for (const json& row : *data) {
      json key = row;
      key.erase("value");
      key.erase(x->field);
      auto& s = series[JsonText(key)];
      s.first = key;
      s.second.insert(JsonText(row[x->field]));
    }
    std::vector<json> levels;
    for (const auto& [level, text] : x->shown) levels.push_back(f.Level(*x, level));
    for (auto& [k, s] : series) {
      for (const json& level : levels) {
        if (s.second.count(JsonText(level))) continue;
        json row = s.first;
        row[x->field] = level;
        row["value"] = nullptr;
        data->push_back(std::move(row));
      }
    }
  }
  json enc = json::object();
  if (x != nullptr) enc["x"] = AxisOf(*x);
  enc["y"] = Quantitative("value", StatisticTitle(f));
  if (chart.Measure() != nullptr) f.Range(chart.Measure()->name, enc["y"]);
  Groups(f, enc);
  // A stacked bar's clusters stand side by side, each a stack of its own.
  if (const Key* cluster = f.KeyOf("CLUSTER");
      cluster != nullptr && chart.element == model::Element::kStackBar) {
    enc["xOffset"] = {{"field", cluster->field}, {"sort", cluster->sort}};
  }
  if (chart.normalize) enc["y"]["stack"] = "normalize";
  json layers = json::array();
  switch (chart.element) {
    case model::Element::kBar:
    case model::Element::kStackBar: {
      if (f.time.count("value")) {
        // A date has no zero for a bar to rise from: each group's date is a point.
        f.notes->push_back("the bars of " + StatisticTitle(f) +
                           " are drawn as points: dates have no zero for a bar to rise from");
        json point = enc;
        point.erase("xOffset");
        layers.push_back(Layer(
            f, {{"type", "point"}, {"filled", true}, {"size", 60}, {"tooltip", true}}, point));
        break;
      }
      // Bars rise from the baseline the command gives (AUTO: zero).
      json bar = enc;
      const CommandItem* baseline = ElementOption(c, chart, "BASELINE");
      double base = 0;
      if (baseline != nullptr && baseline->Number(&base) && !enc.contains("color")) {
        bar["y2"] = {{"datum", base}};
      }
      // A label the axis shortens with an ellipsis stands whole in the bar's tooltip.
      layers.push_back(Layer(f, {{"type", "bar"}, {"tooltip", true}}, bar));
      break;
    }
    case model::Element::kArea: {
      // Areas of a clustered colour stand in front of each other; of a stacked one, on each
      // other.
      json area = enc;
      json mark = {{"type", "area"}, {"line", true}};
      if (breaks) mark["invalid"] = "break-paths-filter-domains";
      if (area.contains("xOffset")) {
        area.erase("xOffset");
        area["y"]["stack"] = nullptr;
        mark["opacity"] = 0.5;
      }
      layers.push_back(Layer(f, mark, area));
      if (x != nullptr && MarkAlone(f, *x, *data, breaks)) layers.push_back(AlonePoints(f, area));
      break;
    }
    case model::Element::kLine: {
      const CommandItem* style = ElementOption(c, chart, "STYLE");
      const std::string s = style != nullptr ? Upper(style->text) : "LINE";
      const CommandItem* interp = ElementOption(c, chart, "INTERPOLATE");
      static const std::map<std::string, std::string> kInterpolate = {
          {"STRAIGHT", "linear"},   {"LSTEP", "step-after"}, {"CSTEP", "step"},
          {"RSTEP", "step-before"}, {"LJUMP", "step-after"}, {"CJUMP", "step"},
          {"RJUMP", "step-before"}, {"SPLINE", "monotone"}};
      std::string interpolate = "linear";
      if (interp != nullptr) {
        const auto it = kInterpolate.find(Upper(interp->text));
        if (it != kInterpolate.end()) interpolate = it->second;
        if (Upper(interp->text).find("JUMP") != std::string::npos) {
          f.notes->push_back("INTERPOLATE = " + interp->text + " is drawn as steps");
        }
      }
      json line = enc;
      line.erase("xOffset");
      // Lines and dots are read by their rise, not their length from zero: the axis is fitted
      // to their values (CO2 at 313 to 420 ppm flattens on a 0 to 450 axis).
      if (!line["y"].contains("scale")) line["y"]["scale"]["zero"] = false;
      if (line.contains("opacity")) {
        line["strokeDash"] = line["opacity"];
        line["strokeDash"].erase("scale");
        line.erase("opacity");
      }
      if (s == "DOT") {
        layers.push_back(
            Layer(f, {{"type", "point"}, {"filled", true}, {"size", 60}, {"tooltip", true}}, line));
      } else if (s != "NONE") {
        json mark = {{"type", "line"}, {"interpolate", interpolate}};
        if (breaks) mark["invalid"] = "break-paths-filter-domains";
        if (s == "DOTLINE") mark["point"] = true;
        if (chart.Role("X2") != nullptr && s == "LINE") mark["strokeWidth"] = 6;  // a ribbon
        layers.push_back(Layer(f, mark, line));
        if (s != "DOTLINE" && x != nullptr && MarkAlone(f, *x, *data, breaks)) {
          layers.push_back(AlonePoints(f, line));
        }
        // Line labels: each series named at its last point.
        const Subcommand* sub = c.Find(chart.elementKeyword);
        const Key* series = f.KeyOf("COLOR") != nullptr ? f.KeyOf("COLOR") : f.KeyOf("STYLE");
        if (sub != nullptr && HasWord(sub->items, "LINELABEL") && HasWord(sub->items, "CAT")) {
          if (series != nullptr && x != nullptr && MarkLast(*x, *data)) {
            json text = line;
            text.erase("strokeDash");
            text["text"] = {{"field", series->field}, {"type", "nominal"}};
            layers.push_back(Layer(f,
                                   {{"type", "text"},
                                    {"align", "right"},
                                    {"baseline", "bottom"},
                                    {"dy", -4},
                                    {"fontSize", 10}},
                                   text, json::array({{{"filter", "datum.last === true"}}})));
          } else {
            f.notes->push_back("a single line carries no line label: its name is the axis title");
          }
        }
      }
      const CommandItem* drop = ElementOption(c, chart, "DROPLINE");
      if (drop != nullptr && drop->IsWord("ON")) {
        json rule = json::object();
        if (x != nullptr) rule["x"] = AxisOf(*x);
        rule["y"] = {{"aggregate", "min"},
                     {"field", "value"},
                     {"type", "quantitative"},
                     {"title", StatisticTitle(f)}};
        rule["y2"] = {{"aggregate", "max"}, {"field", "value"}};
        layers.push_back(Layer(f, {{"type", "rule"}, {"color", "#888"}}, rule));
      }
      break;
    }
    default:
      break;
  }
  // Error bars over the bars, lines or areas: each group's interval, computed from the cases.
  double reach = 0;  // the highest end of an error bar
  if (chart.errorBars) {
    const bool stacked = (enc.contains("color") || enc.contains("opacity")) &&
                         !enc.contains("xOffset") && chart.element != model::Element::kLine;
    if (f.store == nullptr) {
      f.notes->push_back("the error bars are drawn from the cases, not from a summary");
    } else if (stacked) {
      f.notes->push_back("the error bars are not drawn on stacked elements");
    } else {
      model::Chart intervals = chart;
      intervals.element = model::Element::kErrorBar;
      intervals.errorBars = false;
      const model::TableResult t = model::SummaryTable(intervals, *f.store);
      if (t.ok) {
        for (const auto& row : t.table.rows) {
          const double high = Number(row.back());
          if (std::isfinite(high)) reach = std::max(reach, high);
        }
        json e = enc;
        e.erase("opacity");
        if (e.contains("xOffset")) e.erase("color");
        e["y"] = Quantitative("low", StatisticTitle(f));
        e["y2"] = {{"field", "high"}};
        json layer =
            Layer(f, {{"type", "errorbar"}, {"color", "#222"}, {"ticks", {{"color", "#222"}}}}, e);
        layer["data"] = {{"values", Rows(f, t.table, {"mean", "low", "high"})}};
        layers.push_back(std::move(layer));
      }
    }
  }
  // Value labels on the elements.
  const Subcommand* sub = c.Find(chart.elementKeyword);
  if (sub != nullptr && (HasWord(sub->items, "VAL") &&
                         (HasWord(sub->items, "LABEL") || HasWord(sub->items, "POINTLABEL")))) {
    json text = enc;
    text.erase("opacity");
    text["text"] = {{"field", "value"}, {"type", "quantitative"}, {"format", kNumberFormat}};
    // Room for the label beyond the longest element, which would otherwise write it over the
    // plot's edge: the value axis reaches a fifth past the largest value (or stack).
    const bool stacked = (enc.contains("color") || enc.contains("opacity")) &&
                         !enc.contains("xOffset") && chart.element != model::Element::kLine;
    const bool fixed = chart.Measure() != nullptr &&
                       std::any_of(f.ranges.begin(), f.ranges.end(), [&](const auto& r) {
                         return EqualsNoCase(r.first, chart.Measure()->name);
                       });
    if (!fixed && !chart.normalize && !f.time.count("value")) {
      std::map<std::string, double> stacks;
      double top = 0;
      for (const json& row : *data) {
        if (!row["value"].is_number()) continue;
        const double v = row["value"].get<double>();
        if (!stacked) {
          top = std::max(top, v);
          continue;
        }
        std::string at;
        for (const Key& k : f.keys) {
          if (k.role->role != "COLOR" && k.role->role != "STYLE") at += JsonText(row[k.field]);
        }
        if (v > 0) top = std::max(top, stacks[at] += v);
      }
      // The error bars stay inside the axis too.
      top = std::max(top, reach);
      if (top > 0) text["y"]["scale"]["domainMax"] = top * 1.2;
    }
    // Written along the bar, beyond its end, in the axes' ink: bars side by side are narrower
    // than their values written across, and a label in its bar's colour vanishes on the next.
    if (text.contains("xOffset")) text.erase("color");
    layers.push_back(Layer(f, AlongMark(f), text));
  }
  return layers.size() == 1 ? layers[0] : json{{"layer", layers}};
}
}  // namespace kestgagv::render::charts
