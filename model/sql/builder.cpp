// The statement builder every statement family shares: the valid cases, the grouped level and
// the final columns, percentiles, moments, and the keys of the fit lines' passes.
#include "model/sql/builder.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/numbers.h"
#include "host/text.h"
#include "model/sql.h"

namespace kestgagv::model {

using namespace sql;

namespace sql {

const SqlColumn* FindColumn(const SqlSource& source, std::string_view variable) {
  for (const SqlColumn& c : source.columns) {
    if (EqualsNoCase(c.variable, variable)) return &c;
  }
  return nullptr;
}

bool IsText(const SqlColumn* c) {
  return c != nullptr && !c->number && c->temporal == data::Temporal::kNone;
}

std::optional<std::string> KeyCell(const SqlColumn* c, const std::string& value) {
  if (IsText(c)) return value;
  double v = 0;
  if (!data::ParseNumber(value, &v)) return std::nullopt;
  return c != nullptr && c->temporal != data::Temporal::kNone ? data::FormatTemporal(v, c->temporal)
                                                              : FormatPlain(v);
}

}  // namespace sql

std::string SummaryStatements::Text() const {
  std::string out;
  for (const std::string& s : statements) out += s + ";\n";
  return out;
}

namespace sql {

Builder MakeBuilder(const Chart& chart, const SqlSource& source, Dialect dialect,
                    SqlPurpose purpose, std::vector<const RoleVar*> keys, const RoleVar* measure,
                    const RoleVar* along) {
  Builder b{chart, source, Dialect_{dialect}, purpose, std::move(keys), "", measure, along};
  for (const RoleVar* k : b.keys) b.K += (b.K.empty() ? "" : ", ") + b.D.Id(k->name);
  return b;
}

}  // namespace sql

}  // namespace kestgagv::model
