// The statement builder every statement family shares: the valid cases, the grouped level and
// the final columns, percentiles, moments, and the keys of the fit lines' passes.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/numbers.h"
#include "host/text.h"
#include "model/chart.h"
#include "model/sql.h"
#include "model/sql/dialect.h"

namespace kestgagv::model::sql {

const SqlColumn* FindColumn(const SqlSource& source, std::string_view variable);

// A column of texts (not numbers, not dates); a variable the source does not list is numeric.
bool IsText(const SqlColumn* c);

// A key as the engine answered it, written as the cases' categories are: a text as it is, a
// number shortest, a date in ISO form; none where a number was asked for and none came.
std::optional<std::string> KeyCell(const SqlColumn* c, const std::string& value);

// A named aggregate of the inner, grouped level, and the final expression over them.
struct Agg {
  std::string name, expr;
};

// The statement's levels: rows (the valid cases, maybe with window columns), grouped by the
// keys into named aggregates, then the final columns over them.
struct Plan {
  std::string rows;               // a subquery
  std::vector<Agg> aggs;          // of the grouped level
  std::vector<Agg> finals;        // the answer's columns after the keys
  std::string having = "sw > 0";  // on the grouped level's aggregates
  std::string weight = "w";       // a row's weight: for modes, the sum of a value's weights
};

inline constexpr const char* kCumulative = "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW";

struct Builder {
  const Chart& chart;
  const SqlSource& source;
  Dialect_ D;
  SqlPurpose purpose;
  std::vector<const RoleVar*> keys;
  // What begins every name the statement gives a key or a column it reads: no column the
  // statement reads begins so, so no name of the table can meet a name of the statement.
  std::string P;
  std::string K;                     // the keys' names, for GROUP BY, PARTITION BY and USING
  const RoleVar* measure = nullptr;  // whose values are y; none for counts
  const RoleVar* along = nullptr;    // whose values are x: a scatter's fit

  const SqlColumn* Find(const std::string& variable) const { return FindColumn(source, variable); }
  std::string Col(const std::string& variable) const {
    const SqlColumn* c = Find(variable);
    return D.Id(c != nullptr ? c->column : variable);
  }
  data::Temporal TemporalOf(const std::string& variable) const {
    const SqlColumn* c = Find(variable);
    return c != nullptr ? c->temporal : data::Temporal::kNone;
  }
  bool Run() const { return purpose == SqlPurpose::kRun; }
  // The statement's own name of the i-th key, from the valid cases up to the answer.
  std::string KeyName(std::size_t i) const { return P + "k" + std::to_string(i + 1); }
  // A variable's values as doubles: a date's its seconds.
  std::string Number(const std::string& variable) const {
    const data::Temporal t = TemporalOf(variable);
    return t != data::Temporal::kNone ? D.Epoch(Col(variable), t) : D.Double(Col(variable));
  }

