/*
 * Runs one creation dialog of the command-line host from a script. The dialog table pairs each
 * name with a caption id, a factory and a demo script. A Session loads the settings, scratch
 * folder, geosets and dataset, then opens either a creation dialog or the assign-graph-variables
 * sheet, and plays each script action through a ui::Driver. Step keeps the actions a person made
 * in a history; undo and redo move actions between the history and the undone list, rebuild the
 * dialog from the settings it first opened with and replay the history quietly. RunScript chains
 * Open, Step for each action and SaveSettings, then prints the command and picks the exit status.
 */
#include "session/session.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>

#include "agv/agv_dialog.h"
#include "charts/bar/bar_dialog.h"
#include "charts/bar/histogram.h"
#include "charts/bar/stacked.h"
#include "charts/box/box_dialog.h"
#include "charts/errorbar/errorbar_dialog.h"
#include "charts/pie/pie_dialog.h"
#include "charts/scatter/scatter_dialog.h"
#include "host/file_io.h"
#include "host/strings.h"
#include "maps/bar/bar_map.h"
#include "maps/barmap_create/barmap_create.h"
#include "maps/dot/dot_map.h"
#include "maps/multi/multi_map.h"
#include "maps/pie/pie_map.h"
#include "maps/range/range_map.h"
#include "maps/symbol/symbol_map.h"
#include "maps/values/values_map.h"
#include "session/agv_host.h"

namespace kestgagv::session {

namespace {

// Each newline becomes the two characters backslash and n, and carriage returns are dropped, so a
// prompt's caption or text stays on one report line; "a\r\nb" becomes "a\nb" written with a
// literal backslash.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

// Reports help requests on the error stream and keeps them for front ends that show them.
class ReportingHelp : public HelpService {
 public:
  ReportingHelp(std::ostream& err, std::vector<HelpRequest>* kept) : err_(err), kept_(kept) {}
  // Only the help file path and the topic id are kept; the window and the other arguments are
  // ignored. The report reads "help: PATH ID".
  void ShowHelp(ui::Window*, const std::string& path, int, long id, long, int) override {
    err_ << "help: " << path << " " << id << "\n";
    kept_->push_back({path, id});
  }

