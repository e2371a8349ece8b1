/*
 * Writes SQL statements that compute a chart's summary table on a database engine, in one of
 * several dialects, and turns the engine's answers back into the tables the local summary builds.
 * A Builder holds the grouping keys, the measure and the dialect. Its Valid subquery gives each
 * usable case's keys, value y, optional x and weight w, and statements are built over it in
 * levels: rows (maybe with window columns), a grouped level of named aggregates, then final
 * columns with a HAVING bound. Dialects with window functions get group means and running weights
 * through OVER; ClickHouse instead gathers each group's values into arrays. Histograms and
 * smoothers take two round trips, the first asking for ranges or spreads and the second built from
 * those answers. Fit lines and smoothers return raw sums that are finished in C++.
 */
#include "model/sql.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>

#include "data/csv_reader.h"
#include "data/numbers.h"
#include "host/text.h"

namespace kestgagv::model {

namespace {

// A number in a statement.
std::string Literal(double v) {
  return FormatShortest(v);
}

// The match ignores case and the first listed column wins. Null means the source does not list the
// variable, and callers then use the variable's own name as the column.
const SqlColumn* FindColumn(const SqlSource& source, std::string_view variable) {
  for (const SqlColumn& c : source.columns) {
    if (EqualsNoCase(c.variable, variable)) return &c;
  }
  return nullptr;
}

// A column of texts (not numbers, not dates); a variable the source does not list is numeric.
bool IsText(const SqlColumn* c) {
  // A null column counts as not text, so any variable the source does not list is treated as
  // numeric.
  return c != nullptr && !c->number && c->temporal == data::Temporal::kNone;
}

// A key as the engine answered it, written as the cases' categories are: a text as it is, a
// number shortest, a date in ISO form; none where a number was asked for and none came.
std::optional<std::string> KeyCell(const SqlColumn* c, const std::string& value) {
  // A text column's value passes unchanged. Any other value must parse as a number: a date
  // column's seconds are turned back into the date form, and a plain number is written shortest. A
  // value that does not parse gives none, which TableFromAnswer reports as an error.
  if (IsText(c)) return value;
  double v = 0;
  if (!data::ParseNumber(value, &v)) return std::nullopt;
  return c != nullptr && c->temporal != data::Temporal::kNone ? data::FormatTemporal(v, c->temporal)
                                                              : FormatShortest(v);
}

// What sets the dialects apart, for the statements written here.
struct Dialect_ {
  // Every dialect except ClickHouse takes the window-function paths below.
  Dialect d;

  // ClickHouse has no window functions (before 21.x): its groups hold their values in arrays.
  bool Windows() const { return d != Dialect::kClickhouse; }

  // The engine's approximate percentile of y (p in 0..100) and what it is; "" where it has none.
  std::pair<std::string, std::string> ApproximatePercentile(double p) const {
    // p is in percent and the engines take a fraction: p = 25 gives q = 0.25. BigQuery instead
    // picks from 1001 boundaries, so p = 25 is OFFSET(250). PostgreSQL gets an empty pair, and the
    // caller computes exactly.
    const std::string q = Literal(p / 100);
    switch (d) {
      case Dialect::kDuckdb:
        return {"approx_quantile(y, " + q + ")", "DuckDB's approx_quantile (a t-digest)"};
      case Dialect::kClickhouse:
        return {"quantile(" + q + ")(y)",
                "ClickHouse's quantile, which samples at most 8 192 values a group"};
      case Dialect::kSpark:
        return {"percentile_approx(y, " + q + ")", "Spark's percentile_approx"};
      case Dialect::kTrino:
        return {"approx_percentile(y, " + q + ")", "Trino's approx_percentile"};
      case Dialect::kBigquery:
        return {"APPROX_QUANTILES(y, 1000)[OFFSET(" + std::to_string(std::llround(p * 10)) + ")]",
                "BigQuery's APPROX_QUANTILES in 1 000 parts"};
      case Dialect::kSnowflake:
        return {"APPROX_PERCENTILE(y, " + q + ")", "Snowflake's APPROX_PERCENTILE"};
      case Dialect::kPostgresql:
        break;
    }
    return {};
  }

  // Quotes a name with backticks for ClickHouse, Spark and BigQuery, with double quotes for the
  // others. An embedded quote is doubled in Spark (``), backslashed in ClickHouse and BigQuery
  // (\`), and doubled for the rest (""). ClickHouse and BigQuery also double a backslash.
  std::string Id(std::string_view name) const {
    const bool back = d == Dialect::kClickhouse || d == Dialect::kSpark || d == Dialect::kBigquery;
    const char q = back ? '`' : '"';
    std::string out(1, q);
    for (char c : name) {
      if (c == q)
        out += d == Dialect::kSpark ? '`' : back ? '\\' : '"';
      else if (c == '\\' && (d == Dialect::kClickhouse || d == Dialect::kBigquery))
        out += '\\';
      out += c;
    }
    return out + q;
  }
  // "schema.table" as two names.
  std::string Table(std::string_view name) const {
    // Only the first dot splits the name: "a.b.c" becomes the quoted "a" and the quoted "b.c".
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return Id(name);
    return Id(name.substr(0, dot)) + "." + Id(name.substr(dot + 1));
  }
  // Every number the statements compute on is cast to a double, so integer columns do not use
  // integer arithmetic in sums and ratios.
  std::string Double(const std::string& e) const {
    switch (d) {
      case Dialect::kClickhouse:
        // The valid cases hold no NULL, but their columns still say Nullable, which array
        // functions refuse.
        return "toFloat64(assumeNotNull(" + e + "))";
      case Dialect::kPostgresql:
        return "CAST(" + e + " AS DOUBLE PRECISION)";
      case Dialect::kBigquery:
        return "CAST(" + e + " AS FLOAT64)";
      default:
        return "CAST(" + e + " AS DOUBLE)";
    }
  }
  // Seconds since 1970-01-01 (of the day, for a time), as a double.
  std::string Epoch(const std::string& e, data::Temporal t) const {
    // ClickHouse reads a date as its day count and multiplies by 86400, and a timestamp as its
    // whole seconds. Spark uses its day count or microseconds. The default path extracts the epoch
    // and casts it to a double.
    switch (d) {
      case Dialect::kClickhouse:
        return t == data::Temporal::kDate ? "toFloat64(toUInt16(assumeNotNull(" + e + "))) * 86400"
                                          : "toFloat64(toUInt32(assumeNotNull(" + e + ")))";
      case Dialect::kSpark:
        return t == data::Temporal::kDate ? "CAST(unix_date(" + e + ") AS DOUBLE) * 86400"
                                          : "CAST(unix_micros(" + e + ") AS DOUBLE) / 1e6";
      case Dialect::kTrino:
        return "to_unixtime(CAST(" + e + " AS TIMESTAMP))";
      case Dialect::kBigquery:
        return "UNIX_MICROS(TIMESTAMP(" + e + ")) / 1e6";
      case Dialect::kSnowflake:
        return "DATE_PART(EPOCH_MICROSECOND, " + e + ") / 1e6";
      default:
        return Double("EXTRACT(EPOCH FROM " + e + ")");
    }
  }
  // A date's statistic (seconds) as a date again, for a person reading the answer.
  std::string FromEpoch(const std::string& e, data::Temporal t) const {
    // A time's value is seconds of the day: ClickHouse keeps it as seconds, and the other dialects
    // add it to midnight as an interval.
    if (t == data::Temporal::kTime) {
      return d == Dialect::kClickhouse ? e : "TIME '00:00:00' + (" + e + ") * INTERVAL '1 second'";
    }
    switch (d) {
      case Dialect::kClickhouse:
        return "toDateTime(toUInt32(" + e + "), 'UTC')";
      case Dialect::kSpark:
        return "timestamp_micros(CAST((" + e + ") * 1e6 AS BIGINT))";
      case Dialect::kTrino:
        return "from_unixtime(" + e + ")";
      case Dialect::kBigquery:
        return "TIMESTAMP_MICROS(CAST((" + e + ") * 1e6 AS INT64))";
      case Dialect::kSnowflake:
        return "TO_TIMESTAMP_NTZ(" + e + ")";
      default:
        return "TIMESTAMP '1970-01-01' + (" + e + ") * INTERVAL '1 second'";
    }
  }
  // ClickHouse, BigQuery and Spark escape with backslashes: O'Neil becomes 'O\'Neil' and a
  // backslash is doubled. The others double the quote: 'O''Neil'.
  std::string String(std::string_view text) const {
    const bool backslash =
        d == Dialect::kClickhouse || d == Dialect::kBigquery || d == Dialect::kSpark;
    std::string out = "'";
    for (char c : text) {
      if (c == '\'')
        out += backslash ? "\\'" : "''";
      else if (c == '\\' && backslash)
        out += "\\\\";
      else
        out += c;
    }
    return out + "'";
  }
  std::string Text(const std::string& e) const {
    switch (d) {
      case Dialect::kClickhouse:
        return "toString(" + e + ")";
      case Dialect::kBigquery:
        return "CAST(" + e + " AS STRING)";
      default:
        return "CAST(" + e + " AS VARCHAR)";
    }
  }
  // The values of y where `cond` holds, ascending, parted by blanks (an aggregate).
  std::string List(const std::string& cond) const {
    // Cases outside `cond` get a NULL y, which the aggregates leave out. Each branch sorts
    // ascending and joins with single blanks, the form TableFromAnswer splits again.
    const std::string y = "CASE WHEN " + cond + " THEN y END";
    switch (d) {
      case Dialect::kSpark:
        return "array_join(array_sort(collect_list(" + y + ")), ' ')";
      case Dialect::kTrino:
        return "array_join(array_sort(array_agg(y) FILTER (WHERE " + cond + ")), ' ')";
      case Dialect::kBigquery:
        return "STRING_AGG(" + Text(y) + ", ' ' ORDER BY y)";
      case Dialect::kSnowflake:
        return "LISTAGG(" + Text(y) + ", ' ') WITHIN GROUP (ORDER BY y)";
      default:  // duckdb, postgresql: only the values listed are sorted
        return "string_agg(" + Text("y") + ", ' ' ORDER BY y) FILTER (WHERE " + cond + ")";
    }
  }
  // A group's value beside each of an array's elements: older ClickHouse lambdas see no
  // column but their arguments.
  std::string Beside(const std::string& value, const std::string& array) const {
    // Fills an empty Float64 array to the length of `array` with `value`: a group's mean beside an
    // array of three values becomes [mu, mu, mu], which a lambda can take as an argument.
    return "arrayResize(emptyArrayFloat64(), length(" + array + "), " + value + ")";
  }
  // With no keys the window covers all rows: "OVER ()", or "OVER (ORDER BY ...)" when an order is
  // given.
  std::string Over(const std::string& keys, const std::string& order = "") const {
    std::string o = keys.empty() ? "" : "PARTITION BY " + keys;
    if (!order.empty()) o += (o.empty() ? "" : " ") + order;
    return "OVER (" + o + ")";
  }
};

// A named aggregate of the inner, grouped level, and the final expression over them.
struct Agg {
  // `name` is the alias later levels refer to, and `expr` is the SQL computing it.
  std::string name, expr;
};

// The statement's levels: rows (the valid cases, maybe with window columns), grouped by the
// keys into named aggregates, then the final columns over them.
struct Plan {
  // A derived table with its alias, which the grouped level selects FROM.
  std::string rows;               // a subquery
  std::vector<Agg> aggs;          // of the grouped level
  std::vector<Agg> finals;        // the answer's columns after the keys
  // OneStatistic replaces this with the least total weight its formula can be defined for.
  std::string having = "sw > 0";  // on the grouped level's aggregates
  // A mode groups rows per distinct value first, so the group's weight must sum `sy`, the value's
  // weight, instead of w.
  std::string weight = "w";       // a row's weight: for modes, the sum of a value's weights
};

// A ROWS frame gives each row its own running total even among equal y. A percentile reads y where
// the running weight first reaches a bound, and tied rows share that y.
const char* kCumulative = "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW";

}  // namespace

// Matches names case-insensitively; an unknown name gives none.
std::optional<Dialect> DialectNamed(std::string_view name) {
  static const std::pair<const char*, Dialect> kNames[] = {
      {"duckdb", Dialect::kDuckdb},         {"postgresql", Dialect::kPostgresql},
      {"clickhouse", Dialect::kClickhouse}, {"spark", Dialect::kSpark},
      {"trino", Dialect::kTrino},           {"bigquery", Dialect::kBigquery},
      {"snowflake", Dialect::kSnowflake}};
  for (const auto& [n, d] : kNames) {
    if (EqualsNoCase(n, name)) return d;
  }
  return std::nullopt;
}

// Each statement is ended with a semicolon and a newline.
std::string SummaryStatements::Text() const {
  std::string out;
  for (const std::string& s : statements) out += s + ";\n";
  return out;
}

namespace {

// Builds the statement fragments for one set of grouping keys. It is made through MakeBuilder,
// which fills K from `keys`; both must describe the same keys in the same order, because answers
// are read back by position.
struct Builder {
  const Chart& chart;
  const SqlSource& source;
  Dialect_ D;
  SqlPurpose purpose;
  std::vector<const RoleVar*> keys;
  std::string K;                     // the keys' names, for GROUP BY, PARTITION BY and USING
  const RoleVar* measure = nullptr;  // whose values are y; none for counts
  const RoleVar* along = nullptr;    // whose values are x: a scatter's fit

