// The summary table of a chart as SQL over a table of cases, for data that outgrow one
// machine: standard SQL that DuckDB, Spark SQL and Trino read (their differences are in
// docs/drawing.md), and the table such an engine computed read back for drawing.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/chart.h"
#include "model/table.h"

namespace kestgagv::model {

struct SqlResult {
  bool ok = false;
  std::string error;
  std::string sql;
};

// A variable whose column in the data has another name (a CSV header "Body Mass (g)" read as
// Body_Mass__g_): the variable and its column.
using ColumnNames = std::vector<std::pair<std::string, std::string>>;

// `weight` and `filter` name the dataset's weight and filter variables, or are empty. The
// statement reads the data's own columns (`columns`), named as the variables in its result.
// The variables that hold dates (DATE, TIMESTAMP or TIME columns in the engine), with their
// kind: their statistics are computed from seconds since 1970 and given back as dates.
using DateColumns = std::vector<std::pair<std::string, data::Temporal>>;

SqlResult SummarySql(const Chart& chart, std::string_view table, const std::string& weight,
                     const std::string& filter, const ColumnNames& columns = {},
                     const DateColumns& dates = {});

// A summary table as `kestgagv summary` prints it (or the SQL computes it): its group columns
// are the chart's grouping variables, in order, then the statistic. Categories keep the
// command's order by value; other orders keep the order of the rows.
TableResult TableFromSummary(const Chart& chart, std::string_view csv);

}  // namespace kestgagv::model
