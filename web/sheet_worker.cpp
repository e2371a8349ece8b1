#include "web/sheet_worker.h"

#include <map>
#include <mutex>
#include <sstream>

#include "drawing/pictures.h"
#include "host/services.h"
#include "platform/desktop.h"
#include "platform/driver.h"
#include "sheet/create_dialog.h"
#include "syntaxcheck/command_reader.h"
#include "web/view_json.h"

namespace kestgagv::web {

namespace {

using nlohmann::json;

// How long a request waits for its work before it answers with the sheet still busy.
constexpr auto kSettleTimeout = std::chrono::seconds(30);

// A refusal as the page shows it: one that quotes a long input (a name of 60 000 characters)
// quotes its beginning, never all of it again.
std::string Shortened(const std::string& text) {
  constexpr std::size_t kMost = 400;
  if (text.size() <= kMost) return text;
  std::size_t cut = kMost;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "… (" + std::to_string(text.size()) + " bytes)";
}

// Answers from the queue when a script queued answers (`answer ...`), else asks the person.
class PersonResponder : public ui::ScriptedResponder {
 public:
  PersonResponder(SheetWorker* worker, session::Session* session)
      : worker_(worker), session_(session) {}
  int Answer(ui::Prompt& prompt) override {
    if (Pending() == 0) {
      auto answer = worker_->AskPerson(prompt);
      // A menu the person closed without choosing (Escape, a click beside it): kept with the
      // action, so that an undo or a reload replays it closed, not open again.
      if (answer && answer->button.empty()) {
        session_->NoteAnswer("", {});
        return prompt.defaultButton;
      }
      if (answer) {
        session_->NoteAnswer(answer->button, answer->fields);
        Queue(std::move(*answer));
      }
    }
    return ScriptedResponder::Answer(prompt);  // nothing queued (closing): the default
  }

 private:
  SheetWorker* worker_;        // not owned: the worker outlives its thread's desktop
  session::Session* session_;  // not owned: the thread's, which outlives its desktop's use
};

// Verbs a browser may not send: they read files of the server's choosing by name or act as the
// chart's host, which only the command line does.
bool AllowedInBrowser(const session::Action& a, std::string* error) {
  if (a.verb == "flux" && !a.args.empty()) {
    *error = "flux takes no file here";
    return false;
  }
  if (a.verb == "host" || a.verb == "print") {
    *error = a.verb + " is not offered here";
    return false;
  }
  return true;
}

}  // namespace

SheetWorker::SheetWorker(const session::DialogInfo& dialog, session::SessionOptions options,
                         SettingsStore base, drawing::Pictures& pictures)
    : options_(std::move(options)), base_(std::move(base)), dialog_(&dialog), pictures_(&pictures) {
  options_.settings = &base_;
}

SheetWorker::~SheetWorker() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool SheetWorker::Start(std::string* error) {
  thread_ = std::thread([this] { Run(*dialog_); });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return started_; });
  if (startFailed_) *error = startError_;
  return !startFailed_;
}

