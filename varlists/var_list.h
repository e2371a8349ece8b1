// The variable list of the assign pages: the source list and the list targets of list roles.
// It shows each variable by name or by "label [name]", sorts in one of three orders, converts
// measurement types and combines variables from its context menu.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/graph_data.h"
#include "platform/dragdrop.h"

namespace kestgagv {

// Control notifications the lists and targets send their page.
enum VarNotify : int {
  kNotifyConverted = 0x403,        // a target's variable changed its measurement type
  kNotifyCombinedChanged = 0x404,  // variables were replaced by (or removed with) a combined set
  kNotifyListConverted = 0x406,    // variables of a list changed their measurement type
};

// What the lists and targets share: the role they stand for on the chart definition.
class RoleWindow {
 public:
  virtual ~RoleWindow() = default;
  virtual CtChartAttribute role() const = 0;
  virtual CtGraphData* chartData() const = 0;
};

// The item's own copy of the variable record.
class CVariableDragDropListItemData : public KestUIDragDropListItemData {
 public:
  explicit CVariableDragDropListItemData(const VarSpec& var) : var_(var) {}
  std::string GetName() const override { return var_.Name().str(); }
  // The list asks for the text when it shows it: no copy per item, and it follows the mode.
  bool TellsText() const override { return true; }
  std::string Text() const override { return GetText(); }
  std::string_view Key() const override { return var_.Name().str(); }
  // The label while labels are shown and there is one, then the name; else the name. Read when
  // sorting, so that the order follows the display mode after a ReSort.
  SortKeys GetSortKeys() const override;
  const std::string& name() const { return var_.Name().str(); }
  // "label [name]" while labels are shown (never empty, so never the bare name), else the name.
  std::string GetText() const override;
  VarType GetType() const { return var_.GetType(); }
  VarSpec& var() { return var_; }
  const VarSpec& var() const { return var_; }

 private:
  VarSpec var_;
};

class CtVariableDragDropListBox : public KestUIDragDropListBox, public RoleWindow {
 public:
  enum SortOrder { kOrderFile = 0, kOrderName = 1, kOrderType = 2 };

  // Reads the shared display mode and the list's order from the settings.
  CtVariableDragDropListBox(KestUIDragDropHandler* handler, ui::Window* parent, int id,
                            CtGraphData* data, int noContextMenu, CtChartAttribute role,
                            bool sorted);

  // The display mode shared by every list of the process (1 labels, 0 names).
  static int ShowLabels();
  void SetShowLabels(int on);
  int sortOrder() const { return sortOrder_; }
  void SetSortOrder(int order);
  VarType requiredType() const { return requiredType_; }
  void SetRequiredType(VarType type) { requiredType_ = type; }
  void SetCombiningAllowed(bool allowed) { combiningAllowed_ = allowed; }

  int AddVariable(const VarSpec& var);
  // The item data of an index (every item of this list carries one), or null.
  const CVariableDragDropListItemData* ItemData(int index) const;
  // Index of the item showing exactly this variable, or -1.
  int FindVariable(const VarSpec& var) const;
  // True while the source list shows exactly the definition's source variables (in its own
  // display order): writing it back would change nothing but that order.
  bool InStepWithDefinition() const {
    return role_ == kAttrNone && data_ != nullptr && knownRevision_ != 0 &&
           knownRevision_ == data_->GetSourceRevision();
  }
  const VarSpec* GetVariable(int index) const;
  // Texts follow the display mode; after it changed every list shows it anew.
  void RefreshTexts();

  CtChartAttribute role() const override { return role_; }
  CtGraphData* chartData() const override { return data_; }

  void OnContextMenu() override;
  bool SelectForDrag(const std::vector<std::string>& names) override;
  // Every item with its type mark: "S" scale, "C" categorical, "B" built-in.
  std::string StateText() const override;
  std::string ItemMark(int index) const override;
  // What an item sorts by first: built-ins first, then type or file order; the item's data
  // tells the keys that come next.
  std::uint64_t SortRank(const VarSpec& var) const;
  bool CanDrop(const ui::DragObject& object, const ui::DragInfo& info) override;
  bool CanDropMultiObjects(const std::vector<ui::DragObject>& objects,
                           const ui::DragInfo& info) override;
  void ApplySingleDropObject(const ui::DragObject& object, const ui::DragInfo& info) override;
  void ApplyMultiDropObjects(const std::vector<ui::DragObject>& objects,
                             const ui::DragInfo& info) override;
  void OnReinitialize() override;

 private:
  bool CheckDrop(const std::vector<ui::DragObject>& objects);
  // Brings the items in line with the definition: by the definition's record of changes when
  // it keeps one, else by one pass over every item.
  void Reconcile(VarIterator it);
  bool ApplySourceChanges();

  std::uint64_t knownRevision_ = 0;  // the definition's source revision the items show
  void Convert(VarType type);

  CtGraphData* data_;  // not owned
  int noContextMenu_;
  CtChartAttribute role_;
  int sortOrder_ = kOrderName;
  VarType requiredType_ = kVarAny;
  bool combiningAllowed_ = true;
};

// The one-letter mark of a measurement type in text views.
const char* TypeMark(VarType type);
// The mark a person sees beside a variable: its type's, or "D" for a date, a date-time or a
// time (scale variables all the same).
const char* ItemMark(const VarSpec& var);

// The edit and delete commands of the combined-set menus, shared by lists and targets: runs
// the command on the set `var` belongs to, lets every window re-read, and tells the owner's
// page when a set went. False for any other command.
bool RunCombinedSetCommand(int command, CtGraphData* data, const VarSpec& var, ui::Window& owner,
                           KestUIDragDropHandler* handler);

// Takes the dragged variable out of the role of the window it came from (a target or a list
// target), so that it returns to the source list before it is placed elsewhere.
void ReleaseFromDragSource(const ui::DragInfo& info, const VarSpec& var);

}  // namespace kestgagv