 private:
  std::ostream& err_;
  std::vector<HelpRequest>* kept_;  // not owned: the session's
};

// The factory ignores the further definitions. With no chart type given it calls the one-argument
// constructor; otherwise the types follow the data, as the bar entries do with B::kBar and the
// others.
template <class Dialog, CtBarChartCreateDialog::ChartType... Type>
DialogFactory Make() {
  return [](CtCreateData* data, const MoreDefinitions&) -> std::unique_ptr<CtCreateDialog> {
    if constexpr (sizeof...(Type) == 0) {
      return std::make_unique<Dialog>(data);
    } else {
      return std::make_unique<Dialog>(data, Type...);
    }
  };
}

// Like Make, but with one non-type argument of any type after the data, such as 1 and 0 for the
// two stacked bar entries.
template <class Dialog, auto Arg>
DialogFactory MakeWith() {
  return [](CtCreateData* data, const MoreDefinitions&) -> std::unique_ptr<CtCreateDialog> {
    return std::make_unique<Dialog>(data, Arg);
  };
}

template <CtPieCreateDialog::PieType Type>
DialogFactory MakePie() {
  return [](CtCreateData* data, const MoreDefinitions&) -> std::unique_ptr<CtCreateDialog> {
    return std::make_unique<CtPieCreateDialog>(data, Type);
  };
}

// Each theme page gets a definition of its own, so that its targets show only its variables.
std::unique_ptr<CtCreateDialog> MakeMultiMap(CtCreateData* map, const MoreDefinitions& more) {
  // Each call of more() appends a fresh definition to the session's moreData_, so these six
  // outlive this call. The order of the calls fixes which theme page receives which definition.
  CtCreateData* bar = more();
  CtCreateData* values = more();
  CtCreateData* pie = more();
  CtCreateData* range = more();
  CtCreateData* dot = more();
  CtCreateData* symbol = more();
  return std::make_unique<CtMultiMapDialog>(map, bar, values, pie, range, dot, symbol);
}

}  // namespace

const std::vector<DialogInfo>& Dialogs() {
  using B = CtBarChartCreateDialog;
  // Built once on first use and returned by reference, so the pointers FindDialog hands out stay
  // valid. Caption ids repeat ("area" and "area-plain" share 234, "map-bar" and "bar-map" share
  // 500), so entries are found by name only. The demo scripts use only verbs that Play dispatches
  // on.
  static const std::vector<DialogInfo> kDialogs = {
      {"bar", 200, Make<B, B::kBar>(),
       "drag region x1\ndrag income y\ndrag gender color\nset color-mode 聚类\n"
       "page 标题\nset 图表标题 \"Household income\\nby region\"\nok\n"},
      {"dot", 201, Make<B, B::kDot>(), "drag year x1\ndrag sales y\nset summary MEDIAN\nok\n"},
      {"line", 202, Make<B, B::kLine>(),
       "drag quarter x1\ndrag profit y\ndrag product color\npage 2\nset 线 on\nset 点 on\nok\n"},
      {"drop-line", 203, Make<B, B::kDropLine>(),
       "drag dept x1\nanswer OK 值=Salary 类别=When\ndrag salbegin,salary y\nok\n"},
      {"ribbon", 204, Make<B, B::kRibbon>(), "drag year x1\ndrag units y\ndrag channel x2\nok\n"},
      {"area", 234, Make<CtAreaChartCreateDialog>(),
       "drag year x1\ndrag sales y\ndrag region color\nset color-mode 堆栈\npage 面积图\nset "
       "面积标签/百分比 on\nok\n"},
      {"area-plain", 234, Make<B, B::kArea>(), "drag quarter x1\ndrag cost y\nok\n"},
      {"pie", 123, MakePie<CtPieCreateDialog::kSimple>(),
       "drag region slice\ndrag sales summaryvar\npage 饼图\nset 百分比 on\nok\n"},
      {"pie-clustered", 127, MakePie<CtPieCreateDialog::kClustered>(),
       "drag product slice\ndrag sales summaryvar\ndrag region cluster\nok\n"},
      {"pie-plotted", 132, MakePie<CtPieCreateDialog::kPlotted>(),
       "drag channel slice\ndrag units summaryvar\ndrag region x1\ndrag year y\nok\n"},
      {"box", 168, Make<CtBoxPlotCreateDialog>(),
       "drag dept x1\ndrag salary y\ndrag gender color\npage 箱图\nset 显示计数标签 on\nok\n"},
      {"error-bar", 175, Make<CtErrorBarCreateDialog>(),
       "drag dept x1\ndrag salary y\nset statistic 标准差\nset level 2.5\nok\n"},
      {"map-bar", 500, Make<CtBarMapDialog>(),
       "set Geoset \"United States\"\ndrag state geo\ndrag sales,cost heights\nok\n"},
      {"map-pie", 501, Make<CtPieMapDialog>(),
       "set Geoset \"United States\"\ndrag state geo\ndrag sales summaryvar\ndrag party "
       "slice\nok\n"},
      {"map-symbol", 502, Make<CtSymbolMapDialog>(),
       "set Geoset \"United States\"\ndrag state geo\ndrag income 符号\nok\n"},
      {"map-dot", 503, Make<CtDotMapDialog>(),
       "set Geoset \"United States\"\ndrag state geo\ndrag units 点密度图\nclick "
       "点密度/每个点的数据值\nset dot-value 50\nok\n"},
      {"map-range", 504, Make<CtRangeMapDialog>(),
       "set Geoset \"United States\"\ndrag state geo\ndrag income 全距\nset 全距的数量 "
       "4\nset 值的分布依据 相等尺寸\nok\n"},
      {"map-values", 505, Make<CtValuesMapDialog>(),
       "set Geoset \"United States\"\ndrag state geo\ndrag party 单值\nok\n"},
      {"map-multi", 506, MakeMultiMap,
       "set Geoset \"United States\"\ndrag state geo\npage 条形图\nset 将此主题添加到地图 "
       "on\ndrag sales heights\npage 值\nclick 不可见\ndrag party 单值\nok\n"},
      {"stacked-bar", 152, MakeWith<CtStackedBarCreateDialog, 1>(),
       "drag region x\ndrag sales y\nset summary SUM\ndrag product segment\nok\n"},
      {"stacked-bar-100", 153, MakeWith<CtStackedBarCreateDialog, 0>(),
       "drag region x\ndrag sales y\nset summary SUM\ndrag product segment\nok\n"},
      {"histogram", 179, MakeWith<CtHistogramCreateDialog, CtHistogramCreateDialog::kHistogram>(),
       "drag income x1\npage 直方图\nset 正态曲线 on\nok\n"},
      {"frequency-polygon", 180,
       MakeWith<CtHistogramCreateDialog, CtHistogramCreateDialog::kPolygon>(),
       "drag age x1\nset 累积直方图 on\nok\n"},
      {"bar-map", 500, Make<CtBarMapCreateDialog>(),
       "set Geoset \"United States\"\nset layer States\ndrag state geo\ndrag sales "
       "heights\ndrag year category\nok\n"},
      {"scatter", 110, Make<CtScatterCreateDialog>(),
       "drag age x1\ndrag salary y\ndrag gender color\npage 拟合\nset method 回归\n"
       "set 均值 on\npage 钉状图\nset 刺到 原点=on\nok\n"},
  };
  return kDialogs;
}

// Linear search for an exact name; the first match wins, and null means no dialog has that name.
const DialogInfo* FindDialog(const std::string& name) {
  for (const DialogInfo& d : Dialogs()) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

// The candidates are tried in order: XDG_CONFIG_HOME, then HOME, then the password entry's home
// directory. HOME=/home/u with no XDG_CONFIG_HOME gives /home/u/.config/kestgagv/settings.json.
std::string DefaultSettingsPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is no folder at all, as the XDG rules say.
  if (xdg != nullptr && *xdg == '/') return std::string(xdg) + "/kestgagv/settings.json";
  std::string home;
  // A relative or empty HOME falls through to the password database.
  if (const char* h = std::getenv("HOME"); h != nullptr && *h == '/') {
    home = h;
  } else if (const passwd* user = ::getpwuid(::getuid());
             user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
    home = user->pw_dir;
  }
  // Without a home, no settings are saved: never a folder in whatever folder the program runs in.
  if (home.empty()) return "";
  return home + "/.config/kestgagv/settings.json";
}

// XDG_RUNTIME_DIR is used when it is set and non-empty; otherwise TMPDIR or /tmp is used with the
// user id appended, so uid 1000 gives /tmp/kestgagv-1000. Unlike the settings path, the variables
// are not required to be absolute here.
std::string DefaultScratchDir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::string(runtime) + "/kestgagv";
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  return base + "/kestgagv-" + std::to_string(::getuid());
}