  // The valid cases: filter, positive weight, no missing value in any variable the chart uses;
  // each with its keys, its value y and its weight w.
  std::string Valid(const RoleVar* measure) const {
    // ClickHouse reads a name in a SELECT as the alias it gives (in its other expressions and in
    // its WHERE): the cases are chosen below, and the columns read there under names of the
    // statement's own, so that a column named w or y is never read as the alias w or y.
    const bool renamed = D.d == Dialect::kClickhouse;
    std::vector<std::pair<std::string, std::string>> read;  // a column, and the name it is read by
    auto ref = [&](const std::string& variable) {
      const std::string column = Col(variable);
      if (!renamed) return column;
      for (const auto& [c, name] : read) {
        if (c == column) return name;
      }
      read.emplace_back(column, P + "c" + std::to_string(read.size() + 1));
      return read.back().second;
    };
    auto number = [&](const std::string& variable) {
      const data::Temporal t = TemporalOf(variable);
      return t != data::Temporal::kNone ? D.Epoch(ref(variable), t) : D.Double(ref(variable));
    };
    std::string select;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const RoleVar* k = keys[i];
      const SqlColumn* c = Find(k->name);
      std::string e = ref(k->name);
      if (Run() && c != nullptr && c->temporal != data::Temporal::kNone) {
        e = D.Epoch(e, c->temporal);
      } else if (Run() && (c == nullptr || c->number)) {
        e = D.Double(e);
      } else if (Run()) {
        e = D.AsText(e);
      } else if (D.d == Dialect::kClickhouse) {
        e = "assumeNotNull(" + e + ")";
      }
      select += e + " AS " + KeyName(i) + ", ";
    }
    if (along != nullptr) select += number(along->name) + " AS x, ";
    select += (measure == nullptr ? std::string("0.0") : number(measure->name)) + " AS y, ";
    select += (source.weight.empty() ? std::string("1.0") : D.Double(ref(source.weight))) + " AS w";
    std::vector<std::string> where;
    // NaN and the infinities are missing values, as in a file: a bar, a mean or a weight never
    // takes one. (NaN compares greater than every number in some engines, false in others.)
    auto finite = [&](const std::string& variable) {
      return " AND " + D.Double(Col(variable)) + " BETWEEN -1.7976931348623157e308 AND " +
             "1.7976931348623157e308";
    };
    // A column of numbers the source lists (of one it does not, the kind is not known).
    auto numeric = [&](const std::string& variable) {
      const SqlColumn* c = Find(variable);
      return c != nullptr && c->number && c->temporal == data::Temporal::kNone;
    };
    if (!source.filter.empty()) {
      where.push_back(Col(source.filter) + " IS NOT NULL AND " + Col(source.filter) + " <> 0" +
                      finite(source.filter));
    }
    if (!source.weight.empty())
      where.push_back(Col(source.weight) + " > 0" + finite(source.weight));
    for (const RoleVar& r : chart.roles) {
      if (r.builtin || r.role == "POINTLABEL" || r.role == "CASELABEL") continue;
      std::string cond = Col(r.name) + " IS NOT NULL";
      // A blank text is a missing value, as in a CSV file.
      const SqlColumn* c = Find(r.name);
      if (Run() && IsText(c)) {
        cond += " AND " + D.AsText(Col(r.name)) + " <> ''";
      } else if (numeric(r.name) && (Run() || std::none_of(keys.begin(), keys.end(), [&](auto k) {
                                       return EqualsNoCase(k->name, r.name);
                                     }))) {
        // A key is read as a number when run; printed, as the column is.
        cond += finite(r.name);
      }
      if (std::find(where.begin(), where.end(), cond) == where.end()) where.push_back(cond);
    }
    std::string conditions;
    for (std::size_t i = 0; i < where.size(); ++i) {
      conditions += (i == 0 ? "\n  WHERE " : "\n    AND ") + where[i];
    }
    const std::string from = source.from.empty() ? D.Table(source.table) : source.from;
    if (renamed) {
      std::string columns;
      for (const auto& [column, name] : read) {
        columns += (columns.empty() ? "" : ", ") + column + " AS " + name;
      }
      if (columns.empty()) columns = "1 AS " + P + "c0";
      return "SELECT " + select + "\n  FROM (SELECT " + columns + " FROM " + from + conditions +
             ") AS c";
    }
    return "SELECT " + select + "\n  FROM " + from + conditions;
  }