void SheetWorker::Run(session::DialogInfo dialog) {
  std::ostringstream reports;  // prompts are answered by the person; nothing to report
  auto session = std::make_unique<session::Session>(reports);
  ui::Desktop::Current().SetResponder(std::make_unique<PersonResponder>(this, session.get()));
  std::string error;
  const bool opened = session->Open(dialog, options_, &error);
  {
    std::lock_guard lock(mutex_);
    started_ = true;
    startFailed_ = !opened;
    startError_ = error;
    if (opened) state_ = BuildState(*session);
    ended_ = opened && state_["ended"].get<bool>();
  }
  changed_.notify_all();
  bool saved = false;
  while (opened) {
    std::string script;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return work_.has_value() || closing_; });
      if (closing_) break;
      script = std::move(*work_);
      work_.reset();
    }
    std::string failure;
    const session::ScriptResult parsed = session::ParseScript(script, "browser");
    if (!parsed.ok) failure = parsed.error;
    for (const session::Action& a : parsed.actions) {
      if (!failure.empty()) break;
      std::string why;
      if (!session::CheckAction(a, &why) || !AllowedInBrowser(a, &why) || !session->Step(a, &why)) {
        failure = "browser:" + std::to_string(a.line) + ": " + why;
      }
    }
    // A handed command remembers the sheet's settings: merged into the shared file under its
    // lock, so that other open sheets' saves are kept.
    if (session->Handed() && !saved && !options_.settingsPath.empty()) {
      saved = true;
      const SettingsIoResult result = Settings().SaveChangesToFile(options_.settingsPath, base_);
      if (!result.ok) failure = result.error;
    }
    json state = BuildState(*session);
    {
      std::lock_guard lock(mutex_);
      state_ = std::move(state);
      ended_ = state_["ended"].get<bool>();
      workError_ = failure;
      busy_ = false;
    }
    changed_.notify_all();
  }
  // The session's windows and desktop belong to this thread.
  session.reset();
}

namespace {

// The chart the previewed command draws, from its text alone: its Vega-Lite JSON and its notes,
// or why there is none.
json ChartJson(const CtCreateDialog::SyntaxPreview& preview, session::Session& session,
               const std::string& geosetsPath, drawing::Pictures& pictures) {
  // What OK would say instead of handing a command over: the chart area says it too.
  if (!preview.ok) return {{"error", preview.text}};
  const Command command = ReadCommand(preview.text);
  // Only the variables the command names: from an engine, only they travel.
  const drawing::Source source{session.engine(), geosetsPath,
                               [&](const std::vector<std::string>& columns, std::string* why) {
                                 return session.CasesFor(columns, why);
                               }};
  // The shapes go by address: the page fetches them once and supplies the dataset.
  drawing::Options options;
  options.inlineGeography = false;
  const drawing::Picture picture = pictures.Draw(command, source, options);
  if (!picture.ok) return {{"error", picture.error}};
  json chart = {{"spec", picture.spec}, {"notes", picture.notes}};
  // An approximation asked for is said beside the chart, as on the command line.
  if (session.engine().approximate && !picture.computed.empty()) {
    chart["notes"].push_back(picture.computed);
  }
  if (command.kind == Command::Kind::kMap) {
    chart["geography"] = "/api/geography/" + std::to_string(picture.geography);
  }
  return chart;
}

}  // namespace

json SheetWorker::BuildState(session::Session& session) {
  json state;
  state["dialog"] = dialog_->name;
  state["ended"] = session.Ended();
  state["command"] = session.Handed() ? json(session.command()) : json(nullptr);
  // The sheet as its opening and the person's actions: a reload, or "edit again", replays them.
  json history = json::array();
  for (const session::Action& a : session.history()) history.push_back(session::ActionText(a));
  state["history"] = std::move(history);
  state["canUndo"] = session.CanUndo();
  state["canRedo"] = session.CanRedo();
  if (session.Ended() || session.driver() == nullptr) {
    state["view"] = nullptr;
    state["preview"] = nullptr;
    // The chart stays with the command handed over.
    state["chart"] = session.Handed() ? ChartJson({true, session.command()}, session,
                                                  options_.geosetsPath, *pictures_)
                                      : nullptr;
    return state;
  }
  state["view"] = ViewJson(session.driver()->View());
  // The last help asked for, numbered so that the page shows each request once.
  const auto& help = session.helpRequests();
  state["help"] =
      help.empty()
          ? json(nullptr)
          : json{{"seq", help.size()}, {"file", help.back().path}, {"topic", help.back().topic}};
  if (CtCreateDialog* dialog = session.dialog()) {
    const CtCreateDialog::SyntaxPreview preview = dialog->PreviewSyntax();
    state["preview"] = {{"ok", preview.ok}, {"text", preview.text}};
    state["chart"] = ChartJson(preview, session, options_.geosetsPath, *pictures_);
  } else {
    state["preview"] = nullptr;
    state["chart"] = nullptr;
  }
  return state;
}

