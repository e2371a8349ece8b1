// The statistics against values worked by hand (those with an SQL equivalent are also checked
// against DuckDB, tests/duckdb).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stats/classify.h"
#include "stats/elements.h"
#include "stats/summary.h"

namespace kestgagv::stats {
namespace {

constexpr double kNo = NAN;  // no value

TEST(Summaries, EveryFunctionOnOneGroupWorkedByHand) {
  // In case order; sorted 2 4 4 5 7 9; n 6, mean 31/6, sum of squared deviations 185/6.
  const std::vector<double> x = {4, 9, 2, 4, 7, 5}, w(6, 1.0);
  const double var = 37.0 / 6;
  const struct {
    Function f;
    double a1, a2, want;
  } kCases[] = {
      {Function::kMean, 0, 0, 31.0 / 6},
      {Function::kMedian, 0, 0, 4.5},
      {Function::kMode, 0, 0, 4},
      {Function::kVariance, 0, 0, var},
      {Function::kStdDev, 0, 0, std::sqrt(var)},
      {Function::kSeMean, 0, 0, std::sqrt(37.0) / 6},
      {Function::kSeSkew, 0, 0, std::sqrt(180.0 / 252)},  // 6n(n-1)/((n-2)(n+1)(n+3))
      {Function::kSeKurt, 0, 0, std::sqrt(100.0 / 33)},   // 4(n^2-1)SES^2/((n-3)(n+5))
      {Function::kMaximum, 0, 0, 9},
      {Function::kMinimum, 0, 0, 2},
      {Function::kFirst, 0, 0, 4},
      {Function::kLast, 0, 0, 5},
      {Function::kSum, 0, 0, 31},
      {Function::kSumSq, 0, 0, 191},
      {Function::kNlt, 5, 0, 3},
      {Function::kPlt, 5, 0, 50},
      {Function::kNle, 5, 0, 4},
      {Function::kNeq, 4, 0, 2},
      {Function::kPeq, 4, 0, 100.0 / 3},
      {Function::kNgt, 5, 0, 2},
      {Function::kNge, 5, 0, 3},
      {Function::kPge, 5, 0, 50},
      {Function::kNin, 4, 7, 4},
      {Function::kPin, 4, 7, 200.0 / 3},
      {Function::kPtile, 25, 0, 3.5},  // (n+1)p = 1.75: 2 + 0.75 (4 - 2)
      {Function::kPtile, 90, 0, 9},    // 6.3 lies beyond the last case
      {Function::kPtile, 10, 0, 2},    // 0.7 lies before the first
      {Function::kCount, 0, 0, 6},
      {Function::kBuiltinCount, 0, 0, 6},
      {Function::kBuiltinPct, 0, 0, 25},  // of a chart of 24
  };
  for (const auto& c : kCases) {
    const auto v = Summarise({c.f, c.a1, c.a2}, {x, w}, 24);
    ASSERT_TRUE(v.has_value()) << Header({c.f, c.a1, c.a2});
    EXPECT_NEAR(*v, c.want, 1e-12) << Header({c.f, c.a1, c.a2});
  }
}

TEST(Summaries, WeightsTiesAndGroupsWithoutAValue) {
  const struct {
    const char* name;
    Summary s;
    std::vector<double> x, w;
    double want;  // NAN: no value
  } kCases[] = {
      {"mode: the smallest of tied", {Function::kMode}, {3, 1, 2}, {2, 2, 1}, 1},
      {"weighted median", {Function::kMedian}, {10, 20, 30}, {1, 2, 1}, 20},
      {"weighted 25th", {Function::kPtile, 25}, {30, 10, 20}, {1, 1, 2}, 12.5},
      {"weighted 75th", {Function::kPtile, 75}, {10, 20, 30}, {1, 2, 1}, 27.5},
      {"sum of absolute values", {Function::kSumAv}, {-3, 2}, {1, 2}, 7},
      {"weighted sum", {Function::kSum}, {-3, 2}, {1, 2}, 1},
      {"weighted count", {Function::kCount}, {-3, 2}, {1, 2.5}, 3.5},
      {"P forms of the valid weight", {Function::kPlt, 0}, {-3, 2}, {1, 3}, 25},
      {"variance of one case", {Function::kVariance}, {5}, {1}, kNo},
      {"variance of one case weighted 2", {Function::kVariance}, {5}, {2}, 0},
      {"skew without spread", {Function::kSkew}, {1, 1, 1, 1}, {1, 1, 1, 1}, kNo},
      {"kurtosis of three", {Function::kKurtosis}, {1, 2, 3}, {1, 1, 1}, kNo},
      {"no case", {Function::kMean}, {}, {}, kNo},
  };
  for (const auto& c : kCases) {
    const auto v = Summarise(c.s, {c.x, c.w}, 10);
    if (std::isnan(c.want)) {
      EXPECT_FALSE(v.has_value()) << c.name;
    } else {
      ASSERT_TRUE(v.has_value()) << c.name;
      EXPECT_NEAR(*v, c.want, 1e-12) << c.name;
    }
  }
}

TEST(Summaries, KeywordsAndHeaders) {
  EXPECT_EQ(FunctionFromKeyword("ptile"), Function::kPtile);
  EXPECT_EQ(FunctionFromKeyword("$PCT"), Function::kBuiltinPct);
  EXPECT_FALSE(FunctionFromKeyword("AVERAGE"));
  EXPECT_EQ(Header({Function::kPtile, 25}), "PTILE(25)");
  EXPECT_EQ(Header({Function::kNin, 1.5, 7}), "NIN(1.5,7)");
  EXPECT_EQ(Header({Function::kBuiltinCount}), "$count");
}

TEST(Grouping, CasesByTheirKeysInCaseOrderLeavingOutMissingAndUnweighted) {
  const data::CaseCodes a = {0, 1, 0, UINT32_MAX, 1, 0};
  const data::CaseCodes b = {1, 1, 1, 0, 0, 1};
  const Weights w = data::CaseDoubles{1, 1, 2, 1, 0, 1};
  const Grouping g = GroupCases({&a, &b}, {2, 2}, w);
  ASSERT_EQ(g.Groups(), 2u);  // (0,1) and (1,1); case 3 is missing, case 4 weighs nothing
  EXPECT_EQ(g.keys[0], (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(g.keys[1], (std::vector<std::uint32_t>{1, 1}));
  EXPECT_EQ(std::vector<std::uint32_t>(g.order.begin() + g.start[0], g.order.begin() + g.start[1]),
            (std::vector<std::uint32_t>{0, 2, 5}));
  EXPECT_EQ(g.Of(3), Grouping::kNone);
  EXPECT_EQ(g.Of(4), Grouping::kNone);
  EXPECT_EQ(g.Of(5), 0u);
  const Grouping all = GroupCases({}, {}, w);
  EXPECT_EQ(all.Groups(), 1u);
  EXPECT_EQ(all.order.size(), 5u);
}

TEST(Distributions, QuantilesOfTheNormalAndStudentsT) {
  EXPECT_NEAR(NormalCdf(1.959963984540054), 0.975, 1e-15);
  EXPECT_NEAR(NormalQuantile(0.975), 1.959963984540054, 1e-12);
  // Student's t, worked to 40 digits elsewhere and rounded to a double.
  EXPECT_NEAR(StudentTQuantile(0.975, 1), 12.706204736174693, 1e-9);
  EXPECT_NEAR(StudentTQuantile(0.975, 9), 2.262157162798205, 1e-12);
  EXPECT_NEAR(StudentTQuantile(0.95, 30), 1.6972608865939574, 1e-12);
  EXPECT_NEAR(StudentTQuantile(0.025, 9), -2.262157162798205, 1e-12);
}

TEST(Elements, ErrorBarsAroundTheMean) {
  const std::vector<double> x = {4, 9, 2, 4, 7, 5}, w(6, 1.0);
  const double mean = 31.0 / 6, sd = std::sqrt(37.0 / 6), se = sd / std::sqrt(6.0);
  const auto ci = ErrorBarOf(x, w, ErrorKind::kConfidence, 95);
  ASSERT_TRUE(ci);
  EXPECT_NEAR(ci->high - ci->centre, 2.5705818356363148 * se, 1e-9);  // t(0.975, 5)
  EXPECT_NEAR(ci->centre, mean, 1e-12);
  const auto sds = ErrorBarOf(x, w, ErrorKind::kStdDev, 2);
  EXPECT_NEAR(sds->low, mean - 2 * sd, 1e-12);
  const auto ses = ErrorBarOf(x, w, ErrorKind::kStdError, 1.5);
  EXPECT_NEAR(ses->high, mean + 1.5 * se, 1e-12);
  EXPECT_FALSE(ErrorBarOf(std::vector<double>{3}, std::vector<double>{1}, ErrorKind::kStdDev, 2));
}

// Three million cases far from zero and a fit that explains little: R-squared within 1e-12 of
// the same sums in long double (summed naively it was 1.6e-8 off).
TEST(Elements, RSquaredOfMillionsOfCasesStaysExact) {
  const std::size_t n = 3000000;
  std::vector<double> x(n), y(n), w(n, 1.0);
  std::uint64_t state = 88172645463325252ull;
  for (std::size_t i = 0; i < n; ++i) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    const double noise = static_cast<double>(state % 100000) / 1000.0 - 50;
    x[i] = 1e6 + static_cast<double>(i % 1000) * 0.37;
    y[i] = 5e7 + 0.001 * x[i] + noise;
  }
  const auto fit = Regression(x, y, w, true);
  ASSERT_TRUE(fit);
  long double sx = 0, sy = 0;
  for (std::size_t i = 0; i < n; ++i) sx += x[i], sy += y[i];
  const long double mx = sx / n, my = sy / n;
  long double sxx = 0, sxy = 0, syy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    sxy += (x[i] - mx) * (y[i] - my);
    syy += (y[i] - my) * (y[i] - my);
  }
  const long double exact = sxy * sxy / (sxx * syy);
  EXPECT_LT(std::fabs(static_cast<double>((fit->rSquared - exact) / exact)), 1e-12);
  EXPECT_LT(std::fabs(static_cast<double>((fit->slope - sxy / sxx) / (sxy / sxx))), 1e-12);
}

TEST(Elements, BoxWithOutliersAndExtremes) {
  const std::vector<double> x = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 25, 40}, w(12, 1.0);
  const auto b = BoxOf(x, w);
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->q1, 3.25);  // (n+1)/4 = 3.25
  EXPECT_DOUBLE_EQ(b->median, 6.5);
  EXPECT_DOUBLE_EQ(b->q3, 9.75);
  // Box length 6.5: inner fences -6.5 and 19.5, outer -16.25 and 29.25.
  EXPECT_DOUBLE_EQ(b->lowerWhisker, 1);
  EXPECT_DOUBLE_EQ(b->upperWhisker, 10);
  EXPECT_EQ(b->outliers, std::vector<double>{25});
  EXPECT_EQ(b->extremes, std::vector<double>{40});
}

