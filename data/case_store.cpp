/*
 * Implements lookups in the column store and the two views a chart can take of any column.
 * AsCategories and AsNumbers convert a column of the other kind, but borrow the column's own
 * vector when its kind already fits, so the column must outlive the view. CaseWeights reads the
 * weight and filter columns through AsNumbers and folds them into one weight per case.
 */
#include "data/case_store.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "data/numbers.h"
#include "host/text.h"

namespace kestgagv::data {

std::size_t Column::Bytes() const {
  // What the cases hold; room reserved and never written is address space, not memory.
  std::size_t n = values.size() * sizeof(double) + codes.size() * sizeof(std::uint32_t);
  // Only strings longer than 15 characters add their capacity, counted as held outside the object;
  // shorter ones count only sizeof(std::string).
  for (const std::string& s : levels) n += sizeof(std::string) + (s.size() > 15 ? s.capacity() : 0);
  for (const std::string& s : labels) n += sizeof(std::string) + (s.size() > 15 ? s.capacity() : 0);
  return n;
}

const Column* CaseStore::Find(std::string_view name) const {
  for (const Column& c : columns_) {
    // The first match wins, so a later column with a name equal up to case is never found.
    if (EqualsNoCase(c.name, name)) return &c;
  }
  return nullptr;
}

Column* CaseStore::Find(std::string_view name) {
  return const_cast<Column*>(static_cast<const CaseStore*>(this)->Find(name));
}

std::size_t CaseStore::Bytes() const {
  std::size_t n = 0;
  for (const Column& c : columns_) n += c.Bytes();
  return n;
}

Column& CaseStore::Add(Column column) {
  columns_.push_back(std::move(column));
  // Points into columns_; a later Add may reallocate and leave it dangling.
  return columns_.back();
}

Categories AsCategories(const Column& column) {
  Categories out;
  if (!column.IsScale()) {
    // Codes are borrowed and levels copied; labels are padded with "" to one per level.
    out.borrowed = &column.codes;
    out.levels = column.levels;
    out.labels = column.labels;
    out.labels.resize(out.levels.size());
    out.numeric.reserve(out.levels.size());
    for (const std::string& level : column.levels) {
      double v = 0;
      // A level "3.5" gives 3.5, and "abc" gives NaN.
      out.numeric.push_back(ParseNumber(level, &v) ? v : std::nan(""));
    }
    return out;
  }
  // Distinct values in ascending order, so that codes follow the values.
  std::vector<double> distinct;
  for (double v : column.values) {
    // NaN is left out before sorting because it has no order.
    if (!std::isnan(v)) distinct.push_back(v);
  }
  std::sort(distinct.begin(), distinct.end());
  // Values {3, 1, 3, NaN} give distinct {1, 3} and codes 1, 0, 1, kMissingCode.
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  out.codes.reserve(column.values.size());
  for (double v : column.values) {
    if (std::isnan(v)) {
      out.codes.push_back(kMissingCode);
    } else {
      out.codes.push_back(static_cast<std::uint32_t>(
          std::lower_bound(distinct.begin(), distinct.end(), v) - distinct.begin()));
    }
  }
  out.temporal = column.temporal;
  for (double v : distinct) {
    out.levels.push_back(column.temporal != Temporal::kNone ? FormatTemporal(v, column.temporal)
                                                            : FormatPlain(v));
    std::string label;
    for (const auto& [value, text] : column.scaleLabels) {
      // Exact double match; the last matching entry wins.
      if (value == v) label = text;
    }
    out.labels.push_back(std::move(label));
  }
  out.numeric = std::move(distinct);
  return out;
}

Numbers AsNumbers(const Column& column) {
  Numbers out;
  if (column.IsScale()) {
    out.borrowed = &column.values;
    return out;
  }
  std::vector<double> byLevel;
  for (const std::string& level : column.levels) {
    double v = 0;
    // Each level is parsed once, not once per case.
    byLevel.push_back(ParseNumber(level, &v) ? v : std::nan(""));
  }
  out.values.reserve(column.codes.size());
  for (std::uint32_t code : column.codes) {
    out.values.push_back(code == kMissingCode ? std::nan("") : byLevel[code]);
  }
  return out;
}

CaseDoubles CaseWeights(const CaseStore& store) {
  CaseDoubles w(store.Rows(), 1.0);
  // A weight name that finds no column means no weighting. Both loops index the column by Rows(),
  // so each column must hold that many cases.
  if (const Column* weight = store.weight.empty() ? nullptr : store.Find(store.weight)) {
    const Numbers n = AsNumbers(*weight);
    const CaseDoubles& v = n.Values();
    for (std::size_t i = 0; i < w.size(); ++i) {
      // A weight of 2.5 stays as it is; a weight of -1 or NaN becomes 0.
      w[i] = std::isnan(v[i]) || v[i] <= 0 ? 0.0 : v[i];
    }
  }
  if (const Column* filter = store.filter.empty() ? nullptr : store.Find(store.filter)) {
    // A case is selected by a filter value that is a number other than 0.
    const Numbers n = AsNumbers(*filter);
    const CaseDoubles& v = n.Values();
    for (std::size_t i = 0; i < w.size(); ++i) {
      // The filter only zeroes weights: a case with weight 2 and filter value 1 keeps 2.
      if (std::isnan(v[i]) || v[i] == 0) w[i] = 0;
    }
  }
  return w;
}

}  // namespace kestgagv::data