  const SqlColumn* Find(const std::string& variable) const { return FindColumn(source, variable); }
  // Uses the column the source maps the variable to, else the variable's own name, quoted for the
  // dialect.
  std::string Col(const std::string& variable) const {
    const SqlColumn* c = Find(variable);
    return D.Id(c != nullptr ? c->column : variable);
  }
  data::Temporal TemporalOf(const std::string& variable) const {
    const SqlColumn* c = Find(variable);
    return c != nullptr ? c->temporal : data::Temporal::kNone;
  }
  bool Run() const { return purpose == SqlPurpose::kRun; }
  // A variable's values as doubles: a date's its seconds.
  std::string Number(const std::string& variable) const {
    // Dates and times become epoch seconds, so statistics on them are ordinary arithmetic; other
    // values are cast to double.
    const data::Temporal t = TemporalOf(variable);
    return t != data::Temporal::kNone ? D.Epoch(Col(variable), t) : D.Double(Col(variable));
  }

  // The valid cases: filter, positive weight, no missing value in any variable the chart uses;
  // each with its keys, its value y and its weight w.
  std::string Valid(const RoleVar* measure) const {
    // In run mode, date keys become seconds and numeric keys become doubles, so the answers parse
    // as numbers and MatchOf can compare against them. Printed statements keep the native values.
    // On ClickHouse, keys left as they are lose their Nullable type.
    std::string select;
    for (const RoleVar* k : keys) {
      const SqlColumn* c = Find(k->name);
      std::string e = Col(k->name);
      if (Run() && c != nullptr && c->temporal != data::Temporal::kNone) {
        e = D.Epoch(e, c->temporal);
      } else if (Run() && (c == nullptr || c->number)) {
        e = D.Double(e);
      } else if (D.d == Dialect::kClickhouse) {
        e = "assumeNotNull(" + e + ")";
      }
      select += e + " AS " + D.Id(k->name) + ", ";
    }
    // `along` is set only for scatter fits, smoother sums and scatter density, which need x beside
    // y.
    if (along != nullptr) select += Number(along->name) + " AS x, ";
    // With no measure y is the constant 0.0, so counting statements still have a y column to
    // carry.
    select += (measure == nullptr ? std::string("0.0") : Number(measure->name)) + " AS y, ";
    // Without a weight variable every case weighs 1.0.
    select += (source.weight.empty() ? std::string("1.0") : D.Double(Col(source.weight))) + " AS w";
    std::vector<std::string> where;
    // The filter keeps cases whose filter variable is present and non-zero.
    if (!source.filter.empty()) {
      where.push_back(Col(source.filter) + " IS NOT NULL AND " + Col(source.filter) + " <> 0");
    }
    if (!source.weight.empty()) where.push_back(Col(source.weight) + " > 0");
    // Every role variable must be present, not just the keys and the measure, so the statement
    // counts the same cases the local summary does. Label roles are exempt, and built-ins have no
    // column.
    for (const RoleVar& r : chart.roles) {
      if (r.builtin || r.role == "POINTLABEL" || r.role == "CASELABEL") continue;
      std::string cond = Col(r.name) + " IS NOT NULL";
      // A blank text is a missing value, as in a CSV file.
      const SqlColumn* c = Find(r.name);
      if (Run() && IsText(c)) {
        cond += " AND " + Col(r.name) + " <> ''";
      }
      // A variable used in two roles gives one condition, not two.
      if (std::find(where.begin(), where.end(), cond) == where.end()) where.push_back(cond);
    }
    // For conditions a and b the text becomes "WHERE a AND b", each on its own indented line.
    std::string conditions;
    for (std::size_t i = 0; i < where.size(); ++i) {
      conditions += (i == 0 ? "\n  WHERE " : "\n    AND ") + where[i];
    }
    // ClickHouse reads a name in WHERE as the SELECT's alias of it: the cases are chosen below.
    const std::string from = source.from.empty() ? D.Table(source.table) : source.from;
    // The filtering runs in an inner query over the raw columns, so a key's converted alias in the
    // outer SELECT cannot capture the WHERE's names.
    if (D.d == Dialect::kClickhouse && !conditions.empty()) {
      return "SELECT " + select + "\n  FROM (SELECT * FROM " + from + conditions + ") AS c";
    }
    return "SELECT " + select + "\n  FROM " + from + conditions;
  }

  // Gives "k1, k2, " (or `after` in place of the comma), or nothing when there are no keys, so
  // callers can write "SELECT " + Keys() + the rest.
  std::string Keys(const std::string& after = ", ") const { return K.empty() ? "" : K + after; }
  std::string GroupBy() const { return K.empty() ? "" : "\nGROUP BY " + K; }
  // The groups in the command's order of their values.
  std::string OrderBy() const {
    // Only an order by values changes the direction. When several orders name one key the last one
    // wins, and keys without one ascend.
    std::string order;
    for (const RoleVar* k : keys) {
      bool descending = false;
      for (const CategoryOrder& o : chart.orders) {
        if (EqualsNoCase(o.variable, k->name) && o.by == CategoryOrder::By::kValues) {
          descending = !o.ascending;
        }
      }
      order += (order.empty() ? "" : ", ") + D.Id(k->name) + (descending ? " DESC" : "");
    }
    return order.empty() ? "" : "\nORDER BY " + order;
  }
  // The grouped level: each group's weight (the sum of `weight`) and the named aggregates.
  std::string Grouped(const std::string& rows, const std::vector<Agg>& aggs,
                      const std::string& weight = "w") const {
    // Every statement's HAVING reads `sw` from this level.
    std::string inner = "SELECT " + Keys() + "sum(" + weight + ") AS sw";
    for (const Agg& a : aggs) inner += ", " + a.expr + " AS " + a.name;
    return inner + "\nFROM " + rows + GroupBy();
  }
  // The condition that a case is of the group whose keys the engine answered (run).
  std::string MatchOf(const std::vector<std::optional<std::string>>& answered) const {
    // `answered` holds the keys as a run statement gave them: numbers for numeric and date keys,
    // texts for the rest. It must have an entry for each key. With keys region and year the result
    // reads "region" = 'North' AND "year" = 2020.
    std::string match;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      double v = 0;
      const std::string cell = answered[k].value_or("");
      // Text keys are compared as quoted strings and every other key as a number.
      const std::string literal = IsText(Find(keys[k]->name))
                                      ? D.String(cell)
                                      : Literal(data::ParseNumber(cell, &v) ? v : NAN);
      match += (match.empty() ? "" : " AND ") + D.Id(keys[k]->name) + " = " + literal;
    }
    return match;
  }

  // The weighted percentile at (W + 1) p of each group (p in 0..100), as the local one: the
  // rows' aggregates (suffix s) and the final expression over them.
  void Percentile(double p, const std::string& s, std::vector<std::string>* windows,
                  std::vector<Agg>* aggs) const {
    // With W = 9 and p = 25, k = floor(10 * 25 / 100) = 2. `a` is the first y whose running weight
    // reaches 2 and `b` the first that reaches 3. PercentileOf then adds 2.5 - 2 = 0.5 of the gap
    // between them.
    const std::string P = Literal(p);
    const std::string k = "k" + s, a = "a" + s, b = "b" + s;
    if (D.Windows()) {
      // The window puts the group's k on every row, and max(k) recovers it in the grouped level.
      windows->push_back("floor((sum(w) " + D.Over(K) + " + 1) * " + P + " / 100) AS " + k);
      aggs->push_back({k, "max(" + k + ")"});
      aggs->push_back({a, "min(CASE WHEN cum >= " + k + " THEN y END)"});
      aggs->push_back({b, "min(CASE WHEN cum >= " + k + " + 1 THEN y END)"});
      return;
    }
    // Without windows, k is computed from the group's weight directly in the grouped level.
    aggs->push_back({k, "floor((sw + 1) * " + P + " / 100)"});
    if (!Weighted()) {
      // Each case weighs 1: the case at position j is the j-th value.
      aggs->push_back({a, "xs[toUInt64(" + k + ")]"});
      aggs->push_back({b, "xs[toUInt64(" + k + ") + 1]"});
      return;
    }
    // For weights, arrayFirstIndex finds the first place whose running weight c reaches the bound.
    // It returns 0 when none does, and that is turned into the last element.
    for (const auto& [name, at] : {std::pair{a, k}, std::pair{b, k + " + 1"}}) {
      aggs->push_back(
          {"i" + name, "arrayFirstIndex((e, j) -> e >= j, c, " + D.Beside(at, "c") + ")"});
      aggs->push_back({name, "xs[if(i" + name + " = 0, length(xs), i" + name + ")]"});
    }
  }
  std::string PercentileOf(double p, const std::string& s) const {
    const std::string P = Literal(p), k = "k" + s;
    // `a` or `b` is null when no running weight reaches its bound (the bound is past the last
    // case), and the greatest value stands in for it.
    const std::string a = "COALESCE(a" + s + ", hi)", b = "COALESCE(b" + s + ", hi)";
    const std::string g = "((sw + 1) * " + P + " / 100 - " + k + ")";
    // A position below 1 gives the least value and one at or past the total weight gives the
    // greatest. A whole position gives `a` and anything else interpolates toward `b`.
    return "CASE WHEN " + k + " < 1 THEN lo WHEN " + k + " >= sw THEN hi WHEN " + g + " = 0 THEN " +
           a + " ELSE " + a + " + " + g + " * (" + b + " - " + a + ") END";
  }
  // The sorted values of each group, their running weights, least and greatest.
  void Sorted(std::vector<Agg>* aggs) const {
    // The window paths find their percentiles through running weights, so here they need only the
    // extremes.
    if (D.Windows()) {
      aggs->push_back({"lo", "min(y)"});
      aggs->push_back({"hi", "max(y)"});
      return;
    }
    // Weighted values are sorted as (y, w) pairs by y, so the running weights in c follow the
    // sorted values in xs.
    if (Weighted()) {
      aggs->push_back({"s", "arraySort(e -> e.1, groupArray((y, w)))"});
      aggs->push_back({"xs", "arrayMap(e -> e.1, s)"});
      aggs->push_back({"c", "arrayCumSum(arrayMap(e -> e.2, s))"});
    } else {
      aggs->push_back({"xs", "arraySort(groupArray(y))"});
    }
    // ClickHouse arrays count from 1, so xs[1] is the least value and xs[length(xs)] the greatest.
    aggs->push_back({"lo", "xs[1]"});
    aggs->push_back({"hi", "xs[length(xs)]"});
  }
  bool Weighted() const { return !source.weight.empty(); }
  // V must carry the alias v, because the rows are selected as v.*. `windows` adds window columns
  // such as the percentile bounds k.
  std::string CumulativeRows(const std::vector<std::string>& windows, const std::string& V) const {
    std::string extra;
    for (const std::string& w : windows) extra += ", " + w;
    return "(SELECT v.*, sum(w) " + D.Over(K, "ORDER BY y " + std::string(kCumulative)) +
           " AS cum" + extra + "\n  FROM " + V + ") AS r";
  }