// The help service and the desktop hooks are installed once for the session's lifetime. Each
// prompt is reported as "menu: " or "message: ", then caption, text and the answer label (or
// "(none)") separated by " | ". Prompts and beeps are silent while quiet_ is set during a replay.
Session::Session(std::ostream& err) : err_(err) {
  services_->setHelp(std::make_unique<ReportingHelp>(err_, &helpRequests_));
  ui::ScriptedResponder* responder = desktop_->scripted();
  responder->onRecord = [this](const ui::PromptRecord& r) {
    if (quiet_) return;
    const char* kind = r.prompt.kind == ui::PromptKind::kMenu ? "menu: " : "message: ";
    err_ << kind << Escaped(r.prompt.caption) << " | " << Escaped(r.prompt.text) << " | "
         << (r.answerLabel.empty() ? "(none)" : r.answerLabel) << "\n";
  };
  desktop_->onBeep = [this] {
    if (!quiet_) err_ << "beep:\n";
  };
}

Session::~Session() {
  // The dialog goes before the desktop and services it was made in.
  driver_.reset();
  dialog_.reset();
  // The extra definitions go only after the dialog that was given pointers to them.
  moreData_.clear();
  agv_.reset();
  // The chart goes last because the sheet was made over it.
  chart_.reset();
}

// LoadHost runs first so that the dictionary and settings exist before any dialog is made. opened_
// is the snapshot that Replay restores before it rebuilds the dialog.
bool Session::Open(const DialogInfo& info, const SessionOptions& options, std::string* error) {
  if (!LoadHost(options, error)) return false;
  info_ = &info;
  opened_ = Settings();
  return CreateDialog(error);
}

