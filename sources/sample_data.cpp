// The bundled sample dataset, available without any file: its dictionary and about 2 000
// generated cases with believable relations, the same on every machine.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "host/text.h"
#include "sources/dataset.h"

namespace kestgagv::sources {

namespace {
// Text of the included file, parsed by SampleDataset as the dictionary of the sample dataset; the
// cases field of the parse result is then overwritten by the generated cases.
constexpr const char* kSample =
#include "sources/sample.json.inc"
    ;

// Both the row count given to the store and the number of loop passes; each pass pushes exactly
// one code or value onto every column, so all columns end up this long.
constexpr std::size_t kCases = 2000;

// mt19937's output is fixed by the standard; the distributions of the library are not, so the
// draws are made here.
class Draws {
 public:
  // Keeps the top 53 bits of the 64-bit output and scales them by 2^-53, giving a double in [0, 1)
  // that is never 1.
  double Uniform() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }
  double Normal(double mean, double sd) {
    // Box-Muller, cosine branch only: 1 - Uniform() lies in (0, 1], so the logarithm is always
    // finite. Each call consumes two draws.
    const double u1 = 1.0 - Uniform(), u2 = Uniform();
    return mean + sd * std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
  }
  // An integer in 0..n-1, because Uniform() is below 1; Pick(50) indexes kStates directly.
  int Pick(int n) { return static_cast<int>(Uniform() * n); }
  // An index drawn with the given relative weights.
  int Weighted(std::initializer_list<double> weights) {
    // Subtracts weights from a point in [0, total) until it falls inside one. Example: {30, 15,
    // 25, 12, 18} with u = 47 gives 17 after the first weight, then 2, and 2 < 25 returns 2. A
    // zero weight is never chosen this way; the return after the loop only catches rounding.
    double total = 0;
    for (double w : weights) total += w;
    double u = Uniform() * total;
    int i = 0;
    for (double w : weights) {
      if (u < w) return i;
      u -= w;
      ++i;
    }
    return i - 1;
  }
  bool Chance(double p) { return Uniform() < p; }

 private:
  // A fixed seed, so every call replays the same sequence. Each case's values therefore depend on
  // how many draws came before it, and adding, removing or reordering a draw in SampleCases
  // changes every later case.
  std::mt19937_64 rng_{20261213};
};

// The states with their region code (1 North, 2 South, 3 East, 4 West).
constexpr std::pair<const char*, int> kStates[] = {
    {"Alabama", 2},        {"Alaska", 4},       {"Arizona", 4},      {"Arkansas", 2},
    {"California", 4},     {"Colorado", 4},     {"Connecticut", 3},  {"Delaware", 2},
    {"Florida", 2},        {"Georgia", 2},      {"Hawaii", 4},       {"Idaho", 4},
    {"Illinois", 1},       {"Indiana", 1},      {"Iowa", 1},         {"Kansas", 1},
    {"Kentucky", 2},       {"Louisiana", 2},    {"Maine", 3},        {"Maryland", 2},
    {"Massachusetts", 3},  {"Michigan", 1},     {"Minnesota", 1},    {"Mississippi", 2},
    {"Missouri", 1},       {"Montana", 4},      {"Nebraska", 1},     {"Nevada", 4},
    {"New Hampshire", 3},  {"New Jersey", 3},   {"New Mexico", 4},   {"New York", 3},
    {"North Carolina", 2}, {"North Dakota", 1}, {"Ohio", 1},         {"Oklahoma", 2},
    {"Oregon", 4},         {"Pennsylvania", 3}, {"Rhode Island", 3}, {"South Carolina", 2},
    {"South Dakota", 1},   {"Tennessee", 2},    {"Texas", 2},        {"Utah", 4},
    {"Vermont", 3},        {"Virginia", 2},     {"Washington", 4},   {"West Virginia", 2},
    {"Wisconsin", 1},      {"Wyoming", 4},
};

class Builder {
 public:
  explicit Builder(data::CaseStore& store) : store_(store) {}

  // A categorical column of codes 1..n (or the given values) with labels.
  data::Column& Categorical(const char* name, std::vector<std::string> labels, int first = 1) {
    data::Column c;
    c.name = name;
    c.kind = data::Column::Kind::kCategorical;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      c.levels.push_back(std::to_string(first + static_cast<int>(i)));
    }
    c.labels = std::move(labels);
    return store_.Add(std::move(c));
  }
  // Only the name is set; SampleCases fills the values.
  data::Column& Scale(const char* name) {
    data::Column c;
    c.name = name;
    return store_.Add(std::move(c));
  }

 private:
  data::CaseStore& store_;
};

// Example: Round(1234.5678, 2) scales by 100 to 123456.78, rounds that to 123457 and divides back
// to 1234.57.
double Round(double v, int decimals) {
  const double f = std::pow(10.0, decimals);
  return std::round(v * f) / f;
}