  // The central sum of the k-th powers of each group: named m2, m3 ... on windows' rows (which
  // carry the group's mean mu), else over its arrays.
  std::string Central(int k) const {
    // On the window path the sum was named m2, m3 ... by Moments, so Moments must have run with at
    // least this power.
    if (D.Windows()) return "m" + std::to_string(k);
    std::string d = "(e - m)";
    std::string p = d;
    for (int i = 1; i < k; ++i) p += " * " + d;
    return "arraySum(arrayMap((e, f, m) -> f * " + p + ", ys, ws, " + D.Beside("mu", "ys") + "))";
  }
  void Moments(int upTo, const std::string& V, std::string* rows, std::vector<Agg>* aggs) const {
    // mu is the group's weighted mean.
    aggs->push_back({"mu", "sum(w * y) / sum(w)"});
    // mu0 is the same mean put on each row by windows, so the powers of deviations can be summed
    // in one grouped pass.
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
      // ClickHouse keeps the values and weights as arrays, and Central works over them with mu
      // placed beside each element.
      aggs->push_back({"ys", "groupArray(y)"});
      aggs->push_back({"ws", "groupArray(w)"});
    }
  }
};

// A builder over `keys`, with their names listed for GROUP BY, PARTITION BY and USING.
Builder MakeBuilder(const Chart& chart, const SqlSource& source, Dialect dialect,
                    SqlPurpose purpose, std::vector<const RoleVar*> keys,
                    const RoleVar* measure = nullptr, const RoleVar* along = nullptr) {
  // Keys region and year give K = "region", "year" in the dialect's quotes.
  Builder b{chart, source, Dialect_{dialect}, purpose, std::move(keys), "", measure, along};
  for (const RoleVar* k : b.keys) b.K += (b.K.empty() ? "" : ", ") + b.D.Id(k->name);
  return b;
}

// One statistic a group: the rows, aggregates and final expression of each function.
bool OneStatistic(Builder& b, const stats::Summary& s, const std::string& V, Plan* plan,
                  std::string* why, std::string* approximation) {
  // Summary arguments, such as the cutoff of NLT or the bounds of NIN, enter the SQL as numeric
  // literals.
  const std::string a = Literal(s.arg1), c = Literal(s.arg2);
  auto share = [&](const std::string& cond) {
    return "100.0 * sum(CASE WHEN " + cond + " THEN w ELSE 0 END) / sum(w)";
  };
  auto count = [&](const std::string& cond) {
    return "sum(CASE WHEN " + cond + " THEN w ELSE 0 END)";
  };
  // The weighted variance with sw - 1 as divisor: values 1, 2, 3 of weight 1 give m2 = 2 and a
  // variance of 1.
  const std::string var = "(" + b.Central(2) + " / (sw - 1))";
  // The skewness's standard error depends on the weight alone: sw = 10 gives sqrt(540 / 1144) ≈
  // 0.687.
  const std::string seskew = "sqrt(6 * sw * (sw - 1) / ((sw - 2) * (sw + 1) * (sw + 3)))";
  // Statistics that need window columns replace these rows.
  plan->rows = V;
  std::string value;  // an aggregate, else a final expression
  std::string final;
  // The least weight a group needs is written as HAVING sw > least.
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
      // PCT is the group's share of the whole valid case set, not of its group: the subquery
      // repeats Valid over all groups.
      value = "100.0 * sum(w) / (SELECT sum(w) FROM (" + b.Valid(b.measure) + ") AS t)";
      break;
    case stats::Function::kSeSkew:
      final = seskew;
      // The formula divides by sw - 2, so a group needs more than two cases; kurtosis's divides by
      // sw - 3.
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
      // Skewness needs third powers and kurtosis fourth ones; the variance-based statistics need
      // only second powers.
      const int upTo = s.function == stats::Function::kSkew       ? 3
                       : s.function == stats::Function::kKurtosis ? 4
                                                                  : 2;
      b.Moments(upTo, V, &plan->rows, &plan->aggs);
      if (s.function == stats::Function::kVariance) final = var;
      if (s.function == stats::Function::kStdDev) final = "sqrt(" + var + ")";
      if (s.function == stats::Function::kSeMean) final = "sqrt(" + var + " / sw)";
      // A variance divides by sw - 1, so groups of a single case are dropped.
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
      // A median is the 50th percentile; PTILE takes its percent from its first argument.
      const double p = s.function == stats::Function::kMedian ? 50 : s.arg1;
      // An approximate answer is used only when it is unweighted and the dialect has a form for
      // it. Otherwise the exact path below runs, and `approximation` records why.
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
      // The exact path: sorted values (or extremes), the percentile's bounds, then the running
      // weights on the window path.
      std::vector<std::string> windows;
      b.Sorted(&plan->aggs);
      b.Percentile(p, "", &windows, &plan->aggs);
      if (b.D.Windows()) plan->rows = b.CumulativeRows(windows, V);
      final = b.PercentileOf(p, "");
      break;
    }
    case stats::Function::kMode: {
      // The inner rows are one per group and value, with sy the value's total weight.
      const std::string byValue = "(SELECT " + b.Keys() + "y, sum(w) AS sy\n  FROM " + V +
                                  "\n  GROUP BY " + b.Keys() + "y)";
      // With windows, `top` is the group's greatest sy, and among values that tie for it the least
      // y is taken.
      if (b.D.Windows()) {
        plan->rows =
            "(SELECT t.*, max(sy) " + b.D.Over(b.K) + " AS top FROM " + byValue + " AS t) AS r";
        value = "min(CASE WHEN sy = top THEN y END)";
      } else {
        plan->rows = byValue + " AS t";
        // argMin over (-sy, y) picks the greatest weight first and the least value second, so ties
        // are broken as on the window path.
        value = "argMin(y, (-sy, y))";
      }
      // The grouped level sums sy so that sw is still the group's total weight.
      plan->weight = "sy";
      break;
    }
    default:
      *why = stats::Header(s) + " has no SQL form here";
      return false;
  }
  // A plain aggregate is named v, and the final column only selects it.
  if (!value.empty()) {
    plan->aggs.push_back({"v", value});
    final = "v";
  }
  plan->finals.push_back({stats::Header(s), final});
  // The final statistic is the last entry in finals; SummarySql reformats it for dates after this.
  plan->having = "sw > " + Literal(least);
  return true;
}

// The roles a scatter's fit lines are drawn for, one line a subgroup.
std::vector<const RoleVar*> FitRoles(const Chart& chart) {
  // Takes the grouping roles on COLOR, STYLE or PANEL, in the order GroupingRoles gives them.
  std::vector<const RoleVar*> sub;
  for (const RoleVar* k : chart.GroupingRoles()) {
    if (k->role == "COLOR" || k->role == "STYLE" || k->role == "PANEL") sub.push_back(k);
  }
  return sub;
}

// The passes of a scatter's fit lines: the total line's (no keys), the subgroups'.
std::vector<std::vector<const RoleVar*>> FitPasses(const Chart& chart) {
  // A total pass (no keys) is added when fitTotal is set or no subgroup role exists, and a
  // subgroup pass when fitSubgroups is set and one does. Neither flag, with subgroup roles
  // present, gives no passes.
  const std::vector<const RoleVar*> sub = FitRoles(chart);
  std::vector<std::vector<const RoleVar*>> passes;
  if (chart.fitTotal || sub.empty()) passes.push_back({});
  if (chart.fitSubgroups && !sub.empty()) passes.push_back(sub);
  return passes;
}

// The statement of a scatter's fit lines over b's groups: each group's weighted sums of its
// pairs about its means, with the means' rounding taken out by the sums of deviations, as
// here. Run, those sums come back (the line, its intervals and its range along x are worked out
// here); printed, the line's columns.
std::string FitStatement(const Builder& b) {
  // On the window path mx0 and my0 are the group's means on each row. The sums dx and dy of
  // deviations from them would be zero in exact arithmetic. Their rounded values correct the means
  // and the sums of products below, both here and in FitsFromAnswer.
  const std::string V = "(" + b.Valid(b.measure) + ") AS v";
  std::string rows = V;
  std::vector<Agg> aggs;
  // On the window path the mean is one window sum divided by another, both over the same keys.
  if (b.D.Windows()) {
    const std::string mean = " " + b.D.Over(b.K) + " / sum(w) " + b.D.Over(b.K);
    rows = "(SELECT v.*, sum(w * x)" + mean + " AS mx0, sum(w * y)" + mean + " AS my0\n  FROM " +
           V + ") AS m";
    aggs = {{"mx", "max(mx0)"},
            {"my", "max(my0)"},
            {"dx", "sum(w * (x - mx0))"},
            {"dy", "sum(w * (y - my0))"},
            {"cxx", "sum(w * (x - mx0) * (x - mx0))"},
            {"cxy", "sum(w * (x - mx0) * (y - my0))"},
            {"cyy", "sum(w * (y - my0) * (y - my0))"}};
  } else {
    // The lambda's arguments are a = x, e = y, f = w, m = the x mean and n = the y mean, the means
    // placed beside each element.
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
  // The raw sums xx and xy serve fits through the origin; lo and hi give the x range the line is
  // drawn over.
  for (const Agg& a : std::initializer_list<Agg>{{"xx", "sum(w * x * x)"},
                                                 {"xy", "sum(w * x * y)"},
                                                 {"lo", "min(x)"},
                                                 {"hi", "max(x)"}}) {
    aggs.push_back(a);
  }
  std::vector<Agg> finals;
  std::string having = "sw > 0";
  // FitsFromAnswer reads these twelve columns by position after the keys, so their order must stay
  // in step with it.
  if (b.Run()) {
    for (const char* c :
         {"sw", "mx", "my", "dx", "dy", "cxx", "cxy", "cyy", "xx", "xy", "lo", "hi"}) {
      std::string name = c;
      std::transform(name.begin(), name.end(), name.begin(), ::toupper);
      finals.push_back({name, c});
    }
  } else {
    // Corrected means and central sums: sxx = cxx - dx² / sw removes the effect of the rounded
    // mean.
    const std::string mX = "(mx + dx / sw)", mY = "(my + dy / sw)";
    const std::string sxx = "(cxx - dx * dx / sw)", sxy = "(cxy - dx * dy / sw)",
                      syy = "(cyy - dy * dy / sw)";
    // A smoother never gets here: SummarySql turns it away first. Any other method prints the mean
    // line.
    switch (b.chart.fit) {
      case Chart::FitMethod::kRegression:
        finals = {{"INTERCEPT", mY + " - " + sxy + " / " + sxx + " * " + mX},
                  {"SLOPE", sxy + " / " + sxx},
                  {"RSQ", "CASE WHEN " + syy + " > 0 THEN " + sxy + " / " + sxx + " * (" + sxy +
                              " / " + syy + ") ELSE 0 END"},
                  {"N", "sw"}};
        // A slope needs x to vary; more than two cases keeps R² from a line through just two
        // points.
        having = "sw > 2 AND " + sxx + " > 0";
        break;
      case Chart::FitMethod::kOrigin:
        // Through the origin the slope is xy / xx, and R² is 1 minus the residual sum of squares
        // about that line over syy. syy + sw * mY² is the raw weighted sum of y².
        finals = {{"INTERCEPT", "0"},
                  {"SLOPE", "xy / xx"},
                  {"RSQ", "CASE WHEN " + syy + " > 0 THEN 1 - (" + syy + " + sw * " + mY + " * " +
                              mY + " - xy * xy / xx) / " + syy + " ELSE 0 END"},
                  {"N", "sw"}};
        having = "sw > 1 AND xx > 0";
        break;
      default:
        finals = {{"MEAN", mY}, {"N", "sw"}};
        break;
    }
  }
  // The finals and HAVING refer to the grouped level's aliases g.sw, g.mx and so on.
  const std::string inner = b.Grouped(rows, aggs);
  std::string statement = "SELECT " + b.Keys();
  for (std::size_t i = 0; i < finals.size(); ++i) {
    statement += (i == 0 ? "" : ", ") + finals[i].expr + " AS " + b.D.Id(finals[i].name);
  }
  return statement + "\nFROM (" + inner + ") AS g\nWHERE " + having + b.OrderBy();
}

}  // namespace

