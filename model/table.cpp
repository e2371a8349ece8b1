/*
 * Builds the table behind a chart. SummaryTable takes the chart's cases through CasesFor and
 * groups them by its categorical roles in Group. SortRows then orders the groups, and each group,
 * bin or fit point becomes one row of text written through Cells. Grouped holds all that one
 * grouping produces, and the spans it hands out point into its own vectors, so it must outlive
 * every use of a group it gave. Scatters with a fit line take their own path, Fits, which groups
 * again for each pass of FitPasses. ToCsv writes any finished Table as CSV, header first.
 */
#include "model/table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>

#include "host/text.h"
#include "model/view.h"

namespace kestgagv::model {

std::string Num(double v) {
  return FormatPlain(v);
}

std::string Cells::Value(double v) const {
  // Dates are held as numbers and written in ISO form through FormatTemporal; any other variable's
  // value is a plain number.
  return temporal == data::Temporal::kNone ? Num(v) : data::FormatTemporal(v, temporal);
}

// Date values are seconds, so the statistic's kind picks the unit. A value stays a date, a
// difference (a spread) is shown in days and a square (a variance) in days squared: a difference
// of 2 * kSecondsPerDay writes 2. Other kinds, such as counts, and every statistic of a non-date
// variable, are plain numbers.
std::string Cells::Of(stats::ValueKind kind, double v) const {
  if (temporal == data::Temporal::kNone) return Num(v);
  switch (kind) {
    case stats::ValueKind::kValue:
      return Value(v);
    case stats::ValueKind::kDifference:
      return Num(v / data::kSecondsPerDay);
    case stats::ValueKind::kSquare:
      return Num(v / (data::kSecondsPerDay * data::kSecondsPerDay));
    default:
      return Num(v);
  }
}

std::string Cells::List(const std::vector<double>& v) const {
  std::string out;
  for (double x : v) {
    if (!out.empty()) out += ' ';
    std::string one = Value(x);
    if (temporal != data::Temporal::kNone) std::replace(one.begin(), one.end(), ' ', 'T');
    out += one;
  }
  return out;
}

namespace {

// A role's values are dates only when it names a variable of the store; no role, a built-in role
// or a name not in the store all give plain numbers.
data::Temporal TemporalOf(const data::CaseStore& store, const RoleVar* role) {
  if (role == nullptr || role->builtin) return data::Temporal::kNone;
  const data::Column* c = store.Find(role->name);
  return c != nullptr ? c->temporal : data::Temporal::kNone;
}

// Why a date's statistic is refused, or "" when it is not.
std::string RefusedForDates(const stats::Summary& s, const std::string& variable) {
  const stats::ValueKind kind = stats::ValueKindOf(s.function);
  std::string head = stats::Header(s);
  // The header is cut before its first '(' so that the message names the function alone; a header
  // without '(' is kept whole.
  head = head.substr(0, head.find('('));
  // Totals and functions compared with number arguments are refused; every other kind of statistic
  // of a date is drawn.
  if (kind == stats::ValueKind::kTotal) {
    return head + " of " + variable + " is not drawn: dates do not add up";
  }
  if (kind == stats::ValueKind::kCompared) {
    return head + " of " + variable + " is not drawn: its arguments are numbers, not dates";
  }
  return {};
}

// The grouped cases of a chart, with each group's values of the measure (NaN left out).
struct Grouped {
  Grouped() = default;
  Grouped(const Grouped&) = delete;  // `grouping` looks at this one's weights and codes
  Grouped& operator=(const Grouped&) = delete;
  // The chart's cases after listwise deletion, perhaps in an expanded store of combined sets;
  // `grouping` reads its weights.
  ChartCases cases;
  std::vector<const RoleVar*> keys;
  // One entry per key, in the order of `keys`: its categories here, and in `ranks` each level's
  // place in the chart's category order.
  std::vector<data::Categories> categories;
  std::vector<std::vector<std::size_t>> ranks;
  stats::Grouping grouping;
  std::vector<std::size_t> rowOrder;  // groups in category order
  data::CaseDoubles x, w;             // the measure's values by group, with their weights
  bool unit = true;                   // every kept case weighs 1: `w` is left empty
  // start has one more entry than there are groups: group g spans [start[g], start[g+1]), and
  // start.back() is the count of values kept.
  std::vector<std::size_t> start;     // per group, into x and w
  double total = 0;                   // the chart's whole weight
  // Scratch for WeightedAt: each call overwrites it, so the weights span of an earlier unit group
  // holds only until the next call.
  mutable data::CaseDoubles ones;
  // A chart of counts of unweighted cases reads how many each group holds, no value: its
  // values are zeros from calloc, whose pages are never touched, rather than a column's worth.
  struct Free {
    void operator()(double* p) const { std::free(p); }
  };
  // Released by std::free through Free, since the memory comes from calloc; null whenever the
  // values are copied into x instead.
  std::unique_ptr<double[], Free> zeros;

