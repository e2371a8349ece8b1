// The drawing: golden Vega-Lite charts (tests/render/NAME.vl.json) for the commands of
// tests/render/NAME.sps over tests/render/cases.json, compared as parsed JSON. Run with
// KESTGAGV_UPDATE_GOLDEN=1 to write them anew (and read the difference before committing it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "model/map.h"
#include "model/sql.h"
#include "render/chart_vegalite.h"
#include "render/json_text.h"
#include "render/map_vegalite.h"
#include "sources/dataset.h"
#include "sources/engine.h"
#include "syntaxcheck/command_reader.h"

namespace kestgagv::render {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kDir = fs::path(KESTGAGV_SOURCE_DIR) / "tests" / "render";

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

const data::CaseStore& Cases() {
  static const sources::DatasetResult d = sources::LoadDataset((kDir / "cases.json").string());
  EXPECT_TRUE(d.ok) << d.error;
  return *d.dataset.cases;
}

// The commands of a folder over its cases, each against its golden chart.
int CompareGoldens(const fs::path& dir, const data::CaseStore& cases) {
  const bool update = std::getenv("KESTGAGV_UPDATE_GOLDEN") != nullptr;
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".sps") continue;
    const std::string name = entry.path().stem().string();
    const Command command = ReadCommand(Read(entry.path()));
    EXPECT_TRUE(command.check.ok) << name << ": " << command.check.what;
    const Rendered r = RenderChart(command, cases);
    EXPECT_TRUE(r.ok) << name << ": " << r.error;
    const fs::path golden = dir / (name + ".vl.json");
    if (update) std::ofstream(golden, std::ios::binary) << r.spec.dump(1) << "\n";
    EXPECT_TRUE(fs::exists(golden)) << name << ": no golden chart";
    if (fs::exists(golden)) {
      EXPECT_EQ(r.spec, json::parse(Read(golden))) << name;
    }
    ++compared;
  }
  return compared;
}

TEST(RenderGolden, EveryCommandDrawsItsGoldenSpecification) {
  EXPECT_GE(CompareGoldens(kDir, Cases()), 20);
}

// Dates: a line over a date X1, a histogram of dates, a scatter of date-times.
TEST(RenderGolden, DatesDrawOnTimeAxes) {
  const sources::DatasetResult d = sources::LoadDataset((kDir / "dates" / "cases.csv").string());
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(CompareGoldens(kDir / "dates", *d.dataset.cases), 3);
}

// Every role of every chart, its variable scale or categorical, is drawn (some encoding is
// titled by it) or named in a note: none is dropped without a word.
TEST(Render, EveryRoleOfEveryChartIsDrawnOrNamedInANote) {
  // Each element with the roles it needs; "%s" stands where the role under test is added.
  const std::pair<const char*, const char*> kCharts[] = {
      {"bar",
       "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE%s /BAR(MEAN)."},
      {"line",
       "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE%s /LINE(MEAN)."},
      {"area",
       "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE%s /AREA(MEAN)."},
      {"stack",
       "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE%s "
       "/STACKBAR(SUM)."},
      {"box",
       "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(salary) TYPE = SCALE%s /BOX OUTLIERS "
       "= ON EXTREME = ON MEDIAN = ON."},
      {"errorbar",
       "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE%s /ERRORBAR "
       "CI(95.0)."},
      {"pie", "IGRAPH /SUMMARYVAR = VAR(income)%s /PIE KEY = ON(SUM)."},
      {"histogram",
       "IGRAPH /X1 = VAR(income) TYPE = SCALE /Y = $count%s /HISTOGRAM SHAPE = HISTOGRAM."},
      {"scatter",
       "IGRAPH /X1 = VAR(age) TYPE = SCALE /Y = VAR(salary) TYPE = SCALE%s /SCATTER COINCIDENT = "
       "NONE."},
  };
  const char* kRoles[] = {"COLOR", "STYLE", "PANEL"};
  for (const auto& [chart, form] : kCharts) {
    for (const char* role : kRoles) {
      for (const char* level : {"SCALE", "CATEGORICAL"}) {
        std::string command = form;
        command.replace(command.find("%s"), 2,
                        std::string(" /") + role + " = VAR(year) TYPE = " + level);
        const Rendered r = RenderChart(ReadCommand(command), Cases());
        const std::string what = std::string(chart) + " " + role + " " + level;
        ASSERT_TRUE(r.ok) << what << ": " << r.error;
        const bool drawn = r.spec.dump().find("\"title\":\"year\"") != std::string::npos;
        const bool noted = std::any_of(r.notes.begin(), r.notes.end(), [](const std::string& n) {
          return n.find("year") != std::string::npos;
        });
        EXPECT_TRUE(drawn || noted) << what << ": " << r.spec.dump();
      }
    }
  }
  // A scale variable on X1 groups by its values: a bar per year, not one bar.
  const Rendered bars = RenderChart(
      ReadCommand("IGRAPH /X1 = VAR(year) TYPE = SCALE /Y = VAR(income) TYPE = SCALE /BAR(MEAN)."),
      Cases());
  ASSERT_TRUE(bars.ok) << bars.error;
  EXPECT_EQ(bars.spec["encoding"]["x"]["type"], "ordinal");
  EXPECT_EQ(bars.spec["encoding"]["x"]["title"], "year");
  EXPECT_GT(bars.spec["data"]["values"].size(), 1u);
}

