/*
 * Keeps a current desktop for each thread and implements its registry of window messages, its list
 * of open sheets and its beep counter. Current returns the desktop a ScopedDesktop installed on
 * this thread, or else a fallback that lasts as long as the thread. ScopedDesktop puts back the
 * previous pointer when it is destroyed, so nested scopes must end in the reverse order of their
 * creation.
 */
#include "platform/desktop.h"

#include <algorithm>

#include "platform/sheet.h"

namespace kestgagv::ui {

namespace {
// Per thread: a host may run each sheet on a thread of its own, with its own desktop.
thread_local Desktop* g_current = nullptr;
}  // namespace

Desktop::Desktop()
    : responder_(std::make_unique<ScriptedResponder>()),
      mainWindow_(std::make_unique<Window>(ControlKind::kWindow, nullptr, 0)) {
  // A new desktop starts with a scripted responder and an unparented main window that is 1280 by
  // 800 pixels.
  mainWindow_->MoveWindow(Rect{0, 0, 1280, 800});
}

Desktop::~Desktop() = default;

Desktop& Desktop::Current() {
  if (g_current == nullptr) {
    // The fallback is built on first use and is separate from any scoped desktop, so messages and
    // beeps registered on it persist from call to call.
    thread_local Desktop fallback;
    return fallback;
  }
  return *g_current;
}

unsigned Desktop::RegisterWindowMessage(std::string_view name) {
  auto it = messages_.find(name);
  if (it != messages_.end()) return it->second;
  // Ids follow the count of names, so the first new name gets 0xC000 and the third gets 0xC002.
  // Names are never removed, so ids never repeat.
  const auto id = static_cast<unsigned>(0xC000 + messages_.size());
  messages_.emplace(std::string(name), id);
  return id;
}

long Desktop::SendMessage(Window& to, unsigned message, long wparam, long lparam) {
  return to.OnMessage(message, wparam, lparam);
}

void Desktop::Broadcast(unsigned message, long wparam, long lparam) {
  // A sheet may close while it answers, so walk a copy.
  const std::vector<PropertySheet*> sheets = sheets_;
  for (PropertySheet* sheet : sheets) {
    // Skips any sheet that an earlier answer removed, so a closed sheet is not called.
    if (std::find(sheets_.begin(), sheets_.end(), sheet) != sheets_.end()) {
      sheet->OnMessage(message, wparam, lparam);
    }
  }
}

void Desktop::AddSheet(PropertySheet* sheet) {
  sheets_.push_back(sheet);
}

void Desktop::RemoveSheet(PropertySheet* sheet) {
  sheets_.erase(std::remove(sheets_.begin(), sheets_.end(), sheet), sheets_.end());
}

void Desktop::Beep() {
  ++beeps_;
  if (onBeep) onBeep();
}

// Captures the old pointer before replacing it, so the destructor can restore it.
ScopedDesktop::ScopedDesktop() : previous_(g_current) {
  g_current = &desktop_;
}
ScopedDesktop::~ScopedDesktop() {
  g_current = previous_;
}

unsigned RegisterWindowMessage(std::string_view name) {
  return Desktop::Current().RegisterWindowMessage(name);
}

}  // namespace kestgagv::ui
