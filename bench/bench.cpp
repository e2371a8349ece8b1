// Benchmarks of the bar dialog over wide generated dictionaries. Every operation's median time
// is reported as a ratio to the baseline (building the variable records once) measured in the
// same run, and its growth from 100 000 to 200 000 variables.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/bar/bar_dialog.h"
#include "charts/bar/histogram.h"
#include "charts/bar/stacked.h"
#include "charts/box/box_dialog.h"
#include "charts/pie/pie_dialog.h"
#include "charts/scatter/scatter_dialog.h"
#include "data/temporal.h"
#include "host/dictionary.h"
#include "host/procedure.h"
#include "host/services.h"
#include "maps/bar/bar_map.h"
#include "maps/multi/multi_map.h"
#include "platform/desktop.h"
#include "platform/driver.h"

namespace {

using namespace kestgagv;
using Clock = std::chrono::steady_clock;

// A realistic mix: about a third categorical, most labelled, names of 3 to 24 characters.
std::vector<DictionaryVariable> Generate(std::size_t n) {
  std::mt19937 rng(12345);
  std::vector<DictionaryVariable> out;
  out.reserve(n + 2);
  out.push_back({"region", kVarCategorical, "Sales region", {8, VarFormat::kNumeric, 0}});
  out.push_back({"income", kVarScale, "Household income", {10, VarFormat::kNumeric, 2}});
  static const char* const kStems[] = {"q", "item", "resp_", "wave", "score", "v", "panel_", "x"};
  static const char* const kWords[] = {"How satisfied are you with", "Total spending on",
                                       "Number of visits to", "Agreement:", "Household"};
  for (std::size_t i = 2; i < n; ++i) {
    DictionaryVariable v;
    v.name = std::string(kStems[rng() % 8]) + std::to_string(i);
    if (rng() % 3 == 0) {
      v.name += '_';
      v.name.append(rng() % 12, 'a' + static_cast<char>(rng() % 26));
    }
    v.type = rng() % 3 == 0 ? kVarCategorical : kVarScale;
    if (rng() % 5 != 0)
      v.label = std::string(kWords[rng() % 5]) + " item " + std::to_string(rng() % 1000);
    v.format = v.type == kVarScale ? VarFormat{8, VarFormat::kNumeric, 2}
                                   : VarFormat{8, VarFormat::kNumeric, 0};
    out.push_back(std::move(v));
  }
  return out;
}

// One operation's set-up (untimed) and body (timed).
struct Operation {
  std::string name;
  std::function<void()> setup;
  std::function<void()> body;
};

// Makes a sheet over its first chart definition; `more` makes further ones for sheets that
// take several.
using MakeSheet = std::function<std::unique_ptr<CtCreateDialog>(
    CtCreateData*, const std::function<CtCreateData*()>& more)>;

struct World {
  MemoryDictionary dictionary;
  std::unique_ptr<CtCreateData> data;
  std::vector<std::unique_ptr<CtCreateData>> moreData;
  RecordingProcedureDialog host;
  std::unique_ptr<CtCreateDialog> dialog;
  std::unique_ptr<ui::Driver> driver;
  // The sheet under test; the bar chart unless a measurement says otherwise.
  MakeSheet make = [](CtCreateData* d, const auto&) -> std::unique_ptr<CtCreateDialog> {
    return std::make_unique<CtBarChartCreateDialog>(d, CtBarChartCreateDialog::kBar);
  };

