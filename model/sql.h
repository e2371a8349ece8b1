// The summary table of a chart as SQL over a table of cases, for data that outgrow one
// machine: the statements an engine runs so that only the summary travels, in the dialects of
// the engines people keep such data in (their differences are in docs/engines.md), and the
// table such an engine computed read back for drawing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/chart.h"
#include "model/map.h"
#include "model/table.h"
#include "stats/elements.h"

namespace kestgagv::model {

enum class Dialect { kDuckdb, kPostgresql, kClickhouse, kSpark, kTrino, kBigquery, kSnowflake };

// "duckdb", "postgresql", "clickhouse", "spark", "trino", "bigquery", "snowflake".
std::optional<Dialect> DialectNamed(std::string_view name);

// A variable as the engine holds it.
struct SqlColumn {
  std::string variable;
  std::string column;  // its name in the table
  bool number = true;  // a numeric column; else text
  data::Temporal temporal = data::Temporal::kNone;
};

struct SqlSource {
  std::string table;               // as given: "cases", "schema.table"
  std::string weight, filter;      // variables, or ""
  std::vector<SqlColumn> columns;  // those the chart reads; a variable missing here is numeric
  // Medians and percentiles of unweighted cases by the engine's own approximate function, where
  // it has one (`--approximate`): faster over billions of rows, and not our definition.
  bool approximate = false;
  // A subquery standing for the table, with its alias, where the statements read columns made
  // for them; "": the table itself.
  std::string from;
};

// What the statements are for: printed, a date's statistics come back as dates; run by
// kestgagv, every value comes back as a number (dates as seconds since 1970) and is written here.
enum class SqlPurpose { kPrint, kRun };

struct SummaryStatements {
  bool ok = false;
  std::string error;
  // One, or two for a box's whiskers and outliers (they need its quartiles): each a whole
  // statement whose answer is one table.
  std::vector<std::string> statements;
  std::string Text() const;  // each ending with ";\n"
  // Where an approximation was asked for: what was approximated and how, or why not.
  std::string approximation;
};

SummaryStatements SummarySql(const Chart& chart, const SqlSource& source, Dialect dialect,
                             SqlPurpose purpose = SqlPurpose::kPrint);

// The summary table from the answer to SummarySql's statements run for kRun: the same cells
// SummaryTable writes from the cases. A cell is null where the engine answered NULL.
using SqlAnswer = std::vector<std::vector<std::optional<std::string>>>;
// A key as the engine answered it (run), as the cases' categories write it; none where a number
// was asked for and none came.
std::optional<std::string> KeyCellOf(const SqlSource& source, std::string_view variable,
                                     const std::string& value);
TableResult TableFromAnswer(const Chart& chart, const SqlSource& source, const SqlAnswer& answer);

// A scatter's fit lines (regression, through the origin, mean) take a statement for the total
// line and one for the subgroups' (those the chart draws, in that order): their answers, run,
// are each group's sums, whence its line.
struct FitSums {
  bool total = false;
  std::vector<std::string> keys;  // key cells in the places of FitRoles ("" where none)
  double lo = 0, hi = 0;          // the group's range along x
  stats::PairMoments moments;
  std::vector<std::pair<double, double>> line;  // a smoother's points
};
bool FitsFromAnswer(const Chart& chart, const SqlSource& source,
                    const std::vector<SqlAnswer>& answers, std::vector<FitSums>* out,
                    std::string* error);
TableResult TableFromFits(const Chart& chart, const SqlSource& source,
                          const std::vector<FitSums>& fits);

// A scatter of more points than can be drawn one by one, drawn from an engine: the number of
// its points and their range (N, XMIN, XMAX, YMIN, YMAX; dates in seconds), then their count in
// each bin of the grid over that range (kDensityBins a side), by its groups (keys, BX, BY, N).
SummaryStatements ScatterRangeSql(const Chart& chart, const SqlSource& source, Dialect dialect);
SummaryStatements ScatterDensitySql(const Chart& chart, const SqlSource& source, Dialect dialect,
                                    const std::array<double, 4>& range);

// A map bound by a key, its cases in an engine: the key's distinct values among the cases
// that count (rows of the key, then their weight; run) ...
SummaryStatements MapKeysSql(const std::string& key, const SqlSource& source, Dialect dialect);
// ... then a theme's statistic by place and by its BY variable's categories (rows of the place
// `_place`, the category where the theme has a BY variable, the statistic), the place of each
// value of the key given: texts[i] at places[i], its number (run) or its name (printed); "" or
// a negative number, none: those cases count nowhere. Refused where the theme has no such
// form: several variables, a categorical or date one, FIRST and LAST.
SummaryStatements MapThemeSql(const MapTheme& theme, const std::string& key,
                              const std::vector<std::string>& texts,
                              const std::vector<std::string>& places, const SqlSource& source,
                              Dialect dialect, SqlPurpose purpose = SqlPurpose::kRun);

// A smoother's lines over a scatter drawn as density, total and subgroups' as for fit lines:
// first each group's weight, mean and spread, quartiles and range along x (SmootherSpreadSql),
// whence its bandwidth and grid here; then the kernel's sums at each point of its grid
// (SmootherSumsSql), whence its line here (SmootherLines), as stats::Smooth draws it.
SummaryStatements SmootherSpreadSql(const Chart& chart, const SqlSource& source, Dialect dialect);
SummaryStatements SmootherSumsSql(const Chart& chart, const SqlSource& source, Dialect dialect,
                                  const std::vector<SqlAnswer>& spreads);
bool SmootherLines(const Chart& chart, const SqlSource& source,
                   const std::vector<SqlAnswer>& spreads, const std::vector<SqlAnswer>& sums,
                   std::vector<FitSums>* out, std::string* error);

// A histogram takes two statements: SummarySql's (for kRun) gives each group's range, weight,
// mean and spread; this one, from that answer, the weight in each of its bins, the edges worked
// out here in between as they are from the cases.
SummaryStatements HistogramBinsSql(const Chart& chart, const SqlSource& source, Dialect dialect,
                                   const SqlAnswer& ranges);
TableResult TableFromHistogram(const Chart& chart, const SqlSource& source, const SqlAnswer& ranges,
                               const SqlAnswer& bins);

// A summary table as `kestgagv summary` prints it (or the SQL computes it): its group columns
// are the chart's grouping variables, in order, then the statistic. Categories keep the
// command's order by value; other orders keep the order of the rows.
TableResult TableFromSummary(const Chart& chart, std::string_view csv);

}  // namespace kestgagv::model
