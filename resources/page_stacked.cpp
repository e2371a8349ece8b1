// Templates of the stacked bar pages.
#include "resources/pages.h"

namespace kestgagv::res {

namespace {
using ui::ControlKind;
using ui::kStyleHidden;
using ui::kStyleNone;

// The assign page has three radio sets: this one for the 2D/3D picture buttons, the next for
// vertical/horizontal, and the last for the color/style pair beside the segment placeholder. The
// options page instead puts the id of the radios' group box in that field (kIdcStEffectGroup,
// kIdcStShapeGroup).
constexpr int kDimensionRadios = 1;
constexpr int kOrientationRadios = 2;
// kIdcStColor and kIdcStStyle sit at x 246, 12 apart (y 132, 144), to the right of the segment
// placeholder, which ends at x 153 + 89 = 242.
constexpr int kSegmentRadios = 3;

// clang-format off
constexpr ui::ControlTemplate kAssign[] = {
    {kIdcStSourcePlaceholder, ControlKind::kStatic, "", 0, {7, 7, 90, 190}, kStyleNone, "source"},
    {kIdcSt2D, ControlKind::kPictureRadio, "", kDimensionRadios, {105, 7, 16, 16}, kStyleNone, "2d"},
    {kIdcSt3D, ControlKind::kPictureRadio, "", kDimensionRadios, {123, 7, 16, 16}, kStyleNone, "3d"},
    {kIdcStVertical, ControlKind::kPictureRadio, "", kOrientationRadios, {150, 7, 16, 16}, kStyleNone, "vertical"},
    {kIdcStHorizontal, ControlKind::kPictureRadio, "", kOrientationRadios, {168, 7, 16, 16}, kStyleNone, "horizontal"},
    {kIdcAxisFrame, ControlKind::kStatic, "", 0, {105, 26, 205, 95}},
    {kIdcAxisX1, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "x1|x"},
    {kIdcAxisY, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "y"},
    {kIdcAxisX2, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, kStyleNone, "z|x2"},
    {kIdcStBarGroup, ControlKind::kGroupBox, "条变量", 0, {105, 124, 205, 60}},
    {kIdcStSegmentLabel, ControlKind::kStatic, "分段依据:", kIdcStBarGroup, {111, 136, 40, 8}},
    {kIdcStSegmentPlaceholder, ControlKind::kStatic, "", kIdcStBarGroup, {153, 134, 89, 15}, kStyleNone, "segment"},
    {kIdcStColor, ControlKind::kRadioButton, "颜色", kSegmentRadios, {246, 132, 40, 10}},
    {kIdcStStyle, ControlKind::kRadioButton, "样式", kSegmentRadios, {246, 144, 40, 10}},
    {kIdcStClusterLabel, ControlKind::kStatic, "分群依据:", kIdcStBarGroup, {111, 162, 40, 8}},
    {kIdcStClusterPlaceholder, ControlKind::kStatic, "", kIdcStBarGroup, {153, 160, 89, 15}, kStyleNone, "cluster"},
    {kIdcStPanelLabel, ControlKind::kStatic, "面板变量", 0, {105, 190, 90, 8}},
    {kIdcStPanelPlaceholder, ControlKind::kStatic, "", 0, {105, 200, 90, 30}, kStyleNone, "panel"},
    {kIdcStSummaryGroup, ControlKind::kGroupBox, "条的表征:", 0, {7, 236, 303, 30}},
    {kIdcStSummary, ControlKind::kDropDownList, "", kIdcStSummaryGroup, {14, 248, 120, 80}, kStyleNone, "summary"},
    {kIdcStSummaryCover, ControlKind::kStatic, "", kIdcStSummaryGroup, {14, 248, 120, 12}, kStyleHidden, "summary-cover"},
};

// Group boxes fill two columns, at x 7 and x 155. The show-key check box sits at y 70, in the gap
// between the bar-label group (ending at 7 + 57 = 64) and the shape group (starting at 82). The
// collapse row packs its parts edge to edge: value edit 80 to 110, spin 110 to 120, then the
// percent sign at 122 and the label edit from 192 to 272.
constexpr ui::ControlTemplate kOptions[] = {
    {kIdcStSegLabelGroup, ControlKind::kGroupBox, "分段标签", 0, {7, 7, 140, 70}},
    {kIdcStSegCategory, ControlKind::kCheckBox, "类别标签", kIdcStSegLabelGroup, {14, 20, 100, 10}},
    {kIdcStSegPercent, ControlKind::kCheckBox, "百分比", kIdcStSegLabelGroup, {14, 33, 100, 10}},
    {kIdcStSegCount, ControlKind::kCheckBox, "计数", kIdcStSegLabelGroup, {14, 46, 100, 10}},
    {kIdcStSegSwatch, ControlKind::kCheckBox, "色板", kIdcStSegLabelGroup, {14, 59, 100, 10}},
    {kIdcStBarLabelGroup, ControlKind::kGroupBox, "条标签", 0, {155, 7, 150, 57}},
    {kIdcStBarCategory, ControlKind::kCheckBox, "类别标签", kIdcStBarLabelGroup, {162, 20, 100, 10}},
    {kIdcStBarPercent, ControlKind::kCheckBox, "百分比", kIdcStBarLabelGroup, {162, 33, 100, 10}},
    {kIdcStBarCount, ControlKind::kCheckBox, "计数", kIdcStBarLabelGroup, {162, 46, 100, 10}},
    {kIdcStEffectGroup, ControlKind::kGroupBox, "效果", 0, {7, 82, 140, 50}},
    {kIdcStEffectNone, ControlKind::kRadioButton, "无", kIdcStEffectGroup, {14, 94, 60, 10}},
    {kIdcStEffectShadow, ControlKind::kRadioButton, "阴影", kIdcStEffectGroup, {14, 106, 60, 10}},
    {kIdcStEffectThree, ControlKind::kRadioButton, "三维", kIdcStEffectGroup, {14, 118, 60, 10}},
    {kIdcStShowKey, ControlKind::kCheckBox, "显示键", 0, {155, 70, 100, 10}},
    {kIdcStShapeGroup, ControlKind::kGroupBox, "条形图形状", 0, {155, 82, 150, 40}},
    {kIdcStShapeRect, ControlKind::kRadioButton, "基于矩形", kIdcStShapeGroup, {162, 94, 80, 10}},
    {kIdcStShapeRound, ControlKind::kRadioButton, "基于圆形", kIdcStShapeGroup, {162, 106, 80, 10}},
    {kIdcStCollapse, ControlKind::kCheckBox, "折叠段少于", 0, {7, 140, 70, 10}},
    {kIdcStCollapseValue, ControlKind::kEdit, "", 0, {80, 139, 30, 12}, kStyleNone, "collapse-value"},
    {kIdcStCollapseSpin, ControlKind::kSpin, "", 0, {110, 139, 10, 12}, kStyleNone, "collapse-spin"},
    {kIdcStCollapsePercent, ControlKind::kStatic, "%", 0, {122, 141, 10, 8}},
    {kIdcStCollapseLabelText, ControlKind::kStatic, "标注折叠段:", 0, {140, 141, 50, 8}},
    {kIdcStCollapseLabel, ControlKind::kEdit, "", 0, {192, 139, 80, 12}},
    {kIdcStMissingGroup, ControlKind::kGroupBox, "缺失值", 0, {7, 158, 140, 26}},
    {kIdcStHideEmpty, ControlKind::kCheckBox, "隐藏空类别", kIdcStMissingGroup, {14, 170, 100, 10}},
};
// clang-format on
}  // namespace

// 317 by 270 fits the summary group, which ends at y 236 + 30 = 266. The x1 and x2 axis
// placeholders here each carry two script names joined by a bar, where the scatter and pie tables
// give one.
const ui::PageTemplate kStackedAssignPage{kTemplateStackedAssign, "变量", 317, 270, kAssign};
// Height 190 fits the missing-value group, the lowest on the page, which ends at y 158 + 26 = 184.
const ui::PageTemplate kStackedOptionsPage{kTemplateStackedOptions, "条形图选项", 317, 190,
                                           kOptions};

}  // namespace kestgagv::res
