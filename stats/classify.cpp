#include "stats/classify.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kestgagv::stats {

namespace {

// Jenks' optimum by dynamic programming over the sorted values: cost[k][i] is the least sum of
// squared deviations of the first i values in k classes.
std::vector<double> NaturalBreaks(const std::vector<double>& x, int classes) {
  const std::size_t n = x.size();
  std::vector<double> sum(n + 1, 0), sq(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    sum[i + 1] = sum[i] + x[i];
    sq[i + 1] = sq[i] + x[i] * x[i];
  }
  // Squared deviations of x[a..b) about their mean.
  auto ssd = [&](std::size_t a, std::size_t b) {
    const double m = static_cast<double>(b - a);
    const double s = sum[b] - sum[a];
    return (sq[b] - sq[a]) - s * s / m;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const auto k = static_cast<std::size_t>(classes);
  std::vector<std::vector<double>> cost(k + 1, std::vector<double>(n + 1, inf));
  std::vector<std::vector<std::size_t>> from(k + 1, std::vector<std::size_t>(n + 1, 0));
  cost[0][0] = 0;
  for (std::size_t c = 1; c <= k; ++c) {
    for (std::size_t i = c; i <= n; ++i) {
      for (std::size_t j = c - 1; j < i; ++j) {
        if (cost[c - 1][j] == inf) continue;
        const double v = cost[c - 1][j] + ssd(j, i);
        if (v < cost[c][i]) {
          cost[c][i] = v;
          from[c][i] = j;
        }
      }
    }
  }
  std::vector<double> breaks;
  std::size_t end = n;
  for (std::size_t c = k; c > 1; --c) {
    end = from[c][end];
    breaks.push_back(x[end - 1]);
  }
  std::reverse(breaks.begin(), breaks.end());
  return breaks;
}

}  // namespace

std::vector<double> ClassBreaks(std::span<const double> values, int classes, Distribution how) {
  std::vector<double> x;
  for (double v : values) {
    if (!std::isnan(v)) x.push_back(v);
  }
  std::sort(x.begin(), x.end());
  std::vector<double> distinct = x;
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  if (x.empty() || classes < 2 || distinct.size() < 2) return {};
  // Classes by count or by natural breaks need a value each; ranges of equal size may be empty.
  if (how == Distribution::kEqualCount || how == Distribution::kNaturalBreaks) {
    classes = std::min<int>(classes, static_cast<int>(distinct.size()));
  }
  std::vector<double> breaks;
  const double lo = x.front(), hi = x.back();
  switch (how) {
    case Distribution::kEqualSize:
      for (int c = 1; c < classes; ++c) breaks.push_back(lo + (hi - lo) * c / classes);
      break;
    case Distribution::kEqualCount:
      for (int c = 1; c < classes; ++c) {
        const std::size_t at = (x.size() * static_cast<std::size_t>(c)) / classes;
        breaks.push_back(x[std::max<std::size_t>(at, 1) - 1]);
      }
      break;
    case Distribution::kNaturalBreaks:
      // Maps classify one value a feature (a few thousand at most): the exact optimum is
      // quadratic in them; beyond that the distinct values stand in.
      breaks = x.size() <= 5000 ? NaturalBreaks(x, classes) : NaturalBreaks(distinct, classes);
      break;
    case Distribution::kStdDev: {
      const double mean = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
      double ss = 0;
      for (double v : x) ss += (v - mean) * (v - mean);
      const double sd = x.size() > 1 ? std::sqrt(ss / static_cast<double>(x.size() - 1)) : 0;
      // Classes one standard deviation wide, centred on the mean.
      for (int c = 1; c < classes; ++c) {
        breaks.push_back(mean + sd * (c - classes / 2.0));
      }
      break;
    }
  }
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  return breaks;
}

std::size_t ClassOf(const std::vector<double>& breaks, double value) {
  return static_cast<std::size_t>(std::lower_bound(breaks.begin(), breaks.end(), value) -
                                  breaks.begin());
}

}  // namespace kestgagv::stats
