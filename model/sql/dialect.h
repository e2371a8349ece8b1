// What sets the SQL dialects apart, in one place: quoting, casts, dates, percentiles, lists.
#pragma once

#include <cmath>
#include <string>
#include <utility>

#include "host/text.h"
#include "model/sql.h"

namespace kestgagv::model::sql {

// A number in a statement.
inline std::string Literal(double v) {
  return FormatShortest(v);
}

// What sets the dialects apart, for the statements written here.
struct Dialect_ {
  Dialect d;

  // ClickHouse has no window functions (before 21.x): its groups hold their values in arrays.
  bool Windows() const { return d != Dialect::kClickhouse; }

  // The engine's approximate percentile of y (p in 0..100) and what it is; "" where it has none.
  std::pair<std::string, std::string> ApproximatePercentile(double p) const {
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
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return Id(name);
    return Id(name.substr(0, dot)) + "." + Id(name.substr(dot + 1));
  }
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
  // A column of texts as text, whatever its type: a boolean as true or false, a char(n) without
  // its padding, an enum by its names, a fixed string without its zero bytes.
  std::string AsText(const std::string& e) const {
    switch (d) {
      case Dialect::kClickhouse:
        return "toStringCutToZero(toString(assumeNotNull(" + e + ")))";
      case Dialect::kPostgresql:
        return "CAST(" + e + " AS TEXT)";
      case Dialect::kSpark:
      case Dialect::kBigquery:
        return "CAST(" + e + " AS STRING)";
      default:
        return "CAST(" + e + " AS VARCHAR)";
    }
  }

  std::string Epoch(const std::string& e, data::Temporal t) const {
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
    return "arrayResize(emptyArrayFloat64(), length(" + array + "), " + value + ")";
  }
  std::string Over(const std::string& keys, const std::string& order = "") const {
    std::string o = keys.empty() ? "" : "PARTITION BY " + keys;
    if (!order.empty()) o += (o.empty() ? "" : " ") + order;
    return "OVER (" + o + ")";
  }
};

}  // namespace kestgagv::model::sql