bool Session::CreateDialog(std::string* error) {
  // Every creation dialog of this host offers "$count", "$pct" and "$case".
  data_ = std::make_unique<CtCreateData>(kAttrY, &dictionary_, 7);
  // The MoreDefinitions callback builds each further definition with the same attribute,
  // dictionary and count as the main one and keeps it in moreData_.
  dialog_ = info_->make(data_.get(), [this] {
    return moreData_.emplace_back(std::make_unique<CtCreateData>(kAttrY, &dictionary_, 7)).get();
  });
  // host_ records what the dialog hands over; Handed() and command() read its count and syntax.
  if (!dialog_->Create(nullptr, &host_)) {
    *error = "the dialog could not be opened";
    return false;
  }
  // The driver exists only after a successful Create.
  driver_ = std::make_unique<ui::Driver>(*dialog_);
  return true;
}

// Teardown follows the destructor's order. Then opened_ is restored so the new dialog starts from
// the same settings as the first one. Step has already moved the undone or redone action between
// the lists, so history_ is exactly what is replayed. A failure names the verb, as in replaying
// "drag": followed by the driver's error, and quiet_ is cleared on every path.
bool Session::Replay(std::string* error) {
  driver_.reset();
  if (dialog_ && dialog_->IsOpen()) dialog_->DestroyWindow();
  dialog_.reset();
  moreData_.clear();
  data_.reset();
  Settings() = opened_;
  if (!CreateDialog(error)) return false;
  quiet_ = true;
  for (const Action& a : history_) {
    if (!Play(a, error)) {
      quiet_ = false;
      *error = "replaying \"" + a.verb + "\": " + *error;
      return false;
    }
  }
  quiet_ = false;
  return true;
}

// The chart text is parsed here only to read an integer "primary" field, which defaults to 0 and
// is needed when LiveChart is constructed. A parse error is ignored so that Load can report it
// with the file name. dialog_ stays null, so Ended() and Step go by agv_ instead.
bool Session::OpenAgv(const SessionOptions& options, const std::string& chartText,
                      const std::string& chartPath, std::string* error) {
  if (!LoadHost(options, error)) return false;
  int primary = 0;
  try {
    const auto doc = nlohmann::json::parse(chartText);
    if (doc.is_object() && doc.contains("primary") && doc["primary"].is_number_integer()) {
      primary = doc["primary"].get<int>();
    }
  } catch (const nlohmann::json::exception&) {
    // Load reports it with the file's name.
  }
  chart_ = std::make_unique<LiveChart>(primary, &dictionary_);
  if (!chart_->Load(chartText, chartPath, error)) return false;
  agv_ = std::make_unique<CtAGVDialog>(chart_.get(), chart_->detachWarning, chart_->pivotData);
  if (!agv_->Create(&ui::Desktop::Current().mainWindow())) {
    *error = "the sheet could not be opened";
    return false;
  }
  driver_ = std::make_unique<ui::Driver>(*agv_);
  return true;
}

std::string Session::ChartJson() const {
  // Empty when no chart has been loaded.
  return chart_ ? chart_->ToJson() : std::string();
}

// The sheet window is destroyed but agv_ is kept, so Ended() becomes true and Step refuses undo
// and redo.
void Session::CloseAgv() {
  driver_.reset();
  if (agv_) agv_->DestroyWindow();
}

// Three forms are accepted: "detach on|off" (sent as 1 or 0), "coordinate N [EFFECT]" (the effect
// defaults to 0) and "update FILE". Any other combination, such as detach with another word or
// coordinate without a number, gets the usage message.
bool Session::HostAction(const Action& a, std::string* error) {
  if (!agv_ || !agv_->IsOpen()) {
    *error = "no sheet of the host's is open";
    return false;
  }
  const std::string& what = a.args[0];
  long n = 0;
  if (what == "detach" && (a.args[1] == "on" || a.args[1] == "off")) {
    agv_->ShowDetachWarning(a.args[1] == "on" ? 1 : 0);
    return true;
  }
  if (what == "coordinate" && ParseLong(a.args[1], &n)) {
    long effect = 0;
    if (a.args.size() > 2 && !ParseLong(a.args[2], &effect)) {
      *error = "the effect is a number";
      return false;
    }
    agv_->SetCoordinateSystem(static_cast<int>(n), static_cast<int>(effect));
    return true;
  }
  if (what == "update") {
    std::ifstream in(a.args[1], std::ios::binary);
    std::ostringstream text;
    // Reading through rdbuf leaves the stream's own state as the open left it, so !in below
    // detects a file that could not be opened.
    text << in.rdbuf();
    if (!in || !chart_->Load(text.str(), a.args[1], error)) {
      // The generic message applies only if neither the open check nor Load put text into error.
      if (error->empty()) *error = a.args[1] + ": cannot be read";
      return false;
    }
    // The chart is reloaded in place, so the sheet keeps its pointer and only needs refreshing.
    agv_->Update();
    return true;
  }
  *error = "host takes detach on|off, coordinate N [EFFECT] or update FILE";
  return false;
}

