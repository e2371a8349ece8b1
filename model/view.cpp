/*
 * Prepares the cases a chart is drawn from. CasesFor first lays out each combined set through
 * Combine, each on the store the one before made. It then works out every case's weight after
 * listwise deletion and counts the cases left out, by variable; MissingNote turns those counts
 * into a sentence. OrderRanks gives each level of a categorical role its place in the chart's
 * category order, using the weights CasesFor made.
 */
#include "model/view.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "host/text.h"
#include "stats/summary.h"

namespace kestgagv::model {

namespace {

// A copy of the store with the set's components laid end to end: every column repeated once a
// component, the value column taking each component in turn, the category naming it.
std::unique_ptr<data::CaseStore> Combine(const data::CaseStore& in, const Combined& set,
                                         std::string* error) {
  // Each component must name a column; the first that does not fails the whole set, and null is
  // returned.
  std::vector<const data::Column*> parts;
  for (const auto& [name, label] : set.components) {
    const data::Column* c = in.Find(name);
    if (c == nullptr) {
      *error = "VAR(" + name + "): no variable of the data";
      return nullptr;
    }
    parts.push_back(c);
  }
  const std::size_t n = in.Rows(), k = parts.size();
  auto out = std::make_unique<data::CaseStore>();
  out->SetRows(n * k);
  // Weight and filter keep their names, which now find the repeated columns in the new store.
  out->weight = in.weight;
  out->filter = in.filter;
  for (const data::Column& c : in.Columns()) {
    data::Column r;
    r.name = c.name;
    // Labels and dates are kept: a chart of the set titles its axes and draws time as time.
    r.label = c.label;
    r.temporal = c.temporal;
    r.kind = c.kind;
    r.levels = c.levels;
    r.labels = c.labels;
    r.scaleLabels = c.scaleLabels;
    // With 3 cases and 2 components, rows 3 to 5 repeat the cases and hold the second component's
    // values, under category code 1.
    for (std::size_t j = 0; j < k; ++j) {
      r.values.insert(r.values.end(), c.values.begin(), c.values.end());
      r.codes.insert(r.codes.end(), c.codes.begin(), c.codes.end());
    }
    out->Add(std::move(r));
  }
  data::Column value;
  value.name = set.value;
  value.label = set.valueLabel;
  data::Column category;
  category.name = set.category;
  category.label = set.categoryLabel;
  category.kind = data::Column::Kind::kCategorical;
  for (std::size_t j = 0; j < k; ++j) {
    // Each component is read as numbers, like any measure, whatever its kind.
    const data::Numbers numbers = data::AsNumbers(*parts[j]);
    value.values.insert(value.values.end(), numbers.Values().begin(), numbers.Values().end());
    category.codes.insert(category.codes.end(), n, static_cast<std::uint32_t>(j));
    category.levels.push_back(set.components[j].first);
    category.labels.push_back(set.components[j].second);
  }
  out->Add(std::move(value));
  out->Add(std::move(category));
  return out;
}

}  // namespace

ChartCases CasesFor(const Chart& chart, const data::CaseStore& cases) {
  ChartCases out;
  out.store = &cases;
  for (const Combined& set : chart.combined) {
    // Combine reads the previous store before out.expanded is replaced, and the replacing frees
    // that store.
    auto next = Combine(*out.store, set, &out.error);
    if (next == nullptr) return out;
    out.expanded = std::move(next);
    out.store = out.expanded.get();
  }
  const data::CaseStore& store = *out.store;
  // A weight or filter the data names must be a variable of the store, combined sets included.
  for (const std::string* named : {&store.weight, &store.filter}) {
    if (!named->empty() && store.Find(*named) == nullptr) {
      out.error = "the data name \"" + *named + "\" but hold no such variable";
      return out;
    }
  }
  // The weights before listwise deletion: all 1 without weight and filter, a bit a case then.
  const bool plain = store.weight.empty() && store.filter.empty();
  data::CaseDoubles given;
  if (plain) {
    out.weights = stats::Weights::Ones(store.Rows());
  } else {
    given = data::CaseWeights(store);
    out.weights = given;
  }
  // before(i) is a case's weight ahead of deletion, so cases the filter or a zero weight already
  // drop are never counted as missing.
  auto before = [&](std::size_t i) { return plain ? 1.0 : given[i]; };
  // Listwise: a case missing in any variable the chart uses is left out of it.
  for (const RoleVar& r : chart.roles) {
    if (r.builtin) continue;
    const data::Column* c = store.Find(r.name);
    if (c == nullptr) {
      out.error = "VAR(" + r.name + "): no variable of the data";
      return out;
    }
    // Label roles must exist but never leave a case out.
    if (r.role == "POINTLABEL" || r.role == "CASELABEL") continue;
    std::size_t misses = 0;
    auto leaveOut = [&](std::size_t i) {
      out.weights.LeaveOut(i);
      // A case missing in two variables counts under each of them here, though only once in
      // out.missing.
      misses += before(i) > 0;
    };
    if (c->IsScale()) {
      // A scale variable read as categories is missing where it is NaN; as numbers too.
      for (std::size_t i = 0; i < c->values.size(); ++i) {
        if (std::isnan(c->values[i])) leaveOut(i);
      }
    } else if (r.categorical) {
      for (std::size_t i = 0; i < c->codes.size(); ++i) {
        if (c->codes[i] == data::kMissingCode) leaveOut(i);
      }
    } else {
      const data::Numbers numbers = data::AsNumbers(*c);
      const data::CaseDoubles& v = numbers.Values();
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (std::isnan(v[i])) leaveOut(i);
      }
    }
    // A variable in several roles still leaves its cases out each time, but is noted once, under
    // its first role's count.
    const bool seen = std::any_of(out.missingBy.begin(), out.missingBy.end(),
                                  [&](const auto& m) { return EqualsNoCase(m.first, r.name); });
    if (misses > 0 && !seen) out.missingBy.emplace_back(r.name, misses);
  }
  // kept counts cases weighing more than 0 before deletion, missing those of them that now weigh 0
  // or less: with 10 cases, 2 filtered out and 3 of the rest missing, kept is 8 and missing 3.
  for (std::size_t i = 0; i < out.weights.size(); ++i) {
    out.kept += before(i) > 0;
    out.missing += before(i) > 0 && out.weights[i] <= 0;
  }
  return out;
}

