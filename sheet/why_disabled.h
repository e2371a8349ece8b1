// Why a control is greyed, as its tooltip says it: each reason names what to change to bring the
// control back. One table, so that the same cause reads the same on every page.
#pragma once

namespace kestgagv::why {

// Each reason gives a Chinese text, then " · ", then English naming what to change. This one is
// for a control usable only while the summary is the mean.
inline constexpr const char* kErrorBarsNeedMean =
    "仅当摘要为均值时可用 · only for means: choose 均值 (Mean) as the summary on the first page";
// For a control that waits on the error-bars box being ticked.
inline constexpr const char* kErrorBarsOff =
    "先选中“显示误差条图” · tick 显示误差条图 (show error bars) first";
// This and the next form a pair: one for controls only for 3-D charts, the other for controls 3-D
// charts skip.
inline constexpr const char* kNeedsThreeD = "仅用于三维图表 · only for three-dimensional charts";
inline constexpr const char* kNotForThreeD =
    "三维图表不使用此项 · not for three-dimensional charts";
// For a control that needs a cluster variable on the first page.
inline constexpr const char* kNeedsCluster =
    "需要聚类变量 · needs a cluster variable on the first page";
inline constexpr const char* kNeedsScaleY =
    "仅当 Y 为刻度变量时可用 · only when Y is a scale variable";
// For a control that waits on a baseline of the user's own being chosen.
inline constexpr const char* kNeedsCustomBaseline =
    "先选择“定制” · choose 定制 (a baseline of your own) first";
inline constexpr const char* kNeedsLines = "先选中“线” · tick 线 (lines) first";
inline constexpr const char* kNeedsSliceLabel =
    "先选择至少一种标签 · choose at least one label first";
inline constexpr const char* kNeedsCollapse =
    "先选中“折叠段少于” · tick 折叠段少于 (collapse small segments) first";
inline constexpr const char* kNeedsCategoricalColor =
    "颜色为刻度变量时不用 · not used when the colour variable is a scale variable";
inline constexpr const char* kNeedsColorOrStyleStacks =
    "需要按颜色或样式堆积 · needs a categorical colour or style set to stack";
// For a control that waits on automatic interval size being cleared.
inline constexpr const char* kNeedsManualBins =
    "先取消“自动设置区间大小” · clear 自动设置区间大小 (automatic interval size) first";
inline constexpr const char* kNeedsFitMethod = "先选择拟合方法 · choose a fit method first";
inline constexpr const char* kNeedsRegression = "仅用于回归拟合 · only for a regression fit";
inline constexpr const char* kNeedsInterval =
    "先选择要显示的区间 · choose an interval to show first";
inline constexpr const char* kNeedsCustomSize =
    "先选择自定义大小 · choose a size of your own first";
inline constexpr const char* kNeedsCustomTitle =
    "先选择“定制” · choose 定制 (a title of your own) first";
inline constexpr const char* kNeedsGeographicKey =
    "仅当按地理名称匹配时可用 · only when the map is matched by geographic names";
// For a control usable only while the order is by a summary statistic.
inline constexpr const char* kNeedsSummary =
    "仅当按摘要统计排序时可用 · only when the order is by a summary statistic";
// This and the next apply while the chart still lacks a variable of the needed kind.
inline constexpr const char* kNeedsCategoryVariable =
    "图表中没有分类变量 · the chart has no categorical variable yet";
inline constexpr const char* kNeedsRangeVariable =
    "图表中没有刻度变量 · the chart has no scale variable yet";
inline constexpr const char* kNeedsManualRange =
    "先取消“自动” · clear 自动 (automatic range) first";
// For a control that a scale variable does not use.
inline constexpr const char* kNotForScale = "刻度变量不用此项 · not used for a scale variable";

}  // namespace kestgagv::why
