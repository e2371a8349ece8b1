// kestgagv: the command-line host of the chart dialog library.
//
//   kestgagv dialogs
//   kestgagv run DIALOG [--data F] [--settings F] [--scratch D] [--script F | -e 'A; A']
//   kestgagv shell DIALOG [options]
//   kestgagv demo
//   kestgagv check [FILE|-]
//   kestgagv settings list [KEY] | get KEY NAME | set KEY NAME long|float|string VALUE | clear
//   [KEY]
//   kestgagv --help | --version (and --help after any subcommand)
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/picture_files.h"
#include "drawing/pictures.h"
#include "host/file_io.h"
#include "host/strings.h"
#include "host/text.h"
#include "model/chart.h"
#include "model/map.h"
#include "model/sql.h"
#include "model/table.h"
#include "render/chart_vegalite.h"
#include "render/json_text.h"
#include "render/map_vegalite.h"
#include "session/agv_host.h"
#include "session/session.h"
#include "sources/dataset.h"
#include "syntaxcheck/command_reader.h"
#ifdef KESTGAGV_HAVE_SERVE
#include "web/server.h"
#endif

namespace {

using namespace kestgagv;
using namespace kestgagv::sources;
using namespace kestgagv::session;

// A usage error: one line, exit 2, as for every other bad input.
int Usage(const std::string& what) {
  std::cerr << "error: " << what << "\n";
  return kExitBadInput;
}

struct Options {
  SessionOptions session;
  std::string script;
  std::string inlineScript;
  std::string chart;  // the chart file of the assign-graph-variables sheet
  bool haveInline = false;
  std::vector<std::string> positional;
};

// A text file as the readers take it: without a byte-order mark, its lines ended by "\n"
// whether they end in LF, CRLF or CR.
bool ReadAll(std::istream& in, std::string* text) {
  std::ostringstream buf;
  buf << in.rdbuf();
  const std::string raw = buf.str();
  const std::size_t from = raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  text->clear();
  text->reserve(raw.size() - from);
  for (std::size_t i = from; i < raw.size(); ++i) {
    if (raw[i] != '\r') {
      *text += raw[i];
    } else if (i + 1 >= raw.size() || raw[i + 1] != '\n') {
      *text += '\n';
    }
  }
  return true;
}

int Run(const Options& options) {
  if (options.positional.size() != 1) return Usage("run takes one dialog name");
  const bool agv = options.positional[0] == "agv";
  const DialogInfo* dialog = FindDialog(options.positional[0]);
  if (dialog == nullptr && !agv) {
    return Usage("unknown dialog \"" + options.positional[0] + "\"");
  }
  if (agv && options.chart.empty()) return Usage("run agv needs --chart FILE");
  ScriptResult script;
  std::string name = options.script.empty() ? "-" : options.script;
  if (options.haveInline) {
    script = ParseInline(options.inlineScript);
    name = "-e";
  } else {
    std::string text;
    if (options.script.empty() || options.script == "-") {
      ReadAll(std::cin, &text);
      name = "<stdin>";
    } else {
      std::ifstream in(options.script, std::ios::binary);
      if (!in) {
        std::cerr << "error: " << options.script << ": cannot be read\n";
        return kExitBadInput;
      }
      ReadAll(in, &text);
    }
    script = ParseScript(text, name);
  }
  if (!script.ok) {
    std::cerr << "error: " << script.error << "\n";
    return kExitBadInput;
  }
  if (agv)
    return RunAgv(options.session, options.chart, script.actions, name, std::cout, std::cerr);
  return RunScript(*dialog, options.session, script.actions, name, std::cout, std::cerr);
}

constexpr const char* kShellHelp =
    "actions:\n"
    "  page P                     make page P active (position or title)\n"
    "  drag NAMES TARGET          drag variables (comma-separated) onto a target\n"
    "  rdrag NAMES TARGET ITEM    right-drag, then choose ITEM from the drop menu\n"
    "  menu WHERE [NAMES] ITEM    context menu of a list or target\n"
    "  set CONTROL VALUE          check box on|off, radio on, item, text, number\n"
    "  click CONTROL              a push or picture button\n"
    "  answer BUTTON [k=v ...]    answers for the next message boxes and prompts\n"
    "  ok | paste | cancel | reset  the sheet's buttons (click 帮助 for its help)\n"
    "  flux [FILE]                the dataset's dictionary changed\n"
    "  print                      show the active page\n"
    "  help                       this list\n"
    "  quit                       leave\n";

int Shell(const Options& options) {
  if (options.positional.size() != 1) return Usage("shell takes one dialog name");
  const DialogInfo* dialog = FindDialog(options.positional[0]);
  if (dialog == nullptr) return Usage("unknown dialog \"" + options.positional[0] + "\"");
  Session session(std::cerr);
  std::string error;
  if (!session.Open(*dialog, options.session, &error)) {
    std::cerr << "error: " << error << "\n";
    return kExitBadInput;
  }
  std::cout << session.Describe();
  std::string line;
  std::size_t number = 0;
  while (!session.Ended() && (std::cout << "> " << std::flush, std::getline(std::cin, line))) {
    ++number;
    const std::string trimmed = line.substr(0, line.find_last_not_of(" \t\r") + 1);
    if (trimmed == "quit" || trimmed == "exit") break;
    if (trimmed == "help") {
      std::cout << kShellHelp;
      continue;
    }
    const ScriptResult script = ParseScript(line, "<shell>");
    if (!script.ok) {
      std::cerr << "error: " << script.error.substr(script.error.find(": ") + 2) << "\n";
      continue;
    }
    for (const Action& action : script.actions) {
      if (!session.Step(action, &error)) std::cerr << "error: " << error << "\n";
    }
    if (session.Handed()) {
      std::cout << session.command() << "\n";
    } else {
      std::cout << session.Describe();
    }
  }
  if (!session.SaveSettings(&error)) return NotSaved(error, std::cerr);
  return session.Handed() ? kExitHanded : kExitNoCommand;
}

int Demo() {
  int status = kExitHanded;
  for (const DialogInfo& dialog : Dialogs()) {
    const ScriptResult script = ParseScript(dialog.demoScript, "demo:" + dialog.name);
    std::ostringstream command, messages;
    SessionOptions options;  // the sample dataset, settings in memory only
    options.settingsPath.clear();
    const int code = script.ok ? RunScript(dialog, options, script.actions, "demo:" + dialog.name,
                                           command, messages)
                               : kExitBadInput;
    std::cout << dialog.name << ": " << (code == kExitHanded ? command.str() : "(no command)\n");
    if (code != kExitHanded) {
      std::cerr << messages.str() << script.error << "\n";
      status = code;
    }
  }
  // The assign-graph-variables sheet over its demo chart: the chart as it stands afterwards.
  const ScriptResult script = ParseScript(kDemoScript, "demo:agv");
  std::ostringstream chart, messages;
  SessionOptions options;
  options.settingsPath.clear();
  const int code =
      script.ok ? RunAgv(options, "", script.actions, "demo:agv", chart, messages) : kExitBadInput;
  std::cout << "agv: " << (code == kExitHanded ? chart.str() : "(no chart)\n");
  if (code != kExitHanded) {
    std::cerr << messages.str() << script.error << "\n";
    status = code;
  }
  return status;
}

std::string Describe(const RegValue& v) {
  switch (v.kind) {
    case RegKind::kLong:
      return std::to_string(v.longValue);
    case RegKind::kFloat:
      return FormatShortest(v.floatValue);
    case RegKind::kString:
      return v.stringValue;
  }
  return "";
}

const char* KindWord(RegKind kind) {
  return kind == RegKind::kLong ? "long" : kind == RegKind::kFloat ? "float" : "string";
}

int SettingsCommand(const Options& options) {
  const auto& p = options.positional;
  if (p.empty()) return Usage("settings needs list, get, set or clear");
  ScopedHostServices services;
  SettingsStore& store = Settings();
  const std::string& path = options.session.settingsPath;
  const SettingsIoResult loaded = store.LoadFile(path);
  if (!loaded.ok) {
    std::cerr << "error: " << loaded.error << "\n";
    return kExitBadInput;
  }
  const SettingsStore base = store;  // a save writes only this command's change
  const std::string& verb = p[0];
  if (verb == "list" && p.size() <= 2) {
    const std::string prefix = p.size() == 2 ? ToLowerAscii(SettingsStore::NormalizeKey(p[1])) : "";
    for (const std::string& key : store.Keys()) {
      const std::string lower = ToLowerAscii(key);
      if (!prefix.empty() && lower != prefix && lower.rfind(prefix + "\\", 0) != 0) continue;
      std::cout << "[" << key << "]\n";
      for (std::size_t i = 0; i < store.NumValues(key); ++i) {
        const RegValue* v = store.GetIndValue(key, i);
        std::cout << "  " << v->name << " (" << KindWord(v->kind) << ") = " << Describe(*v) << "\n";
      }
    }
    return 0;
  }
  if (verb == "get" && p.size() == 3) {
    const RegValue* v = store.Find(p[1], p[2]);
    if (v == nullptr) return 1;
    std::cout << Describe(*v) << "\n";
    return 0;
  }
  if (verb == "set" && p.size() == 5) {
    const std::string& kind = p[3];
    if (kind == "string") {
      store.SetString(p[1], p[2], p[4]);
    } else if (kind == "long") {
      long l = 0;
      if (!ParseLong(p[4], &l)) return Usage("\"" + p[4] + "\" is no whole number");
      store.SetLong(p[1], p[2], l);
    } else if (kind == "float") {
      double d = 0;
      if (!ParseDouble(p[4], &d)) return Usage("\"" + p[4] + "\" is no number");
      store.SetFloat(p[1], p[2], d);
    } else {
      return Usage("the kind is long, float or string");
    }
  } else if (verb == "clear" && p.size() <= 2) {
    store.ClearTree(p.size() == 2 ? p[1] : "");
  } else {
    return Usage("bad settings command");
  }
  const SettingsIoResult saved = store.SaveChangesToFile(path, base);
  if (!saved.ok) {
    std::cerr << "error: " << saved.error << "\n";
    return kExitBadInput;
  }
  return 0;
}

// Checks one command text; 0 when it is well formed, 1 with the position and the fault.
// The text of a file, or of standard input for "-"; false, with the reason said, when the file
// cannot be read.
bool ReadInput(const std::string& path, std::string* text) {
  if (path == "-") {
    ReadAll(std::cin, text);
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "error: " << path << ": cannot be read\n";
    return false;
  }
  ReadAll(in, text);
  return true;
}

int Check(const std::vector<std::string>& args) {
  if (args.size() > 1) return Usage("check takes one file, or - for standard input");
  const std::string path = args.empty() ? "-" : args[0];
  std::string text;
  if (!ReadInput(path, &text)) return kExitBadInput;
  const CommandCheck result = CheckCommand(text);
  if (result.ok) return 0;
  std::cerr << "error: " << (path == "-" ? "<stdin>" : path) << ":" << result.line << ":"
            << result.column << ": " << result.what << "\n";
  return 1;
}

// A chart command read from a file or standard input ("-").
struct ChartInput {
  std::string shown;  // the file's name in messages
  Command command;
  model::ChartRead chart;
};

// Reads and judges the command of the arguments: -1 when it reads as a chart, else the exit
// status, the reason said. `refused` is the status of a command the reader refuses.
int ReadChartInput(const std::vector<std::string>& args, const char* verb, int refused,
                   ChartInput* in, bool maps = false) {
  if (args.size() > 1) return Usage(std::string(verb) + " takes one file, or - for standard input");
  const std::string path = args.empty() ? "-" : args[0];
  in->shown = path == "-" ? "<stdin>" : path;
  std::string text;
  if (!ReadInput(path, &text)) return kExitBadInput;
  in->command = ReadCommand(text);
  const CommandCheck& check = in->command.check;
  if (!check.ok) {
    std::cerr << "error: " << in->shown << ":" << check.line << ":" << check.column << ": "
              << check.what << "\n";
    return refused;
  }
  if (maps && in->command.kind == Command::Kind::kMap) return -1;
  in->chart = model::ReadChart(in->command);
  if (!in->chart.ok) {
    std::cerr << "error: " << in->shown << ":1: " << in->chart.error << "\n";
    return kExitBadInput;
  }
  return -1;
}

// The dataset with the cases of `columns` only (of none for an empty list), its notes said;
// false with the reason. `needCases`: a dictionary without cases is refused.
bool LoadChartData(const SessionOptions& source, const std::vector<std::string>& columns,
                   bool needCases, sources::DatasetResult* dataset, std::string* why) {
  const std::string& dataPath = source.dataPath;
  sources::LoadOptions load;
  load.stamp = false;
  load.columns = &columns;
  *dataset = source.engine.Given() ? sources::LoadEngineDataset(source.engine, load, needCases)
                                   : sources::LoadSource(dataPath, source.engine, load);
  if (!dataset->ok) {
    *why = dataset->error;
    return false;
  }
  for (const std::string& note : dataset->notes) std::cerr << "note: " << note << "\n";
  // A forgotten --data must not pass the sample's numbers off as the person's own.
  if (dataPath.empty() && !source.engine.Given() && needCases) {
    std::cerr << "note: no --data given: the cases are the bundled sample's\n";
  }
  if (needCases && dataset->dataset.cases == nullptr) {
    *why = dataPath + ": a dictionary without cases (name them with \"cases\")";
    return false;
  }
  return true;
}

// The same, the reason said: -1, or the exit status.
int LoadChartData(const SessionOptions& source, const std::vector<std::string>& columns,
                  bool needCases, sources::DatasetResult* dataset) {
  std::string why;
  if (LoadChartData(source, columns, needCases, dataset, &why)) return -1;
  std::cerr << "error: " << why << "\n";
  return kExitBadInput;
}

// Prints the table of numbers a chart command draws, as CSV, over the dataset's cases.
int Summary(const std::vector<std::string>& args, const SessionOptions& source) {
  ChartInput in;
  if (const int status = ReadChartInput(args, "summary", kExitBadInput, &in); status >= 0) {
    return status;
  }
  if (const std::string fault = drawing::OrderFault(source.engine, in.chart.chart);
      !fault.empty()) {
    std::cerr << "error: " << in.shown << ":1: " << fault << "\n";
    return kExitBadInput;
  }
  model::TableResult table;
  if (source.engine.Given()) {
    sources::EngineSummary computed = sources::SummaryInEngine(source.engine, in.chart.chart);
    if (!computed.error.empty()) {
      std::cerr << "error: " << computed.error << "\n";
      return kExitBadInput;
    }
    std::cerr << "note: " << computed.note << "\n";
    table = std::move(computed.table);
  } else {
    // Only the columns the chart reads are read.
    sources::DatasetResult dataset;
    if (const int status = LoadChartData(source, in.chart.chart.Variables(), true, &dataset);
        status >= 0) {
      return status;
    }
    table = model::SummaryTable(in.chart.chart, *dataset.dataset.cases);
    // As the drawing says it: cases left out for missing values (text cells of a number) are
    // never left out without a word.
    if (!table.missing.empty()) std::cerr << "note: " << table.missing << "\n";
  }
  if (!table.ok) {
    std::cerr << "error: " << in.shown << ":1: " << table.error << "\n";
    return kExitBadInput;
  }
  std::cout << model::ToCsv(table.table);
  return 0;
}

// Prints the statements of a map's themes by place: the key's values read from the data (a
// file's, or an engine's distinct ones) and matched to places here, each given its place's name.
int MapSql(const model::Map& map, const SessionOptions& source, const drawing::Places& places,
           model::Dialect dialect, const std::string& shown,
           const std::function<int(const std::string&)>& write) {
  const std::string key = map.geoVar.empty() ? map.key : map.geoVar;
  if (key.empty()) {
    std::cerr << "error: " << shown
              << ":1: a map placed by longitude and latitude has no statement by place\n";
    return kExitBadInput;
  }
  sources::DatasetResult dataset;
  if (const int status = LoadChartData(source, {key}, true, &dataset); status >= 0) return status;
  const data::Column* column = dataset.dataset.cases->Find(key);
  if (column == nullptr) {
    std::cerr << "error: " << shown << ":1: the dataset has no variable \"" << key << "\"\n";
    return kExitBadInput;
  }
  // A value is matched by its label where it has one, and compared as itself in the statement.
  const data::Categories cats = data::AsCategories(*column);
  std::vector<std::string> shownTexts;
  for (std::size_t l = 0; l < cats.levels.size(); ++l) {
    shownTexts.push_back(cats.labels[l].empty() ? cats.levels[l] : cats.labels[l]);
  }
  const std::vector<std::string> names =
      render::PlaceNamesOf(map, shownTexts, places.geography, &places.points);
  const std::string table = source.engine.Given() ? source.engine.table : "cases";
  std::string text;
  for (const model::MapTheme& theme : map.themes) {
    if (!theme.visible) continue;
    const model::SqlSource sql = sources::SqlSourceOf(dataset.dataset, table, map.Variables());
    const model::SummaryStatements statement =
        model::MapThemeSql(theme, key, cats.levels, names, sql, dialect, model::SqlPurpose::kPrint);
    if (!statement.ok) {
      std::cerr << "error: " << shown << ":1: " << theme.keyword << ": " << statement.error << "\n";
      return kExitBadInput;
    }
    text += statement.Text();
  }
  return write(text);
}

// Writes the Vega-Lite chart of a chart command over the dataset's cases; the notes of
// what is drawn otherwise go to standard error.
struct RenderArgs {
  std::string out;      // -o
  bool sql = false;     // --sql: the summary as SQL instead of the drawing
  std::string summary;  // --summary: draw from this summary table
  model::Dialect dialect = model::Dialect::kDuckdb;  // --dialect, of --sql
  std::string format;  // --format: the file's kind when its name does not say it
  double scale = 2;    // --scale, of a PNG
  double width = 0;    // --width, --height: the plot's, 0 for the chart's own
  double height = 0;
};

// Kinds of picture people ask for that this program does not write: refused, not written as
// JSON under their name.
bool OtherPictureName(const std::string& path) {
  const std::string name = ToLowerAscii(std::filesystem::path(path).extension().string());
  for (const char* other :
       {".jpg", ".jpeg", ".gif", ".webp", ".tif", ".tiff", ".bmp", ".eps", ".ps", ".emf", ".wmf"}) {
    if (name == other) return true;
  }
  return false;
}

// Prints the statements that compute a command's summary (a map's, theme by theme) instead of
// drawing it.
int Statements(const Command& command, const model::ChartRead& chart, const SessionOptions& source,
               drawing::Pictures& pictures, model::Dialect dialect, const std::string& shown,
               const std::function<int(const std::string&)>& write) {
  if (command.kind == Command::Kind::kMap) {
    const model::MapRead map = model::ReadMap(command);
    if (!map.ok) {
      std::cerr << "error: " << shown << ":1: " << map.error << "\n";
      return kExitBadInput;
    }
    const drawing::Places places = pictures.PlacesOf(map.map, source.geosetsPath);
    if (!places.error.empty()) {
      std::cerr << "error: " << places.error << "\n";
      return kExitBadInput;
    }
    return MapSql(map.map, source, places, dialect, shown, write);
  }
  if (const std::string fault = drawing::OrderFault(source.engine, chart.chart); !fault.empty()) {
    std::cerr << "error: " << shown << ":1: " << fault << "\n";
    return kExitBadInput;
  }
  // The dictionary says which variables hold dates: declared, or found in a file's cells.
  sources::DatasetResult dataset;
  if (const int status = LoadChartData(source, chart.chart.Variables(), false, &dataset);
      status >= 0) {
    return status;
  }
  const std::string table = source.engine.Given() ? source.engine.table : "cases";
  model::SqlSource columns = sources::SqlSourceOf(dataset.dataset, table, chart.chart.Variables());
  columns.approximate = source.engine.approximate;
  const model::SummaryStatements sql = model::SummarySql(chart.chart, columns, dialect);
  if (!sql.ok) {
    std::cerr << "error: " << shown << ":1: " << sql.error << "\n";
    return kExitBadInput;
  }
  if (!sql.approximation.empty()) std::cerr << "note: " << sql.approximation << "\n";
  return write(sql.Text());
}

int Render(const std::vector<std::string>& args, const SessionOptions& source,
           const RenderArgs& how) {
  const std::string& outPath = how.out;
  // The file's kind: --format, else its name's extension, else Vega-Lite as always.
  drawing::FileRequest file;
  file.scale = how.scale;
  if (!how.format.empty()) {
    const auto named = drawing::FormatNamed(how.format);
    if (!named) {
      return Usage("--format " + how.format + ": " + drawing::FormatNames());
    }
    file.format = *named;
  } else if (const auto byName = drawing::FormatOfPath(outPath)) {
    file.format = *byName;
  } else if (OtherPictureName(outPath)) {
    return Usage("-o " + outPath + ": pictures are written as " + drawing::FormatNames());
  }
  if (how.sql && file.format != drawing::FileFormat::kVegaLite) {
    return Usage("--sql prints statements: it goes with no picture format");
  }
  // As the checker says it: a command the reader refuses is exit 1.
  ChartInput in;
  if (const int status = ReadChartInput(args, "render", 1, &in, true); status >= 0) {
    return status;
  }
  const std::string& shown = in.shown;
  const Command& command = in.command;
  const model::ChartRead& chart = in.chart;
  auto write = [&](const std::string& text) -> int {
    if (outPath.empty()) {
      std::cout << text;
      return 0;
    }
    // A regular file through a temporary file and a rename: an old chart is kept whole or
    // replaced whole, never cut by a full disk. A device or a pipe is written into.
    std::string why;
    if (!WriteThrough(outPath, text, &why)) {
      std::cerr << "error: " << why << "\n";
      return kExitBadInput;
    }
    return 0;
  };
  if (command.kind == Command::Kind::kMap && !how.summary.empty()) {
    return Usage("--summary draws charts, not maps");
  }
  drawing::Pictures pictures;
  if (how.sql) return Statements(command, chart, source, pictures, how.dialect, shown, write);
  std::string summary;
  drawing::Options options;
  if (!how.summary.empty()) {
    std::ifstream in(how.summary, std::ios::binary);
    if (!in || !ReadAll(in, &summary)) {
      std::cerr << "error: " << how.summary << ": cannot be read\n";
      return kExitBadInput;
    }
    options.summary = &summary;
    options.summaryName = how.summary;
  }
  // Only the columns the command draws are read, when it needs them.
  sources::DatasetResult dataset;
  drawing::Source from{
      source.engine, source.geosetsPath,
      [&](const std::vector<std::string>& columns, std::string* why) -> const data::CaseStore* {
        if (!LoadChartData(source, columns, true, &dataset, why)) return nullptr;
        // A header alone draws an empty chart or a blank map: not a success.
        if (dataset.dataset.cases->Rows() == 0) {
          *why = (source.dataPath.empty() ? source.engine.table : source.dataPath) +
                 ": holds no cases: there is nothing to draw";
          return nullptr;
        }
        return dataset.dataset.cases.get();
      }};
  const drawing::Picture picture = pictures.Draw(command, from, options);
  if (!picture.computed.empty()) std::cerr << "note: " << picture.computed << "\n";
  if (!picture.ok) {
    std::cerr << "error: " << (picture.commandFault ? shown + ":1: " : "") << picture.error << "\n";
    return kExitBadInput;
  }
  for (const std::string& note : picture.notes) std::cerr << "note: " << note << "\n";
  nlohmann::json spec = picture.spec;
  drawing::SetPlotSize(spec, how.width, how.height);
  std::string bytes, why;
  if (!drawing::PictureFile(spec, file, &bytes, &why)) {
    std::cerr << "error: " << why << "\n";
    return kExitBadInput;
  }
  return write(bytes);
}

}  // namespace

