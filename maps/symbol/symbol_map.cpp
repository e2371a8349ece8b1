/*
 * Graduated-symbols map: its theme row, dialog and main page. It adds no options of its own beyond
 * the base page. Its subcommand is the theme variable, or $COUNT, followed by the summary.
 */
#include "maps/symbol/symbol_map.h"

#include "core/summary_tables.h"
#include "host/strings.h"
#include "host/syntax.h"
#include "platform/controls.h"
#include "platform/prompt.h"
#include "resources/pages.h"

namespace kestgagv {

using namespace res;

namespace {
// clang-format off
constexpr MapTheme kTheme{&kMapSymbolPage, kAttrCluster, kAttrSize, kAttrColor, kVarScale, kAttrNone, kSumTableMap, kSumMean, "符号的表征"};
// clang-format on
}  // namespace

CtSymbolMapDialog::CtSymbolMapDialog(CtCreateData* data, MapType)
    : CtMapDialog(StrId(502).value, data, "Graduated Symbols") {}

std::unique_ptr<CtMapMainPage> CtSymbolMapDialog::MakeMainPage() {
  return std::make_unique<CtSymbolMapPage>(chartData(), this);
}

CtSymbolMapPage::CtSymbolMapPage(CtCreateData* data, CtMapDialog* sheet,
                                 const MapThemePage* themePage)
    : CtMapMainPage(kTheme, data, sheet, themePage) {}

void CtSymbolMapPage::AppendThemeSyntax(std::string& s) {
  // Without a theme variable the symbols size by $COUNT. A covered picker also gives SUM=$COUNT.
  s += " /SYMBOLMAP=";
  s += themeZone_->GetVariableCount() > 0 ? " " + Reference(themeZone_.get()) : " $COUNT";
  const std::string clause = SummaryClause();
  s += " SUM=";
  s += clause.empty() ? "$COUNT" : clause;
}

}  // namespace kestgagv
