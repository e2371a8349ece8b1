// The cases a chart reads: the dataset's, with combined variable sets laid end to end, each
// case repeated once per component, and the weight of each case after filter, weight and
// listwise deletion of the variables the chart uses.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/case_store.h"
#include "model/chart.h"
#include "stats/summary.h"

namespace kestgagv::model {

struct ChartCases {
  const data::CaseStore* store = nullptr;     // not owned: the dataset's, or `expanded`
  std::unique_ptr<data::CaseStore> expanded;  // owned when sets were combined
  stats::Weights weights;                     // 0 for a case the chart leaves out
  std::string error;                          // a variable the data do not hold
  // The cases the filter and weight keep, those of them left out for a missing value, and
  // for each variable with missing values how many of those cases miss it.
  std::size_t kept = 0, missing = 0;
  std::vector<std::pair<std::string, std::size_t>> missingBy;
};

ChartCases CasesFor(const Chart& chart, const data::CaseStore& cases);

// "N of M cases are left out for missing values (K in VARIABLE, ...)", each variable by its
// label where it has one; "" when none is: 455 movies without a gross must not vanish from a
// chart or a summary without a word.
std::string MissingNote(const ChartCases& cases, const data::CaseStore& store);

// The distinct values of a categorical role as ranks in the chart's category order.
std::vector<std::size_t> OrderRanks(const Chart& chart, const RoleVar& role,
                                    const data::Categories& categories, const ChartCases& cases);

}  // namespace kestgagv::model
