#include "render/chart_vegalite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <unordered_map>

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

// [SECTION] Index
// - Notes: what of the command is not drawn
// - Frame: titles, size, facets, keys of the summary table
// - Elements: bars, lines, areas, stacks; pies; boxes; error bars; histograms; scatters

namespace kestgagv::render {

namespace {

using json = nlohmann::json;

constexpr const char* kSchema = "https://vega.github.io/schema/vega-lite/v6.json";

// [SECTION] Notes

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
      {"LINE", {"KEY", "STYLE", "DROPLINE", "INTERPOLATE", "BREAK", "POINTLABEL", "VAL"}},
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

// [SECTION] Frame

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

double Number(const std::string& text) {
  return text.empty() ? std::nan("") : std::strtod(text.c_str(), nullptr);
}

json NumberOrNull(const std::string& text) {
  if (text.empty()) return nullptr;
  return Number(text);
}

// A key of the summary table as it is drawn: a field, its categories' texts in order.
struct Key {
  std::string field;
  std::string variable;
  std::string title;  // the variable's label, else its name
  const model::RoleVar* role = nullptr;
  std::map<std::string, std::string> shown;  // level -> text drawn
  json sort = json::array();
  data::Temporal temporal = data::Temporal::kNone;
  // Drawn on a time axis (the dates of a line's or an area's X1), as milliseconds: a point
  // for each date, however many, rather than a band for each.
  bool time = false;
};

// A field that holds dates as milliseconds since 1970 (as Vega-Lite reads them), with its kind
// and extent in seconds, for its time axis.
struct TimeField {
  data::Temporal kind = data::Temporal::kNone;
  double lo = INFINITY, hi = -INFINITY;
};

struct Frame {
  const Command* command = nullptr;
  const model::Chart* chart = nullptr;
  RenderOptions options;
  std::vector<std::string>* notes = nullptr;
  bool horizontal = false;
  bool legend = true;
  double width = 288, height = 288;
  std::vector<Key> keys;
  // Axis ranges the command fixes (/SCALERANGE), by variable.
  std::map<std::string, std::pair<double, double>> ranges;
  const data::CaseStore* store = nullptr;  // the cases, whose columns carry their labels
  // What the chart's marks mean where a person cannot see it (error bars), written under it
  // when the command gives no caption of its own.
  std::string caption;
  // The fields that hold dates, as their rows are written.
  mutable std::map<std::string, TimeField> time;

  // A date's cell as Vega-Lite reads it: milliseconds, noted for the field's time axis.
  json Time(const std::string& field, data::Temporal kind, double seconds) const {
    if (std::isnan(seconds)) return nullptr;
    TimeField& t = time[field];
    t.kind = kind;
    t.lo = std::min(t.lo, seconds);
    t.hi = std::max(t.hi, seconds);
    return seconds * 1000;
  }
  json Time(const std::string& field, data::Temporal kind, const std::string& text) const {
    const std::optional<double> s = data::ParseIsoTemporal(text);
    return s ? Time(field, kind, *s) : json(nullptr);
  }
  // A summary table's cell under `field`: a date where its column holds dates.
  json Cell(const model::Table& table, std::size_t column, const std::string& text,
            const std::string& field) const {
    const data::Temporal kind = table.TemporalAt(column);
    return kind == data::Temporal::kNone ? NumberOrNull(text) : Time(field, kind, text);
  }
  // A key's level in a row: its text as drawn, or a time axis's milliseconds.
  json Level(const Key& key, const std::string& level) const {
    if (key.time) return Time(key.field, key.temporal, level);
    const auto shown = key.shown.find(level);
    return shown == key.shown.end() ? json(level) : json(shown->second);
  }

