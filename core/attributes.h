// Chart roles, the built-in pseudo-variables and the two chart-wide enumerations.
#pragma once

#include <memory>
#include <string_view>

#include "host/varspec.h"

namespace kestgagv {

// Chart roles. Values 13-18 and 20-31 are further roles a chart page may use.
enum CtChartAttribute : int {
  kAttrNone = -1,
  kAttrX1 = 0,
  kAttrX2 = 1,
  kAttrX3 = 2,
  kAttrY = 3,
  kAttrSummary = 4,
  kAttrPanel = 5,
  kAttrColor = 6,
  kAttrPosition = 7,
  kAttrCluster = 8,
  kAttrSize = 9,
  kAttrStyle = 10,
  kAttrWeight = 11,
  kAttrFilter = 12,
  kAttrPointLabel = 19,
  kAttrCaseLabel = 32,
  // Only when creating a drop target: a list stored under role 5 that requires scale variables.
  kAttrPanelScale = 33,
};

// String id of the role's display label (424 "源列表" for roles without one of their own).
int AttributeLabelId(CtChartAttribute attr);

enum CoordinateSystem : int { kCoordVertical = 0, kCoordThree = 1, kCoordHorizontal = 7 };
enum GsEffect : int { kEffectNone = 0, kEffectThree = 1 };

// Built-in variables, in table order; the flag is the bit of the built-in mask that offers it.
struct BuiltinVariable {
  std::string_view name;
  int labelId;
  unsigned flag;
  VarFormat format;
};

inline constexpr BuiltinVariable kBuiltins[] = {
    {"$count", 113, 2, {8, VarFormat::kNumeric, 0}},
    {"$pct", 114, 4, {8, VarFormat::kPercent, 2}},
    {"$case", 112, 1, {8, VarFormat::kNumeric, 0}},
};

// The built-in of that name (ignoring case), or null.
const BuiltinVariable* FindBuiltin(std::string_view name);
// A new record of the built-in: type 3, its loaded label, its flag as index.
std::unique_ptr<VarSpec> MakeBuiltin(const BuiltinVariable& builtin, bool withFormat);

}  // namespace kestgagv
