/*
 * Turns a chart command into one Vega-Lite spec drawn from the raw cases, from a summary table the
 * caller supplies, or from a binned density summary of a large scatter; the three public functions
 * differ only in which of these they pass to the shared Render. Render reads the chart model and
 * fills a Frame with the command, options, legend, scale ranges and size, collecting notes on what
 * Vega-Lite cannot draw. Scatters go to the scatter builders and every other element goes through
 * a summary table to its own builder. Both paths finish in Assemble, with the notes copied into
 * usermeta.
 */
#include "render/chart_vegalite.h"

#include <string>
#include <utility>

#include "render/chart/parts.h"

namespace kestgagv::render {

namespace {

using namespace charts;

// Draws from the cases, or from a summary table computed elsewhere (`given`).
Rendered Render(const Command& command, const data::CaseStore* cases, const model::Table* given,
                const RenderOptions& options, const ScatterDensity* density = nullptr) {
  Rendered out;
  // A command that does not read as a chart returns with ok false, the error set and an empty
  // spec.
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
  // The Frame points at out.notes, so notes the chart builders add end up in the result.
  f.notes = &out.notes;
  NoteUndrawn(command, out.notes);
  if (const Subcommand* coord = command.Find("COORDINATE")) {
    f.horizontal = HasWord(coord->items, "HORIZONTAL");
    if (HasWord(coord->items, "THREE")) {
      // X2 takes the place of the panels after the chart's own (see Facets).
      const auto panels = std::count_if(chart.roles.begin(), chart.roles.end(),
                                        [](const model::RoleVar& r) { return r.role == "PANEL"; });
      // With no PANEL role X2 becomes columns of panels and with one it becomes rows; with two or
      // more, the note does not say where X2 goes.
      std::string where;
      if (chart.Role("X2") != nullptr && panels < 2) {
        where =
            std::string("; X2 is drawn as ") + (panels == 0 ? "columns" : "rows") + " of panels";
      }
      out.notes.push_back(
          "three dimensions are drawn flat: Vega-Lite has no three-dimensional marks" + where);
    }
  }
  if (const Subcommand* effect = command.Find("EFFECT")) {
    const CommandItem* v = ValueOf(effect->items, "EFFECT");
    // Either a bare THREE or EFFECT=THREE asks for the effect.
    if (HasWord(effect->items, "THREE") || (v != nullptr && v->IsWord("THREE"))) {
      out.notes.push_back("the three-dimensional effect is drawn flat");
    }
  }
  if (const Subcommand* look = command.Find("CHARTLOOK")) {
    const std::string file = TextOf(look);
    // NONE is matched in any case, so "none" adds no note.
    if (!file.empty() && Upper(file) != "NONE") {
      out.notes.push_back("the chart look '" + file + "' is not applied");
    }
  }
  const Subcommand* element = command.Find(chart.elementKeyword);
  if (element != nullptr) {
    const CommandItem* key = ValueOf(element->items, "KEY");
    // The legend stays on unless KEY=OFF; without the element's subcommand the Frame keeps its
    // default.
    f.legend = key == nullptr || !key->IsWord("OFF");
  }
  for (const Subcommand* range : command.FindAll("SCALERANGE")) {
    double lo = 0, hi = 0;
    const CommandItem* min = ValueOf(range->items, "MIN");
    const CommandItem* max = ValueOf(range->items, "MAX");
    for (const CommandItem& item : range->items) {
      // A range is kept only when both bounds parse and lo < hi, so MIN=5 MAX=5 is ignored; a
      // later SCALERANGE naming the same variable overwrites an earlier one.
      if (item.IsVar() && min != nullptr && max != nullptr && min->Number(&lo) &&
          max->Number(&hi) && lo < hi) {
        f.ranges[item.text] = {lo, hi};
      }
    }
  }
  // Lengths are in inches and default to 3, so at 96 pixels per inch the chart is 288 by 288; a
  // horizontal chart swaps the two.
  f.width = LengthOf(command, "X1LENGTH", 3.0) * options.pixelsPerInch;
  f.height = LengthOf(command, "YLENGTH", 3.0) * options.pixelsPerInch;
  if (f.horizontal) std::swap(f.width, f.height);
  if (chart.element == model::Element::kScatter) {
    // RenderSummary passes neither cases nor density, so a scatter given only a summary stops
    // here.
    if (cases == nullptr && density == nullptr) {
      out.error = "a scatter is drawn from its cases, not from a summary";
      return out;
    }
    json data;
    // Without cases this is the RenderScatterDensity path, where both given and density are set.
    json marks = cases != nullptr ? ScatterChart(f, *cases, &data, &out.error)
                                  : ScatterDensityChart(f, *given, *density, &data, &out.error);
    // Panel faults are checked only once the builder itself has succeeded.
    if (out.error.empty()) out.error = PanelFault(f);
    if (!out.error.empty()) return out;
    if (cases != nullptr) NoteMissing(f, *cases);
    TimeAxes(f, marks);
    out.spec = Assemble(f, std::move(data), std::move(marks));
    // Set after Assemble, so usermeta holds every note added by then.
    out.spec["usermeta"] = {{"notes", out.notes}};
    out.ok = true;
    return out;
  }
  // Labels of cases stand at a scatter's points; other charts draw groups, not cases.
  for (const char* role : {"POINTLABEL", "CASELABEL"}) {
    // Built-in label roles are skipped; only user variables get the note.
    if (const model::RoleVar* label = chart.Role(role); label != nullptr && !label->builtin) {
      out.notes.push_back("the labels of " + f.Title(label->name) +
                          " are not drawn: only a scatter draws its cases, each with its label");
    }
  }
  model::TableResult table;
  // A supplied table is copied as is; otherwise cases is non-null here, because only RenderChart
  // reaches this with no table.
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
      // A pie whose rows all have zero, negative or non-numeric values is refused, e.g. values 0
      // and -2.
      if (std::none_of(data.begin(), data.end(), [](const json& row) {
            return row["value"].is_number() && row["value"].get<double>() > 0;
          })) {
        out.error = "a pie shows the shares of a whole, and no slice has a positive value";
        return out;
      }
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
      // Every other element is drawn by CategoryChart, with an error-bar caption only when the
      // chart asks for error bars.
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
