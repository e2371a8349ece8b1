// The cases of a dataset, held by column: a scale variable as doubles (NaN where missing; a date
// as seconds), a categorical one as 32-bit codes into its distinct values. About one double or
// one code a cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "data/huge_pages.h"
#include "data/temporal.h"

namespace kestgagv::data {

inline constexpr std::uint32_t kMissingCode = std::numeric_limits<std::uint32_t>::max();

struct Column {
  enum class Kind { kScale, kCategorical };
  std::string name;
  std::string label;  // the variable's label, for titles; "" when it has none
  Kind kind = Kind::kScale;
  // A scale column of dates, date-times or times: its values are seconds since 1970-01-01 UTC.
  Temporal temporal = Temporal::kNone;
  CaseDoubles values;               // kScale: one a case, NaN where missing
  CaseCodes codes;                  // kCategorical: one a case, kMissingCode where missing
  std::vector<std::string> levels;  // kCategorical: the distinct values, in order of appearance
  std::vector<std::string> labels;  // kCategorical: the value label of each level, or ""
  // Value labels given for a scale variable's values ("1" -> "Male"), looked up when a chart
  // takes it as categorical.
  std::vector<std::pair<double, std::string>> scaleLabels;

  bool IsScale() const { return kind == Kind::kScale; }
  std::size_t Size() const { return IsScale() ? values.size() : codes.size(); }
  std::size_t Bytes() const;
};

// A column seen as categories, whatever its kind: codes into levels, each with a sort key.
struct Categories {
  CaseCodes codes;                      // one a case, kMissingCode where missing
  std::vector<std::string> levels;      // the value as text
  std::vector<std::string> labels;      // the value label, or "" when none
  std::vector<double> numeric;          // the level as a number, NaN when it is none
  Temporal temporal = Temporal::kNone;  // levels of dates, written in ISO form
  // Borrowed codes when the column is categorical already: no copy of a million codes.
  const CaseCodes* borrowed = nullptr;
  const CaseCodes& Codes() const { return borrowed ? *borrowed : codes; }
};

// A column seen as numbers: a categorical column's levels read as numbers (NaN where one is not).
struct Numbers {
  CaseDoubles values;
  const CaseDoubles* borrowed = nullptr;
  const CaseDoubles& Values() const { return borrowed ? *borrowed : values; }
};

class CaseStore {
 public:
  std::size_t Rows() const { return rows_; }
  const std::vector<Column>& Columns() const { return columns_; }
  // Null when no column has the name (compared ignoring ASCII case, as variable names are).
  const Column* Find(std::string_view name) const;
  Column* Find(std::string_view name);
  std::size_t Bytes() const;

  void SetRows(std::size_t rows) { rows_ = rows; }
  Column& Add(Column column);
  std::vector<Column>& MutableColumns() { return columns_; }

  std::string weight, filter;  // names of the weight and filter variables, or ""

 private:
  std::size_t rows_ = 0;
  std::vector<Column> columns_;
};

Categories AsCategories(const Column& column);
Numbers AsNumbers(const Column& column);

// The weight of each case for statistics: 0 for a case the filter leaves out or whose weight is
// missing, zero or negative; 1 without weight and filter.
CaseDoubles CaseWeights(const CaseStore& store);

}  // namespace kestgagv::data
