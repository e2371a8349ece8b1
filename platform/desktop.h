// The process-wide state of the headless layer: the responder for modal prompts, the open
// sheets, registered window messages and the record of beeps.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompt.h"
#include "platform/window.h"

namespace kestgagv::ui {

class PropertySheet;

class Desktop {
 public:
  Desktop();
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  static Desktop& Current();

  Responder& responder() { return *responder_; }
  // The scripted responder when that is the one installed, else null.
  ScriptedResponder* scripted() { return dynamic_cast<ScriptedResponder*>(responder_.get()); }
  void SetResponder(std::unique_ptr<Responder> responder) { responder_ = std::move(responder); }
  // Installs another responder and hands back the one that was installed.
  std::unique_ptr<Responder> SwapResponder(std::unique_ptr<Responder> responder) {
    std::swap(responder_, responder);
    return responder;
  }

  // The host's main window (a sheet's default parent, the desktop sheets are centred on).
  Window& mainWindow() { return *mainWindow_; }

  // Registered window messages: the same name gives the same number, from 0xC000 up.
  unsigned RegisterWindowMessage(std::string_view name);
  long SendMessage(Window& to, unsigned message, long wparam = 0, long lparam = 0);
  // Sends to every open sheet, in the order they opened.
  void Broadcast(unsigned message, long wparam = 0, long lparam = 0);

  void AddSheet(PropertySheet* sheet);
  void RemoveSheet(PropertySheet* sheet);
  const std::vector<PropertySheet*>& openSheets() const { return sheets_; }

  void Beep();
  int beepCount() const { return beeps_; }
  std::function<void()> onBeep;

 private:
  friend class ScopedDesktop;
  std::unique_ptr<Responder> responder_;
  std::unique_ptr<Window> mainWindow_;
  std::map<std::string, unsigned, std::less<>> messages_;
  std::vector<PropertySheet*> sheets_;  // not owned
  int beeps_ = 0;
};

// Installs a fresh desktop (with a scripted responder) for its lifetime.
class ScopedDesktop {
 public:
  ScopedDesktop();
  ~ScopedDesktop();
  ScopedDesktop(const ScopedDesktop&) = delete;
  ScopedDesktop& operator=(const ScopedDesktop&) = delete;
  Desktop& operator*() { return desktop_; }
  Desktop* operator->() { return &desktop_; }

 private:
  Desktop desktop_;
  Desktop* previous_;
};

unsigned RegisterWindowMessage(std::string_view name);

}  // namespace kestgagv::ui
