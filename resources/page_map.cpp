// Templates of the map pages: the common main page with each theme's controls, the advanced page
// and the titles page.
#include "resources/pages.h"

namespace kestgagv::res {

namespace {
using ui::ControlKind;
using ui::kStyleDisabled;
using ui::kStyleHidden;
using ui::kStyleMultiLine;
using ui::kStyleNone;

// Radio groups: the group box's id, so that a radio is also named by its group.
constexpr int kSizeRadios = kIdcMapSizeGroup;
// Both the titles page and the multi-map page use this value for their map-title radios.
constexpr int kMapTitleRadios = kIdcMtMapGroup;
// Used by the legend-title radios both in kTitles and in kThemeHead.
constexpr int kLegendTitleRadios = kIdcMtLegendGroup;
// Used only by the cancel and skip radios of the advanced page, which both start hidden.
constexpr int kMismatchRadios = kIdcAdvMismatchGroup;

// clang-format off
constexpr ui::ControlTemplate kBinding[] = {
    {kIdcMapSourcePlaceholder, ControlKind::kStatic, "", 0, {7, 7, 90, 200}, kStyleNone, "source"},
    {kIdcMapBinding, ControlKind::kImageDropDown, "", 0, {105, 7, 120, 60}, kStyleNone, "binding"},
    {kIdcMapGeosetLabel, ControlKind::kStatic, "Geoset(&G):", 0, {230, 9, 40, 8}},
    {kIdcMapGeoset, ControlKind::kDropDownList, "", 0, {230, 19, 80, 80}},
    {kIdcMapGeoLabel, ControlKind::kStatic, "地理变量(&V):", 0, {105, 38, 60, 8}},
    {kIdcMapGeoPlaceholder, ControlKind::kStatic, "", 0, {105, 48, 89, 15}, kStyleNone, "geo"},
    {kIdcMapLongitudeLabel, ControlKind::kStatic, "经度(&X):", 0, {105, 38, 60, 8}, kStyleHidden},
    {kIdcMapLongitudePlaceholder, ControlKind::kStatic, "", 0, {105, 48, 89, 15}, kStyleHidden, "longitude"},
    {kIdcMapLatitudeLabel, ControlKind::kStatic, "纬度(&Y):", 0, {105, 66, 60, 8}, kStyleHidden},
    {kIdcMapLatitudePlaceholder, ControlKind::kStatic, "", 0, {105, 76, 89, 15}, kStyleHidden, "latitude"},
    {kIdcMapKeyLabel, ControlKind::kStatic, "唯一主变量(&K):", 0, {200, 66, 60, 8}, kStyleHidden},
    {kIdcMapKeyPlaceholder, ControlKind::kStatic, "", 0, {200, 76, 89, 15}, kStyleHidden, "key"},
    {kIdcMapLookupLabel, ControlKind::kStatic, "查找变量(&L):", 0, {105, 38, 60, 8}, kStyleHidden},
    {kIdcMapLookupPlaceholder, ControlKind::kStatic, "", 0, {105, 48, 89, 15}, kStyleHidden, "lookup"},
    {kIdcMapTables, ControlKind::kDropDownList, "", 0, {105, 66, 150, 60}, kStyleHidden, "tables"},
    {kIdcMapBrowse, ControlKind::kPushButton, ". . .", 0, {258, 66, 20, 12}, kStyleHidden, "browse"},
    {kIdcMapSampleLabel, ControlKind::kStatic, "示例:", 0, {230, 38, 40, 8}},
    {kIdcMapSample, ControlKind::kPicture, "", 0, {230, 48, 80, 40}},
};

// Summary row shared by every main page and every theme page through kMain and kThemeTop. Its
// group spans y 212 to 248, inside their 252-unit height. The hidden cover matches the drop-down's
// x, y and width but is 12 high, and both argument labels start empty.
constexpr ui::ControlTemplate kSummary[] = {
    {kIdcMapSummaryGroup, ControlKind::kGroupBox, "条的表征", 0, {7, 212, 303, 36}},
    {kIdcMapSummary, ControlKind::kDropDownList, "", kIdcMapSummaryGroup, {14, 224, 120, 80}, kStyleNone, "summary"},
    {kIdcMapSummaryCover, ControlKind::kStatic, "", kIdcMapSummaryGroup, {14, 224, 120, 12}, kStyleHidden, "summary-cover"},
    {kIdcMapArg1Label, ControlKind::kStatic, "", kIdcMapSummaryGroup, {140, 226, 40, 8}},
    {kIdcMapArg1, ControlKind::kEdit, "", kIdcMapSummaryGroup, {180, 224, 50, 12}, kStyleNone, "arg1"},
    {kIdcMapArg2Label, ControlKind::kStatic, "", kIdcMapSummaryGroup, {232, 226, 20, 8}},
    {kIdcMapArg2, ControlKind::kEdit, "", kIdcMapSummaryGroup, {254, 224, 50, 12}, kStyleNone, "arg2"},
};

// Bar theme. These controls start at y 98, below the binding rows that end at 76 + 15 = 91 and the
// sample picture that ends at 48 + 40 = 88. The custom-height radio has no caption and is 12 wide.
// The disabled height edit starts at x 126, just after it, and the unit label follows at 170. The
// option check ends at y 206, above the summary group at 212.
constexpr ui::ControlTemplate kBarTheme[] = {
    {kIdcMapThemeLabel, ControlKind::kStatic, "条高度(&H):", 0, {105, 98, 60, 8}},
    {kIdcMapThemePlaceholder, ControlKind::kStatic, "", 0, {105, 108, 89, 40}, kStyleNone, "heights"},
    {kIdcMapCategoryLabel, ControlKind::kStatic, "条类别(&C):", 0, {200, 98, 60, 8}},
    {kIdcMapCategoryPlaceholder, ControlKind::kStatic, "", 0, {200, 108, 89, 15}, kStyleNone, "category"},
    {kIdcMapSizeGroup, ControlKind::kGroupBox, "条的高度", 0, {105, 152, 205, 40}},
    {kIdcMapDefaultSize, ControlKind::kRadioButton, "缺省(&D)", kSizeRadios, {112, 163, 60, 10}},
    {kIdcMapCustomSize, ControlKind::kRadioButton, "", kSizeRadios, {112, 177, 12, 10}, kStyleNone, "custom-height"},
    {kIdcMapSizeValue, ControlKind::kEdit, "", kIdcMapSizeGroup, {126, 176, 40, 12}, kStyleDisabled, "height"},
    {kIdcMapSizeUnit, ControlKind::kStatic, "英寸（在最大数据值处）(&N)", kIdcMapSizeGroup, {170, 178, 130, 8}},
    {kIdcMapOption, ControlKind::kCheckBox, "单独对条进行度量(&I)", 0, {105, 196, 150, 10}},
};

// Pie theme, with the same ids and rectangles as kBarTheme but other captions and names, so code
// keyed on kIdcMapSizeValue, kIdcMapOption and the rest finds both layouts. The size edit names
// kIdcMapSizeGroup and the radios kSizeRadios, which is the same value.
constexpr ui::ControlTemplate kPieTheme[] = {
    {kIdcMapThemeLabel, ControlKind::kStatic, "分区摘要(&U):", 0, {105, 98, 60, 8}},
    {kIdcMapThemePlaceholder, ControlKind::kStatic, "", 0, {105, 108, 89, 15}, kStyleNone, "summaryvar"},
    {kIdcMapCategoryLabel, ControlKind::kStatic, "分区依据(&C):", 0, {200, 98, 60, 8}},
    {kIdcMapCategoryPlaceholder, ControlKind::kStatic, "", 0, {200, 108, 89, 15}, kStyleNone, "slice"},
    {kIdcMapSizeGroup, ControlKind::kGroupBox, "饼图直径", 0, {105, 152, 205, 40}},
    {kIdcMapDefaultSize, ControlKind::kRadioButton, "缺省(&D)", kSizeRadios, {112, 163, 60, 10}},
    {kIdcMapCustomSize, ControlKind::kRadioButton, "", kSizeRadios, {112, 177, 12, 10}, kStyleNone, "custom-diameter"},
    {kIdcMapSizeValue, ControlKind::kEdit, "", kIdcMapSizeGroup, {126, 176, 40, 12}, kStyleDisabled, "diameter"},
    {kIdcMapSizeUnit, ControlKind::kStatic, "英寸（在最大数据值处）(&N)", kIdcMapSizeGroup, {170, 178, 130, 8}},
    {kIdcMapOption, ControlKind::kCheckBox, "基于数据之和的图表大小(&S)", 0, {105, 196, 150, 10}},
};

// Symbol theme, with only a label and placeholder. The placeholder gives no style or name, unlike
// the named placeholders of the bar and pie themes.
constexpr ui::ControlTemplate kSymbolTheme[] = {
    {kIdcMapThemeLabel, ControlKind::kStatic, "符号(&B):", 0, {105, 98, 60, 8}},
    {kIdcMapThemePlaceholder, ControlKind::kStatic, "", 0, {105, 108, 89, 15}},
};

// Dot theme. Here the custom radio has its own caption and is 90 wide, so the value edit moves to
// x 204 (112 + 90 + 2). There is no option check.
constexpr ui::ControlTemplate kDotTheme[] = {
    {kIdcMapThemeLabel, ControlKind::kStatic, "点密度图(&D):", 0, {105, 98, 60, 8}},
    {kIdcMapThemePlaceholder, ControlKind::kStatic, "", 0, {105, 108, 89, 15}},
    {kIdcMapSizeGroup, ControlKind::kGroupBox, "点密度", 0, {105, 152, 205, 40}},
    {kIdcMapDefaultSize, ControlKind::kRadioButton, "缺省(&E)", kSizeRadios, {112, 163, 60, 10}},
    {kIdcMapCustomSize, ControlKind::kRadioButton, "每个点的数据值(&O):", kSizeRadios, {112, 177, 90, 10}},
    {kIdcMapSizeValue, ControlKind::kEdit, "", kIdcMapSizeGroup, {204, 176, 50, 12}, kStyleDisabled, "dot-value"},
};

// Range theme, with no size group. The distribution list and range-count edit take rows 150 and
// 168, and kIdcMapOption ends at y 196.
constexpr ui::ControlTemplate kRangeTheme[] = {
    {kIdcMapThemeLabel, ControlKind::kStatic, "全距(&A):", 0, {105, 98, 60, 8}},
    {kIdcMapThemePlaceholder, ControlKind::kStatic, "", 0, {105, 108, 89, 15}},
    {kIdcMapDistributionLabel, ControlKind::kStatic, "值的分布依据(&I):", 0, {105, 152, 70, 8}},
    {kIdcMapDistribution, ControlKind::kDropDownList, "", 0, {178, 150, 100, 60}},
    {kIdcMapRangesLabel, ControlKind::kStatic, "全距的数量(&U):", 0, {105, 170, 70, 8}},
    {kIdcMapRanges, ControlKind::kEdit, "", 0, {178, 168, 40, 12}},
    {kIdcMapOption, ControlKind::kCheckBox, "允许空全距(&W)", 0, {105, 186, 100, 10}},
};

// Values theme: label and placeholder only, both without style or name.
constexpr ui::ControlTemplate kValuesTheme[] = {
    {kIdcMapThemeLabel, ControlKind::kStatic, "单值(&I):", 0, {105, 98, 60, 8}},
    {kIdcMapThemePlaceholder, ControlKind::kStatic, "", 0, {105, 108, 89, 15}},
};

// Advanced page. The report edit and spin start visible, while the mismatch radios and the exceeds
// check, edit and spin start hidden. The report edit and the exceeds edit each span x 214 to 254,
// where their spins start. The mismatch group ends at y 90 + 90 = 180, inside the 200-unit page.
constexpr ui::ControlTemplate kAdvanced[] = {
    {kIdcAdvSourcePlaceholder, ControlKind::kStatic, "", 0, {7, 7, 90, 190}, kStyleNone, "source"},
    {kIdcAdvRefineLabel, ControlKind::kStatic, "用于细化地理匹配的变量(&M):", 0, {105, 9, 150, 8}},
    {kIdcAdvRefinePlaceholder, ControlKind::kStatic, "", 0, {105, 19, 89, 15}, kStyleNone, "refine"},
    {kIdcAdvLayerLabel, ControlKind::kStatic, "地图层(&L):", 0, {105, 42, 60, 8}},
    {kIdcAdvLayer, ControlKind::kDropDownList, "", 0, {105, 52, 120, 80}},
    {kIdcAdvShowLabels, ControlKind::kCheckBox, "显示地理标签(&G)", 0, {105, 72, 120, 10}},
    {kIdcAdvMismatchGroup, ControlKind::kGroupBox, "地理变量不匹配", 0, {105, 90, 205, 90}},
    {kIdcAdvReportLabel, ControlKind::kStatic, "可报告的最大不匹配数量", kIdcAdvMismatchGroup, {112, 104, 100, 8}},
    {kIdcAdvReport, ControlKind::kEdit, "", kIdcAdvMismatchGroup, {214, 102, 40, 12}},
    {kIdcAdvReportSpin, ControlKind::kSpin, "", kIdcAdvMismatchGroup, {254, 102, 10, 12}, kStyleNone, "report-spin"},
    {kIdcAdvCancel, ControlKind::kRadioButton, "如果发生不匹配则取消地图的创建(&C)", kMismatchRadios, {112, 120, 180, 10}, kStyleHidden},
    {kIdcAdvSkip, ControlKind::kRadioButton, "跳过不匹配的记录(&S)", kMismatchRadios, {112, 134, 180, 10}, kStyleHidden},
    {kIdcAdvExceeds, ControlKind::kCheckBox, "如果不匹配的数量超过此值则取消地图的创建(&E):", kIdcAdvMismatchGroup, {112, 148, 150, 10}, kStyleHidden},
    {kIdcAdvExceedsValue, ControlKind::kEdit, "", kIdcAdvMismatchGroup, {214, 160, 40, 12}, kStyleHidden},
    {kIdcAdvExceedsSpin, ControlKind::kSpin, "", kIdcAdvMismatchGroup, {254, 160, 10, 12}, kStyleHidden},
};

// Titles page. The map and legend title groups each hold a default radio, a custom radio and a
// multi-line edit that starts disabled. The legend group ends at y 84 + 70 = 154, inside height
// 160.
constexpr ui::ControlTemplate kTitles[] = {
    {kIdcMtMapGroup, ControlKind::kGroupBox, "地图标题", 0, {7, 7, 300, 70}},
    {kIdcMtMapDefault, ControlKind::kRadioButton, "缺省(&D)", kMapTitleRadios, {14, 20, 60, 10}},
    {kIdcMtMapCustom, ControlKind::kRadioButton, "定制(&C)", kMapTitleRadios, {14, 34, 60, 10}},
    {kIdcMtMapTitle, ControlKind::kEdit, "", kIdcMtMapGroup, {76, 34, 220, 36}, kStyleMultiLine | kStyleDisabled, "map-title"},
    {kIdcMtLegendGroup, ControlKind::kGroupBox, "图注标题", 0, {7, 84, 300, 70}},
    {kIdcMtLegendDefault, ControlKind::kRadioButton, "缺省(&E)", kLegendTitleRadios, {14, 97, 60, 10}},
    {kIdcMtLegendCustom, ControlKind::kRadioButton, "定制(&U)", kLegendTitleRadios, {14, 111, 60, 10}},
    {kIdcMtLegendTitle, ControlKind::kEdit, "", kIdcMtLegendGroup, {76, 111, 220, 36}, kStyleMultiLine | kStyleDisabled, "legend-title"},
};

// Map-title controls of the multi-map page. They use the same ids as the map group in kTitles,
// placed at x 105, y 130 under the binding controls, with a 130-wide edit and the mnemonics F and
// U in place of D and C.
constexpr ui::ControlTemplate kMultiMapTitle[] = {
    {kIdcMtMapGroup, ControlKind::kGroupBox, "地图标题", 0, {105, 130, 205, 70}},
    {kIdcMtMapDefault, ControlKind::kRadioButton, "缺省(&F)", kMapTitleRadios, {112, 143, 60, 10}},
    {kIdcMtMapCustom, ControlKind::kRadioButton, "定制(&U)", kMapTitleRadios, {112, 157, 60, 10}},
    {kIdcMtMapTitle, ControlKind::kEdit, "", kIdcMtMapGroup, {174, 157, 130, 36}, kStyleMultiLine | kStyleDisabled, "map-title"},
};

// The top of a theme page: its source list, the add-theme choice and the legend title.
constexpr ui::ControlTemplate kThemeHead[] = {
    {kIdcMapSourcePlaceholder, ControlKind::kStatic, "", 0, {7, 7, 90, 200}, kStyleNone, "source"},
    {kIdcMmAddTheme, ControlKind::kCheckBox, "将此主题添加到地图(&A):", 0, {105, 7, 110, 10}},
    {kIdcMmVisible, ControlKind::kRadioButton, "可见(&V)", kIdcMmAddTheme, {218, 7, 40, 10}},
    {kIdcMmInvisible, ControlKind::kRadioButton, "不可见(&I)", kIdcMmAddTheme, {260, 7, 50, 10}},
    {kIdcMtLegendGroup, ControlKind::kGroupBox, "图注标题", 0, {105, 24, 205, 68}},
    {kIdcMtLegendDefault, ControlKind::kRadioButton, "缺省(&E)", kLegendTitleRadios, {112, 37, 60, 10}},
    {kIdcMtLegendCustom, ControlKind::kRadioButton, "定制(&U)", kLegendTitleRadios, {112, 51, 60, 10}},
    {kIdcMtLegendTitle, ControlKind::kEdit, "", kIdcMtLegendGroup, {174, 51, 130, 36}, kStyleMultiLine | kStyleDisabled, "legend-title"},
};
// clang-format on

constexpr auto kMain = JoinControls(kBinding, kSummary);
// Theme pages take kThemeHead where the main pages take kBinding, and keep the summary row.
constexpr auto kThemeTop = JoinControls(kThemeHead, kSummary);
// Each main page is the binding controls and summary row plus one theme's controls. The six themes
// reuse the same theme-label, placeholder and category-label ids, and several also share the size
// and option ids.
constexpr auto kBar = JoinControls(kMain, kBarTheme);
constexpr auto kPie = JoinControls(kMain, kPieTheme);
constexpr auto kSymbol = JoinControls(kMain, kSymbolTheme);
constexpr auto kDot = JoinControls(kMain, kDotTheme);
constexpr auto kRange = JoinControls(kMain, kRangeTheme);
constexpr auto kValues = JoinControls(kMain, kValuesTheme);
// The multi-map page has the binding controls and the map title, with no summary row and no theme.
constexpr auto kMultiMap = JoinControls(kBinding, kMultiMapTitle);
// Each multi theme page puts the same theme arrays under kThemeHead instead of kBinding. In that
// head, the visible and invisible radios name the add-theme check's id as their group.
constexpr auto kMultiBar = JoinControls(kThemeTop, kBarTheme);
constexpr auto kMultiPie = JoinControls(kThemeTop, kPieTheme);
constexpr auto kMultiSymbol = JoinControls(kThemeTop, kSymbolTheme);
constexpr auto kMultiDot = JoinControls(kThemeTop, kDotTheme);
constexpr auto kMultiRange = JoinControls(kThemeTop, kRangeTheme);
constexpr auto kMultiValues = JoinControls(kThemeTop, kValuesTheme);
}  // namespace

// All six main pages and all six theme pages are 317 × 252, which clears the summary group ending
// at y 248.
const ui::PageTemplate kMapBarPage{kTemplateMapBar, "指定变量", 317, 252, kBar};
const ui::PageTemplate kMapPiePage{kTemplateMapPie, "指定变量", 317, 252, kPie};
const ui::PageTemplate kMapSymbolPage{kTemplateMapSymbol, "指定变量", 317, 252, kSymbol};
const ui::PageTemplate kMapDotPage{kTemplateMapDot, "指定变量", 317, 252, kDot};
const ui::PageTemplate kMapRangePage{kTemplateMapRange, "指定变量", 317, 252, kRange};
const ui::PageTemplate kMapValuesPage{kTemplateMapValues, "指定变量", 317, 252, kValues};
// Height 200 clears the mismatch group ending at y 180.
const ui::PageTemplate kMapAdvancedPage{kTemplateMapAdvanced, "高级", 317, 200, kAdvanced};
const ui::PageTemplate kMapTitlesPage{kTemplateMapTitles, "标题", 317, 160, kTitles};
// Height 210 clears the binding source list ending at y 7 + 200 = 207 and the map-title group
// ending at 130 + 70 = 200.
const ui::PageTemplate kMultiMapPage{kTemplateMultiMap, "地图", 317, 210, kMultiMap};
const ui::PageTemplate kMultiValuesPage{kTemplateMultiValues, "值", 317, 252, kMultiValues};
const ui::PageTemplate kMultiRangePage{kTemplateMultiRange, "全距图", 317, 252, kMultiRange};
const ui::PageTemplate kMultiDotPage{kTemplateMultiDot, "点图", 317, 252, kMultiDot};
const ui::PageTemplate kMultiBarPage{kTemplateMultiBar, "条形图", 317, 252, kMultiBar};
const ui::PageTemplate kMultiPiePage{kTemplateMultiPie, "饼图", 317, 252, kMultiPie};
const ui::PageTemplate kMultiSymbolPage{kTemplateMultiSymbol, "符号图", 317, 252, kMultiSymbol};

}  // namespace kestgagv::res