// Titles read as a person wrote the data: a CSV header kept as the derived name's label, and a
// built-in in words, not `Beak_Length__mm_` and `$count`.
TEST(Render, TitlesAreTheVariablesLabels) {
  const sources::DatasetResult d = sources::ParseCsvDataset(
      "Species,Beak Length (mm),Body Mass (g)\nAdelie,39.1,3750\nGentoo,46.1,4500\n", "p.csv");
  ASSERT_TRUE(d.ok) << d.error;
  const Rendered scatter = RenderChart(
      ReadCommand("IGRAPH /X1 = VAR(Beak_Length__mm_) TYPE = SCALE /Y = VAR(Body_Mass__g_) TYPE "
                  "= SCALE /COLOR = VAR(Species) TYPE = CATEGORICAL /SCATTER."),
      *d.dataset.cases);
  ASSERT_TRUE(scatter.ok) << scatter.error;
  const json& enc = scatter.spec["layer"][0]["encoding"];
  EXPECT_EQ(enc["x"]["title"], "Beak Length (mm)");
  EXPECT_EQ(enc["y"]["title"], "Body Mass (g)");
  EXPECT_EQ(enc["color"]["title"], "Species");
  const Rendered bars = RenderChart(
      ReadCommand("IGRAPH /X1 = VAR(Species) TYPE = CATEGORICAL /Y = $count /BAR KEY=ON."),
      *d.dataset.cases);
  ASSERT_TRUE(bars.ok) << bars.error;
  EXPECT_EQ(bars.spec["encoding"]["y"]["title"], "计数");
  const Rendered means = RenderChart(
      ReadCommand("IGRAPH /X1 = VAR(Species) TYPE = CATEGORICAL /Y = VAR(Body_Mass__g_) TYPE = "
                  "SCALE /BAR(MEAN) KEY=ON."),
      *d.dataset.cases);
  EXPECT_EQ(means.spec["encoding"]["y"]["title"], "均值 Body Mass (g)");
}

