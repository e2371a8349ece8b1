// Scatters and fit lines: each group's sums about its means, the points' range, and the counts
// of a large scatter's density bins.
#include <algorithm>
#include <string>
#include <vector>

#include "model/sql.h"
#include "model/sql/builder.h"

namespace kestgagv::model {

using namespace sql;

namespace sql {

// Builds one statement of weighted sums per group, taken about a first-pass mean. For a run the
// raw sums are answered under upper-case names; otherwise the fit is finished in SQL.
std::string FitStatement(const Builder& b) {
  const std::string V = "(" + b.Valid(b.measure) + ") AS v";
  std::string rows = V;
  std::vector<Agg> aggs;
  if (b.D.Windows()) {
    // The group's weighted mean computed as a window over the keys. For example, x values 1 and 3,
    // each with weight 1, give mx0 = 2 on both rows.
    const std::string mean = " " + b.D.Over(b.K) + " / sum(w) " + b.D.Over(b.K);
    rows = "(SELECT v.*, sum(w * x)" + mean + " AS mx0, sum(w * y)" + mean + " AS my0\n  FROM " +
           V + ") AS m";
    // dx and dy are zero in exact arithmetic but absorb rounding, and the final mean is mx + dx /
    // sw.
    aggs = {{"mx", "max(mx0)"},
            {"my", "max(my0)"},
            {"dx", "sum(w * (x - mx0))"},
            {"dy", "sum(w * (y - my0))"},
            {"cxx", "sum(w * (x - mx0) * (x - mx0))"},
            {"cxy", "sum(w * (x - mx0) * (y - my0))"},
            {"cyy", "sum(w * (y - my0) * (y - my0))"}};
  } else {
    // Without window functions, the values are collected into arrays. In the lambda, a, e, f, m
    // and n are x, y, w and the two means for each element, and Beside repeats each mean across
    // the array because the lambda cannot see the group's columns.
    auto sum = [&](const std::string& e) {
      return "arraySum(arrayMap((a, e, f, m, n) -> f * " + e + ", xs, ys, ws, " +
             b.D.Beside("mx", "xs") + ", " + b.D.Beside("my", "xs") + "))";
    };
    aggs = {{"xs", "groupArray(x)"},
            {"ys", "groupArray(y)"},
            {"ws", "groupArray(w)"},
            {"mx", "sum(w * x) / sum(w)"},
            {"my", "sum(w * y) / sum(w)"},
            {"dx", sum("(a - m)")},
            {"dy", sum("(e - n)")},
            {"cxx", sum("(a - m) * (a - m)")},
            {"cxy", sum("(a - m) * (e - n)")},
            {"cyy", sum("(e - n) * (e - n)")}};
  }
  // Both paths also need the raw sums for a fit through the origin and the range of x.
  for (const Agg& a : std::initializer_list<Agg>{{"xx", "sum(w * x * x)"},
                                                 {"xy", "sum(w * x * y)"},
                                                 {"lo", "min(x)"},
                                                 {"hi", "max(x)"}}) {
    aggs.push_back(a);
  }
  std::vector<Agg> finals;
  // Every division below is by sw, so groups whose sw is not positive are dropped.
  std::string having = "sw > 0";
  if (b.Run()) {
    for (const char* c :
         {"sw", "mx", "my", "dx", "dy", "cxx", "cxy", "cyy", "xx", "xy", "lo", "hi"}) {
      std::string name = c;
      std::transform(name.begin(), name.end(), name.begin(), ::toupper);
      finals.push_back({name, c});
    }
  } else {
    // The corrected means and centred sums. For example, sxx = cxx - dx²/sw.
    const std::string mX = "(mx + dx / sw)", mY = "(my + dy / sw)";
    const std::string sxx = "(cxx - dx * dx / sw)", sxy = "(cxy - dx * dy / sw)",
                      syy = "(cyy - dy * dy / sw)";
    switch (b.chart.fit) {
      case Chart::FitMethod::kRegression:
        // Points (0,1), (1,3) and (2,5), each with weight 1, give sxx 2, sxy 4 and syy 8. That
        // yields a slope of 2, an intercept of 1 and an RSQ of 16/16 = 1.
        finals = {{"INTERCEPT", mY + " - " + sxy + " / " + sxx + " * " + mX},
                  {"SLOPE", sxy + " / " + sxx},
                  {"RSQ", "CASE WHEN " + syy + " > 0 THEN " + sxy + " / " + sxx + " * (" + sxy +
                              " / " + syy + ") ELSE 0 END"},
                  {"N", "sw"}};
        // A line needs sw above 2 and some spread in x.
        having = "sw > 2 AND " + sxx + " > 0";
        break;
      case Chart::FitMethod::kOrigin:
        finals = {{"INTERCEPT", "0"},
                  {"SLOPE", "xy / xx"},
                  {"RSQ", "CASE WHEN " + syy + " > 0 THEN 1 - (" + syy + " + sw * " + mY + " * " +
                              mY + " - xy * xy / xx) / " + syy + " ELSE 0 END"},
                  {"N", "sw"}};
        having = "sw > 1 AND xx > 0";
        break;
      default:
        // Any other method answers only the weighted mean of y.
        finals = {{"MEAN", mY}, {"N", "sw"}};
        break;
    }
  }
  const std::string inner = b.Grouped(rows, aggs);
  std::string statement = "SELECT " + b.Keys();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < finals.size(); ++i) {
    names.push_back(b.D.Id(finals[i].name));
    statement += (i == 0 ? "" : ", ") + finals[i].expr + " AS " + names.back();
  }
  return b.Answer(statement + "\nFROM (" + inner + ") AS g\nWHERE " + having, names);
}

}  // namespace sql

