/*
 * Implements the one-variable drop target of the assign pages and the prompt that offers to
 * convert a variable's type. Every single drop goes through CheckSingle, which weighs the target's
 * required type and built-in mask against the variable's type. CanDrop calls it with messages
 * shown, while the pivot path calls it quietly. An accepted drop converts the variable in the
 * definition when the target needs scale or categorical, releases it from the window it came from,
 * writes it to the role, and shows a copy. A multiple drop becomes a combined set through
 * CombineVariables. The window keeps its own copy of the variable, and OnReinitialize reloads it
 * from the definition.
 */
#include "varlists/drop_target.h"

#include "host/strings.h"
#include "host/text.h"
#include "platform/desktop.h"
#include "platform/menu.h"
#include "platform/prompt.h"
#include "resources/menus.h"
#include "varlists/combine.h"

namespace kestgagv {

// The button list and the id list match by position, so "转换" returns kIdOk and "取消" returns
// kIdCancel.
int CtConvertDlg::DoModal() {
  ui::Prompt prompt;
  prompt.kind = ui::PromptKind::kDialog;
  prompt.caption = "无法放置变量";
  prompt.text = text_;
  prompt.icon = ui::Icon::kWarning;
  prompt.buttons = {"转换", "取消"};
  return ui::RunModalPrompt(prompt, {ui::kIdOk, ui::kIdCancel});
}

CtVariableDragDropWnd::CtVariableDragDropWnd(KestUIDragDropHandler* handler, ui::Window* parent,
                                             int id, CtGraphData* data, CtChartAttribute role,
                                             VarType requiredType, int noContextMenu)
    : KestUIDragDropBitmapTextWnd(handler, parent, id),
      requiredType_(requiredType),
      data_(data),
      noContextMenu_(noContextMenu),
      role_(role) {}

// Keeps a private copy, so the shown variable does not depend on the lifetime of the caller's
// record. Null clears the window. SetText then refreshes what is drawn.
void CtVariableDragDropWnd::SetVariable(const VarSpec* var) {
  variable_ = var ? std::make_unique<VarSpec>(*var) : nullptr;
  SetText(GetText());
}

std::string CtVariableDragDropWnd::GetText() const {
  return variable_ ? variable_->Name().str() : std::string();
}

int CtVariableDragDropWnd::GetBitmap() const {
  return GetVarType();
}

// For example, a scale variable named age gives "[(S) age]", and an empty target gives "[]".
std::string CtVariableDragDropWnd::StateText() const {
  if (!variable_) return "[]";
  return std::string("[(") + TypeMark(variable_->GetType()) + ") " + GetText() + "]";
}

// The index is ignored because the window holds at most one variable.
std::string CtVariableDragDropWnd::ItemMark(int) const {
  return variable_ ? kestgagv::ItemMark(*variable_) : "";
}

// Rereads the role from the definition. A null answer clears the window through SetVariable.
void CtVariableDragDropWnd::OnReinitialize() {
  if (data_ != nullptr) SetVariable(data_->GetVariable(role_));
}

// The checks run in order. An any-type target whose mask allows every built-in accepts without
// even looking the name up. An unknown name is refused silently, and a matching type is accepted.
// Otherwise the outcome depends on the required type. A non-quiet mismatch on a scale or
// categorical target asks to convert, and OK yields kAccept. The conversion itself happens later,
// in ApplySingleDropObject.
CtVariableDragDropWnd::Check CtVariableDragDropWnd::CheckSingle(const std::string& name, bool swap,
                                                                bool quiet) const {
  if (requiredType_ == kVarAny && builtinMask_ == kAllBuiltins) return Check::kAccept;
  const VarSpec* var = data_ ? data_->GetVariable(name.c_str()) : nullptr;
  if (var == nullptr) return Check::kRefuse;
  const VarType t = var->GetType();
  if (t == requiredType_) return Check::kAccept;
  // Shows the message only when the check is not quiet; every path through it returns kRefuse.
  auto refuse = [&](std::string text) {
    if (!quiet)
      ui::MessageBox(const_cast<CtVariableDragDropWnd*>(this), text, LoadStr(121),
                     ui::kMbOk | ui::kMbIconInformation);
    return Check::kRefuse;
  };
  // A built-in passes when its ObsIndex shares a bit with the mask. For example, mask 0x4 and
  // index 0x4 give 0x4, which is allowed; a mask of 0 never allows one.
  const bool flagAllowed = (static_cast<unsigned>(builtinMask_) & var->ObsIndex()) != 0;
  const std::string_view shown(name);
  switch (requiredType_) {
    // The variable's type differs from the required one here, so nothing else is accepted by a
    // built-in-only target.
    case kVarBuiltin:
      return refuse(LoadStr(118));
    case kVarAny:
      if (t == kVarBuiltin && !flagAllowed) {
        return refuse(swap ? LoadStr(198) : KestLoadString(187, {shown}));
      }
      return Check::kAccept;
    default:
      if (t == kVarBuiltin) {
        if (flagAllowed) return Check::kAccept;
        if (swap) return refuse(LoadStr(198));
        return refuse(builtinMask_ == 0 ? LoadStr(122) : KestLoadString(187, {shown}));
      }
      // Quiet callers get kConvert. They compare the result with kAccept, so a type mismatch
      // counts as a refusal for them.
      if (quiet) return Check::kConvert;
      {
        CtConvertDlg prompt(requiredType_ == kVarScale ? KestLoadString(119, {shown})
                                                       : KestLoadString(120, {shown}));
        return prompt.DoModal() == ui::kIdOk ? Check::kAccept : Check::kRefuse;
      }
  }
}

// A drag that did not start in a list is checked as a swap, which only changes the wording used
// for refused built-ins.
bool CtVariableDragDropWnd::CanDrop(const ui::DragObject& object, const ui::DragInfo& info) {
  return CheckSingle(object.name, !info.fromList, false) == Check::kAccept;
}

void CtVariableDragDropWnd::ApplySingleDropObject(const ui::DragObject& object,
                                                  const ui::DragInfo& info) {
  if (data_ == nullptr) return;
  // Dropping the variable already shown (the name compared without case) changes nothing and
  // releases nothing from the source.
  if (variable_ && EqualsNoCase(variable_->Name().str(), object.name)) return;
  const VarSpec* found = data_->GetVariable(object.name.c_str());
  if (found == nullptr) return;
  const std::string name = found->Name().str();
  // Built-ins keep their type. Any other variable dropped on a scale or categorical target is
  // converted in the definition before the copy is taken.
  if ((requiredType_ == kVarScale || requiredType_ == kVarCategorical) &&
      found->GetType() != kVarBuiltin) {
    data_->SetVariableType(name.c_str(), requiredType_);
  }
  // Looked up again after the conversion so the copy carries the new type.
  const VarSpec var = *data_->GetVariable(name.c_str());
  // The variable is released from its old place before it is written into this role.
  ReleaseFromDragSource(info, var);
  data_->SetVariable(var, role_);
  SetVariable(&var);
}

// Accepts only when every object names a known, non-built-in variable that is not already
// combined, and all of them share the first one's type. For example, scale, scale, categorical
// stops at the third. Any refusal, including a missing definition, shows the warning.
bool CtVariableDragDropWnd::CanDropMultiObjects(const std::vector<ui::DragObject>& objects,
                                                const ui::DragInfo&) {
  bool allowed = data_ != nullptr;
  VarType first = kVarAny;
  for (const ui::DragObject& o : objects) {
    const VarSpec* v = allowed ? data_->GetVariable(o.name.c_str()) : nullptr;
    if (v == nullptr || v->GetType() == kVarBuiltin || data_->IsCombinedVariable(*v) ||
        (first != kVarAny && v->GetType() != first)) {
      allowed = false;
      break;
    }
    first = v->GetType();
  }
  if (!allowed) {
    ui::MessageBox(this, LoadStr(269), LoadStr(270), ui::kMbOk | ui::kMbIconWarning);
  }
  return allowed;
}

void CtVariableDragDropWnd::ApplyMultiDropObjects(const std::vector<ui::DragObject>& objects,
                                                  const ui::DragInfo&) {
  std::vector<VarSpec> vars;
  for (const ui::DragObject& o : objects) {
    if (const VarSpec* v = data_->GetVariable(o.name.c_str())) vars.push_back(*v);
  }
  // No mixed-type question is asked, because CanDropMultiObjects has already refused mixed types.
  auto pair = CombineVariables(data_, vars, this, false);
  if (!pair) return;
  // The value variable takes the target; the category variable joins the source list.
  data_->AddSourceVariable(pair->category);
  data_->SetVariable(pair->value, role_);
  SetVariable(&pair->value);
  NotifyParent(kNotifyCombinedChanged);
}

bool CtVariableDragDropWnd::OnRightButtonDrop(const std::vector<ui::DragObject>& objects,
                                              const ui::DragInfo& info) {
  // The pivot entry (menu variant 1) is offered only when this target holds a variable and exactly
  // one object is dropped.
  const bool pivot = variable_ != nullptr && objects.size() == 1;
  ui::Menu menu(res::kDropMenu, pivot ? 1 : 0);
  const int chosen = menu.Track(this, res::kDropMenu.name);
  if (chosen == res::kCmdMoveHere) return Drop(objects, info);
  // A pivot needs a sibling one-variable target that holds a variable, and quiet checks passing in
  // both directions. Otherwise it falls back to an ordinary drop.
  if (chosen == res::kCmdPivot) {
    // Two targets of one page exchange their variables when each may take the other's.
    auto* from = dynamic_cast<CtVariableDragDropWnd*>(info.source);
    if (from != nullptr && from->parent() == parent() && from->variable_ && data_ != nullptr &&
        CheckSingle(objects.front().name, true, true) == Check::kAccept &&
        from->CheckSingle(variable_->Name().str(), true, true) == Check::kAccept) {
      // The definition swaps first, then both windows reload from it. Only the source window
      // notifies its parent.
      data_->SwapVariables(from->role_, role_);
      from->OnReinitialize();
      OnReinitialize();
      from->NotifyParent(ui::kNotifyDropped);
      return true;
    }
    return Drop(objects, info);
  }
  // Any other choice, including dismissing the menu, drops nothing.
  return false;
}

void CtVariableDragDropWnd::ConvertVariable(VarType type) {
  // Nothing happens for an empty target or an unchanged type. Otherwise the definition is updated
  // first, then the shown copy.
  if (!variable_ || variable_->GetType() == type) return;
  if (data_ != nullptr) data_->SetVariableType(variable_->Name().c_str(), type);
  variable_->SetType(type);
  NotifyParent(kNotifyConverted);
}

// The Scale and Category commands are enabled only when the target takes any type and holds a
// non-built-in. The radio mark shows Category for any type other than scale.
void CtVariableDragDropWnd::OnContextMenu() {
  if (noContextMenu_) return;
  const bool combined = variable_ && data_ != nullptr && data_->IsCombinedVariable(*variable_);
  ui::Menu menu(res::kDragDropWindowMenu, combined ? 1 : 0);
  const bool typesUsable = variable_ && requiredType_ == kVarAny && GetVarType() != kVarBuiltin;
  menu.Enable(res::kCmdScale, typesUsable);
  menu.Enable(res::kCmdCategory, typesUsable);
  if (variable_) {
    menu.CheckRadio(res::kCmdScale, res::kCmdCategory,
                    GetVarType() == kVarScale ? res::kCmdScale : res::kCmdCategory);
  }
  // A menu with nothing to choose beeps instead of opening.
  if (!menu.AnyChoosable()) {
    ui::Desktop::Current().Beep();
    return;
  }
  const int command = menu.Track(this, res::kDragDropWindowMenu.name);
  switch (command) {
    case res::kCmdScale:
      ConvertVariable(kVarScale);
      break;
    case res::kCmdCategory:
      ConvertVariable(kVarCategorical);
      break;
    default:
      // Combined-set edit and delete (variant 1 of the menu) go here; RunCombinedSetCommand
      // ignores any other command.
      if (variable_) RunCombinedSetCommand(command, data_, *variable_, *this, handler());
      break;
  }
}

}  // namespace kestgagv