// A box plot of many cases draws at most 2 000 outliers and extremes, each box's farthest
// first, and says how many it leaves out; the chart stays small.
TEST(Render, ABoxPlotOfManyOutliersDrawsTheMostExtremeAndSaysHowManyMore) {
  std::string csv = "g,y\n";
  std::uint64_t state = 12345;
  for (int i = 0; i < 60000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double u = static_cast<double>(state >> 11) / 9007199254740992.0;
    // Heavy tails: about one case in five lies beyond the fences.
    const double y = u < 0.9 ? u * 10 : (u - 0.9) * 1e5 + 20;
    csv += std::string(i % 2 ? "a" : "b") + "," + std::to_string(y) + "\n";
  }
  csv += "a,1e7\nb,-1e7\n";  // each box's farthest case
  const sources::DatasetResult d = sources::ParseCsvDataset(csv, "box.csv");
  ASSERT_TRUE(d.ok) << d.error;
  const Rendered r = RenderChart(
      ReadCommand("IGRAPH /X1 = VAR(g) TYPE = CATEGORICAL /Y = VAR(y) TYPE = SCALE /BOX OUTLIERS "
                  "= ON EXTREME = ON."),
      *d.dataset.cases);
  ASSERT_TRUE(r.ok) << r.error;
  std::size_t points = 0;
  std::set<double> values;
  for (const json& row : r.spec["data"]["values"]) {
    if (row["part"] != "box") ++points, values.insert(row["value"].get<double>());
  }
  EXPECT_EQ(points, 2000u);
  EXPECT_TRUE(values.count(1e7) && values.count(-1e7)) << "each box keeps its farthest case";
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_NE(r.notes[0].find(" outliers and extremes are not drawn: a box plot draws the 2000 "
                            "most extreme"),
            std::string::npos)
      << r.notes[0];
  EXPECT_LT(r.spec.dump().size(), 2u << 20);
}

// Cases left out for a missing value are counted once however many of their variables miss,
// and per variable; a chart without any says nothing.
TEST(Render, CasesLeftOutForMissingValuesAreNamed) {
  const sources::DatasetResult d =
      sources::ParseCsvDataset("g,US Gross,Rating\na,1,2\nb,,3\nc,4,\nd,,\ne,5,6\n", "movies.csv");
  ASSERT_TRUE(d.ok) << d.error;
  const Rendered r = RenderChart(
      ReadCommand("IGRAPH /X1 = VAR(US_Gross) TYPE = SCALE /Y = VAR(Rating) TYPE = SCALE "
                  "/SCATTER."),
      *d.dataset.cases);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.notes,
            (std::vector<std::string>{
                "3 of 5 cases are left out for missing values (2 in US Gross, 2 in Rating)"}));
  EXPECT_EQ(r.spec["usermeta"]["notes"], json(r.notes));
  const Rendered none =
      RenderChart(ReadCommand("IGRAPH /X1 = VAR(g) TYPE = CATEGORICAL /Y = $count /BAR KEY=ON."),
                  *d.dataset.cases);
  EXPECT_EQ(none.notes, std::vector<std::string>{});
}

// A scatter of X1 alone, as its dialog hands it over, is a dot plot along the axis: equal
// values stack.
TEST(Render, AScatterOfOneVariableIsADotPlot) {
  const sources::DatasetResult d = sources::ParseCsvDataset("x\n1\n1\n2\n\n1\n", "x.csv");
  ASSERT_TRUE(d.ok) << d.error;
  const Rendered r =
      RenderChart(ReadCommand("IGRAPH /X1 = VAR(x) TYPE = SCALE /SCATTER."), *d.dataset.cases);
  ASSERT_TRUE(r.ok) << r.error;
  std::vector<std::pair<double, double>> points;
  for (const json& row : r.spec["data"]["values"]) {
    points.emplace_back(row["x"].get<double>(), row["y"].get<double>());
  }
  EXPECT_EQ(points, (std::vector<std::pair<double, double>>{{1, 1}, {1, 2}, {2, 1}, {1, 3}}));
}

