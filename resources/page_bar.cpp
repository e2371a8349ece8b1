// Templates of the bar-family pages.
#include "resources/pages.h"

namespace kestgagv::res {

namespace {
using ui::ControlKind;
using ui::kStyleNone;

// clang-format off
constexpr ui::ControlTemplate kAssign[] = {
    {kIdcSourcePlaceholder, ControlKind::kStatic, "", 0, {7, 7, 90, 204}, kStyleNone, "source"},
    {kIdcStacked100, ControlKind::kCheckBox, "100% 堆积", 0, {7, 216, 90, 10}},
    {kIdcVertical, ControlKind::kPictureRadio, "", 0, {105, 7, 16, 16}, kStyleNone, "vertical"},
    {kIdcHorizontal, ControlKind::kPictureRadio, "", 0, {123, 7, 16, 16}, kStyleNone, "horizontal"},
    {kIdcCoordinate, ControlKind::kDropDownList, "", 0, {230, 7, 80, 60}, kStyleNone, "coordinate"},
    {kIdcAxisFrame, ControlKind::kStatic, "", 0, {105, 26, 205, 95}},
    {kIdcAxisX1, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "x1"},
    {kIdcAxisY, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "y"},
    {kIdcAxisX2, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "x2"},
    {kIdcLegendGroup, ControlKind::kGroupBox, "图注变量", 0, {105, 124, 205, 68}},
    {kIdcColorLabel, ControlKind::kStatic, "颜色(&C):", kIdcLegendGroup, {111, 136, 40, 8}},
    {kIdcColorPlaceholder, ControlKind::kStatic, "", kIdcLegendGroup, {153, 134, 89, 15}, kStyleNone, "color"},
    {kIdcColorMode, ControlKind::kDropDownList, "", kIdcLegendGroup, {246, 134, 58, 40}, kStyleNone, "color-mode"},
    {kIdcStyleLabel, ControlKind::kStatic, "样式(&S):", kIdcLegendGroup, {111, 155, 40, 8}},
    {kIdcStylePlaceholder, ControlKind::kStatic, "", kIdcLegendGroup, {153, 153, 89, 15}, kStyleNone, "style"},
    {kIdcStyleMode, ControlKind::kDropDownList, "", kIdcLegendGroup, {246, 153, 58, 40}, kStyleNone, "style-mode"},
    {kIdcSizeLabel, ControlKind::kStatic, "大小(&Z):", kIdcLegendGroup, {111, 174, 40, 8}},
    {kIdcSizePlaceholder, ControlKind::kStatic, "", kIdcLegendGroup, {153, 172, 89, 15}, kStyleNone, "size"},
    {kIdcPanelLabel, ControlKind::kStatic, "面板变量", 0, {105, 196, 90, 8}},
    {kIdcPanelPlaceholder, ControlKind::kStatic, "", 0, {105, 206, 90, 30}, kStyleNone, "panel"},
    {kIdcCaseGroup, ControlKind::kStatic, "个案变量", 0, {200, 196, 60, 8}},
    {kIdcCaseLabelLabel, ControlKind::kStatic, "标注依据(&L):", 0, {200, 206, 50, 8}},
    {kIdcCaseLabelPlaceholder, ControlKind::kStatic, "", 0, {200, 216, 89, 15}, kStyleNone, "caselabel"},
    {kIdcSummaryGroup, ControlKind::kGroupBox, "条的表征", 0, {7, 238, 303, 40}},
    {kIdcSummary, ControlKind::kDropDownList, "", kIdcSummaryGroup, {14, 250, 120, 80}, kStyleNone, "summary"},
    {kIdcSummaryCover, ControlKind::kStatic, "", kIdcSummaryGroup, {14, 250, 120, 12}, ui::kStyleHidden, "summary-cover"},
    {kIdcSummaryArg1Label, ControlKind::kStatic, "", kIdcSummaryGroup, {140, 252, 40, 8}},
    {kIdcSummaryArg1, ControlKind::kEdit, "", kIdcSummaryGroup, {180, 250, 50, 12}, kStyleNone, "arg1"},
    {kIdcSummaryArg2Label, ControlKind::kStatic, "", kIdcSummaryGroup, {232, 252, 20, 8}},
    {kIdcSummaryArg2, ControlKind::kEdit, "", kIdcSummaryGroup, {254, 250, 50, 12}, kStyleNone, "arg2"},
    {kIdcDisplayKey, ControlKind::kCheckBox, "显示键", 0, {7, 282, 80, 10}},
};
// clang-format on

// clang-format off
constexpr ui::ControlTemplate kBarOptions[] = {
    {kIdcShapeGroup, ControlKind::kGroupBox, "条形图形状", 0, {7, 7, 200, 60}},
    {kIdcRectangle, ControlKind::kPictureRadio, "", kIdcShapeGroup, {14, 20, 24, 24}, kStyleNone, "rectangle"},
    {kIdcPyramid, ControlKind::kPictureRadio, "", kIdcShapeGroup, {42, 20, 24, 24}, kStyleNone, "pyramid"},
    {kIdcObelisk, ControlKind::kPictureRadio, "", kIdcShapeGroup, {70, 20, 24, 24}, kStyleNone, "obelisk"},
    {kIdcSquareBase, ControlKind::kRadioButton, "基于方形(&Q)", 1, {110, 20, 90, 10}},
    {kIdcRoundBase, ControlKind::kRadioButton, "基于圆形(&R)", 1, {110, 34, 90, 10}},
    {kIdcBarLabelGroup, ControlKind::kGroupBox, "条标签", 0, {7, 72, 200, 40}},
    {kIdcLabelCounts, ControlKind::kCheckBox, "计数(&C)", kIdcBarLabelGroup, {14, 84, 80, 10}},
    {kIdcLabelValues, ControlKind::kCheckBox, "值(&V)", kIdcBarLabelGroup, {14, 97, 80, 10}},
    {kIdcBaselineLabel, ControlKind::kStatic, "条基线:", 0, {7, 120, 50, 8}},
    {kIdcBaselineAuto, ControlKind::kRadioButton, "自动(&A)", 2, {60, 120, 60, 10}},
    {kIdcBaselineCustom, ControlKind::kRadioButton, "定制(&U):", 2, {60, 134, 60, 10}},
    {kIdcBaselineValue, ControlKind::kEdit, "", 0, {122, 133, 60, 12}, kStyleNone, "baseline"},
};
// clang-format on

// clang-format off
constexpr ui::ControlTemplate kErrorBars[] = {
    {kIdcDisplayErrorBars, ControlKind::kCheckBox, "显示误差条图(&D)", 0, {7, 7, 150, 10}},
    {kIdcIntervalGroup, ControlKind::kGroupBox, "置信区间", 0, {7, 22, 300, 60}},
    {kIdcUnitsLabel, ControlKind::kStatic, "单位:", kIdcIntervalGroup, {14, 36, 30, 8}},
    {kIdcStatistic, ControlKind::kDropDownList, "", kIdcIntervalGroup, {46, 34, 120, 60}},
    {kIdcLevelSlider, ControlKind::kSlider, "", kIdcIntervalGroup, {14, 52, 150, 16}, kStyleNone, "level-slider"},
    {kIdcLevelLabel, ControlKind::kStatic, "级别:", kIdcIntervalGroup, {170, 54, 30, 8}},
    {kIdcLevel, ControlKind::kEdit, "", kIdcIntervalGroup, {202, 52, 40, 12}, kStyleNone, "level"},
    {kIdcLevelSpin, ControlKind::kSpin, "", kIdcIntervalGroup, {242, 52, 10, 12}, kStyleNone, "level-spin"},
    {kIdcCapGroup, ControlKind::kGroupBox, "形状", 0, {7, 86, 300, 50}},
    {kIdcCapSimple, ControlKind::kPictureRadio, "", kIdcCapGroup, {14, 98, 24, 24}, kStyleNone, "cap-simple"},
    {kIdcCapFancy, ControlKind::kPictureRadio, "", kIdcCapGroup, {42, 98, 24, 24}, kStyleNone, "cap-fancy"},
    {kIdcCapNone, ControlKind::kPictureRadio, "", kIdcCapGroup, {70, 98, 24, 24}, kStyleNone, "cap-none"},
    {kIdcCapWidthLabel, ControlKind::kStatic, "封装宽度(&W):", kIdcCapGroup, {110, 104, 60, 8}},
    {kIdcCapWidth, ControlKind::kEdit, "", kIdcCapGroup, {172, 102, 30, 12}},
    {kIdcCapWidthSpin, ControlKind::kSpin, "", kIdcCapGroup, {202, 102, 10, 12}, kStyleNone, "cap-width-spin"},
    {kIdcCapPercent, ControlKind::kStatic, "%", kIdcCapGroup, {214, 104, 10, 8}},
    {kIdcDirectionGroup, ControlKind::kGroupBox, "方向", 0, {7, 140, 300, 40}},
    {kIdcDirectionBoth, ControlKind::kPictureRadio, "双向", kIdcDirectionGroup, {14, 152, 70, 20}},
    {kIdcDirectionUp, ControlKind::kPictureRadio, "仅正方向", kIdcDirectionGroup, {86, 152, 70, 20}},
    {kIdcDirectionDown, ControlKind::kPictureRadio, "仅负方向", kIdcDirectionGroup, {158, 152, 70, 20}},
    {kIdcDirectionSign, ControlKind::kPictureRadio, "根据符号的方向", kIdcDirectionGroup, {230, 152, 70, 20}},
};
// clang-format on

// clang-format off
constexpr ui::ControlTemplate kAreaOptions[] = {
    {kIdcPointLabelGroup, ControlKind::kGroupBox, "点标签", 0, {7, 7, 140, 56}},
    {kIdcPointValue, ControlKind::kCheckBox, "值", kIdcPointLabelGroup, {14, 19, 100, 10}},
    {kIdcPointCount, ControlKind::kCheckBox, "计数", kIdcPointLabelGroup, {14, 32, 100, 10}},
    {kIdcPointPercent, ControlKind::kCheckBox, "百分比", kIdcPointLabelGroup, {14, 45, 100, 10}},
    {kIdcAreaLabelGroup, ControlKind::kGroupBox, "面积标签", 0, {155, 7, 140, 56}},
    {kIdcAreaCategory, ControlKind::kCheckBox, "类别", kIdcAreaLabelGroup, {162, 19, 100, 10}},
    {kIdcAreaCount, ControlKind::kCheckBox, "计数", kIdcAreaLabelGroup, {162, 32, 100, 10}},
    {kIdcAreaPercent, ControlKind::kCheckBox, "百分比", kIdcAreaLabelGroup, {162, 45, 100, 10}},
    {kIdcAreaBreak, ControlKind::kCheckBox, "在缺失值处分隔区域", 0, {7, 70, 200, 10}},
};
// clang-format on

// clang-format off
constexpr ui::ControlTemplate kDotLine[] = {
    {kIdcDisplayGroup, ControlKind::kGroupBox, "显示", 0, {7, 7, 100, 52}},
    {kIdcShowDots, ControlKind::kCheckBox, "点(&D)", kIdcDisplayGroup, {14, 19, 80, 10}},
    {kIdcShowLines, ControlKind::kCheckBox, "线(&L)", kIdcDisplayGroup, {14, 32, 80, 10}},
    {kIdcShowDropLines, ControlKind::kCheckBox, "垂直线(&I)", kIdcDisplayGroup, {14, 45, 80, 10}},
    {kIdcDotLabelGroup, ControlKind::kGroupBox, "点标签", 0, {112, 7, 95, 52}},
    {kIdcDotValue, ControlKind::kCheckBox, "值(&V)", kIdcDotLabelGroup, {119, 19, 80, 10}},
    {kIdcDotPercent, ControlKind::kCheckBox, "百分比(&T)", kIdcDotLabelGroup, {119, 32, 80, 10}},
    {kIdcDotCount, ControlKind::kCheckBox, "计数(&C)", kIdcDotLabelGroup, {119, 45, 80, 10}},
    {kIdcLineLabelGroup, ControlKind::kGroupBox, "线标签", 0, {212, 7, 95, 52}},
    {kIdcLineCategory, ControlKind::kCheckBox, "类别(&Y)", kIdcLineLabelGroup, {219, 19, 80, 10}},
    {kIdcLinePercent, ControlKind::kCheckBox, "百分比(&N)", kIdcLineLabelGroup, {219, 32, 80, 10}},
    {kIdcLineCount, ControlKind::kCheckBox, "计数(&U)", kIdcLineLabelGroup, {219, 45, 80, 10}},
    {kIdcInterpolationGroup, ControlKind::kGroupBox, "插值", 0, {7, 64, 300, 90}},
    {kIdcInterpolationFirst + 0, ControlKind::kPictureRadio, "直线(&A)", kIdcInterpolationGroup, {14, 76, 90, 12}},
    {kIdcInterpolationFirst + 1, ControlKind::kPictureRadio, "左步进(&F)", kIdcInterpolationGroup, {14, 90, 90, 12}},
    {kIdcInterpolationFirst + 2, ControlKind::kPictureRadio, "居中步进(&E)", kIdcInterpolationGroup, {14, 104, 90, 12}},
    {kIdcInterpolationFirst + 3, ControlKind::kPictureRadio, "右步进(&G)", kIdcInterpolationGroup, {14, 118, 90, 12}},
    {kIdcInterpolationFirst + 4, ControlKind::kPictureRadio, "左跳转(&J)", kIdcInterpolationGroup, {110, 76, 90, 12}},
    {kIdcInterpolationFirst + 5, ControlKind::kPictureRadio, "居中跳转(&M)", kIdcInterpolationGroup, {110, 90, 90, 12}},
    {kIdcInterpolationFirst + 6, ControlKind::kPictureRadio, "右跳转(&H)", kIdcInterpolationGroup, {110, 104, 90, 12}},
    {kIdcInterpolationFirst + 7, ControlKind::kPictureRadio, "样条(&P)", kIdcInterpolationGroup, {206, 76, 90, 12}},
    {kIdcInterpolationFirst + 8, ControlKind::kPictureRadio, "第 3 顺序 LaGrange(&O)", kIdcInterpolationGroup, {206, 90, 95, 12}},
    {kIdcInterpolationFirst + 9, ControlKind::kPictureRadio, "第 5 顺序 LaGrange(&5)", kIdcInterpolationGroup, {206, 104, 95, 12}},
    {kIdcLineBreak, ControlKind::kCheckBox, "在缺失值处换行(&K)", 0, {7, 160, 200, 10}},
};
// clang-format on

}  // namespace

// Variables page of the bar family, 317 × 296. The tallest column is on the left: the source
// placeholder ends at y 7 + 204 = 211 and the 100% stacked check at 226. The summary group ends at
// 238 + 40 = 278 and the display-key check at 282 + 10 = 292, so moving any of these past 296
// takes it outside the page. The hidden summary cover shares the summary drop-down's x, y and
// width (14, 250, 120) but is 12 high against the list's 80. Both argument labels start with empty
// text.
const ui::PageTemplate kBarAssignPage{kTemplateBarAssign, "变量", 317, 296, kAssign};
// Bar options page, 317 × 160; its lowest control, the custom baseline edit, ends at y 133 + 12 =
// 145. The square and round base radios take radio group 1 and the auto and custom baseline radios
// take group 2 as their fourth field. The check boxes and shape pictures name their group box's id
// instead. The baseline edit names 0 and starts at x 122, just right of the custom radio, which
// ends at 60 + 60 = 120.
const ui::PageTemplate kBarOptionsPage{kTemplateBarOptions, "条形图选项", 317, 160, kBarOptions};
// Error-bars page, 317 × 190; the direction group is the lowest control, ending at y 140 + 40 =
// 180. Each numeric edit meets its spin with no gap: the level edit spans x 202 to 242, where its
// spin starts, and the cap-width edit spans 172 to 202, where its spin starts. Moving an edit
// therefore means moving its spin too. The four direction radios are 70 wide and step by 72 (14,
// 86, 158, 230), so the last ends at x 300, inside the group that spans 7 to 307.
const ui::PageTemplate kErrorBarsPage{kTemplateErrorBars, "误差条图", 317, 190, kErrorBars};
// Area-chart page, 317 × 90. Two 140-wide group boxes sit side by side at x 7 and 155, each with
// three check boxes at y 19, 32 and 45 that name their box as group. The break-at-missing check
// below names 0 and ends at y 70 + 10 = 80.
const ui::PageTemplate kAreaOptionsPage{kTemplateAreaOptions, "面积图", 317, 90, kAreaOptions};
// Dot/line page, 317 × 180. The ten interpolation radios use consecutive ids
// kIdcInterpolationFirst + 0 to + 9, so choice n is kIdcInterpolationFirst + n. They lie in three
// columns at x 14, 110 and 206, with rows 14 apart from y 76. The last two are 95 wide rather than
// 90. The interpolation group ends at y 64 + 90 = 154 and the line-break check at 160 + 10 = 170.
// The three upper group boxes are 100, 95 and 95 wide, at x 7, 112 and 212.
const ui::PageTemplate kDotLineOptionsPage{kTemplateDotLineOptions, "点/线选项", 317, 180,
                                           kDotLine};

}  // namespace kestgagv::res
