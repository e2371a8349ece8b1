/*
 * Drives a property sheet by name, the way a person would. It resolves labels to controls,
 * switches pages, sets values, clicks, drags, opens context menus and queues answers for the
 * scripted responder. It also renders the sheet as a SheetView or as plain text. Each action
 * starts with Ready, and the first failure message stays in error_, so once a step has failed
 * every later step returns false. Names come from ControlNames, which covers only the sheet-level
 * windows and the active page, and FindControl, View and Describe all build on it.
 */
#include "platform/driver.h"

#include <functional>

#include "host/text.h"
#include "platform/desktop.h"

namespace kestgagv::ui {

namespace {

// Lists the kinds whose own text serves as their label. Other controls take the label of a static
// text just before them.
bool IsLabelled(ControlKind kind) {
  switch (kind) {
    case ControlKind::kPushButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
    case ControlKind::kPictureButton:
    case ControlKind::kPictureRadio:
    case ControlKind::kGroupBox:
    case ControlKind::kStatic:
      return true;
    default:
      return false;
  }
}

void Collect(Window* w, std::vector<Window*>& out) {
  // Walks depth first with each parent ahead of its children. ControlNames relies on this order to
  // find the text just before a control.
  for (Window* child : w->children()) {
    out.push_back(child);
    Collect(child, out);
  }
}

// Windows a sheet shows beside its pages (a source list of its own, notices): every child that
// is neither a page nor one of the sheet's buttons.
bool IsSheetLevel(const Window* w) {
  return w->kind() != ControlKind::kPage && w->kind() != ControlKind::kPushButton;
}

void CollectSheetLevel(Window* sheet, std::vector<Window*>& out) {
  // Only the sheet's pages and its push buttons are skipped. The contents of the pages come from
  // Collect on the active page.
  for (Window* child : sheet->children()) {
    if (!IsSheetLevel(child)) continue;
    out.push_back(child);
    Collect(child, out);
  }
}

// Builds "name" by appending; g++ 12 misreads `"\"" + std::string` as an overlapping copy.
std::string Quote(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  // Joins with a comma and no spaces, so a and b give a,b. An empty list gives an empty string.
  for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

}  // namespace

Driver::Driver(PropertySheet& sheet) : sheet_(sheet) {}

bool Driver::Fail(std::string message) {
  // Keeps only the first message, so the error reported is the step that failed first rather than
  // a later consequence of it.
  if (error_.empty()) error_ = std::move(message);
  return false;
}

bool Driver::Ready() {
  if (!error_.empty()) return false;
  // A closed sheet is reported once. After that error_ is set and Ready returns false without
  // adding a message.
  if (!sheet_.IsOpen()) return Fail("the dialog has ended");
  return true;
}

ScriptedResponder* Driver::responder() {
  // Returns null when the current desktop's responder is not the scripted one, for example after
  // SwapResponder installed another.
  return Desktop::Current().scripted();
}

KestUIDragDropHandler* Driver::handler() const {
  // Only a DragDropSheet has a handler. On any other sheet every drag fails in FindDropWindow.
  const auto* dd = dynamic_cast<const DragDropSheet*>(&sheet_);
  return dd ? dd->dragDropHandler() : nullptr;
}

bool Driver::ActivatePage(int position) {
  if (!Ready()) return false;
  // Positions count from 1, so position 1 is page index 0.
  if (position < 1 || position > sheet_.GetPageCount()) {
    return Fail("no page " + std::to_string(position));
  }
  // The sheet may refuse the switch. The refusal is reported as a failure and the switch is not
  // retried.
  if (!sheet_.SetActivePage(position - 1))
    return Fail("page " + std::to_string(position) + " cannot be shown now");
  return true;
}

bool Driver::ActivatePage(std::string_view title) {
  if (!Ready()) return false;
  long position = 0;
  // A title that parses as a number is taken as a position, so "2" means the second page even when
  // some page is titled "2".
  if (ParseLong(title, &position)) return ActivatePage(static_cast<int>(position));
  for (int i = 0; i < sheet_.GetPageCount(); ++i) {
    // The first page whose title matches wins.
    if (LabelMatches(sheet_.GetPage(i)->title(), title)) return ActivatePage(i + 1);
  }
  return Fail("no page " + Quote(title));
}

std::vector<std::pair<std::string, Window*>> Driver::ControlNames() const {
  std::vector<std::pair<std::string, Window*>> out;
  PropertyPage* page = sheet_.GetActivePage();
  std::vector<Window*> all;
  CollectSheetLevel(&sheet_, all);
  if (page != nullptr) Collect(page, all);
  // Count labels first, so that a label used twice is written with its group.
  std::map<std::string, int> uses;
  // labels runs parallel to all. An empty entry means the control has no label.
  std::vector<std::string> labels(all.size());
  const Window* pendingLabel = nullptr;
  for (std::size_t i = 0; i < all.size(); ++i) {
    Window* w = all[i];
    if (IsLabelled(w->kind())) {
      labels[i] = PlainLabel(w->text());
      // Only a static text carries over to the next control. A labelled button or group box clears
      // the pending label.
      pendingLabel = w->kind() == ControlKind::kStatic ? w : nullptr;
    } else {
      // A control without a label of its own answers to the text just before it.
      if (pendingLabel != nullptr && pendingLabel->parent() == w->parent()) {
        // The label passes only when the static and the control share a parent, so a text at the
        // end of one group does not label the first control of the next group.
        labels[i] = PlainLabel(pendingLabel->text());
      }
      pendingLabel = nullptr;
    }
    // Static texts are not counted, so a static and the control it labels do not make their label
    // ambiguous.
    if (!labels[i].empty() && w->kind() != ControlKind::kStatic) ++uses[labels[i]];
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    Window* w = all[i];
    // Hidden controls (placeholders, covered fields) cannot be reached by a person.
    if (!w->IsWindowVisible()) continue;
    // A script name may carry aliases: "x2|z".
    for (std::size_t pos = 0; pos < w->name().size();) {
      std::size_t bar = w->name().find('|', pos);
      if (bar == std::string::npos) bar = w->name().size();
      // For x2|z the loop adds x2 and then z, both for this window. An empty name adds nothing
      // because the loop never runs.
      out.emplace_back(w->name().substr(pos, bar - pos), w);
      pos = bar + 1;
    }
    if (labels[i].empty()) continue;
    // "GROUP/LABEL" always works; the label alone only while it names one control.
    if (!w->group().empty()) out.emplace_back(PlainLabel(w->group()) + "/" + labels[i], w);
    // A label shared across groups gets only its GROUP/LABEL form. A control with no group keeps
    // the bare label even when it is shared, and FindControl then reports that label as naming
    // several controls.
    if (uses[labels[i]] <= 1 || w->group().empty()) out.emplace_back(labels[i], w);
  }
  return out;
}

Window* Driver::FindControl(std::string_view name, std::string* why) const {
  std::vector<Window*> matches;
  for (const auto& [label, w] : ControlNames()) {
    // Matching ignores case and is tried both against the name as written and against its
    // PlainLabel form.
    if (EqualsNoCase(label, name) || EqualsNoCase(label, PlainLabel(name))) {
      // A window reached through several of its names counts only once.
      if (std::find(matches.begin(), matches.end(), w) == matches.end()) matches.push_back(w);
    }
  }
  // The control a label names wins over the label's own text.
  if (matches.size() > 1) {
    std::erase_if(matches, [](Window* w) { return w->kind() == ControlKind::kStatic; });
  }
  if (matches.size() == 1) return matches.front();
  if (matches.size() > 1) {
    if (why) *why = Quote(name) + " names several controls; write GROUP/LABEL";
    return nullptr;
  }
  // With no exact match, a name that equals the LABEL part of some GROUP/LABEL entry was withheld
  // because it is ambiguous. It is reported that way rather than as missing.
  for (const auto& [label, w] : ControlNames()) {
    const auto slash = label.rfind('/');
    if (slash != std::string::npos && EqualsNoCase(label.substr(slash + 1), PlainLabel(name))) {
      if (why) *why = Quote(name) + " names several controls; write GROUP/LABEL";
      return nullptr;
    }
  }
  // The sheet's OK, Cancel and Help buttons are matched last, by their text, so a page control
  // with the same label wins.
  for (int id : {kIdButtonOk, kIdButtonCancel, kIdButtonHelp}) {
    Button* b = sheet_.GetButton(id);
    if (b != nullptr && LabelMatches(b->text(), name)) return b;
  }
  if (why) *why = "no control \"" + std::string(name) + "\" on this page";
  return nullptr;
}

DropWindow* Driver::FindDropWindow(std::string_view name) {
  std::string why;
  Window* w = FindControl(name, &why);
  if (w == nullptr) {
    Fail(why);
    return nullptr;
  }
  auto* drop = dynamic_cast<DropWindow*>(w);
  // A control counts as a target only when it is a DropWindow registered with this sheet's
  // handler.
  if (drop == nullptr || handler() == nullptr || !handler()->IsRegistered(drop)) {
    Fail(Quote(name) + " is no drop target");
    return nullptr;
  }
  return drop;
}

bool Driver::Drag(const std::vector<std::string>& names, std::string_view target,
                  MouseButton button) {
  if (!Ready()) return false;
  if (names.empty()) return Fail("nothing to drag");
  DropWindow* to = FindDropWindow(target);
  if (to == nullptr) return false;
  // Moves the focus to the target before the drag, so an edit being left sends its kill-focus
  // notice first.
  Touch(&to->window());
  PropertyPage* page = sheet_.GetActivePage();
  DropWindow* from = nullptr;
  // The source is the first registered window that is visible, is not the target, lies on the
  // active page or beside the pages, and holds every name. SelectForDrag also makes those names
  // its selection.
  for (DropWindow* w : handler()->windows()) {
    const bool onPage = page != nullptr && w->window().IsDescendantOf(page);
    const bool besidePages = w->window().parent() == &sheet_ && IsSheetLevel(&w->window());
    if (w == to || (!onPage && !besidePages)) continue;
    if (!w->window().IsWindowVisible()) continue;
    if (w->SelectForDrag(names)) {
      from = w;
      break;
    }
  }
  if (from == nullptr) {
    // Dragging a variable onto the target that already shows it changes nothing.
    if (to->SelectForDrag(names)) return true;
    // Fails when neither a source nor the target itself holds all the names.
    return Fail(Quote(JoinNames(names)) + " stands in no list or target of this page");
  }
  // A false from Handler::Drag covers a hidden, disabled or refusing target and an empty selection
  // alike.
  if (!handler()->Drag(*from, *to, button)) {
    return Fail(Quote(target) + " takes no drop now");
  }
  return true;
}

bool Driver::RightDrag(const std::vector<std::string>& names, std::string_view target,
                       std::string_view item) {
  if (!Ready()) return false;
  ScriptedResponder* r = responder();
  if (r == nullptr) return Fail("no scripted responder");
  // An empty item leaves the choice to the responder (a person at a front end).
  const std::size_t pending = r->Pending();
  // QueueFirst places the menu choice ahead of answers already queued. If no menu consumes it, the
  // queue is longer than before, and ClearQueue then drops every queued answer, not just this one.
  if (!item.empty()) r->QueueFirst(std::string(item));
  if (!Drag(names, target, MouseButton::kRight)) return false;
  if (!item.empty() && r->Pending() > pending) {
    r->ClearQueue();
    return Fail("no drop menu was shown");
  }
  // Any error the responder recorded while it answered fails the step.
  if (!r->error().empty()) return Fail(r->error());
  return true;
}

bool Driver::ContextMenu(std::string_view where, const std::vector<std::string>& names,
                         std::string_view item) {
  if (!Ready()) return false;
  std::string why;
  Window* w = FindControl(where, &why);
  if (w == nullptr) return Fail(why);
  if (!names.empty()) {
    auto* drop = dynamic_cast<DropWindow*>(w);
    // Given names must first become the selection of the clicked window, which must be a drop
    // window.
    if (drop == nullptr || !drop->SelectForDrag(names)) {
      return Fail(Quote(JoinNames(names)) + " is not in " + Quote(where));
    }
  }
  ScriptedResponder* r = responder();
  if (r == nullptr) return Fail("no scripted responder");
  const std::size_t pending = r->Pending();
  // The beep count taken before the menu tells a menu with nothing enabled, which beeps, apart
  // from no menu at all.
  const int beeps = Desktop::Current().beepCount();
  if (!item.empty()) r->QueueFirst(std::string(item));
  w->OnContextMenu();
  if (!item.empty() && r->Pending() > pending) {
    r->ClearQueue();
    return Fail(Desktop::Current().beepCount() > beeps ? "the menu has nothing enabled (beep)"
                                                       : Quote(where) + " has no context menu");
  }
  if (!r->error().empty()) return Fail(r->error());
  return true;
}

void Driver::Touch(Window* next) {
  // A person who acts takes the focus along; what the dialog focuses afterwards is news.
  Window::ClearFocus();
  // The kill-focus notice goes out only when the focus leaves the tracked edit, that is, for no
  // control, a different id, or a control off the page the edit was on. Touching the same edit
  // again sends nothing.
  if (focusPage_ != nullptr &&
      (next == nullptr || next->id() != focusId_ || !next->IsDescendantOf(focusPage_))) {
    // Once the sheet has closed, the edit is not looked up and no notice is sent.
    Window* left = sheet_.IsOpen() ? focusPage_->GetDlgItem(focusId_) : nullptr;
    focusPage_ = nullptr;
    if (left != nullptr && left->kind() == ControlKind::kEdit) left->NotifyParent(kNotifyKillFocus);
  }
  // Only edits are tracked. Touching a button or list after an edit ends the tracking above and
  // starts no new one.
  if (next != nullptr && next->kind() == ControlKind::kEdit) {
    focusPage_ = sheet_.GetActivePage();
    focusId_ = next->id();
  }
}

bool Driver::Set(std::string_view control, std::string_view value) {
  if (!Ready()) return false;
  std::string why;
  Window* w = FindControl(control, &why);
  if (w == nullptr) return Fail(why);
  // Touching first means the parent hears of the previous edit losing focus before the new value
  // is set.
  Touch(w);
  if (!w->UserSet(value, &why)) return Fail("set " + std::string(control) + ": " + why);
  return true;
}

bool Driver::Click(std::string_view control) {
  if (!Ready()) return false;
  std::string why;
  Window* w = FindControl(control, &why);
  if (w == nullptr) return Fail(why);
  auto* b = dynamic_cast<Button*>(w);
  if (b == nullptr) return Fail(Quote(control) + " is no button");
  Touch(w);
  // Click returns false for a hidden or disabled button.
  if (!b->Click()) return Fail(Quote(control) + " is hidden or disabled");
  return true;
}

void Driver::Answer(std::string button, std::map<std::string, std::string> fields) {
  // After a failure no answer is queued. Without a scripted responder the answer is dropped
  // silently.
  if (!error_.empty()) return;
  if (ScriptedResponder* r = responder()) {
    r->Queue(ScriptedResponder::Queued{std::move(button), std::move(fields)});
  }
}

bool Driver::Press(int buttonId) {
  if (!Ready()) return false;
  // Pressing a sheet button ends the focus of any tracked edit first, so the page hears of it
  // before the press.
  Touch(nullptr);
  if (!error_.empty()) return false;
  if (!sheet_.PressButton(buttonId)) {
    return Fail("button " + std::to_string(buttonId) + " cannot be pressed");
  }
  // A prompt answered wrongly during the press, as the responder records it, fails the step.
  if (ScriptedResponder* r = responder(); r != nullptr && !r->error().empty()) {
    return Fail(r->error());
  }
  return true;
}

std::optional<std::string> Driver::Read(std::string_view control) {
  // Read never records an error. An unknown or ambiguous control gives nullopt.
  Window* w = FindControl(control);
  if (w == nullptr) return std::nullopt;
  return w->StateText();
}

SheetView Driver::View() const {
  SheetView view;
  view.caption = sheet_.text();
  for (int i = 0; i < sheet_.GetPageCount(); ++i) view.tabs.push_back(sheet_.GetPage(i)->title());
  view.active = sheet_.GetActiveIndex();
  // names holds each window's first name in ControlNames order. spoken holds its last name that is
  // not a script alias, with any GROUP/ prefix cut off.
  std::map<const Window*, std::string> names, spoken;
  for (const auto& [label, w] : ControlNames()) {
    if (!names.count(w)) names[w] = label;
    // The names a script gives ("x1", "color-mode") are no words a person reads.
    const bool scripted = ("|" + w->name() + "|").find("|" + label + "|") != std::string::npos;
    if (!scripted)
      spoken[w] = label.substr(label.rfind('/') == std::string::npos ? 0 : label.rfind('/') + 1);
  }
  PropertyPage* page = sheet_.GetActivePage();
  if (page != nullptr) {
    // The pages share one area, as large as the largest of them: the sheet keeps its size
    // from tab to tab.
    view.page = page->rect();
    // The area starts as the active page's rect and is widened to the widest and tallest page. A
    // page with a template contributes its dialog-unit size converted to pixels.
    for (int i = 0; i < sheet_.GetPageCount(); ++i) {
      const Rect r = sheet_.GetPage(i)->rect();
      if (const PageTemplate* t = sheet_.GetPage(i)->pageTemplate()) {
        view.page.right =
            std::max(view.page.right, view.page.left + DialogUnitsToPixelsX(t->width));
        view.page.bottom =
            std::max(view.page.bottom, view.page.top + DialogUnitsToPixelsY(t->height));
      } else {
        view.page.right = std::max(view.page.right, view.page.left + r.Width());
        view.page.bottom = std::max(view.page.bottom, view.page.top + r.Height());
      }
    }
  }
  std::vector<Window*> all;
  CollectSheetLevel(&sheet_, all);
  // Windows before this index were collected at sheet level, and sheetLevel marks them.
  const std::size_t sheetLevel = all.size();
  if (page != nullptr) Collect(page, all);
  for (std::size_t i = 0; i < all.size(); ++i) {
    Window* w = all[i];
    if (!w->IsWindowVisible()) continue;
    ControlView c;
    c.kind = w->kind();
    c.id = w->id();
    if (auto it = names.find(w); it != names.end()) c.name = it->second;
    if (auto it = spoken.find(w); it != spoken.end()) c.label = it->second;
    c.text = w->text();
    c.state = w->StateText();
    c.rect = w->rect();
    // Controls inside another control (a list inside its target frame) are placed from it.
    for (Window* up = w->parent(); up != nullptr && up != page && up != &sheet_;
         up = up->parent()) {
      c.rect = c.rect.Offset(up->rect().left, up->rect().top);
    }
    c.sheetLevel = i < sheetLevel;
    c.enabled = w->IsWindowEnabled();
    // Only a disabled control is asked why it is disabled.
    if (!c.enabled) c.whyDisabled = w->WhyDisabled();
    c.focused = w == Window::GetFocus();
    if (auto* b = dynamic_cast<Button*>(w)) c.check = b->GetCheck();
    if (auto* s = dynamic_cast<Slider*>(w)) {
      c.position = s->GetPos();
      c.rangeMin = s->rangeMin();
      c.rangeMax = s->rangeMax();
      c.divisor = s->readoutDivisor();
    }
    // An edit contributes a range only when it is ranged, and its bounds are cast to int.
    if (auto* e = dynamic_cast<Edit*>(w); e != nullptr && e->ranged()) {
      c.rangeMin = static_cast<int>(e->wholeMin());
      c.rangeMax = static_cast<int>(e->wholeMax());
      c.refusal = e->refusal();
    }
    if (auto* s = dynamic_cast<Spin*>(w)) {
      c.position = s->GetPos();
      c.rangeMin = s->rangeMin();
      c.rangeMax = s->rangeMax();
    }
    if (auto* m = dynamic_cast<MeasureField*>(w)) c.unit = MeasureField::UnitSuffix(m->unit());
    if (auto* combo = dynamic_cast<ComboBox*>(w)) {
      for (int k = 0; k < combo->GetCount(); ++k) c.items.push_back(combo->GetLBText(k));
      if (combo->GetCurSel() >= 0) c.selected.push_back(combo->GetCurSel());
    }
    if (auto* list = dynamic_cast<ListBox*>(w)) {
      for (int k = 0; k < list->GetCount(); ++k) {
        c.items.push_back(list->GetText(k));
        const ListBox::Item* item = list->GetItem(k);
        const std::string_view key = ListBox::ItemKey(*item);
        c.keys.push_back(key.empty() ? ListBox::ItemText(*item) : std::string(key));
        // A check list reports its checked items as selected. Other lists report their highlighted
        // items.
        if (list->kind() == ControlKind::kCheckListBox ? list->GetCheck(k) : item->selected) {
          c.selected.push_back(k);
        }
      }
    }
    if (auto* drop = dynamic_cast<DropWindow*>(w)) {
      c.dropWindow = true;
      c.refusesDrops = drop->RefusesDrops();
      // Lists have already filled items above. A text target lists what a drag from it carries and
      // skips objects without a name.
      if (!drop->IsListWindow()) {
        for (const DragObject& o : drop->GetDragObjects()) {
          if (o.name.empty()) continue;
          c.items.push_back(o.text);
          c.keys.push_back(o.name);
        }
      }
      // One mark per item, asked from the drop window by the item's index.
      for (std::size_t k = 0; k < c.items.size(); ++k) {
        c.marks.push_back(drop->ItemMark(static_cast<int>(k)));
      }
    }
    view.controls.push_back(std::move(c));
  }
  // Buttons come straight from the sheet's children, visible push buttons only, in child order.
  for (Window* child : sheet_.children()) {
    if (child->kind() != ControlKind::kPushButton || !child->IsWindowVisible()) continue;
    view.buttons.push_back({child->id(), child->text(), child->IsWindowEnabled()});
  }
  return view;
}

std::string Driver::Describe() const {
  std::string out;
  for (int i = 0; i < sheet_.GetPageCount(); ++i) {
    const bool active = i == sheet_.GetActiveIndex();
    // The active tab shows as [*Title*] and the others as [ Title ].
    out += active ? "[*" : "[ ";
    out += sheet_.GetPage(i)->title() + (active ? "*] " : " ] ");
  }
  out += "\n";
  std::map<const Window*, std::string> names;
  for (const auto& [label, w] : ControlNames()) {
    if (!names.count(w)) names[w] = label;
  }
  PropertyPage* page = sheet_.GetActivePage();
  std::vector<Window*> all;
  CollectSheetLevel(&sheet_, all);
  if (page != nullptr) Collect(page, all);
  for (Window* w : all) {
    if (!w->IsWindowVisible()) continue;
    std::string line = "  ";
    line += KindName(w->kind());
    // Statics and group boxes are written with their quoted text. Other controls are written with
    // their first name, or #id when they have none, followed by their state.
    if (w->kind() == ControlKind::kStatic || w->kind() == ControlKind::kGroupBox) {
      line += ' ';
      line += Quote(w->text());
    } else {
      auto it = names.find(w);
      line += ' ';
      if (it != names.end()) {
        line += it->second;
      } else {
        line += '#';
        line += std::to_string(w->id());
      }
      line += ": ";
      line += w->StateText();
    }
    if (!w->IsWindowEnabled()) line += " (disabled)";
    out += line + "\n";
  }
  return out;
}

}  // namespace kestgagv::ui