  // A variable as a person reads it in a title: its label where it has one, else its name; a
  // built-in as the dialogs name it ("计数" for $count).
  std::string Title(const std::string& name) const {
    if (const BuiltinVariable* b = FindBuiltin(name)) return LoadStrById(b->labelId);
    const data::Column* c = store != nullptr ? store->Find(name) : nullptr;
    return c != nullptr && !c->label.empty() ? c->label : name;
  }
  void TitleKeys() {
    for (Key& k : keys) k.title = Title(k.variable);
  }

  // Fixes the scale of an encoding of the variable where the command gives its range.
  void Range(const std::string& variable, json& encoding) const {
    for (const auto& [name, range] : ranges) {
      if (EqualsNoCase(name, variable)) {
        encoding["scale"]["domain"] = {range.first, range.second};
        encoding["scale"]["clamp"] = true;
      }
    }
  }

  const Key* KeyOf(std::string_view role) const {
    for (const Key& k : keys) {
      if (k.role->role == role) return &k;
    }
    return nullptr;
  }
  bool pie = false;  // clusters, and plotted pies' X1 and Y, stand as panels
  std::vector<const Key*> Panels() const {
    std::vector<const Key*> out;
    for (const Key& k : keys) {
      const std::string& r = k.role->role;
      if (r == "PANEL" || (pie && (r == "CLUSTER" || r == "X1" || r == "Y"))) out.push_back(&k);
    }
    return out;
  }
};

// Legend entries a column holds before the legend wraps into another.
constexpr std::size_t kLegendRows = 20;

json Nominal(const Key& key, bool legend = true) {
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

// A key along an axis: its categories, or a time axis (made one by TimeAxes).
json AxisOf(const Key& key) {
  if (!key.time) return Nominal(key);
  return Quantitative(key.field, key.title.empty() ? key.variable : key.title);
}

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
      {"day", 86400, "%b %d", 52, {1, 2, 7, 14}},
      {"month", 30.44 * 86400, "%b %Y", 64, {1, 2, 3, 6}},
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

// Every channel of a date field drawn as time, in UTC as the dates were read: positions on a
// time axis, texts as dates. The layers that share an axis (a box's quartiles, whiskers and
// outliers) share its labels, made for all their dates.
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
  EachChannel(marks, [&](const std::string& channel, json& def) {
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

// The summary table's rows as data, each key by its field and the numbers by their heads.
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

// Why the panels, the series of a colour or style, or the categories cannot be drawn, or "".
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

// Numbers in value labels: four significant digits in plain notation with thousands grouped
// ("73,160", not "7.316e+4").
constexpr const char* kNumberFormat = ",.4~r";

// The narrowest band a category is drawn in, in pixels: narrower, its label overlaps the next.
constexpr double kMinBand = 14;

// The whole chart around the marks: data, size, titles, facets.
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
  marks["width"] = f.width;
  marks["height"] = f.height;
  // Size follows content: each category a band of at least kMinBand pixels (times the bars
  // that stand side by side in it), the plot growing past the command's length when it must.
  if (const Key* x = f.KeyOf("X1"); x != nullptr && !f.pie && !x->time) {
    std::size_t beside = 1;
    // Texts that are not UTF-8 are drawn with U+FFFD: they must not stop this look.
    const std::string dump = marks.dump(-1, ' ', false, json::error_handler_t::replace);
    if (dump.find("\"xOffset\"") != std::string::npos) {
      for (const char* role : {"COLOR", "STYLE"}) {
        const Key* k = f.KeyOf(role);
        if (k != nullptr &&
            dump.find("\"xOffset\":{\"field\":\"" + k->field + "\"") != std::string::npos) {
          beside = std::max<std::size_t>(beside, k->sort.size());
        }
      }
    }
    const double needed = kMinBand * static_cast<double>(x->sort.size() * beside);
    const char* along = f.horizontal ? "height" : "width";
    if (needed > (f.horizontal ? f.height : f.width)) {
      marks[along] = {{"step", kMinBand * static_cast<double>(beside)}};
    }
  }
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

json Layer(const Frame& f, json mark, json encoding, json transform = nullptr) {
  Orient(f, encoding);
  json layer = {{"mark", std::move(mark)}, {"encoding", std::move(encoding)}};
  if (!transform.is_null()) layer["transform"] = std::move(transform);
  return layer;
}

// [SECTION] Elements

// A label written along its element from the anchor on: upward on a vertical chart, where
// elements side by side are narrower than a number written across.
json AlongMark(const Frame& f) {
  json mark = {
      {"type", "text"}, {"fontSize", 9}, {"align", "left"}, {"baseline", "middle"}, {"dx", 4}};
  if (!f.horizontal) mark["angle"] = 270;
  return mark;
}

// Colour and style of the grouped elements: colour as colour, style as opacity; a clustered one
// side by side.
void Groups(const Frame& f, json& enc, bool dodge = false) {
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
  if (color != nullptr && (color->role->cluster || dodge)) {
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
      if (top > 0) text["y"]["scale"]["domainMax"] = top * 1.2;
    }
    // Written along the bar, beyond its end, in the axes' ink: bars side by side are narrower
    // than their values written across, and a label in its bar's colour vanishes on the next.
    if (text.contains("xOffset")) text.erase("color");
    layers.push_back(Layer(f, AlongMark(f), text));
  }
  return layers.size() == 1 ? layers[0] : json{{"layer", layers}};
}

// The grouping roles as keys, fields named after their roles ("x1", "color", "panel",
// "panel1" ...).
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

// The least share of its pie a slice must have for its label to fit beside its neighbours'.
constexpr double kLabelledShare = 0.04;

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
  layers.push_back({{"mark", {{"type", "arc"}, {"outerRadius", radius}}}, {"encoding", enc}});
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
                       // than writing it over its neighbours'.
                       {{"filter", "datum.share >= " + FormatShortest(kLabelledShare)}},
                       {{"calculate", expr}, {"as", "label"}}});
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

// The outliers and extremes a box plot draws at most, in all.
constexpr std::size_t kMaxBoxPoints = 2000;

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

// An interval of 95% and two standard deviations look alike: the caption tells them apart.
std::string ErrorBarCaption(const model::Chart& chart) {
  const std::string level = FormatShortest(chart.errorLevel);
  switch (chart.errorKind) {
    case stats::ErrorKind::kConfidence:
      return "Error bars: " + level + "% CI of the mean";
    case stats::ErrorKind::kStdDev:
      return "Error bars: ± " + level + " SD";
    case stats::ErrorKind::kStdError:
      return "Error bars: ± " + level + " SE of the mean";
  }
  return {};
}

json ErrorBarChart(const Frame& f, const model::Table& table, json* data) {
  const model::Chart& chart = *f.chart;
  const Command& c = *f.command;
  *data = Rows(f, table, {"mean", "low", "high"});
  const std::string name = chart.Measure() != nullptr ? chart.Measure()->name : "";
  const std::string title = f.Title(name);
  json enc = json::object();
  if (const Key* x = f.KeyOf("X1")) enc["x"] = Nominal(*x);
  Groups(f, enc, true);
  const Subcommand* sub = c.Find("ERRORBAR");
  std::string low = "low", high = "high";
  if (sub != nullptr && HasWord(sub->items, "UP")) low = "mean";
  if (sub != nullptr && HasWord(sub->items, "DOWN")) high = "mean";
  json bar = enc;
  bar.erase("opacity");
  bar["y"] = Quantitative(low, title);
  f.Range(name, bar["y"]);
  bar["y2"] = {{"field", high}};
  const CommandItem* caps = ElementOption(c, chart, "CAPSTYLE");
  const bool ticks = caps == nullptr || !caps->IsWord("NONE");
  json layers = json::array();
  layers.push_back(Layer(f, {{"type", "errorbar"}, {"ticks", ticks}}, bar));
  const CommandItem* symbol = ElementOption(c, chart, "SYMBOL");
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
    layers.push_back(Layer(f, {{"type", "text"}, {"dx", 14}, {"align", "left"}}, text));
  }
  return {{"layer", layers}};
}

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
      std::string(chart.cumulative ? "cumulative " : "") + f.Title(pct ? "$pct" : "$count");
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

// A scatter's points counted in the bins of a grid over their range, by group: the key fields
// of a group and a bin's column and row, with the group's fields and the count.
using DensityBins = std::map<std::pair<std::string, std::pair<int, int>>, std::pair<json, double>>;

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
  const double wx = xmax > xmin ? (xmax - xmin) / kBins : 1,
               wy = ymax > ymin ? (ymax - ymin) / kBins : 1;
  for (auto& [key, bin] : bins) {
    json row = std::move(bin.first);
    const auto [bx, by] = key.second;
    row["part"] = "density";
    row["x"] = xmin + bx * wx;
    row["x2"] = xmin + (bx + 1) * wx;
    row["y"] = ymin + by * wy;
    row["y2"] = ymin + (by + 1) * wy;
    row["count"] = bin.second;
    values.push_back(std::move(row));
  }
  json rect = {{"x", Quantitative("x", xt)},
               {"x2", {{"field", "x2"}}},
               {"y", Quantitative("y", yt)},
               {"y2", {{"field", "y2"}}},
               {"color", Quantitative("count", "points")}};
  layers.push_back(Layer(f, {{"type", "rect"}}, rect, PartFilter("density")));
}

