/*
 * Individual-values map: its theme row, dialog and main page. The theme variable may be of any
 * type and its summary is fixed to the mode. The picker is always covered and the syntax always
 * writes SUM=(MODE), whatever the picker holds.
 */
#include "maps/values/values_map.h"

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
constexpr MapTheme kTheme{&kMapValuesPage, kAttrStyle, kAttrSize, kAttrColor, kVarAny, kAttrNone, kSumTableMap, kSumMode, "条的表征"};
// clang-format on
}  // namespace

CtValuesMapDialog::CtValuesMapDialog(CtCreateData* data, MapType)
    : CtMapDialog(StrId(505).value, data, "Individual Values") {}

std::unique_ptr<CtMapMainPage> CtValuesMapDialog::MakeMainPage() {
  return std::make_unique<CtValuesMapPage>(chartData(), this);
}

CtValuesMapPage::CtValuesMapPage(CtCreateData* data, CtMapDialog* sheet,
                                 const MapThemePage* themePage)
    : CtMapMainPage(kTheme, data, sheet, themePage) {}

void CtValuesMapPage::UpdateCover() {
  picker().CoverSummaryCtrls(LoadStr(140));  // always the mode
}

void CtValuesMapPage::AppendThemeSyntax(std::string& s) {
  s += " /IVMAP=";
  s += themeZone_->GetVariableCount() > 0 ? " " + Reference(themeZone_.get()) : " $COUNT";
  // The summary is fixed, so the picker's function and values are never read here.
  s += " SUM=(MODE)";
}

}  // namespace kestgagv
