/*
 * Computes the summary functions over one weighted group of cases and groups cases by the codes of
 * their keys. FunctionFromKeyword, ArgumentCount and Header read one keyword table. Summarise
 * fills unit weights for an unweighted group and then dispatches on the function: moments for the
 * mean, spread and shape, sorted copies through Sorted and Percentile for the median, percentiles
 * and mode, and weight sums for the counts and shares. GroupCases numbers groups in order of first
 * appearance, then counting-sorts case numbers by group. The Grouping it returns points at the key
 * codes and weights it was given.
 */
#include "stats/summary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "host/text.h"

namespace kestgagv::stats {

namespace {

// One row of the keyword table: the function, its keyword, and how many numeric arguments Header
// writes after it.
struct FunctionRow {
  Function function;
  std::string_view keyword;
  int args;
};

// The keywords of the summary tables and the built-ins.
constexpr FunctionRow kFunctions[] = {
    {Function::kMean, "MEAN", 0},
    {Function::kMedian, "MEDIAN", 0},
    {Function::kMode, "MODE", 0},
    {Function::kVariance, "VARIANCE", 0},
    {Function::kStdDev, "STDDEV", 0},
    {Function::kSeMean, "SEMEAN", 0},
    {Function::kKurtosis, "KURTOSIS", 0},
    {Function::kSeKurt, "SEKURT", 0},
    {Function::kSkew, "SKEW", 0},
    {Function::kSeSkew, "SESKEW", 0},
    {Function::kMaximum, "MAXIMUM", 0},
    {Function::kMinimum, "MINIMUM", 0},
    {Function::kFirst, "FIRST", 0},
    {Function::kLast, "LAST", 0},
    {Function::kSum, "SUM", 0},
    {Function::kSumSq, "SUMSQ", 0},
    {Function::kSumAv, "SUMAV", 0},
    {Function::kNlt, "NLT", 1},
    {Function::kPlt, "PLT", 1},
    {Function::kNle, "NLE", 1},
    {Function::kPle, "PLE", 1},
    {Function::kNeq, "NEQ", 1},
    {Function::kPeq, "PEQ", 1},
    {Function::kNgt, "NGT", 1},
    {Function::kPgt, "PGT", 1},
    {Function::kNge, "NGE", 1},
    {Function::kPge, "PGE", 1},
    {Function::kNin, "NIN", 2},
    {Function::kPin, "PIN", 2},
    {Function::kPtile, "PTILE", 1},
    {Function::kCount, "COUNT", 0},
    {Function::kPct, "PCT", 0},
    {Function::kBuiltinCount, "$count", 0},
    {Function::kBuiltinPct, "$pct", 0},
};

// A linear scan of the table; the MEAN row comes back only for a value that no row holds.
const FunctionRow& RowOf(Function f) {
  for (const FunctionRow& r : kFunctions) {
    if (r.function == f) return r;
  }
  return kFunctions[0];
}

struct Moments {
  double w = 0, mean = 0, m2 = 0, m3 = 0, m4 = 0;  // weighted central sums
};

// Two passes: the weighted mean first, then weighted powers of deviations from it, rather than raw
// power sums. The weights must sum above zero, or the mean divides by zero; Summarise checks this
// before calling.
Moments CentralMoments(Group g) {
  Moments m;
  double sum = 0;
  for (std::size_t i = 0; i < g.x.size(); ++i) {
    m.w += g.w[i];
    sum += g.w[i] * g.x[i];
  }
  m.mean = sum / m.w;
  for (std::size_t i = 0; i < g.x.size(); ++i) {
    const double d = g.x[i] - m.mean, d2 = d * d;
    m.m2 += g.w[i] * d2;
    m.m3 += g.w[i] * d2 * d;
    m.m4 += g.w[i] * d2 * d2;
  }
  return m;
}

// The values sorted ascending with their weights.
void Sorted(Group g, std::vector<double>* x, std::vector<double>* w) {
  // Sorts indices rather than values so each weight moves with its value; the order among equal
  // values is not kept, which neither Percentile nor the mode depends on.
  std::vector<std::size_t> idx(g.x.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return g.x[a] < g.x[b]; });
  x->resize(idx.size());
  w->resize(idx.size());
  for (std::size_t i = 0; i < idx.size(); ++i) {
    (*x)[i] = g.x[idx[i]];
    (*w)[i] = g.w[idx[i]];
  }
}

// Depends only on the weight n and needs n above 2. For example, n = 10 gives sqrt(540 / 1144),
// about 0.687.
double SeSkew(double n) {
  return std::sqrt(6 * n * (n - 1) / ((n - 2) * (n + 1) * (n + 3)));
}

// With unit weights this is the number of cases that pass `pred`.
template <typename Pred>
double WeightWhere(Group g, Pred pred) {
  double s = 0;
  for (std::size_t i = 0; i < g.x.size(); ++i) {
    if (pred(g.x[i])) s += g.w[i];
  }
  return s;
}

// Also true for an empty span.
bool AllOnes(std::span<const double> w) {
  return std::all_of(w.begin(), w.end(), [](double v) { return v == 1.0; });
}

}  // namespace

