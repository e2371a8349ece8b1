// The table of numbers a chart draws: its cases grouped by the chart's categorical roles, in
// the command's category order, with the statistic (or the several numbers of a box, an error
// bar, a histogram's bins, a fit line) of each group.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/case_store.h"
#include "model/chart.h"
#include "stats/summary.h"

namespace kestgagv::model {

// A grouping column's categories, for those who draw them.
struct KeyColumn {
  std::string variable;
  std::vector<std::string> levels;  // in category order: those with a row, or all (SHOWEMPTY)
  std::vector<std::string> labels;  // the value label of each, or ""
  data::Temporal temporal = data::Temporal::kNone;  // levels of dates, in ISO form
};

struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::vector<KeyColumn> keys;  // the first keys.size() columns
  // By column: those that hold dates in ISO form; empty, or kNone, where a column holds none.
  std::vector<data::Temporal> temporal;
  data::Temporal TemporalAt(std::size_t column) const {
    return column < temporal.size() ? temporal[column] : data::Temporal::kNone;
  }
};

struct TableResult {
  bool ok = false;
  std::string error;
  Table table;
  std::string missing;  // the note of the cases left out for missing values, or ""
};

TableResult SummaryTable(const Chart& chart, const data::CaseStore& cases);

// A scatter of more points than can be drawn one by one is drawn as their density in a grid of
// this many bins a side, over the points' range.
inline constexpr int kDensityBins = 40;

// The shortest text that reads back to the same double, without an exponent where the plain
// form is as readable ("100000", not "1e+05").
std::string Num(double v);

// The cells of a variable's values: numbers, or dates in ISO form for a date variable, whose
// spreads are durations in days.
struct Cells {
  data::Temporal temporal = data::Temporal::kNone;

  std::string Value(double v) const;
  std::string Of(stats::ValueKind kind, double v) const;
  // Values parted by blanks: a date-time's own blank becomes ISO's "T".
  std::string List(const std::vector<double>& v) const;
  data::Temporal ColumnOf(stats::ValueKind kind) const {
    return kind == stats::ValueKind::kValue ? temporal : data::Temporal::kNone;
  }
};

// RFC 4180: cells with a comma, a quote or a line break are quoted.
std::string ToCsv(const Table& table);
void AppendCsvCell(std::string& out, std::string_view cell);

}  // namespace kestgagv::model
