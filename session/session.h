// One run of a dialog in the command-line host: services, dataset, settings, the dialog, and
// the script played through the driver.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agv/agv_dialog.h"
#include "core/create_data.h"
#include "host/procedure.h"
#include "host/services.h"
#include "platform/desktop.h"
#include "platform/driver.h"
#include "session/script.h"
#include "sheet/create_dialog.h"
#include "sources/dataset.h"
#include "sources/engine.h"

namespace kestgagv::session {

class LiveChart;

// Further chart definitions for a dialog that takes several (the multiple-themes map), made like
// the first and kept as long as the dialog.
using MoreDefinitions = std::function<CtCreateData*()>;
using DialogFactory =
    std::function<std::unique_ptr<CtCreateDialog>(CtCreateData*, const MoreDefinitions&)>;

struct DialogInfo {
  std::string name;
  int captionId;
  DialogFactory make;
  std::string demoScript;
};

const std::vector<DialogInfo>& Dialogs();
const DialogInfo* FindDialog(const std::string& name);

// kExitNotSaved: the dialog's outcome stands (its command printed), but its settings could not
// be saved.
enum ExitCode : int { kExitHanded = 0, kExitNoCommand = 1, kExitBadInput = 2, kExitNotSaved = 3 };

// A help file and topic the dialog asked the host to show.
struct HelpRequest {
  std::string path;
  long topic = 0;
};

struct SessionOptions {
  std::string dataPath;         // empty: the bundled sample (or the engine's table)
  sources::EngineTable engine;  // the cases in a database engine instead of a file
  std::string settingsPath;     // empty: settings live in memory only
  std::string scratchDir;
  std::string geosetsPath;  // empty: the bundled catalogue
  // Settings to start from instead of reading settingsPath (a host that reads the file itself).
  const SettingsStore* settings = nullptr;
};

class Session {
 public:
  // `err` receives the reports of prompts, beeps and help requests.
  explicit Session(std::ostream& err);
  ~Session();

  // Loads the settings and the dataset and opens the dialog; false with `error` set on bad input.
  bool Open(const DialogInfo& dialog, const SessionOptions& options, std::string* error);
  // Plays one action; false with `error` ("what") when the action is bad.
  bool Step(const Action& action, std::string* error);
  // Opens the assign-graph-variables sheet over the chart of a chart file.
  bool OpenAgv(const SessionOptions& options, const std::string& chartText,
               const std::string& chartPath, std::string* error);
  std::string ChartJson() const;
  void CloseAgv();
  bool Handed() const { return host_.handCount > 0; }
  const std::string& command() const { return host_.syntax; }
  bool Ended() const { return agv_ ? !agv_->IsOpen() : (!dialog_ || !dialog_->IsOpen()); }
  std::string Describe() const;
  // The person's actions that made the sheet what it is, in order: the dialog is deterministic,
  // so a sheet is its opening and these (what `undo` takes back and a reload replays).
  const std::vector<Action>& history() const { return history_; }
  bool CanUndo() const { return !history_.empty(); }
  // A prompt's answer a person gave while an action ran (not one a script queued): kept in the
  // history before the action, so that a replay answers it alike.
  void NoteAnswer(const std::string& button, const std::map<std::string, std::string>& fields);
  bool CanRedo() const { return !undone_.empty(); }
  bool SaveSettings(std::string* error);
  // The open dialog and its driver, for tools that pick actions from what the sheet shows;
  // null before Open.
  ui::Driver* driver() const { return driver_.get(); }
  CtCreateDialog* dialog() const { return dialog_.get(); }
  const MemoryDictionary& dictionary() const { return dictionary_; }
  // Every help the dialog asked the host to show, in order.
  const std::vector<HelpRequest>& helpRequests() const { return helpRequests_; }
  // The dataset's cases, for drawing the chart; null when the dataset has none.
  const data::CaseStore* cases() const { return cases_.get(); }
  // The cases of these variables, for drawing a chart: the dataset's own, or, from an engine,
  // those of its table fetched for them (kept until other variables are asked for). Null with
  // `error` set when there are none.
  const data::CaseStore* CasesFor(const std::vector<std::string>& variables, std::string* error);
  // The table in an engine the session reads, when it reads one.
  const sources::EngineTable& engine() const { return options_.engine; }

 private:
  bool LoadHost(const SessionOptions& options, std::string* error);
  bool Flux(const std::string& path, std::string* error);
  bool HostAction(const Action& action, std::string* error);
  bool Play(const Action& action, std::string* error);
  // Opens the dialog again as it was opened and replays `history_`, saying nothing.
  bool Replay(std::string* error);
  bool CreateDialog(std::string* error);

  std::ostream& err_;
  ui::ScopedDesktop desktop_;
  ScopedHostServices services_;
  SessionOptions options_;
  // The settings as this run loaded them: a save writes only what the run changed since, into
  // the file as it stands then, so that runs saving at once keep each other's changes.
  SettingsStore loaded_;
  MemoryDictionary dictionary_;
  std::shared_ptr<const data::CaseStore> cases_;  // a file's shared with other sessions
  std::vector<std::string> casesFor_;             // the variables cases_ holds, from an engine
  bool reloaded_ = false;                         // cases_ holds a reloaded file whole
  std::unique_ptr<CtCreateData> data_;
  std::vector<std::unique_ptr<CtCreateData>> moreData_;  // a multi-definition dialog's others
  RecordingProcedureDialog host_;
  std::unique_ptr<CtCreateDialog> dialog_;
  std::unique_ptr<LiveChart> chart_;
  std::unique_ptr<CtAGVDialog> agv_;
  std::unique_ptr<ui::Driver> driver_;
  std::vector<HelpRequest> helpRequests_;
  const DialogInfo* info_ = nullptr;
  SettingsStore opened_;  // the settings as the dialog found them
  std::vector<Action> history_, undone_;
  std::vector<std::string> answered_;  // the person's answers during the action that runs
  bool quiet_ = false;                 // replaying: prompts and beeps were reported the first time
};

// Says on `err` that the settings could not be saved, and why; the exit status that says it.
int NotSaved(const std::string& error, std::ostream& err);

// Plays a whole script and returns the exit status; the command goes to `out`.
int RunScript(const DialogInfo& dialog, const SessionOptions& options,
              const std::vector<Action>& actions, const std::string& scriptName, std::ostream& out,
              std::ostream& err);

std::string DefaultSettingsPath();
std::string DefaultScratchDir();

// The cases of `variables` a chart draws from, read as a session reads them: a file's columns
// (shared by every session of the process), an engine table's fetched for them, or the bundled
// sample's. Null with `error` set.
std::shared_ptr<const data::CaseStore> ChartCases(const SessionOptions& options,
                                                  const std::vector<std::string>& variables,
                                                  std::string* error);

}  // namespace kestgagv::session