  std::span<const double> X() const {
    // With zeros set, x stays empty and the span reads start.back() of the zeros in its place.
    return zeros ? std::span<const double>(zeros.get(), start.back()) : std::span<const double>(x);
  }
  stats::Group GroupAt(std::size_t g) const {
    // Group g's values are the run [start[g], start[g+1]): with start {0, 3, 5}, group 1 is x[3]
    // and x[4]. A unit chart gives an empty weights span.
    const std::size_t n = start[g + 1] - start[g];
    return {X().subspan(start[g], n),
            unit ? std::span<const double>() : std::span<const double>(w).subspan(start[g], n)};
  }
  // The same with the weights written out, for the elements that read them.
  stats::Group WeightedAt(std::size_t g) const {
    stats::Group out = GroupAt(g);
    if (unit) {
      // A unit group has no stored weights, so a run of 1s as long as the group is written to
      // `ones` and lent out.
      ones.assign(out.x.size(), 1.0);
      out.w = ones;
    }
    return out;
  }
  std::vector<std::string> KeyCells(std::size_t g) const {
    std::vector<std::string> out;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      // grouping.keys[g] holds group g's level code for each key, which indexes that key's levels.
      out.push_back(categories[k].levels[grouping.keys[g][k]]);
    }
    return out;
  }
};

// Declared ahead since Group calls it on each of its successful returns.
void SortRows(Grouped* out);

// Fills `out` with the chart's cases grouped by `keys` and, when measure is a variable, its
// numbers laid out group after group. It returns false with `error` set where the chart's cases
// fail or memory runs out. A null or built-in measure reads no values. withOrder is handed to
// GroupCases; Fits asks for it and reads grouping.order.
bool Group(const Chart& chart, const data::CaseStore& store,
           const std::vector<const RoleVar*>& keys, const RoleVar* measure, Grouped* out,
           std::string* error, bool withOrder = false) {
  out->cases = CasesFor(chart, store);
  if (!out->cases.error.empty()) {
    *error = out->cases.error;
    return false;
  }
  const data::CaseStore& cases = *out->cases.store;
  out->keys = keys;
  std::vector<const data::CaseCodes*> codes;
  std::vector<std::size_t> levels;
  for (const RoleVar* k : keys) {
    out->categories.push_back(data::AsCategories(*cases.Find(k->name)));
  }
  // Codes are taken only once `categories` has stopped growing, so no later push_back moves the
  // elements they point into.
  for (std::size_t k = 0; k < keys.size(); ++k) {
    codes.push_back(&out->categories[k].Codes());
    levels.push_back(out->categories[k].levels.size());
    out->ranks.push_back(OrderRanks(chart, *keys[k], out->categories[k], out->cases));
  }
  const stats::Weights& weights = out->cases.weights;
  out->grouping = stats::GroupCases(codes, levels, weights, withOrder);
  const stats::Grouping& g = out->grouping;
  data::Numbers numbers;
  const data::CaseDoubles* values = nullptr;
  if (measure != nullptr && !measure->builtin) {
    numbers = data::AsNumbers(*cases.Find(measure->name));
    values = &numbers.Values();
  }
  // kept is the count of cases placed in any group, the end of the last group's run.
  const std::size_t kept = g.start.back();
  // Without a weight variable every case weighs 1 or is left out.
  out->unit = cases.weight.empty() || cases.Find(cases.weight) == nullptr;
  // Unless the weights are known to be all 1, each grouped case is checked, and the scan stops at
  // the first weight other than 1, which makes the chart weighted.
  for (std::size_t row = 0; row < weights.size() && out->unit && !weights.Unit(); ++row) {
    if (g.Of(row) != stats::Grouping::kNone && weights[row] != 1.0) out->unit = false;
  }
  // Counts of unit cases need no values: the zeros and the grouping's own starts are all this path
  // keeps, and total is the case count.
  if (values == nullptr && out->unit) {
    out->zeros.reset(
        static_cast<double*>(std::calloc(std::max<std::size_t>(kept, 1), sizeof(double))));
    if (out->zeros == nullptr) {
      *error = "no memory for the chart's " + std::to_string(kept) + " cases";
      return false;
    }
    out->start.assign(g.start.begin(), g.start.end());
    out->total = static_cast<double>(kept);
    SortRows(out);
    return true;
  }
  // Each case straight to its place: groups one after another, case order within each.
  out->x.resize(kept);
  if (!out->unit) out->w.resize(kept);
  // next[grp] is group grp's write cursor, starting at its first slot; with starts {0, 3, 5} the
  // cases of group 1 land at 3 then 4, in row order.
  std::vector<std::uint32_t> next(g.start.begin(), g.start.end() - 1);
  for (std::size_t row = 0; row < weights.size(); ++row) {
    const std::uint32_t grp = g.Of(row);
    if (grp == stats::Grouping::kNone) continue;
    const std::uint32_t at = next[grp]++;
    // A count without values on a weighted chart writes zeros here and keeps only the weights.
    out->x[at] = values != nullptr ? (*values)[row] : 0.0;
    if (!out->unit) out->w[at] = weights[row];
  }
  // A value that is no number (a category read as numbers) has no place in its group; a scale
  // measure has none, its missing values having left the chart already.
  if (values == nullptr || &numbers.Values() != &numbers.values) {
    out->start.assign(g.start.begin(), g.start.end());
    out->total =
        out->unit ? static_cast<double>(kept) : std::accumulate(out->w.begin(), out->w.end(), 0.0);
    SortRows(out);
    return true;
  }
  // NaN values are dropped in place: `to` never passes `i`, so each value moves left onto a slot
  // already read. The starts are rewritten, and total sums only the kept weights. A group {1, NaN,
  // 3} at 0..3 keeps 1 and 3, and the next group begins at 2.
  out->start.assign(g.Groups() + 1, 0);
  std::size_t to = 0;
  for (std::size_t grp = 0; grp < g.Groups(); ++grp) {
    out->start[grp] = to;
    for (std::size_t i = g.start[grp]; i < g.start[grp + 1]; ++i) {
      if (std::isnan(out->x[i])) continue;
      out->x[to] = out->x[i];
      if (!out->unit) out->w[to] = out->w[i];
      out->total += out->unit ? 1.0 : out->w[i];
      ++to;
    }
  }
  out->start[g.Groups()] = to;
  out->x.resize(to);
  if (!out->unit) out->w.resize(to);
  SortRows(out);
  return true;
}

// Groups in the category order of their keys.
void SortRows(Grouped* out) {
  const stats::Grouping& g = out->grouping;
  const std::size_t keys = out->keys.size();
  out->rowOrder.resize(g.Groups());
  std::iota(out->rowOrder.begin(), out->rowOrder.end(), 0);
  // Groups compare by the rank of their first key's level, then the second's and so on: ranks (0,
  // 1) come before (0, 2), and both before (1, 0).
  std::sort(out->rowOrder.begin(), out->rowOrder.end(), [&](std::size_t a, std::size_t b) {
    for (std::size_t k = 0; k < keys; ++k) {
      const std::size_t ra = out->ranks[k][g.keys[a][k]], rb = out->ranks[k][g.keys[b][k]];
      if (ra != rb) return ra < rb;
    }
    return false;
  });
}

// Each key's categories in order: those the groups hold, or all where the order keeps the empty.
std::vector<KeyColumn> KeyColumns(const Chart& chart, const Grouped& g) {
  std::vector<KeyColumn> out;
  for (std::size_t k = 0; k < g.keys.size(); ++k) {
    const data::Categories& cats = g.categories[k];
    std::vector<bool> used(cats.levels.size(), false);
    for (const auto& codes : g.grouping.keys) used[codes[k]] = true;
    bool showEmpty = false;
    // Every order naming this key, compared without case, is read, so the last one decides whether
    // empty levels show.
    for (const CategoryOrder& o : chart.orders) {
      if (EqualsNoCase(o.variable, g.keys[k]->name)) showEmpty = !o.omitEmpty;
    }
    std::vector<std::size_t> levels;
    for (std::size_t l = 0; l < cats.levels.size(); ++l) {
      if (used[l] || showEmpty) levels.push_back(l);
    }
    // The levels kept are put in rank order, and their labels follow them pair by pair.
    std::sort(levels.begin(), levels.end(),
              [&](std::size_t a, std::size_t b) { return g.ranks[k][a] < g.ranks[k][b]; });
    KeyColumn column;
    column.variable = g.keys[k]->name;
    column.temporal = cats.temporal;
    for (std::size_t l : levels) {
      column.levels.push_back(cats.levels[l]);
      column.labels.push_back(cats.labels[l]);
    }
    out.push_back(std::move(column));
  }
  return out;
}

std::vector<std::string> KeyHeader(const std::vector<const RoleVar*>& keys) {
  std::vector<std::string> h;
  for (const RoleVar* k : keys) h.push_back(k->name);
  return h;
}

// Values of a group sorted ascending with their weights.
void SortedGroup(stats::Group g, std::vector<double>* x, std::vector<double>* w) {
  std::vector<std::size_t> idx(g.x.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(),
                   [&](std::size_t a, std::size_t b) { return g.x[a] < g.x[b]; });
  x->clear();
  w->clear();
  for (std::size_t i : idx) {
    x->push_back(g.x[i]);
    // g.w is read at every index, so the group needs its weights written out as WeightedAt gives
    // them; the empty weights of a unit GroupAt would not do.
    w->push_back(g.w[i]);
  }
}

TableResult Fail(std::string error) {
  TableResult r;
  r.error = std::move(error);
  return r;
}

// Writes the table of a scatter's fit line. Each group gives a regression's intercept, slope, R
// squared and N, or a weighted mean and its weight, or one row for each point of the smoothed
// curve. It groups with Y as the measure, reads each group's cases through grouping.order and
// keeps only the pairs where both X and Y are numbers.
TableResult Fits(const Chart& chart, const data::CaseStore& store) {
  const RoleVar* xr = chart.Role("X1");
  const RoleVar* yr = chart.Role("Y");
  if (xr == nullptr || yr == nullptr || xr->builtin || yr->builtin) {
    return Fail("a fit line needs variables on X1 and Y");
  }
  const std::vector<const RoleVar*> sub = FitRoles(chart);
  TableResult out;
  Table& t = out.table;
  t.header = KeyHeader(sub);
  // kRegression and kOrigin share these columns; the flag passed to stats::Regression below tells
  // them apart.
  const bool regression =
      chart.fit == Chart::FitMethod::kRegression || chart.fit == Chart::FitMethod::kOrigin;
  if (regression) {
    for (const char* h : {"INTERCEPT", "SLOPE", "RSQ", "N"}) t.header.push_back(h);
  } else if (chart.fit == Chart::FitMethod::kMean) {
    for (const char* h : {"MEAN", "N"}) t.header.push_back(h);
  } else {
    for (const char* h : {"X", "FIT"}) t.header.push_back(h);
  }
  // The total line first (its group cells empty but for its panel's), then one a subgroup.
  for (const std::vector<const RoleVar*>& keys : FitPasses(chart)) {
    Grouped g;
    std::string error;
    if (!Group(chart, store, keys, yr, &g, &error, true)) return Fail(error);
    // Only the pass that carries every fit role supplies the key columns.
    if (keys.size() == sub.size()) t.keys = KeyColumns(chart, g);
    const Cells xCells{TemporalOf(*g.cases.store, xr)}, yCells{TemporalOf(*g.cases.store, yr)};
    // Column types are set once, on the first pass. The mean column takes Y's type, and a smooth's
    // X and FIT columns take X's and Y's; regression columns stay numbers.
    if (t.temporal.empty()) {
      t.temporal.assign(t.header.size(), data::Temporal::kNone);
      for (std::size_t k = 0; k < sub.size() && keys.size() == sub.size(); ++k) {
        t.temporal[k] = t.keys[k].temporal;
      }
      if (chart.fit == Chart::FitMethod::kMean) t.temporal[sub.size()] = yCells.temporal;
      if (!regression && chart.fit != Chart::FitMethod::kMean) {
        t.temporal[sub.size()] = xCells.temporal;
        t.temporal[sub.size() + 1] = yCells.temporal;
      }
    }
    const data::Numbers xs = data::AsNumbers(*g.cases.store->Find(xr->name));
    const data::Numbers ys = data::AsNumbers(*g.cases.store->Find(yr->name));
    for (std::size_t grp : g.rowOrder) {
      // Pairs of numbers only: a category read as numbers may be none.
      std::vector<double> x, y, w;
      for (std::uint32_t i = g.grouping.start[grp]; i < g.grouping.start[grp + 1]; ++i) {
        const std::uint32_t row = g.grouping.order[i];
        const double vx = xs.Values()[row], vy = ys.Values()[row];
        if (std::isnan(vx) || std::isnan(vy)) continue;
        x.push_back(vx);
        y.push_back(vy);
        w.push_back(g.cases.weights[row]);
      }
      const stats::Group yg{y, w};
      std::vector<std::string> cells = FitCells(chart, keys, g.KeyCells(grp));
      if (regression) {
        const auto f = stats::Regression(x, y, w, chart.fit == Chart::FitMethod::kRegression);
        // A group with no fit leaves no row, as does a group with no mean below.
        if (!f) continue;
        for (double v : {f->intercept, f->slope, f->rSquared, f->n}) cells.push_back(Num(v));
        t.rows.push_back(std::move(cells));
      } else if (chart.fit == Chart::FitMethod::kMean) {
        const auto m = stats::Summarise({stats::Function::kMean}, yg);
        if (!m) continue;
        cells.push_back(yCells.Value(*m));
        // N sums the weights of the pairs, so on a weighted chart it need not be a whole number.
        cells.push_back(Num(std::accumulate(w.begin(), w.end(), 0.0)));
        t.rows.push_back(std::move(cells));
      } else {
        for (const auto& [px, py] : stats::Smooth(x, y, w, chart.kernel, chart.bandwidth)) {
          // Each point of the smoothed curve is a row of its own, repeating the group's cells.
          std::vector<std::string> line = cells;
          line.push_back(xCells.Value(px));
          line.push_back(yCells.Value(py));
          t.rows.push_back(std::move(line));
        }
      }
    }
  }
  out.ok = true;
  return out;
}

}  // namespace

