// The one-variable drop target of the assign pages, with its drop rules, type conversion,
// context menu and right-button drop menu; and the conversion prompt.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/graph_data.h"
#include "platform/dragdrop.h"
#include "varlists/var_list.h"

namespace kestgagv {

// The conversion prompt: caption "无法放置变量", a warning icon, "转换" and "取消".
class CtConvertDlg {
 public:
  explicit CtConvertDlg(std::string text) : text_(std::move(text)) {}
  // kIdOk for "转换", kIdCancel for "取消".
  int DoModal();

 private:
  std::string text_;
};

class CtVariableDragDropWnd : public KestUIDragDropBitmapTextWnd, public RoleWindow {
 public:
  // Built-in mask and required type that together switch every check off.
  static constexpr int kAllBuiltins = 0xFFFF;

  CtVariableDragDropWnd(KestUIDragDropHandler* handler, ui::Window* parent, int id,
                        CtGraphData* data, CtChartAttribute role, VarType requiredType,
                        int noContextMenu);

  // Shows the variable (a copy), or nothing for null.
  void SetVariable(const VarSpec* var);
  VarSpec* GetVarSpec() const { return variable_.get(); }
  // 0 when empty.
  VarType GetVarType() const { return variable_ ? variable_->GetType() : kVarAny; }
  VarType requiredType() const { return requiredType_; }
  void SetRequiredType(VarType type) { requiredType_ = type; }
  int builtinMask() const { return builtinMask_; }
  void SetBuiltinMask(int mask) { builtinMask_ = mask; }
  // Changes the shown variable's measurement type (and the definition's); notifies 0x403.
  void ConvertVariable(VarType type);

  std::string GetText() const override;
  std::string StateText() const override;
  std::string ItemMark(int index) const override;
  std::string GetDragDropText() const override { return GetText(); }
  int GetBitmap() const override;
  CtChartAttribute role() const override { return role_; }
  CtGraphData* chartData() const override { return data_; }

  void OnContextMenu() override;
  bool CanDrop(const ui::DragObject& object, const ui::DragInfo& info) override;
  bool CanDropMultiObjects(const std::vector<ui::DragObject>& objects,
                           const ui::DragInfo& info) override;
  void ApplySingleDropObject(const ui::DragObject& object, const ui::DragInfo& info) override;
  void ApplyMultiDropObjects(const std::vector<ui::DragObject>& objects,
                             const ui::DragInfo& info) override;
  bool OnRightButtonDrop(const std::vector<ui::DragObject>& objects,
                         const ui::DragInfo& info) override;
  void OnReinitialize() override;

 private:
  enum class Check { kAccept, kRefuse, kConvert };
  // The drop rules; `quiet` answers without showing a message or prompt.
  Check CheckSingle(const std::string& name, bool swap, bool quiet) const;

  std::unique_ptr<VarSpec> variable_;
  VarType requiredType_;
  CtGraphData* data_;  // not owned
  int builtinMask_ = 0;
  int noContextMenu_;
  CtChartAttribute role_;
};

}  // namespace kestgagv
