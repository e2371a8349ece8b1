// The answers read back: an engine's rows, or a summary printed as CSV, as the summary table.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/csv_reader.h"
#include "data/numbers.h"
#include "host/text.h"
#include "model/sql.h"
#include "model/sql/builder.h"

namespace kestgagv::model {

using namespace sql;

// Looks the variable up among the source's columns by name, ignoring case, and writes the engine's
// value as the cases' categories are written. A variable the source does not list counts as
// numeric, so a value that does not parse as a number gives none.
std::optional<std::string> KeyCellOf(const SqlSource& source, std::string_view variable,
                                     const std::string& value) {
  return KeyCell(FindColumn(source, variable), value);
}

// Checks each answered row's width, writes its keys through KeyCell and its values through Cells,
// and sorts the rows by key value. It then reads the table back through TableFromSummary so that
// the key columns and their levels match a printed summary, and finally sets the date kind of each
// value column.
TableResult TableFromAnswer(const Chart& chart, const SqlSource& source, const SqlAnswer& answer) {
  TableResult out;
  const std::vector<const RoleVar*> keys = chart.GroupingRoles();
  const bool scatter = chart.element == Element::kScatter;
  const RoleVar* measure = scatter ? nullptr : chart.Measure();
  // A scatter's summary is a count of cases, with no measure.
  const stats::Summary statistic =
      scatter ? stats::Summary{stats::Function::kBuiltinCount, 0, 0} : chart.Statistic();
  // Whether the measure's own values fill the cells, so that its date kind carries over: a box, an
  // error bar, or a statistic that needs the values of a non-builtin measure.
  const bool values =
      chart.element == Element::kBox || chart.element == Element::kErrorBar ||
      (stats::NeedsValues(statistic.function) && measure != nullptr && !measure->builtin);
  const SqlColumn* m = values && measure != nullptr ? FindColumn(source, measure->name) : nullptr;
  const Cells cells{m != nullptr ? m->temporal : data::Temporal::kNone};
  Table t;
  for (const RoleVar* k : keys) t.header.push_back(k->name);
  // The number of value columns that follow the keys in each answered row.
  std::size_t width = 1;
  if (chart.element == Element::kBox) {
    for (const char* h :
         {"Q1", "MEDIAN", "Q3", "WHISKER_LOW", "WHISKER_HIGH", "OUTLIERS", "EXTREMES", "N"}) {
      t.header.push_back(h);
    }
    width = 8;
  } else if (chart.element == Element::kErrorBar) {
    for (const char* h : {"MEAN", "LOW", "HIGH"}) t.header.push_back(h);
    width = 3;  // the engine's mean, standard deviation and weight
  } else {
    t.header.push_back(stats::Header(statistic));
  }
  auto number = [&](const std::optional<std::string>& cell, double* v) {
    return cell && data::ParseNumber(*cell, v);
  };
  for (const auto& row : answer) {
    // One row of the wrong width fails the whole answer, not just that row.
    if (row.size() != keys.size() + width) {
      out.error = "the engine answered " + std::to_string(row.size()) + " columns where " +
                  std::to_string(keys.size() + width) + " were asked for";
      return out;
    }
    std::vector<std::string> line;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      // A NULL key stops the loop, and the row is then dropped because its line is shorter than
      // the keys.
      if (!row[k]) break;
      std::optional<std::string> cell = KeyCell(FindColumn(source, keys[k]->name), *row[k]);
      if (!cell) {
        out.error = "the engine answered \"" + *row[k] + "\" for a number";
        return out;
      }
      line.push_back(std::move(*cell));
    }
    if (line.size() < keys.size()) continue;
    std::vector<double> v(width, 0);
    bool defined = true;
    for (std::size_t i = 0; i < width; ++i) {
      if (chart.element == Element::kBox && (i == 5 || i == 6)) continue;  // the lists
      defined = defined && number(row[keys.size() + i], &v[i]);
    }
    if (!defined) continue;  // undefined for the group, as a variance of one case
    if (chart.element == Element::kBox) {
      for (std::size_t i = 0; i < 5; ++i) line.push_back(cells.Value(v[i]));
      // Outliers and extremes arrive as numbers separated by spaces. Empty pieces and non-numbers
      // are skipped, so "3  17.5" gives [3, 17.5] and a NULL cell gives an empty list.
      for (std::size_t i = 5; i < 7; ++i) {
        std::vector<double> list;
        const std::string text = row[keys.size() + i].value_or("");
        for (std::size_t at = 0; at < text.size();) {
          std::size_t end = text.find(' ', at);
          if (end == std::string::npos) end = text.size();
          double x = 0;
          if (end > at && data::ParseNumber(text.substr(at, end - at), &x)) list.push_back(x);
          at = end + 1;
        }
        line.push_back(cells.List(list));
      }
      // The box's N column is a plain count, never a date.
      line.push_back(Num(v[7]));
    } else if (chart.element == Element::kErrorBar) {
      // The engine's mean, standard deviation and weight become the bar's centre and ends for the
      // chart's error kind and level.
      const stats::ErrorBar e =
          stats::ErrorBarFrom(v[0], v[1], v[2], chart.errorKind, chart.errorLevel);
      for (double x : {e.centre, e.low, e.high}) line.push_back(cells.Value(x));
    } else {
      line.push_back(cells.Of(stats::ValueKindOf(statistic.function), v[0]));
    }
    t.rows.push_back(std::move(line));
  }
  // Rows ordered by their keys' values as the file's are (numbers as numbers, before texts;
  // texts by their bytes), not in the engine's collation ("1", "10", "2"). Orders by counts or
  // another statistic are left to the drawing, which orders its categories itself.
  std::vector<int> direction;  // 1 ascending, -1 descending, 0 by other than value
  for (const RoleVar* k : keys) {
    // If several orders name this key, the last one wins, because the loop does not stop at the
    // first match.
    int d = 1;
    for (const CategoryOrder& o : chart.orders) {
      if (EqualsNoCase(o.variable, k->name)) {
        d = o.by == CategoryOrder::By::kValues ? (o.ascending ? 1 : -1) : 0;
      }
    }
    direction.push_back(d);
  }
  // Rows are sorted only when every key is ordered by value. If any key is ordered otherwise, all
  // rows keep the engine's order.
  if (std::find(direction.begin(), direction.end(), 0) == direction.end()) {
    // Numbers compare as numbers and come before texts. For example, "2" < "10" and "10" < "b".
    auto less = [](const std::string& a, const std::string& b) {
      double x = 0, y = 0;
      const bool na = data::ParseNumber(a, &x), nb = data::ParseNumber(b, &y);
      if (na && nb) return x < y;
      if (na != nb) return na;
      return a < b;
    };
    // The first key that differs decides the order, and rows that tie keep the engine's order
    // because the sort is stable.
    std::stable_sort(t.rows.begin(), t.rows.end(), [&](const auto& a, const auto& b) {
      for (std::size_t k = 0; k < keys.size(); ++k) {
        if (a[k] == b[k]) continue;
        return direction[k] > 0 ? less(a[k], b[k]) : less(b[k], a[k]);
      }
      return false;
    });
  }
  // The round trip through CSV checks the header against the grouping roles and builds the key
  // columns with their levels.
  out = TableFromSummary(chart, ToCsv(t));
  if (!out.ok) return out;
  // The value columns hold dates where the local table's do.
  Table& r = out.table;
  // Only the keys' date kinds found by TableFromSummary are kept; the value columns' kinds are set
  // again below.
  r.temporal.resize(keys.size());
  for (std::size_t i = keys.size(); i < r.header.size(); ++i) {
    data::Temporal kind = cells.temporal;
    if (chart.element == Element::kBox && i == r.header.size() - 1) kind = data::Temporal::kNone;
    // Any other statistic takes the column kind its value kind gives under the measure's date
    // kind.
    if (chart.element != Element::kBox && chart.element != Element::kErrorBar) {
      kind = cells.ColumnOf(stats::ValueKindOf(statistic.function));
    }
    r.temporal.push_back(kind);
  }
  return out;
}