// Builds the table of any element. Errors come back in a TableResult whose ok is false and whose
// error holds the text: no element drawn, a failed grouping, or a date statistic refused.
TableResult SummaryTable(const Chart& chart, const data::CaseStore& store) {
  if (chart.element == Element::kNone) return Fail("the command draws no element");
  if (chart.element == Element::kScatter && chart.fit != Chart::FitMethod::kNone) {
    return Fits(chart, store);
  }
  const std::vector<const RoleVar*> keys = chart.GroupingRoles();
  const RoleVar* measure = chart.Measure();
  const stats::Summary statistic = chart.Statistic();
  // Only elements drawn from a statistic that needs no values skip the measure, which lets Group
  // take its zeros path; boxes, error bars, histograms and scatters always read it.
  const bool valueless = chart.element != Element::kHistogram && chart.element != Element::kBox &&
                         chart.element != Element::kErrorBar &&
                         chart.element != Element::kScatter &&
                         !stats::NeedsValues(statistic.function);
  Grouped g;
  std::string error;
  if (!Group(chart, store, keys, valueless ? nullptr : measure, &g, &error)) return Fail(error);
  TableResult out;
  out.missing = MissingNote(g.cases, store);
  Table& t = out.table;
  t.header = KeyHeader(keys);
  t.keys = KeyColumns(chart, g);
  for (const KeyColumn& k : t.keys) t.temporal.push_back(k.temporal);
  const Cells cells{TemporalOf(*g.cases.store, measure)};
  // The value columns that follow the keys, each a date where the measure's values are.
  auto heads = [&](std::initializer_list<const char*> names, std::initializer_list<bool> dates) {
    // `dates` must hold one flag for each name, read in step with them.
    auto d = dates.begin();
    for (const char* h : names) {
      t.header.push_back(h);
      t.temporal.push_back(*d++ ? cells.temporal : data::Temporal::kNone);
    }
  };
  std::vector<double> sx, sw;
  switch (chart.element) {
    case Element::kBox:
      heads({"Q1", "MEDIAN", "Q3", "WHISKER_LOW", "WHISKER_HIGH", "OUTLIERS", "EXTREMES", "N"},
            {true, true, true, true, true, true, true, false});
      for (std::size_t grp : g.rowOrder) {
        // Box statistics read sorted values with their weights; sx and sw are reused from group to
        // group.
        SortedGroup(g.WeightedAt(grp), &sx, &sw);
        const auto b = stats::BoxOf(sx, sw);
        if (!b) continue;
        std::vector<std::string> row = g.KeyCells(grp);
        for (double v : {b->q1, b->median, b->q3, b->lowerWhisker, b->upperWhisker}) {
          row.push_back(cells.Value(v));
        }
        row.push_back(cells.List(b->outliers));
        row.push_back(cells.List(b->extremes));
        // N is written as a plain number, as its heads flag says.
        row.push_back(Num(b->count));
        t.rows.push_back(std::move(row));
      }
      break;
    case Element::kErrorBar:
      heads({"MEAN", "LOW", "HIGH"}, {true, true, true});
      for (std::size_t grp : g.rowOrder) {
        const stats::Group gg = g.WeightedAt(grp);
        const auto e = stats::ErrorBarOf(gg.x, gg.w, chart.errorKind, chart.errorLevel);
        if (!e) continue;
        std::vector<std::string> row = g.KeyCells(grp);
        for (double v : {e->centre, e->low, e->high}) row.push_back(cells.Value(v));
        t.rows.push_back(std::move(row));
      }
      break;
    case Element::kHistogram: {
      heads({"BIN_LOW", "BIN_HIGH", "COUNT"}, {true, true, false});
      if (chart.cumulative) heads({"CUMULATIVE"}, {false});
      if (chart.normalCurve) heads({"NORMAL"}, {false});
      // Groups (colours, styles, panels) share one grid of bins, made over all their cases,
      // so that their bars stand on the same edges and stack.
      stats::BinRule rule = chart.bins;
      if (cells.temporal != data::Temporal::kNone) {
        // Dates bin by the calendar (months, quarters ...), or by a width in days.
        if (rule.mode == stats::BinRule::Mode::kWidth) {
          // A width given in days becomes seconds: 7 becomes 7 * kSecondsPerDay.
          rule.width *= data::kSecondsPerDay;
        } else if (const std::span<const double> all = g.X();
                   rule.mode == stats::BinRule::Mode::kAuto && !all.empty()) {
          const auto [lo, hi] = std::minmax_element(all.begin(), all.end());
          rule.mode = stats::BinRule::Mode::kEdges;
          rule.edges = data::CalendarEdges(*lo, *hi, data::CalendarStepFor(*lo, *hi));
        }
      }
      // For more than one group, other rules bin all groups' cases together once, then fix every
      // group's bins to that grid's width and first edge; a single group or fixed edges need none
      // of this.
      if (g.rowOrder.size() > 1 && rule.mode != stats::BinRule::Mode::kEdges) {
        std::vector<double> ax, aw;
        // Each WeightedAt overwrites `ones`, so its weights are copied out before the next call.
        for (std::size_t grp : g.rowOrder) {
          const stats::Group gg = g.WeightedAt(grp);
          ax.insert(ax.end(), gg.x.begin(), gg.x.end());
          aw.insert(aw.end(), gg.w.begin(), gg.w.end());
        }
        const stats::Bins all = stats::Histogram(ax, aw, rule);  // a width of days in seconds
        // With fewer than two edges there is no width to share, and each group bins by the rule as
        // given.
        if (all.edges.size() >= 2) {
          rule.mode = stats::BinRule::Mode::kWidth;
          rule.width = all.edges[1] - all.edges[0];
          rule.start = all.edges[0];
        }
      }
      for (std::size_t grp : g.rowOrder) {
        const stats::Group gg = g.WeightedAt(grp);
        const stats::Bins b = stats::Histogram(gg.x, gg.w, rule);
        // Bin i runs from edges[i] to edges[i + 1]; the extra columns follow in the order heads
        // added them.
        for (std::size_t i = 0; i < b.counts.size(); ++i) {
          std::vector<std::string> row = g.KeyCells(grp);
          row.push_back(cells.Value(b.edges[i]));
          row.push_back(cells.Value(b.edges[i + 1]));
          row.push_back(Num(b.counts[i]));
          if (chart.cumulative) row.push_back(Num(b.cumulative[i]));
          if (chart.normalCurve) row.push_back(Num(b.normal[i]));
          t.rows.push_back(std::move(row));
        }
      }
      break;
    }
    default: {
      // A scatter without a fit line draws its points: their count in each group.
      const stats::Summary s = chart.element == Element::kScatter
                                   ? stats::Summary{stats::Function::kBuiltinCount}
                                   : statistic;
      const stats::ValueKind kind = stats::ValueKindOf(s.function);
      // A date measure's totals and compared functions fail the whole table, while a scatter's
      // count is never refused. measure is not null here, since only a variable can make cells a
      // date.
      if (cells.temporal != data::Temporal::kNone && chart.element != Element::kScatter) {
        if (std::string why = RefusedForDates(s, measure->name); !why.empty()) return Fail(why);
      }
      t.header.push_back(stats::Header(s));
      // Only a value-kind statistic's column holds dates; a spread's column holds days.
      t.temporal.push_back(cells.ColumnOf(kind));
      for (std::size_t grp : g.rowOrder) {
        // g.total, the whole chart's weight, goes to every group's statistic alike.
        const auto v = stats::Summarise(s, g.GroupAt(grp), g.total);
        // A group whose statistic has no value leaves no row.
        if (!v) continue;
        std::vector<std::string> row = g.KeyCells(grp);
        row.push_back(cells.Of(kind, *v));
        t.rows.push_back(std::move(row));
      }
    }
  }
  out.ok = true;
  return out;
}

// Cells free of commas, quotes and line breaks go in bare; others are quoted with each quote
// doubled, so a"b becomes "a""b".
void AppendCsvCell(std::string& out, std::string_view cell) {
  if (cell.find_first_of(",\"\n\r") == std::string_view::npos) {
    out += cell;
    return;
  }
  out += '"';
  for (char ch : cell) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

// Every line, header and rows alike, ends in a single '\n', and each row is written with as many
// cells as it holds.
std::string ToCsv(const Table& table) {
  std::string out;
  auto line = [&](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) out += ',';
      AppendCsvCell(out, cells[i]);
    }
    out += '\n';
  };
  line(table.header);
  for (const auto& r : table.rows) line(r);
  return out;
}

}  // namespace kestgagv::model