// Settings come from the given store, else from the file, else stay in memory; only a file read
// sets loaded_, the base for later saves. The dataset then comes from the engine, from the bundled
// sample when there is no data path, or from the file's dictionary alone.
bool Session::LoadHost(const SessionOptions& options, std::string* error) {
  options_ = options;
  if (options.settings != nullptr) {
    Settings() = *options.settings;
  } else if (!options.settingsPath.empty()) {
    const SettingsIoResult loaded = Settings().LoadFile(options.settingsPath);
    if (!loaded.ok) {
      *error = loaded.error;
      return false;
    }
    loaded_ = Settings();
  }
  if (options.scratchDir.empty()) {
    // A shared folder such as /tmp: the default must be ours alone, or another user could
    // plant files or links in it.
    const std::string scratch = DefaultScratchDir();
    if (!EnsurePrivateDirectory(scratch, error)) return false;
    services_->setTempDirectory(scratch);
  } else {
    // The error_code form does not throw, and a failure to create the folder is ignored here.
    std::error_code ec;
    std::filesystem::create_directories(options.scratchDir, ec);
    services_->setTempDirectory(options.scratchDir);
  }

  sources::GeosetsResult geosets = sources::GeosetsAt(options.geosetsPath);
  if (!geosets.ok) {
    *error = geosets.error;
    return false;
  }
  services_->setGeosets(std::move(geosets.catalogue));
  // A dialog needs the dictionary only: a file's cases are read, and an engine's fetched, when
  // a chart asks for them.
  sources::DatasetResult dataset =
      options.engine.Given()     ? sources::LoadEngineDataset(options.engine, {}, false)
      : options.dataPath.empty() ? sources::SampleDataset()
                                 : sources::LoadDictionary(options.dataPath).result;
  if (!dataset.ok) {
    *error = dataset.error;
    return false;
  }
  for (const std::string& note : dataset.notes) err_ << "note: " << note << "\n";
  sources::FillDictionary(dataset.dataset, dictionary_);
  cases_ = std::move(dataset.dataset.cases);
  // Both times take the dataset's stamp; a later Flux changes only DataChangeTime.
  RegString(KestRegRef("kestwin"), "DataLoadTime", "") = dataset.dataset.stamp;
  RegString(KestRegRef("kestwin"), "DataChangeTime", "") = dataset.dataset.stamp;
  return true;
}

// For a file, ChartCases is asked each time (SharedCases shares the columns process-wide) unless a
// Flux already loaded the whole file. For the sample, the cases from LoadHost serve. For an
// engine, a new fetch happens only when the variables differ from casesFor_; the comparison
// follows order, so asking for {a,b} and then {b,a} fetches again.
const data::CaseStore* Session::CasesFor(const std::vector<std::string>& variables,
                                         std::string* error) {
  if (!options_.engine.Given()) {
    if (!options_.dataPath.empty() && !reloaded_) {
      // The chart's columns, read once in the process and shared: the next chart, and the
      // other sheets of a server, take them from there.
      cases_ = ChartCases(options_, variables, error);
      if (cases_ == nullptr) return nullptr;
    }
    if (cases_ == nullptr) *error = "the dataset has no cases";
    return cases_.get();
  }
  if (cases_ == nullptr || variables != casesFor_) {
    cases_ = ChartCases(options_, variables, error);
    if (cases_ == nullptr) return nullptr;
    casesFor_ = variables;
  }
  return cases_.get();
}

