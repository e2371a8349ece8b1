#include "varlists/var_list.h"

#include <cstdio>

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

// The display mode is one for the whole process: every list shows labels or names alike.
int g_showLabels = 1;

KestRegRef Root() { return KestRegRef("kestwin"); }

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

const CVariableDragDropListItemData* DataOf(const ui::ListBox::Item& item) {
  return dynamic_cast<const CVariableDragDropListItemData*>(item.payload.get());
}

}  // namespace

std::string CVariableDragDropListItemData::GetText() const {
  if (CtVariableDragDropListBox::ShowLabels()) {
    const std::string text = var_.Label().str() + " [" + var_.Name().str() + "]";
    if (!text.empty()) return text;
  }
  return var_.Name().str();
}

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
                                                     ui::Window* parent, int id,
                                                     CtGraphData* data, int noContextMenu,
                                                     CtChartAttribute role, bool sorted)
    : KestUIDragDropListBox(handler, parent, id, sorted),
      data_(data),
      noContextMenu_(noContextMenu),
      role_(role) {
  g_showLabels = ReadSetting("IGraphVarlistMode", 1) != 0 ? 1 : 0;
  sortOrder_ = static_cast<int>(ReadSetting("IGraphListOrder", kOrderName));
  if (sortOrder_ < kOrderFile || sortOrder_ > kOrderType) sortOrder_ = kOrderName;
}

int CtVariableDragDropListBox::ShowLabels() { return g_showLabels; }

void CtVariableDragDropListBox::SetShowLabels(int on) {
  g_showLabels = on ? 1 : 0;
  WriteSetting("IGraphVarlistMode", g_showLabels);
}

void CtVariableDragDropListBox::SetSortOrder(int order) {
  sortOrder_ = order;
  WriteSetting("IGraphListOrder", order);
  if (sorted()) ReSort();
}

int CtVariableDragDropListBox::AddVariable(const VarSpec& var) {
  return AddData(std::make_unique<CVariableDragDropListItemData>(var));
}

const VarSpec* CtVariableDragDropListBox::GetVariable(int index) const {
  const Item* item = GetItem(index);
  const CVariableDragDropListItemData* data = item ? DataOf(*item) : nullptr;
  return data ? &data->var() : nullptr;
}

void CtVariableDragDropListBox::RefreshTexts() {
  for (int i = 0; i < GetCount(); ++i) {
    if (const auto* data = dynamic_cast<const CVariableDragDropListItemData*>(GetData(i))) {
      SetItemText(i, data->GetText());
    }
  }
  if (sorted()) ReSort();
}

bool CtVariableDragDropListBox::ItemLess(const Item& a, const Item& b) const {
  const CVariableDragDropListItemData* da = DataOf(a);
  const CVariableDragDropListItemData* db = DataOf(b);
  if (da == nullptr || db == nullptr) return KestUIDragDropListBox::ItemLess(a, b);
  const VarSpec& va = da->var();
  const VarSpec& vb = db->var();
  const bool ba = va.GetType() == kVarBuiltin;
  const bool bb = vb.GetType() == kVarBuiltin;
  if (ba != bb) return ba;
  if (sortOrder_ == kOrderType && va.GetType() != vb.GetType()) return va.GetType() < vb.GetType();
  if (sortOrder_ == kOrderFile && va.ObsIndex() != vb.ObsIndex()) return va.ObsIndex() < vb.ObsIndex();
  auto key = [](const VarSpec& v) -> const std::string& {
    return (g_showLabels && !v.Label().IsEmpty()) ? v.Label().str() : v.Name().str();
  };
  return CompareNoCase(key(va), key(vb)) < 0;
}

void CtVariableDragDropListBox::OnReinitialize() {
  if (data_ == nullptr) return;
  ResetContent();
  BeginUpdate();
  VarIterator it = role_ == kAttrNone ? data_->GetVariableIterator() : data_->GetVariableIterator(role_);
  while (const VarSpec* v = it.Next()) AddVariable(*v);
  EndUpdate();
}

bool CtVariableDragDropListBox::CheckDrop(const std::vector<ui::DragObject>& objects) {
  // The source list takes back whatever is dragged to it, built-ins included.
  if (role_ == kAttrNone || data_ == nullptr) return true;
  std::vector<std::string> wrongType;
  for (const ui::DragObject& o : objects) {
    const VarSpec* v = data_->GetVariable(o.name.c_str());
    if (v == nullptr) return false;
    if (v->GetType() == kVarBuiltin) {
      ui::MessageBox(this, LoadStr(122), LoadStr(121), ui::kMbOk | ui::kMbIconInformation | ui::kMbTaskModal);
      return false;
    }
    if ((requiredType_ == kVarScale || requiredType_ == kVarCategorical) && v->GetType() != requiredType_) {
      wrongType.push_back(o.name);
    }
  }
  if (wrongType.empty()) return true;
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
  const bool typesUsable = !selected.empty() && requiredType_ == kVarAny && !anyBuiltin && !mixed;
  menu.Enable(res::kCmdScale, typesUsable);
  menu.Enable(res::kCmdCategory, typesUsable);
  if (typesUsable) {
    menu.CheckRadio(res::kCmdScale, res::kCmdCategory,
                    selected.front().GetType() == kVarScale ? res::kCmdScale : res::kCmdCategory);
  }
  menu.Enable(res::kCmdCombine, selected.size() >= 2 && !anyBuiltin && !anyCombined);
  menu.Gray(res::kCmdCombine, !combiningAllowed_);
  if (!menu.AnyChoosable()) {
    ui::Desktop::Current().Beep();
    return;
  }
  switch (menu.Track(this, sourceList ? res::kVarListMenu.name : res::kDragDropWindowMenu.name)) {
    case res::kCmdSortByName: SetSortOrder(kOrderName); break;
    case res::kCmdSortByFile: SetSortOrder(kOrderFile); break;
    case res::kCmdSortByType: SetSortOrder(kOrderType); break;
    case res::kCmdShowLabels:
    case res::kCmdShowNames: {
      SetShowLabels(g_showLabels ? 0 : 1);
      if (handler() != nullptr) {
        for (ui::DropWindow* w : handler()->windows()) {
          if (auto* list = dynamic_cast<CtVariableDragDropListBox*>(w)) list->RefreshTexts();
        }
        handler()->InvalidateAll();
      }
      break;
    }
    case res::kCmdScale: Convert(kVarScale); break;
    case res::kCmdCategory: Convert(kVarCategorical); break;
    case res::kCmdCombine: {
      if (auto pair = CombineVariables(data_, selected, this, true)) {
        data_->AddSourceVariable(pair->category);
        data_->AddSourceVariable(pair->value);
        if (handler() != nullptr) handler()->ReinitializeDropTargets();
      }
      break;
    }
    case res::kCmdEditCombined:
      if (EditCombinedSet(data_, selected.front(), this) && handler() != nullptr) {
        handler()->ReinitializeDropTargets();
      }
      break;
    case res::kCmdDeleteCombined:
      if (DeleteCombinedSet(data_, selected.front(), this)) {
        if (handler() != nullptr) handler()->ReinitializeDropTargets();
        NotifyParent(kNotifyCombinedChanged);
      }
      break;
    default: break;
  }
}

}  // namespace kestgagv
