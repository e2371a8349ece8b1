// The parts every chart's drawing shares (the notes of what is not drawn, the frame: titles,
// size, facets, the summary table's keys as fields; axes, legends, layers and tooltips), and
// the drawing of each family of elements, a file each.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/attributes.h"
#include "data/case_store.h"
#include "data/temporal.h"
#include "host/strings.h"
#include "host/text.h"
#include "model/chart.h"
#include "model/table.h"
#include "render/chart_vegalite.h"
#include "syntaxcheck/command_reader.h"

namespace kestgagv::render::charts {

using json = nlohmann::json;

inline double Number(const std::string& text) {
  return text.empty() ? std::nan("") : std::strtod(text.c_str(), nullptr);
}

inline json NumberOrNull(const std::string& text) {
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
  bool wholeDays = true;  // every value a midnight: written as dates, else with their time
};

inline const std::vector<model::Combined> kNoSets;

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
    if (std::fmod(seconds, 86400) != 0) t.wholeDays = false;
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
    // A combined set's variables by the labels typed for them in the dialog.
    for (const model::Combined& set : chart != nullptr ? chart->combined : kNoSets) {
      if (set.value == name && !set.valueLabel.empty()) return set.valueLabel;
      if (set.category == name && !set.categoryLabel.empty()) return set.categoryLabel;
    }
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

// Numbers in value labels: four significant digits in plain notation with thousands grouped
// ("73,160", not "7.316e+4").
inline constexpr const char* kNumberFormat = ",.4~r";

void NoteUndrawn(const Command& command, std::vector<std::string>& notes);

std::string Upper(std::string s);

json Nominal(const Key& key, bool legend = true);

json Quantitative(const std::string& field, const std::string& title);

// A key along an axis: its categories, or a time axis (made one by TimeAxes).
json AxisOf(const Key& key);

// Every channel of a date field drawn as time, in UTC as the dates were read: positions on a
// time axis, texts as dates. The layers that share an axis (a box's quartiles, whiskers and
// outliers) share its labels, made for all their dates.
void TimeAxes(const Frame& f, json& marks);

std::string TextOf(const Subcommand* sub);

double LengthOf(const Command& command, std::string_view keyword, double fallback);

// The summary table's rows as data, each key by its field and the numbers by their heads.
json Rows(const Frame& f, const model::Table& table, const std::vector<std::string>& numbers);

// Why the panels, the series of a colour or style, or the categories cannot be drawn, or "".
std::string PanelFault(const Frame& f);

// The whole chart around the marks: data, size, titles, facets.
json Assemble(const Frame& f, json data, json marks);

// Numbers in tooltips: six significant digits, thousands grouped.
inline constexpr const char* kTipFormat = ",.6~r";

// A field of a tooltip: its title (that of the field's number, where none is given), a
// number's digits grouped.
json TipField(const Frame& f, const std::string& field, const std::string& title, bool number);

// The tooltip's fields of a row's keys: panels, categories, colour and style.
json KeyTips(const Frame& f);

// A tooltip for a layer whose marks show a value: the panel, the categories and the numbers of
// its row, each under the title a person reads.
void Tip(const Frame& f, json& layer);

// A layer of marks, oriented, with its tooltip.
json Layer(const Frame& f, json mark, json encoding, json transform = nullptr);

// A label written along its element from the anchor on: upward on a vertical chart, where
// elements side by side are narrower than a number written across.
json AlongMark(const Frame& f);

// Colour and style of the grouped elements: colour as colour, style as opacity; a clustered one
// side by side.
void Groups(const Frame& f, json& enc, bool dodge = false);

std::string StatisticTitle(const Frame& f);

const CommandItem* ElementOption(const Command& c, const model::Chart& chart, std::string_view w);

json CategoryChart(const Frame& f, const model::Table& table, json* data);

// The grouping roles as keys, fields named after their roles ("x1", "color", "panel",
// "panel1" ...).
std::vector<Key> KeysOf(const model::Chart& chart, const model::Table& table);

json PieChart(const Frame& f, const model::Table& table, json* data);

// Writes each slice's label ("label") as the command asks (its category, share, value), at
// `at` pixels from its pie's centre (on which side of it the label reads: "side"), "" where the
// slice is too thin for it or its label would stand over another's.
struct SliceLabels {
  std::size_t dropped = 0;  // slices without a label
  double reach = 0;         // the farthest a label reaches from its pie's centre, across
};
SliceLabels LabelSlices(const Frame& f, const Key* slice, bool named, bool pct, bool val,
                        double start, bool ccw, double at, bool outside, json& rows);

json BoxChart(const Frame& f, const model::Table& table, json* data);

// An interval of 95% and two standard deviations look alike: the caption tells them apart.
std::string ErrorBarCaption(const model::Chart& chart);

json ErrorBarChart(const Frame& f, const model::Table& table, json* data);

json HistogramChart(const Frame& f, const model::Table& table, json* data);

// Scatters draw their cases: each valid case a point, with its colour, style, size and label;
// beyond the point limit, the density of the points in a grid of bins.
json ScatterChart(Frame& f, const data::CaseStore& store, json* data, std::string* error);

// How many cases a missing value leaves out, and of which variables: 455 movies without a
// gross must not vanish from a chart without a word.
void NoteMissing(const Frame& f, const data::CaseStore& store);

// A scatter from what an engine computed: its density and its fit lines, drawn as the cases
// would draw them beyond the point limit.
json ScatterDensityChart(Frame& f, const model::Table& counts, const ScatterDensity& d, json* data,
                         std::string* error);

}  // namespace kestgagv::render::charts