SummaryStatements SummarySql(const Chart& chart, const SqlSource& source, Dialect dialect,
                             SqlPurpose purpose) {
  SummaryStatements out;
  // Keys are all grouping roles; scatter fits build their own builders over each pass's keys
  // instead.
  Builder b = MakeBuilder(chart, source, dialect, purpose, chart.GroupingRoles());
  const bool oneStatistic = chart.element == Element::kBar || chart.element == Element::kLine ||
                            chart.element == Element::kArea ||
                            chart.element == Element::kStackBar || chart.element == Element::kPie;
  // A histogram's bins need its groups' ranges first, so only the run form's first (range)
  // statement is written here.
  const bool histogram = chart.element == Element::kHistogram && purpose == SqlPurpose::kRun;
  const bool scatter = chart.element == Element::kScatter;
  // Fit lines give one statement per pass, total first, each with y as the measure and x as
  // `along`.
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
      // Each statement uses only its pass's keys, so the total line groups all cases together.
      out.statements.push_back(
          FitStatement(MakeBuilder(chart, source, dialect, purpose, keys, y, x)));
    }
    out.ok = true;
    return out;
  }
  // A printed histogram, or an element of no listed kind, is turned away with a message.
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
  // A scatter's count needs no measure.
  const RoleVar* measure = scatter ? nullptr : chart.Measure();
  // Rows need the real y for boxes, error bars and histograms, and for a one-statistic chart only
  // when its function reads values of a real variable. A COUNT bar keeps y = 0.0.
  const bool values = (!oneStatistic && !scatter) || (stats::NeedsValues(statistic.function) &&
                                                      measure != nullptr && !measure->builtin);
  // The measure's date kind decides whether its results are dates.
  const data::Temporal temporal =
      values && measure != nullptr ? b.TemporalOf(measure->name) : data::Temporal::kNone;
  if (b.Run()) {
    // What the answer cannot give as the cases would: orders found from the cases, empty
    // categories, error bars over bars, a measure held as text.
    for (const CategoryOrder& o : chart.orders) {
      // The answer has only the groups that hold cases, in value order, so orders found from the
      // cases and shown empty categories cannot be rebuilt.
      if (o.by != CategoryOrder::By::kValues || !o.omitEmpty) {
        out.error = "an order other than by values, or empty categories shown";
        return out;
      }
    }
    // Error bars over bars would need a second statistic the answer does not carry.
    if (chart.errorBars && oneStatistic) {
      out.error = "error bars over the statistic";
      return out;
    }
    // A text measure would not cast to a double in Valid.
    if (values && measure != nullptr) {
      if (IsText(b.Find(measure->name))) {
        out.error = "a measure held as text";
        return out;
      }
    }
  }
  if (oneStatistic && temporal != data::Temporal::kNone) {
    const stats::ValueKind kind = stats::ValueKindOf(statistic.function);
    // Totals and compared values of dates (sums, counts under a cutoff and the like) are rejected;
    // values and differences of dates go on.
    if (kind == stats::ValueKind::kTotal || kind == stats::ValueKind::kCompared) {
      out.error = stats::Header(statistic) + " of a date has no meaning";
      return out;
    }
  }
  // Rows that do not need values get y = 0.0, and their measure is not made a condition by this
  // choice.
  b.measure = values ? measure : nullptr;
  const std::string V = "(" + b.Valid(b.measure) + ") AS v";
  Plan plan;
  // A date's value back as a date for a person; for kestgagv its seconds.
  auto dated = [&](const std::string& e, stats::ValueKind kind) {
    // Run answers keep seconds for kestgagv to convert. Printed ones turn values back into dates,
    // differences into days and squared differences into squared days. An SD of 172800 seconds
    // prints as 2.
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
  };
  // Where a box's value stands: inside the whiskers' reach, an outlier, an extreme.
  auto inside = [](const std::string& y, const std::string& q1 = "q1",
                   const std::string& q3 = "q3") {
    // The whiskers' reach is 1.5 interquartile ranges beyond the quartiles. With q1 = 10 and q3 =
    // 20, values from -5 to 35 are inside.
    return y + " >= " + q1 + " - 1.5 * (" + q3 + " - " + q1 + ") AND " + y + " <= " + q3 +
           " + 1.5 * (" + q3 + " - " + q1 + ")";
  };
  // Beyond three ranges is extreme: with q1 = 10 and q3 = 20, below -20 or above 50.
  auto extreme = [](const std::string& y, const std::string& q1 = "q1",
                    const std::string& q3 = "q3") {
    return "(" + y + " < " + q1 + " - 3 * (" + q3 + " - " + q1 + ") OR " + y + " > " + q3 +
           " + 3 * (" + q3 + " - " + q1 + "))";
  };
  // An outlier lies beyond 1.5 ranges but not beyond 3: with q1 = 10 and q3 = 20, from 35 to 50 or
  // from -20 to -5.
  auto outlier = [&](const std::string& y, const std::string& q1 = "q1",
                     const std::string& q3 = "q3") {
    return "(" + y + " < " + q1 + " - 1.5 * (" + q3 + " - " + q1 + ") OR " + y + " > " + q3 +
           " + 1.5 * (" + q3 + " - " + q1 + ")) AND NOT " + extreme(y, q1, q3);
  };
  std::string statement;
  // A scatter's summary is one count a group, built as for bars.
  if (oneStatistic || scatter) {
    if (!OneStatistic(b, statistic, V, &plan, &out.error, &out.approximation)) return out;
    // Only the statistic's final column is reformatted, by the kind of value the statistic gives.
    plan.finals.back().expr =
        dated(plan.finals.back().expr, stats::ValueKindOf(statistic.function));
  } else if (histogram) {
    // Each group's range, weight, mean and spread: its bins come from them.
    b.Moments(2, V, &plan.rows, &plan.aggs);
    // The columns LO, HI, W, MEAN and M2 are read in this order by HistogramGroups.
    plan.aggs.push_back({"lo", "min(y)"});
    plan.aggs.push_back({"hi", "max(y)"});
    // M2 is the group's central sum of squares; HistogramGroups takes it as it comes, and
    // TableFromHistogram makes a standard deviation of it.
    plan.finals = {{"LO", "lo"}, {"HI", "hi"}, {"W", "sw"}, {"MEAN", "mu"}, {"M2", b.Central(2)}};
  } else if (chart.element == Element::kErrorBar) {
    // The answer's three columns (mean, SD, weight) are read by TableFromAnswer, which makes the
    // bars from them locally.
    b.Moments(2, V, &plan.rows, &plan.aggs);
    plan.finals = {
        {"MEAN", dated("mu", stats::ValueKind::kValue)},
        {"SD", dated("sqrt(" + b.Central(2) + " / (sw - 1))", stats::ValueKind::kDifference)},
        {"N", "sw"}};
    // An SD divides by sw - 1, so single-case groups are left out.
    plan.having = "sw > 1";
  } else {
    // Box: the quartiles, then the whiskers and the cases beyond them.
    std::vector<std::string> windows;
    // The suffixes 1, 2 and 3 keep each quartile's aggregates apart within one grouped level.
    b.Sorted(&plan.aggs);
    b.Percentile(25, "1", &windows, &plan.aggs);
    b.Percentile(50, "2", &windows, &plan.aggs);
    b.Percentile(75, "3", &windows, &plan.aggs);
    plan.having = "sw > 0";
    // On the window path the cases are joined to their group's quartiles and grouped again, so
    // each value can be placed against its group's fences. With no keys, a CROSS JOIN gives the
    // single row of quartiles to every case.
    if (b.D.Windows()) {
      plan.rows = b.CumulativeRows(windows, V);
      // Its sw already has HAVING's bound, and `quartiles` keeps only groups with weight.
      const std::string inner = b.Grouped(plan.rows, plan.aggs);
      // Grouped again (one row a group), so that no engine copies the quartiles' expressions
      // into every case they are compared with.
      const std::string quartiles = "(SELECT " + b.Keys() + "max(" + b.PercentileOf(25, "1") +
                                    ") AS q1, max(" + b.PercentileOf(50, "2") + ") AS q2, max(" +
                                    b.PercentileOf(75, "3") + ") AS q3, max(sw) AS sw\nFROM (" +
                                    inner + ") AS g\nWHERE sw > 0" + b.GroupBy() + ") AS q";
      // The whiskers are the least and greatest values inside the reach, and fall back to the
      // quartiles when none is. The quartiles and sw appear in GROUP BY so that they can be
      // selected beside the aggregates.
      statement = "SELECT " + b.Keys() + dated("q1", stats::ValueKind::kValue) + " AS " +
                  b.D.Id("Q1") + ", " + dated("q2", stats::ValueKind::kValue) + " AS " +
                  b.D.Id("MEDIAN") + ", " + dated("q3", stats::ValueKind::kValue) + " AS " +
                  b.D.Id("Q3") + ",\n  " +
                  dated("COALESCE(min(CASE WHEN " + inside("y") + " THEN y END), q1)",
                        stats::ValueKind::kValue) +
                  " AS " + b.D.Id("WHISKER_LOW") + ",\n  " +
                  dated("COALESCE(max(CASE WHEN " + inside("y") + " THEN y END), q3)",
                        stats::ValueKind::kValue) +
                  " AS " + b.D.Id("WHISKER_HIGH") + ",\n  " + b.D.List(outlier("y")) + " AS " +
                  b.D.Id("OUTLIERS") + ",\n  " + b.D.List(extreme("y")) + " AS " +
                  b.D.Id("EXTREMES") + ", sw AS " + b.D.Id("N") + "\nFROM " + V +
                  (b.K.empty() ? "\nCROSS JOIN " + quartiles
                               : "\nJOIN " + quartiles + " USING (" + b.K + ")") +
                  "\nGROUP BY " + b.Keys() + "q1, q2, q3, sw";
    } else {
      // On ClickHouse all of it is arrays in one grouped level: the sorted xs, the quartiles, and
      // each value's place.
      plan.rows = V;
      plan.aggs.push_back({"q1", b.PercentileOf(25, "1")});
      plan.aggs.push_back({"q2", b.PercentileOf(50, "2")});
      plan.aggs.push_back({"q3", b.PercentileOf(75, "3")});
      // Each value's place, 0 inside the whiskers' reach, 1 an outlier, 2 an extreme: the
      // quartiles stand beside each value, for the lambda.
      plan.aggs.push_back({"place", "arrayMap((e, a, z) -> multiIf(" + extreme("e", "a", "z") +
                                        ", 2, " + inside("e", "a", "z") + ", 0, 1), xs, " +
                                        b.D.Beside("q1", "xs") + ", " + b.D.Beside("q3", "xs") +
                                        ")"});
      // xs is sorted, so the first and last values inside the reach are the whiskers.
      plan.aggs.push_back({"inside", "arrayFilter((e, t) -> t = 0, xs, place)"});
      // Lists the values of one place, joined by blanks as the window path's List does.
      auto joined = [&](int place) {
        return "arrayStringConcat(arrayMap(e -> toString(e), arrayFilter((e, t) -> t = " +
               std::to_string(place) + ", xs, place)), ' ')";
      };
      // The column order matches what TableFromAnswer expects: five numbers, two lists, then the
      // weight.
      plan.finals = {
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
  }
  if (statement.empty()) {
    // Every statement but the window-path box is assembled here from the plan's levels.
    const std::string inner = b.Grouped(plan.rows, plan.aggs, plan.weight);
    statement = "SELECT " + b.Keys();
    for (std::size_t i = 0; i < plan.finals.size(); ++i) {
      statement +=
          (i == 0 ? "" : ", ") + plan.finals[i].expr + " AS " + b.D.Id(plan.finals[i].name);
    }
    statement += "\nFROM (" + inner + ") AS g\nWHERE " + plan.having;
  }
  // ORDER BY puts the groups in their values' order, ascending unless an order by values descends.
  out.statements.push_back(statement + b.OrderBy());
  out.ok = true;
  return out;
}

std::optional<std::string> KeyCellOf(const SqlSource& source, std::string_view variable,
                                     const std::string& value) {
  // Converts as TableFromAnswer does, for callers holding a raw key answer.
  return KeyCell(FindColumn(source, variable), value);
}

TableResult TableFromAnswer(const Chart& chart, const SqlSource& source, const SqlAnswer& answer) {
  // Writes the answer into the CSV a local summary would give and reads it with TableFromSummary,
  // so key order and column kinds are settled in one place.
  TableResult out;
  // These must be the keys SummarySql grouped by, in the same order, since the answer is read by
  // position.
  const std::vector<const RoleVar*> keys = chart.GroupingRoles();
  const bool scatter = chart.element == Element::kScatter;
  const RoleVar* measure = scatter ? nullptr : chart.Measure();
  const stats::Summary statistic =
      scatter ? stats::Summary{stats::Function::kBuiltinCount, 0, 0} : chart.Statistic();
  // This must agree with SummarySql's `values` for boxes and error bars; the answer has no
  // histogram or scatter forms of other widths.
  const bool values =
      chart.element == Element::kBox || chart.element == Element::kErrorBar ||
      (stats::NeedsValues(statistic.function) && measure != nullptr && !measure->builtin);
  const SqlColumn* m = values && measure != nullptr ? FindColumn(source, measure->name) : nullptr;
  // Value cells are written as dates when the measure was a date.
  const Cells cells{m != nullptr ? m->temporal : data::Temporal::kNone};
  Table t;
  for (const RoleVar* k : keys) t.header.push_back(k->name);
  // `width` is the number of value columns each answer row carries after its keys.
  std::size_t width = 1;
  if (chart.element == Element::kBox) {
    for (const char* h :
         {"Q1", "MEDIAN", "Q3", "WHISKER_LOW", "WHISKER_HIGH", "OUTLIERS", "EXTREMES", "N"}) {
      t.header.push_back(h);
    }
    width = 8;
  } else if (chart.element == Element::kErrorBar) {
    for (const char* h : {"MEAN", "LOW", "HIGH"}) t.header.push_back(h);
    // The header names what the table shows (mean and bounds), not the three columns the engine
    // answers.
    width = 3;  // the engine's mean, standard deviation and weight
  } else {
    t.header.push_back(stats::Header(statistic));
  }
  auto number = [&](const std::optional<std::string>& cell, double* v) {
    return cell && data::ParseNumber(*cell, v);
  };
  for (const auto& row : answer) {
    // A row of another width means the answer and the statement are out of step, and the whole
    // read fails.
    if (row.size() != keys.size() + width) {
      out.error = "the engine answered " + std::to_string(row.size()) + " columns where " +
                  std::to_string(keys.size() + width) + " were asked for";
      return out;
    }
    std::vector<std::string> line;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      // A null key cell stops the key loop, and the shorter line makes the row be dropped below.
      if (!row[k]) break;
      std::optional<std::string> cell = KeyCell(FindColumn(source, keys[k]->name), *row[k]);
      if (!cell) {
        out.error = "the engine answered \"" + *row[k] + "\" for a number";
        return out;
      }
      line.push_back(std::move(*cell));
    }
    // The row is skipped without error.
    if (line.size() < keys.size()) continue;
    std::vector<double> v(width, 0);
    bool defined = true;
    for (std::size_t i = 0; i < width; ++i) {
      // The outlier and extreme columns are blank-joined lists, not numbers, and are split below.
      if (chart.element == Element::kBox && (i == 5 || i == 6)) continue;  // the lists
      defined = defined && number(row[keys.size() + i], &v[i]);
    }
    // Any missing or unparsable number drops the whole group.
    if (!defined) continue;  // undefined for the group, as a variance of one case
    if (chart.element == Element::kBox) {
      for (std::size_t i = 0; i < 5; ++i) line.push_back(cells.Value(v[i]));
      for (std::size_t i = 5; i < 7; ++i) {
        std::vector<double> list;
        const std::string text = row[keys.size() + i].value_or("");
        // Runs of blanks give empty pieces, which are skipped; pieces that do not parse are
        // dropped.
        for (std::size_t at = 0; at < text.size();) {
          std::size_t end = text.find(' ', at);
          if (end == std::string::npos) end = text.size();
          double x = 0;
          if (end > at && data::ParseNumber(text.substr(at, end - at), &x)) list.push_back(x);
          at = end + 1;
        }
        line.push_back(cells.List(list));
      }
      // N is the case weight, never a date.
      line.push_back(Num(v[7]));
    } else if (chart.element == Element::kErrorBar) {
      // v holds mean, standard deviation and weight, and ErrorBarFrom makes the chart's kind and
      // level of bar from them.
      const stats::ErrorBar e =
          stats::ErrorBarFrom(v[0], v[1], v[2], chart.errorKind, chart.errorLevel);
      for (double x : {e.centre, e.low, e.high}) line.push_back(cells.Value(x));
    } else {
      line.push_back(cells.Of(stats::ValueKindOf(statistic.function), v[0]));
    }
    t.rows.push_back(std::move(line));
  }
  // The rebuilt table replaces `out`, error included.
  out = TableFromSummary(chart, ToCsv(t));
  if (!out.ok) return out;
  // The value columns hold dates where the local table's do.
  Table& r = out.table;
  // TableFromSummary found the key columns' kinds from their text; the value columns' kinds are
  // set from the measure instead.
  r.temporal.resize(keys.size());
  for (std::size_t i = keys.size(); i < r.header.size(); ++i) {
    data::Temporal kind = cells.temporal;
    // The box's last column is N, never a date.
    if (chart.element == Element::kBox && i == r.header.size() - 1) kind = data::Temporal::kNone;
    // One-statistic columns are dates, durations or plain numbers by the statistic's kind of
    // value.
    if (chart.element != Element::kBox && chart.element != Element::kErrorBar) {
      kind = cells.ColumnOf(stats::ValueKindOf(statistic.function));
    }
    r.temporal.push_back(kind);
  }
  return out;
}