// Size follows content: 62 countries get bands of 14 px, clustered bars a band for each bar,
// and a legend of 62 entries wraps into columns; a few categories keep the command's size.
TEST(Render, ThePlotGrowsWithItsCategories) {
  std::string csv = "country,continent,gdp\n";
  for (int i = 0; i < 62; ++i) {
    csv += "C" + std::to_string(i) + "," + "K" + std::to_string(i % 3) + "," +
           std::to_string(i * 10) + "\n";
  }
  const sources::DatasetResult d = sources::ParseCsvDataset(csv, "gdp.csv");
  ASSERT_TRUE(d.ok) << d.error;
  auto draw = [&](const std::string& command) {
    const Rendered r = RenderChart(ReadCommand(command), *d.dataset.cases);
    EXPECT_TRUE(r.ok) << r.error;
    return r.spec;
  };
  const json many =
      draw("IGRAPH /X1 = VAR(country) TYPE = CATEGORICAL /Y = VAR(gdp) TYPE = SCALE /BAR(MEAN).");
  EXPECT_EQ(many["width"], json({{"step", 14.0}}));
  EXPECT_EQ(many["height"], 288.0);
  const json clustered = draw(
      "IGRAPH /X1 = VAR(country) TYPE = CATEGORICAL /Y = VAR(gdp) TYPE = SCALE /COLOR = "
      "VAR(continent) TYPE = CATEGORICAL CLUSTER /BAR(MEAN).");
  // With bars side by side, the step is each bar's: 14 px, not 14 for each of three colours.
  EXPECT_EQ(clustered["width"], json({{"step", 14.0}}));
  const json few = draw(
      "IGRAPH /X1 = VAR(continent) TYPE = CATEGORICAL /Y = VAR(gdp) TYPE = SCALE /COLOR = "
      "VAR(country) TYPE = CATEGORICAL /LINE(MEAN).");
  EXPECT_EQ(few["width"], 288.0);
  // Each country's line has one point, drawn as a point of its own over the line's layer.
  ASSERT_EQ(few["layer"].size(), 2u);
  EXPECT_EQ(few["layer"][1]["mark"]["type"], "point");
  EXPECT_EQ(few["layer"][0]["encoding"]["color"]["legend"]["columns"], 4);
}

// The bar dialog's error bars stand on its bars (they once replaced them), each at its bar's
// mean, said in a caption; value labels read as numbers, not "7.316e+4".
TEST(Render, ErrorBarsStandOnTheBars) {
  const Rendered r = RenderChart(
      ReadCommand("IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE "
                  "/BAR(MEAN) KEY=ON SHAPE = RECTANGLE BASELINE = AUTO LABEL VAL /ERRORBAR "
                  "CI(95.0) DIRECTION = BOTH CAPSTYLE = T."),
      Cases());
  ASSERT_TRUE(r.ok) << r.error;
  const json& chart = r.spec["vconcat"][0];
  std::vector<std::string> marks;
  for (const json& layer : chart["layer"]) {
    marks.push_back(layer["mark"].is_string() ? layer["mark"].get<std::string>()
                                              : layer["mark"]["type"].get<std::string>());
  }
  EXPECT_EQ(marks, (std::vector<std::string>{"bar", "errorbar", "text"}));
  std::map<std::string, double> bars, means;
  for (const json& row : chart["data"]["values"]) bars[row["x1"]] = row["value"];
  for (const json& row : chart["layer"][1]["data"]["values"]) means[row["x1"]] = row["mean"];
  EXPECT_EQ(bars.size(), 3u);
  for (const auto& [region, value] : bars) EXPECT_NEAR(means[region], value, 1e-9) << region;
  EXPECT_EQ(r.spec["vconcat"][1]["encoding"]["text"]["value"], "误差条：均值的 95% 置信区间");
  EXPECT_EQ(chart["layer"][2]["encoding"]["text"]["format"], ",.4~r");
  // The value axis reaches past the tallest bar and the highest error bar, so that its label
  // and the error bar stay inside the plot.
  double top = 0;
  for (const auto& [region, value] : bars) top = std::max(top, value);
  for (const json& row : chart["layer"][1]["data"]["values"]) {
    top = std::max(top, row["high"].get<double>());
  }
  EXPECT_DOUBLE_EQ(chart["layer"][2]["encoding"]["y"]["scale"]["domainMax"].get<double>(),
                   top * 1.2);
}

// A slice too thin for its label leaves it to the legend, and the note says how many.
TEST(Render, ThinSlicesLeaveTheirLabelsToTheLegend) {
  const sources::DatasetResult d =
      sources::ParseCsvDataset("g,v\nbig,90\nmid,7\nthin,2\nthinner,1\n", "pie.csv");
  ASSERT_TRUE(d.ok) << d.error;
  const Rendered r = RenderChart(
      ReadCommand("IGRAPH /SUMMARYVAR = VAR(v) /COLOR = VAR(g) TYPE = CATEGORICAL /PIE KEY = "
                  "ON(SUM) SLICE = OUTSIDE LABEL PCT."),
      *d.dataset.cases);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.notes, (std::vector<std::string>{"2 slices carry no label: too thin to hold one "
                                               "beside its neighbours', they are named in the "
                                               "legend"}));
  // Left empty, not filtered out: the labels stack over every slice, each on its own.
  std::vector<std::string> labels;
  for (const json& row : r.spec["data"]["values"]) labels.push_back(row["label"]);
  EXPECT_EQ(labels, (std::vector<std::string>{"big 90.0%", "mid 7.0%", "", ""}));
}