// One fit line's rows, from its least to its greatest x: a regression's line with its
// intervals, a mean's level with its interval, or a smoother's points.
void AddFitRows(const model::Chart& chart, const json& base, double lo, double hi,
                const std::optional<stats::Fit>& fit, const std::optional<stats::ErrorBar>& mean,
                std::vector<std::pair<double, double>> line, json& values) {
  if (chart.fit == model::Chart::FitMethod::kMean) {
    if (!mean) return;
    for (double px : {lo, hi}) {
      json row = base;
      row["part"] = "fit";
      row["fx"] = px;
      row["fy"] = mean->centre;
      if (chart.fitMeanInterval) {
        row["mlo"] = mean->low;
        row["mhi"] = mean->high;
      }
      values.push_back(std::move(row));
    }
    return;
  }
  if (fit) {
    for (int p = 0; p <= 24; ++p) {
      const double px = lo + (hi - lo) * p / 24;
      line.emplace_back(px, fit->Predict(px));
    }
  }
  for (const auto& [px, py] : line) {
    json row = base;
    row["part"] = "fit";
    row["fx"] = px;
    row["fy"] = py;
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
  json detail = json::array({{{"field", "fit"}, {"type", "nominal"}}});
  for (const Key* k : sub) {
    detail.push_back({{"field", k->field}, {"type", "nominal"}});
  }
  line["detail"] = detail;
  // A total drawn through the colour scale would stand in its legend as one more (undefined)
  // group.
  const bool total = chart.fitTotal || sub.empty();
  const bool subgroups = chart.fitSubgroups && !sub.empty();
  for (const char* which : {"total", "subgroup"}) {
    if (!(std::string(which) == "total" ? total : subgroups)) continue;
    json enc = line;
    const Key* color = f.KeyOf("COLOR");
    if (std::string(which) == "subgroup" && color != nullptr)
      enc["color"] = Nominal(*color, f.legend);
    const json only = json::array(
        {{{"filter", std::string("datum.part == 'fit' && datum.fit == '") + which + "'"}}});
    if (chart.fitMeanInterval && chart.fit != model::Chart::FitMethod::kSmoother) {
      // The interval of the mean: a band about the regression or mean line.
      json band = enc;
      band["y"] = Quantitative("mlo", yt);
      band["y2"] = {{"field", "mhi"}};
      json mark = {{"type", "area"}, {"opacity", 0.2}};
      if (!band.contains("color")) mark["color"] = "#333";
      layers.push_back(Layer(f, mark, band, only));
    }
    if (chart.fitIndividualInterval) {
      for (const char* bound : {"ilo", "ihi"}) {
        json edge = enc;
        edge["y"] = Quantitative(bound, yt);
        json mark = {{"type", "line"}, {"strokeDash", {4, 3}}, {"strokeWidth", 1}};
        if (!edge.contains("color")) mark["color"] = "#333";
        layers.push_back(Layer(f, mark, edge, only));
      }
    }
    json mark = {{"type", "line"}, {"strokeWidth", 2}};
    if (!enc.contains("color")) mark["color"] = "#333";
    layers.push_back(Layer(f, mark, enc, only));
  }
}

// Dates on either axis: their fields in milliseconds, drawn on time axes.
void TimeFields(const Frame& f, data::Temporal xKind, data::Temporal yKind, json& values) {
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

// Scatters draw their cases: each valid case a point, with its colour, style, size and label;
// beyond the point limit, the density of the points in a grid of bins.
json ScatterChart(Frame& f, const data::CaseStore& store, json* data, std::string* error) {
  const model::Chart& chart = *f.chart;
  const Command& c = *f.command;
  const model::RoleVar* xr = chart.Role("X1");
  const model::RoleVar* yr = chart.Role("Y");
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
  counted.fit = model::Chart::FitMethod::kNone;
  const model::TableResult groups = model::SummaryTable(counted, store);
  if (!groups.ok) {
    *error = groups.error;
    return nullptr;
  }
  f.keys = KeysOf(chart, groups.table);
  f.TitleKeys();
  std::vector<data::Categories> cats;
  for (const Key& k : f.keys) cats.push_back(data::AsCategories(*s.Find(k.role->name)));
  const model::RoleVar* size = chart.Role("SIZE");
  data::Numbers sizes;
  if (size != nullptr && !size->builtin) sizes = data::AsNumbers(*s.Find(size->name));
  const model::RoleVar* colorScale = chart.Role("COLOR");
  if (colorScale != nullptr && colorScale->categorical) colorScale = nullptr;
  data::Numbers colors;
  if (colorScale != nullptr && !colorScale->builtin)
    colors = data::AsNumbers(*s.Find(colorScale->name));
  const model::RoleVar* label = chart.Role("POINTLABEL");
  if (label == nullptr) label = chart.Role("CASELABEL");
  std::optional<data::Categories> labels;
  if (label != nullptr && !label->builtin) labels = data::AsCategories(*s.Find(label->name));

  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < cases.weights.size(); ++i) {
    if (cases.weights[i] > 0 && !std::isnan(xs.Values()[i]) && !std::isnan(ys.Values()[i])) {
      rows.push_back(i);
    }
  }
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
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  for (std::size_t i : rows) {
    xmin = std::min(xmin, xs.Values()[i]);
    xmax = std::max(xmax, xs.Values()[i]);
    ymin = std::min(ymin, ys.Values()[i]);
    ymax = std::max(ymax, ys.Values()[i]);
  }
  json point = {{"x", Quantitative("x", xt)}, {"y", Quantitative("y", yt)}};
  f.Range(xr->name, point["x"]);
  if (!dots) f.Range(yr->name, point["y"]);
  if (dots) point["y"]["axis"] = {{"tickMinStep", 1}};  // a stack counts whole cases
  if (const Key* color = f.KeyOf("COLOR")) point["color"] = Nominal(*color, f.legend);
  if (colorScale != nullptr) point["color"] = Quantitative("colorValue", colorScale->name);
  if (const Key* style = f.KeyOf("STYLE")) point["shape"] = Nominal(*style, f.legend);
  if (size != nullptr && !size->builtin) point["size"] = Quantitative("size", size->name);
  if (rows.size() > f.options.pointLimit) {
    // The density of the points: a grid of bins counted per group.
    constexpr int kBins = model::kDensityBins;
    const double wx = xmax > xmin ? (xmax - xmin) / kBins : 1,
                 wy = ymax > ymin ? (ymax - ymin) / kBins : 1;
    DensityBins bins;
    for (std::size_t i : rows) {
      const int bx = std::min(kBins - 1, static_cast<int>((xs.Values()[i] - xmin) / wx));
      const int by = std::min(kBins - 1, static_cast<int>((ys.Values()[i] - ymin) / wy));
      json row = json::object();
      keyFields(i, row);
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
      layers.push_back(Layer(f, {{"type", "text"}, {"dx", 6}, {"align", "left"}, {"fontSize", 9}},
                             text, PartFilter("point")));
    }
  }
  // Spikes from each point to where the command says.
  const std::vector<const Subcommand*> spikes = c.FindAll("SPIKE");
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
  if (rows.size() <= f.options.pointLimit) {
    for (const Subcommand* spike : spikes) {
      const CommandItems& it = spike->items;
      std::function<std::pair<double, double>(std::size_t)> to;
      if (HasWord(it, "ORIGIN")) to = [](std::size_t) { return std::make_pair(0.0, 0.0); };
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
  if (anySpike) {
    json rule = {{"x", Quantitative("x", xt)},
                 {"y", Quantitative("y", yt)},
                 {"x2", {{"field", "x2"}}},
                 {"y2", {{"field", "y2"}}}};
    // Spikes take the colour of their points where the command asks for it.
    const Subcommand* format = c.Find("FORMAT");
    const CommandItem* colored = format != nullptr ? ValueOf(format->items, "COLOR") : nullptr;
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
  if (chart.fit != model::Chart::FitMethod::kNone && !dots) {
    std::vector<const Key*> sub;
    for (const Key& k : f.keys) {
      if (k.role->role == "COLOR" || k.role->role == "STYLE") sub.push_back(&k);
    }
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
      if (chart.fit == model::Chart::FitMethod::kSmoother) {
        line = stats::Smooth(x, y, w, chart.kernel, chart.bandwidth);
      } else if (chart.fit == model::Chart::FitMethod::kMean) {
        mean = stats::ErrorBarOf(y, w, stats::ErrorKind::kConfidence, chart.fitLevel);
      } else {
        fit = stats::Regression(x, y, w, chart.fit == model::Chart::FitMethod::kRegression);
      }
      AddFitRows(chart, base, *lo, *hi, fit, mean, std::move(line), values);
    };
    if (chart.fitTotal || sub.empty()) fitOf(rows, {{"fit", "total"}});
    if (chart.fitSubgroups && !sub.empty()) {
      std::map<std::string, std::vector<std::size_t>> members;
      std::map<std::string, json> bases;
      for (std::size_t i : rows) {
        json base = json::object();
        keyFields(i, base);
        json kept = json::object();
        for (const Key* k : sub) kept[k->field] = base[k->field];
        kept["fit"] = "subgroup";
        members[JsonText(kept)].push_back(i);
        bases[JsonText(kept)] = kept;
      }
      for (auto& [k, m] : members) fitOf(m, bases[k]);
    }
    AddFitLayers(f, sub, xt, yt, layers);
  }
  // Dates on either axis: their fields in milliseconds, drawn on time axes.
  const data::Temporal xKind = s.Find(xr->name)->temporal;
  const data::Temporal yKind = dots ? data::Temporal::kNone : s.Find(yr->name)->temporal;
  TimeFields(f, xKind, yKind, values);
  *data = std::move(values);
  return {{"layer", layers}};
}

}  // namespace

namespace {

// How many cases a missing value leaves out, and of which variables: 455 movies without a
// gross must not vanish from a chart without a word.
void NoteMissing(const Frame& f, const data::CaseStore& store) {
  const model::ChartCases cases = model::CasesFor(*f.chart, store);
  if (!cases.error.empty() || cases.missing == 0) return;
  std::string by;
  for (const auto& [name, count] : cases.missingBy) {
    by += (by.empty() ? "" : ", ") + std::to_string(count) + " in " + f.Title(name);
  }
  f.notes->push_back(std::to_string(cases.missing) + " of " + std::to_string(cases.kept) +
                     (cases.kept == 1 ? " case is" : " cases are") +
                     " left out for missing values (" + by + ")");
}

// Draws from the cases, or from a summary table computed elsewhere (`given`).
// A scatter from what an engine computed: its density and its fit lines, drawn as the cases
// would draw them beyond the point limit.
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
    for (std::size_t k = 0; k < keys.size() && k < cells.size(); ++k) {
      const auto shown = keys[k]->shown.find(cells[k]);
      row[keys[k]->field] = shown == keys[k]->shown.end() ? cells[k] : shown->second;
    }
    return row;
  };
  std::vector<const Key*> all, sub;
  for (const Key& k : f.keys) {
    all.push_back(&k);
    if (k.role->role == "COLOR" || k.role->role == "STYLE" || k.role->role == "PANEL") {
      sub.push_back(&k);
    }
  }
  json values = json::array();
  json layers = json::array();
  DensityBins bins;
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
      json base = s.total ? json::object() : fields(s.keys, sub);
      base["fit"] = s.total ? "total" : "subgroup";
      std::optional<stats::Fit> fit;
      std::optional<stats::ErrorBar> mean;
      if (chart.fit == model::Chart::FitMethod::kSmoother) {
        // Its points, worked out from the engine's sums.
      } else if (chart.fit == model::Chart::FitMethod::kMean) {
        if (s.moments.n > 1) {
          mean = stats::ErrorBarFrom(s.moments.meanY, std::sqrt(s.moments.syy / (s.moments.n - 1)),
                                     s.moments.n, stats::ErrorKind::kConfidence, chart.fitLevel);
        }
      } else {
        fit = stats::FitOf(s.moments, chart.fit == model::Chart::FitMethod::kRegression);
      }
      AddFitRows(chart, base, s.lo, s.hi, fit, mean, s.line, values);
    }
    AddFitLayers(f, sub, xt, yt, layers);
  }
  TimeFields(f, d.xTemporal, d.yTemporal, values);
  *data = std::move(values);
  return {{"layer", layers}};
}

