// One statistic by groups: the statement of a chart's summary table (means, medians, modes,
// percentiles, boxes, error bars ...), written for each dialect.
#include <string>
#include <vector>

#include "model/sql.h"
#include "model/sql/builder.h"

namespace kestgagv::model {

using namespace sql;

namespace {

// One statistic a group: the rows, aggregates and final expression of each function.
bool OneStatistic(Builder& b, const stats::Summary& s, const std::string& V, Plan* plan,
                  std::string* why, std::string* approximation) {
  // Fills the plan with one statistic for each group, either an aggregate stored as column v or a
  // final expression over the grouped columns. It also sets the least weight a group must exceed,
  // and returns false with why set for a function it has no form for. a and c are the literal
  // thresholds.
  const std::string a = Literal(s.arg1), c = Literal(s.arg2);
  // Weighted percentage of the group's weight meeting cond; count below is the weighted count
  // itself.
  auto share = [&](const std::string& cond) {
    return "100.0 * sum(CASE WHEN " + cond + " THEN w ELSE 0 END) / sum(w)";
  };
  auto count = [&](const std::string& cond) {
    return "sum(CASE WHEN " + cond + " THEN w ELSE 0 END)";
  };
  // The sample variance: the central sum of squares over sw − 1. It uses Central(2), which is
  // defined by the columns Moments adds.
  const std::string var = "(" + b.Central(2) + " / (sw - 1))";
  const std::string seskew = "sqrt(6 * sw * (sw - 1) / ((sw - 2) * (sw + 1) * (sw + 3)))";
  // The rows default to the valid cases; Moments, CumulativeRows and the mode's branch replace
  // them.
  plan->rows = V;
  std::string value;  // an aggregate, else a final expression
  std::string final;
  // The group is kept only when sw > least, which keeps each divisor positive: skewness divides by
  // sw − 2, so it needs sw > 2.
  double least = 0;
  switch (s.function) {
    case stats::Function::kMean:
      value = "sum(w * y) / sum(w)";
      break;
    case stats::Function::kSum:
      value = "sum(w * y)";
      break;
    case stats::Function::kSumSq:
      value = "sum(w * y * y)";
      break;
    case stats::Function::kSumAv:
      value = "sum(w * abs(y))";
      break;
    case stats::Function::kMaximum:
      value = "max(y)";
      break;
    case stats::Function::kMinimum:
      value = "min(y)";
      break;
    case stats::Function::kNlt:
      value = count("y < " + a);
      break;
    case stats::Function::kPlt:
      value = share("y < " + a);
      break;
    case stats::Function::kNle:
      value = count("y <= " + a);
      break;
    case stats::Function::kPle:
      value = share("y <= " + a);
      break;
    case stats::Function::kNeq:
      value = count("y = " + a);
      break;
    case stats::Function::kPeq:
      value = share("y = " + a);
      break;
    case stats::Function::kNgt:
      value = count("y > " + a);
      break;
    case stats::Function::kPgt:
      value = share("y > " + a);
      break;
    case stats::Function::kNge:
      value = count("y >= " + a);
      break;
    case stats::Function::kPge:
      value = share("y >= " + a);
      break;
    case stats::Function::kNin:
      value = count("y BETWEEN " + a + " AND " + c);
      break;
    case stats::Function::kPin:
      value = share("y BETWEEN " + a + " AND " + c);
      break;
    case stats::Function::kCount:
    case stats::Function::kBuiltinCount:
      value = "sum(w)";
      break;
    case stats::Function::kPct:
    case stats::Function::kBuiltinPct:
      // The divisor is the whole valid table's weight, ungrouped, so each group's share is of the
      // total.
      value = "100.0 * sum(w) / (SELECT sum(w) FROM (" + b.Valid(b.measure) + ") AS t)";
      break;
    case stats::Function::kSeSkew:
      final = seskew;
      least = 2;
      break;
    case stats::Function::kSeKurt:
      final = "sqrt(4 * (sw * sw - 1) * " + seskew + " * " + seskew + " / ((sw - 3) * (sw + 5)))";
      least = 3;
      break;
    case stats::Function::kVariance:
    case stats::Function::kStdDev:
    case stats::Function::kSeMean:
    case stats::Function::kSkew:
    case stats::Function::kKurtosis: {
      const int upTo = s.function == stats::Function::kSkew       ? 3
                       : s.function == stats::Function::kKurtosis ? 4
                                                                  : 2;
      b.Moments(upTo, V, &plan->rows, &plan->aggs);
      if (s.function == stats::Function::kVariance) final = var;
      if (s.function == stats::Function::kStdDev) final = "sqrt(" + var + ")";
      if (s.function == stats::Function::kSeMean) final = "sqrt(" + var + " / sw)";
      // The CASEs below have no ELSE, so a group with zero variance gets NULL skewness or kurtosis
      // instead of a division by zero.
      least = 1;
      if (s.function == stats::Function::kSkew) {
        final = "CASE WHEN " + var + " > 0 THEN sw * " + b.Central(3) +
                " / ((sw - 1) * (sw - 2) * " + var + " * sqrt(" + var + ")) END";
        least = 2;
      }
      if (s.function == stats::Function::kKurtosis) {
        final = "CASE WHEN " + var + " > 0 THEN sw * (sw + 1) * " + b.Central(4) +
                " / ((sw - 1) * (sw - 2) * (sw - 3) * " + var + " * " + var +
                ") - 3 * (sw - 1) * (sw - 1) / ((sw - 2) * (sw - 3)) END";
        least = 3;
      }
      break;
    }
    case stats::Function::kMedian:
    case stats::Function::kPtile: {
      const double p = s.function == stats::Function::kMedian ? 50 : s.arg1;
      // An approximate percentile is used only when the source asks for one, there are no weights,
      // and the dialect has a form for it. That path's break leaves the switch before the exact
      // forms; the other two paths record why they are exact and fall through.
      if (b.source.approximate) {
        const auto [approximate, what] = b.D.ApproximatePercentile(p);
        if (b.Weighted()) {
          *approximation = stats::Header(s) +
                           " computed exactly: the approximate percentiles "
                           "of engines take no weights, or whole ones only";
        } else if (approximate.empty()) {
          *approximation = stats::Header(s) +
                           " computed exactly: PostgreSQL has no approximate "
                           "percentile";
        } else {
          *approximation = stats::Header(s) + " approximate, by " + what;
          value = approximate;
          break;
        }
      }
      std::vector<std::string> windows;
      b.Sorted(&plan->aggs);
      b.Percentile(p, "", &windows, &plan->aggs);
      if (b.D.Windows()) plan->rows = b.CumulativeRows(windows, V);
      final = b.PercentileOf(p, "");
      break;
    }
    case stats::Function::kMode: {
      // Weighs each distinct value within its group. Both branches pick the largest summed weight
      // and break ties by the smallest value, the array form through argMin on (−sy, y).
      const std::string byValue = "(SELECT " + b.Keys() + "y, sum(w) AS sy\n  FROM " + V +
                                  "\n  GROUP BY " + b.Keys() + "y)";
      if (b.D.Windows()) {
        plan->rows =
            "(SELECT t.*, max(sy) " + b.D.Over(b.K) + " AS top FROM " + byValue + " AS t) AS r";
        value = "min(CASE WHEN sy = top THEN y END)";
      } else {
        plan->rows = byValue + " AS t";
        value = "argMin(y, (-sy, y))";
      }
      // The rows are now one for each distinct value, so the group's weight is taken from their
      // summed weights sy.
      plan->weight = "sy";
      break;
    }
    default:
      *why = stats::Header(s) + " has no SQL form here";
      return false;
  }
  // An aggregate goes into the grouped rows as v, and the final column just reads it.
  if (!value.empty()) {
    plan->aggs.push_back({"v", value});
    final = "v";
  }
  plan->finals.push_back({stats::Header(s), final});
  // Applied by the caller as the outer WHERE on the grouped rows.
  plan->having = "sw > " + Literal(least);
  return true;
}

}  // namespace

namespace {

// Where a box's value stands: inside the whiskers' reach, an outlier, an extreme.
std::string Inside(const std::string& y, const std::string& q1 = "q1",
                   const std::string& q3 = "q3") {
  // Within 1.5 IQR beyond the quartiles: with q1 10 and q3 20, from −5 to 35. Extreme is beyond 3
  // IQR, below −20 or above 50, and Outlier lies between the two reaches.
  return y + " >= " + q1 + " - 1.5 * (" + q3 + " - " + q1 + ") AND " + y + " <= " + q3 +
         " + 1.5 * (" + q3 + " - " + q1 + ")";
}
std::string Extreme(const std::string& y, const std::string& q1 = "q1",
                    const std::string& q3 = "q3") {
  return "(" + y + " < " + q1 + " - 3 * (" + q3 + " - " + q1 + ") OR " + y + " > " + q3 +
         " + 3 * (" + q3 + " - " + q1 + "))";
}
std::string Outlier(const std::string& y, const std::string& q1 = "q1",
                    const std::string& q3 = "q3") {
  return "(" + y + " < " + q1 + " - 1.5 * (" + q3 + " - " + q1 + ") OR " + y + " > " + q3 +
         " + 1.5 * (" + q3 + " - " + q1 + ")) AND NOT " + Extreme(y, q1, q3);
}

// A date's value back as a date for a person; for kestgagv its seconds.
struct Dated {
  // The Builder is held by reference, so it must outlive this object.
  const Builder& b;
  data::Temporal temporal;
  // For a run, or a measure that is not a date, the expression passes unchanged. Otherwise values
  // go back to dates, differences are divided into days, and squares into days squared; totals and
  // other kinds pass unchanged.
  std::string operator()(const std::string& e, stats::ValueKind kind) const {
    if (b.Run() || temporal == data::Temporal::kNone) return e;
    switch (kind) {
      case stats::ValueKind::kValue:
        return b.D.FromEpoch(e, temporal);
      case stats::ValueKind::kDifference:
        return "(" + e + ") / 86400";
      case stats::ValueKind::kSquare:
        return "(" + e + ") / 7464960000";  // 86400 squared
      default:
        return e;
    }
  }
};

// Why the chart's summary has no statement here, or "": what the answer cannot give as the
// cases would (orders found from the cases, empty categories, error bars over bars, a measure
// held as text), or a statistic a date does not have.
std::string NoStatement(const Chart& chart, const Builder& b, bool oneStatistic, bool values,
                        const RoleVar* measure, const stats::Summary& statistic,
                        data::Temporal temporal) {
  // The first three checks apply only to a run, and return the first reason found; a date measure
  // is checked for every purpose.
  if (b.Run()) {
    for (const CategoryOrder& o : chart.orders) {
      if (o.by != CategoryOrder::By::kValues || !o.omitEmpty) {
        return "an order other than by values, or empty categories shown";
      }
    }
    if (chart.errorBars && oneStatistic) return "error bars over the statistic";
    if (values && measure != nullptr && IsText(b.Find(measure->name))) {
      return "a measure held as text";
    }
  }
  if (oneStatistic && temporal != data::Temporal::kNone) {
    const stats::ValueKind kind = stats::ValueKindOf(statistic.function);
    if (kind == stats::ValueKind::kTotal || kind == stats::ValueKind::kCompared) {
      return stats::Header(statistic) + " of a date has no meaning";
    }
  }
  return "";
}

// A box plot: the quartiles, then the whiskers and the cases beyond them. With windows, the
// whole statement; over arrays, the plan's aggregates and final columns (and "").
std::string BoxStatement(const Builder& b, const std::string& V, const Dated& dated, Plan* plan) {
  // The quartiles are named by the suffixes 1, 2 and 3, and a group needs positive weight.
  std::vector<std::string> windows;
  b.Sorted(&plan->aggs);
  b.Percentile(25, "1", &windows, &plan->aggs);
  b.Percentile(50, "2", &windows, &plan->aggs);
  b.Percentile(75, "3", &windows, &plan->aggs);
  plan->having = "sw > 0";
  if (b.D.Windows()) {
    plan->rows = b.CumulativeRows(windows, V);
    const std::string inner = b.Grouped(plan->rows, plan->aggs);
    // Grouped again (one row a group), so that no engine copies the quartiles' expressions
    // into every case they are compared with.
    const std::string quartiles = "(SELECT " + b.Keys() + "max(" + b.PercentileOf(25, "1") +
                                  ") AS q1, max(" + b.PercentileOf(50, "2") + ") AS q2, max(" +
                                  b.PercentileOf(75, "3") + ") AS q3, max(sw) AS sw\nFROM (" +
                                  inner + ") AS g\nWHERE sw > 0" + b.GroupBy() + ") AS q";
    // Every valid case is joined to its group's quartiles, on the keys or to the single group, and
    // grouped again. Each whisker is the extreme value inside the reach, or the quartile when none
    // is inside. Outliers and extremes are listed without being turned back into dates.
    const std::string statement =
        "SELECT " + b.Keys() + dated("q1", stats::ValueKind::kValue) + " AS " + b.D.Id("Q1") +
        ", " + dated("q2", stats::ValueKind::kValue) + " AS " + b.D.Id("MEDIAN") + ", " +
        dated("q3", stats::ValueKind::kValue) + " AS " + b.D.Id("Q3") + ",\n  " +
        dated("COALESCE(min(CASE WHEN " + Inside("y") + " THEN y END), q1)",
              stats::ValueKind::kValue) +
        " AS " + b.D.Id("WHISKER_LOW") + ",\n  " +
        dated("COALESCE(max(CASE WHEN " + Inside("y") + " THEN y END), q3)",
              stats::ValueKind::kValue) +
        " AS " + b.D.Id("WHISKER_HIGH") + ",\n  " + b.D.List(Outlier("y")) + " AS " +
        b.D.Id("OUTLIERS") + ",\n  " + b.D.List(Extreme("y")) + " AS " + b.D.Id("EXTREMES") +
        ", sw AS " + b.D.Id("N") + "\nFROM " + V +
        (b.K.empty() ? "\nCROSS JOIN " + quartiles
                     : "\nJOIN " + quartiles + " USING (" + b.K + ")") +
        "\nGROUP BY " + b.Keys() + "q1, q2, q3, sw";
    std::vector<std::string> names;
    for (const char* name :
         {"Q1", "MEDIAN", "Q3", "WHISKER_LOW", "WHISKER_HIGH", "OUTLIERS", "EXTREMES", "N"}) {
      names.push_back(b.D.Id(name));
    }
    // The whole statement is returned, so the caller skips its own assembly from the plan.
    return b.Answer(statement, names);
  } else {
    plan->rows = V;
    plan->aggs.push_back({"q1", b.PercentileOf(25, "1")});
    plan->aggs.push_back({"q2", b.PercentileOf(50, "2")});
    plan->aggs.push_back({"q3", b.PercentileOf(75, "3")});
    // Each value's place, 0 inside the whiskers' reach, 1 an outlier, 2 an extreme: the
    // quartiles stand beside each value, for the lambda.
    plan->aggs.push_back({"place", "arrayMap((e, a, z) -> multiIf(" + Extreme("e", "a", "z") +
                                       ", 2, " + Inside("e", "a", "z") + ", 0, 1), xs, " +
                                       b.D.Beside("q1", "xs") + ", " + b.D.Beside("q3", "xs") +
                                       ")"});
    // The whiskers are the first and last of these inside values, or the quartiles when there are
    // none. Outliers and extremes are joined as text separated by spaces.
    plan->aggs.push_back({"inside", "arrayFilter((e, t) -> t = 0, xs, place)"});
    auto joined = [&](int place) {
      return "arrayStringConcat(arrayMap(e -> toString(e), arrayFilter((e, t) -> t = " +
             std::to_string(place) + ", xs, place)), ' ')";
    };
    plan->finals = {
        {"Q1", dated("q1", stats::ValueKind::kValue)},
        {"MEDIAN", dated("q2", stats::ValueKind::kValue)},
        {"Q3", dated("q3", stats::ValueKind::kValue)},
        {"WHISKER_LOW", dated("if(length(inside) = 0, q1, inside[1])", stats::ValueKind::kValue)},
        {"WHISKER_HIGH",
         dated("if(length(inside) = 0, q3, inside[length(inside)])", stats::ValueKind::kValue)},
        {"OUTLIERS", joined(1)},
        {"EXTREMES", joined(2)},
        {"N", "sw"}};
  }
  // "" tells SummarySql to build the statement from the plan's aggregates and finals.
  return "";
}

}  // namespace

// One statement for the chart's summary, or out.error with ok false. Scatters with a fit line get
// one statement for each fit pass; smoothers are refused here, because their two statements come
// from the functions above.
SummaryStatements SummarySql(const Chart& chart, const SqlSource& source, Dialect dialect,
                             SqlPurpose purpose) {
  SummaryStatements out;
  Builder b = MakeBuilder(chart, source, dialect, purpose, chart.GroupingRoles());
  const bool oneStatistic = chart.element == Element::kBar || chart.element == Element::kLine ||
                            chart.element == Element::kArea ||
                            chart.element == Element::kStackBar || chart.element == Element::kPie;
  // A histogram gets a statement only for a run, giving each group's range and moments for its
  // bins.
  const bool histogram = chart.element == Element::kHistogram && purpose == SqlPurpose::kRun;
  const bool scatter = chart.element == Element::kScatter;
  if (scatter && chart.fit != Chart::FitMethod::kNone) {
    const RoleVar* x = chart.Role("X1");
    const RoleVar* y = chart.Role("Y");
    if (chart.fit == Chart::FitMethod::kSmoother) {
      out.error = "a smoother's line is worked out from the points";
      return out;
    }
    if (x == nullptr || y == nullptr || x->builtin || y->builtin) {
      out.error = "a fit line needs variables on X1 and Y";
      return out;
    }
    // The total line first, then one a subgroup, as the summary lists them.
    for (const auto& keys : FitPasses(chart)) {
      out.statements.push_back(
          FitStatement(MakeBuilder(chart, source, dialect, purpose, keys, y, x)));
    }
    out.ok = true;
    return out;
  }
  if (!oneStatistic && chart.element != Element::kBox && chart.element != Element::kErrorBar &&
      !histogram && !scatter) {
    out.error =
        chart.element == Element::kHistogram
            ? "a histogram's bins need its range first: `summary --engine` computes them in two "
              "statements"
            : "the SQL form is given for charts of one statistic a group (bars, lines, areas, "
              "stacks, pies), boxes, error bars and scatters";
    return out;
  }
  if (!chart.combined.empty()) {
    out.error = "combined sets have no SQL form here";
    return out;
  }
  // A scatter's summary is the count of its points in each group.
  const stats::Summary statistic =
      scatter ? stats::Summary{stats::Function::kBuiltinCount, 0, 0} : chart.Statistic();
  // values says whether the cases' measure values are read: always for boxes, error bars and
  // histograms, and otherwise only when the statistic needs values of a real measure. Only then
  // can the measure be a date.
  const RoleVar* measure = scatter ? nullptr : chart.Measure();
  const bool values = (!oneStatistic && !scatter) || (stats::NeedsValues(statistic.function) &&
                                                      measure != nullptr && !measure->builtin);
  const data::Temporal temporal =
      values && measure != nullptr ? b.TemporalOf(measure->name) : data::Temporal::kNone;
  // Refusal comes before b.measure is set, so nothing is built for a chart that has no statement.
  if (std::string why = NoStatement(chart, b, oneStatistic, values, measure, statistic, temporal);
      !why.empty()) {
    out.error = std::move(why);
    return out;
  }
  b.measure = values ? measure : nullptr;
  const std::string V = "(" + b.Valid(b.measure) + ") AS v";
  Plan plan;
  const Dated dated{b, temporal};
  std::string statement;
  if (oneStatistic || scatter) {
    if (!OneStatistic(b, statistic, V, &plan, &out.error, &out.approximation)) return out;
    // Only the statistic's own final column is turned back into a date, according to the kind of
    // value it gives.
    plan.finals.back().expr =
        dated(plan.finals.back().expr, stats::ValueKindOf(statistic.function));
  } else if (histogram) {
    // Each group's range, weight, mean and spread: its bins come from them.
    b.Moments(2, V, &plan.rows, &plan.aggs);
    plan.aggs.push_back({"lo", "min(y)"});
    plan.aggs.push_back({"hi", "max(y)"});
    plan.finals = {{"LO", "lo"}, {"HI", "hi"}, {"W", "sw"}, {"MEAN", "mu"}, {"M2", b.Central(2)}};
  } else if (chart.element == Element::kErrorBar) {
    b.Moments(2, V, &plan.rows, &plan.aggs);
    plan.finals = {
        {"MEAN", dated("mu", stats::ValueKind::kValue)},
        {"SD", dated("sqrt(" + b.Central(2) + " / (sw - 1))", stats::ValueKind::kDifference)},
        {"N", "sw"}};
    // The SD divides by sw − 1, so a group needs more than one unit of weight.
    plan.having = "sw > 1";
  } else {
    statement = BoxStatement(b, V, dated, &plan);
  }
  if (statement.empty()) {
    // The grouped rows carry the plan's weight column (sy for a mode), and the finals are selected
    // from them under the plan's condition.
    const std::string inner = b.Grouped(plan.rows, plan.aggs, plan.weight);
    statement = "SELECT " + b.Keys();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < plan.finals.size(); ++i) {
      names.push_back(b.D.Id(plan.finals[i].name));
      statement += (i == 0 ? "" : ", ") + plan.finals[i].expr + " AS " + names.back();
    }
    statement = b.Answer(statement + "\nFROM (" + inner + ") AS g\nWHERE " + plan.having, names);
  }
  out.statements.push_back(statement);
  out.ok = true;
  return out;
}

}  // namespace kestgagv::model