  void Close() {
    driver.reset();
    dialog.reset();
    data.reset();
    moreData.clear();
    host = RecordingProcedureDialog();
  }
  void Open() {
    data = std::make_unique<CtCreateData>(kAttrY, &dictionary, 7);
    dialog = make(data.get(), [this] {
      return moreData.emplace_back(std::make_unique<CtCreateData>(kAttrY, &dictionary, 7)).get();
    });
    dialog->Create(nullptr, &host);
    driver = std::make_unique<ui::Driver>(*dialog);
  }
  // The targets a person fills first on this sheet.
  const char* first = "x1";
  const char* second = "y";
  const char* geoset = nullptr;      // a map's geoset, chosen with the drops
  const char* secondPage = nullptr;  // where the second target stands, when not on the first page
  void Drop() {
    if (geoset != nullptr) driver->Set("Geoset", geoset);
    driver->Drag({"region"}, first);
    if (secondPage != nullptr) {
      driver->ActivatePage(secondPage);
      driver->Set("将此主题添加到地图", "on");
    }
    driver->Drag({"income"}, second);
  }
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Medians of every operation at one size. The operations take turns, one round per repeat, so
// that a change in the machine's load touches the baseline and the operations alike.
std::map<std::string, double> MeasureSize(std::size_t n, int repeats,
                                          std::vector<std::string>* order) {
  ui::ScopedDesktop desktop;
  ScopedHostServices services;
  const auto scratch =
      std::filesystem::temp_directory_path() / ("kestgagv-bench-" + std::to_string(n));
  std::filesystem::create_directories(scratch);
  services->setTempDirectory(scratch.string());
  services->setGeosets({{"Europe", {"Default", "Nations"}}});
  RegString(KestRegRef("kestwin"), "DataLoadTime", "") = "1";
  RegString(KestRegRef("kestwin"), "DataChangeTime", "") = "1";

  const std::vector<DictionaryVariable> variables = Generate(n);
  World world;
  world.dictionary.Assign(variables);
  // Further sheets measured with open and OK: name, how the host makes it, its first targets.
  struct Sheet {
    const char* name;
    MakeSheet make;
    const char* first;
    const char* second;
    const char* geoset = nullptr;
    const char* secondPage = nullptr;
  };
  const Sheet sheets[] = {
      {"scatter",
       [](CtCreateData* d, const auto&) -> std::unique_ptr<CtCreateDialog> {
         return std::make_unique<CtScatterCreateDialog>(d);
       },
       "x1", "y"},
      {"pie",
       [](CtCreateData* d, const auto&) -> std::unique_ptr<CtCreateDialog> {
         return std::make_unique<CtPieCreateDialog>(d, CtPieCreateDialog::kSimple);
       },
       "slice", "summaryvar"},
      {"box",
       [](CtCreateData* d, const auto&) -> std::unique_ptr<CtCreateDialog> {
         return std::make_unique<CtBoxPlotCreateDialog>(d);
       },
       "x1", "y"},
      {"stacked",
       [](CtCreateData* d, const auto&) -> std::unique_ptr<CtCreateDialog> {
         return std::make_unique<CtStackedBarCreateDialog>(d, 1);
       },
       "x", "y"},
      {"histogram",
       [](CtCreateData* d, const auto&) -> std::unique_ptr<CtCreateDialog> {
         return std::make_unique<CtHistogramCreateDialog>(d, CtHistogramCreateDialog::kHistogram);
       },
       "panel", "x1"},
      {"map-bar",
       [](CtCreateData* d, const auto&) -> std::unique_ptr<CtCreateDialog> {
         return std::make_unique<CtBarMapDialog>(d);
       },
       "geo", "heights", "Europe"},
      {"map-multi",
       [](CtCreateData* d, const auto& more) -> std::unique_ptr<CtCreateDialog> {
         CtCreateData* themes[6];
         for (CtCreateData*& t : themes) t = more();
         return std::make_unique<CtMultiMapDialog>(d, themes[0], themes[1], themes[2], themes[3],
                                                   themes[4], themes[5]);
       },
       "geo", "heights", "Europe", "条形图"},
  };
  std::vector<std::unique_ptr<World>> others;
  for (const Sheet& sheet : sheets) {
    auto w = std::make_unique<World>();
    w->dictionary.Assign(variables);
    w->make = sheet.make;
    w->first = sheet.first;
    w->geoset = sheet.geoset;
    w->secondPage = sheet.secondPage;
    w->second = sheet.second;
    others.push_back(std::move(w));
  }
  std::vector<std::unique_ptr<VarSpec>> records;
  const std::vector<Operation> ops = {
      {"baseline", [&] { records.clear(); },
       [&] {
         records.reserve(n);
         for (unsigned i = 0; i < world.dictionary.GetVariableCount(); ++i) {
           records.push_back(world.dictionary.GetVariable(i));
         }
       }},
      {"open",
       [&] {
         world.Close();
         Settings().ClearTree("Dialogs");
       },
       [&] { world.Open(); }},
      {"drop",
       [&] {
         world.Close();
         Settings().ClearTree("Dialogs");
         world.Open();
       },
       [&] { world.Drop(); }},
      {"ok",
       [&] {
         world.Close();
         Settings().ClearTree("Dialogs");
         world.Open();
         world.Drop();
       },
       [&] { world.driver->Press(ui::kIdButtonOk); }},
      {"reopen",
       [&] {
         world.Close();
         Settings().ClearTree("Dialogs");
         world.Open();
         world.Drop();
         world.driver->Press(ui::kIdButtonOk);
         world.Close();
       },
       [&] { world.Open(); }},
      {"refresh",
       [&] {
         world.Close();
         world.dictionary.Assign(variables);
         Settings().ClearTree("Dialogs");
         world.Open();
         world.Drop();
         std::vector<DictionaryVariable> changed = variables;
         changed[n / 2].name += "_renamed";
         changed.erase(changed.begin() + static_cast<long>(n / 3));
         world.dictionary.Assign(std::move(changed));
       },
       [&] { ui::Desktop::Current().Broadcast(ui::RegisterWindowMessage("KestDictionaryFlux")); }},
  };
  std::vector<Operation> all = ops;
  for (std::size_t i = 0; i < others.size(); ++i) {
    World& w = *others[i];
    const std::string name = sheets[i].name;
    all.push_back({name + "-open",
                   [&] {
                     world.Close();
                     for (auto& o : others) o->Close();
                     Settings().ClearTree("Dialogs");
                   },
                   [&w] { w.Open(); }});
    all.push_back({name + "-ok",
                   [&] {
                     w.Close();
                     Settings().ClearTree("Dialogs");
                     w.Open();
                     w.Drop();
                   },
                   [&w] { w.driver->Press(ui::kIdButtonOk); }});
  }
  // KESTGAGV_BENCH_OP=name runs that operation only (the baseline always runs), for profiling.
  const char* only = std::getenv("KESTGAGV_BENCH_OP");
  std::map<std::string, std::vector<double>> times;
  for (int r = 0; r < repeats; ++r) {
    for (const Operation& op : all) {
      if (only != nullptr && std::string(op.name) != "baseline" && only != std::string(op.name))
        continue;
      op.setup();
      // What the set-up freed is given back now, not during the timed body.
      malloc_trim(0);
      const auto start = Clock::now();
      op.body();
      times[op.name].push_back(Seconds(Clock::now() - start));
    }
  }
  world.Close();
  for (auto& o : others) o->Close();
  std::filesystem::remove_all(scratch);
  std::map<std::string, double> medians;
  for (const Operation& op : all) {
    if (times.count(op.name) == 0) continue;
    medians[op.name] = Median(times[op.name]);
    if (order != nullptr) order->push_back(op.name);
  }
  return medians;
}

// [SECTION] The command-line host against python3's json.load of the same file

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

void WriteDataset(const std::filesystem::path& path, const std::vector<DictionaryVariable>& vars) {
  std::string text = "{\"variables\": [\n";
  for (std::size_t i = 0; i < vars.size(); ++i) {
    const DictionaryVariable& v = vars[i];
    text += "  {\"name\": " + JsonText(v.name);
    if (!v.label.empty()) text += ", \"label\": " + JsonText(v.label);
    text += v.type == kVarCategorical ? ", \"level\": \"categorical\", \"format\": \"F8.0\"}"
                                      : ", \"level\": \"scale\", \"format\": \"F8.2\"}";
    text += i + 1 < vars.size() ? ",\n" : "\n";
  }
  text += "]}\n";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

struct ProgramRun {
  double seconds = -1;  // negative when it failed
  double peakMegabytes = 0;
};

// One program run, its output written to `out` (or thrown away): its wall time and the peak
// resident memory of the process.
ProgramRun RunProgram(const std::vector<std::string>& args, const char* out = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &quiet, nullptr, argv.data(), environ);
  int status = 0;
  struct rusage usage {};
  if (spawned == 0) wait4(child, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&quiet);
  ProgramRun run;
  if (spawned != 0) return run;
  const double seconds = Seconds(Clock::now() - start);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) run.seconds = seconds;
  run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

// Wall time of one program run, its output thrown away; negative when it failed.
double TimeProgram(const std::vector<std::string>& args) {
  return RunProgram(args).seconds;
}

// `kestgagv run bar` over an n-variable JSON dictionary (open, two drops, OK, settings saved)
// against python3 reading the same file with json.load, in turns; the ratio of the medians.
void CompareCliWithJsonLoad(std::size_t n, int repeats) {
  const auto dir = std::filesystem::temp_directory_path() / "kestgagv-bench-cli";
  std::filesystem::create_directories(dir);
  const std::string data = (dir / "wide.json").string();
  const std::string settings = (dir / "settings.json").string();
  WriteDataset(data, Generate(n));
  const std::vector<std::string> cli = {KESTGAGV_CLI,
                                        "run",
                                        "bar",
                                        "--data",
                                        data,
                                        "--settings",
                                        settings,
                                        "--scratch",
                                        (dir / "scratch").string(),
                                        "-e",
                                        "drag region x1; drag income y; ok"};
  const std::vector<std::string> python = {"python3", "-c",
                                           "import json,sys; json.load(open(sys.argv[1]))", data};
  std::vector<double> cliTimes, pythonTimes;
  for (int r = 0; r < repeats; ++r) {
    std::filesystem::remove(settings);  // every run is a first one, as a new user's
    cliTimes.push_back(TimeProgram(cli));
    pythonTimes.push_back(TimeProgram(python));
  }
  std::filesystem::remove_all(dir);
  if (*std::min_element(pythonTimes.begin(), pythonTimes.end()) < 0) {
    std::fprintf(stderr, "python3 could not read the file: no cli-run-vs-json-load ratio\n");
    return;
  }
  if (*std::min_element(cliTimes.begin(), cliTimes.end()) < 0) {
    std::fprintf(stderr, "kestgagv run failed: no cli-run-vs-json-load ratio\n");
    return;
  }
  const double cliMedian = Median(cliTimes), pythonMedian = Median(pythonTimes);
  std::fprintf(stderr, "time cli-run %zu %.6f\ntime json-load %zu %.6f\n", n, cliMedian, n,
               pythonMedian);
  std::printf("ratio cli-run-vs-json-load %zu %.2f\n", n, cliMedian / pythonMedian);
}

// [SECTION] The case data against DuckDB

// A CSV of n generated lines under a header, written a megabyte at a time.
void WriteLines(const std::filesystem::path& path, const char* header, std::size_t n,
                const std::function<std::string()>& line) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::string buf = header;
  for (std::size_t i = 0; i < n; ++i) {
    buf += line();
    if (buf.size() > (1u << 20)) {
      std::fwrite(buf.data(), 1, buf.size(), f);
      buf.clear();
    }
  }
  std::fwrite(buf.data(), 1, buf.size(), f);
  std::fclose(f);
}

// n cases: a key of 5 values, one of 12, two scale columns; the same in every run.
void WriteCases(const std::filesystem::path& path, std::size_t n) {
  static const char* const kRegions[] = {"north", "south", "east", "west", "central"};
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  std::mt19937_64 rng(4242);
  WriteLines(path, "region,month,amount,price\n", n, [&] {
    char line[96];
    const double amount = static_cast<double>(rng() % 100000) / 100.0;
    const double price = 20.0 + static_cast<double>(rng() % 60000) / 1000.0;
    const int len = std::snprintf(line, sizeof line, "%s,%s,%.2f,%.3f\n", kRegions[rng() % 5],
                                  kMonths[rng() % 12], amount, price);
    return std::string(line, static_cast<std::size_t>(len));
  });
}

// `kestgagv run bar` (open, two drops, OK) over a 100 MB CSV against over a 1 KB one, each
// opened once before (its dictionary then comes from the cache), in turns; the ratio of the
// medians. A dialog needs the dictionary only, so the size of the cases should not show.
void CompareRunOpen(int repeats) {
  const auto dir = std::filesystem::temp_directory_path() / "kestgagv-bench-open";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ::setenv("KESTGAGV_CACHE_DIR", (dir / "cache").c_str(), 1);
  const auto large = dir / "large.csv", small = dir / "small.csv";
  WriteCases(large, 4400000);
  WriteCases(small, 40);
  auto run = [&](const std::filesystem::path& data) {
    return std::vector<std::string>{KESTGAGV_CLI,
                                    "run",
                                    "bar",
                                    "--data",
                                    data.string(),
                                    "--settings",
                                    "",
                                    "--scratch",
                                    (dir / "scratch").string(),
                                    "-e",
                                    "drag region x1; drag amount y; ok"};
  };
  const double first = TimeProgram(run(large));  // one pass, which keeps no cases
  TimeProgram(run(small));
  std::vector<double> largeTimes, smallTimes;
  for (int r = 0; r < repeats; ++r) {
    largeTimes.push_back(TimeProgram(run(large)));
    smallTimes.push_back(TimeProgram(run(small)));
  }
  const auto bytes = std::filesystem::file_size(large);
  std::filesystem::remove_all(dir);
  ::unsetenv("KESTGAGV_CACHE_DIR");
  if (*std::min_element(largeTimes.begin(), largeTimes.end()) < 0 ||
      *std::min_element(smallTimes.begin(), smallTimes.end()) < 0) {
    std::fprintf(stderr, "kestgagv run failed: no run-open-large-vs-small ratio\n");
    return;
  }
  std::fprintf(stderr,
               "time run-open-large-first %ju %.6f\ntime run-open-large %ju %.6f\n"
               "time run-open-small %.6f\n",
               static_cast<std::uintmax_t>(bytes >> 20), first,
               static_cast<std::uintmax_t>(bytes >> 20), Median(largeTimes), Median(smallTimes));
  std::printf("ratio run-open-large-vs-small %.2f\n", Median(largeTimes) / Median(smallTimes));
}

std::string ReadText(const std::filesystem::path& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return text;
  char buf[65536];
  for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, got);
  std::fclose(f);
  return text;
}