namespace {

// A scatter's builder: its points' x and y, its groups' keys.
Builder ScatterBuilder(const Chart& chart, const SqlSource& source, Dialect dialect) {
  // The measure is Y and the second variable is X1, so the valid cases hold both.
  return MakeBuilder(chart, source, dialect, SqlPurpose::kRun, chart.GroupingRoles(),
                     chart.Role("Y"), chart.Role("X1"));
}

bool HasPairs(const Chart& chart, SummaryStatements* out) {
  const RoleVar* x = chart.Role("X1");
  const RoleVar* y = chart.Role("Y");
  if (chart.element == Element::kScatter && x != nullptr && y != nullptr && !x->builtin &&
      !y->builtin) {
    return true;
  }
  out->error = "a scatter's density needs variables on X1 and Y";
  return false;
}

}  // namespace

// One row over all valid cases, with no grouping: the count and the bounds that ScatterDensitySql
// takes as its range.
SummaryStatements ScatterRangeSql(const Chart& chart, const SqlSource& source, Dialect dialect) {
  SummaryStatements out;
  if (!HasPairs(chart, &out)) return out;
  const Builder b = ScatterBuilder(chart, source, dialect);
  out.statements.push_back("SELECT count(*) AS " + b.D.Id("N") + ", min(x) AS " + b.D.Id("XMIN") +
                           ", max(x) AS " + b.D.Id("XMAX") + ", min(y) AS " + b.D.Id("YMIN") +
                           ", max(y) AS " + b.D.Id("YMAX") + "\nFROM (" + b.Valid(b.measure) +
                           ") AS v");
  out.ok = true;
  return out;
}

SummaryStatements ScatterDensitySql(const Chart& chart, const SqlSource& source, Dialect dialect,
                                    const std::array<double, 4>& range) {
  SummaryStatements out;
  if (!HasPairs(chart, &out)) return out;
  const Builder b = ScatterBuilder(chart, source, dialect);
  const auto [xmin, xmax, ymin, ymax] = range;
  // The bin of a value as the cases find it: whole widths from the least, the greatest in the
  // last.
  auto binOf = [&](const char* v, double lo, double hi) {
    // Bins of equal width from lo. When hi equals lo, the width is 1, so every value falls in bin
    // 0. A value of hi gives kDensityBins, which least() moves into the last bin.
    const double width = hi > lo ? (hi - lo) / kDensityBins : 1;
    return "least(floor((" + std::string(v) + " - (" + Literal(lo) + ")) / " + Literal(width) +
           "), " + std::to_string(kDensityBins - 1) + ")";
  };
  // Counts the cases per group and cell of the density grid.
  out.statements.push_back("SELECT " + b.Keys() + "bin_x, bin_y, count(*) AS n\nFROM (SELECT " +
                           b.Keys() + binOf("x", xmin, xmax) + " AS bin_x, " +
                           binOf("y", ymin, ymax) + " AS bin_y\n  FROM (" + b.Valid(b.measure) +
                           ") AS v) AS b\nGROUP BY " + b.Keys() + "bin_x, bin_y");
  out.ok = true;
  return out;
}

}  // namespace kestgagv::model
