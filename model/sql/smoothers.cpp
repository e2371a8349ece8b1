// Smoothers: each group's spread and quartiles there, then the kernel's sums at its points.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/numbers.h"
#include "model/sql.h"
#include "model/sql/builder.h"

namespace kestgagv::model {

using namespace sql;

namespace {

// The line is drawn through this many evenly spaced x's from a group's lo to its hi, and the sums
// statement gives five sums at each of them, so a sums row has 1 + 5 × 50 = 251 cells after its
// keys.
constexpr int kSmoothPoints = 50;  // as stats::Smooth draws a line

// A smoother's group as its spread statement answered it, with its bandwidth worked out.
struct SmoothGroup {
  // Exactly as many cells as the pass has keys, nulls kept, so that a sums row can be matched to
  // the group cell by cell.
  std::vector<std::optional<std::string>> keys;  // as answered
  // w is the group's total weight, lo and hi its range of x, and h its bandwidth; h stays 1 only
  // for a group that was never worked out.
  double w = 0, lo = 0, hi = 0, h = 1;
};

// Parses one spreads answer for each fit pass, in FitPasses order, and appends one vector of
// groups for each pass, even an empty one, so that index a always names the same pass in the
// spreads, the sums and the lines. Each row is nk keys followed by sw, mu, dmu, cm2, lo, hi, q1
// and q3, the order SmootherSpreadSql selects them in.
bool SmoothGroups(const Chart& chart, const std::vector<SqlAnswer>& spreads,
                  std::vector<std::vector<SmoothGroup>>* out, std::string* error) {
  const auto passes = FitPasses(chart);
  if (spreads.size() != passes.size()) {
    *error = "the engine answered a smoother's spreads of another shape";
    return false;
  }
  for (std::size_t a = 0; a < passes.size(); ++a) {
    const std::size_t nk = passes[a].size();
    std::vector<SmoothGroup> groups;
    for (const auto& row : spreads[a]) {
      // A row of any other width makes the whole answer fail, and the error is set, instead of the
      // row being skipped.
      if (row.size() != nk + 8) {
        *error = "the engine answered a smoother's spreads of another shape";
        return false;
      }
      double v[8];
      bool numbers = true;
      for (std::size_t i = 0; i < 8 && numbers; ++i) {
        numbers = row[nk + i] && data::ParseNumber(*row[nk + i], &v[i]);
      }
      // A group with any of its eight cells null or not a number is left out silently, and so gets
      // no line.
      if (!numbers) continue;
      SmoothGroup g;
      g.keys.assign(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(nk));
      // Weight, window mean and the deviations' sum, central sum of squares, range, quartiles.
      const double w = v[0], dmu = v[2], m2 = v[3] - dmu * dmu / w;
      // m2 is cm2 corrected by dmu²/w, the sum of squares about the group's own mean whatever
      // offset cm2 was taken about: for y 1 and 3 about offset 1, dmu = 2 and cm2 = 4, so m2 = 4 −
      // 4/2 = 2. A weight of 1 or less gives sd 0, and a slightly negative m2 from rounding is
      // clamped to 0.
      const double sd = w > 1 ? std::sqrt(std::max(0.0, m2) / (w - 1)) : 0;
      const double iqr = v[7] - v[6];
      // The rule-of-thumb bandwidth 0.9 × min(sd, IQR/1.34) × w^−0.2, scaled by chart.bandwidth,
      // which is floored at 1e-6. A zero IQR falls back to sd, and a zero spread to 1. For w = 32,
      // sd = 2 and IQR = 2.68: spread 2, 32^−0.2 = 0.5, so h = 0.9 × bandwidth.
      double spread = iqr > 0 ? std::min(sd, iqr / 1.34) : sd;
      if (spread <= 0) spread = 1;
      g.w = w;
      g.lo = v[4];
      g.hi = v[5];
      g.h = std::max(chart.bandwidth, 1e-6) * 0.9 * spread * std::pow(w, -0.2);
      groups.push_back(std::move(g));
    }
    out->push_back(std::move(groups));
  }
  return true;
}

}  // namespace

// Builds the first of a smoother's two statements, one for each fit pass, and is refused unless
// the chart is a scatter with real, not built-in, variables on X1 and Y and no combined sets.
SummaryStatements SmootherSpreadSql(const Chart& chart, const SqlSource& source, Dialect dialect) {
  SummaryStatements out;
  const RoleVar* x = chart.Role("X1");
  const RoleVar* y = chart.Role("Y");
  if (chart.element != Element::kScatter || x == nullptr || y == nullptr || x->builtin ||
      y->builtin || !chart.combined.empty()) {
    out.error = "a smoother needs variables on X1 and Y";
    return out;
  }
  for (const auto& keys : FitPasses(chart)) {
    // The values of x as the rows' y, for the percentiles' forms.
    const Builder b = MakeBuilder(chart, source, dialect, SqlPurpose::kRun, keys, x, nullptr);
    // The Builder takes x as its measure, so y in these rows holds x's values, and the weights,
    // moments, range and quartiles below are all of x.
    const std::string V = "(" + b.Valid(b.measure) + ") AS v";
    std::vector<std::string> windows;
    std::vector<Agg> aggs;
    // The suffixes "1" and "3" name the two percentiles' columns, which PercentileOf reads back in
    // the outer select.
    b.Sorted(&aggs);
    b.Percentile(25, "1", &windows, &aggs);
    b.Percentile(75, "3", &windows, &aggs);
    std::string rows = V;
    // With windows, mu0 is the weighted mean over each group's rows, and dmu and cm2 are taken
    // about it. Without them, the values go into arrays and the deviations are taken about mu
    // itself.
    if (b.D.Windows()) {
      windows.push_back("sum(w * y) " + b.D.Over(b.K) + " / sum(w) " + b.D.Over(b.K) + " AS mu0");
      rows = b.CumulativeRows(windows, V);
      aggs.push_back({"mu", "max(mu0)"});
      aggs.push_back({"dmu", "sum(w * (y - mu0))"});
      aggs.push_back({"cm2", "sum(w * (y - mu0) * (y - mu0))"});
    } else {
      aggs.push_back({"ys", "groupArray(y)"});
      aggs.push_back({"ws", "groupArray(w)"});
      aggs.push_back({"mu", "sum(w * y) / sum(w)"});
      aggs.push_back({"dmu", "arraySum(arrayMap((e, f, m) -> f * (e - m), ys, ws, " +
                                 b.D.Beside("mu", "ys") + "))"});
      aggs.push_back({"cm2", b.Central(2)});
    }
    const std::string inner = b.Grouped(rows, aggs);
    // The columns must keep this order, keys then sw, mu, dmu, cm2, lo, hi, q1, q3, because
    // SmoothGroups reads them by position. Groups with no weight are left out.
    out.statements.push_back("SELECT " + b.Keys() + "sw, mu, dmu, cm2, lo, hi, " +
                             b.PercentileOf(25, "1") + " AS q1, " + b.PercentileOf(75, "3") +
                             " AS q3\nFROM (" + inner + ") AS g\nWHERE sw > 0" + b.OrderBy());
  }
  out.ok = true;
  return out;
}

// Builds the second statement from the parsed first answers: for each case, its deviation from
// every grid point, a kernel weight, and five weighted sums for each group. It sets out.error and
// leaves ok false when the spreads cannot be parsed.
SummaryStatements SmootherSumsSql(const Chart& chart, const SqlSource& source, Dialect dialect,
                                  const std::vector<SqlAnswer>& spreads) {
  SummaryStatements out;
  std::vector<std::vector<SmoothGroup>> groups;
  if (!SmoothGroups(chart, spreads, &groups, &out.error)) return out;
  const auto passes = FitPasses(chart);
  for (std::size_t a = 0; a < passes.size(); ++a) {
    const Builder b = MakeBuilder(chart, source, dialect, SqlPurpose::kRun, passes[a],
                                  chart.Role("Y"), chart.Role("X1"));
    // Each case's group's range and bandwidth.
    // As doubles: an integer literal would make PostgreSQL count in integers (or numerics).
    auto constant = [&](auto value) {
      // Gives a group constant as SQL: a bare literal when there is one group and no keys, else a
      // CASE on each group's keys. Cases of a group missing from the spreads get NULL, which sum()
      // passes over.
      if (groups[a].size() == 1 && b.keys.empty()) {
        return b.D.Double(Literal(value(groups[a].front())));
      }
      std::string e = "CASE";
      for (const SmoothGroup& g : groups[a]) {
        const std::string match = b.MatchOf(g.keys);
        // A group without keys has an empty match, which becomes an always-true condition.
        e += " WHEN " + (match.empty() ? std::string("1 = 1") : match) + " THEN " +
             b.D.Double(Literal(value(g)));
      }
      return e + " END";
    };
    // A pass with no groups still gets a statement, one that returns no rows, so the sums stay
    // aligned with the passes.
    if (groups[a].empty()) {
      out.statements.push_back("SELECT 1 WHERE 1 = 0");
      continue;
    }
    const std::string last = std::to_string(kSmoothPoints - 1);
    std::string deviations, kernels, sums;
    for (int p = 0; p < kSmoothPoints; ++p) {
      const std::string P = std::to_string(p);
      // The grid point p is glo + (ghi − glo) × p / 49: with glo 0 and ghi 98, point 10 stands at
      // 20.
      deviations += ", x - (glo + (ghi - glo) * " + P + " / " + last + ") AS d" + P;
      const std::string u = "(d" + P + " / gh)";
      std::string k;
      switch (chart.kernel) {
        case stats::Kernel::kNormal:
          // Far out a weight is nothing; PostgreSQL refuses an exp that underflows.
          k = "CASE WHEN abs(" + u + ") < 37 THEN exp(-0.5 * " + u + " * " + u + ") ELSE 0 END";
          break;
        case stats::Kernel::kEpanechnikov:
          k = "CASE WHEN abs(" + u + ") <= 1 THEN 0.75 * (1 - " + u + " * " + u + ") ELSE 0 END";
          break;
        case stats::Kernel::kUniform:
          k = "CASE WHEN abs(" + u + ") <= 1 THEN 0.5 ELSE 0 END";
          break;
      }
      // Each kernel value is multiplied by the case's weight, so all five sums below are weighted.
      kernels += ", d" + P + ", " + k + " * w AS k" + P;
      // s0, s1 and s2 are the kernel-weighted sums of 1, d and d², and t0 and t1 those of y and
      // d·y: the normal equations of a weighted straight line through the point. They go out as
      // s0_p … t1_p for each p in turn, the layout SmootherLines indexes as nk + 1 + 5p + i.
      for (const auto& [name, e] : std::initializer_list<std::pair<const char*, std::string>>{
               {"s0_", "k" + P},
               {"s1_", "k" + P + " * d" + P},
               {"s2_", "k" + P + " * d" + P + " * d" + P},
               {"t0_", "k" + P + " * y"},
               {"t1_", "k" + P + " * d" + P + " * y"}}) {
        sums += ", sum(" + e + ") AS " + name + P;
      }
    }
    const std::string ranged = "SELECT " + b.Keys() + "x, y, w, " +
                               constant([](const SmoothGroup& g) { return g.lo; }) + " AS glo, " +
                               constant([](const SmoothGroup& g) { return g.hi; }) + " AS ghi, " +
                               constant([](const SmoothGroup& g) { return g.h; }) +
                               " AS gh\n  FROM (" + b.Valid(b.measure) + ") AS v";
    // Each level computed once: PostgreSQL would otherwise copy a level's expressions into
    // every use of them above (OFFSET 0 keeps a subquery whole).
    const std::string once = b.D.d == Dialect::kPostgresql ? " OFFSET 0" : "";
    // The statement is nested in four levels: r attaches each case's group range and bandwidth, d
    // its deviations, and k its kernel weights, and the outer level sums them for each group,
    // putting count(*) first as n.
    out.statements.push_back("SELECT " + b.Keys() + "count(*) AS n" + sums + "\nFROM (SELECT " +
                             b.Keys() + "y" + kernels + "\nFROM (SELECT " + b.Keys() + "y, w, gh" +
                             deviations + "\nFROM (" + ranged + once + ") AS r" + once + ") AS d" +
                             once + ") AS k" + b.GroupBy());
  }
  out.ok = true;
  return out;
}

// Turns both answers into lines, one FitSums for each group with weight of at least 2 whose sums
// row can be found, in pass order. A pass whose sums answer has no matching row gives no line for
// that group, and no error.
bool SmootherLines(const Chart& chart, const SqlSource& source,
                   const std::vector<SqlAnswer>& spreads, const std::vector<SqlAnswer>& sums,
                   std::vector<FitSums>* out, std::string* error) {
  std::vector<std::vector<SmoothGroup>> groups;
  if (!SmoothGroups(chart, spreads, &groups, error)) return false;
  const auto passes = FitPasses(chart);
  if (sums.size() != passes.size()) {
    *error = "the engine answered a smoother's sums of another shape";
    return false;
  }
  for (std::size_t a = 0; a < passes.size(); ++a) {
    const std::size_t nk = passes[a].size();
    for (const SmoothGroup& g : groups[a]) {
      if (g.w < 2) continue;  // a line needs two cases
      // A row matches only if it has the full width and its leading cells equal the group's keys,
      // nulls included.
      const auto row = std::find_if(sums[a].begin(), sums[a].end(), [&](const auto& r) {
        return r.size() == nk + 1 + 5 * kSmoothPoints &&
               std::equal(g.keys.begin(), g.keys.end(), r.begin());
      });
      if (row == sums[a].end()) continue;
      FitSums f;
      f.total = TotalPass(passes[a]);
      for (std::size_t k = 0; k < nk; ++k) {
        // Null keys are passed on as "", and the key is formatted through its column; KeyCell's
        // own failure also becomes "".
        f.keys.push_back(
            KeyCell(FindColumn(source, passes[a][k]->name), g.keys[k].value_or("")).value_or(""));
      }
      f.keys = FitCells(chart, passes[a], f.keys);
      f.lo = g.lo;
      f.hi = g.hi;
      for (int p = 0; p < kSmoothPoints; ++p) {
        double v[5];
        bool numbers = true;
        for (int i = 0; i < 5 && numbers; ++i) {
          const auto& cell = (*row)[nk + 1 + 5 * p + i];
          numbers = cell && data::ParseNumber(*cell, &v[i]);
        }
        const auto [s0, s1, s2, t0, t1] = std::tuple{v[0], v[1], v[2], v[3], v[4]};
        // A point whose sums are missing, or that no case reaches with weight, is dropped, so a
        // line may have fewer than 50 points.
        if (!numbers || s0 <= 0) continue;
        const double x0 = g.lo + (g.hi - g.lo) * p / (kSmoothPoints - 1);
        // The estimate is the intercept at d = 0 of the weighted straight line, (s2·t0 −
        // s1·t1)/det. A det that is near zero relative to s0·s2 falls back to the kernel-weighted
        // mean t0/s0. For cases at d = −1 and +1 with y 0 and 2 and unit weights: s0 = 2, s1 = 0,
        // s2 = 2, t0 = 2, t1 = 2, det = 4, so the value is 1.
        const double det = s0 * s2 - s1 * s1;
        f.line.emplace_back(x0, det > 1e-12 * s0 * s2 ? (s2 * t0 - s1 * t1) / det : t0 / s0);
      }
      out->push_back(std::move(f));
    }
  }
  return true;
}

}  // namespace kestgagv::model
