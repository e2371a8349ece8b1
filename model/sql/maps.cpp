// Maps by place: the key's distinct values, and each theme's statistic by place.
#include <string>
#include <vector>

#include "data/numbers.h"
#include "model/sql.h"
#include "model/sql/builder.h"

namespace kestgagv::model {

using namespace sql;

SummaryStatements MapKeysSql(const std::string& key, const SqlSource& source, Dialect dialect) {
  Chart keys;
  keys.element = Element::kBar;
  keys.roles.push_back({"X1", key, true});
  return SummarySql(keys, source, dialect, SqlPurpose::kRun);
}

SummaryStatements MapThemeSql(const MapTheme& theme, const std::string& key,
                              const std::vector<std::string>& texts,
                              const std::vector<std::string>& places, const SqlSource& source,
                              Dialect dialect, SqlPurpose purpose) {
  SummaryStatements out;
  if (theme.vars.size() > 1) {
    out.error = "a theme of several variables";
    return out;
  }
  const std::string var = theme.vars.empty() ? std::string() : theme.vars.front();
  const SqlColumn* v = var.empty() ? nullptr : FindColumn(source, var);
  if (v != nullptr && (!v->number || v->temporal != data::Temporal::kNone)) {
    out.error = "a theme of a categorical or date variable";
    return out;
  }
  const SqlColumn* k = FindColumn(source, key);
  if (k == nullptr || k->temporal != data::Temporal::kNone) {
    out.error = "a key of dates";
    return out;
  }
  // Each case's place from its key's value, as matched here.
  const Dialect_ D{dialect};
  // The pairs of a key's value and its place, looked up by hash, not tried in turn: a county
  // map has thousands.
  const bool named = purpose == SqlPurpose::kPrint;
  std::string keys, placed_, pairs;
  for (std::size_t i = 0; i < texts.size() && i < places.size(); ++i) {
    if (places[i].empty() || places[i].front() == '-') continue;
    double number = 0;
    std::string literal = D.String(texts[i]);
    if (!IsText(k)) {
      if (!data::ParseNumber(texts[i], &number)) continue;
      literal = Literal(number);
    }
    const std::string at = named ? D.String(places[i]) : places[i];
    keys += (keys.empty() ? "" : ", ") + literal;
    placed_ += (placed_.empty() ? "" : ", ") + at;
    // BigQuery has no VALUES table: an array of pairs instead.
    pairs += std::string(pairs.empty() ? "" : ", ") +
             (D.d == Dialect::kBigquery ? "STRUCT(" + literal + " AS k, " + at + " AS p)"
                                        : "(" + literal + ", " + at + ")");
  }
  const std::string id = "t." + D.Id(k->column);
  const std::string table = D.Table(source.table) + " AS t";
  SqlSource placed = source;
  if (pairs.empty()) {
    placed.from = "(SELECT t.*, " + std::string(named ? "''" : "0") + " AS " + D.Id("_place") +
                  " FROM " + table + " WHERE 1 = 0) AS p";
  } else if (D.d == Dialect::kClickhouse) {
    const std::string value = IsText(k) ? "assumeNotNull(" + id + ")" : D.Double(id);
    const std::string none = named ? "''" : "toInt64(-1)";
    placed.from = "(SELECT t.*, nullIf(if(isNull(" + id + "), " + none + ", transform(" + value +
                  ", [" + keys + "], CAST([" + placed_ + "] AS Array(" +
                  (named ? "String" : "Int64") + ")), " + none + ")), " + none + ") AS " +
                  D.Id("_place") + " FROM " + table + ") AS p";
  } else {
    const std::string lookup = D.d == Dialect::kBigquery ? "UNNEST([" + pairs + "]) AS m"
                                                         : "(VALUES " + pairs + ") AS m(k, p)";
    placed.from = "(SELECT t.*, m.p AS " + D.Id("_place") + " FROM " + table + "\n  JOIN " +
                  lookup + " ON " + (IsText(k) ? id : D.Double(id)) + " = m.k) AS p";
  }
  placed.columns.push_back({"_place", "_place", !named, data::Temporal::kNone});
  // The theme as a chart of one statistic by place and category.
  Chart chart;
  chart.element = Element::kBar;
  chart.summary = theme.summary;
  chart.roles.push_back({"X1", "_place", true});
  if (!theme.by.empty()) chart.roles.push_back({"COLOR", theme.by, true});
  // Counts count the cases of a place whether the variable holds a value or not.
  if (v != nullptr && stats::NeedsValues(theme.summary.function)) {
    chart.roles.push_back({"Y", var, false});
  }
  return SummarySql(chart, placed, dialect, purpose);
}

}  // namespace kestgagv::model
