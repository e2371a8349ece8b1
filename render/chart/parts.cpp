// The parts every chart's drawing shares: the notes of what is not drawn, the frame (titles,
// size, facets, the summary table's keys as fields), axes, legends, layers and tooltips.
#include "render/chart/parts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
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
#include "render/json_text.h"
#include "stats/elements.h"

namespace kestgagv::render::charts {

namespace {

constexpr const char* kSchema = "https://vega.github.io/schema/vega-lite/v6.json";

// The subcommands drawn, with the options of each that are drawn ("*": any value). Every other
// subcommand, and every other option of these, becomes a note.
const std::map<std::string, std::set<std::string>>& Drawn() {
  static const std::map<std::string, std::set<std::string>> kDrawn = {
      {"VIEWNAME", {}},
      {"X1", {}},
      {"X", {}},
      {"X2", {}},
      {"Z", {}},
      {"Y", {}},
      {"COLOR", {}},
      {"STYLE", {}},
      {"SIZE", {}},
      {"PANEL", {}},
      {"POINTLABEL", {}},
      {"CASELABEL", {}},
      {"SUMMARYVAR", {}},
      {"CLUSTER", {}},
      {"COORDINATE", {}},
      {"EFFECT", {}},
      {"TITLE", {}},
      {"SUBTITLE", {}},
      {"CAPTION", {}},
      {"X1LENGTH", {}},
      {"YLENGTH", {}},
      {"X2LENGTH", {}},
      {"CHARTLOOK", {}},
      {"CATORDER", {}},
      {"COMBINE", {}},
      {"NORMALIZE", {}},
      {"SCALERANGE", {}},
      {"FORMAT", {"SPIKE", "COLOR", "STYLE=OFF"}},
      {"SPIKE", {}},
      {"BAR", {"KEY", "SHAPE=RECTANGLE", "BASELINE", "LABEL", "INSIDE", "VAL"}},
      {"LINE",
       {"KEY", "STYLE", "DROPLINE", "INTERPOLATE", "BREAK", "POINTLABEL", "LABEL", "VAL",
        "LINELABEL", "CAT"}},
      {"AREA", {"KEY", "BREAK", "POINTLABEL", "VAL"}},
      {"STACKBAR", {"KEY"}},
      {"PIE",
       {"KEY", "START", "CW", "CCW", "SLICE", "LABEL", "PCT", "VAL", "INSIDE", "OUTSIDE", "NUMIN",
        "TEXTIN", "CLUSTER", "ULEFT", "URIGHT", "LLEFT", "LRIGHT"}},
      {"BOX", {"OUTLIERS", "EXTREME", "MEDIAN", "LABEL", "N", "WHISKER"}},
      {"ERRORBAR",
       {"KEY", "CI", "SD", "SE", "DIRECTION", "BOTH", "UP", "DOWN", "CAPSTYLE", "SYMBOL", "LABEL",
        "VAL", "N"}},
      {"HISTOGRAM", {"CUM", "SHAPE", "CURVE", "X1INTERVAL", "AUTO", "NUM", "WIDTH", "X1START"}},
      {"SCATTER", {"COINCIDENT=NONE"}},
      {"FITLINE", {"METHOD",     "REGRESSION",  "ORIGIN",       "LINEAR",       "MEAN",
                   "LLR",        "NORMAL",      "EPANECHNIKOV", "UNIFORM",      "BANDWIDTH",
                   "FAST",       "CONSTRAINED", "X1MULTIPLIER", "X2MULTIPLIER", "INTERVAL",
                   "INDIVIDUAL", "LINE",        "TOTAL",        "MEFFECT",      "SPIKE"}},
  };
  return kDrawn;
}

// What a person reads for an option that is drawn otherwise: in words, not command syntax. The
// key is the subcommand, a blank and the option as written ("BAR SHAPE=PYRAMID"); a key ending
// in "=" stands for every value, which the text takes at "%s".
const std::map<std::string, std::string>& InWords() {
  static const std::map<std::string, std::string> kWords = {
      {"BAR SHAPE=", "%s bars are drawn as rectangles"},
      {"ERRORBAR CAPWIDTH", "the error bars' caps are drawn at their usual width"},
      {"AREA AREALABEL", "the areas are not labelled"},
      {"AREA PCT", "the areas' percentages are not written"},
      {"SCATTER COINCIDENT=", "coincident points are drawn over each other, not %s"},
      {"FORMAT STYLE=", "the lines' style %s is drawn plain"},
  };
  return kWords;
}

std::string Undrawn(const std::string& keyword, const std::string& option) {
  const std::string key = keyword + " " + option;
  if (auto it = InWords().find(key); it != InWords().end()) return it->second;
  const std::size_t eq = option.find('=');
  if (eq != std::string::npos) {
    if (auto it = InWords().find(keyword + " " + option.substr(0, eq + 1)); it != InWords().end()) {
      std::string value = option.substr(eq + 1);
      for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string text = it->second;
      text.replace(text.find("%s"), 2, value);
      return text;
    }
  }
  return "/" + key + " is not drawn";
}

}  // namespace

void NoteUndrawn(const Command& command, std::vector<std::string>& notes) {
  for (const Subcommand& sub : command.subcommands) {
    const auto found = Drawn().find(sub.keyword);
    if (found == Drawn().end()) {
      notes.push_back("/" + sub.keyword + " is not drawn");
      continue;
    }
    if (found->second.empty()) continue;
    const CommandItems& items = sub.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!items[i].IsWord()) continue;
      std::string word = items[i].text;
      for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      std::string withValue = word;
      if (i + 2 < items.size() && items[i + 1].kind == CommandItem::Kind::kEquals) {
        withValue += "=" + items[i + 2].text;
      }
      double number = 0;
      if (items[i].Number(&number)) continue;
      const bool known = found->second.count(word) || found->second.count(withValue);
      const bool isValue = (i >= 1 && items[i - 1].kind == CommandItem::Kind::kEquals) ||
                           word == "ON" || word == "OFF";
      if (!known && !isValue) notes.push_back(Undrawn(sub.keyword, withValue));
    }
  }
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

