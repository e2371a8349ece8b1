/*
 * Implements the drop decision of a target, the handler's registry and its drag sequence, and the
 * list and text drop windows. Handler::Drag checks registration, visibility and enabled state,
 * then takes the source's drag objects and passes them to the target's Drop or OnRightButtonDrop.
 * After that it has every registered window re-read its content and counts an invalidation, and
 * only then notifies the target's parent. The list and text windows unregister themselves in their
 * destructors, so the handler they were given must outlive them.
 */
#include "platform/dragdrop.h"

#include <algorithm>

#include "host/text.h"

namespace kestgagv::ui {

bool DropWindow::Drop(const std::vector<DragObject>& objects, const DragInfo& info) {
  // One object goes through CanDrop and ApplySingleDropObject, and two or more go through the
  // multi pair. An empty vector is refused without asking the target.
  if (objects.size() == 1) {
    if (!CanDrop(objects.front(), info)) return false;
    ApplySingleDropObject(objects.front(), info);
    return true;
  }
  if (objects.empty() || !CanDropMultiObjects(objects, info)) return false;
  ApplyMultiDropObjects(objects, info);
  return true;
}

bool DropWindow::OnRightButtonDrop(const std::vector<DragObject>& objects, const DragInfo& info) {
  return Drop(objects, info);
}

void KestUIDragDropHandler::RegisterDropWnd(DropWindow* window) {
  // Null and duplicate registrations are ignored, so a window is listed at most once and a single
  // unregister removes it.
  if (window != nullptr && !IsRegistered(window)) windows_.push_back(window);
}

void KestUIDragDropHandler::UnregisterDropWnd(DropWindow* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

bool KestUIDragDropHandler::IsRegistered(const DropWindow* window) const {
  return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

void KestUIDragDropHandler::ReinitializeDropTargets() {
  // A window may unregister while it re-reads; walk a copy and skip the ones gone.
  const std::vector<DropWindow*> windows = windows_;
  for (DropWindow* w : windows) {
    if (IsRegistered(w)) w->OnReinitialize();
  }
}

bool KestUIDragDropHandler::Drag(DropWindow& source, DropWindow& target, MouseButton button) {
  // A window cannot drop onto itself.
  if (!IsRegistered(&source) || !IsRegistered(&target) || &source == &target) return false;
  for (DropWindow* w : {&source, &target}) {
    if (!w->window().IsWindowVisible() || !w->window().IsWindowEnabled()) return false;
  }
  // The parent of a refusing target hears of the refusal only when both windows passed the
  // visibility and enabled checks.
  if (target.RefusesDrops()) {
    target.window().NotifyParent(kNotifyDropRefused);
    return false;
  }
  const std::vector<DragObject> objects = source.GetDragObjects();
  if (objects.empty()) return false;
  // fromList follows the kind of the source, so a target can tell a drag from a list apart from
  // one out of another text target.
  const DragInfo info{&source, source.IsListWindow(), button};
  // Returns true once the objects reached the target, whether or not it applied them. Only the
  // kNotifyDropped notice depends on applied.
  const bool applied = button == MouseButton::kRight ? target.OnRightButtonDrop(objects, info)
                                                     : target.Drop(objects, info);
  ReinitializeDropTargets();
  InvalidateAll();
  // Told after every window shows the new state, so that the page reads a consistent picture.
  if (applied && IsRegistered(&target)) target.window().NotifyParent(kNotifyDropped);
  return true;
}

// [SECTION] List

KestUIDragDropListBox::KestUIDragDropListBox(KestUIDragDropHandler* handler, Window* parent, int id,
                                             bool sorted)
    : ListBox(ControlKind::kListBox, parent, id, sorted, true), handler_(handler) {}

KestUIDragDropListBox::~KestUIDragDropListBox() {
  // Unregistering here keeps the handler from holding a pointer to a list that no longer exists.
  if (handler_ != nullptr) handler_->UnregisterDropWnd(this);
}

int KestUIDragDropListBox::AddData(std::unique_ptr<KestUIDragDropListItemData> data) {
  Item item;
  item.SetText(data->GetText());
  // The data's name becomes the item key, which FindName and the drag objects use. The shown text
  // may differ from it.
  item.SetKey(data->GetName());
  item.payload = std::move(data);
  return AddItem(std::move(item));
}

KestUIDragDropListItemData* KestUIDragDropListBox::GetData(int index) const {
  const Item* item = GetItem(index);
  // Items of a drag-and-drop list carry drag-and-drop data (AddData is how they come in).
  return item ? static_cast<KestUIDragDropListItemData*>(item->payload.get()) : nullptr;
}

int KestUIDragDropListBox::FindName(std::string_view name) const {
  return FindKey(name);
}

std::vector<DragObject> KestUIDragDropListBox::GetDragObjects() {
  std::vector<DragObject> out;
  // A list with dragging switched off offers nothing, and Handler::Drag then returns false.
  if (!dragEnabled_) return out;
  for (int index : GetSelItems()) {
    const Item* item = GetItem(index);
    const std::string text = ItemText(*item);
    const std::string_view key = ItemKey(*item);
    // An item with no key uses its text as the name. data carries the item's index in the list.
    out.push_back(DragObject{key.empty() ? text : std::string(key), text, index});
  }
  return out;
}

bool KestUIDragDropListBox::SelectForDrag(const std::vector<std::string>& names) {
  std::vector<int> indexes;
  // Every name is looked up before the selection is touched, so one missing name returns false and
  // leaves the current selection as it was.
  for (const std::string& name : names) {
    const int index = FindName(name);
    if (index < 0) return false;
    indexes.push_back(index);
  }
  ClearSelection();
  for (int index : indexes) SetSel(index, true);
  return true;
}

// [SECTION] Text target

KestUIDragDropTextWnd::KestUIDragDropTextWnd(KestUIDragDropHandler* handler, Window* parent, int id)
    : Window(ControlKind::kDropTarget, parent, id), handler_(handler) {}

KestUIDragDropTextWnd::~KestUIDragDropTextWnd() {
  if (handler_ != nullptr) handler_->UnregisterDropWnd(this);
}

std::vector<DragObject> KestUIDragDropTextWnd::GetDragObjects() {
  const std::string text = GetDragDropText();
  // An empty drag text means the target carries nothing, so a drag that starts from it fails.
  if (text.empty()) return {};
  // name is the drag text and text is what the target displays. The two differ when
  // GetDragDropText is overridden.
  return {DragObject{text, GetText(), 0}};
}

bool KestUIDragDropTextWnd::SelectForDrag(const std::vector<std::string>& names) {
  // Only one name can match, and it is compared without regard to case.
  return names.size() == 1 && !GetDragDropText().empty() &&
         EqualsNoCase(GetDragDropText(), names.front());
}

// Gives the shown text in brackets, so a text of Width reads as [Width].
std::string KestUIDragDropTextWnd::StateText() const {
  std::string text = "[";  // appended: g++ 12 misreads `"[" + std::string` as an overlapping copy
  text += GetText();
  text += ']';
  return text;
}

}  // namespace kestgagv::ui
