// Page templates: one table of controls (id, kind, label, group, place, style, script name) per
// page; the page classes attach behaviour to the controls by id.
#pragma once

#include "platform/sheet.h"

namespace kestgagv::res {

// Template ids double as help context ids.
enum TemplateId : int {
  kTemplateTitles = 2002,
  kTemplateChartLook = 2003,
};

// The axis area of every assign page: a frame and one placeholder per axis target; the targets
// themselves take ids of their own.
enum AxisControl : int {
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
  kIdcTitleLabel = 1001,
  kIdcTitle = 1002,
  kIdcSubtitleLabel = 1003,
  kIdcSubtitle = 1004,
  kIdcCaptionLabel = 1005,
  kIdcCaption = 1006,
  kIdcNoteGroup = 1007,
  kIdcNote = 1008,
};
extern const ui::PageTemplate kTitlesPage;

// Chart look page.
enum ChartLookControl : int {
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

}  // namespace kestgagv::res
