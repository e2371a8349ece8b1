// CtDropZone: one chart role bound to one target window (a one-variable target, or a list for
// the source list and list roles), and the text the target contributes to the command.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/graph_data.h"
#include "platform/dragdrop.h"
#include "varlists/drop_target.h"
#include "varlists/var_list.h"

namespace kestgagv {

class CtDropZone {
 public:
  CtDropZone(CtChartAttribute role, int tag, KestUIDragDropHandler* handler, CtGraphData* data,
             VarType requiredType, int noContextMenu);
  virtual ~CtDropZone();
  CtDropZone(const CtDropZone&) = delete;
  CtDropZone& operator=(const CtDropZone&) = delete;

  // Creates the zone's window and registers it with the handler; false leaves no window.
  bool CreateWindow(ui::Window* parent, int id, const ui::Rect& rect);
  // Takes the rectangle (and tab place) of a placeholder control, hiding it when it is on the
  // same parent.
  bool CreateAt(ui::Window* parent, int id, ui::Window* placeholderParent, int placeholderId);
  // A zone whose window takes the place of a placeholder control of `page`.
  static std::unique_ptr<CtDropZone> AtPlaceholder(ui::Window* page, CtChartAttribute role,
                                                   VarType type, int placeholder, int id,
                                                   KestUIDragDropHandler* handler,
                                                   CtGraphData* data);
  // Takes over an existing control: the zone's window replaces it in place.
  bool Subclass(ui::Window* parent, int id);

  virtual void Populate(CtGraphData* data);
  virtual void RefillList(CtGraphData* data);
  virtual void Commit(CtGraphData* data);
  int GetVariableCount() const;
  // The target's text for the command: "VAR(name)" (a built-in bare), with " TYPE = ..." when
  // asked for and the zone has no required type. Returns the variable's type, 0 when empty.
  VarType GetSyntax(int index, std::string& out, int withType) const;
  // A list's clause: nothing while it is empty, else `keyword` and, for each item in order,
  // `before`, its text (no type clause) and `after`.
  void AppendListSyntax(std::string& syntax, std::string_view keyword, std::string_view before,
                        std::string_view after) const;
  void SetRequiredType(VarType type);
  void SetBuiltinMask(int mask);

  bool IsList() const { return role_ == kAttrNone || role_ == kAttrPanel || isPanelScale_; }
  CtChartAttribute role() const { return role_; }
  int tag() const { return tag_; }
  int id() const { return id_; }
  int GetControlId() const { return controlId_; }
  CtVariableDragDropListBox* GetListBox() const { return list_.get(); }
  CtVariableDragDropWnd* GetTextWindow() const { return text_.get(); }
  ui::Window* GetWindow() const;

 private:
  int tag_;
  int id_ = 0;
  CtChartAttribute role_;
  bool isPanelScale_;
  int controlId_ = 0;
  std::unique_ptr<CtVariableDragDropListBox> list_;
  std::unique_ptr<CtVariableDragDropWnd> text_;
  KestUIDragDropHandler* handler_;  // not owned: the sheet's
  CtGraphData* data_;               // not owned
  VarType requiredType_;
  int noContextMenu_;
};

}  // namespace kestgagv