// Returns the first matching row, or none for an unknown keyword.
std::optional<Function> FunctionFromKeyword(std::string_view keyword) {
  for (const FunctionRow& r : kFunctions) {
    if (EqualsNoCase(r.keyword, keyword)) return r.function;
  }
  return std::nullopt;
}

int ArgumentCount(Function f) {
  return RowOf(f).args;
}

// The table's argument count decides how many of arg1 and arg2 are written, so a MEAN with a
// nonzero arg1 still gets no parentheses.
std::string Header(const Summary& s) {
  const FunctionRow& r = RowOf(s.function);
  std::string out(r.keyword);
  if (r.args > 0) {
    out += "(" + FormatShortest(s.arg1);
    if (r.args > 1) out += "," + FormatShortest(s.arg2);
    out += ")";
  }
  return out;
}

bool NeedsValues(Function f) {
  return f != Function::kBuiltinCount && f != Function::kBuiltinPct;
}

bool NeedsTotal(Function f) {
  return f == Function::kPct || f == Function::kBuiltinPct;
}

// Shape statistics, their standard errors, counts and shares all fall to the default of kPlain.
ValueKind ValueKindOf(Function f) {
  switch (f) {
    case Function::kMean:
    case Function::kMedian:
    case Function::kMode:
    case Function::kMaximum:
    case Function::kMinimum:
    case Function::kFirst:
    case Function::kLast:
    case Function::kPtile:
      return ValueKind::kValue;
    case Function::kStdDev:
    case Function::kSeMean:
      return ValueKind::kDifference;
    case Function::kVariance:
      return ValueKind::kSquare;
    case Function::kSum:
    case Function::kSumSq:
    case Function::kSumAv:
      return ValueKind::kTotal;
    case Function::kNlt:
    case Function::kPlt:
    case Function::kNle:
    case Function::kPle:
    case Function::kNeq:
    case Function::kPeq:
    case Function::kNgt:
    case Function::kPgt:
    case Function::kNge:
    case Function::kPge:
    case Function::kNin:
    case Function::kPin:
      return ValueKind::kCompared;
    default:
      return ValueKind::kPlain;
  }
}

// Cases are laid out by weight as positions 1..W, and the value at position j is the first whose
// running weight reaches j. For example, x = {1,2,3,4} with unit weights and p = 25 gives t =
// 1.25, k1 = 1 and g = 0.25, so the result lies a quarter of the way from 1 to 2: 1.25. `x` must
// not be empty.
double Percentile(std::span<const double> x, std::span<const double> w, double p) {
  double total = 0;
  for (double v : w) total += v;
  const double t = (total + 1) * p / 100.0;
  const double k1 = std::floor(t);
  const double g = t - k1;
  // Positions before the first clamp to the smallest value: with W = 4 and p = 10, t = 0.5.
  if (k1 < 1) return x.front();
  if (k1 >= total) return x.back();
  // The value at position j of the cases laid out by weight.
  auto at = [&](double j) {
    double cum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      cum += w[i];
      if (cum >= j) return x[i];
    }
    return x.back();
  };
  const double a = at(k1);
  if (g == 0) return a;
  const double b = at(k1 + 1);
  return a + g * (b - a);
}

