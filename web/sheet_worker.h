// One open sheet of the web host. The library runs a sheet on one thread at a time and a prompt
// waits inside an action for a person's answer, which comes with a later request; so each sheet
// lives on a thread of its own (with its own desktop, services and settings store) and requests
// hand it work and wait until the work is done or a prompt waits for an answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "drawing/pictures.h"
#include "host/registry.h"
#include "platform/prompt.h"
#include "session/session.h"

namespace kestgagv::web {

class SheetWorker {
 public:
  using Clock = std::chrono::steady_clock;

  // `base` is the settings file as read when the sheet opens; `settingsPath` is where a handed
  // command's settings are merged (empty: nowhere). `pictures` draws the charts and keeps the
  // maps' shapes, which a page fetches by number (`"geography": "/api/geography/N"`).
  SheetWorker(const session::DialogInfo& dialog, session::SessionOptions options,
              SettingsStore base, drawing::Pictures& pictures);
  ~SheetWorker();
  SheetWorker(const SheetWorker&) = delete;
  SheetWorker& operator=(const SheetWorker&) = delete;

  // Opens the dialog on the sheet's thread; false with `error` when it cannot be opened.
  bool Start(std::string* error);

  // The outcome of a request: an HTTP status and the sheet's state.
  struct Reply {
    int status = 200;
    nlohmann::json body;
  };
  // Plays a script (the command-line host's actions) and answers once it is done, or a prompt
  // waits for the person.
  Reply Act(const std::string& script);
  // The person's answer to the waiting prompt: a button and the prompt's fields.
  Reply Answer(const std::string& button, const std::map<std::string, std::string>& fields);
  Reply State();

  Clock::time_point lastUsed() const;
  // A page that holds the sheet says so now and then; once it has, its silence for longer than
  // `timeout` means the page is gone.
  void Heartbeat();
  // Whether a page ever said it holds the sheet (a script's sheet never does).
  bool Held() const;
  bool Abandoned(Clock::time_point now, Clock::duration timeout) const;

  // What the responder on the sheet's thread calls: shows the prompt and waits for an answer.
  // Returns the chosen button's label and fields, or nothing when the sheet is closing.
  std::optional<ui::ScriptedResponder::Queued> AskPerson(const ui::Prompt& prompt);

 private:
  void Run(session::DialogInfo dialog);
  // Builds the state on the sheet's thread, after each piece of work.
  nlohmann::json BuildState(session::Session& session);
  Reply Snapshot(int status, const std::string& refusal = {});
  // Waits (lock held) until the work is done or a prompt waits.
  void AwaitSettled(std::unique_lock<std::mutex>& lock);

  session::SessionOptions options_;
  SettingsStore base_;
  const session::DialogInfo* dialog_;  // not owned: the host's table
  drawing::Pictures* pictures_;        // not owned: the server's

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  bool startFailed_ = false;
  std::string startError_;
  bool busy_ = false;     // work is being played
  bool closing_ = false;  // the thread is asked to end
  std::optional<std::string> work_;
  std::string workError_;
  std::optional<ui::Prompt> prompt_;
  std::optional<ui::ScriptedResponder::Queued> answer_;
  nlohmann::json state_;
  bool ended_ = false;
  Clock::time_point lastUsed_ = Clock::now();
  std::optional<Clock::time_point> lastHeartbeat_;
  std::thread thread_;  // last: started once everything above exists
};

}  // namespace kestgagv::web
