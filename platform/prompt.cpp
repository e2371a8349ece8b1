/*
 * Turns dialog labels into plain names so that script answers can match buttons, and answers
 * prompts from a queue of scripted choices, recording each prompt. ScopedPromptCapture installs a
 * responder for its lifetime that only collects prompts, and restores the previous responder
 * afterwards. MessageBox turns type flags into a prompt's icon and buttons; RunModalPrompt asks
 * the responder, handles Help, and maps the chosen button index to a result id.
 */
#include "platform/prompt.h"

#include "host/text.h"
#include "platform/desktop.h"

namespace kestgagv::ui {

// Examples: "Find in(&I):" loses "(&I)" and then ":" to give "Find in"; "&Open..." gives "Open";
// "a&&b" gives "a&b".
std::string PlainLabel(std::string_view label) {
  std::string out(label);
  // "(&P)" as a whole, then a lone "&" marker.
  const auto open = out.find("(&");
  if (open != std::string::npos && open + 3 < out.size() + 1) {
    const auto close = out.find(')', open);
    // Only a short mnemonic like "(&P)" is erased; longer text in brackets stays.
    if (close != std::string::npos && close <= open + 3) out.erase(open, close - open + 1);
  }
  std::string stripped;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '&' && i + 1 < out.size() && out[i + 1] != '&') continue;
    stripped += out[i];
  }
  // Trailing blanks, "..." and colons (ASCII or full width) are no part of the name.
  auto endsWith = [&](std::string_view tail) {
    return stripped.size() >= tail.size() &&
           stripped.compare(stripped.size() - tail.size(), tail.size(), tail) == 0;
  };
  bool changed = true;
  // Repeats until nothing changes, so stacked tails drop in turn: "Save as... :" loses ":", then "
  // ", then "...".
  while (changed && !stripped.empty()) {
    changed = false;
    for (std::string_view tail : {std::string_view(":"), std::string_view("\xEF\xBC\x9A"),
                                  std::string_view("..."), std::string_view(" ")}) {
      if (endsWith(tail)) {
        stripped.erase(stripped.size() - tail.size());
        changed = true;
      }
    }
  }
  while (!stripped.empty() && stripped.front() == ' ') stripped.erase(0, 1);
  return stripped;
}

bool LabelMatches(std::string_view label, std::string_view wanted) {
  // Either the plain forms match or the raw labels match, ignoring case in both.
  if (EqualsNoCase(PlainLabel(label), PlainLabel(wanted)) || EqualsNoCase(label, wanted)) {
    return true;
  }
  // Scripts name a dialog's standard buttons in either language.
  static constexpr std::pair<std::string_view, std::string_view> kSame[] = {
      {"OK", "确定"}, {"Cancel", "取消"}, {"Help", "帮助"}};
  const std::string plain = PlainLabel(label), other = PlainLabel(wanted);
  // The pairs match in both directions, e.g. a button labelled "确定" and a wanted "ok".
  for (const auto& [english, chinese] : kSame) {
    if ((EqualsNoCase(plain, english) && other == chinese) ||
        (plain == chinese && EqualsNoCase(other, english))) {
      return true;
    }
  }
  return false;
}

