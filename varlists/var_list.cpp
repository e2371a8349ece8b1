/*
 * Implements the variable list used for the source list and the list roles, the data each item
 * carries, and helpers shared with the one-variable target. These helpers cover type marks,
 * releasing a variable from its drag source, and combined-set commands. Lists fill from the
 * definition in OnReinitialize. The sorted source list updates in place, from the definition's
 * change log when it can and by Reconcile otherwise. Whether labels are shown is one setting per
 * thread, and the sort order is kept per list; both are stored in the registry. Drops are checked
 * (with one conversion prompt for wrong types) and then moved into the role.
 */
#include "varlists/var_list.h"

#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "host/registry.h"
#include "host/strings.h"
#include "host/text.h"
#include "platform/desktop.h"
#include "platform/menu.h"
#include "platform/prompt.h"
#include "resources/menus.h"
#include "varlists/combine.h"
#include "varlists/drop_target.h"

namespace kestgagv {

namespace {

// The display mode is one for every list of a thread: a host runs each sheet, with its own
// settings, on one thread (the web host several at once, which must not share a mode).
thread_local int g_showLabels = 1;

KestRegRef Root() {
  return KestRegRef("kestwin");
}

// The default is passed as the stored string's fallback, and it is used again when the stored text
// does not parse as a number.
long ReadSetting(const char* name, long def) {
  long value = def;
  if (!ParseLong(RegString(Root(), name, std::to_string(def).c_str()).Get(), &value)) value = def;
  return value;
}

void WriteSetting(const char* name, long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", value);
  RegString(Root(), name, "") = buf;
}

// Every item of a variable list carries its variable's data (AddVariable is the only way in).
const CVariableDragDropListItemData* DataOf(const ui::ListBox::Item& item) {
  return static_cast<const CVariableDragDropListItemData*>(item.payload.get());
}

}  // namespace

// With labels shown and a label present, items sort by label then name. Otherwise they sort by
// name alone, with an empty second key.
ui::ListItemData::SortKeys CVariableDragDropListItemData::GetSortKeys() const {
  if (CtVariableDragDropListBox::ShowLabels() && !var_.Label().IsEmpty())
    return {var_.Label().str(), var_.Name().str()};
  return {var_.Name().str(), {}};
}

std::string CVariableDragDropListItemData::GetText() const {
  // A variable without a label is shown by its bare name, not as " [name]".
  if (!CtVariableDragDropListBox::ShowLabels() || var_.Label().IsEmpty()) return var_.Name().str();
  const std::string& label = var_.Label().str();
  const std::string& name = var_.Name().str();
  std::string text;
  text.reserve(label.size() + name.size() + 3);
  // For example, label "Age of respondent" and name age give "Age of respondent [age]"; the 3
  // reserved characters are " [" and "]".
  text.append(label).append(" [").append(name).append("]");
  return text;
}

// Returns true for the edit and delete commands even when nothing changed, and false for any other
// command so callers know it was not handled. Drop targets are reinitialized only after a change,
// and the parent is told only after a delete.
bool RunCombinedSetCommand(int command, CtGraphData* data, const VarSpec& var, ui::Window& owner,
                           KestUIDragDropHandler* handler) {
  bool changed = false;
  if (command == res::kCmdEditCombined) {
    changed = EditCombinedSet(data, var, &owner);
  } else if (command == res::kCmdDeleteCombined) {
    changed = DeleteCombinedSet(data, var, &owner);
  } else {
    return false;
  }
  if (changed && handler != nullptr) handler->ReinitializeDropTargets();
  if (changed && command == res::kCmdDeleteCombined) owner.NotifyParent(kNotifyCombinedChanged);
  return true;
}

// Only a role window with a definition and a real role gives anything up; the source list never
// loses its variables. A list source removes that one variable from its role, and a one-variable
// source is cleared with an empty VarSpec.
void ReleaseFromDragSource(const ui::DragInfo& info, const VarSpec& var) {
  const auto* from = dynamic_cast<const RoleWindow*>(info.source);
  if (from == nullptr || from->role() == kAttrNone || from->chartData() == nullptr) return;
  if (info.fromList) {
    from->chartData()->RemoveVariable(var, from->role());
  } else {
    from->chartData()->SetVariable(VarSpec(), from->role());
  }
}

// [SECTION] List

CtVariableDragDropListBox::CtVariableDragDropListBox(KestUIDragDropHandler* handler,
                                                     ui::Window* parent, int id, CtGraphData* data,
                                                     int noContextMenu, CtChartAttribute role,
                                                     bool sorted)
    : KestUIDragDropListBox(handler, parent, id, sorted),
      data_(data),
      noContextMenu_(noContextMenu),
      role_(role) {
  // Each new list rereads both settings, so the thread-wide label mode follows what is stored. A
  // stored sort order outside kOrderFile..kOrderType falls back to name order.
  g_showLabels = ReadSetting("IGraphVarlistMode", 1) != 0 ? 1 : 0;
  sortOrder_ = static_cast<int>(ReadSetting("IGraphListOrder", kOrderName));
  if (sortOrder_ < kOrderFile || sortOrder_ > kOrderType) sortOrder_ = kOrderName;
}

int CtVariableDragDropListBox::ShowLabels() {
  return g_showLabels;
}

// The value is normalised to 0 or 1 and saved. Other lists are not refreshed here; the context
// menu does that.
void CtVariableDragDropListBox::SetShowLabels(int on) {
  g_showLabels = on ? 1 : 0;
  WriteSetting("IGraphVarlistMode", g_showLabels);
}

// No range check is made here. The order is saved, and every item is then re-ranked.
void CtVariableDragDropListBox::SetSortOrder(int order) {
  sortOrder_ = order;
  WriteSetting("IGraphListOrder", order);
  RefreshTexts();
}

std::uint64_t CtVariableDragDropListBox::SortRank(const VarSpec& var) const {
  // Built-ins rank 0 and every other variable has bit 62 set, so the two groups never interleave.
  // Type order adds the type in the low bits and file order adds ObsIndex; for example, a scale
  // variable with index 5 in file order ranks (1<<62)|5. Name order leaves ties to the sort keys.
  std::uint64_t rank = var.GetType() == kVarBuiltin ? 0 : (std::uint64_t{1} << 62);
  if (sortOrder_ == kOrderType) rank |= static_cast<std::uint64_t>(var.GetType());
  if (sortOrder_ == kOrderFile) rank |= var.ObsIndex();
  return rank;
}

// The rank uses the current sort order; RefreshTexts recomputes it when the order changes.
int CtVariableDragDropListBox::AddVariable(const VarSpec& var) {
  Item item;
  auto data = std::make_unique<CVariableDragDropListItemData>(var);
  item.rank = SortRank(var);
  item.payload = std::move(data);
  return AddItem(std::move(item));
}

int CtVariableDragDropListBox::FindVariable(const VarSpec& var) const {
  // An unsorted list is searched one by one by name.
  if (!sorted()) {
    for (int i = 0; i < GetCount(); ++i) {
      if (ItemKey(*GetItem(i)) == var.Name().str()) return i;
    }
    return -1;
  }
  // A sorted search needs the keys the item would have. These come from the given record, so a
  // list item whose label, type or index differs from it is not found this way.
  const CVariableDragDropListItemData probe(var);
  const std::string text = probe.GetText();
  const ui::ListItemData::SortKeys keys = probe.GetSortKeys();
  return FindSorted(SortFields{SortRank(var), keys.key, keys.then, text}, var.Name().str());
}

const CVariableDragDropListItemData* CtVariableDragDropListBox::ItemData(int index) const {
  const Item* item = GetItem(index);
  return item ? DataOf(*item) : nullptr;
}

const VarSpec* CtVariableDragDropListBox::GetVariable(int index) const {
  const CVariableDragDropListItemData* data = ItemData(index);
  return data ? &data->var() : nullptr;
}

const char* TypeMark(VarType type) {
  switch (type) {
    case kVarScale:
      return "S";
    case kVarCategorical:
      return "C";
    case kVarBuiltin:
      return "B";
    default:
      return "?";
  }
}

// A scale variable with a temporal format is marked "D"; all others get their type mark.
const char* ItemMark(const VarSpec& var) {
  return var.GetType() == kVarScale && var.GetFormat().IsTemporal() ? "D" : TypeMark(var.GetType());
}

// For example, "{*(S) age, (C) sex}", where * marks a selected item.
std::string CtVariableDragDropListBox::StateText() const {
  std::string out = "{";
  for (int i = 0; i < GetCount(); ++i) {
    if (i > 0) out += ", ";
    const Item* item = GetItem(i);
    if (item->selected) out += "*";
    out += std::string("(") + TypeMark(ItemData(i)->GetType()) + ") " + ItemText(*item);
  }
  return out + "}";
}

std::string CtVariableDragDropListBox::ItemMark(int index) const {
  const CVariableDragDropListItemData* data = ItemData(index);
  return data ? kestgagv::ItemMark(data->var()) : "";
}

// All or nothing: if any name is missing, false is returned and the selection is left as it was.
bool CtVariableDragDropListBox::SelectForDrag(const std::vector<std::string>& names) {
  std::vector<int> indexes;
  for (const std::string& name : names) {
    // The source list's items are found through the definition's record and the sort order.
    const VarSpec* held =
        role_ == kAttrNone && data_ != nullptr ? data_->GetSourceVariable(name) : nullptr;
    // The name lookup covers items the sorted search misses.
    int index = held != nullptr ? FindVariable(*held) : -1;
    if (index < 0) index = FindName(name);
    if (index < 0) return false;
    indexes.push_back(index);
  }
  ClearSelection();
  for (int index : indexes) SetSel(index, true);
  return true;
}

// Re-ranks every item for the current order and display mode, then re-sorts sorted lists.
void CtVariableDragDropListBox::RefreshTexts() {
  for (int i = 0; i < GetCount(); ++i) {
    if (Item* item = GetItem(i)) {
      const auto* data = static_cast<const CVariableDragDropListItemData*>(item->payload.get());
      item->rank = SortRank(data->var());
    }
  }
  if (sorted()) ReSort();
}

void CtVariableDragDropListBox::OnReinitialize() {
  if (data_ == nullptr) return;
  VarIterator it =
      role_ == kAttrNone ? data_->GetVariableIterator() : data_->GetVariableIterator(role_);
  // The (sorted) source list keeps what did not change; the lists of roles follow their role's
  // order exactly.
  if (role_ == kAttrNone && sorted() && GetCount() > 0) {
    if (!ApplySourceChanges()) Reconcile(it);
    knownRevision_ = data_->GetSourceRevision();
    return;
  }
  ResetContent();
  Reserve(it.Count());
  BeginUpdate();
  while (const VarSpec* v = it.Next()) AddVariable(*v);
  EndUpdate();
  if (role_ == kAttrNone) knownRevision_ = data_->GetSourceRevision();
}

bool CtVariableDragDropListBox::ApplySourceChanges() {
  std::vector<const SourceChange*> changes;
  // With no revision recorded yet (0), or no change log from that revision, false is returned and
  // the caller falls back to Reconcile.
  if (knownRevision_ == 0 || !data_->GetSourceChanges(knownRevision_, &changes)) return false;
  for (const SourceChange* c : changes) {
    // The item is found by its record from before the change, whose keys match what the list
    // shows. For example, for a relabelled variable the old item is deleted and the new record is
    // added.
    if (c->before) {
      const int index = FindVariable(*c->before);
      if (index >= 0) DeleteItem(index);
    }
    const VarSpec* now = data_->GetSourceVariable(c->name);
    if (now != nullptr && FindVariable(*now) < 0) AddVariable(*now);
  }
  return true;
}

// A shown item is dropped when the definition no longer has it, and re-added when its type, label
// or index changed. Only if the kept and changed items number fewer than the definition's
// variables are names not shown added.
void CtVariableDragDropListBox::Reconcile(VarIterator it) {
  std::vector<const VarSpec*> changed;
  std::size_t kept = 0;
  // What left the role goes; what changed its type or label is shown anew.
  RemoveItemsIf([&](const Item& item) {
    const VarSpec& shown = DataOf(item)->var();
    const VarSpec* now =
        role_ == kAttrNone ? data_->GetSourceVariable(shown.Name().str()) : nullptr;
    if (now == nullptr) return true;
    if (now->GetType() != shown.GetType() || !(now->Label() == shown.Label()) ||
        now->ObsIndex() != shown.ObsIndex()) {
      changed.push_back(now);
      return true;
    }
    ++kept;
    return false;
  });
  for (const VarSpec* v : changed) AddVariable(*v);
  if (kept + changed.size() >= it.Count()) return;
  // Something came in: find it by the names the list shows.
  std::unordered_set<std::string_view> shown;
  shown.reserve(static_cast<std::size_t>(GetCount()));
  for (int i = 0; i < GetCount(); ++i) shown.insert(ItemData(i)->name());
  std::vector<const VarSpec*> added;
  while (const VarSpec* v = it.Next()) {
    if (!shown.count(v->Name().str())) added.push_back(v);
  }
  for (const VarSpec* v : added) AddVariable(*v);
}

bool CtVariableDragDropListBox::CheckDrop(const std::vector<ui::DragObject>& objects) {
  // The source list takes back whatever is dragged to it, built-ins included.
  if (role_ == kAttrNone || data_ == nullptr) return true;
  std::vector<std::string> wrongType;
  for (const ui::DragObject& o : objects) {
    const VarSpec* v = data_->GetVariable(o.name.c_str());
    // Any unknown name refuses the whole drop, and a built-in refuses it with a message.
    if (v == nullptr) return false;
    if (v->GetType() == kVarBuiltin) {
      ui::MessageBox(this, LoadStr(122), LoadStr(121),
                     ui::kMbOk | ui::kMbIconInformation | ui::kMbTaskModal);
      return false;
    }
    if ((requiredType_ == kVarScale || requiredType_ == kVarCategorical) &&
        v->GetType() != requiredType_) {
      wrongType.push_back(o.name);
    }
  }
  if (wrongType.empty()) return true;
  // One prompt covers every wrong-typed item. On OK they are converted in the definition during
  // the check itself, before the drop is applied.
  CtConvertDlg prompt(LoadStrById(requiredType_ == kVarScale ? 144 : 145));
  if (prompt.DoModal() != ui::kIdOk) return false;
  for (const std::string& name : wrongType) data_->SetVariableType(name.c_str(), requiredType_);
  return true;
}

bool CtVariableDragDropListBox::CanDrop(const ui::DragObject& object, const ui::DragInfo&) {
  return CheckDrop({object});
}

bool CtVariableDragDropListBox::CanDropMultiObjects(const std::vector<ui::DragObject>& objects,
                                                    const ui::DragInfo&) {
  return CheckDrop(objects);
}

void CtVariableDragDropListBox::ApplySingleDropObject(const ui::DragObject& object,
                                                      const ui::DragInfo& info) {
  ApplyMultiDropObjects({object}, info);
}

// Each variable is copied before it is released from its source, then added to the role. A drop on
// the source list only releases it from the role it came from.
void CtVariableDragDropListBox::ApplyMultiDropObjects(const std::vector<ui::DragObject>& objects,
                                                      const ui::DragInfo& info) {
  if (data_ == nullptr) return;
  for (const ui::DragObject& o : objects) {
    const VarSpec* found = data_->GetVariable(o.name.c_str());
    if (found == nullptr) continue;
    const VarSpec var = *found;
    ReleaseFromDragSource(info, var);
    if (role_ != kAttrNone) data_->AddVariable(var, role_);
  }
}

// Updates both the definition and each item's copy, then sends one notification for all the
// selected items.
void CtVariableDragDropListBox::Convert(VarType type) {
  for (int index : GetSelItems()) {
    auto* data = dynamic_cast<CVariableDragDropListItemData*>(GetData(index));
    if (data == nullptr) continue;
    if (data_ != nullptr) data_->SetVariableType(data->GetName().c_str(), type);
    data->var().SetType(type);
  }
  NotifyParent(kNotifyListConverted);
}

void CtVariableDragDropListBox::OnContextMenu() {
  if (noContextMenu_ || data_ == nullptr) return;
  std::vector<VarSpec> selected;
  for (int index : GetSelItems()) {
    if (const VarSpec* v = GetVariable(index)) selected.push_back(*v);
  }
  const bool oneCombined = selected.size() == 1 && data_->IsCombinedVariable(selected.front());
  // Only the source list is sorted, so sorting picks which menu is shown.
  const bool sourceList = sorted();
  ui::Menu menu(sourceList ? res::kVarListMenu : res::kDragDropWindowMenu, oneCombined ? 1 : 0);
  menu.CheckRadio(res::kCmdSortByName, res::kCmdSortByType,
                  sortOrder_ == kOrderFile   ? res::kCmdSortByFile
                  : sortOrder_ == kOrderType ? res::kCmdSortByType
                                             : res::kCmdSortByName);
  menu.CheckRadio(res::kCmdShowLabels, res::kCmdShowNames,
                  g_showLabels ? res::kCmdShowLabels : res::kCmdShowNames);

  bool anyBuiltin = false, anyCombined = false, mixed = false;
  for (const VarSpec& v : selected) {
    anyBuiltin = anyBuiltin || v.GetType() == kVarBuiltin;
    anyCombined = anyCombined || data_->IsCombinedVariable(v);
    mixed = mixed || v.GetType() != selected.front().GetType();
  }
  // Type commands need a selection on an any-type list, with no built-ins and a single shared
  // type.
  const bool typesUsable = !selected.empty() && requiredType_ == kVarAny && !anyBuiltin && !mixed;
  menu.Enable(res::kCmdScale, typesUsable);
  menu.Enable(res::kCmdCategory, typesUsable);
  if (typesUsable) {
    menu.CheckRadio(res::kCmdScale, res::kCmdCategory,
                    selected.front().GetType() == kVarScale ? res::kCmdScale : res::kCmdCategory);
  }
  // Combining needs at least two selected variables, none built-in and none already combined; the
  // command is also grayed when combining is not allowed for this list.
  menu.Enable(res::kCmdCombine, selected.size() >= 2 && !anyBuiltin && !anyCombined);
  menu.Gray(res::kCmdCombine, !combiningAllowed_);
  if (!menu.AnyChoosable()) {
    ui::Desktop::Current().Beep();
    return;
  }
  const int command =
      menu.Track(this, sourceList ? res::kVarListMenu.name : res::kDragDropWindowMenu.name);
  switch (command) {
    case res::kCmdSortByName:
      SetSortOrder(kOrderName);
      break;
    case res::kCmdSortByFile:
      SetSortOrder(kOrderFile);
      break;
    case res::kCmdSortByType:
      SetSortOrder(kOrderType);
      break;
    case res::kCmdShowLabels:
    case res::kCmdShowNames: {
      // The label mode is shared by every list of the thread, so all lists of the handler re-rank
      // and redraw.
      SetShowLabels(command == res::kCmdShowLabels ? 1 : 0);
      if (handler() != nullptr) {
        for (ui::DropWindow* w : handler()->windows()) {
          if (auto* list = dynamic_cast<CtVariableDragDropListBox*>(w)) list->RefreshTexts();
        }
        handler()->InvalidateAll();
      }
      break;
    }
    case res::kCmdScale:
      Convert(kVarScale);
      break;
    case res::kCmdCategory:
      Convert(kVarCategorical);
      break;
    case res::kCmdCombine: {
      // Mixed types may be selected here, so the question about them is asked. Both new variables
      // join the source list before the targets reload.
      if (auto pair = CombineVariables(data_, selected, this, true)) {
        data_->AddSourceVariable(pair->category);
        data_->AddSourceVariable(pair->value);
        if (handler() != nullptr) handler()->ReinitializeDropTargets();
      }
      break;
    }
    default:
      if (!selected.empty())
        RunCombinedSetCommand(command, data_, selected.front(), *this, handler());
      break;
  }
}

}  // namespace kestgagv