// A largest value on an edge closes the last bin: 0,1,2,5,7,10 in bins of 5 are 3 and 3; and
// Sturges' ceil(log2 6 + 1) = 4 bins of 2.5 over 0..10, not five.
TEST(Elements, AMaximumOnABinEdgeOpensNoFurtherBin) {
  const std::vector<double> x = {0, 1, 2, 5, 7, 10}, w(6, 1.0);
  const Bins five = Histogram(x, w, BinRule{BinRule::Mode::kWidth, 0, 5, 0});
  EXPECT_EQ(five.edges, (std::vector<double>{0, 5, 10}));
  EXPECT_EQ(five.counts, (std::vector<double>{3, 3}));
  const Bins sturges = Histogram(x, w, BinRule{});
  EXPECT_EQ(sturges.edges, (std::vector<double>{0, 2.5, 5, 7.5, 10}));
  EXPECT_EQ(sturges.counts, (std::vector<double>{3, 0, 2, 1}));
}

TEST(Elements, HistogramBinsByWidthCountAndAutomatic) {
  const std::vector<double> x = {0.5, 1.5, 1.7, 3.2}, w(4, 1.0);
  BinRule byWidth{BinRule::Mode::kWidth, 0, 1, 0};
  const Bins a = Histogram(x, w, byWidth);
  EXPECT_EQ(a.edges, (std::vector<double>{0, 1, 2, 3, 4}));
  EXPECT_EQ(a.counts, (std::vector<double>{1, 2, 0, 1}));
  EXPECT_EQ(a.cumulative, (std::vector<double>{1, 3, 3, 4}));
  // Sturges: ceil(log2 4 + 1) = 3 bins of 0.9, made a nice 1 from the start 0.
  EXPECT_EQ(Histogram(x, w, BinRule{}).edges, a.edges);
  const Bins c = Histogram(x, w, BinRule{BinRule::Mode::kCount, 2});
  ASSERT_EQ(c.edges.size(), 3u);
  EXPECT_DOUBLE_EQ(c.edges[1], 1.85);
  EXPECT_EQ(c.counts, (std::vector<double>{3, 1}));  // the last bin holds the maximum
  // The normal curve's expected counts over the bins.
  const double mean = 6.9 / 4;
  EXPECT_NEAR(a.normal[1], 4 * (NormalCdf((2 - mean) / a.sd) - NormalCdf((1 - mean) / a.sd)),
              1e-12);
}

