// The headless window layer: windows with a control id, a parent and children, a text, visible
// and enabled states and a rectangle in pixels. It is the library's only view of a windowing
// toolkit; nothing is drawn, but everything a person could see or do is there to read and drive.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestgagv::ui {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  Point TopLeft() const { return {left, top}; }
  Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  static Rect FromSize(int x, int y, int cx, int cy) { return {x, y, x + cx, y + cy}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Dialog units are a fixed fraction of the dialog font: 6 x 12 pixels per base unit, so one
// horizontal unit is 6/4 pixels and one vertical unit 12/8 pixels (truncated toward zero).
int DialogUnitsToPixelsX(int du);
int DialogUnitsToPixelsY(int du);
Rect DialogUnitsToPixels(const Rect& du);

// The message a window sends its parent when it is destroyed (wparam kParentNotifyDestroy,
// lparam the window).
inline constexpr unsigned kMsgParentNotify = 0x0210;
inline constexpr long kParentNotifyDestroy = 2;

enum class ControlKind {
  kWindow,
  kSheet,
  kPage,
  kStatic,
  kGroupBox,
  kPushButton,
  kCheckBox,
  kRadioButton,
  kPictureButton,
  kPictureRadio,
  kPicture,
  kEdit,
  kComboBox,
  kDropDownList,
  kImageDropDown,
  kListBox,
  kCheckListBox,
  kSlider,
  kSpin,
  kMeasure,
  kDropTarget,
};

const char* KindName(ControlKind kind);

// Control notification codes sent to the parent (the Parts add their own, e.g. 0x403).
enum Notify : int {
  kNotifyClicked = 0,
  kNotifySelChange = 1,
  kNotifyKillFocus = 0x200,  // an edit field was left for another control
  kNotifyEditChange = 0x300,
  kNotifyScroll = 0x1000,
};

class Window {
 public:
  Window(ControlKind kind, Window* parent, int id);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  ControlKind kind() const { return kind_; }
  int id() const { return id_; }
  Window* parent() const { return parent_; }
  // Moves the window under another parent (null detaches it).
  void SetParent(Window* parent);
  // Puts the window right before a sibling in its parent's order (the tab order).
  void MoveBefore(Window* sibling);
  const std::vector<Window*>& children() const { return children_; }
  // Direct child with that control id, or null.
  Window* GetDlgItem(int id) const;

  const std::string& text() const { return text_; }
  virtual void SetText(std::string_view text) { text_ = text; }

  bool visible() const { return visible_; }
  void Show(bool show) { visible_ = show; }
  // Visible itself and every ancestor.
  bool IsWindowVisible() const;
  bool enabled() const { return enabled_; }
  // `why` tells a person why the control takes no input now (a front end's tooltip).
  void Enable(bool enable, std::string_view why = {}) {
    enabled_ = enable;
    whyDisabled_ = enable ? std::string() : std::string(why);
  }
  bool IsWindowEnabled() const;
  // Why this window or the nearest disabled ancestor is disabled; empty when enabled or unsaid.
  std::string WhyDisabled() const;

  // Rectangle in the parent's client coordinates, in pixels.
  const Rect& rect() const { return rect_; }
  void MoveWindow(const Rect& rect) { rect_ = rect; }

  // Name a script or test uses for a control that has no label of its own ("x1", "source").
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Label of the group box the control sits in (used to tell equal labels apart).
  const std::string& group() const { return group_; }
  void SetGroup(std::string group) { group_ = std::move(group); }

  // Sends a control notification to the parent, after the control's own hook (a helper object
  // that manages the control, as a picker does its combo box, hears it first).
  void NotifyParent(int code);
  void SetNotifyHook(std::function<void(int code)> hook) { notifyHook_ = std::move(hook); }
  virtual void OnControlNotify(Window& control, int code);
  // Registered and private window messages.
  virtual long OnMessage(unsigned message, long wparam, long lparam);
  // One line of what a person sees of the control (kind-specific state).
  virtual std::string StateText() const;
  // A person sets the control to a value given as text ("on", an item's text, "#2", a number,
  // the text to type). False with a reason when the control cannot take it.
  virtual bool UserSet(std::string_view value, std::string* error);
  // A person right-clicks the control (its context menu, if it has one).
  virtual void OnContextMenu() {}

  bool IsDescendantOf(const Window* ancestor) const;

  static int LiveWindowCount();
  // The keyboard focus: one window of the thread's desktop, or none. A dialog moves it to the
  // control a person must look at next; front ends show it there.
  void SetFocus();
  static Window* GetFocus();
  static void ClearFocus();

 private:
  ControlKind kind_;
  Window* parent_;  // not owned
  int id_;
  std::vector<Window*> children_;  // not owned: each child's owner destroys it
  std::string text_;
  std::string name_;
  std::string group_;
  bool visible_ = true;
  bool enabled_ = true;
  std::string whyDisabled_;
  Rect rect_;
  std::function<void(int)> notifyHook_;
};

}  // namespace kestgagv::ui
