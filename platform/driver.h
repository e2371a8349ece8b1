// The driver acts as a person on an open sheet: activates pages, drags variables onto targets,
// chooses from menus, sets controls, presses buttons and answers prompts. Tests and the
// command-line host's scripts both use it. After the first failure every further step does
// nothing, so a script reports its first mistake only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dragdrop.h"
#include "platform/prompt.h"
#include "platform/sheet.h"

namespace kestgagv::ui {

// Sheets with drop targets let the driver reach their drag-and-drop handler.
class DragDropSheet {
 public:
  virtual ~DragDropSheet() = default;
  virtual KestUIDragDropHandler* dragDropHandler() const = 0;
};

// What a front end draws of a sheet: its tabs and buttons, and every control of the active page
// and of the sheet itself, with its place in pixels and its state.
struct ControlView {
  std::string name;  // what a script calls it; empty for plain texts
  ControlKind kind = ControlKind::kStatic;
  int id = 0;
  std::string text;   // the label, or what a field holds
  std::string state;  // as `print` shows it
  Rect rect;          // pixels, in the page (sheet-level windows: in the sheet)
  bool sheetLevel = false;
  bool enabled = true;
  std::string whyDisabled;  // when disabled: why, in words a person reads
  int check = 0;
  // Lists, drop-downs and drop targets: what they show, and the names a drag names them by.
  std::vector<std::string> items;
  std::vector<std::string> keys;
  std::vector<std::string> marks;  // a variable's type mark per item ("S", "C", "B")
  std::vector<int> selected;
  bool dropWindow = false;
  bool refusesDrops = false;
  bool focused = false;  // the control the dialog put the keyboard focus on
  // Sliders and spins: their position and range; measure fields: their unit ("in").
  int position = 0, rangeMin = 0, rangeMax = 0;
  int divisor = 1;    // a slider's position over this is the value it stands for
  std::string label;  // the label a person reads for it, where it has one (name may be a script's)
  std::string unit;
  std::string refusal;  // a field taking a whole-number range: what it says of anything else
};

struct ButtonView {
  int id = 0;
  std::string label;
  bool enabled = true;
};

struct SheetView {
  std::string caption;
  std::vector<std::string> tabs;
  int active = -1;
  Rect page;                          // where the pages stand in the sheet
  std::vector<ControlView> controls;  // visible ones, in tab order
  std::vector<ButtonView> buttons;
};

class Driver {
 public:
  explicit Driver(PropertySheet& sheet);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  void ClearError() { error_.clear(); }

  // Page by 1-based tab position or by its title.
  bool ActivatePage(int position);
  bool ActivatePage(std::string_view titleOrPosition);
  // Drags the named variables from wherever they stand on the active page onto the target.
  bool Drag(const std::vector<std::string>& names, std::string_view target,
            MouseButton button = MouseButton::kLeft);
  // Right-button drag, then `item` is chosen from the drop menu (empty: the responder chooses).
  bool RightDrag(const std::vector<std::string>& names, std::string_view target,
                 std::string_view item);
  // Right-click on a list or target (with `names` selected in a list), then choose `item`
  // (empty: the responder chooses).
  bool ContextMenu(std::string_view where, const std::vector<std::string>& names,
                   std::string_view item);
  bool Set(std::string_view control, std::string_view value);
  bool Click(std::string_view control);
  // Queues answers for the next prompts, in order.
  void Answer(std::string button, std::map<std::string, std::string> fields = {});
  // The sheet's buttons: 1 OK, 2 Cancel, 9 Help, or the ids a sheet adds.
  bool Press(int buttonId);
  // What the control shows, or nothing when there is no such control.
  std::optional<std::string> Read(std::string_view control);

  // The control a person would mean by that name on the active page (or the sheet's buttons).
  Window* FindControl(std::string_view name, std::string* why = nullptr) const;
  // The active page as text: tabs, then every visible control with its state.
  std::string Describe() const;
  SheetView View() const;
  // Names a script may use for the active page's controls, in page order.
  std::vector<std::pair<std::string, Window*>> ControlNames() const;

 private:
  bool Fail(std::string message);
  bool Ready();
  // A person who touches another control (or presses a sheet button) leaves the edit field they
  // were in; its page hears kNotifyKillFocus.
  void Touch(Window* next);
  DropWindow* FindDropWindow(std::string_view name);
  KestUIDragDropHandler* handler() const;
  ScriptedResponder* responder();

  PropertySheet& sheet_;
  std::string error_;
  PropertyPage* focusPage_ = nullptr;  // not owned: pages live as long as the sheet
  int focusId_ = 0;
};

}  // namespace kestgagv::ui