bool FitsFromAnswer(const Chart& chart, const SqlSource& source,
                    const std::vector<SqlAnswer>& answers, std::vector<FitSums>* out,
                    std::string* error) {
  // There is one answer a pass, in FitPasses' order, and the statements were written in that
  // order.
  const auto passes = FitPasses(chart);  // each statement's keys
  if (answers.size() != passes.size()) {
    *error = "the engine answered " + std::to_string(answers.size()) + " statements where " +
             std::to_string(passes.size()) + " were sent";
    return false;
  }
  for (std::size_t a = 0; a < answers.size(); ++a) {
    const std::vector<const RoleVar*>& sub = passes[a];
    // Each row is the pass's keys and then the twelve sums, in FitStatement's order.
    const std::size_t nk = sub.size();
    for (const auto& row : answers[a]) {
      if (row.size() != nk + 12) {
        *error = "the engine answered a fit's sums of another shape";
        return false;
      }
      FitSums f;
      // A pass without keys is the total line.
      f.total = nk == 0;
      bool keyed = true;
      for (std::size_t k = 0; k < nk; ++k) {
        std::optional<std::string> cell =
            row[k] ? KeyCell(FindColumn(source, sub[k]->name), *row[k]) : std::nullopt;
        // A key that does not convert makes the row be skipped, as a row with a missing sum is.
        keyed = keyed && cell.has_value();
        f.keys.push_back(cell.value_or(""));
      }
      double v[12];
      bool numbers = keyed;
      for (std::size_t i = 0; i < 12 && numbers; ++i) {
        numbers = row[nk + i] && data::ParseNumber(*row[nk + i], &v[i]);
      }
      if (!numbers) continue;
      // The means as the window (or the sums) gave them, corrected by the deviations' sums.
      const double n = v[0], dx = v[3], dy = v[4];
      // A window mean of 2.0000001 with dx = -0.0000003 over n = 3 corrects to meanX = 2. The same
      // deviations correct sxx, sxy and syy.
      stats::PairMoments& m = f.moments;
      m.n = n;
      m.meanX = v[1] + dx / n;
      m.meanY = v[2] + dy / n;
      m.sxx = v[5] - dx * dx / n;
      m.sxy = v[6] - dx * dy / n;
      m.syy = v[7] - dy * dy / n;
      m.sumXX = v[8];
      m.sumXY = v[9];
      f.lo = v[10];
      f.hi = v[11];
      out->push_back(std::move(f));
    }
  }
  return true;
}