  std::string Keys(const std::string& after = ", ") const { return K.empty() ? "" : K + after; }
  std::string GroupBy() const { return K.empty() ? "" : "\nGROUP BY " + K; }
  // The groups in the command's order of their values.
  std::string OrderBy() const {
    std::string order;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const RoleVar* k = keys[i];
      bool descending = false;
      for (const CategoryOrder& o : chart.orders) {
        if (EqualsNoCase(o.variable, k->name) && o.by == CategoryOrder::By::kValues) {
          descending = !o.ascending;
        }
      }
      order += (order.empty() ? "" : ", ") + KeyName(i) + (descending ? " DESC" : "");
    }
    return order.empty() ? "" : "\nORDER BY " + order;
  }
  // The answer of `inner` (which leaves out ORDER BY): the keys under their variables' names,
  // then `columns` (as `inner` names them), in the groups' order. Only here do the variables'
  // names stand, in a SELECT that reads no alias of the statement's.
  std::string Answer(const std::string& inner, const std::vector<std::string>& columns) const {
    if (keys.empty()) return inner;
    std::string select;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      select += (i == 0 ? "" : ", ") + KeyName(i) + " AS " + D.Id(keys[i]->name);
    }
    for (const std::string& c : columns) select += ", " + c;
    return "SELECT " + select + "\nFROM (" + inner + ") AS o" + OrderBy();
  }
  // The grouped level: each group's weight (the sum of `weight`) and the named aggregates.
  std::string Grouped(const std::string& rows, const std::vector<Agg>& aggs,
                      const std::string& weight = "w") const {
    std::string inner = "SELECT " + Keys() + "sum(" + weight + ") AS sw";
    for (const Agg& a : aggs) inner += ", " + a.expr + " AS " + a.name;
    return inner + "\nFROM " + rows + GroupBy();
  }
  // The condition that a case is of the group whose keys the engine answered (run).
  std::string MatchOf(const std::vector<std::optional<std::string>>& answered) const {
    std::string match;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      double v = 0;
      const std::string cell = answered[k].value_or("");
      const std::string literal = IsText(Find(keys[k]->name))
                                      ? D.String(cell)
                                      : Literal(data::ParseNumber(cell, &v) ? v : NAN);
      match += (match.empty() ? "" : " AND ") + KeyName(k) + " = " + literal;
    }
    return match;
  }

  // The weighted percentile at (W + 1) p of each group (p in 0..100), as the local one: the
  // rows' aggregates (suffix s) and the final expression over them.
  void Percentile(double p, const std::string& s, std::vector<std::string>* windows,
                  std::vector<Agg>* aggs) const {
    const std::string P = Literal(p);
    const std::string k = "k" + s, a = "a" + s, b = "b" + s;
    if (D.Windows()) {
      windows->push_back("floor((sum(w) " + D.Over(K) + " + 1) * " + P + " / 100) AS " + k);
      aggs->push_back({k, "max(" + k + ")"});
      aggs->push_back({a, "min(CASE WHEN cum >= " + k + " THEN y END)"});
      aggs->push_back({b, "min(CASE WHEN cum >= " + k + " + 1 THEN y END)"});
      return;
    }
    aggs->push_back({k, "floor((sw + 1) * " + P + " / 100)"});
    if (!Weighted()) {
      // Each case weighs 1: the case at position j is the j-th value.
      aggs->push_back({a, "xs[toUInt64(" + k + ")]"});
      aggs->push_back({b, "xs[toUInt64(" + k + ") + 1]"});
      return;
    }
    for (const auto& [name, at] : {std::pair{a, k}, std::pair{b, k + " + 1"}}) {
      aggs->push_back(
          {"i" + name, "arrayFirstIndex((e, j) -> e >= j, c, " + D.Beside(at, "c") + ")"});
      aggs->push_back({name, "xs[if(i" + name + " = 0, length(xs), i" + name + ")]"});
    }
  }
  std::string PercentileOf(double p, const std::string& s) const {
    const std::string P = Literal(p), k = "k" + s;
    const std::string a = "COALESCE(a" + s + ", hi)", b = "COALESCE(b" + s + ", hi)";
    const std::string g = "((sw + 1) * " + P + " / 100 - " + k + ")";
    return "CASE WHEN " + k + " < 1 THEN lo WHEN " + k + " >= sw THEN hi WHEN " + g + " = 0 THEN " +
           a + " ELSE " + a + " + " + g + " * (" + b + " - " + a + ") END";
  }
  // The sorted values of each group, their running weights, least and greatest.
  void Sorted(std::vector<Agg>* aggs) const {
    if (D.Windows()) {
      aggs->push_back({"lo", "min(y)"});
      aggs->push_back({"hi", "max(y)"});
      return;
    }
    if (Weighted()) {
      aggs->push_back({"s", "arraySort(e -> e.1, groupArray((y, w)))"});
      aggs->push_back({"xs", "arrayMap(e -> e.1, s)"});
      aggs->push_back({"c", "arrayCumSum(arrayMap(e -> e.2, s))"});
    } else {
      aggs->push_back({"xs", "arraySort(groupArray(y))"});
    }
    aggs->push_back({"lo", "xs[1]"});
    aggs->push_back({"hi", "xs[length(xs)]"});
  }
  bool Weighted() const { return !source.weight.empty(); }
  std::string CumulativeRows(const std::vector<std::string>& windows, const std::string& V) const {
    std::string extra;
    for (const std::string& w : windows) extra += ", " + w;
    return "(SELECT v.*, sum(w) " + D.Over(K, "ORDER BY y " + std::string(kCumulative)) +
           " AS cum" + extra + "\n  FROM " + V + ") AS r";
  }

  // The central sum of the k-th powers of each group: named m2, m3 ... on windows' rows (which
  // carry the group's mean mu), else over its arrays.
  std::string Central(int k) const {
    if (D.Windows()) return "m" + std::to_string(k);
    std::string d = "(e - m)";
    std::string p = d;
    for (int i = 1; i < k; ++i) p += " * " + d;
    return "arraySum(arrayMap((e, f, m) -> f * " + p + ", ys, ws, " + D.Beside("mu", "ys") + "))";
  }
  void Moments(int upTo, const std::string& V, std::string* rows, std::vector<Agg>* aggs) const {
    aggs->push_back({"mu", "sum(w * y) / sum(w)"});
    if (D.Windows()) {
      *rows = "(SELECT v.*, sum(w * y) " + D.Over(K) + " / sum(w) " + D.Over(K) +
              " AS mu0\n  FROM " + V + ") AS m";
      for (int k = 2; k <= upTo; ++k) {
        std::string p = "(y - mu0)";
        std::string e = p;
        for (int i = 1; i < k; ++i) e += " * " + p;
        aggs->push_back({"m" + std::to_string(k), "sum(w * " + e + ")"});
      }
    } else {
      *rows = V;
      aggs->push_back({"ys", "groupArray(y)"});
      aggs->push_back({"ws", "groupArray(w)"});
    }
  }
};

// A builder over `keys`, with their names listed for GROUP BY, PARTITION BY and USING.
Builder MakeBuilder(const Chart& chart, const SqlSource& source, Dialect dialect,
                    SqlPurpose purpose, std::vector<const RoleVar*> keys,
                    const RoleVar* measure = nullptr, const RoleVar* along = nullptr);

// The statement of a scatter's fit lines over b's groups: each group's weighted sums of its
// pairs about its means, with the means' rounding taken out by the sums of deviations, as
// here. Run, those sums come back (the line, its intervals and its range along x are worked out
// here); printed, the line's columns.
std::string FitStatement(const Builder& b);

}  // namespace kestgagv::model::sql
