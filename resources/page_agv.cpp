// Templates of the assign-graph-variables pages.
#include "resources/pages.h"

namespace kestgagv::res {

namespace {
using ui::ControlKind;
using ui::kStyleHidden;
using ui::kStyleNone;

// clang-format off
constexpr ui::ControlTemplate kAxis[] = {
    {kIdcAgvCoordinate, ControlKind::kImageDropDown, "", 0, {130, 7, 80, 60}, kStyleNone, "coordinate"},
    {kIdcAgvHelp, ControlKind::kPictureButton, "帮助", 0, {214, 7, 16, 16}},
    {kIdcAxisFrame, ControlKind::kStatic, "", 0, {7, 26, 205, 95}},
    {kIdcAxisX1, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "x1"},
    {kIdcAxisY, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "y"},
    {kIdcAxisX2, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "x2"},
    {kIdcAgvColorLabel, ControlKind::kStatic, "颜色(&C):", 0, {7, 128, 40, 8}},
    {kIdcAgvColorPlaceholder, ControlKind::kStatic, "", 0, {49, 126, 89, 15}, kStyleNone, "color"},
    {kIdcAgvColorMode, ControlKind::kImageDropDown, "", 0, {142, 126, 58, 40}, kStyleNone, "color-mode"},
    {kIdcAgvStyleLabel, ControlKind::kStatic, "样式(&S):", 0, {7, 146, 40, 8}},
    {kIdcAgvStylePlaceholder, ControlKind::kStatic, "", 0, {49, 144, 89, 15}, kStyleNone, "style"},
    {kIdcAgvStyleMode, ControlKind::kImageDropDown, "", 0, {142, 144, 58, 40}, kStyleNone, "style-mode"},
    {kIdcAgvSizeLabel, ControlKind::kStatic, "大小(&Z):", 0, {7, 164, 40, 8}},
    {kIdcAgvSizePlaceholder, ControlKind::kStatic, "", 0, {49, 162, 89, 15}, kStyleNone, "size"},
    {kIdcAgvPanelLabel, ControlKind::kStatic, "面板变量", 0, {7, 182, 90, 8}},
    {kIdcAgvPanelPlaceholder, ControlKind::kStatic, "", 0, {7, 192, 90, 30}, kStyleNone, "panel"},
    {kIdcAgvStacked100, ControlKind::kCheckBox, "100% 堆积", 0, {110, 192, 90, 10}, kStyleHidden},
};

// Controls of the cases page. The help button repeats the id and rectangle used in kAxis, so
// anything keyed on kIdcAgvHelp finds the same control on either page. Each label and placeholder
// below names kIdcAgvCaseGroup as its fourth field. The rows step by 20 units, with labels at y
// 36, 56, 76 and 96. Each 15-high placeholder starts 2 units above its 8-high label, for example
// 34 against 36.
constexpr ui::ControlTemplate kCases[] = {
    {kIdcAgvHelp, ControlKind::kPictureButton, "帮助", 0, {214, 7, 16, 16}},
    {kIdcAgvCaseGroup, ControlKind::kGroupBox, "个案标签", 0, {7, 24, 220, 110}},
    {kIdcAgvPointLabelLabel, ControlKind::kStatic, "点的标识依据:", kIdcAgvCaseGroup, {14, 36, 80, 8}},
    {kIdcAgvPointLabelPlaceholder, ControlKind::kStatic, "", kIdcAgvCaseGroup, {100, 34, 89, 15}, kStyleNone, "pointlabel"},
    {kIdcAgvCaseLabelLabel, ControlKind::kStatic, "$case 变量的标注依据:", kIdcAgvCaseGroup, {14, 56, 80, 8}},
    {kIdcAgvCaseLabelPlaceholder, ControlKind::kStatic, "", kIdcAgvCaseGroup, {100, 54, 89, 15}, kStyleNone, "caselabel"},
    {kIdcAgvWeightLabel, ControlKind::kStatic, "权重(&W):", kIdcAgvCaseGroup, {14, 76, 80, 8}},
    {kIdcAgvWeightPlaceholder, ControlKind::kStatic, "", kIdcAgvCaseGroup, {100, 74, 89, 15}, kStyleNone, "weight"},
    {kIdcAgvFilterLabel, ControlKind::kStatic, "过滤(&F):", kIdcAgvCaseGroup, {14, 96, 80, 8}},
    {kIdcAgvFilterPlaceholder, ControlKind::kStatic, "", kIdcAgvCaseGroup, {100, 94, 89, 15}, kStyleNone, "filter"},
};

// Controls of the pie page: the same help button, then two label and placeholder rows at y 30 and
// 50. These name 0 as their fourth field, since the page has no group box.
constexpr ui::ControlTemplate kPie[] = {
    {kIdcAgvHelp, ControlKind::kPictureButton, "帮助", 0, {214, 7, 16, 16}},
    {kIdcAgvClusterLabel, ControlKind::kStatic, "分群依据(&C):", 0, {7, 30, 80, 8}},
    {kIdcAgvClusterPlaceholder, ControlKind::kStatic, "", 0, {90, 28, 89, 15}, kStyleNone, "cluster"},
    {kIdcAgvSummaryLabel, ControlKind::kStatic, "分区摘要(&S):", 0, {7, 50, 80, 8}},
    {kIdcAgvSummaryPlaceholder, ControlKind::kStatic, "", 0, {90, 48, 89, 15}, kStyleNone, "summaryvar"},
};
// clang-format on
}  // namespace

// All three pages are 236 × 230, and each title begins with three spaces. The axis page's lowest
// control is the panel placeholder, which ends at y 192 + 30 = 222, inside that height.
const ui::PageTemplate kAgvAxisPage{kTemplateAgvAxis, "   轴和图注", 236, 230, kAxis};
// The cases group box is the lowest control here and ends at y 24 + 110 = 134.
const ui::PageTemplate kAgvCasesPage{kTemplateAgvCases, "   个案", 236, 230, kCases};
// The pie page's lowest placeholder ends at y 48 + 15 = 63.
const ui::PageTemplate kAgvPiePage{kTemplateAgvPie, "   饼图", 236, 230, kPie};

}  // namespace kestgagv::res