json Spec(const std::string& command, const RenderOptions& options = {}) {
  const Rendered r = RenderChart(ReadCommand(command), Cases(), options);
  EXPECT_TRUE(r.ok) << r.error;
  return r.spec;
}

// Notes say what is drawn: where a ribbon's X2 stands, no word against labels that are drawn,
// and why error bars of one case or subgroup fits of a scale colour are missing.
TEST(Render, NotesSayWhatIsDrawn) {
  auto notes = [](const std::string& command) {
    const Rendered r = RenderChart(ReadCommand(command), Cases());
    EXPECT_TRUE(r.ok) << r.error;
    return r.notes;
  };
  auto has = [](const std::vector<std::string>& all, const std::string& part) {
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& n) { return n.find(part) != std::string::npos; });
  };
  const auto ribbon = notes(
      "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE /X2 = "
      "VAR(gender) TYPE = CATEGORICAL /COORDINATE = THREE /LINE(MEAN) STYLE = LINE.");
  EXPECT_TRUE(has(ribbon, "X2 is drawn as columns of panels")) << ribbon.front();
  const auto labelled = notes(
      "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE /COLOR = "
      "VAR(gender) TYPE = CATEGORICAL /LINE(MEAN) STYLE = DOTLINE LABEL VAL LINELABEL CAT.");
  EXPECT_FALSE(has(labelled, "is not drawn")) << labelled.front();
  const sources::DatasetResult d = sources::ParseCsvDataset("g,v\na,1\nb,2\nb,4\n", "one.csv");
  ASSERT_TRUE(d.ok) << d.error;
  const Rendered lone = RenderChart(
      ReadCommand("IGRAPH /X1 = VAR(g) TYPE = CATEGORICAL /Y = VAR(v) TYPE = SCALE /ERRORBAR "
                  "CI(95.0)."),
      *d.dataset.cases);
  EXPECT_EQ(lone.notes, (std::vector<std::string>{"1 group is not drawn: a group of one case has "
                                                  "no spread, so no interval"}));
}

TEST(Render, NotesSayWhatIsNotDrawnInWords) {
  const Rendered r = RenderChart(ReadCommand(Read(kDir / "notes.sps")), Cases());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.notes, (std::vector<std::string>{"pyramid bars are drawn as rectangles",
                                               "the three-dimensional effect is drawn flat",
                                               "the chart look 'look.clo' is not applied"}));
  EXPECT_EQ(r.spec["usermeta"]["notes"].size(), 3u);
  // The axis range the command fixes.
  EXPECT_EQ(r.spec["encoding"]["y"]["scale"]["domain"], json::array({0, 100000}));
  // A box plot's point labels were left out without a word.
  const Rendered box = RenderChart(
      ReadCommand("IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(salary) TYPE = SCALE "
                  "/POINTLABEL = VAR(name) /BOX OUTLIERS = ON."),
      Cases());
  ASSERT_TRUE(box.ok) << box.error;
  EXPECT_NE(std::find(box.notes.begin(), box.notes.end(),
                      "the labels of name are not drawn: only a scatter draws its cases, each "
                      "with its label"),
            box.notes.end());
}