TableResult TableFromFits(const Chart& chart, const SqlSource& source,
                          const std::vector<FitSums>& fits) {
  // Builds the fit table directly: its rows are lines worked out here, not cells the engine gave.
  TableResult out;
  // The key columns are all subgroup roles, even for total lines, so total and subgroup rows share
  // one header.
  const std::vector<const RoleVar*> sub = FitRoles(chart);
  Table& t = out.table;
  const RoleVar* y = chart.Role("Y");
  const SqlColumn* yc = y != nullptr ? FindColumn(source, y->name) : nullptr;
  const Cells yCells{yc != nullptr ? yc->temporal : data::Temporal::kNone};
  // Each key column's date kind comes from its source column.
  for (const RoleVar* k : sub) {
    t.header.push_back(k->name);
    const SqlColumn* c = FindColumn(source, k->name);
    KeyColumn column;
    column.variable = k->name;
    column.temporal = c != nullptr ? c->temporal : data::Temporal::kNone;
    t.keys.push_back(std::move(column));
    t.temporal.push_back(t.keys.back().temporal);
  }
  const bool regression =
      chart.fit == Chart::FitMethod::kRegression || chart.fit == Chart::FitMethod::kOrigin;
  if (regression) {
    for (const char* h : {"INTERCEPT", "SLOPE", "RSQ", "N"}) t.header.push_back(h);
  } else {
    for (const char* h : {"MEAN", "N"}) t.header.push_back(h);
  }
  // Only a mean line's MEAN column takes y's date kind; intercepts, slopes and R² stay plain
  // numbers.
  t.temporal.resize(t.header.size(), data::Temporal::kNone);
  if (!regression) t.temporal[sub.size()] = yCells.temporal;
  for (const FitSums& f : fits) {
    // A total line's key cells are blank.
    std::vector<std::string> cells = f.total ? std::vector<std::string>(sub.size()) : f.keys;
    if (!f.total) {
      for (std::size_t k = 0; k < sub.size(); ++k) {
        std::vector<std::string>& levels = t.keys[k].levels;
        // Levels are kept in order of first appearance among the lines, with empty labels.
        if (std::find(levels.begin(), levels.end(), f.keys[k]) == levels.end()) {
          levels.push_back(f.keys[k]);
          t.keys[k].labels.push_back("");
        }
      }
    }
    if (regression) {
      // FitOf gives no line when the sums do not define one, and that group gets no row.
      const auto line = stats::FitOf(f.moments, chart.fit == Chart::FitMethod::kRegression);
      if (!line) continue;
      for (double v : {line->intercept, line->slope, line->rSquared, line->n}) {
        cells.push_back(Num(v));
      }
    } else {
      // A mean line needs positive weight.
      if (f.moments.n <= 0) continue;
      cells.push_back(yCells.Value(f.moments.meanY));
      cells.push_back(Num(f.moments.n));
    }
    t.rows.push_back(std::move(cells));
  }
  out.ok = true;
  return out;
}