int Main(int argc, char** argv) {
  CLI::App app{"kestgagv: the chart and map dialogs over a dataset, driven by scripts", "kestgagv"};
  app.set_version_flag("--version", std::string("kestgagv ") + KESTGAGV_VERSION);
  app.require_subcommand(1);

  Options options;
  options.session.settingsPath = DefaultSettingsPath();
  std::string encoding, delimiter;
  // The common options, on every subcommand so that they may stand after its own words.
  auto common = [&](CLI::App* sub) {
    sub->add_option("--data", options.session.dataPath,
                    "the dataset: a .json, .csv or .tsv file (default: the bundled sample)");
    sub->add_option("--settings", options.session.settingsPath, "the settings file")
        ->default_str(DefaultSettingsPath());
    sub->add_option("--scratch", options.session.scratchDir,
                    "the host's temporary folder (default: " + DefaultScratchDir() + ")");
    sub->add_option("--geosets", options.session.geosetsPath,
                    "the geoset catalogue of the map dialogs (default: a bundled one)");
    sub->add_option("--engine", options.session.engine.url,
                    "the cases in an engine: postgresql://... or clickhouse://HOST:PORT/DATABASE");
    sub->add_option("--table", options.session.engine.table, "--engine: the table of the cases");
    sub->add_option("--weight", options.session.engine.weight, "--engine: the weight column");
    sub->add_option("--filter", options.session.engine.filter, "--engine: the filter column");
    sub->add_option("--encoding", encoding,
                    "the data file's encoding when it is not UTF-8: latin1, windows-1252, "
                    "utf-16le ... (UTF-16 with a byte-order mark is found alone)");
    sub->add_option("--delimiter", delimiter,
                    "what parts a CSV file's cells: , ; | or tab (default: a comma, a tab for "
                    ".tsv, or what the file's first lines show)");
    sub->add_flag("--approximate", options.session.engine.approximate,
                  "--engine, --sql: medians and percentiles by the engine's approximate function");
    return sub;
  };

  // Before the subcommand too (`kestgagv --data d.csv summary chart.sps`), as people type them.
  common(&app);
  std::vector<std::string> words;
  auto* dialogs = common(app.add_subcommand("dialogs", "the dialogs that can be opened"));
  auto* run =
      common(app.add_subcommand("run", "opens DIALOG, plays the script, prints the command"));
  run->add_option("dialog", options.positional, "the dialog's name (see `kestgagv dialogs`)")
      ->required();
  run->add_option("--script", options.script, "the script file, - for standard input");
  run->add_option("--chart", options.chart, "agv: the chart file of the live chart");
  run->add_option("-e", options.inlineScript, "the script inline: 'ACTION; ACTION ...'");
  auto* shell = common(app.add_subcommand("shell", "opens DIALOG and takes actions interactively"));
  shell->add_option("dialog", options.positional, "the dialog's name")->required();
  auto* demo = common(app.add_subcommand("demo", "plays the demo script of every dialog"));
  auto* check =
      common(app.add_subcommand("check", "checks that FILE holds one well-formed command"));
  check->add_option("file", options.positional, "the file, - for standard input (default)");
  auto* summary = common(app.add_subcommand(
      "summary", "prints the table of numbers a chart command draws, as CSV, over the cases"));
  summary->add_option("file", options.positional, "the command's file, - for standard input");
  RenderArgs renderArgs;
  auto* render = common(
      app.add_subcommand("render", "writes the Vega-Lite chart of a chart command over the cases"));
  render->add_option("file", options.positional, "the command's file, - for standard input");
  render->add_option("-o", renderArgs.out,
                     "the file to write, its kind by its extension: .svg, .png, .pdf, .html or "
                     ".vl.json (default: Vega-Lite JSON on standard output)");
  render->add_option("--format", renderArgs.format,
                     "the file's kind whatever its name: svg, png, pdf, html or vl.json");
  render->add_option("--scale", renderArgs.scale, "a PNG's pixels per pixel of the chart")
      ->default_val(2)
      ->check(CLI::Range(0.1, 16.0));
  render->add_option("--width", renderArgs.width, "the plot's width in pixels")
      ->check(CLI::Range(1.0, 20000.0));
  render->add_option("--height", renderArgs.height, "the plot's height in pixels")
      ->check(CLI::Range(1.0, 20000.0));
  render->add_flag(
      "--sql", renderArgs.sql,
      "prints the SQL that computes the chart's summary from a table `cases` (or --table)");
  render->add_option("--summary", renderArgs.summary,
                     "draws from a summary table (CSV) an engine computed, not from the cases");
  std::string dialectName = "duckdb";
  render
      ->add_option("--dialect", dialectName,
                   "--sql: duckdb, postgresql, clickhouse, spark, trino, bigquery or snowflake")
      ->default_str("duckdb");
#ifdef KESTGAGV_HAVE_SERVE
  web::ServeOptions serveOptions;
  auto* serve = common(app.add_subcommand(
      "serve", "the dialogs in a browser: starts a local web server and prints its address"));
  serve->add_option("--port", serveOptions.port, "the port; 0 takes a free one")
      ->default_val(8377)
      ->check(CLI::Range(0, 65535));
  serve->add_option("--bind", serveOptions.bind,
                    "the address to listen on (default 127.0.0.1, this machine only)");
  serve->add_option("--files", serveOptions.files,
                    "a folder whose files the dialogs may read (a map's point table), beside the "
                    "dataset's folder; may be given again");
  serve->add_option("--max-sheets", serveOptions.maxSheets, "sheets open at one time")
      ->default_val(32)
      ->check(CLI::Range(1, 10000));
  long idleSeconds = 900;
  serve->add_option("--idle-seconds", idleSeconds, "an untouched sheet is closed after this")
      ->default_val(900)
      ->check(CLI::Range(1, 86400));
  long heartbeatSeconds = 60;
  serve
      ->add_option("--heartbeat-seconds", heartbeatSeconds,
                   "a sheet whose page stopped saying it holds it is closed after this")
      ->default_val(60)
      ->check(CLI::Range(1, 86400));
  long unheldSeconds = 120;
  serve
      ->add_option("--unheld-seconds", unheldSeconds,
                   "a sheet no page ever held (a script's) is closed after this idle time")
      ->default_val(120)
      ->check(CLI::Range(1, 86400));
#endif
  auto* settings = common(app.add_subcommand("settings", "reads and changes the settings file"));
  settings->require_subcommand(1);
  settings->fallthrough();
  auto settingsVerb = [&](const char* name, const char* what, const char* args, int count) {
    CLI::App* sub = settings->add_subcommand(name, what);
    sub->fallthrough();  // --settings may follow the verb
    auto* opt = sub->add_option("args", words, args);
    if (count > 0) opt->expected(count)->required();
    if (count < 0) opt->expected(0, -count);
  };
  settingsVerb("list", "the keys and values, below KEY when given", "[KEY]", -1);
  settingsVerb("get", "prints one value; exit 1 when it is absent", "KEY NAME", 2);
  settingsVerb("set", "sets one value", "KEY NAME long|float|string VALUE", 4);
  settingsVerb("clear", "removes the values below KEY, or all of them", "[KEY]", -1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      return app.exit(e);  // --help and --version: on standard output, exit 0
    }
    return Usage(e.what());
  }
  options.haveInline = run->count("-e") > 0;
  {
    sources::FileReading reading;
    reading.encoding = encoding;
    static const std::pair<const char*, char> kDelimiters[] = {
        {",", ','}, {";", ';'}, {"|", '|'}, {"tab", '\t'}, {"\t", '\t'}, {"\\t", '\t'}};
    if (!delimiter.empty()) {
      for (const auto& [name, c] : kDelimiters) {
        if (EqualsNoCase(delimiter, name)) reading.delimiter = c;
      }
      if (reading.delimiter == 0) return Usage("--delimiter " + delimiter + ": , ; | or tab");
    }
    sources::SetFileReading(reading);
  }
  if (const auto d = model::DialectNamed(dialectName)) {
    renderArgs.dialect = *d;
  } else {
    return Usage("--dialect " + dialectName +
                 ": duckdb, postgresql, clickhouse, spark, trino, bigquery or snowflake");
  }
  {
    const sources::EngineTable& e = options.session.engine;
    if (!e.Given() && (!e.table.empty() || !e.weight.empty() || !e.filter.empty())) {
      return Usage("--table, --weight and --filter go with --engine");
    }
    if (e.Given() && !options.session.dataPath.empty()) {
      return Usage("--data and --engine name two datasets: give one");
    }
    if (e.Given() && e.table.empty()) return Usage("--engine needs --table NAME");
    if (e.approximate && !e.Given() && !renderArgs.sql) {
      return Usage("--approximate goes with --engine or --sql");
    }
  }

  if (*dialogs) {
    for (const DialogInfo& d : Dialogs())
      std::cout << d.name << "\t" << LoadStrById(d.captionId) << "\n";
    std::cout << "agv\t" << LoadStrById(102) << "\n";
    return 0;
  }
  if (*demo) return Demo();
  if (*run) return Run(options);
  if (*shell) return Shell(options);
  if (*check) return Check(options.positional);
  if (*summary) return Summary(options.positional, options.session);
  if (*render) return Render(options.positional, options.session, renderArgs);