TEST(Render, AScatterOfTooManyPointsIsDrawnAsDensity) {
  RenderOptions few;
  few.pointLimit = 10;
  const std::string command =
      "IGRAPH /X1 = VAR(age) TYPE = SCALE /Y = VAR(income) TYPE = SCALE /SCATTER COINCIDENT = "
      "NONE.";
  const json dense = Spec(command, few);
  EXPECT_EQ(dense["layer"][0]["mark"]["type"], "rect");
  double count = 0;
  for (const json& row : dense["data"]["values"]) count += row["count"].get<double>();
  EXPECT_EQ(count, 48);  // every case in some bin
  EXPECT_EQ(dense["usermeta"]["notes"][0], "48 points are drawn as binned density");
  const json points = Spec(command);
  EXPECT_EQ(points["layer"][0]["mark"]["type"], "point");
  EXPECT_EQ(points["data"]["values"].size(), 48u);
}

TEST(Render, ACommandThatCannotBeDrawnSaysWhy) {
  for (const char* command :
       {"IGRAPH /X1 = VAR(nosuch) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE /BAR(MEAN).",
        "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL.",
        "MAPS  /GVAR = VAR(region) /GSET = 'Europe' LAYER='Default' /IVMAP= VAR(gender)."}) {
    const Rendered r = RenderChart(ReadCommand(command), Cases());
    EXPECT_FALSE(r.ok) << command;
    EXPECT_FALSE(r.error.empty()) << command;
  }
}

TEST(Render, TextThatIsNotUtf8IsRefusedInAFileAndReplacedInATitle) {
  // A Latin-1 data file and a title cut inside a character once ended the program at a throw.
  // The file is refused where its first such byte stands, never drawn with its texts mangled.
  const fs::path csv = fs::temp_directory_path() / "kestgagv-latin1.csv";
  std::ofstream(csv, std::ios::binary) << "city,kind,amount\ncaf\xe9,a,1\nbar,b,2\ncaf\xe9,b,4\n";
  const sources::DatasetResult latin = sources::LoadDataset(csv.string());
  EXPECT_FALSE(latin.ok);
  EXPECT_NE(latin.error.find("line 2: column \"city\" holds the byte 0xE9"), std::string::npos)
      << latin.error;
  std::ofstream(csv, std::ios::binary) << "city,kind,amount\ncaf\xc3\xa9,a,1\nbar,b,2\n"
                                          "caf\xc3\xa9,b,4\n";
  const sources::DatasetResult d = sources::LoadDataset(csv.string());
  ASSERT_TRUE(d.ok) << d.error;
  const Rendered r = RenderChart(
      ReadCommand(
          "IGRAPH /X1 = VAR(kind) TYPE = CATEGORICAL /Y = VAR(amount) TYPE = SCALE "
          "/COLOR = VAR(city) TYPE = CATEGORICAL /TITLE='\x84\x84' /LINE(MEAN) STYLE = LINE "
          "BREAK = MISSING."),
      *d.dataset.cases);
  fs::remove(csv);
  ASSERT_TRUE(r.ok) << r.error;
  const json drawn = json::parse(JsonText(r.spec));
  EXPECT_EQ(drawn["title"]["text"], "\xef\xbf\xbd\xef\xbf\xbd");
  std::multiset<std::string> rows;
  for (const json& row : drawn["data"]["values"])
    rows.insert(row["x1"].get<std::string>() + "/" + row["color"].get<std::string>());
  // One line per city, broken where a kind has no case of it.
  EXPECT_EQ(rows, (std::multiset<std::string>{"a/bar", "a/caf\xc3\xa9", "b/bar", "b/caf\xc3\xa9"}));
}