namespace {

// Legend entries a column holds before the legend wraps into another.
constexpr std::size_t kLegendRows = 20;

}  // namespace

json Nominal(const Key& key, bool legend) {
  // A scale variable's values are ordered: their colours run in sequence.
  const bool ordered = key.role != nullptr && !key.role->categorical;
  json e = {{"field", key.field},
            {"type", ordered ? "ordinal" : "nominal"},
            {"sort", key.sort},
            {"title", key.title.empty() ? key.variable : key.title}};
  if (!legend) {
    e["legend"] = nullptr;
  } else if (key.sort.size() > kLegendRows) {
    // A long legend wraps into columns rather than running off the chart or being cut.
    e["legend"] = {{"columns", (key.sort.size() + kLegendRows - 1) / kLegendRows},
                   {"symbolLimit", key.sort.size()}};
  }
  return e;
}

json Quantitative(const std::string& field, const std::string& title) {
  return {{"field", field}, {"type", "quantitative"}, {"title", title}};
}

json AxisOf(const Key& key) {
  if (!key.time) return Nominal(key);
  return Quantitative(key.field, key.title.empty() ? key.variable : key.title);
}

namespace {

// Labels of a time axis for its span: years, months, days or hours, a step of them that
// leaves room for each label (Vega-Lite's own choice of ticks may crowd a year's twelve
// months under one another).
json TimeAxis(const TimeField& t, double pixels) {
  struct Unit {
    const char* interval;
    double seconds;
    const char* format;
    double labelPixels;
    std::vector<int> steps;
  };
  static const std::vector<Unit> kUnits = {
      {"second", 1, "%H:%M:%S", 60, {1, 2, 5, 10, 15, 30}},
      {"minute", 60, "%H:%M", 44, {1, 2, 5, 10, 15, 30}},
      {"hour", 3600, "%H:%M", 44, {1, 2, 3, 6, 12}},
      {"day", 86400, "%m-%d", 44, {1, 2, 7, 14}},
      {"month", 30.44 * 86400, "%Y-%m", 56, {1, 2, 3, 6}},
      {"year", 365.25 * 86400, "%Y", 40, {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}},
  };
  const double span = std::max(t.hi - t.lo, 1.0);
  std::size_t u = 0;
  // Times of day never count days; dates never count hours.
  const std::size_t last = t.kind == data::Temporal::kTime ? 2 : kUnits.size() - 1;
  const std::size_t first = t.kind == data::Temporal::kDate ? 3 : 0;
  for (u = first; u < last && span >= 3 * kUnits[u + 1].seconds; ++u) {
  }
  for (; u <= last; ++u) {
    const Unit& unit = kUnits[u];
    const double room = std::max(2.0, std::floor(pixels / unit.labelPixels));
    for (int step : unit.steps) {
      if (span / (unit.seconds * step) <= room) {
        return {{"format", unit.format},
                {"labelOverlap", true},
                {"tickCount", {{"interval", unit.interval}, {"step", step}}}};
      }
    }
  }
  return {{"format", kUnits[last].format}, {"labelOverlap", true}};
}

// Every channel of a date field drawn as time, in UTC as the dates were read: positions on a
// time axis, texts as dates.
// Visits every encoding channel of a chart's layers.
void EachChannel(json& node, const std::function<void(const std::string&, json&)>& visit) {
  if (node.is_array()) {
    for (json& item : node) EachChannel(item, visit);
    return;
  }
  if (!node.is_object()) return;
  for (auto& [name, value] : node.items()) {
    if (name != "encoding" || !value.is_object()) {
      EachChannel(value, visit);
      continue;
    }
    for (auto& [channel, def] : value.items()) visit(channel, def);
  }
}

}  // namespace

