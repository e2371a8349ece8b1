#include "model/sql.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "data/csv_reader.h"
#include "data/numbers.h"
#include "host/text.h"

namespace kestgagv::model {

namespace {

// A name as an SQL identifier: in double quotes, a quote doubled.
std::string Id(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string Num(double v) {
  return FormatShortest(v);
}

// The weighted expression of each function over y (the measure) and w (the weight), with the
// least weight it needs to be defined. The moments are written with sums of powers.
struct SqlFunction {
  std::string expr;
  double least = 0;  // the group's weight must exceed this
};

bool FunctionSql(const stats::Summary& s, bool weighted, SqlFunction* out, std::string* why) {
  const std::string a = Num(s.arg1), b = Num(s.arg2);
  const std::string W = "sum(w)";
  const std::string mean = "(sum(w * y) / sum(w))";
  const std::string m2 = "(sum(w * y * y) - sum(w * y) * sum(w * y) / sum(w))";
  const std::string var = "(" + m2 + " / (sum(w) - 1))";
  auto share = [&](const std::string& cond) {
    return "100.0 * sum(CASE WHEN " + cond + " THEN w ELSE 0 END) / sum(w)";
  };
  auto count = [&](const std::string& cond) {
    return "sum(CASE WHEN " + cond + " THEN w ELSE 0 END)";
  };
  // Central sums of the third and fourth powers, from the raw ones.
  const std::string s1 = "sum(w * y)", s2 = "sum(w * y * y)", s3 = "sum(w * y * y * y)",
                    s4 = "sum(w * y * y * y * y)";
  const std::string m3 = "(" + s3 + " - 3 * " + mean + " * " + s2 + " + 3 * " + mean + " * " +
                         mean + " * " + s1 + " - " + W + " * " + mean + " * " + mean + " * " +
                         mean + ")";
  const std::string m4 = "(" + s4 + " - 4 * " + mean + " * " + s3 + " + 6 * " + mean + " * " +
                         mean + " * " + s2 + " - 4 * " + mean + " * " + mean + " * " + mean +
                         " * " + s1 + " + " + W + " * " + mean + " * " + mean + " * " + mean +
                         " * " + mean + ")";
  const std::string seskew =
      "sqrt(6 * sum(w) * (sum(w) - 1) / ((sum(w) - 2) * (sum(w) + 1) * (sum(w) + 3)))";
  switch (s.function) {
    case stats::Function::kMean:
      *out = {mean, 0};
      return true;
    case stats::Function::kSum:
      *out = {"sum(w * y)", 0};
      return true;
    case stats::Function::kSumSq:
      *out = {"sum(w * y * y)", 0};
      return true;
    case stats::Function::kSumAv:
      *out = {"sum(w * abs(y))", 0};
      return true;
    case stats::Function::kMaximum:
      *out = {"max(y)", 0};
      return true;
    case stats::Function::kMinimum:
      *out = {"min(y)", 0};
      return true;
    case stats::Function::kVariance:
      *out = {var, 1};
      return true;
    case stats::Function::kStdDev:
      *out = {"sqrt(" + var + ")", 1};
      return true;
    case stats::Function::kSeMean:
      *out = {"sqrt(" + var + " / sum(w))", 1};
      return true;
    case stats::Function::kSkew:
      *out = {"sum(w) * " + m3 + " / ((sum(w) - 1) * (sum(w) - 2) * power(" + var + ", 1.5))", 2};
      return true;
    case stats::Function::kKurtosis:
      *out = {"sum(w) * (sum(w) + 1) * " + m4 +
                  " / ((sum(w) - 1) * (sum(w) - 2) * (sum(w) - 3) * " + var + " * " + var +
                  ") - 3 * (sum(w) - 1) * (sum(w) - 1) / ((sum(w) - 2) * (sum(w) - 3))",
              3};
      return true;
    case stats::Function::kSeSkew:
      *out = {seskew, 2};
      return true;
    case stats::Function::kSeKurt:
      *out = {"sqrt(4 * (sum(w) * sum(w) - 1) * " + seskew + " * " + seskew +
                  " / ((sum(w) - 3) * (sum(w) + 5)))",
              3};
      return true;
    case stats::Function::kNlt:
      *out = {count("y < " + a), 0};
      return true;
    case stats::Function::kPlt:
      *out = {share("y < " + a), 0};
      return true;
    case stats::Function::kNle:
      *out = {count("y <= " + a), 0};
      return true;
    case stats::Function::kPle:
      *out = {share("y <= " + a), 0};
      return true;
    case stats::Function::kNeq:
      *out = {count("y = " + a), 0};
      return true;
    case stats::Function::kPeq:
      *out = {share("y = " + a), 0};
      return true;
    case stats::Function::kNgt:
      *out = {count("y > " + a), 0};
      return true;
    case stats::Function::kPgt:
      *out = {share("y > " + a), 0};
      return true;
    case stats::Function::kNge:
      *out = {count("y >= " + a), 0};
      return true;
    case stats::Function::kPge:
      *out = {share("y >= " + a), 0};
      return true;
    case stats::Function::kNin:
      *out = {count("y BETWEEN " + a + " AND " + b), 0};
      return true;
    case stats::Function::kPin:
      *out = {share("y BETWEEN " + a + " AND " + b), 0};
      return true;
    case stats::Function::kCount:
    case stats::Function::kBuiltinCount:
      *out = {"sum(w)", 0};
      return true;
    case stats::Function::kPct:
    case stats::Function::kBuiltinPct:
      *out = {"100.0 * sum(w) / (SELECT sum(w) FROM valid)", 0};
      return true;
    case stats::Function::kMedian:
      if (!weighted) {
        // Without weights the median at (n + 1) / 2 is the continuous percentile of one half.
        *out = {"percentile_cont(0.5) WITHIN GROUP (ORDER BY y)", 0};
        return true;
      }
      *why = "a weighted MEDIAN has no SQL form here";
      return false;
    default:
      *why = stats::Header(s) + " has no SQL form here";
      return false;
  }
}

}  // namespace

SqlResult SummarySql(const Chart& chart, std::string_view table, const std::string& weight,
                     const std::string& filter, const ColumnNames& columns,
                     const DateColumns& dates) {
  // A variable's column in the data, as an identifier.
  auto column = [&](const std::string& name) {
    for (const auto& [variable, col] : columns) {
      if (EqualsNoCase(variable, name)) return Id(col);
    }
    return Id(name);
  };
  auto as = [&](const std::string& name) {
    const std::string c = column(name);
    return c == Id(name) ? c : c + " AS " + Id(name);
  };
  SqlResult out;
  switch (chart.element) {
    case Element::kBar:
    case Element::kLine:
    case Element::kArea:
    case Element::kStackBar:
    case Element::kPie:
      break;
    default:
      out.error =
          "the SQL form is given for charts of one statistic a group (bars, lines, "
          "areas, stacks, pies)";
      return out;
  }
  if (!chart.combined.empty()) {
    out.error = "combined sets have no SQL form here";
    return out;
  }
  const stats::Summary statistic = chart.Statistic();
  const RoleVar* measure = chart.Measure();
  const bool values =
      stats::NeedsValues(statistic.function) && measure != nullptr && !measure->builtin;
  SqlFunction fn;
  if (!FunctionSql(statistic, !weight.empty(), &fn, &out.error)) return out;
  data::Temporal temporal = data::Temporal::kNone;
  for (const auto& [name, kind] : dates) {
    if (values && EqualsNoCase(name, measure->name)) temporal = kind;
  }
  if (temporal != data::Temporal::kNone) {
    // A date's statistic from its seconds: a date again, or a duration in days.
    const std::string origin =
        temporal == data::Temporal::kTime ? "TIME '00:00:00'" : "TIMESTAMP '1970-01-01'";
    switch (stats::ValueKindOf(statistic.function)) {
      case stats::ValueKind::kValue:
        fn.expr = origin + " + (" + fn.expr + ") * INTERVAL '1 second'";
        break;
      case stats::ValueKind::kDifference:
        fn.expr = "(" + fn.expr + ") / 86400";
        break;
      case stats::ValueKind::kSquare:
        fn.expr = "(" + fn.expr + ") / 7464960000";  // 86400 squared
        break;
      case stats::ValueKind::kTotal:
      case stats::ValueKind::kCompared:
        out.error = stats::Header(statistic) + " of a date has no meaning";
        return out;
      default:
        break;
    }
  }
  const std::vector<const RoleVar*> keys = chart.GroupingRoles();
  // The valid cases: filter, positive weight, no missing value in any variable the chart uses.
  std::string select;
  for (const RoleVar* k : keys) select += as(k->name) + ", ";
  if (!values) {
    select += "0 AS y, ";
  } else if (temporal != data::Temporal::kNone) {
    select += "EXTRACT(EPOCH FROM " + column(measure->name) + ") AS y, ";
  } else {
    select += column(measure->name) + " AS y, ";
  }
  select += weight.empty() ? std::string("1") : column(weight);
  select += " AS w";
  std::vector<std::string> where;
  if (!filter.empty()) {
    where.push_back(column(filter) + " IS NOT NULL AND " + column(filter) + " <> 0");
  }
  if (!weight.empty()) where.push_back(column(weight) + " > 0");
  for (const RoleVar& r : chart.roles) {
    if (r.builtin || r.role == "POINTLABEL" || r.role == "CASELABEL") continue;
    where.push_back(column(r.name) + " IS NOT NULL");
  }
  std::string sql = "WITH valid AS (\n  SELECT " + select + "\n  FROM " + std::string(table);
  for (std::size_t i = 0; i < where.size(); ++i) {
    sql += (i == 0 ? "\n  WHERE " : "\n    AND ") + where[i];
  }
  sql += "\n)\nSELECT ";
  std::string groups;
  for (const RoleVar* k : keys) groups += (groups.empty() ? "" : ", ") + Id(k->name);
  if (!groups.empty()) sql += groups + ", ";
  sql += fn.expr + " AS " + Id(stats::Header(statistic)) + "\nFROM valid";
  if (!groups.empty()) sql += "\nGROUP BY " + groups;
  sql += "\nHAVING sum(w) > " + Num(fn.least);
  if (!groups.empty()) {
    std::string order;
    for (const RoleVar* k : keys) {
      bool descending = false;
      for (const CategoryOrder& o : chart.orders) {
        if (EqualsNoCase(o.variable, k->name) && o.by == CategoryOrder::By::kValues) {
          descending = !o.ascending;
        }
      }
      order += (order.empty() ? "" : ", ") + Id(k->name) + (descending ? " DESC" : "");
    }
    sql += "\nORDER BY " + order;
  }
  out.sql = sql + ";\n";
  out.ok = true;
  return out;
}

TableResult TableFromSummary(const Chart& chart, std::string_view csv) {
  TableResult out;
  std::vector<std::string> header;
  if (!data::ReadCsvHeader(csv, &header, &out.error)) return out;
  data::CsvOptions texts;
  texts.kinds.assign(header.size(), data::Column::Kind::kCategorical);
  data::CsvRead read = data::ReadCsv(csv, texts);
  if (!read.ok) {
    out.error = read.error;
    return out;
  }
  const std::vector<const RoleVar*> keys = chart.GroupingRoles();
  if (header.size() <= keys.size()) {
    out.error = "a summary table has a column for each grouping variable, then the statistic";
    return out;
  }
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (!EqualsNoCase(header[k], keys[k]->name)) {
      out.error = "column " + std::to_string(k + 1) + " is \"" + header[k] +
                  "\" where the chart "
                  "groups by " +
                  keys[k]->name;
      return out;
    }
  }
  Table& t = out.table;
  t.header = header;
  const auto& cols = read.store.Columns();
  // Dates in ISO form, as an engine writes them, are drawn as dates.
  for (const data::Column& c : cols) {
    const bool iso = !c.levels.empty() &&
                     std::all_of(c.levels.begin(), c.levels.end(), [](const std::string& l) {
                       return data::ParseIsoTemporal(l).has_value();
                     });
    t.temporal.push_back(iso ? data::ReadTemporal(c.levels).kind : data::Temporal::kNone);
  }
  for (std::size_t r = 0; r < read.store.Rows(); ++r) {
    std::vector<std::string> row;
    for (const data::Column& c : cols) {
      row.push_back(c.codes[r] == data::kMissingCode ? "" : c.levels[c.codes[r]]);
    }
    t.rows.push_back(std::move(row));
  }
  for (std::size_t k = 0; k < keys.size(); ++k) {
    KeyColumn column;
    column.variable = keys[k]->name;
    column.temporal = t.temporal[k];
    column.levels = cols[k].levels;  // in order of the rows
    const CategoryOrder* order = nullptr;
    for (const CategoryOrder& o : chart.orders) {
      if (EqualsNoCase(o.variable, keys[k]->name)) order = &o;
    }
    if (order == nullptr || order->by == CategoryOrder::By::kValues) {
      const bool ascending = order == nullptr || order->ascending;
      std::stable_sort(column.levels.begin(), column.levels.end(),
                       [&](const std::string& a, const std::string& b) {
                         double x = 0, y = 0;
                         bool na = data::ParseNumber(a, &x), nb = data::ParseNumber(b, &y);
                         if (column.temporal != data::Temporal::kNone) {
                           x = *data::ParseIsoTemporal(a);
                           y = *data::ParseIsoTemporal(b);
                           na = nb = true;
                         }
                         const bool less = na && nb ? x < y : na != nb ? na : a < b;
                         const bool more = na && nb ? y < x : na != nb ? nb : b < a;
                         return ascending ? less : more;
                       });
    }
    column.labels.assign(column.levels.size(), "");
    t.keys.push_back(std::move(column));
  }
  out.ok = true;
  return out;
}

}  // namespace kestgagv::model
