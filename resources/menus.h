// Menu resources: the context menus of the variable lists and targets, and the drop menu.
#pragma once

#include "platform/menu.h"

namespace kestgagv::res {

enum MenuCommand : int {
  kCmdSortByName = 32771,
  kCmdSortByFile = 32772,
  kCmdSortByType = 32773,
  kCmdShowLabels = 32774,
  kCmdShowNames = 32775,
  kCmdScale = 32776,
  kCmdCategory = 32777,
  kCmdCombine = 32778,
  kCmdEditCombined = 32779,
  kCmdDeleteCombined = 32780,
  kCmdMoveHere = 32781,
  kCmdPivot = 32782,
  kCmdCancelDrop = 32783,
};

// Pop-up 0 for ordinary selections, 1 when exactly one combined set is selected.
extern const ui::MenuResource kVarListMenu;         // "Context for VarList"
extern const ui::MenuResource kDragDropWindowMenu;  // "Context for DragDropWindow"
// Pop-up 0 on an empty target or for several variables, 1 on a target showing a variable.
extern const ui::MenuResource kDropMenu;

}  // namespace kestgagv::res
