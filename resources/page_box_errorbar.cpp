// Templates of the box-plot and error-bar pages.
#include "resources/pages.h"

namespace kestgagv::res {

namespace {
using ui::ControlKind;
using ui::kStyleHidden;
using ui::kStyleNone;

// Radio groups of the picture and plain radio buttons.
constexpr int kOrientationGroup = 1;
// Radio group of the cap pictures. The box page's three cap radios and the error-bar options
// page's three cap radios both use 2, but they sit in different arrays that back different pages,
// kBoxOptionsPage and kErrorBarOptionsPage.
constexpr int kCapGroup = 2;
// Radio group of the square and round box-shape radios on the box options page.
constexpr int kShapeGroup = 3;
// Radio group of the four error-bar direction radios; no other array here uses 4.
constexpr int kDirectionGroup = 4;

// clang-format off
constexpr ui::ControlTemplate kAssign[] = {
    {kIdcOaSourcePlaceholder, ControlKind::kStatic, "", 0, {7, 7, 90, 190}, kStyleNone, "source"},
    {kIdcOaVertical, ControlKind::kPictureRadio, "", kOrientationGroup, {105, 7, 16, 16}, kStyleNone, "vertical"},
    {kIdcOaHorizontal, ControlKind::kPictureRadio, "", kOrientationGroup, {123, 7, 16, 16}, kStyleNone, "horizontal"},
    {kIdcOaCoordinate, ControlKind::kImageDropDown, "", 0, {230, 7, 80, 60}, kStyleNone, "coordinate"},
    {kIdcAxisFrame, ControlKind::kStatic, "", 0, {105, 26, 205, 95}},
    {kIdcAxisX1, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "x1"},
    {kIdcAxisY, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "y"},
    {kIdcAxisX2, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "x2"},
    {kIdcOaPanelLabel, ControlKind::kStatic, "面板变量", 0, {105, 174, 90, 8}},
    {kIdcOaPanelPlaceholder, ControlKind::kStatic, "", 0, {105, 184, 90, 30}, kStyleNone, "panel"},
};

// Legend controls shared by the box and error-bar variables pages but left out of the histogram
// page. The group box spans y 124 to 168, between kAssign's axis frame (ending at 26 + 95 = 121)
// and the panel label at 174.
constexpr ui::ControlTemplate kLegend[] = {
    {kIdcOaLegendGroup, ControlKind::kGroupBox, "图注变量", 0, {105, 124, 205, 44}},
    {kIdcOaColorLabel, ControlKind::kStatic, "颜色(&C):", kIdcOaLegendGroup, {111, 136, 40, 8}},
    {kIdcOaColorPlaceholder, ControlKind::kStatic, "", kIdcOaLegendGroup, {153, 134, 89, 15}, kStyleNone, "color"},
    {kIdcOaStyleLabel, ControlKind::kStatic, "样式(&S):", kIdcOaLegendGroup, {111, 152, 40, 8}},
    {kIdcOaStylePlaceholder, ControlKind::kStatic, "", kIdcOaLegendGroup, {153, 150, 89, 15}, kStyleNone, "style"},
};

// The cumulative check sits at x 200, right of kAssign's panel placeholder, which ends at 105 + 90
// = 195. It takes the same place the box page gives its point-label controls.
constexpr ui::ControlTemplate kHistogramOnly[] = {
    {kIdcHiCumulative, ControlKind::kCheckBox, "累积直方图(&C)", 0, {200, 184, 100, 10}},
};

// Histogram interval page. The count and width radios, their edits and the count spin start
// disabled, while the auto-size check above them does not. The radios name kIdcHiSizeGroup as
// their group, like every other control inside that box. The start edit spans x 170 to 200, where
// its spin begins.
constexpr ui::ControlTemplate kHistogramInterval[] = {
    {kIdcHiNormal, ControlKind::kCheckBox, "正态曲线(&C)", 0, {7, 7, 100, 10}},
    {kIdcHiAxisLabel, ControlKind::kStatic, "为变量设置区间和起始点，此变量位于(&V)", 0, {7, 24, 180, 8}},
    {kIdcHiAxis, ControlKind::kDropDownList, "", 0, {190, 22, 70, 40}},
    {kIdcHiSizeGroup, ControlKind::kGroupBox, "区间大小", 0, {7, 40, 300, 62}},
    {kIdcHiAuto, ControlKind::kCheckBox, "自动设置区间大小(&S)", kIdcHiSizeGroup, {14, 52, 120, 10}},
    {kIdcHiCount, ControlKind::kRadioButton, "区间数量(&N):", kIdcHiSizeGroup, {14, 68, 80, 10}, ui::kStyleDisabled},
    {kIdcHiCountValue, ControlKind::kEdit, "", kIdcHiSizeGroup, {96, 67, 40, 12}, ui::kStyleDisabled, "intervals"},
    {kIdcHiCountSpin, ControlKind::kSpin, "", kIdcHiSizeGroup, {136, 67, 10, 12}, ui::kStyleDisabled, "intervals-spin"},
    {kIdcHiWidth, ControlKind::kRadioButton, "区间宽度(&W):", kIdcHiSizeGroup, {14, 84, 80, 10}, ui::kStyleDisabled},
    {kIdcHiWidthValue, ControlKind::kEdit, "", kIdcHiSizeGroup, {96, 83, 60, 12}, ui::kStyleDisabled, "width"},
    {kIdcHiStartGroup, ControlKind::kGroupBox, "起始点", 0, {7, 108, 300, 50}},
    {kIdcHiStartLabel, ControlKind::kStatic, "第一个区间的宽度", kIdcHiStartGroup, {14, 120, 100, 8}},
    {kIdcHiStartSlider, ControlKind::kSlider, "", kIdcHiStartGroup, {14, 132, 150, 14}, kStyleNone, "start-slider"},
    {kIdcHiStartValue, ControlKind::kEdit, "", kIdcHiStartGroup, {170, 132, 30, 12}, kStyleNone, "start"},
    {kIdcHiStartSpin, ControlKind::kSpin, "", kIdcHiStartGroup, {200, 132, 10, 12}, kStyleNone, "start-spin"},
};

// Point-label controls of the box page at x 200, on rows 174 and 184, the same rows as kAssign's
// panel label and placeholder.
constexpr ui::ControlTemplate kBoxOnly[] = {
    {kIdcOaPointLabelLabel, ControlKind::kStatic, "标注个案的依据(&L):", 0, {200, 174, 110, 8}},
    {kIdcOaPointLabelPlaceholder, ControlKind::kStatic, "", 0, {200, 184, 89, 15}, kStyleNone, "pointlabel"},
};

// Error-bar summary group, spanning y 220 to 272, below kAssign's panel placeholder, which ends at
// 184 + 30 = 214. The slider (x 182 to 252), level edit (256 to 292) and spin (from 292) share one
// row. The display-key check names this group, whereas the bar page's display-key check names 0.
constexpr ui::ControlTemplate kErrorBarOnly[] = {
    {kIdcEbGroup, ControlKind::kGroupBox, "误差条图的表征", 0, {7, 220, 303, 52}},
    {kIdcEbStatistic, ControlKind::kDropDownList, "", kIdcEbGroup, {14, 232, 130, 60}, kStyleNone, "statistic"},
    {kIdcEbLevelLabel, ControlKind::kStatic, "级别:", kIdcEbGroup, {150, 234, 30, 8}},
    {kIdcEbLevelSlider, ControlKind::kSlider, "", kIdcEbGroup, {182, 232, 70, 12}, kStyleNone, "level-slider"},
    {kIdcEbLevel, ControlKind::kEdit, "", kIdcEbGroup, {256, 232, 36, 12}, kStyleNone, "level"},
    {kIdcEbLevelSpin, ControlKind::kSpin, "", kIdcEbGroup, {292, 232, 10, 12}, kStyleNone, "level-spin"},
    {kIdcEbDisplayKey, ControlKind::kCheckBox, "显示键", kIdcEbGroup, {14, 254, 80, 10}},
};

// Box options. The cap radios use kCapGroup and the shape radios kShapeGroup as their fourth
// field; only the check boxes name their group box's id. The lowest control is the shape group,
// ending at y 52 + 40 = 92, inside the 100-unit page height.
constexpr ui::ControlTemplate kBoxOptions[] = {
    {kIdcBoxDisplayGroup, ControlKind::kGroupBox, "箱图显示", 0, {7, 7, 140, 60}},
    {kIdcBoxOutliers, ControlKind::kCheckBox, "界外值(&O)", kIdcBoxDisplayGroup, {14, 20, 100, 10}},
    {kIdcBoxExtremes, ControlKind::kCheckBox, "极值(&E)", kIdcBoxDisplayGroup, {14, 34, 100, 10}},
    {kIdcBoxMedian, ControlKind::kCheckBox, "中位数线(&M)", kIdcBoxDisplayGroup, {14, 48, 100, 10}},
    {kIdcBoxCapGroup, ControlKind::kGroupBox, "细线封装", 0, {155, 7, 150, 40}},
    {kIdcBoxCapSimple, ControlKind::kPictureRadio, "简易框封装", kCapGroup, {162, 20, 24, 20}},
    {kIdcBoxCapFancy, ControlKind::kPictureRadio, "精致框封装", kCapGroup, {190, 20, 24, 20}},
    {kIdcBoxCapNone, ControlKind::kPictureRadio, "无框封装", kCapGroup, {218, 20, 24, 20}},
    {kIdcBoxShapeGroup, ControlKind::kGroupBox, "框形状", 0, {155, 52, 150, 40}},
    {kIdcBoxSquare, ControlKind::kRadioButton, "方形(&S)", kShapeGroup, {162, 64, 60, 10}},
    {kIdcBoxRound, ControlKind::kRadioButton, "圆形(&C)", kShapeGroup, {162, 78, 60, 10}},
    {kIdcBoxCountLabels, ControlKind::kCheckBox, "显示计数标签(&D)", 0, {7, 74, 140, 10}},
};

// Error-bar options. The baseline label and edit start hidden and sit at y 96 to 108, just under
// the direction group that ends at 92. The 115-unit page height leaves room for them when they are
// shown. The direction radios step by 28 from x 162.
constexpr ui::ControlTemplate kErrorBarOptions[] = {
    {kIdcEbLabelGroup, ControlKind::kGroupBox, "条标签", 0, {7, 7, 140, 44}},
    {kIdcEbMeanLabel, ControlKind::kCheckBox, "均值(&M)", kIdcEbLabelGroup, {14, 20, 100, 10}},
    {kIdcEbCountLabel, ControlKind::kCheckBox, "计数(&C)", kIdcEbLabelGroup, {14, 34, 100, 10}},
    {kIdcEbShapeGroup, ControlKind::kGroupBox, "形状(&S)", 0, {155, 7, 150, 40}},
    {kIdcEbCapSimple, ControlKind::kPictureRadio, "简易误差条图封装", kCapGroup, {162, 20, 24, 20}},
    {kIdcEbCapFancy, ControlKind::kPictureRadio, "精致误差条图封装", kCapGroup, {190, 20, 24, 20}},
    {kIdcEbCapNone, ControlKind::kPictureRadio, "无误差条图封装", kCapGroup, {218, 20, 24, 20}},
    {kIdcEbDirectionGroup, ControlKind::kGroupBox, "方向(&R)", 0, {155, 52, 150, 40}},
    {kIdcEbBoth, ControlKind::kPictureRadio, "双向", kDirectionGroup, {162, 65, 24, 20}},
    {kIdcEbUp, ControlKind::kPictureRadio, "仅正方向", kDirectionGroup, {190, 65, 24, 20}},
    {kIdcEbDown, ControlKind::kPictureRadio, "仅负方向", kDirectionGroup, {218, 65, 24, 20}},
    {kIdcEbSign, ControlKind::kPictureRadio, "根据符号的方向", kDirectionGroup, {246, 65, 24, 20}},
    {kIdcEbBaselineLabel, ControlKind::kStatic, "基线值(&B):", 0, {155, 98, 50, 8}, kStyleHidden},
    {kIdcEbBaseline, ControlKind::kEdit, "", 0, {207, 96, 60, 12}, kStyleHidden},
    {kIdcEbSymbol, ControlKind::kCheckBox, "显示符号(&D)", 0, {7, 58, 100, 10}},
};
// clang-format on

constexpr auto kBoxAssign = JoinControls(JoinControls(kAssign, kLegend), kBoxOnly);
// Uses the same base and legend as kBoxAssign, with the error-bar group in place of the
// point-label controls.
constexpr auto kErrorBarAssign = JoinControls(JoinControls(kAssign, kLegend), kErrorBarOnly);
// Has no legend: the histogram page gets only kAssign and the cumulative check.
constexpr auto kHistogramAssign = JoinControls(kAssign, kHistogramOnly);
}  // namespace

// Height 222 clears kAssign's lowest control, the panel placeholder ending at y 214.
const ui::PageTemplate kBoxAssignPage{kTemplateBoxAssign, "指定变量", 317, 222, kBoxAssign};
// Height 278 makes room for the error-bar group ending at y 272.
const ui::PageTemplate kErrorBarAssignPage{kTemplateErrorBarAssign, "指定变量", 317, 278,
                                           kErrorBarAssign};
const ui::PageTemplate kHistogramAssignPage{kTemplateHistogramAssign, "变量", 317, 222,
                                            kHistogramAssign};
// Height 165 clears the start-point group ending at y 108 + 50 = 158.
const ui::PageTemplate kHistogramIntervalPage{kTemplateHistogramInterval, "直方图", 317, 165,
                                              kHistogramInterval};
const ui::PageTemplate kBoxOptionsPage{kTemplateBoxOptions, "箱图", 317, 100, kBoxOptions};
const ui::PageTemplate kErrorBarOptionsPage{kTemplateErrorBarOptions, "误差条图", 317, 115,
                                            kErrorBarOptions};

}  // namespace kestgagv::res