std::shared_ptr<const data::CaseStore> ChartCases(const SessionOptions& options,
                                                  const std::vector<std::string>& variables,
                                                  std::string* error) {
  if (!options.engine.Given()) {
    if (!options.dataPath.empty()) return sources::SharedCases(options.dataPath, variables, error);
    // The sample is built anew on each call.
    sources::DatasetResult sample = sources::SampleDataset();
    if (!sample.ok) *error = sample.error;
    return sample.ok ? std::move(sample.dataset.cases) : nullptr;
  }
  // Without a stamp, and with the columns limited to the chart's variables.
  sources::LoadOptions load;
  load.stamp = false;
  load.columns = &variables;
  sources::DatasetResult read = sources::LoadEngineDataset(options.engine, load, true);
  if (!read.ok) {
    *error = read.error;
    return nullptr;
  }
  return std::move(read.dataset.cases);
}

// A non-empty path loads the whole dataset, not just its dictionary, and sets reloaded_ so that
// CasesFor keeps these cases. Either way, the registered "KestDictionaryFlux" message is broadcast
// to the current desktop, so an empty path only broadcasts.
bool Session::Flux(const std::string& path, std::string* error) {
  if (!path.empty()) {
    sources::DatasetResult dataset = sources::LoadDataset(path);
    if (!dataset.ok) {
      *error = dataset.error;
      return false;
    }
    for (const std::string& note : dataset.notes) err_ << "note: " << note << "\n";
    sources::FillDictionary(dataset.dataset, dictionary_);
    cases_ = std::move(dataset.dataset.cases);
    reloaded_ = true;
    RegString(KestRegRef("kestwin"), "DataChangeTime", "") = dataset.dataset.stamp;
  }
  ui::Desktop::Current().Broadcast(ui::RegisterWindowMessage("KestDictionaryFlux"));
  return true;
}

namespace {
// Splits on every comma and keeps empty pieces: "a,,b" gives a, "", b; "a," gives a and ""; ""
// gives one empty name. The <= lets the piece after the last comma count.
std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}
}  // namespace

// Undo and redo are refused on the sheet or once the dialog has ended. Otherwise the last action
// of one list moves to the other, and Replay rebuilds the dialog from history_.
bool Session::Step(const Action& a, std::string* error) {
  if (a.verb == "undo" || a.verb == "redo") {
    if (agv_ || Ended()) {
      *error = agv_ ? "the assign-graph-variables sheet takes no undo" : "the dialog has ended";
      return false;
    }
    std::vector<Action>& from = a.verb == "undo" ? history_ : undone_;
    std::vector<Action>& to = a.verb == "undo" ? undone_ : history_;
    if (from.empty()) {
      *error = a.verb == "undo" ? "nothing to undo" : "nothing to redo";
      return false;
    }
    to.push_back(from.back());
    from.pop_back();
    return Replay(error);
  }
  // NoteAnswer fills answered_ only while this action plays.
  answered_.clear();
  const bool played = Play(a, error);
  std::vector<std::string> answers = std::move(answered_);
  answered_.clear();
  if (!played) return false;
  // What a person did to the sheet; looking (print, help), ending it and the host's own
  // actions are not.
  static const std::set<std::string> kNotKept = {"print", "help", "close", "ok", "paste", "cancel"};
  if (!agv_ && kNotKept.count(a.verb) == 0) {
    // The person's answers are stored as an "answer" action ahead of the action itself, for
    // example "answer OK 值=Salary", so that a replay queues them before the prompt comes. Any new
    // kept action clears the redo list.
    if (!answers.empty()) history_.push_back(Action{a.line, "answer", std::move(answers)});
    history_.push_back(a);
    undone_.clear();
  }
  return true;
}

// The button comes first, then one name=value per field in the map's sorted order, which is the
// shape Play's "answer" parses.
void Session::NoteAnswer(const std::string& button,
                         const std::map<std::string, std::string>& fields) {
  answered_.push_back(button);
  for (const auto& [name, value] : fields) answered_.push_back(name + "=" + value);
}