// Maps: golden charts for tests/render/maps/NAME.sps over a three-state topology and a few cases
// whose spellings differ ("texas" and " Texas", "OHIO" and FIPS "039") and three of which match
// nothing; with their notes.
TEST(RenderGolden, EveryMapDrawsItsGoldenChartAndSaysWhatMatchedNothing) {
  const fs::path dir = kDir / "maps";
  const sources::DatasetResult d = sources::LoadDataset((dir / "cases.csv").string());
  ASSERT_TRUE(d.ok) << d.error;
  const sources::GeosetsResult catalogue = sources::LoadGeosets((dir / "catalogue.json").string());
  ASSERT_TRUE(catalogue.ok) << catalogue.error;
  MapGeography geography;
  geography.layer = *catalogue.catalogue.front().Geography("Default");
  geography.projection = catalogue.catalogue.front().projection;
  geography.topology = json::parse(Read(geography.layer.file));
  std::string why;
  ASSERT_TRUE(CheckGeography(geography, &why)) << why;
  const std::string kNoFeature =
      "3 values of state match no feature of Three (Default): \"Atlantis\", \"Mars\", \"Venus\"";
  const std::string kKnownBy = "its features are known by \"name\" (\"Texas\") or \"id\" (\"48\")";
  const struct {
    const char* name;
    std::vector<std::string> notes;
  } kMaps[] = {
      {"range",
       {"3 values of state match no feature of Three (Default): \"Atlantis\", \"Mars\" "
        "(and 1 more)",
        kKnownBy}},
      {"values", {kNoFeature, kKnownBy}},
      {"symbol", {kNoFeature, kKnownBy}},
      {"dot", {kNoFeature, kKnownBy}},
      {"bars", {kNoFeature, kKnownBy}},
      {"bar-categories", {kNoFeature, kKnownBy}},
      {"bar-create", {kNoFeature, kKnownBy}},
      {"pie", {"3 values of state match no feature of Three (Default) (and 3 more)", kKnownBy}},
      {"multi", {kNoFeature, kKnownBy}},
      // Two cases have no city, nor a position: left off the map, and counted.
      {"xy", {"2 of 7 cases are left out for missing values (2 in lon, 2 in lat, 2 in city)"}},
      {"lookup",
       {"2 of 7 cases are left out for missing values (2 in city)",
        "1 value of city matches no point: \"Venus\""}},
      {"lookup-missing",
       {"the point table nosuch.csv cannot be read: no such file; no point is placed",
        "2 of 7 cases are left out for missing values (2 in city)",
        "4 values of city match no point: \"Austin\", \"Columbus\", \"Houston\", \"Venus\""}},
  };
  const bool update = std::getenv("KESTGAGV_UPDATE_GOLDEN") != nullptr;
  for (const auto& m : kMaps) {
    const model::MapRead map =
        model::ReadMap(ReadCommand(Read(dir / (std::string(m.name) + ".sps"))));
    ASSERT_TRUE(map.ok) << m.name << ": " << map.error;
    PointTable points;
    if (!map.map.lookupTable.empty()) {
      points = sources::LoadPoints((dir / map.map.lookupTable).string());
      if (!points.why.empty()) points.why = "no such file";  // the path differs per machine
    }
    const Rendered r = RenderMap(map.map, *d.dataset.cases, &geography, &points);
    ASSERT_TRUE(r.ok) << m.name << ": " << r.error;
    EXPECT_EQ(r.notes, m.notes) << m.name;
    const fs::path golden = dir / (std::string(m.name) + ".vl.json");
    if (update) std::ofstream(golden, std::ios::binary) << r.spec.dump(1) << "\n";
    EXPECT_EQ(r.spec, json::parse(Read(golden))) << m.name;
  }
}

TEST(RenderMap, MatchingIgnoresCaseBlanksAccentsPunctuationAndLeadingZerosOfCodes) {
  const std::pair<const char*, const char*> kKeys[] = {
      {"  Texas ", "texas"},
      {"New York", "newyork"},
      {"039", "39"},
      {"000", "0"},
      {"Côte d\u2019Ivoire", "cotedivoire"},
      {"Cote d'Ivoire", "cotedivoire"},
      {"Bosnia & Herzegovina", "bosniaandherzegovina"},
      {"Saint Lucia", "stlucia"},
      {"St. Lucia", "stlucia"},
      {"Gambia, The", "gambia"},
      {"Doña Ana", "donaana"},
      {"Åland", "aland"},
      {"Straße", "strasse"},
      {"Hong Kong, China", "hongkongchina"},
      {"北京", "北京"},
      {"72-001", "72001"},
  };
  for (const auto& [value, key] : kKeys) EXPECT_EQ(MatchKey(value), key) << value;
}

