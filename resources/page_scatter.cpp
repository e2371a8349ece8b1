// Templates of the scatter pages: assign, fit lines, spikes.
#include "resources/pages.h"

namespace kestgagv::res {

namespace {
using ui::ControlKind;
using ui::kStyleDisabled;
using ui::kStyleHidden;
using ui::kStyleNone;

// clang-format off
constexpr ui::ControlTemplate kAssign[] = {
    {kIdcScSourcePlaceholder, ControlKind::kStatic, "", 0, {7, 7, 90, 190}, kStyleNone, "source"},
    {kIdcScCoordinate, ControlKind::kImageDropDown, "", 0, {230, 7, 80, 60}, kStyleNone, "coordinate"},
    {kIdcAxisFrame, ControlKind::kStatic, "", 0, {105, 26, 205, 95}},
    {kIdcAxisX1, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "x1"},
    {kIdcAxisY, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "y"},
    {kIdcAxisX2, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "x2"},
    {kIdcScLegendGroup, ControlKind::kGroupBox, "图注变量", 0, {105, 124, 205, 64}},
    {kIdcScColorLabel, ControlKind::kStatic, "颜色(&C):", kIdcScLegendGroup, {111, 136, 40, 8}},
    {kIdcScColorPlaceholder, ControlKind::kStatic, "", kIdcScLegendGroup, {153, 134, 89, 15}, kStyleNone, "color"},
    {kIdcScStyleLabel, ControlKind::kStatic, "样式(&S):", kIdcScLegendGroup, {111, 155, 40, 8}},
    {kIdcScStylePlaceholder, ControlKind::kStatic, "", kIdcScLegendGroup, {153, 153, 89, 15}, kStyleNone, "style"},
    {kIdcScSizeLabel, ControlKind::kStatic, "大小(&Z):", kIdcScLegendGroup, {111, 174, 40, 8}},
    {kIdcScSizePlaceholder, ControlKind::kStatic, "", kIdcScLegendGroup, {153, 172, 89, 15}, kStyleNone, "size"},
    {kIdcScPanelLabel, ControlKind::kStatic, "面板变量", 0, {105, 194, 90, 8}},
    {kIdcScPanelPlaceholder, ControlKind::kStatic, "", 0, {105, 204, 90, 30}, kStyleNone, "panel"},
    {kIdcScPointLabelLabel, ControlKind::kStatic, "标注个案的依据(&L):", 0, {200, 194, 110, 8}},
    {kIdcScPointLabelPlaceholder, ControlKind::kStatic, "", 0, {200, 204, 89, 15}, kStyleNone, "pointlabel"},
};
// clang-format on

// clang-format off
constexpr ui::ControlTemplate kFit[] = {
    {kIdcFitMethodGroup, ControlKind::kGroupBox, "方法", 0, {7, 7, 300, 80}},
    {kIdcFitMethod, ControlKind::kDropDownList, "", kIdcFitMethodGroup, {14, 20, 100, 80}, kStyleNone, "method"},
    {kIdcFitConstant, ControlKind::kCheckBox, "在方程中包含常量(&N)", kIdcFitMethodGroup, {120, 21, 150, 10}, kStyleHidden},
    {kIdcFitKernelLabel, ControlKind::kStatic, "内核(&K):", kIdcFitMethodGroup, {14, 38, 40, 8}},
    {kIdcFitKernel, ControlKind::kDropDownList, "", kIdcFitMethodGroup, {56, 36, 100, 60}},
    {kIdcFitBandwidthLabel, ControlKind::kStatic, "带宽乘数(&D):", kIdcFitMethodGroup, {14, 54, 60, 8}},
    {kIdcFitX1Label, ControlKind::kStatic, "X1(&1):", kIdcFitMethodGroup, {76, 54, 20, 8}},
    {kIdcFitX1, ControlKind::kEdit, "", kIdcFitMethodGroup, {98, 52, 40, 12}},
    {kIdcFitX2Label, ControlKind::kStatic, "X2(&2):", kIdcFitMethodGroup, {144, 54, 20, 8}},
    {kIdcFitX2, ControlKind::kEdit, "", kIdcFitMethodGroup, {166, 52, 40, 12}},
    {kIdcFitSameBandwidth, ControlKind::kCheckBox, "对所有平滑使用相同带宽(&U)", kIdcFitMethodGroup, {14, 70, 180, 10}},
    {kIdcFitPredictionGroup, ControlKind::kGroupBox, "预测线", 0, {7, 92, 300, 62}},
    {kIdcFitMeanInterval, ControlKind::kCheckBox, "置信区间(&C)", kIdcFitPredictionGroup, {14, 104, 80, 10}, kStyleHidden},
    {kIdcFitMeanLevel, ControlKind::kEdit, "", kIdcFitPredictionGroup, {96, 103, 40, 12}, kStyleHidden, "mean-level"},
    {kIdcFitMeanLevelSpin, ControlKind::kSpin, "", kIdcFitPredictionGroup, {136, 103, 10, 12}, kStyleHidden, "mean-level-spin"},
    {kIdcFitMean, ControlKind::kCheckBox, "均值(&M)", kIdcFitPredictionGroup, {14, 118, 80, 10}},
    {kIdcFitIndividual, ControlKind::kCheckBox, "单值(&I)", kIdcFitPredictionGroup, {14, 132, 80, 10}},
    {kIdcFitIntervalLabel, ControlKind::kStatic, "置信区间(&C):", kIdcFitPredictionGroup, {100, 120, 60, 8}, kStyleDisabled},
    {kIdcFitIntervalLevel, ControlKind::kEdit, "", kIdcFitPredictionGroup, {162, 118, 40, 12}, kStyleDisabled, "interval-level"},
    {kIdcFitIntervalLevelSpin, ControlKind::kSpin, "", kIdcFitPredictionGroup, {202, 118, 10, 12}, kStyleHidden, "interval-level-spin"},
    {kIdcFitLinesGroup, ControlKind::kGroupBox, "拟合线", 0, {7, 160, 300, 30}},
    {kIdcFitTotal, ControlKind::kCheckBox, "全部(&T)", kIdcFitLinesGroup, {14, 172, 80, 10}},
    {kIdcFitSubgroups, ControlKind::kCheckBox, "子组(&S)", kIdcFitLinesGroup, {100, 172, 80, 10}},
};
// clang-format on

// clang-format off
constexpr ui::ControlTemplate kSpikes[] = {
    {kIdcSpikesLabel, ControlKind::kStatic, "刺到:", 0, {7, 7, 100, 8}},
    {kIdcSpikesList, ControlKind::kCheckListBox, "", 0, {7, 17, 150, 110}},
    {kIdcSpikesLegendColors, ControlKind::kCheckBox, "颜色图注产生的颜色刺", 0, {7, 132, 200, 10}},
    {kIdcSpikesLegendStyles, ControlKind::kCheckBox, "样式图注产生的样式刺", 0, {7, 146, 200, 10}},
};
// clang-format on
}  // namespace

// At 317 by 240, the lowest control is the panel placeholder, ending at y 204 + 30 = 234. The
// frame and axis placeholders repeat the pie assign layout. In the legend group each placeholder
// sits 2 units above its label, on rows 19 apart (labels at 136, 155, 174). A fourth legend row
// would put its label at y 193, past the group's bottom at 124 + 64 = 188 and against the panel
// label at 194.
const ui::PageTemplate kScatterAssignPage{kTemplateScatterAssign, "指定变量", 317, 240, kAssign};
// 317 by 200 holds three stacked groups: method from y 7 to 87, prediction lines from 92 to 154,
// and fit lines from 160 to 190. Each spin starts where its edit ends (mean level 96 + 40 = 136,
// interval level 162 + 40 = 202). The constant check box, the mean-interval controls and the
// interval spin start hidden, and the interval label and level edit start disabled. Only the
// method list, the two level edits and their spins carry script names.
const ui::PageTemplate kScatterFitPage{kTemplateScatterFit, "拟合", 317, 200, kFit};
// 317 by 170 fits the check list box (y 17 to 127) and the two check boxes below it, the last
// ending at y 146 + 10 = 156. None of these four controls gives a style or a script name.
const ui::PageTemplate kScatterSpikesPage{kTemplateScatterSpikes, "钉状图", 317, 170, kSpikes};

}  // namespace kestgagv::res