// Both error slots are cleared first so that only this action's failures are reported. The
// driver's error is checked before the responder's.
bool Session::Play(const Action& a, std::string* error) {
  ui::Driver& d = *driver_;
  d.ClearError();
  ui::ScriptedResponder* responder = desktop_->scripted();
  responder->ClearError();
  bool ok = true;
  const std::string& v = a.verb;
  if (v == "page") {
    ok = d.ActivatePage(a.args[0]);
  } else if (v == "drag") {
    ok = d.Drag(SplitNames(a.args[0]), a.args[1]);
  } else if (v == "rdrag") {
    ok = d.RightDrag(SplitNames(a.args[0]), a.args[1], a.args[2]);
  } else if (v == "menu") {
    // Three arguments name a target, the dragged names and an item; two arguments name a target
    // and an item with no names.
    ok = a.args.size() == 3 ? d.ContextMenu(a.args[0], SplitNames(a.args[1]), a.args[2])
                            : d.ContextMenu(a.args[0], {}, a.args[1]);
  } else if (v == "set") {
    ok = d.Set(a.args[0], a.args[1]);
  } else if (v == "click") {
    ok = d.Click(a.args[0]);
  } else if (v == "answer") {
    std::vector<ui::ScriptedResponder::Queued> answers;
    // An argument without '=' starts a new queued answer, and each name=value argument after it
    // becomes a field of that answer; "OK 值=Salary 类别=When" is one OK answer with two fields.
    for (const std::string& arg : a.args) {
      const auto eq = arg.find('=');
      if (eq == std::string::npos) {
        answers.push_back({arg, {}});
      } else {
        answers.back().fields[arg.substr(0, eq)] = arg.substr(eq + 1);
      }
    }
    if (Ended()) {
      ok = false;
      *error = "the dialog has ended";
      return false;
    }
    for (auto& answer : answers) d.Answer(answer.button, answer.fields);
  } else if (v == "ok") {
    ok = d.Press(ui::kIdButtonOk);
  } else if (v == "paste") {
    ok = d.Press(kIdPaste);
  } else if (v == "cancel") {
    ok = d.Press(ui::kIdButtonCancel);
  } else if (v == "reset") {
    ok = d.Press(kIdReset);
  } else if (v == "help") {
    // The assign-graph-variables sheet has a help button on each page instead of the sheet's.
    ok = agv_ ? d.Click("帮助") : d.Press(ui::kIdButtonHelp);
  } else if (v == "host") {
    // Returns directly, so the driver and responder errors are not consulted.
    return HostAction(a, error);
  } else if (v == "flux") {
    if (Ended()) {
      *error = "the dialog has ended";
      return false;
    }
    if (!Flux(a.args.empty() ? std::string() : a.args[0], error)) return false;
  } else if (v == "print") {
    // The description goes to the error stream, not to the command output.
    err_ << Describe();
  }
  if (!ok) {
    *error = d.error();
    return false;
  }
  if (!responder->error().empty()) {
    *error = responder->error();
    return false;
  }
  return true;
}

std::string Session::Describe() const {
  if (Ended()) return "(the dialog has ended)\n";
  // Otherwise the driver describes what the sheet shows.
  return driver_->Describe();
}

bool Session::SaveSettings(std::string* error) {
  // With no settings file there is nothing to save, and that counts as success.
  if (options_.settingsPath.empty()) return true;
  // Only the changes made since loaded_ are written. Taking a fresh snapshot afterwards means a
  // second save writes only newer changes.
  const SettingsIoResult saved = Settings().SaveChangesToFile(options_.settingsPath, loaded_);
  if (!saved.ok) {
    *error = saved.error;
    return false;
  }
  loaded_ = Settings();
  return true;
}

int NotSaved(const std::string& error, std::ostream& err) {
  err << "warning: the settings are not saved: " << error << "\n";
  return kExitNotSaved;
}

// Failing to open and any failing step both return kExitBadInput before any save, with the
// script's line, as in "error: demo:3: nothing to undo". After the script, a failed save returns
// kExitNotSaved even when a command was printed; otherwise the result is kExitHanded if the dialog
// handed a command and kExitNoCommand if not.
int RunScript(const DialogInfo& dialog, const SessionOptions& options,
              const std::vector<Action>& actions, const std::string& scriptName, std::ostream& out,
              std::ostream& err) {
  Session session(err);
  std::string error;
  if (!session.Open(dialog, options, &error)) {
    err << "error: " << error << "\n";
    return kExitBadInput;
  }
  for (const Action& action : actions) {
    if (!session.Step(action, &error)) {
      err << "error: " << scriptName << ":" << action.line << ": " << error << "\n";
      return kExitBadInput;  // bad input never reaches the settings file
    }
  }
  // A failed save does not withhold the command: the person's work is printed all the same.
  const bool saved = session.SaveSettings(&error);
  if (session.Handed()) out << session.command() << "\n";
  if (!saved) return NotSaved(error, err);
  return session.Handed() ? kExitHanded : kExitNoCommand;
}

}  // namespace kestgagv::session
