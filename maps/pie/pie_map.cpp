/*
 * Pie map: the pie theme row, its dialog, and the main page's pie options, written as the /PIEMAP
 * subcommand. These are the diameter radios with their edit and the graduated check. They are kept
 * in the base page's shared fields defaultSize_, sizeText_ and option_.
 */
#include "maps/pie/pie_map.h"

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
constexpr MapTheme kTheme{&kMapPiePage, kAttrColor, kAttrX1, kAttrStyle, kVarScale, kAttrSize, kSumTableMapCounts, kSumMean, "饼图的表征"};
// clang-format on
}  // namespace

CtPieMapDialog::CtPieMapDialog(CtCreateData* data, MapType)
    : CtMapDialog(StrId(501).value, data, "Pie") {}

std::unique_ptr<CtMapMainPage> CtPieMapDialog::MakeMainPage() {
  return std::make_unique<CtPieMapPage>(chartData(), this);
}

CtPieMapPage::CtPieMapPage(CtCreateData* data, CtMapDialog* sheet, const MapThemePage* themePage)
    : CtMapMainPage(kTheme, data, sheet, themePage) {}

namespace {
// The remembered DefaultDiameter value indexes this array. Its default of 1 selects the
// default-size radio, and 0 the custom one.
constexpr int kDiameterRadios[] = {kIdcMapCustomSize, kIdcMapDefaultSize};  // index 1: default
}  // namespace

// The table is a function-local static, so the returned span stays valid for the life of the
// program. It points at fields declared on the base page.
std::span<const Remembered<CtMapMainPage>> CtPieMapPage::ThemeRemembered() const {
  // clang-format off
  static const Remembered<CtMapMainPage> kValues[] = {
      RememberLong("DefaultDiameter", &CtPieMapPage::defaultSize_, 1).Radios(kDiameterRadios),
      RememberText("NonDefaultDiameter", &CtPieMapPage::sizeText_, "").Edit(kIdcMapSizeValue),
      RememberLong("GraduatePie", &CtPieMapPage::option_, 0).Check(kIdcMapOption),
  };
  // clang-format on
  return kValues;
}

void CtPieMapPage::ShowTheme() {
  EnableSizeEdit();
}

void CtPieMapPage::OnThemeNotify(ui::Window& control, int code) {
  if (code == ui::kNotifyClicked &&
      (control.id() == kIdcMapDefaultSize || control.id() == kIdcMapCustomSize)) {
    EnableSizeEdit();
  }
}

void CtPieMapPage::AppendThemeSyntax(std::string& s) {
  s += " /PIEMAP=";
  // Without a theme variable the pie counts cases. Either way the piece starts with a space after
  // "=".
  s += themeZone_->GetVariableCount() > 0 ? " " + Reference(themeZone_.get()) : " $COUNT";
  if (category_->GetVariableCount() > 0) s += " BY " + Reference(category_.get());
  const std::string clause = SummaryClause();
  s += " SUM=";
  s += clause.empty() ? "$COUNT" : clause;
  // DIAMETER is written only while the custom radio is on and the edit parses as a number. For
  // example "2,5" writes " DIAMETER = 2.5", and text that is not a number writes nothing.
  if (Control<ui::Button>(kIdcMapCustomSize)->GetCheck()) {
    if (const std::string diameter = NumberText(kIdcMapSizeValue); !diameter.empty()) {
      s += " DIAMETER = " + diameter;
    }
  }
  // GRADUATED is always written, YES or NO from the remembered check.
  s += option_ ? " GRADUATED = YES" : " GRADUATED = NO";
}

}  // namespace kestgagv