int ScriptedResponder::Answer(Prompt& prompt) {
  // With nothing queued, the prompt takes its default and no error is set.
  int answer = prompt.defaultButton;
  if (!queue_.empty()) {
    Queued queued = std::move(queue_.front());
    queue_.pop_front();
    // No button named: the prompt closed without a choice (a menu dismissed), as its default.
    answer = queued.button.empty() ? prompt.defaultButton : -2;
    for (std::size_t i = 0; i < prompt.buttons.size() && answer == -2; ++i) {
      // An empty enabled list means every button can be chosen; separators (empty labels) are
      // never matched.
      const bool choosable = prompt.enabled.empty() || prompt.enabled[i];
      if (!prompt.buttons[i].empty() && choosable &&
          LabelMatches(prompt.buttons[i], queued.button)) {
        answer = static_cast<int>(i);
        break;
      }
    }
    if (answer == -2) {
      // Only the first unmatched answer is kept as the error; the queued entry is consumed either
      // way.
      if (error_.empty()) {
        error_ = "answer \"" + queued.button + "\" names no button of \"" + prompt.caption + "\"";
      }
      answer = prompt.defaultButton;
    } else {
      // Fields are copied only when a button matched.
      for (auto& [name, value] : queued.fields) prompt.fields[name] = value;
    }
  }
  // The label is empty when the answer is out of range, such as a dismissed menu.
  PromptRecord record{prompt, answer,
                      answer >= 0 && answer < static_cast<int>(prompt.buttons.size())
                          ? prompt.buttons[answer]
                          : std::string()};
  records_.push_back(record);
  if (onRecord) onRecord(records_.back());
  return answer;
}

namespace {
// It always answers with the default, so captured prompts follow their default path.
class CapturingResponder : public Responder {
 public:
  explicit CapturingResponder(std::vector<Prompt>* prompts) : prompts_(prompts) {}
  int Answer(Prompt& prompt) override {
    prompts_->push_back(prompt);
    return prompt.defaultButton;
  }

 private:
  std::vector<Prompt>* prompts_;  // not owned: the capture's
};
}  // namespace

// Captures nest in stack order: each destructor puts back the responder that its constructor
// replaced.
ScopedPromptCapture::ScopedPromptCapture()
    : previous_(Desktop::Current().SwapResponder(std::make_unique<CapturingResponder>(&prompts_))) {
}

ScopedPromptCapture::~ScopedPromptCapture() {
  Desktop::Current().SwapResponder(std::move(previous_));
}

int MessageBox(Window*, std::string_view text, std::string_view caption, unsigned type) {
  Prompt prompt;
  prompt.kind = PromptKind::kMessageBox;
  prompt.caption = caption;
  prompt.text = text;
  // The icon is in the high nibble and the button set in the low nibble; any other button value
  // gives OK only.
  switch (type & 0xF0) {
    case kMbIconError:
      prompt.icon = Icon::kError;
      break;
    case kMbIconQuestion:
      prompt.icon = Icon::kQuestion;
      break;
    case kMbIconWarning:
      prompt.icon = Icon::kWarning;
      break;
    case kMbIconInformation:
      prompt.icon = Icon::kInformation;
      break;
    default:
      prompt.icon = Icon::kNone;
  }
  std::vector<int> results;
  switch (type & 0xF) {
    case kMbOkCancel:
      prompt.buttons = {"OK", "Cancel"};
      results = {kIdOk, kIdCancel};
      break;
    case kMbYesNoCancel:
      prompt.buttons = {"Yes", "No", "Cancel"};
      results = {kIdYes, kIdNo, kIdCancel};
      break;
    case kMbYesNo:
      prompt.buttons = {"Yes", "No"};
      results = {kIdYes, kIdNo};
      break;
    default:
      prompt.buttons = {"OK"};
      results = {kIdOk};
  }
  return RunModalPrompt(prompt, results);
}

int RunModalPrompt(Prompt& prompt, const std::vector<int>& results) {
  int index = Desktop::Current().responder().Answer(prompt);
  // Help leaves the dialog open: the person reads it and answers again.
  while (index >= 0 && index == prompt.helpButton) {
    if (prompt.onHelp) prompt.onHelp();
    index = Desktop::Current().responder().Answer(prompt);
  }
  // An out-of-range index falls back to the default; if that is also out of range, the last result
  // is used (OK/Cancel gives Cancel), or 0 when there are no results.
  if (index < 0 || index >= static_cast<int>(results.size())) index = prompt.defaultButton;
  if (index < 0 || index >= static_cast<int>(results.size()))
    return results.empty() ? 0 : results.back();
  return results[index];
}

}  // namespace kestgagv::ui