namespace {

// A scatter's builder: its points' x and y, its groups' keys.
Builder ScatterBuilder(const Chart& chart, const SqlSource& source, Dialect dialect) {
  // Y is the measure and X1 runs along, so each valid case has both x and y.
  return MakeBuilder(chart, source, dialect, SqlPurpose::kRun, chart.GroupingRoles(),
                     chart.Role("Y"), chart.Role("X1"));
}

bool HasPairs(const Chart& chart, SummaryStatements* out) {
  // Density needs a scatter with real variables on X1 and Y.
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

SummaryStatements ScatterRangeSql(const Chart& chart, const SqlSource& source, Dialect dialect) {
  // Asks for one row over all valid cases, ignoring groups: the extremes ScatterDensitySql takes
  // as its range.
  SummaryStatements out;
  if (!HasPairs(chart, &out)) return out;
  const Builder b = ScatterBuilder(chart, source, dialect);
  // Valid drops cases missing any role, so the range covers only the points that are drawn.
  out.statements.push_back("SELECT count(*) AS " + b.D.Id("N") + ", min(x) AS " + b.D.Id("XMIN") +
                           ", max(x) AS " + b.D.Id("XMAX") + ", min(y) AS " + b.D.Id("YMIN") +
                           ", max(y) AS " + b.D.Id("YMAX") + "\nFROM (" + b.Valid(b.measure) +
                           ") AS v");
  out.ok = true;
  return out;
}

SummaryStatements ScatterDensitySql(const Chart& chart, const SqlSource& source, Dialect dialect,
                                    const std::array<double, 4>& range) {
  // `range` is XMIN, XMAX, YMIN, YMAX as ScatterRangeSql answered them.
  SummaryStatements out;
  if (!HasPairs(chart, &out)) return out;
  const Builder b = ScatterBuilder(chart, source, dialect);
  const auto [xmin, xmax, ymin, ymax] = range;
  // The bin of a value as the cases find it: whole widths from the least, the greatest in the
  // last.
  auto binOf = [&](const char* v, double lo, double hi) {
    // A value at the upper end would fall one bin past the last, and least() keeps it in the last
    // one. A range of zero width uses a width of 1, so every value lands in bin 0.
    const double width = hi > lo ? (hi - lo) / kDensityBins : 1;
    return "least(floor((" + std::string(v) + " - (" + Literal(lo) + ")) / " + Literal(width) +
           "), " + std::to_string(kDensityBins - 1) + ")";
  };
  // Each group gets a count per occupied bin pair; empty bins are simply absent.
  out.statements.push_back("SELECT " + b.Keys() + "bin_x, bin_y, count(*) AS n\nFROM (SELECT " +
                           b.Keys() + binOf("x", xmin, xmax) + " AS bin_x, " +
                           binOf("y", ymin, ymax) + " AS bin_y\n  FROM (" + b.Valid(b.measure) +
                           ") AS v) AS b\nGROUP BY " + b.Keys() + "bin_x, bin_y");
  out.ok = true;
  return out;
}

SummaryStatements MapKeysSql(const std::string& key, const SqlSource& source, Dialect dialect) {
  // A bar chart of counts by the key: the answer is each distinct key value with its case count.
  Chart keys;
  keys.element = Element::kBar;
  // The key is categorical, not built in.
  keys.roles.push_back({"X1", key, true});
  return SummarySql(keys, source, dialect, SqlPurpose::kRun);
}

SummaryStatements MapThemeSql(const MapTheme& theme, const std::string& key,
                              const std::vector<std::string>& texts,
                              const std::vector<std::string>& places, const SqlSource& source,
                              Dialect dialect, SqlPurpose purpose) {
  SummaryStatements out;
  // Only one variable (or none, for counts) can be a theme here.
  if (theme.vars.size() > 1) {
    out.error = "a theme of several variables";
    return out;
  }
  const std::string var = theme.vars.empty() ? std::string() : theme.vars.front();
  const SqlColumn* v = var.empty() ? nullptr : FindColumn(source, var);
  // The theme's variable must be a plain number: no categories, texts or dates.
  if (v != nullptr && (!v->number || v->temporal != data::Temporal::kNone)) {
    out.error = "a theme of a categorical or date variable";
    return out;
  }
  const SqlColumn* k = FindColumn(source, key);
  // Dates are refused as keys, and so is a key the source does not list.
  if (k == nullptr || k->temporal != data::Temporal::kNone) {
    out.error = "a key of dates";
    return out;
  }
  // Each case's place from its key's value, as matched here.
  const Dialect_ D{dialect};
  // The pairs of a key's value and its place, looked up by hash, not tried in turn: a county
  // map has thousands.
  const bool named = purpose == SqlPurpose::kPrint;
  // Three lists are built in step: the key literals and place values for ClickHouse's transform,
  // and the pairs for a VALUES or UNNEST join.
  std::string keys, placed_, pairs;
  for (std::size_t i = 0; i < texts.size() && i < places.size(); ++i) {
    // An empty place, or one starting with '-', marks a key with no feature, and it is left out,
    // so its cases drop out of the summary.
    if (places[i].empty() || places[i].front() == '-') continue;
    double number = 0;
    std::string literal = D.String(texts[i]);
    // For a numeric key the text must parse as a number, and keys that do not are skipped.
    if (!IsText(k)) {
      if (!data::ParseNumber(texts[i], &number)) continue;
      literal = Literal(number);
    }
    // Printed places are quoted strings; run places go in as written, as the numbers the _place
    // column holds.
    const std::string at = named ? D.String(places[i]) : places[i];
    keys += (keys.empty() ? "" : ", ") + literal;
    placed_ += (placed_.empty() ? "" : ", ") + at;
    // BigQuery has no VALUES table: an array of pairs instead.
    pairs += std::string(pairs.empty() ? "" : ", ") +
             (D.d == Dialect::kBigquery ? "STRUCT(" + literal + " AS k, " + at + " AS p)"
                                        : "(" + literal + ", " + at + ")");
  }
  // `id` is the key column on the source's rows, aliased t.
  const std::string id = "t." + D.Id(k->column);
  const std::string table = D.Table(source.table) + " AS t";
  SqlSource placed = source;
  // With no pairs, an always-false WHERE still gives the source's columns plus _place, so the
  // summary has no rows rather than a broken statement.
  if (pairs.empty()) {
    placed.from = "(SELECT t.*, " + std::string(named ? "''" : "0") + " AS " + D.Id("_place") +
                  " FROM " + table + " WHERE 1 = 0) AS p";
  } else if (D.d == Dialect::kClickhouse) {
    // A numeric key is compared as a double so that it meets the double literals in `keys`.
    const std::string value = IsText(k) ? "assumeNotNull(" + id + ")" : D.Double(id);
    const std::string none = named ? "''" : "toInt64(-1)";
    // transform maps each key to its place, with `none` for keys not listed and for nulls. nullIf
    // then turns `none` into NULL, and Valid drops those cases with X1's IS NOT NULL.
    placed.from = "(SELECT t.*, nullIf(if(isNull(" + id + "), " + none + ", transform(" + value +
                  ", [" + keys + "], CAST([" + placed_ + "] AS Array(" +
                  (named ? "String" : "Int64") + ")), " + none + ")), " + none + ") AS " +
                  D.Id("_place") + " FROM " + table + ") AS p";
  } else {
    // Other dialects use an inner join, so cases whose key has no place are left out.
    const std::string lookup = D.d == Dialect::kBigquery ? "UNNEST([" + pairs + "]) AS m"
                                                         : "(VALUES " + pairs + ") AS m(k, p)";
    placed.from = "(SELECT t.*, m.p AS " + D.Id("_place") + " FROM " + table + "\n  JOIN " +
                  lookup + " ON " + (IsText(k) ? id : D.Double(id)) + " = m.k) AS p";
  }
  // _place is numeric for run and text for print, matching the literals written above.
  placed.columns.push_back({"_place", "_place", !named, data::Temporal::kNone});
  // The theme as a chart of one statistic by place and category.
  Chart chart;
  // Each place's statistic is a bar chart of one statistic by _place, coloured by the theme's BY
  // variable.
  chart.element = Element::kBar;
  chart.summary = theme.summary;
  chart.roles.push_back({"X1", "_place", true});
  if (!theme.by.empty()) chart.roles.push_back({"COLOR", theme.by, true});
  // Counts count the cases of a place whether the variable holds a value or not.
  if (v != nullptr && stats::NeedsValues(theme.summary.function)) {
    chart.roles.push_back({"Y", var, false});
  }
  // The chart's summary becomes the statistic SummarySql computes per place.
  return SummarySql(chart, placed, dialect, purpose);
}

namespace {

// Each group's line is drawn at this many evenly spaced x values from its least to its greatest.
constexpr int kSmoothPoints = 50;  // as stats::Smooth draws a line

// A smoother's group as its spread statement answered it, with its bandwidth worked out.
struct SmoothGroup {
  // The keys are kept as the engine's raw cells, so SmootherLines can match them against the sums
  // answer.
  std::vector<std::optional<std::string>> keys;  // as answered
  // w is the group's weight, lo and hi its x range, and h its kernel bandwidth.
  double w = 0, lo = 0, hi = 0, h = 1;
};

bool SmoothGroups(const Chart& chart, const std::vector<SqlAnswer>& spreads,
                  std::vector<std::vector<SmoothGroup>>* out, std::string* error) {
  // There is one spread answer a pass, in FitPasses' order.
  const auto passes = FitPasses(chart);
  if (spreads.size() != passes.size()) {
    *error = "the engine answered a smoother's spreads of another shape";
    return false;
  }
  for (std::size_t a = 0; a < passes.size(); ++a) {
    const std::size_t nk = passes[a].size();
    std::vector<SmoothGroup> groups;
    for (const auto& row : spreads[a]) {
      // A row is the keys, then sw, mu, dmu, cm2, lo, hi, q1 and q3 as SmootherSpreadSql selects
      // them.
      if (row.size() != nk + 8) {
        *error = "the engine answered a smoother's spreads of another shape";
        return false;
      }
      double v[8];
      bool numbers = true;
      for (std::size_t i = 0; i < 8 && numbers; ++i) {
        numbers = row[nk + i] && data::ParseNumber(*row[nk + i], &v[i]);
      }
      // A group with any missing number gets no line.
      if (!numbers) continue;
      SmoothGroup g;
      // The pass's key cells are kept as they came.
      g.keys.assign(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(nk));
      // Weight, window mean and the deviations' sum, central sum of squares, range, quartiles.
      const double w = v[0], dmu = v[2], m2 = v[3] - dmu * dmu / w;
      // The central sum is corrected by the deviations' sum as in the fits, and a group of one
      // weight or less gets an SD of 0.
      const double sd = w > 1 ? std::sqrt(std::max(0.0, m2) / (w - 1)) : 0;
      const double iqr = v[7] - v[6];
      // The spread is the lesser of SD and IQR / 1.34; without an IQR it is the SD, and a zero
      // spread becomes 1.
      double spread = iqr > 0 ? std::min(sd, iqr / 1.34) : sd;
      if (spread <= 0) spread = 1;
      g.w = w;
      g.lo = v[4];
      g.hi = v[5];
      // h = bandwidth × 0.9 × spread × w^-0.2: w = 32 and a spread of 2 give h = 0.9 × 2 × 0.5 =
      // 0.9 at bandwidth 1. The bandwidth is kept at least 1e-6.
      g.h = std::max(chart.bandwidth, 1e-6) * 0.9 * spread * std::pow(w, -0.2);
      groups.push_back(std::move(g));
    }
    out->push_back(std::move(groups));
  }
  return true;
}

}  // namespace

SummaryStatements SmootherSpreadSql(const Chart& chart, const SqlSource& source, Dialect dialect) {
  // The first of the smoother's two statements: each group's spread of x, answered before the
  // kernel sums can be written.
  SummaryStatements out;
  const RoleVar* x = chart.Role("X1");
  const RoleVar* y = chart.Role("Y");
  // Combined sets are refused as well, since Valid would not lay them out.
  if (chart.element != Element::kScatter || x == nullptr || y == nullptr || x->builtin ||
      y->builtin || !chart.combined.empty()) {
    out.error = "a smoother needs variables on X1 and Y";
    return out;
  }
  for (const auto& keys : FitPasses(chart)) {
    // The values of x as the rows' y, for the percentiles' forms.
    const Builder b = MakeBuilder(chart, source, dialect, SqlPurpose::kRun, keys, x, nullptr);
    // x is the measure here so that Sorted, Percentile and Moments work on x's values as y.
    const std::string V = "(" + b.Valid(b.measure) + ") AS v";
    std::vector<std::string> windows;
    std::vector<Agg> aggs;
    b.Sorted(&aggs);
    b.Percentile(25, "1", &windows, &aggs);
    b.Percentile(75, "3", &windows, &aggs);
    std::string rows = V;
    // The mean's window is added as one more window column beside the cumulative weight.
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
    // The answer's columns are in the order SmoothGroups reads them.
    out.statements.push_back("SELECT " + b.Keys() + "sw, mu, dmu, cm2, lo, hi, " +
                             b.PercentileOf(25, "1") + " AS q1, " + b.PercentileOf(75, "3") +
                             " AS q3\nFROM (" + inner + ") AS g\nWHERE sw > 0" + b.OrderBy());
  }
  out.ok = true;
  return out;
}

// The second statement, one a pass: for each group, kernel-weighted sums at each of the line's
// points. It is built from the spread answers, so those must come from SmootherSpreadSql for the
// same chart.
SummaryStatements SmootherSumsSql(const Chart& chart, const SqlSource& source, Dialect dialect,
                                  const std::vector<SqlAnswer>& spreads) {
  SummaryStatements out;
  std::vector<std::vector<SmoothGroup>> groups;
  // The spreads are worked into groups exactly as SmootherLines will work them, so both sides
  // agree on ranges and bandwidths.
  if (!SmoothGroups(chart, spreads, &groups, &out.error)) return out;
  // As in the spread statements, the passes come in FitPasses' order.
  const auto passes = FitPasses(chart);
  for (std::size_t a = 0; a < passes.size(); ++a) {
    const Builder b = MakeBuilder(chart, source, dialect, SqlPurpose::kRun, passes[a],
                                  chart.Role("Y"), chart.Role("X1"));
    // Each case's group's range and bandwidth.
    // As doubles: an integer literal would make PostgreSQL count in integers (or numerics).
    auto constant = [&](auto value) {
      // A single group without keys gets a plain literal; otherwise a CASE picks the group's value
      // by matching its keys.
      if (groups[a].size() == 1 && b.keys.empty()) {
        return b.D.Double(Literal(value(groups[a].front())));
      }
      std::string e = "CASE";
      for (const SmoothGroup& g : groups[a]) {
        const std::string match = b.MatchOf(g.keys);
        e += " WHEN " + (match.empty() ? std::string("1 = 1") : match) + " THEN " +
             b.D.Double(Literal(value(g)));
      }
      return e + " END";
    };
    // A pass with no groups still gets a statement that answers no rows, so answers stay one a
    // pass.
    if (groups[a].empty()) {
      out.statements.push_back("SELECT 1 WHERE 1 = 0");
      continue;
    }
    // last = 49: point p sits at glo + (ghi - glo) × p / 49, from the least x to the greatest.
    const std::string last = std::to_string(kSmoothPoints - 1);
    std::string deviations, kernels, sums;
    for (int p = 0; p < kSmoothPoints; ++p) {
      const std::string P = std::to_string(p);
      // d_p is a case's distance from point p, in x units.
      deviations += ", x - (glo + (ghi - glo) * " + P + " / " + last + ") AS d" + P;
      // u is the distance in bandwidths, and the kernel weighs the case by it.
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
      // k_p is the kernel weight times the case weight.
      kernels += ", d" + P + ", " + k + " * w AS k" + P;
      // These are the sums of a local linear fit at point p: s0, s1 and s2 are the weighted
      // moments of d, and t0 and t1 the weighted sums of y and d·y.
      for (const auto& [name, e] : std::initializer_list<std::pair<const char*, std::string>>{
               {"s0_", "k" + P},
               {"s1_", "k" + P + " * d" + P},
               {"s2_", "k" + P + " * d" + P + " * d" + P},
               {"t0_", "k" + P + " * y"},
               {"t1_", "k" + P + " * d" + P + " * y"}}) {
        sums += ", sum(" + e + ") AS " + name + P;
      }
    }
    // The innermost level puts each case's group range and bandwidth beside it.
    const std::string ranged = "SELECT " + b.Keys() + "x, y, w, " +
                               constant([](const SmoothGroup& g) { return g.lo; }) + " AS glo, " +
                               constant([](const SmoothGroup& g) { return g.hi; }) + " AS ghi, " +
                               constant([](const SmoothGroup& g) { return g.h; }) +
                               " AS gh\n  FROM (" + b.Valid(b.measure) + ") AS v";
    // Each level computed once: PostgreSQL would otherwise copy a level's expressions into
    // every use of them above (OFFSET 0 keeps a subquery whole).
    const std::string once = b.D.d == Dialect::kPostgresql ? " OFFSET 0" : "";
    // The levels run ranged → deviations → kernels → sums, grouped by keys. A row is keys, n, then
    // five sums for each of the 50 points.
    out.statements.push_back("SELECT " + b.Keys() + "count(*) AS n" + sums + "\nFROM (SELECT " +
                             b.Keys() + "y" + kernels + "\nFROM (SELECT " + b.Keys() + "y, w, gh" +
                             deviations + "\nFROM (" + ranged + once + ") AS r" + once + ") AS d" +
                             once + ") AS k" + b.GroupBy());
  }
  out.ok = true;
  return out;
}

// Finishes each group's smoothed line from the spreads and the kernel sums, in the passes' order.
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
      // Groups weighing under 2 get no line.
      if (g.w < 2) continue;  // a line needs two cases
      // A sums row belongs to a group when its width fits and its leading cells equal the group's
      // raw key cells.
      const auto row = std::find_if(sums[a].begin(), sums[a].end(), [&](const auto& r) {
        return r.size() == nk + 1 + 5 * kSmoothPoints &&
               std::equal(g.keys.begin(), g.keys.end(), r.begin());
      });
      if (row == sums[a].end()) continue;
      FitSums f;
      f.total = nk == 0;
      // A total line has no keys; a subgroup's keys are converted as the other tables' are.
      for (std::size_t k = 0; k < nk; ++k) {
        f.keys.push_back(
            KeyCell(FindColumn(source, passes[a][k]->name), g.keys[k].value_or("")).value_or(""));
      }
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
        if (!numbers || s0 <= 0) continue;
        // The point's x, as the statement placed it.
        const double x0 = g.lo + (g.hi - g.lo) * p / (kSmoothPoints - 1);
        // The local linear estimate is (s2·t0 − s1·t1) / det. When det is close to 0 (all weight
        // at one distance) the kernel-weighted mean t0 / s0 is used instead. For example s0 = 2,
        // s1 = 0, s2 = 1, t0 = 4, t1 = 1 give det = 2 and 4 / 2 = 2.
        const double det = s0 * s2 - s1 * s1;
        // A point whose sums are missing or whose weight is not positive is left out of the line.
        f.line.emplace_back(x0, det > 1e-12 * s0 * s2 ? (s2 * t0 - s1 * t1) / det : t0 / s0);
      }
      out->push_back(std::move(f));
    }
  }
  return true;
}

