// Page templates: one table of controls (id, kind, label, group, place, style, script name) per
// page; the page classes attach behaviour to the controls by id.
#pragma once

#include <array>
#include <cstddef>

#include "platform/sheet.h"

namespace kestgagv::res {

// A page's controls made of two tables, one after the other: pages that add to another's.
template <std::size_t A, std::size_t B>
constexpr std::array<ui::ControlTemplate, A + B> JoinControls(const ui::ControlTemplate (&a)[A],
                                                              const ui::ControlTemplate (&b)[B]) {
  // Every slot is value-initialized first, which a constexpr function needs before it may assign
  // to the elements. All A + B slots are then overwritten by the two loops, so no default entry is
  // left in the result.
  std::array<ui::ControlTemplate, A + B> out{};
  for (std::size_t i = 0; i < A; ++i) out[i] = a[i];
  // The second table starts at index A. For kClusteredOptions, A is 16 and B is 7, so
  // kIdcPieClusterLabelGroup lands at index 16 and the result holds 23 entries, with the simple
  // page's controls first and unchanged.
  for (std::size_t i = 0; i < B; ++i) out[A + i] = b[i];
  return out;
}
// Same join with an std::array as the first operand, so a joined result can be joined again with a
// further table. A is then taken from the array's type.
template <std::size_t A, std::size_t B>
constexpr std::array<ui::ControlTemplate, A + B> JoinControls(
    const std::array<ui::ControlTemplate, A>& a, const ui::ControlTemplate (&b)[B]) {
  std::array<ui::ControlTemplate, A + B> out{};
  for (std::size_t i = 0; i < A; ++i) out[i] = a[i];
  for (std::size_t i = 0; i < B; ++i) out[A + i] = b[i];
  return out;
}

// Template ids double as help context ids.
enum TemplateId : int {
  // Values run from 2002 to 2090 in blocks per chart family (bar 2010–2015, scatter 2020–2022, pie
  // 2030–2032, maps 2060–2068, multi-map 2080–2086), and no control id in this header falls in
  // that range. Declaration order is not numeric order: the 2070 block follows the 2080 block, so
  // place a new id by its value, not by its position.
  kTemplateTitles = 2002,
  kTemplateChartLook = 2003,
  kTemplateBarAssign = 2010,
  kTemplateAreaAssignHelp = 2011,
  kTemplateBarOptions = 2012,
  kTemplateErrorBars = 2013,
  kTemplateAreaOptions = 2014,
  kTemplateDotLineOptions = 2015,
  kTemplateScatterAssign = 2020,
  kTemplateScatterFit = 2021,
  kTemplateScatterSpikes = 2022,
  kTemplatePieAssign = 2030,
  kTemplatePieOptions = 2031,
  kTemplateClusteredPieOptions = 2032,
  kTemplateBoxAssign = 2040,
  kTemplateBoxOptions = 2041,
  kTemplateErrorBarAssign = 2050,
  kTemplateErrorBarOptions = 2051,
  kTemplateHistogramAssign = 2055,
  kTemplateHistogramInterval = 2056,
  kTemplateStackedAssign = 2057,
  kTemplateStackedOptions = 2058,
  kTemplateMapBar = 2060,
  kTemplateMapPie = 2061,
  kTemplateMapSymbol = 2062,
  kTemplateMapDot = 2063,
  kTemplateMapRange = 2064,
  kTemplateMapValues = 2065,
  kTemplateMapAdvanced = 2066,
  kTemplateMapTitles = 2067,
  kTemplateBarMapCreate = 2068,
  kTemplateMultiMap = 2080,
  kTemplateMultiValues = 2081,
  kTemplateMultiRange = 2082,
  kTemplateMultiDot = 2083,
  kTemplateMultiBar = 2084,
  kTemplateMultiPie = 2085,
  kTemplateMultiSymbol = 2086,
  kTemplateAgvAxis = 2070,
  kTemplateAgvCases = 2071,
  kTemplateAgvPie = 2072,
  kTemplateCombineLabels = 2090,
};

// The axis area of every assign page: a frame and one placeholder per axis target; the targets
// themselves take ids of their own.
enum AxisControl : int {
  // Each target id is its placeholder's id plus 10: kIdcAxisX1 1501 pairs with kIdcAxisTargetX1
  // 1511, up to X2 at 1503 and 1513. kIdcAxisCaption takes the next value after the targets. The
  // three page files here all list the frame and the three placeholders with the same frame
  // rectangle.
  kIdcAxisFrame = 1500,
  kIdcAxisX1 = 1501,
  kIdcAxisY = 1502,
  kIdcAxisX2 = 1503,
  kIdcAxisTargetX1 = 1511,
  kIdcAxisTargetY = 1512,
  kIdcAxisTargetX2 = 1513,
  kIdcAxisCaption = 1514,
};

// Titles page.
enum TitlesControl : int {
  // Labels take the odd values and the edits they name the next even value: 1001/1002 for the
  // title, 1003/1004 for the subtitle, 1005/1006 for the caption. The note group 1007 and its note
  // 1008 follow.
  kIdcTitleLabel = 1001,
  kIdcTitle = 1002,
  kIdcSubtitleLabel = 1003,
  kIdcSubtitle = 1004,
  kIdcCaptionLabel = 1005,
  kIdcCaption = 1006,
  kIdcNoteGroup = 1007,
  kIdcNote = 1008,
};
// Declared extern here so that the const definitions in the page files, which include this header,
// get external linkage. A namespace-scope const object defined without an earlier extern
// declaration would be local to its file, and this name could not be linked from elsewhere.
extern const ui::PageTemplate kTitlesPage;

// Chart look page.
enum ChartLookControl : int {
  // Group boxes take the first id of their block: 1101 categories, 1121 range, 1131 look, 1141
  // axes. Ids 1118–1120 are unused.
  kIdcCatGroup = 1101,
  kIdcCatVariableLabel = 1102,
  kIdcCatVariable = 1103,
  kIdcSortByLabel = 1104,
  kIdcSortBy = 1105,
  kIdcSortSummary = 1106,  // the hidden picker behind the sort-by list
  kIdcSortArg1Label = 1107,
  kIdcSortArg1 = 1108,
  kIdcSortArg2Label = 1109,
  kIdcSortArg2 = 1110,
  kIdcOfLabel = 1111,
  kIdcOfVariable = 1112,
  kIdcOfPicture = 1113,
  kIdcOrderLabel = 1114,
  kIdcAscending = 1115,
  kIdcDescending = 1116,
  kIdcOmitEmpty = 1117,
  kIdcRangeGroup = 1121,
  kIdcRangeVariableLabel = 1122,
  kIdcRangeVariable = 1123,
  kIdcAutoRange = 1124,
  kIdcMinimumLabel = 1125,
  kIdcMinimum = 1126,
  kIdcMaximumLabel = 1127,
  kIdcMaximum = 1128,
  kIdcLookGroup = 1131,
  kIdcDirectoryLabel = 1132,
  kIdcDirectory = 1133,
  kIdcLookFiles = 1134,
  kIdcBrowse = 1135,
  kIdcAxesGroup = 1141,
  // The axes group repeats one row of four ids per axis (label, length, spin, unit): Y 1142–1145,
  // X1 1146–1149, X2 1150–1153.
  kIdcYLabel = 1142,
  kIdcYLength = 1143,
  kIdcYSpin = 1144,
  kIdcYUnit = 1145,
  kIdcX1Label = 1146,
  kIdcX1Length = 1147,
  kIdcX1Spin = 1148,
  kIdcX1Unit = 1149,
  kIdcX2Label = 1150,
  kIdcX2Length = 1151,
  kIdcX2Spin = 1152,
  kIdcX2Unit = 1153,
};
extern const ui::PageTemplate kChartLookPage;

// Assign page of the bar family (bar, dot, line, drop-line, ribbon, area). Controls of one
// family only are hidden by the page in the other.
enum BarAssignControl : int {
  // The page's own controls take 1601–1627. The targets take 1631–1636, in the same order as their
  // placeholders: source list, color, style, size, panel, case label.
  kIdcSourcePlaceholder = 1601,
  kIdcStacked100 = 1602,
  kIdcVertical = 1603,
  kIdcHorizontal = 1604,
  kIdcCoordinate = 1605,
  kIdcLegendGroup = 1606,
  kIdcColorLabel = 1607,
  kIdcColorPlaceholder = 1608,
  kIdcColorMode = 1609,
  kIdcStyleLabel = 1610,
  kIdcStylePlaceholder = 1611,
  kIdcStyleMode = 1612,
  kIdcSizeLabel = 1613,
  kIdcSizePlaceholder = 1614,
  kIdcPanelLabel = 1615,
  kIdcPanelPlaceholder = 1616,
  kIdcCaseGroup = 1617,
  kIdcCaseLabelLabel = 1618,
  kIdcCaseLabelPlaceholder = 1619,
  kIdcSummaryGroup = 1620,
  kIdcSummary = 1621,
  kIdcSummaryCover = 1622,
  kIdcSummaryArg1Label = 1623,
  kIdcSummaryArg1 = 1624,
  kIdcSummaryArg2Label = 1625,
  kIdcSummaryArg2 = 1626,
  kIdcDisplayKey = 1627,
  // The targets' own windows.
  kIdcSourceList = 1631,
  kIdcColorTarget = 1632,
  kIdcStyleTarget = 1633,
  kIdcSizeTarget = 1634,
  kIdcPanelTarget = 1635,
  kIdcCaseLabelTarget = 1636,
};
extern const ui::PageTemplate kBarAssignPage;

enum BarOptionsControl : int {
  // Three shape ids 1702–1704 and two base ids 1705–1706 follow the shape group box. The label
  // group and the baseline ids take 1707–1713.
  kIdcShapeGroup = 1701,
  kIdcRectangle = 1702,
  kIdcPyramid = 1703,
  kIdcObelisk = 1704,
  kIdcSquareBase = 1705,
  kIdcRoundBase = 1706,
  kIdcBarLabelGroup = 1707,
  kIdcLabelCounts = 1708,
  kIdcLabelValues = 1709,
  kIdcBaselineLabel = 1710,
  kIdcBaselineAuto = 1711,
  kIdcBaselineCustom = 1712,
  kIdcBaselineValue = 1713,
};
extern const ui::PageTemplate kBarOptionsPage;

enum ErrorBarsControl : int {
  // Cap choices take 1810–1812 under the cap group 1809, and the four direction choices take
  // 1818–1821 under the direction group 1817.
  kIdcDisplayErrorBars = 1801,
  kIdcIntervalGroup = 1802,
  kIdcUnitsLabel = 1803,
  kIdcStatistic = 1804,
  kIdcLevelSlider = 1805,
  kIdcLevelLabel = 1806,
  kIdcLevel = 1807,
  kIdcLevelSpin = 1808,
  kIdcCapGroup = 1809,
  kIdcCapSimple = 1810,
  kIdcCapFancy = 1811,
  kIdcCapNone = 1812,
  kIdcCapWidthLabel = 1813,
  kIdcCapWidth = 1814,
  kIdcCapWidthSpin = 1815,
  kIdcCapPercent = 1816,
  kIdcDirectionGroup = 1817,
  kIdcDirectionBoth = 1818,
  kIdcDirectionUp = 1819,
  kIdcDirectionDown = 1820,
  kIdcDirectionSign = 1821,
};
extern const ui::PageTemplate kErrorBarsPage;

enum AreaOptionsControl : int {
  // Point-label ids 1902–1904 sit under group 1901, and area-label ids 1906–1908 under group 1905.
  // kIdcAreaBreak follows as 1909.
  kIdcPointLabelGroup = 1901,
  kIdcPointValue = 1902,
  kIdcPointCount = 1903,
  kIdcPointPercent = 1904,
  kIdcAreaLabelGroup = 1905,
  kIdcAreaCategory = 1906,
  kIdcAreaCount = 1907,
  kIdcAreaPercent = 1908,
  kIdcAreaBreak = 1909,
};
extern const ui::PageTemplate kAreaOptionsPage;

enum DotLineControl : int {
  kIdcDisplayGroup = 1951,
  kIdcShowDots = 1952,
  kIdcShowLines = 1953,
  kIdcShowDropLines = 1954,
  kIdcDotLabelGroup = 1955,
  kIdcDotValue = 1956,
  kIdcDotPercent = 1957,
  kIdcDotCount = 1958,
  kIdcLineLabelGroup = 1959,
  kIdcLineCategory = 1960,
  kIdcLinePercent = 1961,
  kIdcLineCount = 1962,
  kIdcInterpolationGroup = 1963,
  // With ten buttons counted from 1964, the last is 1964 + 9 = 1973, which is why kIdcLineBreak is
  // 1974. An id added between them would collide with a button.
  kIdcInterpolationFirst = 1964,  // ten picture radio buttons, in keyword order
  kIdcLineBreak = 1974,
};
extern const ui::PageTemplate kDotLineOptionsPage;

// Scatter assign page.
enum ScatterAssignControl : int {
  // Page controls take 2101–2113 in the same order as the rows of the scatter assign table,
  // skipping the shared axis ids. The targets take 2121–2126 in placeholder order: source, color,
  // style, size, panel, point label.
  kIdcScSourcePlaceholder = 2101,
  kIdcScCoordinate = 2102,
  kIdcScLegendGroup = 2103,
  kIdcScColorLabel = 2104,
  kIdcScColorPlaceholder = 2105,
  kIdcScStyleLabel = 2106,
  kIdcScStylePlaceholder = 2107,
  kIdcScSizeLabel = 2108,
  kIdcScSizePlaceholder = 2109,
  kIdcScPanelLabel = 2110,
  kIdcScPanelPlaceholder = 2111,
  kIdcScPointLabelLabel = 2112,
  kIdcScPointLabelPlaceholder = 2113,
  // The targets' own windows.
  kIdcScSourceList = 2121,
  kIdcScColorTarget = 2122,
  kIdcScStyleTarget = 2123,
  kIdcScSizeTarget = 2124,
  kIdcScPanelTarget = 2125,
  kIdcScPointLabelTarget = 2126,
};
extern const ui::PageTemplate kScatterAssignPage;

// Scatter fit-line page.
enum ScatterFitControl : int {
  // The 23 values 2201–2223 follow the 23 rows of the fit table one for one, from the method group
  // to the subgroups check box.
  kIdcFitMethodGroup = 2201,
  kIdcFitMethod = 2202,
  kIdcFitConstant = 2203,
  kIdcFitKernelLabel = 2204,
  kIdcFitKernel = 2205,
  kIdcFitBandwidthLabel = 2206,
  kIdcFitX1Label = 2207,
  kIdcFitX1 = 2208,
  kIdcFitX2Label = 2209,
  kIdcFitX2 = 2210,
  kIdcFitSameBandwidth = 2211,
  kIdcFitPredictionGroup = 2212,
  kIdcFitMeanInterval = 2213,
  kIdcFitMeanLevel = 2214,
  kIdcFitMeanLevelSpin = 2215,
  kIdcFitMean = 2216,
  kIdcFitIndividual = 2217,
  kIdcFitIntervalLabel = 2218,
  kIdcFitIntervalLevel = 2219,
  kIdcFitIntervalLevelSpin = 2220,
  kIdcFitLinesGroup = 2221,
  kIdcFitTotal = 2222,
  kIdcFitSubgroups = 2223,
};
extern const ui::PageTemplate kScatterFitPage;

// Scatter spikes page.
enum ScatterSpikesControl : int {
  // The four ids follow the spikes table's four rows in order.
  kIdcSpikesLabel = 2301,
  kIdcSpikesList = 2302,
  kIdcSpikesLegendColors = 2303,
  kIdcSpikesLegendStyles = 2304,
};
extern const ui::PageTemplate kScatterSpikesPage;

// Pie assign page (simple, clustered and plotted share it; a page hides what its type lacks).
enum PieAssignControl : int {
  // Page controls take 2401–2420 in the order of the pie assign table's rows. The targets take
  // 2431–2435 in the order source list, slice, summary, cluster, panel, pairing with the
  // placeholders 2401, 2404, 2408, 2410 and 2412.
  kIdcPieSourcePlaceholder = 2401,
  kIdcPieCoordinate = 2402,
  kIdcPieSliceLabel = 2403,
  kIdcPieSlicePlaceholder = 2404,
  kIdcPieColor = 2405,
  kIdcPieStyle = 2406,
  kIdcPieSummaryLabel = 2407,
  kIdcPieSummaryPlaceholder = 2408,
  kIdcPieClusterLabel = 2409,
  kIdcPieClusterPlaceholder = 2410,
  kIdcPiePanelLabel = 2411,
  kIdcPiePanelPlaceholder = 2412,
  kIdcPieSummaryGroup = 2413,
  kIdcPieSummary = 2414,
  kIdcPieSummaryCover = 2415,
  kIdcPieArg1Label = 2416,
  kIdcPieArg1 = 2417,
  kIdcPieArg2Label = 2418,
  kIdcPieArg2 = 2419,
  kIdcPieDisplayKey = 2420,
  // The targets' own windows.
  kIdcPieSourceList = 2431,
  kIdcPieSliceTarget = 2432,
  kIdcPieSummaryTarget = 2433,
  kIdcPieClusterTarget = 2434,
  kIdcPiePanelTarget = 2435,
};
extern const ui::PageTemplate kPieAssignPage;

// Pie options pages; the clustered page adds the cluster labels.
enum PieOptionsControl : int {
  // Values 2451–2466 are the 16 rows of the simple options table, and 2467–2473 are the 7
  // cluster-label rows. In the joined clustered table the ids therefore rise by one from index 0
  // (2451) to index 22 (2473).
  kIdcPieSliceLabelGroup = 2451,
  kIdcPieLabelCategory = 2452,
  kIdcPieLabelValue = 2453,
  kIdcPieLabelCount = 2454,
  kIdcPieLabelPercent = 2455,
  kIdcPieLocationLabel = 2456,
  kIdcPieLocation = 2457,
  kIdcPiePositionGroup = 2458,
  kIdcPieDirectionLabel = 2459,
  kIdcPieClockwise = 2460,
  kIdcPieCounterClockwise = 2461,
  kIdcPieStartLabel = 2462,
  kIdcPieStart12 = 2463,
  kIdcPieStart3 = 2464,
  kIdcPieStart6 = 2465,
  kIdcPieStart9 = 2466,
  kIdcPieClusterLabelGroup = 2467,
  kIdcPieClusterCategory = 2468,
  kIdcPieClusterValue = 2469,
  kIdcPieClusterCount = 2470,
  kIdcPieClusterPercent = 2471,
  kIdcPieClusterLocationLabel = 2472,
  kIdcPieClusterLocation = 2473,
};
extern const ui::PageTemplate kPieOptionsPage;
extern const ui::PageTemplate kClusteredPieOptionsPage;

// Assign pages of the box plot and the error-bar chart: the same axis layout with orientation
// buttons, legend and panel targets; the box plot adds a point-label target, the error-bar chart
// its statistic.
enum OrientedAssignControl : int {
  // Shared ids 2501–2513 cover source, orientation, coordinate, legend, panel and point label. Ids
  // 2514–2520 are the error-bar group, key, statistic and level controls. The targets take
  // 2531–2535 in the order source list, color, style, panel, point label.
  kIdcOaSourcePlaceholder = 2501,
  kIdcOaVertical = 2502,
  kIdcOaHorizontal = 2503,
  kIdcOaCoordinate = 2504,
  kIdcOaLegendGroup = 2505,
  kIdcOaColorLabel = 2506,
  kIdcOaColorPlaceholder = 2507,
  kIdcOaStyleLabel = 2508,
  kIdcOaStylePlaceholder = 2509,
  kIdcOaPanelLabel = 2510,
  kIdcOaPanelPlaceholder = 2511,
  kIdcOaPointLabelLabel = 2512,
  kIdcOaPointLabelPlaceholder = 2513,
  kIdcEbGroup = 2514,
  kIdcEbDisplayKey = 2515,
  kIdcEbStatistic = 2516,
  kIdcEbLevelLabel = 2517,
  kIdcEbLevelSlider = 2518,
  kIdcEbLevel = 2519,
  kIdcEbLevelSpin = 2520,
  // The targets' own windows.
  kIdcOaSourceList = 2531,
  kIdcOaColorTarget = 2532,
  kIdcOaStyleTarget = 2533,
  kIdcOaPanelTarget = 2534,
  kIdcOaPointLabelTarget = 2535,
};
extern const ui::PageTemplate kBoxAssignPage;
extern const ui::PageTemplate kErrorBarAssignPage;
extern const ui::PageTemplate kHistogramAssignPage;  // with kIdcHiCumulative, no legend

enum HistogramControl : int {
  kIdcHiCumulative = 2591,
  kIdcHiNormal = 2592,
  kIdcHiAxisLabel = 2593,
  kIdcHiAxis = 2594,
  kIdcHiSizeGroup = 2595,
  kIdcHiAuto = 2596,
  kIdcHiCount = 2597,
  kIdcHiCountValue = 2598,
  kIdcHiCountSpin = 2599,
  kIdcHiWidth = 2600,
  kIdcHiWidthValue = 2586,
  kIdcHiStartGroup = 2587,
  kIdcHiStartLabel = 2588,
  kIdcHiStartSlider = 2589,
  kIdcHiStartValue = 2590,
  kIdcHiStartSpin = 2585,
};
extern const ui::PageTemplate kHistogramIntervalPage;

// Assign controls take 2801–2817 in the order of the stacked assign table's rows. The targets take
// 2821–2824 (source list, segment, cluster, panel). The options page takes 2831–2855, matching
// that table's 25 rows in order.
enum StackedControl : int {
  kIdcStSourcePlaceholder = 2801,
  kIdcSt2D = 2802,
  kIdcSt3D = 2803,
  kIdcStVertical = 2804,
  kIdcStHorizontal = 2805,
  kIdcStBarGroup = 2806,
  kIdcStSegmentLabel = 2807,
  kIdcStSegmentPlaceholder = 2808,
  kIdcStColor = 2809,
  kIdcStStyle = 2810,
  kIdcStClusterLabel = 2811,
  kIdcStClusterPlaceholder = 2812,
  kIdcStPanelLabel = 2813,
  kIdcStPanelPlaceholder = 2814,
  kIdcStSummaryGroup = 2815,
  kIdcStSummary = 2816,
  kIdcStSummaryCover = 2817,
  kIdcStSourceList = 2821,
  kIdcStSegmentTarget = 2822,
  kIdcStClusterTarget = 2823,
  kIdcStPanelTarget = 2824,
  // Options page.
  kIdcStSegLabelGroup = 2831,
  kIdcStSegCategory = 2832,
  kIdcStSegPercent = 2833,
  kIdcStSegCount = 2834,
  kIdcStSegSwatch = 2835,
  kIdcStBarLabelGroup = 2836,
  kIdcStBarCategory = 2837,
  kIdcStBarPercent = 2838,
  kIdcStBarCount = 2839,
  kIdcStEffectGroup = 2840,
  kIdcStEffectNone = 2841,
  kIdcStEffectShadow = 2842,
  kIdcStEffectThree = 2843,
  kIdcStShowKey = 2844,
  kIdcStShapeGroup = 2845,
  kIdcStShapeRect = 2846,
  kIdcStShapeRound = 2847,
  kIdcStCollapse = 2848,
  kIdcStCollapseValue = 2849,
  kIdcStCollapseSpin = 2850,
  kIdcStCollapsePercent = 2851,
  kIdcStCollapseLabelText = 2852,
  kIdcStCollapseLabel = 2853,
  kIdcStMissingGroup = 2854,
  kIdcStHideEmpty = 2855,
};
extern const ui::PageTemplate kStackedAssignPage;
extern const ui::PageTemplate kStackedOptionsPage;

enum BoxOptionsControl : int {
  // Display ids 2552–2554 sit under group 2551, cap ids 2556–2558 under 2555, and shape ids
  // 2560–2561 under 2559. kIdcBoxCountLabels stands alone after them.
  kIdcBoxDisplayGroup = 2551,
  kIdcBoxOutliers = 2552,
  kIdcBoxExtremes = 2553,
  kIdcBoxMedian = 2554,
  kIdcBoxCapGroup = 2555,
  kIdcBoxCapSimple = 2556,
  kIdcBoxCapFancy = 2557,
  kIdcBoxCapNone = 2558,
  kIdcBoxShapeGroup = 2559,
  kIdcBoxSquare = 2560,
  kIdcBoxRound = 2561,
  kIdcBoxCountLabels = 2562,
};
extern const ui::PageTemplate kBoxOptionsPage;

enum ErrorBarOptionsControl : int {
  // Label ids 2572–2573 sit under group 2571, cap ids 2575–2577 under 2574, and direction ids
  // 2579–2582 under 2578. The baseline and symbol ids follow.
  kIdcEbLabelGroup = 2571,
  kIdcEbMeanLabel = 2572,
  kIdcEbCountLabel = 2573,
  kIdcEbShapeGroup = 2574,
  kIdcEbCapSimple = 2575,
  kIdcEbCapFancy = 2576,
  kIdcEbCapNone = 2577,
  kIdcEbDirectionGroup = 2578,
  kIdcEbBoth = 2579,
  kIdcEbUp = 2580,
  kIdcEbDown = 2581,
  kIdcEbSign = 2582,
  kIdcEbBaselineLabel = 2583,
  kIdcEbBaseline = 2584,
  kIdcEbSymbol = 2585,
};
extern const ui::PageTemplate kErrorBarOptionsPage;

// Main page of every single-theme map: binding, geoset, the binding targets, the summary picker;
// the theme's own controls follow.
enum MapMainControl : int {
  // Shared map ids take 2601–2625 and the theme part 2631–2644. The targets take 2651–2658 in the
  // order source list, geo, longitude, latitude, key, lookup, theme, category, matching their
  // placeholders.
  kIdcMapSourcePlaceholder = 2601,
  kIdcMapBinding = 2602,
  kIdcMapGeosetLabel = 2603,
  kIdcMapGeoset = 2604,
  kIdcMapGeoLabel = 2605,
  kIdcMapGeoPlaceholder = 2606,
  kIdcMapLongitudeLabel = 2607,
  kIdcMapLongitudePlaceholder = 2608,
  kIdcMapLatitudeLabel = 2609,
  kIdcMapLatitudePlaceholder = 2610,
  kIdcMapKeyLabel = 2611,
  kIdcMapKeyPlaceholder = 2612,
  kIdcMapLookupLabel = 2613,
  kIdcMapLookupPlaceholder = 2614,
  kIdcMapTables = 2615,
  kIdcMapBrowse = 2616,
  kIdcMapSampleLabel = 2617,
  kIdcMapSample = 2618,
  kIdcMapSummaryGroup = 2619,
  kIdcMapSummary = 2620,
  kIdcMapSummaryCover = 2621,
  kIdcMapArg1Label = 2622,
  kIdcMapArg1 = 2623,
  kIdcMapArg2Label = 2624,
  kIdcMapArg2 = 2625,
  // The theme's targets and options.
  kIdcMapThemeLabel = 2631,
  kIdcMapThemePlaceholder = 2632,
  kIdcMapCategoryLabel = 2633,
  kIdcMapCategoryPlaceholder = 2634,
  kIdcMapSizeGroup = 2635,
  kIdcMapDefaultSize = 2636,
  kIdcMapCustomSize = 2637,
  kIdcMapSizeValue = 2638,
  kIdcMapSizeUnit = 2639,
  kIdcMapOption = 2640,  // scale bars individually / size by sum / allow empty ranges
  kIdcMapDistributionLabel = 2641,
  kIdcMapDistribution = 2642,
  kIdcMapRangesLabel = 2643,
  kIdcMapRanges = 2644,
  // The targets' own windows.
  kIdcMapSourceList = 2651,
  kIdcMapGeoTarget = 2652,
  kIdcMapLongitudeTarget = 2653,
  kIdcMapLatitudeTarget = 2654,
  kIdcMapKeyTarget = 2655,
  kIdcMapLookupTarget = 2656,
  kIdcMapThemeTarget = 2657,
  kIdcMapCategoryTarget = 2658,
};
extern const ui::PageTemplate kMapBarPage;
extern const ui::PageTemplate kMapPiePage;
extern const ui::PageTemplate kMapSymbolPage;
extern const ui::PageTemplate kMapDotPage;
extern const ui::PageTemplate kMapRangePage;
extern const ui::PageTemplate kMapValuesPage;

enum MapAdvancedControl : int {
  // Page controls take 2701–2715, and the two targets, source list and refine, take 2721–2722. The
  // report and exceeds values each have their spin id right after them.
  kIdcAdvSourcePlaceholder = 2701,
  kIdcAdvRefineLabel = 2702,
  kIdcAdvRefinePlaceholder = 2703,
  kIdcAdvLayerLabel = 2704,
  kIdcAdvLayer = 2705,
  kIdcAdvShowLabels = 2706,
  kIdcAdvMismatchGroup = 2707,
  kIdcAdvReportLabel = 2708,
  kIdcAdvReport = 2709,
  kIdcAdvReportSpin = 2710,
  kIdcAdvCancel = 2711,
  kIdcAdvSkip = 2712,
  kIdcAdvExceeds = 2713,
  kIdcAdvExceedsValue = 2714,
  kIdcAdvExceedsSpin = 2715,
  kIdcAdvSourceList = 2721,
  kIdcAdvRefineTarget = 2722,
};
extern const ui::PageTemplate kMapAdvancedPage;

enum MapTitlesControl : int {
  // The legend block repeats the map block at plus 4: group 2751/2755, default 2752/2756, custom
  // 2753/2757, title 2754/2758.
  kIdcMtMapGroup = 2751,
  kIdcMtMapDefault = 2752,
  kIdcMtMapCustom = 2753,
  kIdcMtMapTitle = 2754,
  kIdcMtLegendGroup = 2755,
  kIdcMtLegendDefault = 2756,
  kIdcMtLegendCustom = 2757,
  kIdcMtLegendTitle = 2758,
};
extern const ui::PageTemplate kMapTitlesPage;

// The multiple-themes map: its map page has the main page's binding part and the map title
// group; each theme page the theme part, whether and how the theme is added, and the legend
// title group (the titles page's ids).
enum MultiMapControl : int {
  // These three ids are the only ones this enum adds for the multiple-themes pages.
  kIdcMmAddTheme = 2791,
  kIdcMmVisible = 2792,
  kIdcMmInvisible = 2793,
};
extern const ui::PageTemplate kMultiMapPage;
extern const ui::PageTemplate kMultiValuesPage;
extern const ui::PageTemplate kMultiRangePage;
extern const ui::PageTemplate kMultiDotPage;
extern const ui::PageTemplate kMultiBarPage;
extern const ui::PageTemplate kMultiPiePage;
extern const ui::PageTemplate kMultiSymbolPage;

// The bar-map creation dialog's assign page.
enum BarMapCreateControl : int {
  // Page controls take 2961–2979, and the targets take 2981–2984 in the order source list, geo,
  // heights, category.
  kIdcBmSourcePlaceholder = 2961,
  kIdcBmGeosetLabel = 2962,
  kIdcBmGeoset = 2963,
  kIdcBmLayerLabel = 2964,
  kIdcBmLayer = 2965,
  kIdcBmGeoLabel = 2966,
  kIdcBmGeoPlaceholder = 2967,
  kIdcBmHeightsLabel = 2968,
  kIdcBmHeightsPlaceholder = 2969,
  kIdcBmCategoryLabel = 2970,
  kIdcBmCategoryPlaceholder = 2971,
  kIdcBmSummaryGroup = 2972,
  kIdcBmSummary = 2973,
  kIdcBmSummaryCover = 2974,
  kIdcBmArg1Label = 2975,
  kIdcBmArg1 = 2976,
  kIdcBmArg2Label = 2977,
  kIdcBmArg2 = 2978,
  kIdcBmShowKey = 2979,
  kIdcBmSourceList = 2981,
  kIdcBmGeoTarget = 2982,
  kIdcBmHeightsTarget = 2983,
  kIdcBmCategoryTarget = 2984,
};
extern const ui::PageTemplate kBarMapCreatePage;

// The assign-graph-variables sheet: its own windows and its three pages.
enum AgvControl : int {
  // The sheet's windows and placeholders take 2901–2929. The ten targets 2941–2950 follow the
  // placeholders' order: color, style, size, panel, point label, case label, weight, filter,
  // cluster, summary.
  kIdcAgvSourceList = 2901,
  kIdcAgvWarning = 2902,
  kIdcAgvPivot = 2903,
  kIdcAgvHelp = 2904,  // every page's help button
  kIdcAgvCoordinate = 2905,
  kIdcAgvColorLabel = 2906,
  kIdcAgvColorPlaceholder = 2907,
  kIdcAgvColorMode = 2908,
  kIdcAgvStyleLabel = 2909,
  kIdcAgvStylePlaceholder = 2910,
  kIdcAgvStyleMode = 2911,
  kIdcAgvSizeLabel = 2912,
  kIdcAgvSizePlaceholder = 2913,
  kIdcAgvPanelLabel = 2914,
  kIdcAgvPanelPlaceholder = 2915,
  kIdcAgvStacked100 = 2916,
  kIdcAgvCaseGroup = 2917,
  kIdcAgvPointLabelLabel = 2918,
  kIdcAgvPointLabelPlaceholder = 2919,
  kIdcAgvCaseLabelLabel = 2920,
  kIdcAgvCaseLabelPlaceholder = 2921,
  kIdcAgvWeightLabel = 2922,
  kIdcAgvWeightPlaceholder = 2923,
  kIdcAgvFilterLabel = 2924,
  kIdcAgvFilterPlaceholder = 2925,
  kIdcAgvClusterLabel = 2926,
  kIdcAgvClusterPlaceholder = 2927,
  kIdcAgvSummaryLabel = 2928,
  kIdcAgvSummaryPlaceholder = 2929,
  // The targets' own windows.
  kIdcAgvColorTarget = 2941,
  kIdcAgvStyleTarget = 2942,
  kIdcAgvSizeTarget = 2943,
  kIdcAgvPanelTarget = 2944,
  kIdcAgvPointLabelTarget = 2945,
  kIdcAgvCaseLabelTarget = 2946,
  kIdcAgvWeightTarget = 2947,
  kIdcAgvFilterTarget = 2948,
  kIdcAgvClusterTarget = 2949,
  kIdcAgvSummaryTarget = 2950,
};
extern const ui::PageTemplate kAgvAxisPage;
extern const ui::PageTemplate kAgvCasesPage;
extern const ui::PageTemplate kAgvPiePage;

}  // namespace kestgagv::res