// Gives, for instance, "3 of 8 cases are left out for missing values (2 in x, 1 in y)", naming
// each variable by its label where it has one. The singular comes only where kept is 1; the note
// is empty where the chart failed or nothing is missing.
std::string MissingNote(const ChartCases& cases, const data::CaseStore& store) {
  if (!cases.error.empty() || cases.missing == 0) return "";
  std::string by;
  for (const auto& [name, count] : cases.missingBy) {
    const data::Column* c = store.Find(name);
    by += (by.empty() ? "" : ", ") + std::to_string(count) + " in " +
          (c != nullptr && !c->label.empty() ? c->label : name);
  }
  return std::to_string(cases.missing) + " of " + std::to_string(cases.kept) +
         (cases.kept == 1 ? " case is" : " cases are") + " left out for missing values (" + by +
         ")";
}

// Returns rank[l], level l's place in the order. The last order naming the role wins, and a
// default CategoryOrder serves where none does.
std::vector<std::size_t> OrderRanks(const Chart& chart, const RoleVar& role,
                                    const data::Categories& categories, const ChartCases& cases) {
  const std::size_t n = categories.levels.size();
  const CategoryOrder* order = nullptr;
  for (const CategoryOrder& o : chart.orders) {
    if (EqualsNoCase(o.variable, role.name)) order = &o;
  }
  CategoryOrder defaults;
  if (order == nullptr) order = &defaults;
  // A key for each level; levels compare by it, then by value so that the order is total.
  std::vector<double> key(n, 0);
  const data::CaseCodes& codes = categories.Codes();
  switch (order->by) {
    case CategoryOrder::By::kValues:
    case CategoryOrder::By::kLabels:
      break;
    case CategoryOrder::By::kOccurrence: {
      // A level's key is the first row holding it, found by walking backward so earlier rows
      // overwrite later ones; unseen levels keep INFINITY.
      std::fill(key.begin(), key.end(), INFINITY);
      for (std::size_t i = codes.size(); i-- > 0;) {
        // Codes of n or more, outside the levels, are skipped here and in the cases below.
        if (codes[i] < n) key[codes[i]] = static_cast<double>(i);
      }
      break;
    }
    case CategoryOrder::By::kCounts:
      for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] < n) key[codes[i]] += cases.weights[i];
      }
      break;
    case CategoryOrder::By::kSummary: {
      const data::Column* of = cases.store->Find(order->of);
      // An order by a variable not in the store leaves every key 0, so the levels fall back on
      // byValue.
      if (of == nullptr) break;
      const data::Numbers numbers = data::AsNumbers(*of);
      const data::CaseDoubles& v = numbers.Values();
      std::vector<std::vector<double>> xs(n), ws(n);
      for (std::size_t i = 0; i < codes.size(); ++i) {
        // Only cases still in the chart with a number take part; total, the weight of all of them,
        // goes to each level's statistic.
        if (codes[i] < n && cases.weights[i] > 0 && !std::isnan(v[i])) {
          xs[codes[i]].push_back(v[i]);
          ws[codes[i]].push_back(cases.weights[i]);
        }
      }
      double total = 0;
      for (const auto& w : ws) total = std::accumulate(w.begin(), w.end(), total);
      for (std::size_t l = 0; l < n; ++l) {
        const auto s = stats::Summarise(order->summary, {xs[l], ws[l]}, total);
        key[l] = s ? *s : -INFINITY;  // no value sorts first ascending
      }
      break;
    }
  }
  auto byValue = [&](std::size_t a, std::size_t b) {
    const double na = categories.numeric[a], nb = categories.numeric[b];
    // Levels with numbers sort by number, before any without; those sort by level string. Levels
    // numbered 9 and 10 and one without a number come as 9, 10, then the text.
    if (!std::isnan(na) && !std::isnan(nb)) return na < nb;
    if (std::isnan(na) != std::isnan(nb)) return !std::isnan(na);  // numbers before texts
    return categories.levels[a] < categories.levels[b];
  };
  auto text = [&](std::size_t l) -> const std::string& {
    return categories.labels[l].empty() ? categories.levels[l] : categories.labels[l];
  };
  std::vector<std::size_t> idx(n);
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
    // Ties under labels or keys fall back on byValue ascending; only kValues turns byValue round
    // when descending, which then puts texts before numbers.
    if (order->by == CategoryOrder::By::kLabels) {
      if (text(a) != text(b)) return order->ascending ? text(a) < text(b) : text(a) > text(b);
    } else if (order->by != CategoryOrder::By::kValues && key[a] != key[b]) {
      return order->ascending ? key[a] < key[b] : key[a] > key[b];
    }
    return order->ascending || order->by != CategoryOrder::By::kValues ? byValue(a, b)
                                                                       : byValue(b, a);
  });
  std::vector<std::size_t> rank(n);
  // The sorted permutation is inverted: idx {2, 0, 1} gives rank {1, 2, 0}.
  for (std::size_t r = 0; r < n; ++r) rank[idx[r]] = r;
  return rank;
}

}  // namespace kestgagv::model