// Whether two summary tables hold the same rows and numbers (to the last digits a text of a
// double may differ in).
bool SameTable(const std::string& a, const std::string& b) {
  std::istringstream la(a), lb(b);
  std::string x, y;
  while (true) {
    const bool moreA = static_cast<bool>(std::getline(la, x));
    const bool moreB = static_cast<bool>(std::getline(lb, y));
    if (moreA != moreB) return false;
    if (!moreA) return true;
    if (x == y) continue;
    const auto cx = x.rfind(','), cy = y.rfind(',');
    if (x.substr(0, cx) != y.substr(0, cy)) return false;
    const double vx = std::atof(x.c_str() + cx + 1), vy = std::atof(y.c_str() + cy + 1);
    if (std::fabs(vx - vy) > 1e-9 * std::max(1.0, std::fabs(vx))) return false;
  }
}

// `kestgagv render` of a bar chart and of a scatter against DuckDB computing the same summary
// from the same CSV; the ratios of the medians and the size of the JSON written.
void CompareRenderWithDuckdb(const std::filesystem::path& dir, const std::string& data,
                             std::size_t n, int repeats) {
  const char* duckdbDir = std::getenv("KESTGAGV_DUCKDB");
  const std::string peer =
      std::string(duckdbDir ? duckdbDir : KESTGAGV_DUCKDB_DIR) + "/render_peer.mjs";
  const struct {
    const char* name;
    const char* command;
  } kCharts[] = {
      {"bar",
       "IGRAPH /VIEWNAME='条形图' /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(amount) TYPE = "
       "SCALE /COLOR = VAR(month) TYPE = CATEGORICAL CLUSTER /COORDINATE = VERTICAL "
       "/BAR(MEAN) KEY=ON SHAPE = RECTANGLE BASELINE = AUTO.\n"},
      {"scatter",
       "IGRAPH /VIEWNAME='散点图' /X1 = VAR(amount) TYPE = SCALE /Y = VAR(price) TYPE = SCALE "
       "/COORDINATE = VERTICAL /SCATTER COINCIDENT = NONE.\n"},
  };
  for (const auto& chart : kCharts) {
    const std::string command = (dir / (std::string(chart.name) + ".sps")).string();
    const std::string spec = (dir / (std::string(chart.name) + ".vl.json")).string();
    if (std::FILE* f = std::fopen(command.c_str(), "wb")) {
      std::fputs(chart.command, f);
      std::fclose(f);
    }
    const std::vector<std::string> cli = {KESTGAGV_CLI, "render", command, "--data",
                                          data,         "-o",     spec};
    const std::vector<std::string> duck = {"node", peer, chart.name, data};
    std::vector<double> ours, theirs;
    for (int r = 0; r < repeats; ++r) {
      ours.push_back(RunProgram(cli).seconds);
      theirs.push_back(RunProgram(duck).seconds);
    }
    if (*std::min_element(ours.begin(), ours.end()) < 0 ||
        *std::min_element(theirs.begin(), theirs.end()) < 0) {
      std::fprintf(stderr, "render or DuckDB failed: no render-%s ratio\n", chart.name);
      continue;
    }
    std::fprintf(stderr, "time render-%s %zu %.6f\ntime duckdb-%s %zu %.6f\n", chart.name, n,
                 Median(ours), chart.name, n, Median(theirs));
    std::printf("ratio render-%s-vs-duckdb %zu %.2f\n", chart.name, n,
                Median(ours) / Median(theirs));
    std::printf("size render-%s %zu %ju bytes\n", chart.name, n,
                static_cast<std::uintmax_t>(std::filesystem::file_size(spec)));
    // The same chart as a PNG in one command, beside its JSON: what drawing the picture adds.
    const std::string png = (dir / (std::string(chart.name) + ".png")).string();
    const std::vector<std::string> picture = {KESTGAGV_CLI, "render", command, "--data",
                                              data,         "-o",     png};
    std::vector<double> pictures;
    for (int r = 0; r < repeats; ++r) pictures.push_back(RunProgram(picture).seconds);
    if (*std::min_element(pictures.begin(), pictures.end()) < 0) {
      std::fprintf(stderr, "render -o %s.png failed: no render-%s-png ratio\n", chart.name,
                   chart.name);
      continue;
    }
    std::printf("time render-%s-png %zu %.3f s (json %.3f s)\n", chart.name, n, Median(pictures),
                Median(ours));
    std::printf("ratio render-%s-png-vs-json %zu %.2f\n", chart.name, n,
                Median(pictures) / Median(ours));
  }
}