void TimeAxes(const Frame& f, json& marks) {
  auto timeOf = [&](const json& def) -> const TimeField* {
    if (!def.is_object() || !def.contains("field") || !def["field"].is_string()) return nullptr;
    const auto t = f.time.find(def["field"].get<std::string>());
    return t == f.time.end() ? nullptr : &t->second;
  };
  std::map<std::string, TimeField> axes;
  EachChannel(marks, [&](const std::string& channel, json& def) {
    const TimeField* t = timeOf(def);
    if (t == nullptr || (channel != "x" && channel != "y")) return;
    TimeField& axis = axes[channel];
    axis.kind = t->kind;
    axis.lo = std::min(axis.lo, t->lo);
    axis.hi = std::max(axis.hi, t->hi);
  });
  EachChannel(marks, [&](const std::string& channel, json& whole) {
    // A tooltip lists its fields: each a date where its field holds dates.
    json none = json::array();
    for (json& def : whole.is_array() ? whole : none) {
      const TimeField* t = timeOf(def);
      if (t == nullptr || channel != "tooltip") continue;
      // A mean of dates has its time of day, whether its column held dates or date-times.
      const bool time = t->kind == data::Temporal::kTime;
      const bool days = !time && t->wholeDays;
      def["type"] = "temporal";
      def["timeUnit"] = days   ? "utcyearmonthdate"
                        : time ? "utchoursminutesseconds"
                               : "utcyearmonthdatehoursminutesseconds";
      def["format"] = days ? "%Y-%m-%d" : time ? "%H:%M:%S" : "%Y-%m-%d %H:%M:%S";
    }
    if (whole.is_array()) return;
    json& def = whole;
    const TimeField* t = timeOf(def);
    if (t == nullptr) return;
    if (channel == "text" || channel == "tooltip") {
      // A time unit in UTC makes Vega-Lite write the date in UTC.
      const data::Temporal kind = t->kind;
      def["type"] = "temporal";
      def["timeUnit"] = kind == data::Temporal::kDate   ? "utcyearmonthdate"
                        : kind == data::Temporal::kTime ? "utchoursminutesseconds"
                                                        : "utcyearmonthdatehoursminutesseconds";
      def["format"] = kind == data::Temporal::kDate   ? "%Y-%m-%d"
                      : kind == data::Temporal::kTime ? "%H:%M:%S"
                                                      : "%Y-%m-%d %H:%M:%S";
      return;
    }
    if (channel != "x" && channel != "y") return;
    def["type"] = "temporal";
    def["scale"]["type"] = "utc";
    json axis = TimeAxis(axes[channel], channel == "x" ? f.width : f.height);
    if (def.contains("axis") && def["axis"].is_object()) axis.update(def["axis"]);
    def["axis"] = axis;
  });
}

