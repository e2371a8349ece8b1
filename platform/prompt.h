// Modal prompts: message boxes, the library's own small modal dialogs, context menus and file
// dialogs are all answered by one injectable responder. The scripted responder answers from a
// queue (else with the prompt's default) and records every prompt it saw.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace kestgagv::ui {

enum class PromptKind { kMessageBox, kDialog, kMenu, kFileOpen };
enum class Icon { kNone, kInformation, kWarning, kError, kQuestion };

struct Prompt {
  PromptKind kind = PromptKind::kMessageBox;
  std::string caption;
  std::string text;
  Icon icon = Icon::kNone;
  // Button labels (menu items for menus); an empty label stands for a separator.
  std::vector<std::string> buttons;
  // Which buttons can be chosen (all when empty).
  std::vector<bool> enabled;
  // Answer taken when nothing is queued; -1 dismisses (menus).
  int defaultButton = 0;
  // Named fields a dialog shows; a responder may change them before it answers.
  std::map<std::string, std::string> fields;
  // What a person reads beside a field (its name when absent), in the order shown.
  std::vector<std::pair<std::string, std::string>> fieldLabels;
  // A list of rows in columns: one column is edited in place ("label1".."labelN", by the rows'
  // opening numbers) and the rows may be dragged into a new order ("order", e.g. "2,1").
  struct Table {
    std::string label;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    int editableColumn = 0;
  };
  std::optional<Table> table;
  // A picture shown beside the text (a resource number; 0 for none).
  int picture = 0;
  // A file prompt's choice of types: what a person reads, and the pattern ("*.clo").
  std::vector<std::pair<std::string, std::string>> fileTypes;
  // A button that shows help and keeps the prompt open (-1: none); `onHelp` shows it.
  int helpButton = -1;
  std::function<void()> onHelp;
};

struct PromptRecord {
  Prompt prompt;
  int answer = -1;
  std::string answerLabel;
};

class Responder {
 public:
  virtual ~Responder() = default;
  // Returns the chosen button's index, or -1 when the prompt is dismissed.
  virtual int Answer(Prompt& prompt) = 0;
};

// Label comparison as a person reads it: ASCII case ignored, and the mnemonic marker ("(&P)"
// or "&") and a trailing colon left out.
std::string PlainLabel(std::string_view label);
bool LabelMatches(std::string_view label, std::string_view wanted);

class ScriptedResponder : public Responder {
 public:
  struct Queued {
    std::string button;
    std::map<std::string, std::string> fields;
  };

  void Queue(Queued answer) { queue_.push_back(std::move(answer)); }
  void Queue(std::string button) { queue_.push_back(Queued{std::move(button), {}}); }
  // An answer for the very next prompt, ahead of anything queued (menus a gesture opens).
  void QueueFirst(std::string button) { queue_.push_front(Queued{std::move(button), {}}); }
  void ClearQueue() { queue_.clear(); }
  std::size_t Pending() const { return queue_.size(); }

  int Answer(Prompt& prompt) override;

  const std::vector<PromptRecord>& records() const { return records_; }
  void ClearRecords() { records_.clear(); }
  // Set when a queued answer named no choosable button of its prompt.
  const std::string& error() const { return error_; }
  void ClearError() { error_.clear(); }
  // Called with each record as it is made (the command-line host reports prompts this way).
  std::function<void(const PromptRecord&)> onRecord;

 private:
  std::deque<Queued> queue_;
  std::vector<PromptRecord> records_;
  std::string error_;
};

// While it lives, prompts are not shown: each is kept and answered with its default, and the
// responder that was installed comes back afterwards.
class ScopedPromptCapture {
 public:
  ScopedPromptCapture();
  ~ScopedPromptCapture();
  ScopedPromptCapture(const ScopedPromptCapture&) = delete;
  ScopedPromptCapture& operator=(const ScopedPromptCapture&) = delete;

  const std::vector<Prompt>& prompts() const { return prompts_; }

 private:
  std::vector<Prompt> prompts_;
  std::unique_ptr<Responder> previous_;
};

// Standard message boxes.
enum MessageBoxType : unsigned {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbTaskModal = 0x2000,
};
enum DialogResult : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// Shows a message box through the desktop's responder; returns kIdOk, kIdCancel, kIdYes, kIdNo.
int MessageBox(Window* owner, std::string_view text, std::string_view caption, unsigned type);

// A modal dialog of the library's own: buttons with their results; answers the result of the
// chosen button (the default one when dismissed) and hands back the fields.
int RunModalPrompt(Prompt& prompt, const std::vector<int>& results);

}  // namespace kestgagv::ui