// `kestgagv render` of a range-of-values map of the ~3 200 US counties over n cases (a county's
// FIPS code and an amount) against DuckDB computing the same per-county mean from the same CSV;
// the ratio of the medians and the size of the JSON written. `render-map` keys the cases by the
// atlas's own codes ("01001", text); `render-county-map` by FIPS numbers without their leading
// zero (1001), as county files are often written, which are matched as codes.
void CompareMapWithDuckdb(std::size_t n, int repeats, const char* name, bool numeric) {
  const char* duckdbDir = std::getenv("KESTGAGV_DUCKDB");
  const std::string peer =
      std::string(duckdbDir ? duckdbDir : KESTGAGV_DUCKDB_DIR) + "/render_peer.mjs";
  const std::string atlas = std::string(KESTGAGV_ATLAS_DIR) + "/us-atlas/counties-10m.json";
  const nlohmann::json counties =
      nlohmann::json::parse(ReadText(atlas), nullptr, /*allow_exceptions=*/false);
  std::vector<std::string> codes;
  if (!counties.is_discarded()) {
    for (const auto& g : counties["objects"]["counties"]["geometries"]) {
      if (g.contains("id") && g["id"].is_string()) codes.push_back(g["id"].get<std::string>());
    }
  }
  if (codes.empty()) {
    std::fprintf(stderr, "%s cannot be read: no render-map ratio\n", atlas.c_str());
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / "kestgagv-bench-map";
  std::filesystem::create_directories(dir);
  const std::string data = (dir / "counties.csv").string();
  const std::string command = (dir / "map.sps").string();
  const std::string spec = (dir / "map.vl.json").string();
  {
    std::mt19937_64 rng(4242);
    std::FILE* f = std::fopen(data.c_str(), "wb");
    if (f == nullptr) return;
    std::string buf = "county,amount\n";
    for (std::size_t i = 0; i < n; ++i) {
      char line[64];
      const int len =
          std::snprintf(line, sizeof line, "%s,%.2f\n",
                        numeric ? std::to_string(std::stol(codes[rng() % codes.size()])).c_str()
                                : codes[rng() % codes.size()].c_str(),
                        static_cast<double>(rng() % 100000) / 100.0);
      buf.append(line, static_cast<std::size_t>(len));
    }
    std::fwrite(buf.data(), 1, buf.size(), f);
    std::fclose(f);
    f = std::fopen(command.c_str(), "wb");
    if (f == nullptr) return;
    std::fputs(
        "MAPS  /GVAR = VAR(county) /GSET = 'United States' LAYER='Counties' /SHOWLABEL = NO "
        "/TITLE = (Default) MAX = 100 /ROVMAP=VAR(amount) SUM=(MEAN) NUMRANGES = 5 "
        "DISTRIBUTION = NATBREAK LEGENDTITLE = (Default).\n",
        f);
    std::fclose(f);
  }
  const std::vector<std::string> cli = {KESTGAGV_CLI, "render", command, "--data",
                                        data,         "-o",     spec};
  const std::vector<std::string> duck = {"node", peer, "map", data};
  std::vector<double> ours, theirs;
  for (int r = 0; r < repeats; ++r) {
    ours.push_back(RunProgram(cli).seconds);
    theirs.push_back(RunProgram(duck).seconds);
  }
  if (*std::min_element(ours.begin(), ours.end()) < 0 ||
      *std::min_element(theirs.begin(), theirs.end()) < 0) {
    std::fprintf(stderr, "render or DuckDB failed: no %s ratio\n", name);
  } else {
    std::fprintf(stderr, "time %s %zu %.6f\ntime duckdb-map %zu %.6f\n", name, n, Median(ours), n,
                 Median(theirs));
    std::printf("ratio %s-vs-duckdb %zu %.2f\n", name, n, Median(ours) / Median(theirs));
    std::printf("size %s %zu %ju bytes\n", name, n,
                static_cast<std::uintmax_t>(std::filesystem::file_size(spec)));
  }
  std::filesystem::remove_all(dir);
}

// `kestgagv summary` of the median of a scale column by 5 x 12 groups against DuckDB reading
// the same CSV and grouping, as whole processes in turns; ratios of the medians.
// A comparison with DuckDB: its peer script, a folder of its own and the command kestgagv runs.
struct PeerRun {
  std::string peer, command;
  std::filesystem::path dir;
};

std::optional<PeerRun> PreparePeer(const char* script, const char* folder, const char* command) {
  const char* duckdbDir = std::getenv("KESTGAGV_DUCKDB");
  PeerRun run;
  run.peer = std::string(duckdbDir ? duckdbDir : KESTGAGV_DUCKDB_DIR) + "/" + script;
  run.dir = std::filesystem::temp_directory_path() / folder;
  std::filesystem::create_directories(run.dir);
  run.command = (run.dir / "command.sps").string();
  std::FILE* f = std::fopen(run.command.c_str(), "wb");
  if (f == nullptr) return std::nullopt;
  std::fputs(command, f);
  std::fclose(f);
  return run;
}

void CompareCasesWithDuckdb(int repeats) {
  const auto run = PreparePeer(
      "median.mjs", "kestgagv-bench-cases",
      "IGRAPH /VIEWNAME='条形图' /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(amount) TYPE = "
      "SCALE /COLOR = VAR(month) TYPE = CATEGORICAL CLUSTER /COORDINATE = VERTICAL "
      "/BAR(MEDIAN) KEY=ON SHAPE = RECTANGLE BASELINE = AUTO.\n");
  if (!run) return;
  const std::string& peer = run->peer;
  const std::string& command = run->command;
  const std::filesystem::path& dir = run->dir;
  std::map<std::size_t, double> ours;
  for (std::size_t n : {std::size_t{1000000}, std::size_t{4000000}, std::size_t{20000000}}) {
    const std::string data = (dir / ("cases-" + std::to_string(n) + ".csv")).string();
    WriteCases(data, n);
    const std::vector<std::string> cli = {KESTGAGV_CLI, "summary", command, "--data", data};
    const std::vector<std::string> duck = {"node", peer, data};
    // Both must give the same table, or the comparison means nothing.
    const std::string ourOut = (dir / "ours.csv").string(),
                      theirOut = (dir / "theirs.csv").string();
    if (RunProgram(cli, ourOut.c_str()).seconds < 0 ||
        RunProgram(duck, theirOut.c_str()).seconds < 0) {
      std::fprintf(stderr, "kestgagv summary or DuckDB (%s) failed: no cases ratio\n",
                   peer.c_str());
      break;
    }
    if (!SameTable(ReadText(ourOut), ReadText(theirOut))) {
      std::fprintf(stderr, "kestgagv summary and DuckDB disagree on the medians at %zu\n", n);
    }
    std::vector<double> cliTimes, duckTimes;
    double cliMemory = 0, duckMemory = 0;
    for (int r = 0; r < repeats; ++r) {
      const ProgramRun a = RunProgram(cli);
      const ProgramRun b = RunProgram(duck);
      cliTimes.push_back(a.seconds);
      duckTimes.push_back(b.seconds);
      cliMemory = std::max(cliMemory, a.peakMegabytes);
      duckMemory = std::max(duckMemory, b.peakMegabytes);
    }
    const double cliMedian = Median(cliTimes), duckMedian = Median(duckTimes);
    ours[n] = cliMedian;
    std::fprintf(stderr, "time cases %zu %.6f\ntime duckdb %zu %.6f\n", n, cliMedian, n,
                 duckMedian);
    std::printf("ratio cases-vs-duckdb %zu %.2f\n", n, cliMedian / duckMedian);
    std::printf("peak cases %zu %.0f MB\npeak duckdb %zu %.0f MB\n", n, cliMemory, n, duckMemory);
    std::printf("ratio peak-cases-vs-duckdb %zu %.2f\n", n, cliMemory / duckMemory);
    if (n == 1000000) CompareRenderWithDuckdb(dir, data, n, repeats);
    std::filesystem::remove(data);
  }
  if (ours.size() == 3) {
    // Per million cases from 4 to 20 million: 1.0 is linear.
    std::printf("growth cases %.2f\n", (ours[20000000] / 20.0) / (ours[4000000] / 4.0));
  }
  std::filesystem::remove_all(dir);
}

// n cases of an ISO date (three years of days) and an amount; the same in every run.
void WriteDatedCases(const std::filesystem::path& path, std::size_t n) {
  std::mt19937_64 rng(4243);
  WriteLines(path, "day,amount\n", n, [&] {
    char line[64];
    const long day = 15340 + static_cast<long>(rng() % 1096);  // from 2012-01-01
    const std::string date = data::FormatTemporal(day * 86400.0, data::Temporal::kDate);
    const int len = std::snprintf(line, sizeof line, "%s,%.2f\n", date.c_str(),
                                  static_cast<double>(rng() % 100000) / 100.0);
    return std::string(line, static_cast<std::size_t>(len));
  });
}

// `kestgagv summary` of the mean by day over an ISO date column against DuckDB reading the same
// CSV (its dates as DATE) and grouping by them, as whole processes in turns.
void CompareDatesWithDuckdb(int repeats) {
  const auto run = PreparePeer("dates.mjs", "kestgagv-bench-dates",
                               "IGRAPH /X1 = VAR(day) TYPE = CATEGORICAL /Y = VAR(amount) TYPE = "
                               "SCALE /LINE(MEAN) KEY=ON.\n");
  if (!run) return;
  const std::string& peer = run->peer;
  const std::string& command = run->command;
  const std::filesystem::path& dir = run->dir;
  const std::size_t n = 1000000;
  const std::string data = (dir / "dates.csv").string();
  WriteDatedCases(data, n);
  const std::vector<std::string> cli = {KESTGAGV_CLI, "summary", command, "--data", data};
  const std::vector<std::string> duck = {"node", peer, data};
  const std::string ourOut = (dir / "ours.csv").string(), theirOut = (dir / "theirs.csv").string();
  if (RunProgram(cli, ourOut.c_str()).seconds < 0 ||
      RunProgram(duck, theirOut.c_str()).seconds < 0) {
    std::fprintf(stderr, "kestgagv summary or DuckDB (%s) failed: no dates ratio\n", peer.c_str());
  } else {
    if (!SameTable(ReadText(ourOut), ReadText(theirOut))) {
      std::fprintf(stderr, "kestgagv summary and DuckDB disagree on the means by day\n");
    }
    std::vector<double> ours, theirs;
    for (int r = 0; r < repeats; ++r) {
      ours.push_back(RunProgram(cli).seconds);
      theirs.push_back(RunProgram(duck).seconds);
    }
    std::fprintf(stderr, "time dates %zu %.6f\ntime duckdb-dates %zu %.6f\n", n, Median(ours), n,
                 Median(theirs));
    std::printf("ratio dates-vs-duckdb %zu %.2f\n", n, Median(ours) / Median(theirs));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes = {10000, 100000, 200000};
  int repeats = 9;
  if (argc > 1) repeats = std::max(1, std::atoi(argv[1]));
  // Further arguments choose the sizes (for profiling one of them).
  if (argc > 2) {
    sizes.clear();
    for (int i = 2; i < argc; ++i) sizes.push_back(static_cast<std::size_t>(std::atol(argv[i])));
  }

  const char* only = std::getenv("KESTGAGV_BENCH_OP");
  if (only != nullptr && std::string(only) == "cases") {
    CompareCasesWithDuckdb(std::min(repeats, 5));
    return 0;
  }
  if (only != nullptr && std::string(only) == "open") {
    CompareRunOpen(std::min(repeats, 5));
    return 0;
  }
  if (only != nullptr && std::string(only) == "dates") {
    CompareDatesWithDuckdb(std::min(repeats, 5));
    return 0;
  }
  if (only != nullptr && std::string(only) == "map") {
    CompareMapWithDuckdb(1000000, std::min(repeats, 5), "render-map", false);
    CompareMapWithDuckdb(1000000, std::min(repeats, 5), "render-county-map", true);
    return 0;
  }
  // Each size runs in a process of its own, so that no size inherits the heap of another.
  std::map<std::string, std::map<std::size_t, double>> medians;
  std::vector<std::string> order;
  for (std::size_t n : sizes) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      std::vector<std::string> names;
      const auto result = MeasureSize(n, repeats, &names);
      std::string out;
      for (const std::string& name : names)
        out += name + " " + std::to_string(result.at(name)) + "\n";
      if (write(fds[1], out.data(), out.size()) < 0) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;)
      text.append(buf, static_cast<std::size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    std::istringstream lines(text);
    std::string name;
    double value = 0;
    while (lines >> name >> value) {
      if (n == sizes.front()) order.push_back(name);
      medians[name][n] = value;
      std::fprintf(stderr, "time %s %zu %.6f\n", name.c_str(), n, value);
    }
  }
  for (const std::string& op : order) {
    for (std::size_t n : sizes) {
      std::printf("ratio %s %zu %.2f\n", op.c_str(), n, medians[op][n] / medians["baseline"][n]);
    }
  }
  if (medians["baseline"].count(100000) && medians["baseline"].count(200000)) {
    for (const std::string& op : order) {
      std::printf("growth %s %.2f\n", op.c_str(), medians[op][200000] / medians[op][100000]);
    }
  }
  if (std::find(sizes.begin(), sizes.end(), 100000) != sizes.end() &&
      std::getenv("KESTGAGV_BENCH_OP") == nullptr) {
    CompareCliWithJsonLoad(100000, repeats);
  }
  if (only == nullptr) {
    CompareRunOpen(std::min(repeats, 5));
    CompareCasesWithDuckdb(std::min(repeats, 5));
    CompareDatesWithDuckdb(std::min(repeats, 5));
    CompareMapWithDuckdb(1000000, std::min(repeats, 5), "render-map", false);
    CompareMapWithDuckdb(1000000, std::min(repeats, 5), "render-county-map", true);
  }
  return 0;
}
