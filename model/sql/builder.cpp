// The statement builder every statement family shares: the valid cases, the grouped level and
// the final columns, percentiles, moments, and the keys of the fit lines' passes.
#include "model/sql/builder.h"

#include <algorithm>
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
  Builder b{chart, source, Dialect_{dialect}, purpose, std::move(keys), "", "", measure, along};
  // The shortest of kq_, kq1_, kq2_ ... that no column read begins with, in any case.
  std::vector<std::string> names;
  for (const SqlColumn& c : source.columns) names.push_back(ToLowerAscii(c.column));
  for (const std::string& v : {source.weight, source.filter}) names.push_back(ToLowerAscii(v));
  for (const RoleVar& r : chart.roles) names.push_back(ToLowerAscii(r.name));
  for (int n = 0;; ++n) {
    b.P = n == 0 ? "kq_" : "kq" + std::to_string(n) + "_";
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& name) { return name.starts_with(b.P); })) {
      break;
    }
  }
  for (std::size_t i = 0; i < b.keys.size(); ++i) b.K += (i == 0 ? "" : ", ") + b.KeyName(i);
  return b;
}

}  // namespace sql

}  // namespace kestgagv::model
