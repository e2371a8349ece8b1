// Histograms: each group's range there, then its counts in the bins worked out here.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/numbers.h"
#include "model/sql.h"
#include "model/sql/builder.h"

namespace kestgagv::model {

using namespace sql;

namespace {

// A histogram's groups as the engine answered their ranges, and the bins each gets, worked out
// as SummaryTable works them out from the cases.
struct HistogramGroup {
  std::vector<std::optional<std::string>> keys;  // as answered
  double lo = 0, hi = 0, total = 0, mean = 0, m2 = 0;
  stats::BinGrid grid;
};

// Parses each row of the ranges answer as the grouping keys followed by exactly five numbers: lo,
// hi, total, mean and m2. Any row of another length, or a NULL or unparsable number, fails the
// whole call and leaves the error in `error`. After that, it works out every group's bins with one
// rule.
bool HistogramGroups(const Chart& chart, const SqlSource& source, const SqlAnswer& ranges,
                     std::vector<HistogramGroup>* out, std::string* error) {
  const std::size_t nk = chart.GroupingRoles().size();
  for (const auto& row : ranges) {
    if (row.size() != nk + 5) {
      *error = "the engine answered a range of another shape";
      return false;
    }
    HistogramGroup g;
    g.keys.assign(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(nk));
    // The five numbers after the keys fill these fields in this order, so the range statement must
    // answer them in the same order.
    double* at[] = {&g.lo, &g.hi, &g.total, &g.mean, &g.m2};
    for (std::size_t i = 0; i < 5; ++i) {
      if (!row[nk + i] || !data::ParseNumber(*row[nk + i], at[i])) {
        *error = "the engine answered no number for a group's range";
        return false;
      }
    }
    out->push_back(std::move(g));
  }
  // An empty answer succeeds with no groups, and the later steps then produce a constant bin or an
  // empty table.
  if (out->empty()) return true;
  const RoleVar* measure = chart.Measure();
  const SqlColumn* m = measure != nullptr ? FindColumn(source, measure->name) : nullptr;
  const data::Temporal temporal = m != nullptr ? m->temporal : data::Temporal::kNone;
  // The range and weight over all groups together, which the shared grid and calendar edges below
  // are built from.
  double lo = out->front().lo, hi = out->front().hi, total = 0;
  for (const HistogramGroup& g : *out) {
    lo = std::min(lo, g.lo);
    hi = std::max(hi, g.hi);
    total += g.total;
  }
  // A temporal measure arrives as seconds, so a width given in days is scaled: a width of 7
  // becomes 7 × kSecondsPerDay. An automatic rule becomes calendar edges over the whole range.
  stats::BinRule rule = chart.bins;
  if (temporal != data::Temporal::kNone) {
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
    // The common grid is turned back into a fixed width and start, so each group's own GridOf,
    // taken over its own range, still falls on the same edges. Explicit edges are already shared
    // and are left as they are.
    const stats::BinGrid all = stats::GridOf(lo, hi, total, rule);
    if (all.edges.size() >= 2) {
      rule.mode = stats::BinRule::Mode::kWidth;
      rule.width = all.edges[1] - all.edges[0];
      rule.start = all.edges[0];
    }
  }
  for (HistogramGroup& g : *out) g.grid = stats::GridOf(g.lo, g.hi, g.total, rule);
  return true;
}

}  // namespace

// The second step of a histogram. From the ranges answer it writes one statement that sums the
// weights of the valid cases per group and bin. The bin numbers index the grids that
// HistogramGroups derives from that same answer.
SummaryStatements HistogramBinsSql(const Chart& chart, const SqlSource& source, Dialect dialect,
                                   const SqlAnswer& ranges) {
  SummaryStatements out;
  std::vector<HistogramGroup> groups;
  if (!HistogramGroups(chart, source, ranges, &groups, &out.error)) return out;
  const Builder b =
      MakeBuilder(chart, source, dialect, SqlPurpose::kRun, chart.GroupingRoles(), chart.Measure());
  // The bin of a value in one group's grid, as BinGrid::BinOf finds it.
  auto binOf = [&](const stats::BinGrid& grid) {
    // A width of 0 marks uneven edges, which are tested in turn. With edges 0, 10, 25, 50 and
    // count 3, the result is WHEN y < 10 THEN 0 WHEN y < 25 THEN 1 ELSE 2.
    if (grid.width == 0) {
      std::string e = "CASE";
      for (int i = 1; i < grid.count; ++i) {
        e += " WHEN y < " + Literal(grid.edges[i]) + " THEN " + std::to_string(i - 1);
      }
      return e + " ELSE " + std::to_string(grid.count - 1) + " END";
    }
    // With even widths, the bin is the whole number of widths from the first edge, clamped to
    // 0..count-1. With first 0, width 5 and count 4, y = 20 gives 4, which is clamped to 3, so the
    // maximum falls in the last bin.
    return "least(greatest(floor((y - " + Literal(grid.first) + ") / " + Literal(grid.width) +
           "), 0), " + std::to_string(grid.count - 1) + ")";
  };
  std::string bin;
  if (groups.size() <= 1) {
    bin = groups.empty() ? "0" : binOf(groups.front().grid);
  } else {
    // With several groups, each row picks its own group's grid by key, and a row that matches no
    // group gets a NULL bin.
    bin = "CASE";
    for (const HistogramGroup& g : groups) {
      bin += " WHEN " + b.MatchOf(g.keys) + " THEN " + binOf(g.grid);
    }
    bin += " END";
  }
  std::string columns = b.Keys() + "y, w";
  out.statements.push_back("SELECT " + b.Keys() + "bin, sum(w) AS n\nFROM (SELECT " + columns +
                           ", " + bin + " AS bin\n  FROM (" + b.Valid(b.measure) +
                           ") AS v) AS b\nGROUP BY " + b.Keys() + "bin");
  out.ok = true;
  return out;
}

// Joins the ranges answer and the bins answer into the histogram table. Both answers must come
// from the same ranges, because the bin numbers are only meaningful against the grids rebuilt
// here.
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
    std::vector<double> counts(g.grid.count, 0);
    for (const auto& row : bins) {
      // A bins row of another length, or with other key text (NULL keys must match NULL), is not
      // counted for this group. A bin index outside the grid is dropped, and repeated rows for one
      // bin add up.
      if (row.size() != nk + 2) continue;
      if (!std::equal(g.keys.begin(), g.keys.end(), row.begin())) continue;
      double at = 0, n = 0;
      if (row[nk] && row[nk + 1] && data::ParseNumber(*row[nk], &at) &&
          data::ParseNumber(*row[nk + 1], &n) && at >= 0 && at < g.grid.count) {
        counts[static_cast<std::size_t>(at)] += n;
      }
    }
    // The spread is sqrt(m2 / (total - 1)), for example sqrt(8 / 4) = 1.414 for a total of 5 and
    // an m2 of 8. It is 0 when there is one case or none.
    const stats::Bins bs =
        stats::BinsOf(g.grid, std::move(counts), g.mean,
                      g.total > 1 ? std::sqrt(g.m2 / (g.total - 1)) : 0, g.total);
    std::vector<std::string> keyCells;
    for (std::size_t k = 0; k < nk; ++k) {
      keyCells.push_back(
          KeyCell(FindColumn(source, keys[k]->name), g.keys[k].value_or("")).value_or(""));
    }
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
  // Only BIN_LOW and BIN_HIGH carry the measure's temporal kind. The key entries are cut back to
  // nk, and the counts are plain numbers.
  out = TableFromSummary(chart, ToCsv(t));
  if (!out.ok) return out;
  out.table.temporal.resize(nk);
  for (std::size_t i = nk; i < out.table.header.size(); ++i) {
    out.table.temporal.push_back(i < nk + 2 ? temporal : data::Temporal::kNone);
  }
  return out;
}

}  // namespace kestgagv::model