Rendered Render(const Command& command, const data::CaseStore* cases, const model::Table* given,
                const RenderOptions& options, const ScatterDensity* density = nullptr) {
  Rendered out;
  const model::ChartRead read = model::ReadChart(command);
  if (!read.ok) {
    out.error = read.error;
    return out;
  }
  const model::Chart& chart = read.chart;
  Frame f;
  f.store = cases;
  f.command = &command;
  f.chart = &chart;
  f.options = options;
  f.notes = &out.notes;
  NoteUndrawn(command, out.notes);
  if (const Subcommand* coord = command.Find("COORDINATE")) {
    f.horizontal = HasWord(coord->items, "HORIZONTAL");
    if (HasWord(coord->items, "THREE")) {
      out.notes.push_back(
          "three dimensions are drawn flat: Vega-Lite has no three-dimensional marks; X2 is drawn "
          "as rows of panels");
    }
  }
  if (const Subcommand* effect = command.Find("EFFECT")) {
    const CommandItem* v = ValueOf(effect->items, "EFFECT");
    if (HasWord(effect->items, "THREE") || (v != nullptr && v->IsWord("THREE"))) {
      out.notes.push_back("the three-dimensional effect is drawn flat");
    }
  }
  if (const Subcommand* look = command.Find("CHARTLOOK")) {
    const std::string file = TextOf(look);
    if (!file.empty() && Upper(file) != "NONE") {
      out.notes.push_back("the chart look '" + file + "' is not applied");
    }
  }
  const Subcommand* element = command.Find(chart.elementKeyword);
  if (element != nullptr) {
    const CommandItem* key = ValueOf(element->items, "KEY");
    f.legend = key == nullptr || !key->IsWord("OFF");
  }
  for (const Subcommand* range : command.FindAll("SCALERANGE")) {
    double lo = 0, hi = 0;
    const CommandItem* min = ValueOf(range->items, "MIN");
    const CommandItem* max = ValueOf(range->items, "MAX");
    for (const CommandItem& item : range->items) {
      if (item.IsVar() && min != nullptr && max != nullptr && min->Number(&lo) &&
          max->Number(&hi) && lo < hi) {
        f.ranges[item.text] = {lo, hi};
      }
    }
  }
  f.width = LengthOf(command, "X1LENGTH", 3.0) * options.pixelsPerInch;
  f.height = LengthOf(command, "YLENGTH", 3.0) * options.pixelsPerInch;
  if (f.horizontal) std::swap(f.width, f.height);
  if (chart.element == model::Element::kScatter) {
    if (cases == nullptr && density == nullptr) {
      out.error = "a scatter is drawn from its cases, not from a summary";
      return out;
    }
    json data;
    json marks = cases != nullptr ? ScatterChart(f, *cases, &data, &out.error)
                                  : ScatterDensityChart(f, *given, *density, &data, &out.error);
    if (out.error.empty()) out.error = PanelFault(f);
    if (!out.error.empty()) return out;
    if (cases != nullptr) NoteMissing(f, *cases);
    TimeAxes(f, marks);
    out.spec = Assemble(f, std::move(data), std::move(marks));
    out.spec["usermeta"] = {{"notes", out.notes}};
    out.ok = true;
    return out;
  }
  // Labels of cases stand at a scatter's points; other charts draw groups, not cases.
  for (const char* role : {"POINTLABEL", "CASELABEL"}) {
    if (const model::RoleVar* label = chart.Role(role); label != nullptr && !label->builtin) {
      out.notes.push_back("the labels of " + f.Title(label->name) +
                          " are not drawn: only a scatter draws its cases, each with its label");
    }
  }
  model::TableResult table;
  if (given != nullptr) {
    table.ok = true;
    table.table = *given;
  } else {
    table = model::SummaryTable(chart, *cases);
  }
  if (!table.ok) {
    out.error = table.error;
    return out;
  }
  f.keys = KeysOf(chart, table.table);
  f.TitleKeys();
  f.pie = chart.element == model::Element::kPie;
  if (std::string fault = PanelFault(f); !fault.empty()) {
    out.error = fault;
    return out;
  }
  json data, marks;
  switch (chart.element) {
    case model::Element::kPie:
      f.pie = true;
      marks = PieChart(f, table.table, &data);
      break;
    case model::Element::kBox:
      marks = BoxChart(f, table.table, &data);
      break;
    case model::Element::kErrorBar:
      f.caption = ErrorBarCaption(chart);
      marks = ErrorBarChart(f, table.table, &data);
      break;
    case model::Element::kHistogram:
      marks = HistogramChart(f, table.table, &data);
      break;
    default:
      if (chart.errorBars) f.caption = ErrorBarCaption(chart);
      marks = CategoryChart(f, table.table, &data);
  }
  if (cases != nullptr) NoteMissing(f, *cases);
  TimeAxes(f, marks);
  out.spec = Assemble(f, std::move(data), std::move(marks));
  out.spec["usermeta"] = {{"notes", out.notes}};
  out.ok = true;
  return out;
}

}  // namespace

Rendered RenderChart(const Command& command, const data::CaseStore& cases,
                     const RenderOptions& options) {
  return Render(command, &cases, nullptr, options);
}

Rendered RenderSummary(const Command& command, const model::Table& table,
                       const RenderOptions& options) {
  return Render(command, nullptr, &table, options);
}

Rendered RenderScatterDensity(const Command& command, const model::Table& counts,
                              const ScatterDensity& density, const RenderOptions& options) {
  return Render(command, nullptr, &counts, options, &density);
}

}  // namespace kestgagv::render