namespace kestgagv::res {

namespace {
using ui::ControlKind;
using ui::kStyleHidden;
using ui::kStyleNone;

// clang-format off
constexpr ui::ControlTemplate kBarMapCreate[] = {
    {kIdcBmSourcePlaceholder, ControlKind::kStatic, "", 0, {7, 7, 90, 200}, kStyleNone, "source"},
    {kIdcBmGeosetLabel, ControlKind::kStatic, "Geoset(&G):", 0, {105, 9, 40, 8}},
    {kIdcBmGeoset, ControlKind::kDropDownList, "", 0, {105, 19, 100, 80}},
    {kIdcBmLayerLabel, ControlKind::kStatic, "地图层(&L):", 0, {210, 9, 60, 8}},
    {kIdcBmLayer, ControlKind::kDropDownList, "", 0, {210, 19, 100, 80}, kStyleNone, "layer"},
    {kIdcBmGeoLabel, ControlKind::kStatic, "地理变量(&V):", 0, {105, 38, 60, 8}},
    {kIdcBmGeoPlaceholder, ControlKind::kStatic, "", 0, {105, 48, 89, 15}, kStyleNone, "geo"},
    {kIdcBmHeightsLabel, ControlKind::kStatic, "条高度(&H):", 0, {105, 70, 60, 8}},
    {kIdcBmHeightsPlaceholder, ControlKind::kStatic, "", 0, {105, 80, 89, 40}, kStyleNone, "heights"},
    {kIdcBmCategoryLabel, ControlKind::kStatic, "条类别(&C):", 0, {200, 70, 60, 8}},
    {kIdcBmCategoryPlaceholder, ControlKind::kStatic, "", 0, {200, 80, 89, 15}, kStyleNone, "category"},
    {kIdcBmSummaryGroup, ControlKind::kGroupBox, "条的表征", 0, {7, 212, 303, 50}},
    {kIdcBmSummary, ControlKind::kDropDownList, "", kIdcBmSummaryGroup, {14, 224, 120, 80}, kStyleNone, "summary"},
    {kIdcBmSummaryCover, ControlKind::kStatic, "", kIdcBmSummaryGroup, {14, 224, 120, 12}, kStyleHidden, "summary-cover"},
    {kIdcBmArg1Label, ControlKind::kStatic, "", kIdcBmSummaryGroup, {140, 226, 40, 8}},
    {kIdcBmArg1, ControlKind::kEdit, "", kIdcBmSummaryGroup, {180, 224, 50, 12}, kStyleNone, "arg1"},
    {kIdcBmArg2Label, ControlKind::kStatic, "", kIdcBmSummaryGroup, {232, 226, 20, 8}},
    {kIdcBmArg2, ControlKind::kEdit, "", kIdcBmSummaryGroup, {254, 224, 50, 12}, kStyleNone, "arg2"},
    {kIdcBmShowKey, ControlKind::kCheckBox, "显示键", kIdcBmSummaryGroup, {14, 244, 80, 10}},
};
// clang-format on
}  // namespace

// Bar-map creation page, 317 × 266. Its summary group is 50 high (y 212 to 262) rather than the 36
// of the map pages, making room for the show-key check at y 244 inside it. The heights placeholder
// is 40 high, as in the bar theme, and the layer drop-down carries the name "layer".
const ui::PageTemplate kBarMapCreatePage{kTemplateBarMapCreate, "指定变量", 317, 266,
                                         kBarMapCreate};

}  // namespace kestgagv::res
