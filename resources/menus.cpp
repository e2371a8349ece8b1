/*
 * Context menus as constant tables: each MenuResource pairs a name with a span of popup lists, and
 * each list is an array of command ids and texts, with an entry of id 0 and empty text standing
 * between groups.
 */
#include "resources/menus.h"

namespace kestgagv::res {

namespace {
using Item = ui::MenuItemTemplate;

constexpr Item kVarList[] = {
    {kCmdSortByName, "按名称排序(&N)"},
    {kCmdSortByFile, "按文件顺序排序(&F)"},
    {kCmdSortByType, "按类型排序(&S)"},
    {0, ""},
    {kCmdShowLabels, "显示变量标签(&L)"},
    {kCmdShowNames, "显示变量名(&V)"},
    {0, ""},
    {kCmdScale, "刻度(&A)"},
    {kCmdCategory, "类别(&E)"},
    {0, ""},
    {kCmdCombine, "组合(&B)..."},
};
constexpr Item kVarListCombined[] = {
    {kCmdSortByName, "按名称排序(&N)"},
    {kCmdSortByFile, "按文件顺序排序(&F)"},
    {kCmdSortByType, "按类型排序(&S)"},
    {0, ""},
    {kCmdShowLabels, "显示变量标签(&L)"},
    {kCmdShowNames, "显示变量名(&V)"},
    {0, ""},
    {kCmdScale, "刻度(&A)"},
    {kCmdCategory, "类别(&E)"},
    {0, ""},
    {kCmdEditCombined, "编辑组合集合(&B)..."},
    {kCmdDeleteCombined, "删除组合集合(&D)"},
};
// The second list of each pair adds editing and deleting the combined set; in the variable list
// these replace Combine.
constexpr std::span<const Item> kVarListPopups[] = {kVarList, kVarListCombined};

constexpr Item kTarget[] = {{kCmdScale, "刻度(&A)"}, {kCmdCategory, "类别(&E)"}};
constexpr Item kTargetCombined[] = {
    {kCmdScale, "尺度(&A)"},
    {kCmdCategory, "类别(&E)"},
    {0, ""},
    {kCmdEditCombined, "编辑组合集合(&B)..."},
    {kCmdDeleteCombined, "删除组合集合(&D)"},
};
constexpr std::span<const Item> kTargetPopups[] = {kTarget, kTargetCombined};

constexpr Item kDropMove[] = {
    {kCmdMoveHere, "移至此处(&M)"}, {0, ""}, {kCmdCancelDrop, "取消(&A)"}};
constexpr Item kDropPivot[] = {{kCmdPivot, "枢轴表(&P)"}, {0, ""}, {kCmdCancelDrop, "取消(&A)"}};
// Both drop lists end in the same cancel command, and only their first entry differs.
constexpr std::span<const Item> kDropPopups[] = {kDropMove, kDropPivot};
}  // namespace

const ui::MenuResource kVarListMenu{"Context for VarList", kVarListPopups};
const ui::MenuResource kDragDropWindowMenu{"Context for DragDropWindow", kTargetPopups};
const ui::MenuResource kDropMenu{"Drop", kDropPopups};

}  // namespace kestgagv::res
