/*
 * Runs the built kestgagv program as a child process through the shell and checks its exit status,
 * standard output and standard error; some tests call the dataset readers, script parser and
 * session in-process instead. CliTest gives each test a scratch folder: Run writes standard input
 * to a file, points --settings and --scratch into the folder and captures both outputs, so the
 * runs of one test share one settings file and later runs see what earlier ones saved. The
 * statuses checked are 0 for success, 1 for a refusal, an unparsed command or a setting not found,
 * 2 for bad input, usage errors and failed writes, and 3 for a command printed with its settings
 * unsaved. Further tests fork concurrent and killed runs against one settings file, and the last
 * drives every dialog in-process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "fixture.h"
#include "platform/driver.h"
#include "session/script.h"
#include "session/session.h"
#include "sources/dataset.h"
#include "syntaxcheck/command_check.h"

namespace kestgagv::session {
namespace {

using namespace kestgagv::sources;

namespace fs = std::filesystem;

struct Result {
  // Stays -1 when the program did not exit normally, as when a signal ended it.
  int status = -1;
  std::string out, err;
};

class CliTest : public ::testing::Test {
 protected:
  // dir refers into scratch, which is declared first and so is built first.
  CliTest() : scratch("cli"), dir(scratch.path()) {}

  std::string File(const std::string& name, const std::string& content) {
    const fs::path p = dir / name;
    // Binary mode passes the bytes unchanged, so byte-order marks and CR line ends reach the
    // program as given; an existing file is overwritten.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  static std::string Read(const fs::path& p) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
  }
  // Runs the executable with its own settings file and scratch folder.
  Result Run(const std::string& args, const std::string& input = "") {
    // Input always comes from a file, empty when none is given, so the program never waits on the
    // terminal.
    const std::string in = File("stdin.txt", input);
    // Every path is wrapped in single quotes for the shell, while args is pasted as it stands so
    // tests can do their own quoting.
    const std::string cmd = std::string("'") + KESTGAGV_CLI + "' " + args + " --settings '" +
                            (dir / "settings.json").string() + "' --scratch '" +
                            (dir / "scratch").string() + "' <'" + in + "' >'" +
                            (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
    const int raw = std::system(cmd.c_str());
    // WIFEXITED and WEXITSTATUS take the exit code out of the wait status that std::system
    // returns.
    return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(dir / "out.txt"),
                  Read(dir / "err.txt")};
  }

  kestgagv::testing::ScratchFolder scratch;
  const fs::path& dir;
};

// The command the bar dialog hands over for region on X1 and income on Y of the bundled sample,
// with the newline the program prints after it.
constexpr const char* kWorkedBar =
    "IGRAPH /VIEWNAME='条形图' /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE "
    "/COORDINATE = VERTICAL  /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE' /CATORDER "
    "VAR(region) (ASCENDING VALUES OMITEMPTY) /BAR(MEAN) KEY=ON SHAPE = RECTANGLE BASELINE = "
    "AUTO.\n";

TEST_F(CliTest, TheWorkedBarCommandFromTheSampleDataset) {
  // -e takes the script inline, actions separated by semicolons; ok prints the command and ends
  // with status 0.
  const Result r = Run("run bar -e 'drag region x1; drag income y; ok'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kWorkedBar);
  // The same from a script on standard input, with a comment and a blank line.
  const Result again =
      Run("run bar", "# the worked example\n\ndrag region x1\ndrag income y\nok\n");
  EXPECT_EQ(again.out, kWorkedBar);
}

TEST_F(CliTest, BadInputIsRefusedWithItsFileAndLine) {
  const std::string json =
      File("bad.json", "{\"variables\": [\n  {\"name\": \"a\"},\n  {\"name\": }\n]}");
  const std::string dup =
      File("dup.json", "{\"variables\": [{\"name\": \"a\"}, {\"name\": \"A\"}]}");
  const std::string csv = File("ragged.csv", "a,b\n1,2\n3\n");
  const std::string script = File("s.txt", "drag region x1\n\nfrobnicate\n");
  const struct {
    std::string args;
    std::string error;
  } kCases[] = {
      {"run bar --data '" + json + "' -e ok", json + ": line 3: not valid JSON"},
      {"run bar --data '" + dup + "' -e ok", dup + ": variable \"A\" occurs twice"},
      {"run bar --data '" + csv + "' -e ok", csv + ": line 3: 1 fields where the header has 2"},
      {"run bar --script '" + script + "'", script + ":3: unknown action \"frobnicate\""},
      {"run bar -e 'drag region x1; set nosuch on'", "-e:2: no control \"nosuch\" on this page"},
      {"run bar -e 'drag nosuch x1'", "-e:1: \"nosuch\" stands in no list or target of this page"},
      {"run bar -e 'ok; set 显示键 off'", "-e:2: the dialog has ended"},
      {"run pyramid -e ok", "unknown dialog \"pyramid\""},
  };
  // Each case must end with status 2, an error naming its file and line (for -e, the action's
  // position), and nothing on standard output; the dup case fails because names differing only in
  // case count as one.
  for (const auto& c : kCases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find("error: " + c.error), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_FALSE(fs::exists(dir / "settings.json")) << "bad input never writes the settings";
}

// Without HOME, or with a relative XDG_CONFIG_HOME, the settings went to a folder relative to
// wherever the program ran: now the user's home, or none.
TEST(DefaultPaths, TheSettingsNeverStandInTheCurrentFolder) {
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Both variables are saved, removed, then XDG_CONFIG_HOME is set to a relative folder, asking
  // for the default path each time; both are restored before the checks, so a failed expectation
  // leaves the environment as it was.
  const std::optional<std::string> savedHome =
      home ? std::optional<std::string>(home) : std::nullopt;
  const std::optional<std::string> savedXdg = xdg ? std::optional<std::string>(xdg) : std::nullopt;
  std::vector<std::string> paths;
  ::unsetenv("HOME");
  ::unsetenv("XDG_CONFIG_HOME");
  paths.push_back(session::DefaultSettingsPath());
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  paths.push_back(session::DefaultSettingsPath());
  savedHome ? ::setenv("HOME", savedHome->c_str(), 1) : ::unsetenv("HOME");
  savedXdg ? ::setenv("XDG_CONFIG_HOME", savedXdg->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
  for (const std::string& path : paths) {
    // Each path must be empty, meaning no default, or absolute.
    EXPECT_TRUE(path.empty() || path.front() == '/') << path;
  }
}

TEST_F(CliTest, SummaryPrintsTheChartsTableInItsCategoryOrder) {
  // Seven cases: South,M has no income and West has no gender, which the note below counts.
  const std::string data = File("d.csv",
                                "region,gender,income\nNorth,M,10\nNorth,F,20\nSouth,M,30\n"
                                "South,M,\nNorth,M,40\nEast,F,5\nWest,,7\n");
  const std::string bar = File(
      "bar.sps",
      "IGRAPH /VIEWNAME='条形图' /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = "
      "SCALE /COLOR = VAR(gender) TYPE = CATEGORICAL CLUSTER /COORDINATE = VERTICAL  /CATORDER "
      "VAR(region) (DESCENDING COUNTS OMITEMPTY) /BAR(MEAN) KEY=ON SHAPE = RECTANGLE.\n");
  // Counts North 3, East 1, South 1 (the tie in order of the values); West has no gender.
  Result r = Run("summary '" + bar + "' --data '" + data + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  // Means by group: North F 20, North M (10 + 40) / 2 = 25, East F 5, South M 30.
  EXPECT_EQ(r.out, "region,gender,MEAN\nNorth,F,20\nNorth,M,25\nEast,F,5\nSouth,M,30\n");
  // The cases left out are said, as the drawing says them (they went without a word before).
  EXPECT_EQ(r.err,
            "note: 2 of 7 cases are left out for missing values (1 in income, 1 in gender)\n");
  // The common options may stand before the subcommand too (refused before).
  const Result before = Run("--data '" + data + "' summary '" + bar + "'");
  EXPECT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(before.out, r.out);
  // With no file argument, summary reads the command from standard input. Medians of cases with
  // gender and income: M has 10, 30 and 40, giving 30; F has 20 and 5, giving 12.5; descending
  // values put M first.
  r = Run("summary --data '" + data + "'",
          "IGRAPH /X1 = VAR(gender) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE "
          "/CATORDER VAR(gender) (DESCENDING VALUES OMITEMPTY) /BAR(PTILE(50)) KEY=ON.");
  EXPECT_EQ(r.out, "gender,PTILE(50)\nM,30\nF,12.5\n");
  r = Run("summary --data '" + data + "'",
          "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE "
          "/ERRORBAR KEY ON  SD(1.0) .");
  // LOW and HIGH are the mean minus and plus one deviation, SD(1.0): 23.333 - 15.275 = 8.058 and
  // 23.333 + 15.275 = 38.609.
  EXPECT_EQ(r.out,
            "region,MEAN,LOW,HIGH\nNorth,23.333333333333332,8.058081016813865,38.6085856498528\n")
      << "mean 70/3 and sd sqrt(700/3); groups of one case have no deviation and no row";
  // A fit of texts read as numbers has no pair to fit (found by fuzzing).
  r = Run("summary --data '" + data + "'",
          "IGRAPH /X1 = VAR(income) TYPE = SCALE /Y = VAR(region) TYPE = CATEGORICAL "
          "/FITLINE METHOD = LLR NORMAL BANDWIDTH = FAST X1MULTIPLIER = 1.00 LINE = TOTAL "
          "/SCATTER COINCIDENT = NONE.");
  // A categorical Y leaves the fit no numeric pairs, so only the header is written, with status 0.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "X,FIT\n");
}

TEST_F(CliTest, SummaryReadsEveryChartCommandTheDemoWrites) {
  const Result demo = Run("demo");
  ASSERT_EQ(demo.status, 0) << demo.err;
  std::istringstream lines(demo.out);
  int charts = 0;
  for (std::string line; std::getline(lines, line);) {
    // demo prints one chart per line as name: command; lines without ": IGRAPH" are skipped.
    const auto colon = line.find(": IGRAPH");
    if (colon == std::string::npos) continue;
    ++charts;
    // colon + 2 skips the colon and the space, so summary gets the bare command on standard input.
    const Result r = Run("summary", line.substr(colon + 2));
    EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
    // A header and at least one row, every row as wide as the header.
    std::istringstream table(r.out);
    std::vector<std::size_t> widths;
    for (std::string row; std::getline(table, row);) {
      // Counting commas relies on no field holding one; every row must count as many as the
      // header.
      widths.push_back(static_cast<std::size_t>(std::count(row.begin(), row.end(), ',')));
    }
    ASSERT_GE(widths.size(), 2u) << line;
    EXPECT_EQ(std::count(widths.begin(), widths.end(), widths[0]),
              static_cast<std::ptrdiff_t>(widths.size()))
        << line << "\n"
        << r.out;
  }
  // The demo must print exactly 17 IGRAPH lines.
  EXPECT_EQ(charts, 17);
}

TEST_F(CliTest, SummaryRefusesBadCommandsAndData) {
  const std::string data = File("d.csv", "g,y\na,1\nb,x\n");
  // The dictionaries name their cases file relatively, and messages show it resolved against the
  // dictionary's folder, as dir/d.csv.
  const std::string json = File("d.json", R"({"variables": [{"name": "g", "level": "categorical"},
      {"name": "y"}], "cases": "d.csv"})");
  const std::string extra = File("e.json", R"({"variables": [{"name": "g", "level": "categorical"},
      {"name": "y"}, {"name": "z"}], "cases": "d.csv"})");
  const std::string fewer = File("f.json", R"({"variables": [{"name": "g", "level": "categorical"}],
      "cases": "d.csv"})");
  const std::string missing =
      File("m.json", R"({"variables": [{"name": "g"}], "cases": "no.csv"})");
  const std::string cmd = File("c.sps",
                               "IGRAPH /X1 = VAR(g) TYPE = CATEGORICAL /Y = VAR(y) "
                               "TYPE = SCALE /BAR(MEAN) KEY=ON.");
  const std::string broken = File("b.sps", "IGRAPH /X1 = VAR(g) TYPE = CATEGORICAL /BAR(MEAN.");
  const std::string nosuch = File("n.sps", "IGRAPH /X1 = VAR(h) TYPE = CATEGORICAL /BAR KEY=ON.");
  const struct {
    std::string args, error;
  } kCases[] = {
      {"'" + cmd + "' --data '" + json + "'",
       (dir / "d.csv").string() + ": line 3: column \"y\" is scale but holds \"x\""},
      {"'" + cmd + "' --data '" + extra + "'",
       extra + ": variable \"z\" is no column of " + (dir / "d.csv").string()},
      {"'" + cmd + "' --data '" + fewer + "'",
       (dir / "d.csv").string() + ": column \"y\" is no variable of " + fewer},
      {"'" + cmd + "' --data '" + missing + "'",
       missing + ": \"cases\": " + (dir / "no.csv").string() + ": cannot be read"},
      {"'" + broken + "' --data '" + data + "'", broken + ":1:44: \"(\" is never closed"},
      {"'" + nosuch + "' --data '" + data + "'", nosuch + ":1: VAR(h): no variable of the data"},
  };
  for (const auto& c : kCases) {
    const Result r = Run("summary " + c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err, "error: " + c.error + "\n") << c.args;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

TEST_F(CliTest, RenderWritesTheSpecificationOrSaysWhyNot) {
  // The bundled sample, through a pipe from a dialog.
  Result r = Run("render - -o '" + (dir / "bar.vl.json").string() + "'",
                 "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE "
                 "/CHARTLOOK='look.clo' /BAR(MEAN) KEY=ON SHAPE = OBELISK.");
  // With -o the specification goes to the file, so standard output stays empty and the notes go to
  // standard error.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  // Without --data, the sample's numbers are never passed off as the person's own.
  const std::string sample = "note: no --data given: the cases are the bundled sample's\n";
  EXPECT_EQ(r.err,
            sample +
                "note: obelisk bars are drawn as rectangles\nnote: the chart look 'look.clo' is "
                "not applied\nnote: 26 of 2000 cases are left out for missing values (26 "
                "in Household income)\n");
  EXPECT_NE(Read(dir / "bar.vl.json").find("\"type\":\"bar\""), std::string::npos);
  // A link named with -o is written through to its file, not replaced by one.
  fs::create_symlink(dir / "bar.vl.json", dir / "link.vl.json");
  r = Run("render - -o '" + (dir / "link.vl.json").string() + "'",
          "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = $count /BAR KEY=ON.");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir / "link.vl.json"));
  EXPECT_EQ(Read(dir / "bar.vl.json").find("income"), std::string::npos);
  const struct {
    const char* command;
    int status;
    const char* error;
  } kCases[] = {
      {"IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /BAR(MEAN KEY=ON.", 1,
       "error: <stdin>:1:49: \"(\" is never closed\n"},
      {"IGRAPH /X1 = VAR(nosuch) TYPE = CATEGORICAL /Y = $count /BAR KEY=ON.", 2,
       "note: no --data given: the cases are the bundled sample's\n"
       "error: <stdin>:1: VAR(nosuch): no variable of the data\n"},
      {"IGRAPH /X1 = VAR(id) TYPE = CATEGORICAL /Y = $count /BAR KEY=ON.", 2,
       "note: no --data given: the cases are the bundled sample's\n"
       "error: <stdin>:1: id has 2000 categories; a chart draws at most 500\n"},
      {"MAPS  /GVAR = VAR(state) /GSET = 'China' LAYER='Default' /IVMAP= VAR(party).", 2,
       "error: geoset \"China\" has no geography to draw\n"},
  };
  // A command that does not parse fails with status 1 before any data is loaded, so it gets no
  // sample note; an unknown variable, too many categories and a geoset with nothing to draw end
  // with status 2.
  for (const auto& c : kCases) {
    r = Run("render -", c.command);
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_EQ(r.err, c.error) << c.command;
    EXPECT_TRUE(r.out.empty()) << c.command;
  }
}

// A write that fails is a failure: output into a full device, or a chart into a folder that is
// not there, is exit 2 with the reason, not exit 0 with nothing written.
TEST_F(CliTest, AFailedWriteIsExitTwoWithItsReason) {
  // /dev/full makes every write to standard output fail for lack of space; each subcommand must
  // notice that and exit 2 with the reason.
  const std::string command = File("bar.sps", kWorkedBar);
  for (const std::string& args :
       std::vector<std::string>{"dialogs", "summary '" + command + "'", "render '" + command + "'",
                                "run bar -e ok", "settings list", "demo", "serve --port 0"}) {
    const std::string cmd = std::string("'") + KESTGAGV_CLI + "' " + args + " --settings '" +
                            (dir / "settings.json").string() + "' --scratch '" +
                            (dir / "scratch").string() + "' </dev/null >/dev/full 2>'" +
                            (dir / "err.txt").string() + "'";
    const int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << args;
    EXPECT_NE(Read(dir / "err.txt")
                  .find("error: standard output cannot be written (No space "
                        "left on device)"),
              std::string::npos)
        << args << ": " << Read(dir / "err.txt");
  }
  // A chart written with -o into a folder that does not exist must fail the same way.
  const Result r =
      Run("render '" + command + "' -o '" + (dir / "nosuch" / "bar.vl.json").string() + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot be written (No such file or directory)"), std::string::npos)
      << r.err;
}

TEST_F(CliTest, RenderDrawsMapsOnTheirGeosetsGeographyOrSaysWhyNot) {
  // The geosets and cases come from the source tree's test folder, and theme completes each MAPS
  // command after the geoset name.
  const std::string maps = std::string(KESTGAGV_SOURCE_DIR) + "/tests/render/maps/";
  const std::string args = " --data '" + maps + "cases.csv' --geosets '" + maps + "catalogue.json'";
  const std::string theme =
      "' LAYER='Default' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /ROVMAP=VAR(income) "
      "SUM=(MEAN) LEGENDTITLE = (Default).\n";
  // The Three geoset draws: standard output starts with the $schema key, and the three states
  // without a feature are noted.
  const Result drawn = Run("render -" + args, "MAPS  /GVAR = VAR(state) /GSET = 'Three" + theme);
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(drawn.out.rfind("{\"$schema\"", 0), 0u);
  EXPECT_NE(drawn.err.find("note: 3 values of state match no feature"), std::string::npos);
  const struct {
    const char* geoset;
    const char* error;
  } kRefused[] = {
      {"Nowhere", "error: geoset \"Nowhere\" has no geography to draw"},
      {"Missing", "nosuch.json: cannot be read"},
      {"Wrong", "three.topo.json: no object \"counties\" in it"},
      {"Atlantis", "error: the catalogue has no geoset \"Atlantis\""},
  };
  // Each refused geoset must end with status 2, its reason on standard error and nothing drawn.
  for (const auto& c : kRefused) {
    const Result r = Run("render -" + args,
                         std::string("MAPS  /GVAR = VAR(state) /GSET = '") + c.geoset + theme);
    EXPECT_EQ(r.status, 2) << c.geoset;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST_F(CliTest, ADictionaryNamesItsCasesAndTheirValueLabels) {
  File("c.csv", "sex,pay,wt\n1,10,1\n2,20,3\n1,30,0\n");
  // Three cases weighing 1, 3 and 0; value labels are keyed by text, and "2.0" still labels the
  // value 2.
  const std::string json = File("c.json", R"({"variables": [
      {"name": "sex", "level": "categorical", "values": {"1": "Male", "2.0": "Female"}},
      {"name": "pay"}, {"name": "wt"}], "weight": "wt", "cases": "c.csv"})");
  const DatasetResult d = LoadDataset(json);
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_NE(d.dataset.cases, nullptr);
  const data::Column& sex = *d.dataset.cases->Find("sex");
  EXPECT_EQ(sex.labels, (std::vector<std::string>{"Male", "Female"}));
  // The weight counts: the third case weighs nothing.
  const Result r = Run("summary --data '" + json + "'",
                       "IGRAPH /X1 = VAR(sex) TYPE = CATEGORICAL /Y = $count /BAR KEY=ON.");
  // Counts are weighted: sex 1 has two cases weighing 1 and 0, so 1; sex 2 one case weighing 3.
  EXPECT_EQ(r.out, "sex,$count\n1,1\n2,3\n");
  // The bundled sample has its cases, and its commands stay as they were.
  const DatasetResult sample = SampleDataset();
  ASSERT_NE(sample.dataset.cases, nullptr);
  // The bundled sample holds 2000 cases and one column per variable.
  EXPECT_EQ(sample.dataset.cases->Rows(), 2000u);
  EXPECT_EQ(sample.dataset.cases->Columns().size(), sample.dataset.variables.size());
}

TEST_F(CliTest, MessagesGoToStandardErrorAndARefusalEndsWithoutACommand) {
  // $count dragged to the source list leaves no Y, so OK is refused; the message box is written to
  // standard error as caption | text | buttons, the status is 1 and no command is printed.
  const Result r = Run("run bar -e 'drag $count source; ok'");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(
      r.err.find("message: 无法创建图表 | 未指定因变量。要创建图表，必须指定一个因变量。 | OK"),
      std::string::npos)
      << r.err;
}

TEST_F(CliTest, SettingsSurviveBetweenRunsAndAChangedDatasetMakesThemStale) {
  const std::string data = File("d.csv", "region,income\nnorth,10.5\nsouth,12\n");
  // The first run's OK saves the roles; the second run, with only ok, hands over the same roles
  // from the settings.
  ASSERT_EQ(Run("run bar --data '" + data + "' -e 'drag region x1; drag income y; ok'").status, 0);
  const Result again = Run("run bar --data '" + data + "' -e ok");
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("/X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE"),
            std::string::npos)
      << again.out;
  const Result get = Run("settings get 'kestwin\\Dialogs\\IGRAPHBar\\Variables' 0");
  EXPECT_EQ(get.out, "Dregion\n");
  // A value not found makes get exit 1.
  EXPECT_EQ(Run("settings get 'kestwin\\Dialogs\\IGRAPHBar' nosuch").status, 1);

  // Rewriting d.csv with a third case changes the dataset, so the remembered roles are dropped: X1
  // is gone and Y falls back to $count.
  File("d.csv", "region,income\nnorth,10.5\nsouth,12\neast,9\n");
  const Result stale = Run("run bar --data '" + data + "' -e ok");
  EXPECT_NE(stale.out.find("/Y = $count /COORDINATE"), std::string::npos) << stale.out;
  EXPECT_EQ(stale.out.find("/X1 ="), std::string::npos);
}

TEST_F(CliTest, SettingsCommands) {
  EXPECT_EQ(Run("settings set 'kestwin\\Graphics\\Options\\' Units string 2").status, 0);
  EXPECT_EQ(Run("settings set 'kestwin\\Dialogs\\IGRAPHBar' 'Y Size' long 350").status, 0);
  // get finds the key without the kestwin prefix and the trailing backslash that set used.
  EXPECT_EQ(Run("settings get 'Graphics\\Options' Units").out, "2\n");
  // list prints each value as name (type) = value.
  EXPECT_NE(Run("settings list").out.find("Y Size (long) = 350"), std::string::npos);
  // A long value that is no number is refused with status 2.
  EXPECT_EQ(Run("settings set k n long abc").status, 2);
  EXPECT_EQ(Run("settings clear 'kestwin\\Dialogs'").status, 0);
  EXPECT_EQ(Run("settings get 'kestwin\\Dialogs\\IGRAPHBar' 'Y Size'").status, 1);
  // A settings file that does not parse stops the run with status 2 and its line, and is left as
  // it was rather than overwritten.
  File("settings.json", "{ broken");
  const Result broken = Run("run bar -e ok");
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.err.find("settings.json:1:"), std::string::npos) << broken.err;
  EXPECT_EQ(Read(dir / "settings.json"), "{ broken") << "a file that cannot be parsed is kept";
}

// Runs saving at once keep each other's changes: each writes what it changed into the file as
// it stands, under the lock.
TEST_F(CliTest, ParallelSavesKeepEveryChange) {
  const std::string settings = (dir / "settings.json").string();
  std::vector<pid_t> runs;
  // Twelve children each set their own value under kestwin\Par at the same time.
  for (int i = 0; i < 12; ++i) {
    const std::string cmd = std::string("'") + KESTGAGV_CLI + "' settings set 'kestwin\\Par' v" +
                            std::to_string(i) + " long " + std::to_string(i) + " --settings '" +
                            settings + "'";
    const pid_t pid = ::fork();
    // The child leaves through _exit so it runs none of the parent's exit handlers or test
    // teardown; its status carries the shell's result.
    if (pid == 0) ::_exit(std::system(cmd.c_str()) == 0 ? 0 : 1);
    runs.push_back(pid);
  }
  // A bar and a line dialog at once, each keeping its own remembered settings.
  for (const char* dialog : {"bar", "line"}) {
    const std::string cmd = std::string("'") + KESTGAGV_CLI + "' run " + dialog +
                            " -e ok --settings '" + settings + "' --scratch '" +
                            (dir / "scratch").string() + "' >/dev/null 2>&1";
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(std::system(cmd.c_str()) == 0 ? 0 : 1);
    runs.push_back(pid);
  }
  for (pid_t pid : runs) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Every run must have succeeded before the file is read back for all twelve values and both
    // dialogs' sections.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string list = Run("settings list").out;
  for (int i = 0; i < 12; ++i) {
    EXPECT_NE(list.find("v" + std::to_string(i) + " (long) = " + std::to_string(i)),
              std::string::npos)
        << i << "\n"
        << list;
  }
  EXPECT_NE(list.find("[Dialogs\\IGRAPHBar]"), std::string::npos) << list;
  EXPECT_NE(list.find("[Dialogs\\IGRAPHLine]"), std::string::npos) << list;
}

// Runs killed at random points, beside runs that finish: the file always parses, and every
// change a finished run reported saved is in it.
TEST_F(CliTest, RunsKilledAtRandomLoseNoReportedChange) {
  const std::string settings = (dir / "settings.json").string();
  // A fixed seed makes the kill delays the same on every run.
  std::mt19937 rng(20261214);
  std::vector<std::pair<pid_t, int>> runs;  // the run and the value it sets
  for (int i = 0; i < 120; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string n = std::to_string(i);
      ::execl(KESTGAGV_CLI, KESTGAGV_CLI, "settings", "set", "kestwin\\Kill", ("v" + n).c_str(),
              "long", n.c_str(), "--settings", settings.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    runs.emplace_back(pid, i);
    // Every other run is killed after up to 30 ms: before, during or after its save.
    if (i % 2 == 1) {
      ::usleep(rng() % 30000);
      ::kill(pid, SIGKILL);
    }
  }
  std::vector<int> saved;
  for (const auto& [pid, value] : runs) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only runs that exited 0 reported their change saved; killed runs count for nothing whatever
    // they left.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) saved.push_back(value);
  }
  // The 60 even runs are never killed, so at least 60 must succeed.
  EXPECT_GE(saved.size(), 60u);
  const Result list = Run("settings list");
  // After all the kills the file must still parse, and every reported value must be in it.
  ASSERT_EQ(list.status, 0) << list.err;
  for (int value : saved) {
    EXPECT_NE(list.out.find("v" + std::to_string(value) + " (long) = " + std::to_string(value)),
              std::string::npos)
        << value;
  }
}

// A save that fails keeps the dialog's command (exit 3 and a warning say the settings were
// not saved); a linked settings file is written through its link in its mode, and what killed
// saves left behind is cleared.
TEST_F(CliTest, SavesThatFailWarnAndLinkedFilesStayLinked) {
  // A folder that is a file: no one, not even the superuser, can save there.
  File("plain", "a file");
  // plain is a file, so a settings path inside it cannot be created.
  const std::string unsaved = (dir / "plain" / "settings.json").string();
  const std::string cmd = std::string("'") + KESTGAGV_CLI + "' run bar -e ok --settings '" +
                          unsaved + "' --scratch '" + (dir / "scratch").string() + "' >'" +
                          (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
  const int raw = std::system(cmd.c_str());
  // Status 3, with the command still first on standard output and a warning that the settings were
  // not saved.
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 3);
  EXPECT_EQ(Read(dir / "out.txt").rfind("IGRAPH ", 0), 0u) << Read(dir / "out.txt");
  EXPECT_NE(Read(dir / "err.txt").find("warning: the settings are not saved: "), std::string::npos)
      << Read(dir / "err.txt");

  fs::create_directories(dir / "dotfiles");
  const fs::path target = dir / "dotfiles" / "settings.json";
  File("dotfiles/settings.json", "");
  ::chmod(target.c_str(), 0644);
  fs::remove(dir / "settings.json");
  // settings.json becomes a link to a file with mode 0644 in another folder.
  fs::create_symlink(target, dir / "settings.json");
  File("dotfiles/settings.json.Ab12Cd", "left by a killed save");
  const fs::path stale = dir / "dotfiles" / "settings.json.Ab12Cd";
  // The leftover is aged five minutes; the save must remove it and keep settings.json.notes beside
  // it.
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  File("dotfiles/settings.json.notes", "mine");
  ASSERT_EQ(Run("settings set k v long 1").status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "settings.json"));
  EXPECT_NE(Read(target).find("\"v\""), std::string::npos) << Read(target);
  // The target keeps its 0644 mode through the save.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(dir / "dotfiles" / "settings.json.notes"));
}

// Files as editors leave them: a byte-order mark, and lines ended by CRLF or a lone CR.
TEST_F(CliTest, SettingsScriptsAndCommandsTakeAByteOrderMarkAndEveryLineEnd) {
  ASSERT_EQ(Run("settings set k v long 7").status, 0);
  // Puts a UTF-8 byte-order mark before the saved settings; get must still read 7.
  File("settings.json", "\xEF\xBB\xBF" + Read(dir / "settings.json"));
  EXPECT_EQ(Run("settings get k v").out, "7\n");
  // A command with a byte-order mark and a lone CR at its end must pass both check and summary.
  const std::string command = File("bar.sps", std::string("\xEF\xBB\xBF") +
                                                  "IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL "
                                                  "/Y = VAR(income) TYPE = SCALE /BAR(MEAN).\r");
  const Result check = Run("check '" + command + "'");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(Run("summary '" + command + "'").status, 0);
  // A script mixing lone CRs and a CRLF must split into the same actions as one ended by LF.
  const std::string script =
      File("bar.txt", "\xEF\xBB\xBF# a script\rdrag region x1\rdrag income y\r\nok\r");
  const Result run = Run("run bar --script '" + script + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("/X1 = VAR(region)"), std::string::npos) << run.out;
}

TEST_F(CliTest, TheShellShowsThePageAfterEachActionAndPrintsTheCommand) {
  // help, a failing set and the remaining actions run in one shell; the error goes to standard
  // error and the command still appears at OK.
  const Result r = Run("shell bar", "help\ndrag region x1\nset nosuch on\ndrag income y\nok\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("[*变量*]"), std::string::npos) << "the tabs, the active one marked";
  EXPECT_NE(r.out.find("target x1: [(C) region]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(S) Household income [income]"), std::string::npos) << "type marks";
  EXPECT_NE(r.out.find("drag NAMES TARGET"), std::string::npos) << "help lists the actions";
  EXPECT_NE(r.err.find("error: no control \"nosuch\" on this page"), std::string::npos);
  EXPECT_NE(r.out.find(kWorkedBar), std::string::npos) << "a mistake does not end the shell";
}

TEST_F(CliTest, HelpAndVersionOnEveryLevelAndUniformUsageErrors) {
  // Help at the top, on a subcommand and on a nested subcommand prints usage and exits 0.
  for (const char* args : {"--help", "run --help", "settings set --help", "check --help"}) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_NE(r.out.find("Usage: kestgagv"), std::string::npos) << args << r.out;
  }
  EXPECT_EQ(Run("--version").out.rfind("kestgagv ", 0), 0u);
  // No arguments, an unknown subcommand, a missing dialog name, an unknown option and a missing
  // argument are usage errors: status 2, a message starting with "error: ", nothing on standard
  // output.
  for (const char* args : {"", "frobnicate", "run", "run bar --nosuch", "settings get onlykey"}) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << args << r.err;
    EXPECT_TRUE(r.out.empty()) << args;
  }
}

TEST_F(CliTest, MapsTakeTheirGeosetsFromACatalogue) {
  const std::string catalogue =
      File("geo.json", R"({"geosets": [{"name": "Nordics", "layers": ["Countries", "Lakes"]}]})");
  // set Geoset picks the catalogue's only geoset, and the command names it with the Default layer.
  const Result r = Run("run map-values --geosets " + catalogue +
                       " -e 'set Geoset Nordics; drag state geo; drag party 单值; ok'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "MAPS  /GVAR = VAR(state) /GSET = 'Nordics' LAYER='Default' /SHOWLABEL = NO /TITLE = "
            "(Default) MAX = 100 /IVMAP= VAR(party) SUM=(MODE) LEGENDTITLE = (Default).\n");
  const std::string broken = File("bad.json", "{\"geosets\": [\n  {\"name\": }\n]}");
  const Result bad = Run("run map-bar --geosets " + broken + " -e ok");
  EXPECT_EQ(bad.status, 2);
  // Bad JSON in the catalogue is reported with its line, with status 2.
  EXPECT_NE(bad.err.find("error: " + broken + ": line 2: not valid JSON"), std::string::npos)
      << bad.err;
  const std::string nameless = File("nameless.json", R"({"geosets": [{"layers": []}]})");
  // A geoset without a name is reported by its position, 1.
  EXPECT_NE(Run("run map-bar --geosets " + nameless + " -e ok").err.find("geoset 1: needs a"),
            std::string::npos);
}

TEST_F(CliTest, TheAssignGraphVariablesSheetPrintsTheChart) {
  // The chart file gives the primary kind, the coordinate, the roles, the source list and a type
  // override that makes income categorical.
  const std::string chart =
      File("chart.json",
           R"({"primary": 13, "coordinate": 0, "roles": {"x1": ["region"], "y": ["income"],
          "color": ["dept"]}, "source": ["age", "gender"], "types": {"income": "categorical"}})");
  // The script moves dept to style, sets the three-dimensional effect and drags gender from the
  // source to the panel; close prints the chart as JSON.
  const Result r = Run(
      "run agv --chart " + chart +
      " -e 'drag dept style; set coordinate 三维效果; drag gender panel; host detach on; close'");
  EXPECT_EQ(r.status, 0) << r.err;
  // coordinate and effect are now 1, dept has left color for style, gender has left the source for
  // panel, and types lists every variable, keeping income categorical as the file said.
  EXPECT_EQ(r.out,
            "{\"primary\":13,\"coordinate\":1,\"effect\":1,\"colorCluster\":1,\"styleCluster\":0,"
            "\"percentStacked\":0,\"roles\":{\"x1\":[\"region\"],\"y\":[\"income\"],\"panel\":["
            "\"gender\"],\"style\":[\"dept\"]},\"source\":[\"age\"],\"types\":{\"region\":"
            "\"categorical\",\"income\":\"categorical\",\"gender\":\"categorical\",\"dept\":"
            "\"categorical\",\"age\":\"scale\"}}\n");
  const struct {
    const char* content;
    const char* error;
  } kBad[] = {
      {R"({"roles": {"x9": ["region"]}})", "unknown role \"x9\""},
      {R"({"roles": {"x1": ["nosuch"]}})", "\"nosuch\" is not in the dataset"},
      {R"({"source": ["a b"]})", "variable \"a b\""},
      {"{", "not valid JSON"},
  };
  // Each bad chart file is refused with status 2 and its reason; an unknown control in the script
  // is status 2 as well.
  for (const auto& c : kBad) {
    const Result bad = Run("run agv --chart " + File("bad.json", c.content) + " -e close");
    EXPECT_EQ(bad.status, 2) << c.content;
    EXPECT_NE(bad.err.find(c.error), std::string::npos) << bad.err;
    EXPECT_TRUE(bad.out.empty());
  }
  EXPECT_EQ(Run("run agv --chart " + chart + " -e 'set nosuch on'").status, 2);
}

TEST_F(CliTest, AHostUpdateToAnotherKindOfChartRefreshesTheStackedBox) {
  // Writes a chart file with region on X1, income on Y and the given primary kind.
  const auto chart = [&](const std::string& name, int primary) {
    return File(name, R"({"primary": )" + std::to_string(primary) +
                          R"(, "roles": {"x1": ["region"], "y": ["income"]}})");
  };
  const std::string plain = chart("plain.json", 1);
  const std::string stacked = chart("stacked.json", 20);
  // An update from kind 1 to kind 20 must show the 100% stacked box: setting it works, and the
  // printed chart is kind 20 with percentStacked 1.
  const Result shown = Run("run agv --chart " + plain + " -e 'host update " + stacked +
                           "; set \"100% 堆积\" on; close'");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out.rfind("{\"primary\":20,", 0), 0u) << shown.out;
  EXPECT_NE(shown.out.find("\"percentStacked\":1"), std::string::npos) << shown.out;
  // The other way round the box is hidden, and setting it fails with status 2.
  const Result hidden =
      Run("run agv --chart " + stacked + " -e 'host update " + plain + "; set \"100% 堆积\" on'");
  EXPECT_EQ(hidden.status, 2);
  EXPECT_NE(hidden.err.find("no control \"100% 堆积\" on this page"), std::string::npos)
      << hidden.err;
}

// A dialog told that its dataset changed must end as one opened on the new dataset would: the
// variable that left leaves every role, and the one that came can be dragged.
TEST_F(CliTest, EveryChartDialogFollowsADictionaryChange) {
  const std::string before =
      File("before.csv", "region,dept,income,age\nNorth,A,10,30\nSouth,B,20,40\n");
  // after drops dept and adds bonus.
  const std::string after =
      File("after.csv", "region,income,age,bonus\nNorth,10,30,1\nSouth,20,40,2\n");
  const struct {
    const char* dialog;
    const char* roles;  // assigns the dialog's required roles
    const char* more;   // the role the new variable goes to after the change
  } kDialogs[] = {
      {"bar", "drag region x1; drag income y", "y"},
      {"dot", "drag region x1; drag income y", "y"},
      {"line", "drag region x1; drag income y", "y"},
      {"drop-line", "drag region x1; drag income y", "y"},
      {"ribbon", "drag region x1; drag income y", "y"},
      {"area", "drag region x1; drag income y", "y"},
      {"area-plain", "drag region x1; drag income y", "y"},
      {"pie", "drag region slice; drag income summaryvar", "summaryvar"},
      {"pie-clustered", "drag region slice; drag income summaryvar", "summaryvar"},
      {"pie-plotted", "drag age x1; drag income y; drag region slice", "summaryvar"},
      {"box", "drag region x1; drag income y", "y"},
      {"error-bar", "drag region x1; drag income y", "y"},
      {"stacked-bar", "drag region x; drag income y", "y"},
      {"stacked-bar-100", "drag region x; drag income y", "y"},
      {"histogram", "drag income x1", "x1"},
      {"frequency-polygon", "drag income x1", "x1"},
      {"scatter", "drag age x1; drag income y", "size"},
  };
  for (const auto& d : kDialogs) {
    // tail drags bonus into the dialog's role for it and presses OK.
    const std::string tail = std::string("; drag bonus ") + d.more + "; ok'";
    // The settings are removed before each run so that neither inherits roles the other saved.
    fs::remove(dir / "settings.json");
    // flux tells the open dialog that its dataset is now after, once dept is on the panel; the
    // result must match a dialog opened on after from the start.
    const Result changed = Run(std::string("run ") + d.dialog + " --data '" + before + "' -e '" +
                               d.roles + "; drag dept panel; flux " + after + tail);
    fs::remove(dir / "settings.json");
    const Result fresh =
        Run(std::string("run ") + d.dialog + " --data '" + after + "' -e '" + d.roles + tail);
    EXPECT_EQ(changed.status, 0) << d.dialog << ": " << changed.err;
    EXPECT_EQ(fresh.status, 0) << d.dialog << ": " << fresh.err;
    // fresh must use bonus, so the comparison is not between two commands that lack it.
    EXPECT_NE(fresh.out.find("VAR(bonus)"), std::string::npos) << d.dialog << ": " << fresh.out;
    EXPECT_EQ(changed.out, fresh.out) << d.dialog;
  }
}

TEST_F(CliTest, CheckTellsWhereACommandIsBroken) {
  // check takes - for standard input or a file, and returns 0 when the command reads.
  EXPECT_EQ(Run("check -", kWorkedBar).status, 0);
  EXPECT_EQ(Run("check " + File("good.sps", kWorkedBar)).status, 0);
  // A parenthesis that closes nothing gives status 1 with file, line and column 21.
  const Result bad = Run("check " + File("bad.sps", "IGRAPH /X1 = VAR(a)b).\n"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.sps:1:21: \")\" closes no parenthesis"), std::string::npos)
      << bad.err;
  // A file that cannot be read gives status 2.
  EXPECT_EQ(Run("check /nonexistent/x").status, 2);
}

TEST_F(CliTest, DialogsAndTheDemo) {
  const Result dialogs = Run("dialogs");
  // dialogs lists each dialog's name and title, separated by a tab.
  EXPECT_NE(dialogs.out.find("bar\t创建条形图\n"), std::string::npos);
  EXPECT_NE(dialogs.out.find("area-plain\t创建面积图\n"), std::string::npos);
  const Result demo = Run("demo");
  EXPECT_EQ(demo.status, 0) << demo.err;
  for (const char* name : {"bar: IGRAPH", "ribbon: IGRAPH", "area: IGRAPH"}) {
    EXPECT_NE(demo.out.find(name), std::string::npos) << demo.out;
  }
  std::istringstream lines(demo.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("agv: ", 0) == 0) continue;  // a chart, not a command
    // find(": ") + 2 skips the name and its separator; every remaining command must pass
    // CheckCommand.
    const CommandCheck c = CheckCommand(line.substr(line.find(": ") + 2));
    EXPECT_TRUE(c.ok) << line << "\ncolumn " << c.column << ": " << c.what;
  }
}

TEST(DatasetReaders, CsvLevelsAndFormats) {
  // id holds integers and becomes scale F8.0, name holds text and becomes categorical A8, the
  // width of "Smith, J", score's 1.25 gives two decimals, and the quoted header with a comma is
  // renamed and kept as label.
  const DatasetResult r = ParseCsvDataset(
      "id,name,score,\"quoted, col\"\n1,\"Smith, J\",1.25,x\n2,Lee,3.5,\n", "t.csv");
  ASSERT_TRUE(r.ok) << r.error;
  const auto& v = r.dataset.variables;
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].type, kVarScale);
  EXPECT_EQ(v[0].format, (VarFormat{8, VarFormat::kNumeric, 0}));
  EXPECT_EQ(v[1].type, kVarCategorical);
  EXPECT_EQ(v[1].format, (VarFormat{8, VarFormat::kString, 0})) << "A8 for \"Smith, J\"";
  EXPECT_EQ(v[2].format, (VarFormat{8, VarFormat::kNumeric, 2}));
  EXPECT_EQ(v[3].name, "quoted__col");
  EXPECT_EQ(v[3].label, "quoted, col");
  // A quote that is never closed makes the whole file fail.
  EXPECT_FALSE(ParseCsvDataset("a,b\n\"open\n", "t.csv").ok);
}

// Records, as public JSON data come: keys in order of first appearance, named and labelled as
// CSV headers are; numbers scale, texts (digits too) and booleans categorical, null missing.
TEST(DatasetReaders, JsonRecordsAndRecordsALine) {
  const char* kList =
      R"j([{"Beak Length (mm)": 39.1, "zip": "02134", "ok": true},
          {"Beak Length (mm)": null, "zip": "10001", "ok": false, "extra": "late, key"}])j";
  const char* kLines =
      "{\"Beak Length (mm)\": 39.1, \"zip\": \"02134\", \"ok\": true}\n\n"
      "{\"Beak Length (mm)\": null, \"zip\": \"10001\", \"ok\": false, \"extra\": \"late, key\"}\n";
  // The same records as one array and as one object per line, with a blank line skipped, must give
  // the same dataset.
  for (const auto& [text, lines] : {std::pair{kList, false}, std::pair{kLines, true}}) {
    const DatasetResult r = ParseJsonRecords(text, "t.json", lines);
    ASSERT_TRUE(r.ok) << r.error;
    const auto& v = r.dataset.variables;
    ASSERT_EQ(v.size(), 4u);
    // Spaces and parentheses become underscores; the header as written stays as the label.
    EXPECT_EQ(v[0].name, "Beak_Length__mm_");
    EXPECT_EQ(v[0].label, "Beak Length (mm)");
    EXPECT_EQ(v[0].type, kVarScale);
    EXPECT_EQ(v[1].type, kVarCategorical) << "a text of digits stays a text";
    EXPECT_EQ(v[2].type, kVarCategorical);
    EXPECT_EQ(v[3].name, "extra");
    const data::Column& beak = *r.dataset.cases->Find("Beak_Length__mm_");
    ASSERT_EQ(beak.values.size(), 2u);
    EXPECT_EQ(beak.values[0], 39.1);
    // null becomes NaN in a numeric column.
    EXPECT_TRUE(std::isnan(beak.values[1]));
    const data::Column& zip = *r.dataset.cases->Find("zip");
    EXPECT_EQ(zip.levels[zip.codes[0]], "02134");
    const data::Column& extra = *r.dataset.cases->Find("extra");
    // A key missing from a record gives the missing code in a categorical column.
    EXPECT_EQ(extra.codes[0], data::kMissingCode);
    EXPECT_EQ(extra.levels[extra.codes[1]], "late, key");
  }
  // Messages count records from 1; the line form counts lines instead.
  EXPECT_EQ(ParseJsonRecords(R"([{"a": 1}, {"a": [1, 2]}])", "t.json", false).error,
            "t.json: record 2: \"a\" holds a list or an object; a record's values are numbers, "
            "texts, true, false or null");
  EXPECT_EQ(ParseJsonRecords("{\"a\": 1}\n{\"a\": 2\n", "t.ndjson", true).error,
            "t.ndjson: line 2: not valid JSON");
  EXPECT_EQ(ParseJsonRecords("[1]", "t.json", false).error,
            "t.json: record 1: a record is an object");
}

TEST(DatasetReaders, JsonDefaultsAndReservedNames) {
  const DatasetResult r = ParseJsonDataset(
      R"({"variables": [{"name": "region", "level": "categorical"},
                        {"name": "income", "label": "Income", "format": "PCT6.1"},
                        {"name": "wt"}], "weight": "wt"})",
      "t.json");
  ASSERT_TRUE(r.ok) << r.error;
  // Without a format the categorical region gets F8.0 and the scale wt two decimals; PCT6.1
  // becomes width 6, percent, one decimal.
  EXPECT_EQ(r.dataset.variables[0].format, (VarFormat{8, VarFormat::kNumeric, 0}));
  EXPECT_EQ(r.dataset.variables[1].format, (VarFormat{6, VarFormat::kPercent, 1}));
  EXPECT_EQ(r.dataset.variables[2].format, (VarFormat{8, VarFormat::kNumeric, 2}));
  // A weight naming no variable, an unknown level, an unknown format and a top-level array are
  // each refused.
  EXPECT_FALSE(ParseJsonDataset(R"({"variables": [{"name": "a"}], "weight": "b"})", "t").ok);
  EXPECT_FALSE(ParseJsonDataset(R"({"variables": [{"name": "a", "level": "ordinal"}]})", "t").ok);
  EXPECT_FALSE(ParseJsonDataset(R"({"variables": [{"name": "a", "format": "X9"}]})", "t").ok);
  EXPECT_NE(ParseJsonDataset("[1]", "t").error, "");
  // Found by fuzzing: a number out of range, and a level that is no text, once escaped the
  // reader as exceptions.
  EXPECT_FALSE(ParseJsonDataset(R"({"variables": [{"name": 2E22222222222}]})", "t").ok);
  EXPECT_FALSE(ParseJsonDataset(R"({"variables": [{"name": "a", "level": 3}]})", "t").ok);
  // The reader does not build a document: what it ignores may nest, the last of a repeated key
  // counts, and a file that is no JSON is reported as such before any fault of its content.
  const DatasetResult extra = ParseJsonDataset(
      R"({"meta": {"variables": [1, {"x": []}]}, "variables": [{"name": "a", "extra": [{"b": 1}],
          "level": "scale", "level": "categorical"}], "weight": "a"})",
      "t");
  // Nested content under an unknown key is skipped, the second level wins, and weight may name a
  // categorical variable.
  ASSERT_TRUE(extra.ok) << extra.error;
  ASSERT_EQ(extra.dataset.variables.size(), 1u);
  EXPECT_EQ(extra.dataset.variables[0].type, kVarCategorical);
  EXPECT_EQ(extra.dataset.weight, "a");
  const struct {
    const char* text;
    const char* error;
  } kFaults[] = {
      {R"({"variables": [{"label": "x"}], )", "t: line 1: not valid JSON"},
      {R"({"variables": [{"name": "a"}, 7, {"name": "b", "label": 2}]})",
       "t: variable 2: needs a \"name\""},
      {R"({"variables": [{"name": "a", "label": 2}], "weight": 3})",
       "t: variable 1: \"label\" must be a text"},
      {R"({"variables": {"name": "a"}})", "t: expected an object with a \"variables\" list"},
      {R"({"reserved": ["a"]})", "t: expected an object with a \"variables\" list"},
      {R"({"variables": [{"name": "a"}], "reserved": [1]})", "t: \"reserved\" is a list of names"},
  };
  // Each fault has its exact message: the cut-off document is reported as invalid JSON, not as a
  // missing name, and the 7 in the second case is variable 2.
  for (const auto& c : kFaults) EXPECT_EQ(ParseJsonDataset(c.text, "t").error, c.error) << c.text;
}

TEST(DatasetReaders, JsonRefusesNamesTheCommandLanguageCannotHold) {
  const struct {
    const char* name;
    const char* rule;
  } kCases[] = {
      {"", "may not be empty"},
      {"a2345678901234567890123456789012345678901234567890123456789012345", "at most 64 bytes"},
      {"2019sales", "must start with a letter"},
      {"_x", "must start with a letter"},
      {"$count", "built-in"},
      {"a)b", "holds only letters"},
      {"x y", "holds only letters"},
      {"a-b", "holds only letters"},
      {"total.", "may not end in"},
      {"BY", "reserved word"},
      {"with", "reserved word"},
      {"Not", "reserved word"},
  };
  for (const auto& c : kCases) {
    // Each bad name follows a good one, so the error concerns the second variable alone.
    const std::string doc =
        std::string(R"({"variables": [{"name": "ok"}, {"name": ")") + c.name + R"("}]})";
    const DatasetResult r = ParseJsonDataset(doc, "d.json");
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error.rfind("d.json: variable \"", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.rule), std::string::npos) << c.name << ": " << r.error;
  }
  // A name of 63 characters, a leading @, inner punctuation, non-ASCII letters and BYTE, which
  // only begins with a reserved word, are all accepted.
  for (const char* good : {"a", "@tmp", "x.y_z$1#", "收入", "BYTE",
                           "a234567890123456789012345678901"
                           "23456789012345678901234567890123"}) {
    const std::string doc = std::string(R"({"variables": [{"name": ")") + good + R"("}]})";
    EXPECT_TRUE(ParseJsonDataset(doc, "d.json").ok) << good;
  }
  // Names differing only in case clash.
  EXPECT_FALSE(ParseJsonDataset(R"({"variables": [{"name": "Age"}, {"name": "AGE"}]})", "t").ok);
}

TEST(DatasetReaders, CsvDerivesValidNamesFromSpreadsheetHeaders) {
  // Headers as real exports have them: blanks, punctuation, leading digits, keywords, clashes.
  const DatasetResult r = ParseCsvDataset(
      "Airport Name,2019 sales,Cost ($),BY,x_y,x y,$count,total.,,收入 (元),id\n"
      "Heathrow,1.5,3,a,1,2,3,4,5,6,7\n",
      "flights.csv");
  ASSERT_TRUE(r.ok) << r.error;
  // Spaces and punctuation become underscores, a leading digit gets @, a reserved word and $count
  // are altered, a clash gets _1, an empty header becomes v, and a header kept as it was has no
  // label.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Airport_Name", "Airport Name"},
      {"@2019_sales", "2019 sales"},
      {"Cost__$_", "Cost ($)"},
      {"BY_", "BY"},
      {"x_y", ""},
      {"x_y_1", "x y"},
      {"v$count", "$count"},
      {"total_", "total."},
      {"v", ""},
      {"收入__元_", "收入 (元)"},
      {"id", ""}};
  ASSERT_EQ(r.dataset.variables.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.dataset.variables[i].name, expected[i].first) << i;
    EXPECT_EQ(r.dataset.variables[i].label, expected[i].second) << i;
  }
  // One note per renamed column: eleven headers, of which x_y and id are kept.
  EXPECT_EQ(r.notes.size(), 9u);
  EXPECT_EQ(r.notes[0], "flights.csv: column 1 \"Airport Name\" is named Airport_Name");
  // A header longer than a name can be is cut on a character boundary, leaving room to number.
  const DatasetResult longer =
      ParseCsvDataset(std::string(70, 'a') + "," + std::string(70, 'a') + "\n", "t.csv");
  ASSERT_TRUE(longer.ok) << longer.error;
  // Seventy a's are cut to 56, leaving room for the second to take _1 and stay distinct.
  EXPECT_EQ(longer.dataset.variables[0].name, std::string(56, 'a'));
  EXPECT_EQ(longer.dataset.variables[1].name, std::string(56, 'a') + "_1");
}

TEST_F(CliTest, BadNamesLeaveTheSettingsAloneAndRenamedColumnsAreReported) {
  // Saves a value so that there is a settings file to compare.
  Run("settings set k n long 5");
  const std::string before = Read(dir / "settings.json");
  const std::string json = File("bad.json", R"({"variables": [{"name": "a)b"}, {"name": "y"}]})");
  const Result bad = Run("run bar --data " + json + " -e 'drag y y; ok'");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("bad.json: variable \"a)b\": a name holds only"), std::string::npos)
      << bad.err;
  // The refused dictionary leaves the settings file byte for byte as it was.
  EXPECT_EQ(Read(dir / "settings.json"), before);
  const std::string csv = File("d.csv", "Home Region,Income\nNorth,3\n");
  // Renamed columns are dragged by their new names, and each rename is noted on standard error.
  const Result ok = Run("run bar --data " + csv + " -e 'drag Home_Region x1; drag Income y; ok'");
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(ok.out.find("/X1 = VAR(Home_Region)"), std::string::npos) << ok.out;
  EXPECT_NE(ok.err.find("note: " + csv + ": column 1 \"Home Region\" is named Home_Region"),
            std::string::npos)
      << ok.err;
}

// Undo takes back one action of the person's (a drop, a conversion with its answer, a page, a
// setting), redo does it again; the sheet is as if the undone action had never been.
TEST_F(CliTest, UndoAndRedoTakeBackAndRedoOneActionEach) {
  const struct {
    const char* script;
    const char* y;
    const char* element;
  } kCases[] = {
      {"drag region x1; drag salary y; undo; drag income y; ok", "VAR(income)", "/BAR(MEAN)"},
      {"drag region x1; drag income y; set summary MEDIAN; undo; undo; redo; ok", "VAR(income)",
       "/BAR(MEAN)"},
      {"drag region x1; drag income y; undo; undo; redo; redo; ok", "VAR(income)", "/BAR(MEAN)"},
      // Last: the next run would remember its summary.
      {"drag region x1; drag income y; set summary MEDIAN; undo; redo; ok", "VAR(income)",
       "/BAR(MEDIAN)"},
  };
  // Each script must end with income on Y and the summary its last kept action gives: MEDIAN
  // undone stays undone, redone is kept.
  for (const auto& c : kCases) {
    const Result r = Run(std::string("run bar -e '") + c.script + "'");
    EXPECT_EQ(r.status, 0) << c.script << ": " << r.err;
    EXPECT_NE(r.out.find(std::string("/Y = ") + c.y), std::string::npos) << c.script << r.out;
    EXPECT_NE(r.out.find(c.element), std::string::npos) << c.script << r.out;
  }
  // A conversion's prompt is answered again on replay; its report is not repeated.
  const Result converted =
      Run("run pie -e 'answer 转换; drag age slice; drag income summaryvar; undo; drag salary "
          "summaryvar; ok'");
  EXPECT_EQ(converted.status, 0) << converted.err;
  EXPECT_NE(converted.out.find("/SUMMARYVAR = VAR(salary) /COLOR = VAR(age) TYPE = CATEGORICAL"),
            std::string::npos)
      << converted.out;
  // find equal to rfind means at most one message line: the replay does not report the conversion
  // again.
  EXPECT_EQ(converted.err.find("message:"), converted.err.rfind("message:")) << converted.err;
  // Nothing to take back or to do again; a new action clears what was undone.
  EXPECT_EQ(Run("run bar -e 'undo'").err, "error: -e:1: nothing to undo\n");
  EXPECT_EQ(Run("run bar -e 'drag region x1; undo; drag income y; redo'").err,
            "error: -e:4: nothing to redo\n");
  EXPECT_EQ(Run("run bar -e 'drag region x1; drag income y; ok; undo'").err,
            "error: -e:4: the dialog has ended\n");
}

TEST(Scripts, QuotingAndArguments) {
  const ScriptResult r =
      ParseInline(R"(set 图表标题 "a \"b\"\nc"; answer OK 值=amount order=2,1; drag a,b y)");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.actions.size(), 3u);
  EXPECT_EQ(r.actions[0].args[1], "a \"b\"\nc");
  EXPECT_EQ(r.actions[1].args, (std::vector<std::string>{"OK", "值=amount", "order=2,1"}));
  EXPECT_EQ(r.actions[2].line, 3u);
  // Each verb's argument count is checked: ok takes none, drag two.
  EXPECT_EQ(ParseScript("ok extra\n", "s").error, "s:1: \"ok\" takes 0 arguments");
  EXPECT_EQ(ParseScript("set a \"b\n", "s").error, "s:1: a quoted argument is not closed");
  EXPECT_EQ(ParseScript("drag a\n", "s").error, "s:1: \"drag\" takes 2 arguments");
  // An action written back reads as the same action.
  for (const Action& a : r.actions) {
    // ActionText must write an action so that it parses back to the same arguments, quotes and
    // newline included.
    const ScriptResult back = ParseScript(ActionText(a), "s");
    ASSERT_TRUE(back.ok) << ActionText(a);
    EXPECT_EQ(back.actions.at(0).args, a.args) << ActionText(a);
  }
}

}  // namespace
}  // namespace kestgagv::session

namespace kestgagv::session {
namespace {

using namespace kestgagv::sources;

// Numbers typed as people type them, in every field of every page of every dialog (with every
// option that enables a field chosen): each command handed over passes the checker.
TEST(Dialogs, TypedNumbersInEveryFieldMakeCommandsThatRead) {
  int handed = 0;
  for (const DialogInfo& dialog : Dialogs()) {
    // Typed forms with a trailing point, a decimal comma, a plus sign, surrounding spaces, a
    // negative zero and a leading point.
    for (const char* typed : {"3.", "2,5", "+4", " 1e2 ", "-0", ".5"}) {
      std::ostringstream messages;
      Session session(messages);
      SessionOptions options;  // the bundled sample, settings in memory only
      std::string error;
      ASSERT_TRUE(session.Open(dialog, options, &error)) << dialog.name << ": " << error;
      auto act = [&](std::string verb, std::vector<std::string> args) {
        Action a;
        a.verb = std::move(verb);
        a.args = std::move(args);
        session.Step(a, &error);  // a refused action (a page the sheet lacks) changes nothing
      };
      // Pages 1 to 8 are tried; a page the sheet lacks is refused and changes nothing.
      for (int page = 1; page <= 8 && !session.Ended(); ++page) {
        act("page", {std::to_string(page)});
        // Radio buttons are clicked before edits are typed, so fields they enable are visible and
        // enabled when the edit pass reaches them.
        for (const ui::ControlKind kind : {ui::ControlKind::kRadioButton, ui::ControlKind::kEdit}) {
          for (const auto& [name, w] : session.driver()->ControlNames()) {
            // Hidden or disabled controls are skipped, and no action is sent once the dialog has
            // ended.
            if (session.Ended() || w->kind() != kind || !w->IsWindowVisible() ||
                !w->IsWindowEnabled()) {
              continue;
            }
            if (kind == ui::ControlKind::kEdit) {
              act("set", {name, typed});
            } else {
              act("click", {name});
            }
          }
        }
      }
      if (!session.Ended()) act("ok", {});
      // A dialog that refused OK hands nothing over and is not checked.
      if (!session.Handed()) continue;
      ++handed;
      const CommandCheck check = CheckCommand(session.command());
      EXPECT_TRUE(check.ok) << dialog.name << " with \"" << typed << "\": column " << check.column
                            << ": " << check.what << "\n"
                            << session.command();
    }
  }
  // At least 40 of the dialog and number pairs must hand over a command.
  EXPECT_GE(handed, 40);
}

}  // namespace
}  // namespace kestgagv::session
