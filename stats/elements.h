// The statistics that chart elements draw beyond one summary a group: histogram bins with the
// normal curve, box-plot parts, error bars, fit lines and kernel smoothers, and the quantiles of
// the normal and Student's t distributions they need.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace kestgagv::stats {

double NormalCdf(double z);
double NormalQuantile(double p);
double StudentTCdf(double t, double df);
double StudentTQuantile(double p, double df);

struct BinRule {
  enum class Mode { kAuto, kCount, kWidth, kEdges };
  Mode mode = Mode::kAuto;
  int count = 10;
  double width = 1;
  double start = 0;           // an edge falls on it: edges are start + k * width
  std::vector<double> edges;  // kEdges: ascending, around every value (calendar months ...)
};

struct Bins {
  std::vector<double> edges;       // one more than counts
  std::vector<double> counts;      // weighted
  std::vector<double> cumulative;  // running sum of counts
  std::vector<double> normal;      // the normal curve's expected count in each bin
  double mean = 0, sd = 0, total = 0;
};

// Bins of positive weight values; empty for no case.
Bins Histogram(std::span<const double> x, std::span<const double> w, const BinRule& rule);

// The bins a rule makes of values from `lo` to `hi` weighing `total` in all: edges given, or a
// first edge and a width.
struct BinGrid {
  std::vector<double> edges;
  double first = 0, width = 0;  // width 0: the edges were given
  int count = 1;
  int BinOf(double x) const;  // the bin of a value, the last one closed
};
BinGrid GridOf(double lo, double hi, double total, const BinRule& rule);
// The bins of a grid from their weights, with the running sums and the normal curve of the
// values' mean and standard deviation.
Bins BinsOf(const BinGrid& grid, std::vector<double> counts, double mean, double sd, double total);

struct Box {
  double q1 = 0, median = 0, q3 = 0;
  double lowerWhisker = 0, upperWhisker = 0;  // the most extreme values within 1.5 box lengths
  std::vector<double> outliers;               // beyond 1.5 and up to 3 box lengths
  std::vector<double> extremes;               // beyond 3 box lengths
  double count = 0;
};

// Values sorted ascending, with their weights.
std::optional<Box> BoxOf(std::span<const double> sorted, std::span<const double> w);

struct ErrorBar {
  double centre = 0, low = 0, high = 0;
};

enum class ErrorKind { kConfidence, kStdDev, kStdError };

// The mean with a confidence interval at `level` percent, or k standard deviations or errors.
std::optional<ErrorBar> ErrorBarOf(std::span<const double> x, std::span<const double> w,
                                   ErrorKind kind, double level);
// The same from a group's mean, standard deviation and weight (more than 1).
ErrorBar ErrorBarFrom(double mean, double sd, double total, ErrorKind kind, double level);

struct Fit {
  double intercept = 0, slope = 0;
  double n = 0, df = 0, s = 0;  // cases, residual degrees of freedom and standard error
  double meanX = 0, sxx = 0, sumXX = 0;
  bool constant = true;
  double rSquared = 0;
  double Predict(double x) const { return intercept + slope * x; }
  // Half-widths of the intervals for the mean and for an individual case at x.
  double MeanHalfWidth(double x, double level) const;
  double IndividualHalfWidth(double x, double level) const;
};

std::optional<Fit> Regression(std::span<const double> x, std::span<const double> y,
                              std::span<const double> w, bool constant);

// A group's weighted sums of pairs, about its means: all a least-squares line needs, and what an
// engine computes where the cases are.
struct PairMoments {
  double n = 0, meanX = 0, meanY = 0;
  double sxx = 0, sxy = 0, syy = 0;  // about the means
  double sumXX = 0, sumXY = 0;       // raw, for a line through the origin
};
// The line from its sums; `sse`, the residuals' sum of squares where they were summed one by one
// (else it comes from the sums).
std::optional<Fit> FitOf(const PairMoments& m, bool constant, std::optional<double> sse = {});

enum class Kernel { kNormal, kEpanechnikov, kUniform };

// A local (kernel-weighted) mean of y over a grid of `points` x values across the range, with a
// bandwidth of `multiplier` times Silverman's rule for x.
std::vector<std::pair<double, double>> Smooth(std::span<const double> x, std::span<const double> y,
                                              std::span<const double> w, Kernel kernel,
                                              double multiplier, int points = 50);

}  // namespace kestgagv::stats
