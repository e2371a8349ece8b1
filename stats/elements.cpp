/*
 * Computes the statistics behind charts: the normal and Student t distribution functions and their
 * quantiles, histogram bins with an expected normal count per bin, box-plot quartiles and fences,
 * error bars, least-squares lines with interval half-widths, and kernel-weighted local linear
 * smoothing. Each routine takes values x with a parallel span of weights w that is read at every
 * index of x. Weights act as case counts, so totals and degrees of freedom come from their sum.
 * Quantiles come from bisection on the distribution functions, which rest on erfc and a continued
 * fraction for the incomplete beta function. Regression builds PairMoments with compensated sums
 * and hands them to FitOf, whose Fit gives the half-widths.
 */
#include "stats/elements.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "stats/summary.h"

namespace kestgagv::stats {

namespace {

// The continued fraction of the regularised incomplete beta function (modified Lentz).
double BetaFraction(double a, double b, double x) {
  // kTiny keeps each denominator off zero. The loop stops once a step's factor is within 1e-16 of
  // 1, or after 1000 terms, with no sign of which happened.
  constexpr double kTiny = 1e-300, kEps = 1e-16;
  double c = 1, d = 1 - (a + b) * x / (a + 1);
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 1000; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < kEps) break;
  }
  return h;
}

double IncompleteBeta(double a, double b, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // x^a (1-x)^b / B(a,b), formed in logarithms so that large a or b neither overflow nor
  // underflow.
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                a * std::log(x) + b * std::log1p(-x));
  // The fraction converges quickly below (a+1)/(a+b+2). Above it, the symmetry I_x(a,b) = 1 -
  // I_(1-x)(b,a) is used instead.
  if (x < (a + 1) / (a + b + 2)) return front * BetaFraction(a, b, x) / a;
  return 1 - front * BetaFraction(b, a, 1 - x) / b;
}

// The total weight goes out through `total`; with a total of zero the mean is not finite, so
// callers check the total.
double WeightedMean(std::span<const double> x, std::span<const double> w, double* total) {
  double sw = 0, sx = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sw += w[i];
    sx += w[i] * x[i];
  }
  *total = sw;
  return sx / sw;
}

// A width of 1, 2, 2.5 or 5 times a power of ten, at least `raw`.
double NiceWidth(double raw) {
  // Example: raw 37 gives p = 10; 10, 20 and 25 are too small, so 50 is returned. The 1e-12 slack
  // keeps a raw width that is 20 plus rounding at 20.
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (m * p >= raw * (1 - 1e-12)) return m * p;
  }
  return 10 * p;
}

}  // namespace