std::unique_ptr<data::CaseStore> SampleCases() {
  auto store = std::make_unique<data::CaseStore>();
  store->SetRows(kCases);
  store->weight = "wt";
  // Added directly with only a name; each case stores its 1-based row number here.
  store->Add({}).name = "id";
  Builder b(*store);
  std::vector<std::string> stateNames;
  // Labels follow kStates order, so a state code is also the index of its region in kStates.
  for (const auto& s : kStates) stateNames.push_back(s.first);
  b.Categorical("region", {"North", "South", "East", "West"});
  b.Categorical("state", stateNames);
  b.Categorical("dept", {"Sales", "Marketing", "Engineering", "Finance", "Support"});
  b.Categorical("jobcat", {"Clerical", "Custodial", "Manager"});
  b.Categorical("gender", {"Male", "Female"});
  b.Categorical("marital", {"Single", "Married", "Divorced", "Widowed"});
  b.Categorical("educ", {"High school", "Some college", "Bachelor's", "Master's", "Doctorate"});
  b.Categorical("party", {"Democrat", "Republican", "Independent"});
  // Empty labels; the levels 2019..2024 carry the year itself.
  b.Categorical("year", {"", "", "", "", "", ""}, 2019);
  b.Categorical("quarter", {"Q1", "Q2", "Q3", "Q4"});
  b.Categorical("product", {"Hardware", "Software", "Services", "Support plans"});
  b.Categorical("channel", {"Online", "Retail", "Partner"});
  b.Categorical("satisf",
                {"Very dissatisfied", "Dissatisfied", "Neutral", "Satisfied", "Very satisfied"});
  b.Categorical("union", {"No", "Yes"}, 0);
  for (const char* name :
       {"age", "income", "salary", "salbegin", "bonus", "sales", "cost", "profit", "margin",
        "discount", "units", "hours", "tenure", "prevexp", "score", "height", "weight", "visits"}) {
    b.Scale(name);
  }
  // Created empty, then given text levels and one empty label each, so levels and labels stay the
  // same length (five). The codes come from Pick(5).
  data::Column& comment = b.Categorical("comment", {});
  comment.levels = {"Happy with the new office", "Wants more training", "Asked for remote work",
                    "Commute is too long", "Great team"};
  comment.labels.assign(comment.levels.size(), "");
  b.Scale("wt");

  // Looks the name up on every call and dereferences the result unchecked, so every name used
  // below must have been added above.
  auto col = [&](const char* name) -> data::Column& { return *store->Find(name); };
  auto code = [&](const char* name, std::uint32_t c) { col(name).codes.push_back(c); };
  auto value = [&](const char* name, double v) { col(name).values.push_back(v); };
  Draws d;
  for (std::size_t i = 0; i < kCases; ++i) {
    const int state = d.Pick(50);
    // Region is taken from the state, never drawn, so the two always agree.
    const int region = kStates[state].second;
    const int dept = d.Weighted({30, 15, 25, 12, 18});
    // Dept 2 (Engineering) makes Manager, code 2, the likely job category: 75 percent instead of
    // 25.
    const int jobcat = dept == 2 ? d.Weighted({20, 5, 75}) : d.Weighted({60, 15, 25});
    const int gender = d.Pick(2);
    const int age = std::clamp(static_cast<int>(std::lround(d.Normal(41, 11))), 18, 65);
    // People under 28 are never Widowed, because that weight is 0.
    const int marital = age < 28 ? d.Weighted({70, 25, 5, 0}) : d.Weighted({25, 55, 15, 5});
    const int educ = jobcat == 2 ? d.Weighted({5, 15, 45, 28, 7}) : d.Weighted({30, 30, 28, 10, 2});
    const int party = d.Weighted({region == 2 ? 30.0 : 45.0, region == 2 ? 45.0 : 30.0, 25});
    const int year = d.Pick(6);
    const int quarter = d.Pick(4);
    const int product = d.Weighted({30, 35, 25, 10});
    const int channel = d.Weighted({45, 35, 20});
    // Months of tenure, up to the years since 17. Example: age 30 with a draw of 0.5 gives 0.5 *
    // 13 * 12 = 78.
    const int tenure = std::clamp(static_cast<int>(d.Uniform() * (age - 17) * 12), 1, 480);
    // The mean is 4 months per year past 22. For age 18 the mean is -16, which the clamp turns
    // into 0 for most such draws.
    const int prevexp = std::clamp(static_cast<int>(d.Normal((age - 22) * 4.0, 30)), 0, 400);
    // Example with zero noise: educ 2, a manager and prevexp 50 give 18000 + 11000 + 9000 + 1000 =
    // 39000. The floor is 15000.
    const double salbegin = Round(std::max(15000.0, 18000 + 5500 * educ + 9000 * (jobcat == 2) +
                                                        d.Normal(0, 3500) + prevexp * 20),
                                  2);
    // Grows 0.35 percent per month of tenure and 4 percent per year code.
    const double salary =
        Round(salbegin * (1 + 0.0035 * tenure) * (1 + 0.04 * year) + d.Normal(0, 4000), 2);
    const double income = Round(salary * (marital == 1 ? 1.7 : 1.05) + d.Normal(8000, 9000), 2);
    const double bonus =
        Round(std::max(0.0, salary * (jobcat == 2 ? 0.12 : 0.04) + d.Normal(0, 1200)), 2);
    // Region codes run 1..4, hence region - 1. Quarter codes are already 0..3, and Q4 has the
    // highest factor.
    static constexpr double kRegionSales[] = {52000, 61000, 58000, 67000};
    static constexpr double kQuarterSales[] = {0.85, 0.95, 1.0, 1.3};
    const double sales =
        Round(std::max(1000.0, kRegionSales[region - 1] * kQuarterSales[quarter] *
                                       (1 + 0.05 * year) * (1 + 0.1 * (product == 2)) +
                                   d.Normal(0, 9000)),
              2);
    // Cost is 55 to 65 percent of sales plus noise. Sales is at least 1000, so the margin below
    // never divides by zero.
    const double cost = Round(sales * (0.55 + 0.1 * d.Uniform()) + d.Normal(0, 1500), 2);
    const double profit = Round(sales - cost, 2);
    const double discount = Round(std::clamp(d.Normal(0.08, 0.05), 0.0, 0.3), 3);
    // The divisor is 120, 160, 200 or 240 by product. Example: sales of 60000 for Hardware give
    // 500 units.
    const int units = std::max(1, static_cast<int>(sales / (120 + 40 * product)));
    const double hours = Round(std::clamp(d.Normal(jobcat == 2 ? 45 : 39, 5), 15.0, 70.0), 1);
    // Centred on 3 at a salary of 60000, with one step per 30000. A salary of 90000 centres it on
    // 4.
    const int satisf = std::clamp(
        static_cast<int>(std::lround(3 + (salary - 60000) / 30000 + d.Normal(0, 1))), 1, 5);
    const double score = Round(std::clamp(50 + 8 * satisf + d.Normal(0, 9), 0.0, 100.0), 2);
    const double height = Round(d.Normal(gender == 0 ? 177 : 164, 7), 1);
    const double weight = Round(std::max(40.0, (height - 100) * 0.95 + d.Normal(0, 9)), 1);
    const int visits = std::max(0, static_cast<int>(d.Normal(1 + age / 15.0, 1.5)));
    // A case weight in [0.5, 1.5), rounded to three decimals.
    const double wt = Round(0.5 + d.Uniform(), 3);

    value("id", static_cast<double>(i + 1));
    code("region", region - 1);
    code("state", state);
    code("dept", dept);
    code("jobcat", jobcat);
    code("gender", gender);
    code("marital", marital);
    code("educ", educ);
    code("party", party);
    code("year", year);
    code("quarter", quarter);
    code("product", product);
    code("channel", channel);
    // A few people did not answer how satisfied they are.
    code("satisf", d.Chance(0.02) ? data::kMissingCode : static_cast<std::uint32_t>(satisf - 1));
    code("union", d.Chance(0.3) ? 1 : 0);
    value("age", age);
    // NaN marks a missing scale value, as kMissingCode does for codes.
    value("income", d.Chance(0.015) ? std::nan("") : income);
    value("salary", salary);
    value("salbegin", salbegin);
    value("bonus", d.Chance(0.01) ? std::nan("") : bonus);
    value("sales", sales);
    value("cost", cost);
    value("profit", profit);
    value("margin", Round(profit / sales, 4));
    value("discount", discount);
    value("units", units);
    value("hours", hours);
    value("tenure", tenure);
    value("prevexp", prevexp);
    value("score", d.Chance(0.01) ? std::nan("") : score);
    value("height", height);
    value("weight", weight);
    value("visits", visits);
    // Pick(5) is drawn only when the comment is present, so the number of draws differs from case
    // to case.
    code("comment", d.Chance(0.9) ? data::kMissingCode : static_cast<std::uint32_t>(d.Pick(5)));
    value("wt", wt);
  }
  return store;
}

}  // namespace

DatasetResult SampleDataset() {
  // If the dictionary fails to parse, the failed result is returned with no generated cases.
  DatasetResult result = ParseJsonDataset(kSample, "<sample>");
  if (result.ok) {
    result.dataset.cases = SampleCases();
    LabelColumns(result.dataset);
  }
  return result;
}

}  // namespace kestgagv::sources
