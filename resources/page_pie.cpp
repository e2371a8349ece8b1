// Templates of the pie pages: one assign page for the three types, and the options pages.
#include "resources/pages.h"

namespace kestgagv::res {

namespace {
using ui::ControlKind;
using ui::kStyleDisabled;
using ui::kStyleHidden;
using ui::kStyleNone;

// Radio groups of the picture buttons.
constexpr int kDirectionGroup = 1;
// Together with kDirectionGroup, this splits the options page's picture buttons into two sets.
// This one holds the four start buttons (12, 3, 6 and 9 o'clock); kDirectionGroup holds the
// clockwise and counter-clockwise pair.
constexpr int kStartGroup = 2;
// Used by the assign page's two plain radio buttons, color and style, at y 142 under the slice
// placeholder. The options page's picture buttons use the two values above instead.
constexpr int kSliceRadios = 3;

// clang-format off
constexpr ui::ControlTemplate kAssign[] = {
    {kIdcPieSourcePlaceholder, ControlKind::kStatic, "", 0, {7, 7, 90, 190}, kStyleNone, "source"},
    {kIdcPieCoordinate, ControlKind::kImageDropDown, "", 0, {230, 7, 80, 60}, kStyleNone, "coordinate"},
    {kIdcAxisFrame, ControlKind::kStatic, "", 0, {105, 26, 205, 95}},
    {kIdcAxisX1, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "x1"},
    {kIdcAxisY, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "y"},
    {kIdcAxisX2, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "x2"},
    {kIdcPieSliceLabel, ControlKind::kStatic, "分区依据(&S):", 0, {105, 126, 60, 8}},
    {kIdcPieSlicePlaceholder, ControlKind::kStatic, "", 0, {167, 124, 89, 15}, kStyleNone, "slice"},
    {kIdcPieColor, ControlKind::kRadioButton, "颜色(&L)", kSliceRadios, {167, 142, 45, 10}},
    {kIdcPieStyle, ControlKind::kRadioButton, "样式(&T)", kSliceRadios, {214, 142, 45, 10}},
    {kIdcPieSummaryLabel, ControlKind::kStatic, "分区摘要(&M):", 0, {105, 158, 60, 8}},
    {kIdcPieSummaryPlaceholder, ControlKind::kStatic, "", 0, {167, 156, 89, 15}, kStyleNone, "summaryvar"},
    {kIdcPieClusterLabel, ControlKind::kStatic, "分群依据(&C):", 0, {105, 176, 60, 8}},
    {kIdcPieClusterPlaceholder, ControlKind::kStatic, "", 0, {167, 174, 89, 15}, kStyleNone, "cluster"},
    {kIdcPiePanelLabel, ControlKind::kStatic, "面板变量", 0, {105, 194, 90, 8}},
    {kIdcPiePanelPlaceholder, ControlKind::kStatic, "", 0, {105, 204, 90, 30}, kStyleNone, "panel"},
    {kIdcPieSummaryGroup, ControlKind::kGroupBox, "分区的表征", 0, {7, 240, 303, 40}},
    {kIdcPieSummary, ControlKind::kDropDownList, "", kIdcPieSummaryGroup, {14, 252, 120, 80}, kStyleNone, "summary"},
    {kIdcPieSummaryCover, ControlKind::kStatic, "", kIdcPieSummaryGroup, {14, 252, 120, 12}, kStyleHidden, "summary-cover"},
    {kIdcPieArg1Label, ControlKind::kStatic, "", kIdcPieSummaryGroup, {140, 254, 40, 8}},
    {kIdcPieArg1, ControlKind::kEdit, "", kIdcPieSummaryGroup, {180, 252, 50, 12}, kStyleNone, "arg1"},
    {kIdcPieArg2Label, ControlKind::kStatic, "", kIdcPieSummaryGroup, {232, 254, 20, 8}},
    {kIdcPieArg2, ControlKind::kEdit, "", kIdcPieSummaryGroup, {254, 252, 50, 12}, kStyleNone, "arg2"},
    {kIdcPieDisplayKey, ControlKind::kCheckBox, "显示键", kIdcPieSummaryGroup, {14, 268, 80, 10}},
};
// clang-format on

// clang-format off
constexpr ui::ControlTemplate kOptions[] = {
    {kIdcPieSliceLabelGroup, ControlKind::kGroupBox, "分区标签", 0, {7, 7, 150, 90}},
    {kIdcPieLabelCategory, ControlKind::kCheckBox, "类别(&C)", kIdcPieSliceLabelGroup, {14, 20, 60, 10}},
    {kIdcPieLabelValue, ControlKind::kCheckBox, "值(&U)", kIdcPieSliceLabelGroup, {14, 34, 60, 10}},
    {kIdcPieLabelCount, ControlKind::kCheckBox, "计数(&N)", kIdcPieSliceLabelGroup, {80, 20, 60, 10}},
    {kIdcPieLabelPercent, ControlKind::kCheckBox, "百分比(&R)", kIdcPieSliceLabelGroup, {80, 34, 60, 10}},
    {kIdcPieLocationLabel, ControlKind::kStatic, "定位(&T):", kIdcPieSliceLabelGroup, {14, 52, 40, 8}, kStyleDisabled},
    {kIdcPieLocation, ControlKind::kDropDownList, "", kIdcPieSliceLabelGroup, {14, 62, 130, 60}, kStyleDisabled},
    {kIdcPiePositionGroup, ControlKind::kGroupBox, "位置", 0, {165, 7, 145, 90}},
    {kIdcPieDirectionLabel, ControlKind::kStatic, "方向(&D):", kIdcPiePositionGroup, {172, 20, 40, 8}},
    {kIdcPieClockwise, ControlKind::kPictureRadio, "顺时针", kDirectionGroup, {214, 18, 20, 20}},
    {kIdcPieCounterClockwise, ControlKind::kPictureRadio, "逆时针", kDirectionGroup, {238, 18, 20, 20}},
    {kIdcPieStartLabel, ControlKind::kStatic, "起始角度(&S):", kIdcPiePositionGroup, {172, 48, 50, 8}},
    {kIdcPieStart12, ControlKind::kPictureRadio, "第一个分区在 12 点钟方向", kStartGroup, {172, 60, 20, 20}},
    {kIdcPieStart3, ControlKind::kPictureRadio, "第一个分区在 3 点钟方向", kStartGroup, {196, 60, 20, 20}},
    {kIdcPieStart6, ControlKind::kPictureRadio, "第一个分区在 6 点钟方向", kStartGroup, {220, 60, 20, 20}},
    {kIdcPieStart9, ControlKind::kPictureRadio, "第一个分区在 9 点钟方向", kStartGroup, {244, 60, 20, 20}},
};

// The cluster-label group mirrors the slice-label group of kOptions with the same x and sizes,
// moved 95 units down (group 7 to 102, check boxes 20/34 to 115/129, location 52/62 to 147/157).
// It therefore starts just under the slice group's bottom at 7 + 90 = 97. Unlike the slice
// location label and list, the cluster ones carry no disabled style. The table is used only
// through kClusteredOptions.
constexpr ui::ControlTemplate kClusterLabels[] = {
    {kIdcPieClusterLabelGroup, ControlKind::kGroupBox, "分群标签", 0, {7, 102, 150, 90}},
    {kIdcPieClusterCategory, ControlKind::kCheckBox, "类别(&G)", kIdcPieClusterLabelGroup, {14, 115, 60, 10}},
    {kIdcPieClusterValue, ControlKind::kCheckBox, "值(&L)", kIdcPieClusterLabelGroup, {14, 129, 60, 10}},
    {kIdcPieClusterCount, ControlKind::kCheckBox, "计数(&O)", kIdcPieClusterLabelGroup, {80, 115, 60, 10}},
    {kIdcPieClusterPercent, ControlKind::kCheckBox, "百分比(&C)", kIdcPieClusterLabelGroup, {80, 129, 60, 10}},
    {kIdcPieClusterLocationLabel, ControlKind::kStatic, "定位(&A):", kIdcPieClusterLabelGroup, {14, 147, 40, 8}},
    {kIdcPieClusterLocation, ControlKind::kDropDownList, "", kIdcPieClusterLabelGroup, {14, 157, 130, 60}},
};
// clang-format on

// The clustered page: the simple page's controls, then the cluster labels.
constexpr auto kClusteredOptions = JoinControls(kOptions, kClusterLabels);
}  // namespace

// One page serves all three pie types at 317 by 284. The widest rows end at x 310 (summary group 7
// + 303, coordinate list 230 + 80), and the lowest, the summary group, ends at y 240 + 40 = 280.
// The summary cover starts hidden with the same x, y and width as the summary list.
const ui::PageTemplate kPieAssignPage{kTemplatePieAssign, "指定变量", 317, 284, kAssign};
// Height 110 fits kOptions, whose two group boxes both end at y 7 + 90 = 97.
const ui::PageTemplate kPieOptionsPage{kTemplatePieOptions, "饼图", 317, 110, kOptions};
// Same title as the simple page but its own template id. Height grows from 110 to 200 to fit the
// cluster-label group, which ends at y 102 + 90 = 192, below the 16 simple controls that lead the
// joined table.
const ui::PageTemplate kClusteredPieOptionsPage{kTemplateClusteredPieOptions, "饼图", 317, 200,
                                                kClusteredOptions};

}  // namespace kestgagv::res
