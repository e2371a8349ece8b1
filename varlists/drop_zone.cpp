/*
 * Binds one chart role to one window: a list for the source list and the panel roles, or a
 * one-variable target otherwise, chosen by the role in the constructor. A zone is built first,
 * then its window is made by CreateWindow directly, over a placeholder (CreateAt) or in place of
 * an existing control (Subclass). Populate fills the window from the definition and Commit writes
 * it back, skipping the write when nothing differs. GetSyntax and AppendListSyntax turn the shown
 * variables into command text. The zone owns its window and registers it with the handler for its
 * lifetime.
 */
#include "varlists/drop_zone.h"

#include "core/create_data.h"
#include "platform/sheet.h"

namespace kestgagv {

// The panel-scale role is folded into kAttrPanel, with isPanelScale_ remembering the difference,
// so role() reports panel for both. A panel list's required type is forced to categorical, or to
// scale for the scale form, whatever was passed in.
CtDropZone::CtDropZone(CtChartAttribute role, int tag, KestUIDragDropHandler* handler,
                       CtGraphData* data, VarType requiredType, int noContextMenu)
    : tag_(tag),
      role_(role == kAttrPanelScale ? kAttrPanel : role),
      isPanelScale_(role == kAttrPanelScale),
      handler_(handler),
      data_(data),
      requiredType_(requiredType),
      noContextMenu_(noContextMenu) {
  if (IsList()) {
    // A panel list takes categorical variables; its scale form takes scale ones.
    if (isPanelScale_) {
      requiredType_ = kVarScale;
    } else if (role_ == kAttrPanel) {
      requiredType_ = kVarCategorical;
    }
  }
}

// Unregisters while the windows still exist; the unique_ptr members destroy them only after this
// body runs.
CtDropZone::~CtDropZone() {
  if (handler_ != nullptr) {
    if (list_) handler_->UnregisterDropWnd(list_.get());
    if (text_) handler_->UnregisterDropWnd(text_.get());
  }
}

// Null until CreateWindow succeeds; afterwards exactly one of the two windows exists.
ui::Window* CtDropZone::GetWindow() const {
  if (list_) return list_.get();
  return text_.get();
}

bool CtDropZone::CreateWindow(ui::Window* parent, int id, const ui::Rect& rect) {
  if (parent == nullptr) return false;
  id_ = id;
  if (IsList()) {
    // Only the source list (kAttrNone) is sorted. Role lists keep the order the definition gives
    // them.
    list_ = std::make_unique<CtVariableDragDropListBox>(handler_, parent, id, data_, noContextMenu_,
                                                        role_, role_ == kAttrNone);
    list_->SetRequiredType(requiredType_);
    list_->MoveWindow(rect);
    if (handler_ != nullptr) handler_->RegisterDropWnd(list_.get());
  } else {
    text_ = std::make_unique<CtVariableDragDropWnd>(handler_, parent, id, data_, role_,
                                                    requiredType_, noContextMenu_);
    text_->MoveWindow(rect);
    if (handler_ != nullptr) handler_->RegisterDropWnd(text_.get());
  }
  return true;
}

// Records the placeholder's id as the control id and copies its rectangle, name and group. The
// placeholder is hidden only when it shares the new window's parent.
bool CtDropZone::CreateAt(ui::Window* parent, int id, ui::Window* placeholderParent,
                          int placeholderId) {
  ui::Window* placeholder =
      placeholderParent != nullptr ? placeholderParent->GetDlgItem(placeholderId) : nullptr;
  if (placeholder == nullptr) return false;
  controlId_ = placeholderId;
  if (placeholderParent == parent) placeholder->Show(false);
  if (!CreateWindow(parent, id, placeholder->rect())) return false;
  GetWindow()->SetName(placeholder->name());
  GetWindow()->SetGroup(placeholder->group());
  // Stand where the placeholder stood, so that the label before it names the target.
  if (placeholderParent == parent) GetWindow()->MoveBefore(placeholder);
  return true;
}

// Rectangle, name and group are captured before the old control is taken away. On a property page
// the control is removed, and the new window is placed before the sibling that followed it. If the
// control was last, no move is made. Elsewhere the old control is only hidden.
bool CtDropZone::Subclass(ui::Window* parent, int id) {
  auto* page = dynamic_cast<ui::PropertyPage*>(parent);
  ui::Window* existing = parent != nullptr ? parent->GetDlgItem(id) : nullptr;
  if (existing == nullptr) return false;
  const ui::Rect rect = existing->rect();
  const std::string name = existing->name();
  const std::string group = existing->group();
  controlId_ = id;
  std::unique_ptr<ui::Window> replaced = page ? page->TakeControl(id) : nullptr;
  ui::Window* after = nullptr;
  if (replaced) {
    // Keep the tab place: the new window stands before whatever followed the old control.
    const auto& siblings = parent->children();
    for (std::size_t i = 0; i + 1 < siblings.size(); ++i) {
      if (siblings[i] == replaced.get()) after = siblings[i + 1];
    }
    replaced.reset();
  } else {
    existing->Show(false);
  }
  if (!CreateWindow(parent, id, rect)) return false;
  GetWindow()->SetName(name);
  GetWindow()->SetGroup(group);
  if (after != nullptr) GetWindow()->MoveBefore(after);
  return true;
}

// A one-variable target copies the role's variable; a list reloads itself from the definition.
void CtDropZone::Populate(CtGraphData* data) {
  if (data == nullptr) return;
  if (text_) {
    text_->SetVariable(data->GetVariable(role_));
  } else if (list_) {
    list_->OnReinitialize();
  }
}

void CtDropZone::RefillList(CtGraphData* data) {
  if (list_ && data != nullptr) list_->OnReinitialize();
}

std::unique_ptr<CtDropZone> CtDropZone::AtPlaceholder(ui::Window* page, CtChartAttribute role,
                                                      VarType type, int placeholder, int id,
                                                      KestUIDragDropHandler* handler,
                                                      CtGraphData* data) {
  // The placeholder id doubles as the tag, and the context menu stays enabled (0).
  auto zone = std::make_unique<CtDropZone>(role, placeholder, handler, data, type, 0);
  zone->CreateAt(page, id, page, placeholder);
  return zone;
}

// For example, keyword "BY", before " " and after "" with items a and b give "BY VAR(a) VAR(b)".
void CtDropZone::AppendListSyntax(std::string& syntax, std::string_view keyword,
                                  std::string_view before, std::string_view after) const {
  const int count = GetVariableCount();
  if (count == 0) return;
  syntax += keyword;
  for (int i = 0; i < count; ++i) {
    std::string text;
    GetSyntax(i, text, 0);
    syntax += before;
    syntax += text;
    syntax += after;
  }
}

void CtDropZone::Commit(CtGraphData* data) {
  if (data == nullptr) return;
  // An emptied target writes nothing here. Only a shown variable that differs in name, type or
  // label is written.
  if (text_) {
    const VarSpec* v = text_->GetVarSpec();
    const VarSpec* held = data->GetVariable(role_);
    // Writing back what the definition holds already would only churn it.
    const bool same = v != nullptr && held != nullptr && held->Name() == v->Name() &&
                      held->GetType() == v->GetType() && held->Label() == v->Label();
    if (v != nullptr && !same) data->SetVariable(*v, role_);
    return;
  }
  if (!list_) return;
  // A source list that shows the definition's state as it is has nothing to write back.
  if (role_ == kAttrNone && list_->InStepWithDefinition()) return;
  // For a CtCreateData definition the source list passes pointers to its items in display order.
  if (auto* create = dynamic_cast<CtCreateData*>(data); create != nullptr && role_ == kAttrNone) {
    // Wide datasets: reorder in place instead of copying every record anew.
    std::vector<const VarSpec*> items;
    items.reserve(static_cast<std::size_t>(list_->GetCount()));
    for (int i = 0; i < list_->GetCount(); ++i) items.push_back(list_->GetVariable(i));
    create->ReplaceSourceVariables(items);
    return;
  }
  // Walks the role and the list in step; they count as equal only if both end together and each
  // pair matches by name and type. For example, a role holding a, b against a list showing a, b, c
  // differs at the third step.
  if (role_ != kAttrNone) {
    // A role list that holds what the definition holds already would only churn it (and make
    // the source list write itself back in full).
    VarIterator it = data->GetVariableIterator(role_);
    int i = 0;
    bool same = true;
    for (const VarSpec* held = it.Next(); same; held = it.Next(), ++i) {
      const VarSpec* shown = i < list_->GetCount() ? list_->GetVariable(i) : nullptr;
      if (held == nullptr || shown == nullptr) {
        same = held == nullptr && shown == nullptr;
        break;
      }
      same = held->Name() == shown->Name() && held->GetType() == shown->GetType();
    }
    if (same) return;
  }
  // Otherwise the role or source list is cleared and refilled in list order, skipping missing
  // items.
  if (role_ == kAttrNone) {
    data->RemoveAllSourceVariables();
  } else {
    data->RemoveAllVariables(role_);
  }
  for (int i = 0; i < list_->GetCount(); ++i) {
    const VarSpec* v = list_->GetVariable(i);
    if (v == nullptr) continue;
    if (role_ == kAttrNone) {
      data->AddSourceVariable(*v);
    } else {
      data->AddVariable(*v, role_);
    }
  }
}

int CtDropZone::GetVariableCount() const {
  if (list_) return list_->GetCount();
  // A one-variable target counts 1 only while its text is not empty.
  return (text_ && !text_->GetText().empty()) ? 1 : 0;
}

VarType CtDropZone::GetSyntax(int index, std::string& out, int withType) const {
  out.clear();
  // List items always give "VAR(name)" with no type clause, whatever withType says.
  if (list_) {
    const VarSpec* v = list_->GetVariable(index);
    if (v == nullptr) return kVarAny;
    out = "VAR(" + v->Name().str() + ")";
    return v->GetType();
  }
  const VarSpec* v = text_ ? text_->GetVarSpec() : nullptr;
  if (v == nullptr) return kVarAny;
  const VarType type = v->GetType();
  // Built-ins and other types appear as the bare name. For example, a scale variable age asked for
  // with type on an any-type target gives "VAR(age) TYPE = SCALE".
  if (type == kVarScale || type == kVarCategorical) {
    out = "VAR(" + v->Name().str() + ")";
  } else {
    out = v->Name().str();
  }
  if (withType && text_->requiredType() == kVarAny) {
    if (type == kVarCategorical) out += " TYPE = CATEGORICAL";
    if (type == kVarScale) out += " TYPE = SCALE";
  }
  return type;
}

// Stored as well, so a window created later starts with it.
void CtDropZone::SetRequiredType(VarType type) {
  requiredType_ = type;
  if (list_) list_->SetRequiredType(type);
  if (text_) text_->SetRequiredType(type);
}

// Only a one-variable target takes a mask, and the zone does not store it, so this has an effect
// only after the window exists.
void CtDropZone::SetBuiltinMask(int mask) {
  if (text_) text_->SetBuiltinMask(mask);
}

}  // namespace kestgagv