TEST(Elements, RegressionWithAndWithoutConstantAndItsIntervals) {
  const std::vector<double> x = {1, 2, 3, 4}, y = {2, 4, 5, 8}, w(4, 1.0);
  const auto f = Regression(x, y, w, true);
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->slope, 1.9, 1e-12);  // Sxy 9.5 over Sxx 5
  EXPECT_NEAR(f->intercept, 0, 1e-12);
  EXPECT_NEAR(f->s, std::sqrt(0.35), 1e-12);  // residual SS 0.7 on 2 df
  const double t = 4.302652729749462;         // t(0.975, 2)
  EXPECT_NEAR(f->MeanHalfWidth(2.5, 95), t * std::sqrt(0.35) * 0.5, 1e-9);
  EXPECT_NEAR(f->IndividualHalfWidth(2.5, 95), t * std::sqrt(0.35) * std::sqrt(1.25), 1e-9);
  const auto o = Regression(x, y, std::vector<double>{1, 1, 1, 2}, false);
  ASSERT_TRUE(o);
  EXPECT_NEAR(o->slope, (2 + 8 + 15 + 64) / 46.0, 1e-12);  // sum wxy over sum wxx
  EXPECT_FALSE(Regression(std::vector<double>{1, 2}, std::vector<double>{1, 2},
                          std::vector<double>{1, 1}, true));  // no degree of freedom left
}

