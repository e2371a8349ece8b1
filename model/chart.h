// The chart a command describes, read from the command tree: which variable plays which role,
// the element and its statistic, the category orders. Both the summary table and the drawing
// read commands through it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stats/elements.h"
#include "stats/summary.h"
#include "syntaxcheck/command_reader.h"

namespace kestgagv::model {

struct RoleVar {
  std::string role;  // the subcommand: "X1", "COLOR", "PANEL" ...
  std::string name;  // a variable, or a built-in ("$count")
  bool categorical = false;
  bool builtin = false;
  bool cluster = false;  // COLOR or STYLE set to cluster (side by side)
  bool stack = false;    // COLOR or STYLE set to stack
};

struct CategoryOrder {
  std::string variable;
  bool ascending = true;
  enum class By { kValues, kLabels, kOccurrence, kCounts, kSummary } by = By::kValues;
  stats::Summary summary;  // by a summary of `of`
  std::string of;
  bool omitEmpty = true;
};

// A set of variables laid end to end as one value variable and one category variable.
struct Combined {
  std::string value, category;
  std::string valueLabel, categoryLabel;
  std::vector<std::pair<std::string, std::string>> components;  // name, label
};

enum class Element {
  kNone,
  kBar,
  kLine,
  kArea,
  kStackBar,
  kPie,
  kBox,
  kErrorBar,
  kHistogram,
  kScatter
};

struct Chart {
  std::vector<RoleVar> roles;  // in command order
  Element element = Element::kNone;
  std::string elementKeyword;             // as written: "BAR", "LINE" ...
  std::optional<stats::Summary> summary;  // the element's function, when it names one
  std::vector<CategoryOrder> orders;
  std::vector<Combined> combined;

  // Error bars: the element's, or drawn over bars, lines or areas (`errorBars`).
  bool errorBars = false;
  stats::ErrorKind errorKind = stats::ErrorKind::kConfidence;
  double errorLevel = 95;
  // Histograms.
  stats::BinRule bins;
  bool cumulative = false, normalCurve = false;
  // Fit lines.
  enum class FitMethod { kNone, kRegression, kOrigin, kMean, kSmoother } fit = FitMethod::kNone;
  stats::Kernel kernel = stats::Kernel::kNormal;
  double bandwidth = 1;
  double fitLevel = 95;
  bool fitMeanInterval = false, fitIndividualInterval = false;
  bool fitTotal = false, fitSubgroups = false;
  bool normalize = false;  // 100% stacked

  const RoleVar* Role(std::string_view role) const;
  std::vector<const RoleVar*> Roles(std::string_view role) const;
  // The roles the chart groups its cases by, in command order: its categorical roles, and
  // its scale variables in grouping roles, by their distinct values.
  std::vector<const RoleVar*> GroupingRoles() const;
  bool Groups(const RoleVar& role) const;
  // The statistic one group gets: the element's, else the Y or summary variable's built-in.
  stats::Summary Statistic() const;
  // The variable that statistic summarises (Y or SUMMARYVAR), or null for a built-in.
  const RoleVar* Measure() const;
  // Every dataset variable the chart reads: its roles', its orders', its combined sets'.
  std::vector<std::string> Variables() const;
};

struct ChartRead {
  bool ok = false;
  std::string error;
  Chart chart;
};

ChartRead ReadChart(const Command& command);

// The roles a scatter's fit lines are drawn for: colour, style and panel.
std::vector<const RoleVar*> FitRoles(const Chart& chart);
// Each pass's keys, as the summary lists the lines: the total line (of each panel's cases, as
// each panel is a chart of its own), then one a subgroup of colour, style and panel.
std::vector<std::vector<const RoleVar*>> FitPasses(const Chart& chart);
// A pass's key cells in the places of every fit role; "" where the pass has no such key.
std::vector<std::string> FitCells(const Chart& chart, const std::vector<const RoleVar*>& pass,
                                  const std::vector<std::string>& cells);
// Whether a pass draws total lines (its keys panels only).
bool TotalPass(const std::vector<const RoleVar*>& pass);

// A summary written as KEYWORD, KEYWORD(a) or KEYWORD(a,b) at items[i]; none when it is not one.
std::optional<stats::Summary> SummaryAt(const CommandItems& items, std::size_t i);

}  // namespace kestgagv::model
