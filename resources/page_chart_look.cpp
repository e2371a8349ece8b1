/*
 * Defines one options page as a single control array split over four group boxes in two columns:
 * category order and scale range on the left, chart look and axes on the right. Every control
 * inside a box names that box's id as its fourth field, including the ascending and descending
 * radios. The hidden sort-summary drop-down exactly overlaps the sort-by drop-down at (56, 34, 94,
 * 80). Each axis row pairs a measure field with a spin that starts where the field ends (203 + 50
 * = 253), followed by an empty unit label.
 */
#include "resources/pages.h"

namespace kestgagv::res {

namespace {
using ui::ControlKind;
// clang-format off
constexpr ui::ControlTemplate kControls[] = {
    {kIdcCatGroup, ControlKind::kGroupBox, "分类顺序", 0, {7, 7, 150, 132}},
    {kIdcCatVariableLabel, ControlKind::kStatic, "变量:", kIdcCatGroup, {14, 20, 40, 8}},
    {kIdcCatVariable, ControlKind::kDropDownList, "", kIdcCatGroup, {56, 18, 94, 80}},
    {kIdcSortByLabel, ControlKind::kStatic, "排序依据:", kIdcCatGroup, {14, 36, 40, 8}},
    {kIdcSortBy, ControlKind::kDropDownList, "", kIdcCatGroup, {56, 34, 94, 80}},
    {kIdcSortSummary, ControlKind::kDropDownList, "", kIdcCatGroup, {56, 34, 94, 80}, ui::kStyleHidden, "sort-summary"},
    {kIdcSortArg1Label, ControlKind::kStatic, "值:", kIdcCatGroup, {14, 52, 40, 8}},
    {kIdcSortArg1, ControlKind::kEdit, "", kIdcCatGroup, {56, 50, 40, 12}, ui::kStyleNone, "arg1"},
    {kIdcSortArg2Label, ControlKind::kStatic, "和", kIdcCatGroup, {100, 52, 10, 8}},
    {kIdcSortArg2, ControlKind::kEdit, "", kIdcCatGroup, {110, 50, 40, 12}, ui::kStyleNone, "arg2"},
    {kIdcOfLabel, ControlKind::kStatic, "属于:", kIdcCatGroup, {14, 68, 40, 8}},
    {kIdcOfVariable, ControlKind::kDropDownList, "", kIdcCatGroup, {56, 66, 80, 80}},
    {kIdcOfPicture, ControlKind::kPicture, "", kIdcCatGroup, {138, 67, 10, 10}},
    {kIdcOrderLabel, ControlKind::kStatic, "排序:", kIdcCatGroup, {14, 84, 40, 8}},
    {kIdcAscending, ControlKind::kRadioButton, "升序", kIdcCatGroup, {56, 84, 45, 10}},
    {kIdcDescending, ControlKind::kRadioButton, "降序", kIdcCatGroup, {104, 84, 45, 10}},
    {kIdcOmitEmpty, ControlKind::kCheckBox, "排除空类别", kIdcCatGroup, {14, 100, 120, 10}},
    {kIdcRangeGroup, ControlKind::kGroupBox, "尺度范围", 0, {7, 143, 150, 70}},
    {kIdcRangeVariableLabel, ControlKind::kStatic, "变量:", kIdcRangeGroup, {14, 156, 40, 8}},
    {kIdcRangeVariable, ControlKind::kDropDownList, "", kIdcRangeGroup, {56, 154, 94, 80}},
    {kIdcAutoRange, ControlKind::kCheckBox, "自动", kIdcRangeGroup, {14, 172, 60, 10}},
    {kIdcMinimumLabel, ControlKind::kStatic, "最小值:", kIdcRangeGroup, {14, 188, 40, 8}},
    {kIdcMinimum, ControlKind::kEdit, "", kIdcRangeGroup, {56, 186, 60, 12}},
    {kIdcMaximumLabel, ControlKind::kStatic, "最大值:", kIdcRangeGroup, {14, 202, 40, 8}},
    {kIdcMaximum, ControlKind::kEdit, "", kIdcRangeGroup, {56, 200, 60, 12}},
    {kIdcLookGroup, ControlKind::kGroupBox, "图表外观", 0, {164, 7, 150, 132}},
    {kIdcDirectoryLabel, ControlKind::kStatic, "目录:", kIdcLookGroup, {171, 20, 30, 8}},
    {kIdcDirectory, ControlKind::kDropDownList, "", kIdcLookGroup, {203, 18, 104, 80}},
    {kIdcLookFiles, ControlKind::kListBox, "", kIdcLookGroup, {171, 34, 136, 80}, ui::kStyleNone, "looks"},
    {kIdcBrowse, ControlKind::kPushButton, "浏览(&B)...", kIdcLookGroup, {257, 118, 50, 14}},
    {kIdcAxesGroup, ControlKind::kGroupBox, "轴", 0, {164, 143, 150, 70}},
    {kIdcYLabel, ControlKind::kStatic, "Y(&Y):", kIdcAxesGroup, {171, 156, 30, 8}},
    {kIdcYLength, ControlKind::kMeasure, "", kIdcAxesGroup, {203, 154, 50, 12}},
    {kIdcYSpin, ControlKind::kSpin, "", kIdcAxesGroup, {253, 154, 10, 12}, ui::kStyleNone, "y-spin"},
    {kIdcYUnit, ControlKind::kStatic, "", kIdcAxesGroup, {266, 156, 40, 8}},
    {kIdcX1Label, ControlKind::kStatic, "X1(&1):", kIdcAxesGroup, {171, 172, 30, 8}},
    {kIdcX1Length, ControlKind::kMeasure, "", kIdcAxesGroup, {203, 170, 50, 12}},
    {kIdcX1Spin, ControlKind::kSpin, "", kIdcAxesGroup, {253, 170, 10, 12}, ui::kStyleNone, "x1-spin"},
    {kIdcX1Unit, ControlKind::kStatic, "", kIdcAxesGroup, {266, 172, 40, 8}},
    {kIdcX2Label, ControlKind::kStatic, "X2(&2):", kIdcAxesGroup, {171, 188, 30, 8}},
    {kIdcX2Length, ControlKind::kMeasure, "", kIdcAxesGroup, {203, 186, 50, 12}},
    {kIdcX2Spin, ControlKind::kSpin, "", kIdcAxesGroup, {253, 186, 10, 12}, ui::kStyleNone, "x2-spin"},
    {kIdcX2Unit, ControlKind::kStatic, "", kIdcAxesGroup, {266, 188, 40, 8}},
};
// clang-format on
}  // namespace

// The page is 321 wide rather than the 317 of the other pages, and the right column's groups end
// at x 164 + 150 = 314. Height 220 clears the lowest group, the scale range group, which ends at y
// 143 + 70 = 213.
const ui::PageTemplate kChartLookPage{kTemplateChartLook, "选项", 321, 220, kControls};

}  // namespace kestgagv::res