std::optional<double> Summarise(const Summary& s, Group g, double total) {
  const std::size_t n = g.x.size();
  const bool unit = g.w.empty() || AllOnes(g.w);
  // Gives the same result as Percentile at 50 with unit weights. nth_element places the upper
  // middle value at `mid`; for an even count, the lower middle is the largest value left of it.
  // For example, {7,1,5,3} gives hi = 5 and lo = 3, so the median is 4.
  if (unit && n > 0 &&
      (s.function == Function::kMedian || (s.function == Function::kPtile && s.arg1 == 50))) {
    // The unweighted median by selection, without sorting the whole group.
    std::vector<double> v(g.x.begin(), g.x.end());
    const std::size_t mid = n / 2;
    std::nth_element(v.begin(), v.begin() + mid, v.end());
    const double hi = v[mid];
    if (n % 2 == 1) return hi;
    const double lo = *std::max_element(v.begin(), v.begin() + mid);
    return lo + 0.5 * (hi - lo);
  }
  // Declared outside the branch so that the span `g.w` is pointed at storage that lives through
  // the switch below.
  std::vector<double> ones;
  if (g.w.empty()) {
    // Counts and shares of unweighted cases are the number of cases: no weight a case is
    // written out for them (a group may hold millions).
    const bool counts = s.function == Function::kBuiltinCount || s.function == Function::kCount;
    const bool shares = s.function == Function::kBuiltinPct || s.function == Function::kPct;
    if (counts || shares) {
      // An empty group has no count; a share also needs a positive chart total.
      if (n == 0 || (shares && total <= 0)) return std::nullopt;
      return counts ? static_cast<double>(n) : 100.0 * static_cast<double>(n) / total;
    }
    ones.assign(n, 1.0);
    g.w = ones;
  }
  double W = 0;
  for (double v : g.w) W += v;
  // Rejects an empty group, so that later uses of front(), x[0] and max_element always see at
  // least one value.
  if (W <= 0) return std::nullopt;
  const double a1 = s.arg1, a2 = s.arg2;
  // Turns a weight into a percentage of this group's own weight, for the P comparisons.
  const double pct = 100.0 / W;
  switch (s.function) {
    case Function::kBuiltinCount:
    case Function::kCount:
      return W;
    case Function::kBuiltinPct:
    case Function::kPct:
      if (total <= 0) return std::nullopt;
      return 100.0 * W / total;
    case Function::kMean:
      return CentralMoments(g).mean;
    case Function::kVariance:
    case Function::kStdDev:
    case Function::kSeMean: {
      // The variance divides by W - 1, treating weights as case counts, so it needs W above 1.
      if (W <= 1) return std::nullopt;
      const Moments m = CentralMoments(g);
      const double var = m.m2 / (W - 1);
      if (s.function == Function::kVariance) return var;
      if (s.function == Function::kStdDev) return std::sqrt(var);
      return std::sqrt(var / W);
    }
    case Function::kSkew: {
      if (W <= 2) return std::nullopt;
      const Moments m = CentralMoments(g);
      const double var = m.m2 / (W - 1);
      // Zero when all values are equal: skewness is then undefined.
      if (var <= 0) return std::nullopt;
      return W * m.m3 / ((W - 1) * (W - 2) * var * std::sqrt(var));
    }
    case Function::kSeSkew:
      if (W <= 2) return std::nullopt;
      return SeSkew(W);
    case Function::kKurtosis: {
      if (W <= 3) return std::nullopt;
      const Moments m = CentralMoments(g);
      const double var = m.m2 / (W - 1);
      if (var <= 0) return std::nullopt;
      // The bias-corrected excess kurtosis; it needs W above 3 and a positive variance.
      return W * (W + 1) * m.m4 / ((W - 1) * (W - 2) * (W - 3) * var * var) -
             3 * (W - 1) * (W - 1) / ((W - 2) * (W - 3));
    }
    case Function::kSeKurt: {
      if (W <= 3) return std::nullopt;
      const double se = SeSkew(W);
      // For example, W = 10 gives sqrt(4 * 99 * 0.472 / 105), about 1.334.
      return std::sqrt(4 * (W * W - 1) * se * se / ((W - 3) * (W + 5)));
    }
    case Function::kMedian:
    case Function::kPtile: {
      const double p = s.function == Function::kMedian ? 50.0 : a1;
      std::vector<double> x, w;
      Sorted(g, &x, &w);
      return Percentile(x, w, p);
    }
    case Function::kMode: {
      std::vector<double> x, w;
      Sorted(g, &x, &w);
      // Walks runs of equal values in sorted order. bestW starts at -1 so that the first run
      // always wins over nothing.
      double best = x[0], bestW = -1;
      for (std::size_t i = 0; i < x.size();) {
        std::size_t j = i;
        double sum = 0;
        while (j < x.size() && x[j] == x[i]) sum += w[j++];
        if (sum > bestW) {  // strictly greater: the smallest of tied values stays
          best = x[i];
          bestW = sum;
        }
        i = j;
      }
      return best;
    }
    case Function::kMaximum:
      return *std::max_element(g.x.begin(), g.x.end());
    case Function::kMinimum:
      return *std::min_element(g.x.begin(), g.x.end());
    // First and last are in case order, not sorted order.
    case Function::kFirst:
      return g.x.front();
    case Function::kLast:
      return g.x.back();
    case Function::kSum:
    case Function::kSumSq:
    case Function::kSumAv: {
      double sum = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double x = g.x[i];
        sum += g.w[i] * (s.function == Function::kSum     ? x
                         : s.function == Function::kSumSq ? x * x
                                                          : std::fabs(x));
      }
      return sum;
    }
    // The N comparisons return weights; the P ones return percentages of the group's weight. NIN
    // and PIN include both bounds.
    case Function::kNlt:
      return WeightWhere(g, [&](double x) { return x < a1; });
    case Function::kPlt:
      return pct * WeightWhere(g, [&](double x) { return x < a1; });
    case Function::kNle:
      return WeightWhere(g, [&](double x) { return x <= a1; });
    case Function::kPle:
      return pct * WeightWhere(g, [&](double x) { return x <= a1; });
    case Function::kNeq:
      return WeightWhere(g, [&](double x) { return x == a1; });
    case Function::kPeq:
      return pct * WeightWhere(g, [&](double x) { return x == a1; });
    case Function::kNgt:
      return WeightWhere(g, [&](double x) { return x > a1; });
    case Function::kPgt:
      return pct * WeightWhere(g, [&](double x) { return x > a1; });
    case Function::kNge:
      return WeightWhere(g, [&](double x) { return x >= a1; });
    case Function::kPge:
      return pct * WeightWhere(g, [&](double x) { return x >= a1; });
    case Function::kNin:
      return WeightWhere(g, [&](double x) { return x >= a1 && x <= a2; });
    case Function::kPin:
      return pct * WeightWhere(g, [&](double x) { return x >= a1 && x <= a2; });
  }
  // Reached only for a function value outside the switch.
  return std::nullopt;
}

