/*
 * Keeps the window tree, with a per-thread count of live windows and one focus window per thread.
 * A window joins its parent's children when it is constructed and leaves them when it is
 * destroyed; its children are left parentless but not destroyed. Visibility, the enabled state and
 * the reason for disabling are all resolved by walking up the parent chain.
 */
#include "platform/window.h"

#include <algorithm>

namespace kestgagv::ui {

namespace {
thread_local int g_liveWindows = 0;      // windows belong to the thread that made them
thread_local Window* g_focus = nullptr;  // not owned; cleared when it is destroyed
}  // namespace

// Division truncates toward zero: 50 units give 75 pixels, and -3 gives -4.
int DialogUnitsToPixelsX(int du) {
  return du * 6 / 4;
}
// For example, 14 units give 21 pixels.
int DialogUnitsToPixelsY(int du) {
  return du * 12 / 8;
}
// Each corner is converted on its own, so a width can round differently: left 1 and right 2 give 1
// and 3, which is 2 pixels, while one unit on its own gives 1.
Rect DialogUnitsToPixels(const Rect& du) {
  return {DialogUnitsToPixelsX(du.left), DialogUnitsToPixelsY(du.top),
          DialogUnitsToPixelsX(du.right), DialogUnitsToPixelsY(du.bottom)};
}

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kWindow:
      return "window";
    case ControlKind::kSheet:
      return "sheet";
    case ControlKind::kPage:
      return "page";
    case ControlKind::kStatic:
      return "text";
    case ControlKind::kGroupBox:
      return "group";
    case ControlKind::kPushButton:
      return "button";
    case ControlKind::kCheckBox:
      return "check";
    case ControlKind::kRadioButton:
      return "radio";
    case ControlKind::kPictureButton:
      return "picture-button";
    case ControlKind::kPictureRadio:
      return "picture-radio";
    case ControlKind::kPicture:
      return "picture";
    case ControlKind::kEdit:
      return "edit";
    case ControlKind::kComboBox:
      return "combo";
    case ControlKind::kDropDownList:
      return "drop-down";
    case ControlKind::kImageDropDown:
      return "image-drop-down";
    case ControlKind::kListBox:
      return "list";
    case ControlKind::kCheckListBox:
      return "check-list";
    case ControlKind::kSlider:
      return "slider";
    case ControlKind::kSpin:
      return "spin";
    case ControlKind::kMeasure:
      return "measure";
    case ControlKind::kDropTarget:
      return "target";
  }
  // Reached only by values outside the enumeration.
  return "window";
}

Window::Window(ControlKind kind, Window* parent, int id) : kind_(kind), parent_(parent), id_(id) {
  // Children keep their creation order, which serves as the tab order.
  if (parent_ != nullptr) parent_->children_.push_back(this);
  ++g_liveWindows;
}

void Window::SetParent(Window* parent) {
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    // Removes every entry for this window, then appends it at the end of the new parent's
    // children.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

void Window::MoveBefore(Window* sibling) {
  // Ignored unless both windows share a parent and are different windows.
  if (parent_ == nullptr || sibling == nullptr || sibling == this || sibling->parent_ != parent_) {
    return;
  }
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  siblings.insert(std::find(siblings.begin(), siblings.end(), sibling), this);
}

Window::~Window() {
  SetParent(nullptr);
  // Children outlive this window as roots; their owners still destroy them.
  for (Window* child : children_) child->parent_ = nullptr;
  --g_liveWindows;
  if (g_focus == this) g_focus = nullptr;
}

void Window::SetFocus() {
  g_focus = this;
}

Window* Window::GetFocus() {
  return g_focus;
}

void Window::ClearFocus() {
  g_focus = nullptr;
}

int Window::LiveWindowCount() {
  return g_liveWindows;
}

Window* Window::GetDlgItem(int id) const {
  for (Window* child : children_) {
    // Only direct children are searched, so a sheet does not find its pages' controls.
    if (child->id_ == id) return child;
  }
  return nullptr;
}

bool Window::IsWindowVisible() const {
  // Any hidden ancestor hides the window; a root needs only its own flag.
  for (const Window* w = this; w != nullptr; w = w->parent_) {
    if (!w->visible_) return false;
  }
  return true;
}

bool Window::IsWindowEnabled() const {
  for (const Window* w = this; w != nullptr; w = w->parent_) {
    if (!w->enabled_) return false;
  }
  return true;
}

std::string Window::WhyDisabled() const {
  for (const Window* w = this; w != nullptr; w = w->parent_) {
    // The reason comes from the nearest disabled window and may be empty.
    if (!w->enabled_) return w->whyDisabled_;
  }
  return {};
}

bool Window::IsDescendantOf(const Window* ancestor) const {
  for (const Window* w = this; w != nullptr; w = w->parent_) {
    // A window counts as its own descendant.
    if (w == ancestor) return true;
  }
  return false;
}

void Window::NotifyParent(int code) {
  // The hook runs first; without a parent, only the hook hears the code.
  if (notifyHook_) notifyHook_(code);
  if (parent_ != nullptr) parent_->OnControlNotify(*this, code);
}

void Window::OnControlNotify(Window&, int) {}
long Window::OnMessage(unsigned, long, long) {
  return 0;
}
std::string Window::StateText() const {
  return text_;
}

bool Window::UserSet(std::string_view, std::string* error) {
  // The default refuses every value, as in "a slider cannot be set"; the error pointer is
  // optional.
  if (error) *error = std::string("a ") + KindName(kind_) + " cannot be set";
  return false;
}

}  // namespace kestgagv::ui