std::string TextOf(const Subcommand* sub) {
  if (sub == nullptr) return {};
  for (const CommandItem& item : sub->items) {
    if (item.IsString()) {
      std::string text = item.text;
      // A line break stands in the command as backslash and n.
      for (std::size_t p; (p = text.find("\\n")) != std::string::npos;) text.replace(p, 2, "\n");
      return text;
    }
  }
  return {};
}

double LengthOf(const Command& command, std::string_view keyword, double fallback) {
  const Subcommand* sub = command.Find(keyword);
  if (sub == nullptr) return fallback;
  for (const CommandItem& item : sub->items) {
    double v = 0;
    if (item.Number(&v) && v > 0) return v;
  }
  return fallback;
}

namespace {

Key MakeKey(const model::RoleVar* role, const model::KeyColumn& column, std::string field) {
  Key key;
  key.field = std::move(field);
  key.variable = column.variable;
  key.role = role;
  key.temporal = column.temporal;
  for (std::size_t i = 0; i < column.levels.size(); ++i) {
    const std::string& text = column.labels[i].empty() ? column.levels[i] : column.labels[i];
    key.shown[column.levels[i]] = text;
    key.sort.push_back(text);
  }
  return key;
}

}  // namespace

json Rows(const Frame& f, const model::Table& table, const std::vector<std::string>& numbers) {
  const std::vector<Key>& keys = f.keys;
  json rows = json::array();
  for (const auto& row : table.rows) {
    json r = json::object();
    for (std::size_t k = 0; k < keys.size(); ++k) r[keys[k].field] = f.Level(keys[k], row[k]);
    for (std::size_t c = 0; c < numbers.size() && keys.size() + c < row.size(); ++c) {
      r[numbers[c]] = f.Cell(table, keys.size() + c, row[keys.size() + c], numbers[c]);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

namespace {

// The facets of the panels (and of X2 in three dimensions): the first as columns, the second
// as rows.
json Facets(const Frame& f) {
  std::vector<const Key*> panels = f.Panels();
  if (const Key* x2 = f.KeyOf("X2")) panels.push_back(x2);
  json facet = json::object();
  for (std::size_t i = 0; i < panels.size(); ++i) {
    if (i >= 2) {
      f.notes->push_back("panel variable " + panels[i]->variable +
                         " is not drawn: a chart draws two panel variables");
      continue;
    }
    facet[i == 0 ? "column" : "row"] = Nominal(*panels[i]);
  }
  return facet;
}

// A chart draws at most this many panels: beyond, a browser gives up long before a person
// could read them.
constexpr std::size_t kMaxPanels = 100;

// Categories of one variable a chart draws at most: Vega orders them by an expression that
// nests once a category, and a deeper one overflows a browser's stack.
constexpr std::size_t kMaxCategories = 500;

}  // namespace

std::string PanelFault(const Frame& f) {
  for (const Key& k : f.keys) {
    if (k.sort.size() > kMaxCategories && !k.time) {
      return k.variable + " has " + std::to_string(k.sort.size()) +
             " categories; a chart draws at most " + std::to_string(kMaxCategories);
    }
  }
  for (const char* role : {"COLOR", "STYLE"}) {
    const Key* k = f.KeyOf(role);
    if (k != nullptr && k->sort.size() > kMaxPanels) {
      return "the " + std::string(role == std::string("COLOR") ? "colours" : "styles") + " of " +
             k->variable + " would be " + std::to_string(k->sort.size()) +
             " series; a chart draws at most " + std::to_string(kMaxPanels);
    }
  }
  std::vector<const Key*> panels = f.Panels();
  if (const Key* x2 = f.KeyOf("X2")) panels.push_back(x2);
  std::size_t count = 1;
  for (std::size_t i = 0; i < panels.size() && i < 2; ++i) {
    count *= std::max<std::size_t>(panels[i]->sort.size(), 1);
    if (count > kMaxPanels) {
      return "the panels of " + panels[i]->variable + " would be " + std::to_string(count) +
             " charts; a chart draws at most " + std::to_string(kMaxPanels);
    }
  }
  return {};
}

namespace {

// The narrowest band a bar is drawn in, in pixels: narrower, its label overlaps the next.
constexpr double kMinBand = 14;
// The room a number written along an axis takes, with the space beside it.
constexpr double kNumberLabelPixels = 40;
// The widest bar: wider, a few categories make slabs.
constexpr double kMaxBar = 40;
// Vega-Lite's padding of a band scale of bars, and of one whose bands hold bars side by side.
constexpr double kBandPadding = 0.1;
constexpr double kOffsetPadding = 0.2;

// Bars and boxes no wider than kMaxBar, and fixed sizes (a box's 24 px) within their band.
void FitBars(const Frame& f, json& node, double band) {
  if (node.is_array()) {
    for (json& item : node) FitBars(f, item, band);
    return;
  }
  if (!node.is_object()) return;
  if (node.contains("mark") && node["mark"].is_object() && node.contains("encoding")) {
    json& mark = node["mark"];
    const json& along = node["encoding"][f.horizontal ? "y" : "x"];
    const std::string type = mark.value("type", "");
    const bool banded = along.is_object() && along.contains("type") &&
                        (along["type"] == "nominal" || along["type"] == "ordinal");
    if (banded && (type == "bar" || type == "tick")) {
      if (mark.contains("size") && mark["size"].is_number()) {
        mark["size"] = std::min(mark["size"].get<double>(), std::max(2.0, 0.8 * band));
      } else if (type == "bar" && band > kMaxBar) {
        mark[f.horizontal ? "height" : "width"] = {
            {"band", std::floor(kMaxBar / band * 100) / 100}};
      }
    }
  }
  for (auto& [key, value] : node.items()) {
    if (key != "encoding" && key != "data") FitBars(f, value, band);
  }
}

}  // namespace

json Assemble(const Frame& f, json data, json marks) {
  json spec = {{"$schema", kSchema}};
  const Command& c = *f.command;
  const std::string title = TextOf(c.Find("TITLE")), subtitle = TextOf(c.Find("SUBTITLE"));
  // A title of several lines is a list of them.
  auto lines = [](const std::string& text) -> json {
    if (text.find('\n') == std::string::npos) return text;
    json out = json::array();
    std::size_t p = 0;
    while (true) {
      const std::size_t q = text.find('\n', p);
      out.push_back(text.substr(p, q == std::string::npos ? std::string::npos : q - p));
      if (q == std::string::npos) return out;
      p = q + 1;
    }
  };
  if (!title.empty() || !subtitle.empty()) {
    spec["title"] = {{"text", lines(title)}};
    if (!subtitle.empty()) spec["title"]["subtitle"] = lines(subtitle);
  }
  spec["data"] = {{"values", std::move(data)}};
  // A chart may need more room than the command's length (a pie's labels beside it).
  if (!marks.contains("width")) marks["width"] = f.width;
  marks["height"] = f.height;
  // Size follows content: each bar a band of at least kMinBand pixels (the bars of a category
  // side by side), the plot growing past the command's length when it must.
  if (const Key* x = f.KeyOf("X1"); x != nullptr && !f.pie && !x->time) {
    std::size_t beside = 1;
    // Texts that are not UTF-8 are drawn with U+FFFD: they must not stop this look.
    const std::string dump = marks.dump(-1, ' ', false, json::error_handler_t::replace);
    if (dump.find("\"xOffset\"") != std::string::npos) {
      for (const char* role : {"COLOR", "STYLE", "CLUSTER"}) {
        const Key* k = f.KeyOf(role);
        if (k != nullptr &&
            dump.find("\"xOffset\":{\"field\":\"" + k->field + "\"") != std::string::npos) {
          beside = std::max<std::size_t>(beside, k->sort.size());
        }
      }
    }
    const double n = static_cast<double>(std::max<std::size_t>(x->sort.size(), 1));
    const double length = f.horizontal ? f.height : f.width;
    // Numbers as categories (years, ages) read in sequence: a line through many of them keeps
    // the plot's length, and they are labelled every k-th, as a time axis is.
    const bool numbers =
        x->sort.size() > 1 && std::all_of(x->sort.begin(), x->sort.end(), [](const json& t) {
          double v = 0;
          return t.is_string() && ParseDouble(t.get<std::string>(), &v) && std::isfinite(v);
        });
    const bool bars = dump.find("\"type\":\"bar\"") != std::string::npos ||
                      dump.find("\"type\":\"errorbar\"") != std::string::npos;
    const bool grow = kMinBand * n * static_cast<double>(beside) > length && (bars || !numbers);
    if (numbers) {
      const double each = grow ? kMinBand * static_cast<double>(beside) : length / n;
      const std::size_t k = static_cast<std::size_t>(std::ceil(kNumberLabelPixels / each));
      if (k > 1) {
        json values = json::array();
        for (std::size_t i = 0; i < x->sort.size(); i += k) values.push_back(x->sort[i]);
        EachChannel(marks, [&](const std::string& channel, json& def) {
          if (channel == (f.horizontal ? "y" : "x") && def.is_object() &&
              def.value("field", "") == x->field) {
            def["axis"]["values"] = values;
            def["axis"]["labelAngle"] = 0;
          }
        });
      }
    }
    double band = 0;  // one bar's band in pixels, as Vega-Lite's band scales make it
    if (grow) {
      // With bars side by side, Vega-Lite's step is each bar's, not the category's.
      marks[f.horizontal ? "height" : "width"] = {{"step", kMinBand}};
      band = beside > 1 ? kMinBand : kMinBand * (1 - kBandPadding);
    } else if (beside > 1) {
      band = length / (n + kOffsetPadding) * (1 - kOffsetPadding) / static_cast<double>(beside);
    } else {
      band = length / n * (1 - kBandPadding);
    }
    FitBars(f, marks, band);
  }
  // Groups beyond ten take a scheme of twenty colours; beyond twenty, colours repeat, and a
  // note says so.
  std::set<std::string> repeated;
  EachChannel(marks, [&](const std::string& channel, json& def) {
    if (channel != "color" || !def.is_object() || def.value("type", "") != "nominal" ||
        !def.contains("field")) {
      return;
    }
    for (const Key& k : f.keys) {
      if (k.field != def["field"] || k.sort.size() <= 10) continue;
      def["scale"]["scheme"] = "tableau20";
      if (k.sort.size() > 20 && repeated.insert(k.variable).second) {
        f.notes->push_back("the " + std::to_string(k.sort.size()) + " groups of " + k.title +
                           " share 20 colours: colours repeat after the 20th");
      }
    }
  });
  const json facet = Facets(f);
  if (!facet.empty()) {
    spec["facet"] = facet;
    spec["spec"] = std::move(marks);
    spec["resolve"] = {{"axis", {{"x", "independent"}}}};
  } else {
    for (auto& [k, v] : marks.items()) spec[k] = v;
  }
  std::string caption = TextOf(c.Find("CAPTION"));
  if (caption.empty()) caption = f.caption;
  if (!caption.empty()) {
    // A footnote under the chart: Vega-Lite has no caption, so a row of text below it.
    json chart = spec;
    chart.erase("$schema");
    chart.erase("title");
    json out = {{"$schema", kSchema}};
    if (spec.contains("title")) out["title"] = spec["title"];
    out["vconcat"] = json::array(
        {chart,
         {{"data", {{"values", json::array({json::object()})}}},
          {"mark", {{"type", "text"}, {"align", "left"}, {"baseline", "top"}, {"fontSize", 10}}},
          {"encoding", {{"text", {{"value", caption}}}}},
          {"width", f.width},
          {"height", 14},
          {"view", {{"stroke", nullptr}}}}});
    return out;
  }
  return spec;
}

namespace {

// Swaps the axes' channels of an encoding for a horizontal chart.
void Orient(const Frame& f, json& encoding) {
  if (!f.horizontal) return;
  json out = json::object();
  for (auto& [channel, def] : encoding.items()) {
    static const std::map<std::string, std::string> kSwap = {
        {"x", "y"}, {"y", "x"}, {"x2", "y2"}, {"y2", "x2"}, {"xOffset", "yOffset"}};
    const auto s = kSwap.find(channel);
    out[s == kSwap.end() ? channel : s->second] = def;
  }
  encoding = std::move(out);
}

}  // namespace

namespace {

// What a person reads for the fields that hold a summary's numbers, where no title names them.
const std::map<std::string, std::string>& FieldTitles() {
  static const std::map<std::string, std::string> kTitles = {
      {"low", "下限"},      {"high", "上限"},           {"mean", "均值"},
      {"median", "中位数"}, {"q1", "下四分位数"},       {"q3", "上四分位数"},
      {"n", "个案数"},      {"lo", "区间下限"},         {"hi", "区间上限"},
      {"count", "计数"},    {"cumulative", "累积计数"}, {"normal", "正态曲线"},
  };
  return kTitles;
}

// The marks that show a value and so carry a tooltip.
bool ShowsValue(const json& mark) {
  static const std::set<std::string> kTypes = {"bar",      "point",  "line",   "area", "arc",
                                               "errorbar", "circle", "square", "rect"};
  const std::string type = mark.is_string() ? mark.get<std::string>() : mark.value("type", "");
  return kTypes.count(type) > 0;
}

}  // namespace

json TipField(const Frame& f, const std::string& field, const std::string& title, bool number) {
  json tip = {{"field", field}, {"type", number ? "quantitative" : "nominal"}};
  auto known = FieldTitles().find(field);
  std::string keyTitle;  // a key's field, as its variable is titled
  for (const Key& k : f.keys) {
    if (k.field == field) keyTitle = k.title.empty() ? k.variable : k.title;
  }
  tip["title"] = !title.empty()                 ? title
                 : !keyTitle.empty()            ? keyTitle
                 : known != FieldTitles().end() ? known->second
                                                : f.Title(field);
  if (number) tip["format"] = kTipFormat;
  return tip;
}

json KeyTips(const Frame& f) {
  json tips = json::array();
  for (const Key* k : f.Panels()) tips.push_back(TipField(f, k->field, k->title, false));
  for (const char* role : {"X1", "COLOR", "STYLE"}) {
    if (const Key* k = f.KeyOf(role)) tips.push_back(TipField(f, k->field, k->title, false));
  }
  return tips;
}

void Tip(const Frame& f, json& layer) {
  if (!layer.contains("mark") || !ShowsValue(layer["mark"])) return;
  json& enc = layer["encoding"];
  if (!enc.is_object() || enc.contains("tooltip")) return;
  json tips = json::array();
  std::set<std::string> seen;
  auto add = [&](const json& def, bool number) {
    if (!def.is_object() || !def.contains("field") || def.contains("aggregate")) return;
    const std::string field = def["field"].get<std::string>();
    if (!seen.insert(field).second) return;
    const std::string title =
        def.contains("title") && def["title"].is_string() ? def["title"].get<std::string>() : "";
    tips.push_back(TipField(f, field, title, number));
  };
  // The panel first, then the categories, then the numbers.
  for (const Key* k : f.Panels()) add({{"field", k->field}, {"title", k->title}}, false);
  for (const char* channel :
       {"x", "y", "xOffset", "color", "opacity", "strokeDash", "theta", "x2", "y2"}) {
    if (!enc.contains(channel)) continue;
    const json& def = enc[channel];
    const std::string type = def.value("type", "");
    const bool number =
        type == "quantitative" ||
        (type.empty() && (std::string(channel) == "x2" || std::string(channel) == "y2"));
    if (type == "quantitative" || type == "temporal" || number) continue;
    add(def, false);
  }
  for (const char* channel : {"x", "y", "theta", "x2", "y2"}) {
    if (!enc.contains(channel)) continue;
    const json& def = enc[channel];
    const std::string type = def.value("type", "");
    if (type == "quantitative" || (type.empty() && channel[1] == '2')) add(def, true);
    if (type == "temporal") add(def, false);
  }
  if (tips.empty()) return;
  enc["tooltip"] = tips;
  if (layer["mark"].is_object()) layer["mark"].erase("tooltip");
}

json Layer(const Frame& f, json mark, json encoding, json transform) {
  Orient(f, encoding);
  json layer = {{"mark", std::move(mark)}, {"encoding", std::move(encoding)}};
  Tip(f, layer);
  if (!transform.is_null()) layer["transform"] = std::move(transform);
  return layer;
}

json AlongMark(const Frame& f) {
  json mark = {
      {"type", "text"}, {"fontSize", 9}, {"align", "left"}, {"baseline", "middle"}, {"dx", 4}};
  if (!f.horizontal) mark["angle"] = 270;
  return mark;
}

void Groups(const Frame& f, json& enc, bool dodge) {
  const Key* color = f.KeyOf("COLOR");
  const Key* style = f.KeyOf("STYLE");
  if (color != nullptr) {
    enc["color"] = Nominal(*color, f.legend);
    // The domain in the legend's order: Vega-Lite then stacks the segments in that order too.
    enc["color"]["scale"]["domain"] = color->sort;
  }
  if (style != nullptr) {
    enc["opacity"] = Nominal(*style, f.legend);
    enc["opacity"]["scale"] = {{"range", {1.0, 0.35}}};
  }
  // A scale variable's colour on bars clusters its values: means stacked would read as sums.
  const bool scaleBars =
      color != nullptr && !color->role->categorical && f.chart->element == model::Element::kBar;
  if (scaleBars && !color->role->cluster && !dodge) {
    f.notes->push_back("the bars of each value of " + color->title +
                       " stand side by side: a scale colour's values are not stacked");
  }
  if (color != nullptr && (color->role->cluster || dodge || scaleBars)) {
    enc["xOffset"] = {{"field", color->field}, {"sort", color->sort}};
  } else if (style != nullptr && (style->role->cluster || dodge)) {
    enc["xOffset"] = {{"field", style->field}, {"sort", style->sort}};
  }
}

std::string StatisticTitle(const Frame& f) {
  const model::Chart& chart = *f.chart;
  const stats::Summary s = chart.Statistic();
  const model::RoleVar* m = chart.Measure();
  if (m != nullptr && m->builtin) return f.Title(m->name);
  if (s.function == stats::Function::kBuiltinCount) return f.Title("$count");
  if (s.function == stats::Function::kBuiltinPct) return f.Title("$pct");
  // The function as the dialogs' picker names it ("均值" for MEAN), its arguments kept.
  std::string title = stats::Header(s);
  const std::string keyword = title.substr(0, title.find('('));
  for (const KestGRUISumFuncEntry* row = kSumTableFull; row->id != kSumEndOfTable; ++row) {
    if (keyword == row->keyword) {
      title = GruiString(row->nameId) + title.substr(keyword.size());
      break;
    }
  }
  if (m != nullptr) title += " " + f.Title(m->name);
  return title;
}

const CommandItem* ElementOption(const Command& c, const model::Chart& chart, std::string_view w) {
  const Subcommand* sub = c.Find(chart.elementKeyword);
  return sub == nullptr ? nullptr : ValueOf(sub->items, w);
}

std::vector<Key> KeysOf(const model::Chart& chart, const model::Table& table) {
  const std::vector<const model::RoleVar*> roles = chart.GroupingRoles();
  std::vector<Key> keys;
  std::map<std::string, int> used;
  for (std::size_t k = 0; k < roles.size() && k < table.keys.size(); ++k) {
    std::string field = roles[k]->role;
    for (char& ch : field) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (used[field]++ > 0) field += std::to_string(used[field] - 1);
    keys.push_back(MakeKey(roles[k], table.keys[k], field));
    Key& key = keys.back();
    key.time = key.temporal != data::Temporal::kNone && roles[k]->role == "X1" &&
               (chart.element == model::Element::kLine || chart.element == model::Element::kArea);
  }
  return keys;
}

void NoteMissing(const Frame& f, const data::CaseStore& store) {
  const std::string note = model::MissingNote(model::CasesFor(*f.chart, store), store);
  if (!note.empty()) f.notes->push_back(note);
}
}  // namespace kestgagv::render::charts