Grouping GroupCases(const std::vector<const data::CaseCodes*>& keys,
                    const std::vector<std::size_t>& levels, const Weights& weights, bool order) {
  Grouping out;
  const std::size_t rows = weights.size();
  out.codes = keys;
  out.levels = levels;
  out.weights = &weights;
  // Combined codes in mixed radix; a direct table while the product of the levels is small.
  std::uint64_t product = 1;
  bool fits = true;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::uint64_t l = std::max<std::size_t>(levels[k], 1);
    if (product > (std::uint64_t{1} << 62) / l) fits = false;
    product *= fits ? l : 1;
  }
  // A direct table is used only when it has no more slots than the larger of the row count and
  // 2^20.
  const bool direct = fits && product <= std::max<std::uint64_t>(rows, 1u << 20);
  if (direct) {
    out.table.assign(product, Grouping::kNone);
  } else {
    // A per-case group is kept only without a table; with one, Of computes the group again from
    // the codes.
    out.groupOf.assign(rows, Grouping::kNone);
  }
  std::unordered_map<std::string, std::uint32_t> byText;
  std::string text;
  // Finds the group's slot in the table, or else in a map keyed by the raw bytes of the codes. A
  // new group takes the next number and records its codes.
  auto groupFor = [&](std::size_t row, std::uint64_t combined) {
    std::uint32_t* slot = nullptr;
    if (direct) {
      slot = &out.table[combined];
    } else {
      text.clear();
      for (const auto* key : keys) {
        const std::uint32_t c = (*key)[row];
        text.append(reinterpret_cast<const char*>(&c), sizeof c);
      }
      slot = &byText.emplace(text, Grouping::kNone).first->second;
    }
    if (*slot == Grouping::kNone) {
      *slot = static_cast<std::uint32_t>(out.keys.size());
      std::vector<std::uint32_t> codes;
      for (const auto* key : keys) codes.push_back((*key)[row]);
      out.keys.push_back(std::move(codes));
    }
    return *slot;
  };
  std::vector<std::uint32_t> counts;
  for (std::size_t row = 0; row < rows; ++row) {
    // Written as a negation so that NaN weights are skipped too.
    if (!(weights[row] > 0)) continue;
    std::uint64_t combined = 0;
    bool missing = false;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const std::uint32_t c = (*keys[k])[row];
      if (c >= levels[k]) {
        missing = true;
        break;
      }
      // Mixed radix: with levels {3,4}, codes (2,1) combine to 2 * 4 + 1 = 9.
      combined = combined * std::max<std::size_t>(levels[k], 1) + c;
    }
    if (missing) continue;
    const std::uint32_t g = groupFor(row, combined);
    if (!direct) out.groupOf[row] = g;
    // Groups are numbered as they appear, so this grows `counts` by at most one each time.
    if (g >= counts.size()) counts.resize(g + 1, 0);
    ++counts[g];
  }
  // A stable counting sort keeps case order within each group.
  out.start.assign(out.keys.size() + 1, 0);
  for (std::size_t g = 0; g < counts.size(); ++g) out.start[g + 1] = out.start[g] + counts[g];
  if (!order) return out;
  out.order.resize(out.start.back());
  // A write cursor for each group. Rows are visited in ascending order, so the cases within each
  // group stay in case order.
  std::vector<std::uint32_t> next(out.start.begin(), out.start.end() - 1);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t g = out.Of(row);
    if (g != Grouping::kNone) out.order[next[g]++] = static_cast<std::uint32_t>(row);
  }
  return out;
}

}  // namespace kestgagv::stats
