// What sets the SQL dialects apart, in one place: quoting, casts, dates, percentiles, lists.
#include <optional>
#include <string>
#include <utility>

#include "host/text.h"
#include "model/sql.h"
#include "model/sql/builder.h"

namespace kestgagv::model {

using namespace sql;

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

}  // namespace kestgagv::model