// Expects one answer for each pass of FitPasses. Each row holds the keys, then 12 numbers: n, the
// two given means, the deviation sums dx and dy, three sums of products, sumXX, sumXY, and the
// range lo and hi along x. A row with a NULL or unreadable key, or any cell that is not a number,
// is skipped.
bool FitsFromAnswer(const Chart& chart, const SqlSource& source,
                    const std::vector<SqlAnswer>& answers, std::vector<FitSums>* out,
                    std::string* error) {
  const auto passes = FitPasses(chart);  // each statement's keys
  if (answers.size() != passes.size()) {
    *error = "the engine answered " + std::to_string(answers.size()) + " statements where " +
             std::to_string(passes.size()) + " were sent";
    return false;
  }
  for (std::size_t a = 0; a < answers.size(); ++a) {
    const std::vector<const RoleVar*>& sub = passes[a];
    const std::size_t nk = sub.size();
    for (const auto& row : answers[a]) {
      if (row.size() != nk + 12) {
        *error = "the engine answered a fit's sums of another shape";
        return false;
      }
      FitSums f;
      f.total = TotalPass(sub);
      bool keyed = true;
      for (std::size_t k = 0; k < nk; ++k) {
        // A NULL key becomes none and marks the row as unkeyed.
        std::optional<std::string> cell =
            row[k] ? KeyCell(FindColumn(source, sub[k]->name), *row[k]) : std::nullopt;
        keyed = keyed && cell.has_value();
        f.keys.push_back(cell.value_or(""));
      }
      // FitCells moves the pass's key cells into the places of FitRoles, leaving "" where a role
      // is not among the pass's keys.
      f.keys = FitCells(chart, sub, f.keys);
      double v[12];
      bool numbers = keyed;
      for (std::size_t i = 0; i < 12 && numbers; ++i) {
        numbers = row[nk + i] && data::ParseNumber(*row[nk + i], &v[i]);
      }
      if (!numbers) continue;
      // The means as the window (or the sums) gave them, corrected by the deviations' sums.
      const double n = v[0], dx = v[3], dy = v[4];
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

// The header is the FitRoles keys, then INTERCEPT, SLOPE, RSQ and N for a regression or through
// the origin, else MEAN and N. Each key's levels are listed in the order the fits first show them.
TableResult TableFromFits(const Chart& chart, const SqlSource& source,
                          const std::vector<FitSums>& fits) {
  TableResult out;
  const std::vector<const RoleVar*> sub = FitRoles(chart);
  Table& t = out.table;
  const RoleVar* y = chart.Role("Y");
  const SqlColumn* yc = y != nullptr ? FindColumn(source, y->name) : nullptr;
  const Cells yCells{yc != nullptr ? yc->temporal : data::Temporal::kNone};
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
  t.temporal.resize(t.header.size(), data::Temporal::kNone);
  // Only the MEAN column takes y's date kind; the regression columns stay plain.
  if (!regression) t.temporal[sub.size()] = yCells.temporal;
  for (const FitSums& f : fits) {
    // A total line's cells are empty but for its panel's.
    std::vector<std::string> cells = f.keys;
    {
      for (std::size_t k = 0; k < sub.size() && k < f.keys.size(); ++k) {
        std::vector<std::string>& levels = t.keys[k].levels;
        // A total line's empty key cell is not added as a level.
        if (f.total && f.keys[k].empty()) continue;
        if (std::find(levels.begin(), levels.end(), f.keys[k]) == levels.end()) {
          levels.push_back(f.keys[k]);
          t.keys[k].labels.push_back("");
        }
      }
    }
    if (regression) {
      const auto line = stats::FitOf(f.moments, chart.fit == Chart::FitMethod::kRegression);
      // A group for which FitOf gives no line gets no row.
      if (!line) continue;
      for (double v : {line->intercept, line->slope, line->rSquared, line->n}) {
        cells.push_back(Num(v));
      }
    } else {
      // A group with no weight gets no row.
      if (f.moments.n <= 0) continue;
      cells.push_back(yCells.Value(f.moments.meanY));
      cells.push_back(Num(f.moments.n));
    }
    t.rows.push_back(std::move(cells));
  }
  out.ok = true;
  return out;
}

// Reads every column as text, requires the first columns to name the grouping roles in order
// (ignoring case), and marks as dates the columns whose values are all ISO dates. It then builds
// each key's levels, sorted by value unless the chart orders that key otherwise.
TableResult TableFromSummary(const Chart& chart, std::string_view csv) {
  TableResult out;
  std::vector<std::string> header;
  if (!data::ReadCsvHeader(csv, &header, &out.error)) return out;
  data::CsvOptions texts;
  // Reading every column as categorical keeps each cell exactly as written.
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
    // A column counts as dates only if it has at least one level and every level parses as ISO. A
    // column with no levels stays plain.
    const bool iso = !c.levels.empty() &&
                     std::all_of(c.levels.begin(), c.levels.end(), [](const std::string& l) {
                       return data::ParseIsoTemporal(l).has_value();
                     });
    t.temporal.push_back(iso ? data::ReadTemporal(c.levels).kind : data::Temporal::kNone);
  }
  for (std::size_t r = 0; r < read.store.Rows(); ++r) {
    std::vector<std::string> row;
    for (const data::Column& c : cols) {
      // A missing code becomes an empty cell.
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
      // If several orders name this key, the last one wins.
      if (EqualsNoCase(o.variable, keys[k]->name)) order = &o;
    }
    // A key ordered by something other than value keeps its levels in the order the rows first
    // show them.
    if (order == nullptr || order->by == CategoryOrder::By::kValues) {
      const bool ascending = order == nullptr || order->ascending;
      std::stable_sort(column.levels.begin(), column.levels.end(),
                       [&](const std::string& a, const std::string& b) {
                         double x = 0, y = 0;
                         bool na = data::ParseNumber(a, &x), nb = data::ParseNumber(b, &y);
                         // A date key's levels all parsed as ISO when its kind was chosen, so
                         // reading them as dates cannot fail here.
                         if (column.temporal != data::Temporal::kNone) {
                           x = *data::ParseIsoTemporal(a);
                           y = *data::ParseIsoTemporal(b);
                           na = nb = true;
                         }
                         // Descending is the full reverse of ascending, so texts come first. For
                         // example, ascending gives ["2", "10", "b"] and descending gives ["b",
                         // "10", "2"].
                         const bool less = na && nb ? x < y : na != nb ? na : a < b;
                         const bool more = na && nb ? y < x : na != nb ? nb : b < a;
                         return ascending ? less : more;
                       });
    }
    // Each level gets an empty label, one for one.
    column.labels.assign(column.levels.size(), "");
    t.keys.push_back(std::move(column));
  }
  out.ok = true;
  return out;
}

}  // namespace kestgagv::model