namespace {

// A histogram's groups as the engine answered their ranges, and the bins each gets, worked out
// as SummaryTable works them out from the cases.
struct HistogramGroup {
  // The key cells as the range statement answered them, matched later against the bins answer.
  std::vector<std::optional<std::string>> keys;  // as answered
  // The group's x range, total weight, mean and central sum of squares, from the LO, HI, W, MEAN
  // and M2 columns.
  double lo = 0, hi = 0, total = 0, mean = 0, m2 = 0;
  // The bins this group's values are counted in.
  stats::BinGrid grid;
};

// Reads the range answer into groups and gives each a grid. A wrong width or any missing number
// fails the whole read, unlike most other readers here.
bool HistogramGroups(const Chart& chart, const SqlSource& source, const SqlAnswer& ranges,
                     std::vector<HistogramGroup>* out, std::string* error) {
  // These keys must match SummarySql's histogram statement, which grouped by the same roles.
  const std::size_t nk = chart.GroupingRoles().size();
  for (const auto& row : ranges) {
    if (row.size() != nk + 5) {
      *error = "the engine answered a range of another shape";
      return false;
    }
    HistogramGroup g;
    g.keys.assign(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(nk));
    // The five numbers are taken in the order the range statement selects them.
    double* at[] = {&g.lo, &g.hi, &g.total, &g.mean, &g.m2};
    for (std::size_t i = 0; i < 5; ++i) {
      if (!row[nk + i] || !data::ParseNumber(*row[nk + i], at[i])) {
        *error = "the engine answered no number for a group's range";
        return false;
      }
    }
    out->push_back(std::move(g));
  }
  // With no groups there is nothing to bin.
  if (out->empty()) return true;
  const RoleVar* measure = chart.Measure();
  const SqlColumn* m = measure != nullptr ? FindColumn(source, measure->name) : nullptr;
  const data::Temporal temporal = m != nullptr ? m->temporal : data::Temporal::kNone;
  // The overall range and weight span all groups and are used for the shared grid and calendar
  // edges.
  double lo = out->front().lo, hi = out->front().hi, total = 0;
  for (const HistogramGroup& g : *out) {
    lo = std::min(lo, g.lo);
    hi = std::max(hi, g.hi);
    total += g.total;
  }
  stats::BinRule rule = chart.bins;
  if (temporal != data::Temporal::kNone) {
    // A width given in days becomes seconds for a date measure; automatic bins become calendar
    // edges over the whole range.
    if (rule.mode == stats::BinRule::Mode::kWidth) {
      rule.width *= data::kSecondsPerDay;
    } else if (rule.mode == stats::BinRule::Mode::kAuto) {
      rule.mode = stats::BinRule::Mode::kEdges;
      rule.edges = data::CalendarEdges(lo, hi, data::CalendarStepFor(lo, hi));
    }
  }
  // Groups share one grid, made over all their cases, so that their bars stand on the same
  // edges and stack.
  if (out->size() > 1 && rule.mode != stats::BinRule::Mode::kEdges) {
    // The grid over all cases sets a fixed width and start that every group then uses, unless
    // there are fewer than two edges.
    const stats::BinGrid all = stats::GridOf(lo, hi, total, rule);
    if (all.edges.size() >= 2) {
      rule.mode = stats::BinRule::Mode::kWidth;
      rule.width = all.edges[1] - all.edges[0];
      rule.start = all.edges[0];
    }
  }
  // Each group's grid is built with the shared rule, but from its own range and weight.
  for (HistogramGroup& g : *out) g.grid = stats::GridOf(g.lo, g.hi, g.total, rule);
  return true;
}

}  // namespace

// The histogram's second statement: each case's bin by its group's grid, and the weight in each
// bin.
SummaryStatements HistogramBinsSql(const Chart& chart, const SqlSource& source, Dialect dialect,
                                   const SqlAnswer& ranges) {
  SummaryStatements out;
  std::vector<HistogramGroup> groups;
  if (!HistogramGroups(chart, source, ranges, &groups, &out.error)) return out;
  const Builder b =
      MakeBuilder(chart, source, dialect, SqlPurpose::kRun, chart.GroupingRoles(), chart.Measure());
  // The bin of a value in one group's grid, as BinGrid::BinOf finds it.
  auto binOf = [&](const stats::BinGrid& grid) {
    // A grid of explicit edges (width 0) is a CASE over its inner edges; a value past the last
    // edge goes to the last bin.
    if (grid.width == 0) {
      std::string e = "CASE";
      for (int i = 1; i < grid.count; ++i) {
        e += " WHEN y < " + Literal(grid.edges[i]) + " THEN " + std::to_string(i - 1);
      }
      return e + " ELSE " + std::to_string(grid.count - 1) + " END";
    }
    // For even widths, with first = 0, width = 10 and count = 5: y = 47 gives bin 4, y = 55 is
    // held to 4, and y = -3 is held to 0.
    return "least(greatest(floor((y - " + Literal(grid.first) + ") / " + Literal(grid.width) +
           "), 0), " + std::to_string(grid.count - 1) + ")";
  };
  std::string bin;
  // One group needs no CASE, and no groups puts every case in bin 0.
  if (groups.size() <= 1) {
    bin = groups.empty() ? "0" : binOf(groups.front().grid);
  } else {
    // Several groups: the matching group's bin formula is chosen by its key cells.
    bin = "CASE";
    for (const HistogramGroup& g : groups) {
      bin += " WHEN " + b.MatchOf(g.keys) + " THEN " + binOf(g.grid);
    }
    bin += " END";
  }
  std::string columns = b.Keys() + "y, w";
  // The answer is keys, bin and weight, as TableFromHistogram reads it.
  out.statements.push_back("SELECT " + b.Keys() + "bin, sum(w) AS n\nFROM (SELECT " + columns +
                           ", " + bin + " AS bin\n  FROM (" + b.Valid(b.measure) +
                           ") AS v) AS b\nGROUP BY " + b.Keys() + "bin");
  out.ok = true;
  return out;
}

// Builds the histogram table: one row a bin for each group, with its low and high edges and its
// weight, plus cumulative and normal columns when the chart asks for them.
TableResult TableFromHistogram(const Chart& chart, const SqlSource& source, const SqlAnswer& ranges,
                               const SqlAnswer& bins) {
  TableResult out;
  std::vector<HistogramGroup> groups;
  if (!HistogramGroups(chart, source, ranges, &groups, &out.error)) return out;
  const std::vector<const RoleVar*> keys = chart.GroupingRoles();
  const std::size_t nk = keys.size();
  const RoleVar* measure = chart.Measure();
  data::Temporal temporal = data::Temporal::kNone;
  if (const SqlColumn* c = measure ? FindColumn(source, measure->name) : nullptr) {
    temporal = c->temporal;
  }
  const Cells cells{temporal};
  Table t;
  for (const RoleVar* k : keys) t.header.push_back(k->name);
  for (const char* h : {"BIN_LOW", "BIN_HIGH", "COUNT"}) t.header.push_back(h);
  if (chart.cumulative) t.header.push_back("CUMULATIVE");
  if (chart.normalCurve) t.header.push_back("NORMAL");
  for (const HistogramGroup& g : groups) {
    // Rows of another width, rows of other groups and bin numbers outside the grid are ignored,
    // not errors.
    std::vector<double> counts(g.grid.count, 0);
    for (const auto& row : bins) {
      // A bins row is keys, bin number, then weight.
      if (row.size() != nk + 2) continue;
      // A row's keys must equal the group's raw key cells exactly.
      if (!std::equal(g.keys.begin(), g.keys.end(), row.begin())) continue;
      double at = 0, n = 0;
      // A bin number is used only inside 0 .. count − 1, so bins the engine answered outside the
      // grid do not count.
      if (row[nk] && row[nk + 1] && data::ParseNumber(*row[nk], &at) &&
          data::ParseNumber(*row[nk + 1], &n) && at >= 0 && at < g.grid.count) {
        counts[static_cast<std::size_t>(at)] += n;
      }
    }
    // The normal curve takes its SD from M2 / (W − 1), or 0 for a group of one weight or less.
    const stats::Bins bs =
        stats::BinsOf(g.grid, std::move(counts), g.mean,
                      g.total > 1 ? std::sqrt(g.m2 / (g.total - 1)) : 0, g.total);
    std::vector<std::string> keyCells;
    for (std::size_t k = 0; k < nk; ++k) {
      keyCells.push_back(
          KeyCell(FindColumn(source, keys[k]->name), g.keys[k].value_or("")).value_or(""));
    }
    // Every bin gets a row, including empty ones, so the bars stand on the same edges.
    for (std::size_t i = 0; i < bs.counts.size(); ++i) {
      std::vector<std::string> row = keyCells;
      row.push_back(cells.Value(bs.edges[i]));
      row.push_back(cells.Value(bs.edges[i + 1]));
      row.push_back(Num(bs.counts[i]));
      if (chart.cumulative) row.push_back(Num(bs.cumulative[i]));
      if (chart.normalCurve) row.push_back(Num(bs.normal[i]));
      t.rows.push_back(std::move(row));
    }
  }
  out = TableFromSummary(chart, ToCsv(t));
  if (!out.ok) return out;
  // The key columns keep what TableFromSummary found, and only BIN_LOW and BIN_HIGH take the
  // measure's date kind.
  out.table.temporal.resize(nk);
  for (std::size_t i = nk; i < out.table.header.size(); ++i) {
    out.table.temporal.push_back(i < nk + 2 ? temporal : data::Temporal::kNone);
  }
  return out;
}

// Parses a summary CSV into a Table. Every column is read as text, and its leading columns must be
// the chart's grouping keys in order, compared without case. Value columns made only of ISO dates
// are marked as dates. Key levels are ordered as the local summary orders them.
TableResult TableFromSummary(const Chart& chart, std::string_view csv) {
  TableResult out;
  std::vector<std::string> header;
  if (!data::ReadCsvHeader(csv, &header, &out.error)) return out;
  data::CsvOptions texts;
  // All columns are read as categories, so cells keep their text and levels are kept in order of
  // first appearance.
  texts.kinds.assign(header.size(), data::Column::Kind::kCategorical);
  data::CsvRead read = data::ReadCsv(csv, texts);
  if (!read.ok) {
    out.error = read.error;
    return out;
  }
  const std::vector<const RoleVar*> keys = chart.GroupingRoles();
  // At least one column must follow the keys.
  if (header.size() <= keys.size()) {
    out.error = "a summary table has a column for each grouping variable, then the statistic";
    return out;
  }
  // Key columns are matched by position and name; a mismatch fails with the column's 1-based
  // number.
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
    // A column is a date column only when it has levels and every level parses as an ISO date or
    // time.
    const bool iso = !c.levels.empty() &&
                     std::all_of(c.levels.begin(), c.levels.end(), [](const std::string& l) {
                       return data::ParseIsoTemporal(l).has_value();
                     });
    t.temporal.push_back(iso ? data::ReadTemporal(c.levels).kind : data::Temporal::kNone);
  }
  for (std::size_t r = 0; r < read.store.Rows(); ++r) {
    std::vector<std::string> row;
    for (const data::Column& c : cols) {
      // A missing cell becomes an empty string.
      row.push_back(c.codes[r] == data::kMissingCode ? "" : c.levels[c.codes[r]]);
    }
    t.rows.push_back(std::move(row));
  }
  // Each key's levels start in first-appearance order; only an order by values, or no order, sorts
  // them.
  for (std::size_t k = 0; k < keys.size(); ++k) {
    KeyColumn column;
    column.variable = keys[k]->name;
    column.temporal = t.temporal[k];
    column.levels = cols[k].levels;  // in order of the rows
    const CategoryOrder* order = nullptr;
    for (const CategoryOrder& o : chart.orders) {
      if (EqualsNoCase(o.variable, keys[k]->name)) order = &o;
    }
    // Sorting is stable, so equal levels keep their row order.
    if (order == nullptr || order->by == CategoryOrder::By::kValues) {
      const bool ascending = order == nullptr || order->ascending;
      std::stable_sort(column.levels.begin(), column.levels.end(),
                       [&](const std::string& a, const std::string& b) {
                         double x = 0, y = 0;
                         bool na = data::ParseNumber(a, &x), nb = data::ParseNumber(b, &y);
                         // Date columns compare as dates; every level of such a column parsed as
                         // ISO above, so these reads always have a value.
                         if (column.temporal != data::Temporal::kNone) {
                           x = *data::ParseIsoTemporal(a);
                           y = *data::ParseIsoTemporal(b);
                           na = nb = true;
                         }
                         // Ascending puts numbers first, by value, then texts by their bytes.
                         // Descending reverses both, putting texts first.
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