// The statements of each dialect (tests/render/sql/NAME.DIALECT.sql) for the commands of
// tests/render/sql over its dictionary (weighted, filtered, a date), compared whole. Those of
// DuckDB, PostgreSQL and ClickHouse are also run by the engines' tests.
TEST(SqlGolden, EveryDialectWritesItsGoldenStatements) {
  const fs::path dir = kDir / "sql";
  const sources::DatasetResult d = sources::LoadDataset((dir / "dictionary.json").string());
  ASSERT_TRUE(d.ok) << d.error;
  const bool update = std::getenv("KESTGAGV_UPDATE_GOLDEN") != nullptr;
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".sps") continue;
    const model::ChartRead chart = model::ReadChart(ReadCommand(Read(entry.path())));
    ASSERT_TRUE(chart.ok) << entry.path() << ": " << chart.error;
    // An approximate median of unweighted cases: the engines' own functions, PostgreSQL's exact.
    const bool approximate = entry.path().stem().string().ends_with("-approximate");
    model::SqlSource source = sources::SqlSourceOf(d.dataset, "cases", chart.chart.Variables());
    if (approximate) {
      source.approximate = true;
      source.weight.clear();
    }
    for (const char* name :
         {"duckdb", "postgresql", "clickhouse", "spark", "trino", "bigquery", "snowflake"}) {
      const model::SummaryStatements sql =
          model::SummarySql(chart.chart, source, *model::DialectNamed(name));
      ASSERT_TRUE(sql.ok) << entry.path() << ": " << sql.error;
      if (approximate) {
        EXPECT_EQ(sql.approximation.find(std::string(name) == "postgresql" ? "computed exactly"
                                                                           : "approximate, by"),
                  0u + std::string("MEDIAN ").size())
            << name << ": " << sql.approximation;
      }
      const fs::path golden = dir / (entry.path().stem().string() + "." + name + ".sql");
      if (update) std::ofstream(golden, std::ios::binary) << sql.Text();
      EXPECT_EQ(sql.Text(), Read(golden)) << golden;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 10 * 7);
}

// A map's theme by place, printed: the key's values (one with a quote, one matching no place)
// given their places' names, in every dialect (tests/render/sql/map-median.DIALECT.sql).
TEST(SqlGolden, AMapThemeByPlaceInEveryDialect) {
  const fs::path dir = kDir / "sql";
  const sources::DatasetResult d = sources::LoadDataset((dir / "dictionary.json").string());
  ASSERT_TRUE(d.ok) << d.error;
  const model::MapRead map = model::ReadMap(ReadCommand(
      "MAPS  /GVAR = VAR(region) /GSET = 'Three' LAYER='Default' /SHOWLABEL = NO /TITLE = "
      "(Default) MAX = 100 /ROVMAP=VAR(income) SUM=(MEDIAN) NUMRANGES = 4 DISTRIBUTION = EQSIZE "
      "ALLOWEMPTY = NO LEGENDTITLE = (Default)."));
  ASSERT_TRUE(map.ok) << map.error;
  model::SqlSource source = sources::SqlSourceOf(d.dataset, "cases", map.map.Variables());
  for (model::SqlColumn& c : source.columns) {
    if (c.variable == "region") c.number = false;  // its values are texts in the table
  }
  const std::vector<std::string> texts = {"north", "O'Brien", "Atlantis"};
  const std::vector<std::string> names = {"North", "O'Brien County", ""};
  const bool update = std::getenv("KESTGAGV_UPDATE_GOLDEN") != nullptr;
  for (const char* name :
       {"duckdb", "postgresql", "clickhouse", "spark", "trino", "bigquery", "snowflake"}) {
    const model::SummaryStatements sql =
        model::MapThemeSql(map.map.themes.front(), "region", texts, names, source,
                           *model::DialectNamed(name), model::SqlPurpose::kPrint);
    ASSERT_TRUE(sql.ok) << name << ": " << sql.error;
    EXPECT_EQ(sql.Text().find("Atlantis"), std::string::npos) << name;
    const fs::path golden = dir / (std::string("map-median.") + name + ".sql");
    if (update) std::ofstream(golden, std::ios::binary) << sql.Text();
    EXPECT_EQ(sql.Text(), Read(golden)) << golden;
  }
}

}  // namespace
}  // namespace kestgagv::render
