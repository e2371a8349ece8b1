// Drag and drop between the source lists and drop targets of one sheet. A drag starts at a
// registered window with its selected items and the left or right button and ends on another
// registered window; the handler asks the target, applies a single or multiple drop, tells the
// target whether the drag came from a list or from another target, and afterwards lets every
// registered window re-read its content.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "platform/window.h"

namespace kestgagv::ui {

enum class MouseButton { kLeft, kRight };

// Sent by a target to its parent once a drop on it was applied and every window of the sheet
// shows the new state.
constexpr int kNotifyDropped = 0x401;
constexpr int kNotifyDropRefused = 0x407;  // a drop onto a target that stopped accepting them

// One dragged item: the name it stands for and the text shown for it.
struct DragObject {
  std::string name;
  std::string text;
  long data = 0;
};

class DropWindow;

struct DragInfo {
  DropWindow* source = nullptr;  // not owned
  bool fromList = false;         // false: from another (single) target
  MouseButton button = MouseButton::kLeft;
};

// What every source list and drop target offers the handler.
class DropWindow {
 public:
  virtual ~DropWindow() = default;
  virtual Window& window() = 0;
  virtual bool IsListWindow() const = 0;
  // The items a drag from this window carries (its selection, or what it shows).
  virtual std::vector<DragObject> GetDragObjects() = 0;
  // Makes exactly these names the window's selection; false when one is not here.
  virtual bool SelectForDrag(const std::vector<std::string>& names) = 0;
  virtual bool CanDrop(const DragObject&, const DragInfo&) { return true; }
  virtual bool CanDropMultiObjects(const std::vector<DragObject>&, const DragInfo&) { return true; }
  virtual void ApplySingleDropObject(const DragObject&, const DragInfo&) {}
  virtual void ApplyMultiDropObjects(const std::vector<DragObject>&, const DragInfo&) {}
  // A release with the right button: the default applies the drop as a left one would. True
  // when something was dropped.
  virtual bool OnRightButtonDrop(const std::vector<DragObject>& objects, const DragInfo& info);
  // Re-reads what the window shows after any drop on the sheet.
  virtual void OnReinitialize() {}
  // The short mark of the kind of the item shown at `index` (a variable's type), for views.
  virtual std::string ItemMark(int) const { return {}; }
  // A target that stops accepting drops refuses them (its page is told, and may say why).
  void StopDrop(bool stop) { refusing_ = stop; }
  bool RefusesDrops() const { return refusing_; }

 private:
  bool refusing_ = false;

 public:
  // The drop of a single or multiple drag, as a left release applies it; true when applied.
  bool Drop(const std::vector<DragObject>& objects, const DragInfo& info);
};

class KestUIDragDropHandler {
 public:
  KestUIDragDropHandler() = default;
  KestUIDragDropHandler(const KestUIDragDropHandler&) = delete;
  KestUIDragDropHandler& operator=(const KestUIDragDropHandler&) = delete;

  bool Create() { return true; }
  void RegisterDropWnd(DropWindow* window);
  void UnregisterDropWnd(DropWindow* window);
  bool IsRegistered(const DropWindow* window) const;
  const std::vector<DropWindow*>& windows() const { return windows_; }
  // Asks every registered window to redraw (counted; nothing is drawn).
  void InvalidateAll() { ++invalidations_; }
  int invalidations() const { return invalidations_; }
  void ReinitializeDropTargets();

  // A person drags the source's selected items onto the target. False when either window is
  // not registered, is hidden or disabled, or nothing is selected.
  bool Drag(DropWindow& source, DropWindow& target, MouseButton button);

 private:
  std::vector<DropWindow*> windows_;  // not owned
  int invalidations_ = 0;
};

// Data an item of a drag-and-drop list carries; the list owns it.
class KestUIDragDropListItemData : public ListItemData {
 public:
  virtual std::string GetName() const = 0;
  virtual std::string GetText() const { return GetName(); }
};

// List box that is a drag source and a drop target.
class KestUIDragDropListBox : public ListBox, public DropWindow {
 public:
  KestUIDragDropListBox(KestUIDragDropHandler* handler, Window* parent, int id, bool sorted);
  ~KestUIDragDropListBox() override;

  KestUIDragDropHandler* handler() const { return handler_; }
  // Adds an item carrying its data; the text shown is the data's text.
  int AddData(std::unique_ptr<KestUIDragDropListItemData> data);
  KestUIDragDropListItemData* GetData(int index) const;
  int FindName(std::string_view name) const;
  void EnableDragDrop(bool enable) { dragEnabled_ = enable; }

  Window& window() override { return *this; }
  bool IsListWindow() const override { return true; }
  std::vector<DragObject> GetDragObjects() override;
  bool SelectForDrag(const std::vector<std::string>& names) override;

 private:
  KestUIDragDropHandler* handler_;  // not owned
  bool dragEnabled_ = true;
};

// One-line drop target that shows a text (and, in the bitmap form, an icon).
class KestUIDragDropTextWnd : public Window, public DropWindow {
 public:
  KestUIDragDropTextWnd(KestUIDragDropHandler* handler, Window* parent, int id);
  ~KestUIDragDropTextWnd() override;

  KestUIDragDropHandler* handler() const { return handler_; }
  virtual std::string GetText() const { return text(); }
  // What a drag from this target carries; the default is its text.
  virtual std::string GetDragDropText() const { return GetText(); }

  Window& window() override { return *this; }
  bool IsListWindow() const override { return false; }
  std::vector<DragObject> GetDragObjects() override;
  bool SelectForDrag(const std::vector<std::string>& names) override;
  std::string StateText() const override;

 private:
  KestUIDragDropHandler* handler_;  // not owned
};

class KestUIDragDropBitmapTextWnd : public KestUIDragDropTextWnd {
 public:
  using KestUIDragDropTextWnd::KestUIDragDropTextWnd;
  // Bitmap id of the icon shown beside the text.
  virtual int GetBitmap() const { return 0; }
};

}  // namespace kestgagv::ui

namespace kestgagv {
// The control library's names, as the dialogs use them.
using ui::KestUIDragDropBitmapTextWnd;
using ui::KestUIDragDropHandler;
using ui::KestUIDragDropListBox;
using ui::KestUIDragDropListItemData;
using ui::KestUIDragDropTextWnd;
}  // namespace kestgagv