SheetWorker::Reply SheetWorker::Snapshot(int status, const std::string& refusal) {
  Reply reply{status, state_};
  reply.body["busy"] = busy_;
  // A refused request says why without touching what the last work reported.
  reply.body["error"] = Shortened(refusal.empty() ? workError_ : refusal);
  reply.body["prompt"] = prompt_ ? PromptJson(*prompt_) : json(nullptr);
  return reply;
}

void SheetWorker::AwaitSettled(std::unique_lock<std::mutex>& lock) {
  changed_.wait_for(lock, kSettleTimeout, [&] { return !busy_ || prompt_.has_value(); });
}

SheetWorker::Reply SheetWorker::Act(const std::string& script) {
  std::unique_lock lock(mutex_);
  lastUsed_ = Clock::now();
  // Work goes one piece at a time; a prompt raised meanwhile must be answered first.
  changed_.wait(lock, [&] { return !busy_ || closing_ || prompt_.has_value(); });
  if (prompt_) {
    return Snapshot(409, "a prompt waits for an answer");
  }
  if (ended_ || closing_) {
    return Snapshot(409, "the sheet has ended");
  }
  busy_ = true;
  work_ = script;
  workError_.clear();
  changed_.notify_all();
  AwaitSettled(lock);
  if (busy_ && !prompt_) return Snapshot(202);
  return Snapshot(workError_.empty() ? 200 : 422);
}

SheetWorker::Reply SheetWorker::Answer(const std::string& button,
                                       const std::map<std::string, std::string>& fields) {
  std::unique_lock lock(mutex_);
  lastUsed_ = Clock::now();
  if (!prompt_) {
    return Snapshot(409, "no prompt waits for an answer");
  }
  bool known = button.empty() && prompt_->kind == ui::PromptKind::kMenu;
  for (std::size_t i = 0; i < prompt_->buttons.size(); ++i) {
    const bool enabled = prompt_->enabled.empty() || prompt_->enabled[i];
    if (enabled && !prompt_->buttons[i].empty() && ui::LabelMatches(prompt_->buttons[i], button)) {
      known = true;
    }
  }
  if (!known) {
    return Snapshot(400, "\"" + button + "\" is no button of the prompt");
  }
  answer_ = ui::ScriptedResponder::Queued{button, fields};
  prompt_.reset();
  changed_.notify_all();
  AwaitSettled(lock);
  if (busy_ && !prompt_) return Snapshot(202);
  return Snapshot(workError_.empty() ? 200 : 422);
}

SheetWorker::Reply SheetWorker::State() {
  std::lock_guard lock(mutex_);
  lastUsed_ = Clock::now();
  return Snapshot(200);
}

std::optional<ui::ScriptedResponder::Queued> SheetWorker::AskPerson(const ui::Prompt& prompt) {
  std::unique_lock lock(mutex_);
  if (closing_) return std::nullopt;
  prompt_ = prompt;
  answer_.reset();
  changed_.notify_all();
  changed_.wait(lock, [&] { return answer_.has_value() || closing_; });
  prompt_.reset();
  if (!answer_) return std::nullopt;
  auto answer = std::move(answer_);
  answer_.reset();
  return answer;
}

SheetWorker::Clock::time_point SheetWorker::lastUsed() const {
  std::lock_guard lock(mutex_);
  return lastUsed_;
}

void SheetWorker::Heartbeat() {
  std::lock_guard lock(mutex_);
  lastHeartbeat_ = Clock::now();
}

bool SheetWorker::Held() const {
  std::lock_guard lock(mutex_);
  return lastHeartbeat_.has_value();
}

bool SheetWorker::Abandoned(Clock::time_point now, Clock::duration timeout) const {
  std::lock_guard lock(mutex_);
  return lastHeartbeat_ && now - *lastHeartbeat_ > timeout;
}

}  // namespace kestgagv::web
