/*
 * Resolves chart roles to label string ids and looks up built-in pseudo-variables by name,
 * ignoring case, building fresh records from the table.
 */
#include "core/attributes.h"

#include "host/strings.h"
#include "host/text.h"

namespace kestgagv {

int AttributeLabelId(CtChartAttribute attr) {
  // Roles 0 to 12 map linearly, so role 3 gives 413; roles 19 and 33 get the shared id 424.
  if (attr >= kAttrX1 && attr <= kAttrFilter) return 410 + static_cast<int>(attr);
  if (attr == kAttrCaseLabel) return 423;
  return 424;
}

const BuiltinVariable* FindBuiltin(std::string_view name) {
  for (const BuiltinVariable& b : kBuiltins) {
    if (EqualsNoCase(b.name, name)) return &b;
  }
  return nullptr;
}

std::unique_ptr<VarSpec> MakeBuiltin(const BuiltinVariable& builtin, bool withFormat) {
  auto spec = std::make_unique<VarSpec>(PString(builtin.name), kVarBuiltin,
                                        PString(LoadStrById(builtin.labelId)), builtin.flag, 0);
  if (withFormat) spec->SetFormat(builtin.format);
  return spec;
}

}  // namespace kestgagv