double NormalCdf(double z) {
  // erfc keeps full relative precision far into the lower tail, where 1 - erf would cancel.
  return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

double NormalQuantile(double p) {
  if (p <= 0) return -INFINITY;
  if (p >= 1) return INFINITY;
  // Bisection on the exact distribution function: slow but exact to the last bits.
  double lo = -40, hi = 40;
  // Stops once the midpoint equals an end, that is, once lo and hi are adjacent doubles.
  for (int i = 0; i < 200 && hi - lo > 0; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (mid == lo || mid == hi) break;
    (NormalCdf(mid) < p ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

double StudentTCdf(double t, double df) {
  // I_x(df/2, 1/2) with x = df/(df+t^2) is the two-sided tail, so half of it is one tail. Example:
  // t = 0 gives x = 1, a tail of 0.5 and a result of 0.5.
  const double x = df / (df + t * t);
  const double tail = 0.5 * IncompleteBeta(df / 2, 0.5, x);
  return t > 0 ? 1 - tail : tail;
}

double StudentTQuantile(double p, double df) {
  if (p <= 0) return -INFINITY;
  if (p >= 1) return INFINITY;
  double lo = -1, hi = 1;
  while (StudentTCdf(lo, df) > p) lo *= 2;
  while (StudentTCdf(hi, df) < p) hi *= 2;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (mid == lo || mid == hi) break;
    (StudentTCdf(mid, df) < p ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

BinGrid GridOf(double lo, double hi, double total, const BinRule& rule) {
  BinGrid g;
  // Edges given: the width is left unset, and BinOf reads a width of 0 as this mode. With fewer
  // than two edges, the kEdges mode falls through to the automatic width below.
  if (rule.mode == BinRule::Mode::kEdges && rule.edges.size() >= 2) {
    g.edges = rule.edges;
    g.count = static_cast<int>(g.edges.size()) - 1;
    return g;
  }
  if (rule.mode == BinRule::Mode::kCount) {
    g.count = std::max(rule.count, 1);
    g.width = hi > lo ? (hi - lo) / g.count : 1;
    g.first = lo;
  } else {
    if (rule.mode == BinRule::Mode::kWidth && rule.width > 0) {
      g.width = rule.width;
    } else {
      // Sturges' rule. Example: a total of 1000 gives ceil(9.97 + 1) = 11 bins; a range of 0..100
      // then gives a raw width of 9.09, which NiceWidth turns into 10.
      const int k = static_cast<int>(std::ceil(std::log2(std::max(total, 1.0)) + 1));
      g.width = hi > lo ? NiceWidth((hi - lo) / k) : 1;
    }
    // Aligns the first edge to a multiple of the width from rule.start. Example: start 0, lo 3.7
    // and width 10 give 0, and hi 100 gives ceil(10 - 1e-9) = 10 bins.
    g.first = rule.start + std::floor((lo - rule.start) / g.width) * g.width;
    // A bin holds its lower edge and the last also its upper: a largest value on an edge
    // closes the last bin, it opens no other.
    g.count = std::max(1, static_cast<int>(std::ceil((hi - g.first) / g.width - 1e-9)));
    if (g.count > 100000) g.count = 100000;  // a width far too small for the range
  }
  for (int i = 0; i <= g.count; ++i) g.edges.push_back(g.first + i * g.width);
  return g;
}

int BinGrid::BinOf(double x) const {
  if (width == 0) {  // edges given
    // A value on an inner edge goes up, and values below or above the range are clamped into the
    // end bins. Example: edges {0, 10, 20} put 10 in bin 1, and 20 in bin 1 too.
    const auto at = std::upper_bound(edges.begin(), edges.end(), x) - edges.begin();
    return static_cast<int>(std::clamp<std::ptrdiff_t>(at - 1, 0, count - 1));
  }
  return std::clamp(static_cast<int>(std::floor((x - first) / width)), 0, count - 1);
}

Bins BinsOf(const BinGrid& grid, std::vector<double> counts, double mean, double sd, double total) {
  Bins b;
  b.edges = grid.edges;
  b.counts = std::move(counts);
  b.mean = mean;
  b.sd = sd;
  b.total = total;
  double run = 0;
  // counts must have grid.count entries. Each normal entry is the total times the normal
  // probability between the bin's edges, or 0 when sd is 0.
  for (int i = 0; i < grid.count; ++i) {
    run += b.counts[i];
    b.cumulative.push_back(run);
    b.normal.push_back(b.sd > 0 ? b.total * (NormalCdf((b.edges[i + 1] - b.mean) / b.sd) -
                                             NormalCdf((b.edges[i] - b.mean) / b.sd))
                                : 0);
  }
  return b;
}

Bins Histogram(std::span<const double> x, std::span<const double> w, const BinRule& rule) {
  if (x.empty()) return Bins{};
  const auto [minIt, maxIt] = std::minmax_element(x.begin(), x.end());
  double total = 0;
  const double mean = WeightedMean(x, w, &total);
  double m2 = 0;
  for (std::size_t i = 0; i < x.size(); ++i) m2 += w[i] * (x[i] - mean) * (x[i] - mean);
  const BinGrid grid = GridOf(*minIt, *maxIt, total, rule);
  std::vector<double> counts(grid.count, 0);
  for (std::size_t i = 0; i < x.size(); ++i) counts[grid.BinOf(x[i])] += w[i];
  // The standard deviation divides by total - 1, treating weights as frequencies.
  return BinsOf(grid, std::move(counts), mean, total > 1 ? std::sqrt(m2 / (total - 1)) : 0, total);
}

std::optional<Box> BoxOf(std::span<const double> x, std::span<const double> w) {
  if (x.empty()) return std::nullopt;
  Box b;
  // count sums the weights, but each value joins the outliers or extremes once, whatever its
  // weight.
  for (double v : w) b.count += v;
  b.q1 = Percentile(x, w, 25);
  b.median = Percentile(x, w, 50);
  b.q3 = Percentile(x, w, 75);
  const double len = b.q3 - b.q1;
  // Example: q1 = 10 and q3 = 20 give inner fences of -5 and 35 and outer fences of -20 and 50, so
  // 40 is an outlier and 60 an extreme. Whiskers end at the furthest values inside the inner
  // fences, or stay at the quartiles if none are inside.
  const double in1 = b.q1 - 1.5 * len, in2 = b.q3 + 1.5 * len;
  const double out1 = b.q1 - 3 * len, out2 = b.q3 + 3 * len;
  b.lowerWhisker = b.q1;
  b.upperWhisker = b.q3;
  bool anyInside = false;
  for (double v : x) {
    if (v < out1 || v > out2) {
      b.extremes.push_back(v);
    } else if (v < in1 || v > in2) {
      b.outliers.push_back(v);
    } else if (!anyInside) {
      b.lowerWhisker = b.upperWhisker = v;
      anyInside = true;
    } else {
      b.lowerWhisker = std::min(b.lowerWhisker, v);
      b.upperWhisker = std::max(b.upperWhisker, v);
    }
  }
  return b;
}

std::optional<ErrorBar> ErrorBarOf(std::span<const double> x, std::span<const double> w,
                                   ErrorKind kind, double level) {
  if (x.empty()) return std::nullopt;
  double total = 0;
  const double mean = WeightedMean(x, w, &total);
  // A total of 1 or less leaves no degrees of freedom for the standard deviation.
  if (total <= 1) return std::nullopt;
  double m2 = 0;
  for (std::size_t i = 0; i < x.size(); ++i) m2 += w[i] * (x[i] - mean) * (x[i] - mean);
  return ErrorBarFrom(mean, std::sqrt(m2 / (total - 1)), total, kind, level);
}

ErrorBar ErrorBarFrom(double mean, double sd, double total, ErrorKind kind, double level) {
  double half = 0;
  switch (kind) {
    case ErrorKind::kConfidence:
      // level is a percentage here: 95 takes the t quantile at 0.975 with total - 1 degrees of
      // freedom. For the other two kinds, level multiplies the spread.
      half = StudentTQuantile(0.5 + level / 200.0, total - 1) * sd / std::sqrt(total);
      break;
    case ErrorKind::kStdDev:
      half = level * sd;
      break;
    case ErrorKind::kStdError:
      half = level * sd / std::sqrt(total);
      break;
  }
  return ErrorBar{mean, mean - half, mean + half};
}

double Fit::MeanHalfWidth(double x, double level) const {
  const double t = StudentTQuantile(0.5 + level / 200.0, df);
  // With a constant the band widens with distance from meanX; through the origin it widens with
  // distance from 0.
  if (constant) return t * s * std::sqrt(1 / n + (x - meanX) * (x - meanX) / sxx);
  return t * s * std::fabs(x) / std::sqrt(sumXX);
}

double Fit::IndividualHalfWidth(double x, double level) const {
  const double t = StudentTQuantile(0.5 + level / 200.0, df);
  // The added 1 inside the root is the variance of one new observation about the line.
  if (constant) return t * s * std::sqrt(1 + 1 / n + (x - meanX) * (x - meanX) / sxx);
  return t * s * std::sqrt(1 + x * x / sumXX);
}

namespace {

// A sum with Neumaier's compensation: over millions of cases the rounding of each addition
// would otherwise reach R-squared's eighth digit.
class Sum {
 public:
  void Add(double v) {
    const double t = sum_ + v;
    // The low bits lost by t are collected from whichever operand is smaller in size and added
    // back in Value().
    carry_ += std::fabs(sum_) >= std::fabs(v) ? (sum_ - t) + v : (v - t) + sum_;
    sum_ = t;
  }
  double Value() const { return sum_ + carry_; }

 private:
  double sum_ = 0, carry_ = 0;
};

}  // namespace

std::optional<Fit> FitOf(const PairMoments& m, bool constant, std::optional<double> sse) {
  Fit f;
  f.constant = constant;
  f.n = m.n;
  // A line with a constant uses two degrees of freedom, one through the origin uses one. A result
  // of zero or less, or a zero spread of x, gives nullopt.
  f.df = f.n - (constant ? 2 : 1);
  if (f.df <= 0) return std::nullopt;
  f.meanX = m.meanX;
  f.sxx = m.sxx;
  f.sumXX = m.sumXX;
  if (constant) {
    if (f.sxx <= 0) return std::nullopt;
    f.slope = m.sxy / f.sxx;
    f.intercept = m.meanY - f.slope * f.meanX;
  } else {
    if (f.sumXX <= 0) return std::nullopt;
    f.slope = m.sumXY / f.sumXX;
  }
  if (!sse) {
    // Without a given sse, it comes from the moments. Through the origin the total is about zero,
    // which is syy + n meanY^2, and the fit removes sumXY times the slope.
    sse = constant ? m.syy - m.sxy * f.slope : m.syy + m.n * m.meanY * m.meanY - m.sumXY * f.slope;
  }
  f.s = std::sqrt(std::max(0.0, *sse) / f.df);
  // With a constant, R-squared is sxy^2 / (sxx syy): the same as 1 - sse / syy, without its
  // cancellation when the fit explains little.
  if (m.syy <= 0) {
    f.rSquared = 0;
  } else if (constant) {
    // Equals sxy^2 / (sxx syy).
    f.rSquared = m.sxy / f.sxx * (m.sxy / m.syy);
  } else {
    f.rSquared = 1 - *sse / m.syy;
  }
  return f;
}

std::optional<Fit> Regression(std::span<const double> x, std::span<const double> y,
                              std::span<const double> w, bool constant) {
  PairMoments m;
  Sum sw, sx, sy;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sw.Add(w[i]);
    sx.Add(w[i] * x[i]);
    sy.Add(w[i] * y[i]);
  }
  m.n = sw.Value();
  // Returns before the means divide by a total too small for the fit.
  if (m.n - (constant ? 2 : 1) <= 0) return std::nullopt;
  // The means, then a second pass that takes out what their rounding left.
  m.meanX = sx.Value() / m.n;
  m.meanY = sy.Value() / m.n;
  Sum rx, ry;
  for (std::size_t i = 0; i < x.size(); ++i) {
    rx.Add(w[i] * (x[i] - m.meanX));
    ry.Add(w[i] * (y[i] - m.meanY));
  }
  m.meanX += rx.Value() / m.n;
  m.meanY += ry.Value() / m.n;
  Sum sxx, sxy, syy, sumXX, sumXY;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double dx = x[i] - m.meanX, dy = y[i] - m.meanY;
    sxx.Add(w[i] * dx * dx);
    sxy.Add(w[i] * dx * dy);
    syy.Add(w[i] * dy * dy);
    sumXX.Add(w[i] * x[i] * x[i]);
    sumXY.Add(w[i] * x[i] * y[i]);
  }
  m.sxx = sxx.Value();
  m.sxy = sxy.Value();
  m.syy = syy.Value();
  m.sumXX = sumXX.Value();
  m.sumXY = sumXY.Value();
  // This first fit supplies only the slope and the validity checks; its s and R-squared are
  // replaced by the second FitOf.
  const std::optional<Fit> line = FitOf(m, constant, 0.0);
  if (!line) return line;
  // Residuals about the means: y - (a + b x) would cancel two large numbers per case.
  Sum sse;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double r =
        constant ? (y[i] - m.meanY) - line->slope * (x[i] - m.meanX) : y[i] - line->slope * x[i];
    sse.Add(w[i] * r * r);
  }
  return FitOf(m, constant, sse.Value());
}

std::vector<std::pair<double, double>> Smooth(std::span<const double> x, std::span<const double> y,
                                              std::span<const double> w, Kernel kernel,
                                              double multiplier, int points) {
  std::vector<std::pair<double, double>> out;
  if (x.size() < 2) return out;
  double total = 0;
  const double mean = WeightedMean(x, w, &total);
  double m2 = 0;
  for (std::size_t i = 0; i < x.size(); ++i) m2 += w[i] * (x[i] - mean) * (x[i] - mean);
  const double sd = total > 1 ? std::sqrt(m2 / (total - 1)) : 0;
  // Sorted copies of x and w with the weights kept aligned, so that lo and hi below are the first
  // and last entries.
  std::vector<double> sx(x.begin(), x.end()), sw;
  std::vector<std::size_t> idx(x.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
  for (std::size_t i = 0; i < idx.size(); ++i) {
    sx[i] = x[idx[i]];
    sw.push_back(w[idx[i]]);
  }
  const double iqr = Percentile(sx, sw, 75) - Percentile(sx, sw, 25);
  double spread = iqr > 0 ? std::min(sd, iqr / 1.34) : sd;
  if (spread <= 0) spread = 1;
  // Silverman's rule: 0.9 * min(sd, IQR/1.34) * n^-0.2 times the multiplier. Example: sd 10, IQR
  // 13.4 and a total of 100000 give 0.9 * 10 * 0.1 = 0.9 for a multiplier of 1.
  const double h = std::max(multiplier, 1e-6) * 0.9 * spread * std::pow(total, -0.2);
  const double lo = sx.front(), hi = sx.back();
  for (int p = 0; p < points; ++p) {
    const double x0 = points > 1 ? lo + (hi - lo) * p / (points - 1) : lo;
    // Local linear regression with kernel weights.
    double s0 = 0, s1 = 0, s2 = 0, t0 = 0, t1 = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double u = (x[i] - x0) / h;
      double k = 0;
      switch (kernel) {
        case Kernel::kNormal:
          k = std::exp(-0.5 * u * u);
          break;
        case Kernel::kEpanechnikov:
          k = std::fabs(u) <= 1 ? 0.75 * (1 - u * u) : 0;
          break;
        case Kernel::kUniform:
          k = std::fabs(u) <= 1 ? 0.5 : 0;
          break;
      }
      k *= w[i];
      if (k == 0) continue;
      const double d = x[i] - x0;
      s0 += k;
      s1 += k * d;
      s2 += k * d * d;
      t0 += k * y[i];
      t1 += k * d * y[i];
    }
    // A grid point with no kernel weight is skipped, so the result can hold fewer than `points`
    // pairs.
    if (s0 <= 0) continue;
    const double det = s0 * s2 - s1 * s1;
    // The intercept of the weighted line through the point at x0. When the determinant is tiny,
    // for example when all weighted cases sit at one x, the weighted mean of y is used instead.
    const double fit = det > 1e-12 * s0 * s2 ? (s2 * t0 - s1 * t1) / det : t0 / s0;
    out.emplace_back(x0, fit);
  }
  return out;
}

}  // namespace kestgagv::stats
