// The summary-function tables the pages hand to the picker, each ending with the row of id 35.
#pragma once

#include "graphcontrols/grui.h"

namespace kestgagv {

extern const KestGRUISumFuncEntry kSumTableFull[];       // bar and chart-look pages
extern const KestGRUISumFuncEntry kSumTableSliceSums[];  // simple pie
extern const KestGRUISumFuncEntry kSumTableStack[];      // stacked bar
extern const KestGRUISumFuncEntry kSumTableMap[];        // map pages, geoset and layer pickers
extern const KestGRUISumFuncEntry kSumTableMapCounts[];  // pie-map pages

// The row every table carries for a function (its fixed id, name, keyword, arguments).
KestGRUISumFuncEntry SummaryRow(SummaryFunctionId id);

}  // namespace kestgagv