TEST(Elements, SmootherWithAWideUniformKernelIsTheRegressionLine) {
  const std::vector<double> x = {1, 2, 3, 4}, y = {2, 4, 5, 8}, w(4, 1.0);
  const auto line = Smooth(x, y, w, Kernel::kUniform, 1e6, 4);
  ASSERT_EQ(line.size(), 4u);
  for (const auto& [px, py] : line) EXPECT_NEAR(py, 1.9 * px, 1e-9) << px;
  // A narrow normal kernel follows the points.
  const auto tight = Smooth(x, y, w, Kernel::kNormal, 0.01, 4);
  EXPECT_NEAR(tight[2].second, 5, 1e-6);
}

}  // namespace
}  // namespace kestgagv::stats

namespace kestgagv::stats {
namespace {

// Breaks worked by hand. Natural breaks of {1,2,3,10,11,12,30} in three classes: the least
// within-class squares put {1,2,3}, {10,11,12}, {30} apart (2 + 2 + 0 = 4; any other cut costs
// more, e.g. {1,2,3,10} alone costs 50.75).
TEST(ClassBreaksTest, EachDistributionOnValuesWorkedByHand) {
  const std::vector<double> x = {12, 1, 30, 2, 11, 3, 10, std::nan("")};
  const struct {
    Distribution how;
    int classes;
    std::vector<double> breaks;
  } kCases[] = {
      {Distribution::kNaturalBreaks, 3, {3, 12}},
      {Distribution::kNaturalBreaks, 2, {12}},
      // Equal size: 1 .. 30 in three steps of 29 / 3.
      {Distribution::kEqualSize, 3, {1 + 29.0 / 3, 1 + 58.0 / 3}},
      // Equal count: 7 values, the 2nd and 4th in order close the first two classes.
      {Distribution::kEqualCount, 3, {2, 10}},
      // One standard deviation wide about the mean (69 / 7), centred on it: two classes meet there.
      {Distribution::kStdDev, 2, {69.0 / 7}},
  };
  for (const auto& c : kCases) {
    const std::vector<double> got = ClassBreaks(x, c.classes, c.how);
    ASSERT_EQ(got.size(), c.breaks.size()) << static_cast<int>(c.how);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.breaks[i], 1e-9);
  }
  // Standard deviations: four classes bound at mean - s, mean, mean + s.
  const std::vector<double> sd = ClassBreaks(x, 4, Distribution::kStdDev);
  const double mean = 69.0 / 7, s = std::sqrt(598.8571428571429 / 6);
  ASSERT_EQ(sd.size(), 3u);
  EXPECT_NEAR(sd[0], mean - s, 1e-9);
  EXPECT_NEAR(sd[1], mean, 1e-9);
  EXPECT_NEAR(sd[2], mean + s, 1e-9);
  // A value on a bound belongs to the class below it; fewer distinct values, fewer classes.
  EXPECT_EQ(ClassOf({3, 12}, 3), 0u);
  EXPECT_EQ(ClassOf({3, 12}, 3.5), 1u);
  EXPECT_EQ(ClassOf({3, 12}, 30), 2u);
  EXPECT_EQ(ClassBreaks(std::vector<double>{5, 5, 7}, 4, Distribution::kEqualCount).size(), 1u);
  EXPECT_TRUE(ClassBreaks(std::vector<double>{5, 5}, 3, Distribution::kEqualSize).empty());
}

}  // namespace
}  // namespace kestgagv::stats