#ifdef KESTGAGV_HAVE_SERVE
  if (*serve) {
    serveOptions.session = options.session;
    serveOptions.idle = std::chrono::seconds(idleSeconds);
    serveOptions.heartbeat = std::chrono::seconds(heartbeatSeconds);
    serveOptions.unheld = std::chrono::seconds(unheldSeconds);
    // Looked for often enough that a sheet goes soon after its time.
    serveOptions.sweepEvery = std::min<std::chrono::milliseconds>(
        serveOptions.sweepEvery, std::min(serveOptions.idle, serveOptions.heartbeat) / 4);
    return web::Serve(serveOptions, std::cout, std::cerr);
  }
#endif
  options.positional = words;
  options.positional.insert(options.positional.begin(),
                            settings->get_subcommands().front()->get_name());
  return SettingsCommand(options);
}

namespace {

// Standard output through write(2), keeping the reason of the first failed write: the stream's
// failure alone says nothing of why, and errno is long overwritten by the end.
class CheckedOutput : public std::streambuf {
 public:
  CheckedOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
  int failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override {
    if (Drain() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain(); }

 private:
  int Drain() {
    const char* p = pbase();
    while (p < pptr() && failure_ == 0) {
      const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<std::size_t>(pptr() - p));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failure_ = n < 0 ? errno : EIO;
        break;
      }
      p += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return failure_ == 0 ? 0 : -1;
  }
  char buffer_[1 << 16];
  int failure_ = 0;
};

}  // namespace

// Every command's output is checked once it is all written: a full disk or a closed pipe is
// a failure, exit 2 with the reason, never a success that printed nothing.
int main(int argc, char** argv) {
  CheckedOutput output;
  std::streambuf* const console = std::cout.rdbuf(&output);
  int status = kExitBadInput;
  try {
    status = Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // A file too large for the memory left is said so, with its name, never an abort.
    std::string data;
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      if (arg == "--data" && i + 1 < argc) data = argv[i + 1];
      if (arg.starts_with("--data=")) data = std::string(arg.substr(7));
    }
    std::cout.flush();
    std::cerr << "error: out of memory" << (data.empty() ? "" : " reading " + data) << "\n";
  }
  std::cout.flush();
  std::cout.rdbuf(console);
  if (output.failure() != 0) {
    std::cerr << "error: standard output cannot be written (" << std::strerror(output.failure())
              << ")\n";
    return kExitBadInput;
  }
  return status;
}
