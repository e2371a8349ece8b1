/*
 * Builds the summary-function tables from one list, kRows, where each function's id, nameId,
 * keyword, argument count and two argument descriptions appear once. Each public table names its
 * functions by id, in its own order, and takes their rows from kRows through R, so a function's
 * row is identical in every table. Each table then closes with kEnd.
 */
#include "core/summary_tables.h"

#include <cfloat>

namespace kestgagv {

namespace {

constexpr KestGRUISumFuncArgDesc kNoArg{-1, DBL_MIN, DBL_MAX};
constexpr KestGRUISumFuncArgDesc kValueArg{182, DBL_MIN, DBL_MAX};
// Differs from kValueArg only in its lower bound, 1.0 in place of DBL_MIN; only the PTILE row uses
// it.
constexpr KestGRUISumFuncArgDesc kPercentileArg{182, 1.0, DBL_MAX};
constexpr KestGRUISumFuncArgDesc kHighArg{183, DBL_MIN, DBL_MAX};

// None, One and Two fill in the argument count and both argument slots; a row that fits none of
// them, like PTILE, is written out in full.
constexpr KestGRUISumFuncEntry None(SummaryFunctionId id, int nameId, const char* keyword) {
  return {id, nameId, keyword, 0, {kNoArg, kNoArg}};
}
constexpr KestGRUISumFuncEntry One(SummaryFunctionId id, int nameId, const char* keyword) {
  return {id, nameId, keyword, 1, {kValueArg, kNoArg}};
}
constexpr KestGRUISumFuncEntry Two(SummaryFunctionId id, int nameId, const char* keyword) {
  return {id, nameId, keyword, 2, {kNoArg, kHighArg}};
}

// Every function once, with the values all tables share.
constexpr KestGRUISumFuncEntry kRows[] = {
    None(kSumMaximum, 150, "MAXIMUM"),
    None(kSumMinimum, 151, "MINIMUM"),
    None(kSumFirst, 152, "FIRST"),
    None(kSumLast, 153, "LAST"),
    None(kSumSum, 154, "SUM"),
    None(kSumSumSq, 156, "SUMSQ"),
    None(kSumSumAv, 157, "SUMAV"),
    None(kSumMean, 158, "MEAN"),
    None(kSumMedian, 159, "MEDIAN"),
    None(kSumMode, 160, "MODE"),
    None(kSumVariance, 161, "VARIANCE"),
    None(kSumStdDev, 162, "STDDEV"),
    None(kSumSeMean, 163, "SEMEAN"),
    None(kSumKurtosis, 164, "KURTOSIS"),
    None(kSumSeKurt, 165, "SEKURT"),
    None(kSumSkew, 166, "SKEW"),
    None(kSumSeSkew, 167, "SESKEW"),
    One(kSumNlt, 169, "NLT"),
    One(kSumPlt, 170, "PLT"),
    One(kSumNle, 171, "NLE"),
    One(kSumPle, 172, "PLE"),
    One(kSumPeq, 173, "PEQ"),
    One(kSumNgt, 174, "NGT"),
    One(kSumPgt, 175, "PGT"),
    One(kSumNge, 176, "NGE"),
    One(kSumPge, 177, "PGE"),
    Two(kSumNin, 178, "NIN"),
    Two(kSumPin, 179, "PIN"),
    {kSumPtile, 180, "PTILE", 1, {kPercentileArg, kNoArg}},
    One(kSumNeq, 181, "NEQ"),
    None(kSumCount, 187, "COUNT"),
    None(kSumPct, 188, "PCT"),
};

constexpr KestGRUISumFuncEntry kEnd{kSumEndOfTable, -1, "", 0, {kNoArg, kNoArg}};

// Linear search of kRows by id. R(kSumPtile) yields the PTILE row with count 1 and kPercentileArg.
// An id that kRows lacks, such as kSumEndOfTable, yields kEnd.
constexpr KestGRUISumFuncEntry R(SummaryFunctionId id) {
  for (const KestGRUISumFuncEntry& row : kRows) {
    if (row.id == id) return row;
  }
  return kEnd;
}

}  // namespace

// The order of the R calls is the table's row order, which differs from kRows. COUNT and PCT
// appear only in kSumTableStack.
const KestGRUISumFuncEntry kSumTableFull[] = {
    R(kSumMean),    R(kSumMedian),   R(kSumMode),   R(kSumVariance), R(kSumStdDev),
    R(kSumSeMean),  R(kSumKurtosis), R(kSumSeKurt), R(kSumSkew),     R(kSumSeSkew),
    R(kSumMaximum), R(kSumMinimum),  R(kSumFirst),  R(kSumLast),     R(kSumSum),
    R(kSumSumSq),   R(kSumSumAv),    R(kSumNlt),    R(kSumPlt),      R(kSumNle),
    R(kSumPle),     R(kSumNeq),      R(kSumPeq),    R(kSumNgt),      R(kSumPgt),
    R(kSumNge),     R(kSumPge),      R(kSumNin),    R(kSumPin),      R(kSumPtile),
    kEnd,
};

const KestGRUISumFuncEntry kSumTableSliceSums[] = {
    R(kSumSum), R(kSumSumSq), R(kSumSumAv), R(kSumNlt), R(kSumNle),
    R(kSumNeq), R(kSumNgt),   R(kSumNge),   R(kSumNin), kEnd,
};

const KestGRUISumFuncEntry kSumTableStack[] = {
    R(kSumCount), R(kSumPct), R(kSumMaximum), R(kSumMinimum), R(kSumFirst),
    R(kSumLast),  R(kSumSum), R(kSumSumSq),   R(kSumSumAv),   kEnd,
};

const KestGRUISumFuncEntry kSumTableMap[] = {
    R(kSumMean),    R(kSumMedian), R(kSumMode), R(kSumVariance), R(kSumStdDev), R(kSumMaximum),
    R(kSumMinimum), R(kSumFirst),  R(kSumLast), R(kSumSum),      R(kSumNlt),    R(kSumNle),
    R(kSumNeq),     R(kSumNgt),    R(kSumNge),  R(kSumNin),      kEnd,
};

// A subset of kSumTableMap: SUM and the N-prefixed functions only.
const KestGRUISumFuncEntry kSumTableMapCounts[] = {
    R(kSumSum), R(kSumNlt), R(kSumNle), R(kSumNeq), R(kSumNgt), R(kSumNge), R(kSumNin), kEnd,
};

// Returns a copy of the row; an id absent from kRows gives kEnd.
KestGRUISumFuncEntry SummaryRow(SummaryFunctionId id) {
  return R(id);
}

}  // namespace kestgagv
