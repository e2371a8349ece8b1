// The summary functions a command names, computed exactly over one group of cases, and the
// grouping of cases by up to six categorical keys. Definitions: docs/statistics.md.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/huge_pages.h"

namespace kestgagv::stats {

enum class Function {
  kMean,
  kMedian,
  kMode,
  kVariance,
  kStdDev,
  kSeMean,
  kKurtosis,
  kSeKurt,
  kSkew,
  kSeSkew,
  kMaximum,
  kMinimum,
  kFirst,
  kLast,
  kSum,
  kSumSq,
  kSumAv,
  kNlt,
  kPlt,
  kNle,
  kPle,
  kNeq,
  kPeq,
  kNgt,
  kPgt,
  kNge,
  kPge,
  kNin,
  kPin,
  kPtile,
  kCount,
  kPct,
  // The built-ins: a group's weighted count, and its share of the chart's.
  kBuiltinCount,
  kBuiltinPct,
};

struct Summary {
  Function function = Function::kMean;
  double arg1 = 0, arg2 = 0;
};

// "MEAN", "PTILE" ... and "$count", "$pct"; ignoring case.
std::optional<Function> FunctionFromKeyword(std::string_view keyword);
int ArgumentCount(Function f);
// The keyword with its arguments, as a column head: "MEAN", "PTILE(25)", "NIN(1,5)", "$count".
std::string Header(const Summary& s);
// Whether the function reads a variable's values (the built-ins count cases only).
bool NeedsValues(Function f);
// Whether the function's value is a share of the chart's whole weight.
bool NeedsTotal(Function f);

// What a function's value is in its variable's terms, which tells how a date's is written.
enum class ValueKind {
  kValue,       // one of the values, or between them: a date of dates
  kDifference,  // a spread: a duration of dates
  kSquare,      // the square of a spread (variance)
  kPlain,       // counts, shares, shapes: numbers whatever the variable
  kTotal,       // sums: dates do not add up
  kCompared,    // counts against the function's arguments, which are numbers
};
ValueKind ValueKindOf(Function f);

// One group: values in case order and their weights (all positive; none: each case weighs 1).
struct Group {
  std::span<const double> x;
  std::span<const double> w;
};

// The summary of one group; none where it is undefined (no case, a variance of one case ...).
// `total` is the chart's whole valid weight, for the shares of $pct and PCT.
std::optional<double> Summarise(const Summary& s, Group g, double total = 0);

// The weighted percentile at (W + 1) p, averaging between neighbours (p in 0..100). The values
// must be sorted ascending with their weights.
double Percentile(std::span<const double> sorted, std::span<const double> w, double p);

// The weight of each case: a double a case where a weight or filter variable gives them, else
// a bit a case (1, or 0 for a case left out), which costs a sixty-fourth of the memory.
class Weights {
 public:
  Weights() = default;
  Weights(data::CaseDoubles values)  // NOLINT: a list of weights is one
      : unit_(false), n_(values.size()), values_(std::move(values)) {}
  static Weights Ones(std::size_t n) {
    Weights w;
    w.n_ = n;
    w.kept_.assign(n, true);
    return w;
  }
  double operator[](std::size_t i) const {
    return unit_ ? static_cast<double>(kept_[i]) : values_[i];
  }
  std::size_t size() const { return n_; }
  void LeaveOut(std::size_t i) {
    if (unit_) {
      kept_[i] = false;
    } else {
      values_[i] = 0;
    }
  }
  // Every weight is 1 or 0.
  bool Unit() const { return unit_; }

 private:
  bool unit_ = true;
  std::size_t n_ = 0;
  std::vector<bool> kept_;
  data::CaseDoubles values_;
};

// Cases grouped by the combination of their keys' codes.
// The group of a case is found again from its keys' codes where their combinations fit a
// table, rather than kept: four bytes a case fewer. A grouping looks at the keys' codes and the
// weights it was made from, which must outlive it.
struct Grouping {
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::vector<std::uint32_t>> keys;  // per group, the code of each key
  std::vector<std::uint32_t> start;              // per group, where its cases begin in order
  data::CaseCodes order;                         // case numbers, grouped, case order within
  std::size_t Groups() const { return keys.size(); }
  // The group of a case; kNone for a case left out.
  std::uint32_t Of(std::size_t row) const {
    if (table.empty()) return groupOf[row];
    if (!((*weights)[row] > 0)) return kNone;
    std::uint64_t combined = 0;
    for (std::size_t k = 0; k < codes.size(); ++k) {
      const std::uint32_t c = (*codes[k])[row];
      if (c >= levels[k]) return kNone;
      combined = combined * std::max<std::size_t>(levels[k], 1) + c;
    }
    return table[combined];
  }

  // Where the combinations fit a table: the group of each combination; else per case.
  std::vector<std::uint32_t> table;
  data::CaseCodes groupOf;
  std::vector<const data::CaseCodes*> codes;
  std::vector<std::size_t> levels;
  const Weights* weights = nullptr;
};

// Groups the cases whose weight is positive and whose keys all have a code (codes below
// `levels[k]`; UINT32_MAX is missing). With no key every kept case is in one group. Without
// `order`, only the group of each case and where each group starts are given (a case more
// costs four bytes less).
Grouping GroupCases(const std::vector<const data::CaseCodes*>& keys,
                    const std::vector<std::size_t>& levels, const Weights& weights,
                    bool order = true);

}  // namespace kestgagv::stats
