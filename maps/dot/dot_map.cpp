/*
 * Defines the dot-density map sheet and its main page. The sheet supplies a CtDotMapPage, which
 * the shared map main page drives through kTheme. kTheme gives the page template, the drop roles,
 * the summary table and the default summary function. The page adds what is its own: a remembered
 * choice between the default and a custom dot value, with the value edit enabled to match. It
 * refuses a custom value that is not positive before the shared checks run, and it writes the
 * /DOTMAP clause with its variable, its summary and an optional dot value.
 */
#include "maps/dot/dot_map.h"

#include "core/summary_tables.h"
#include "host/strings.h"
#include "host/syntax.h"
#include "host/text.h"
#include "platform/controls.h"
#include "platform/prompt.h"
#include "resources/pages.h"

namespace kestgagv {

using namespace res;

namespace {
// clang-format off
constexpr MapTheme kTheme{&kMapDotPage, kAttrStyle, kAttrSize, kAttrColor, kVarScale, kAttrNone, kSumTableMap, kSumMean, "点的表征"};
// clang-format on
}  // namespace

CtDotMapDialog::CtDotMapDialog(CtCreateData* data, MapType)
    : CtMapDialog(StrId(503).value, data, "Dot Density") {}

// Called from the shared sheet's AddPages. No theme page is given, so the page keeps its
// remembered values under no prefix and shows the binding section.
std::unique_ptr<CtMapMainPage> CtDotMapDialog::MakeMainPage() {
  return std::make_unique<CtDotMapPage>(chartData(), this);
}

CtDotMapPage::CtDotMapPage(CtCreateData* data, CtMapDialog* sheet, const MapThemePage* themePage)
    : CtMapMainPage(kTheme, data, sheet, themePage) {}

namespace {
// The remembered value is an index into this list, so the stored default of 1 selects the
// default-size radio.
constexpr int kDensityRadios[] = {kIdcMapCustomSize, kIdcMapDefaultSize};  // index 1: default
}  // namespace

std::span<const Remembered<CtMapMainPage>> CtDotMapPage::ThemeRemembered() const {
  // clang-format off
  static const Remembered<CtMapMainPage> kValues[] = {
      RememberLong("DefaultDensity", &CtDotMapPage::defaultSize_, 1).Radios(kDensityRadios),
      RememberText("NonDefaultDensity", &CtDotMapPage::sizeText_, "").Edit(kIdcMapSizeValue),
  };
  // clang-format on
  return kValues;
}

void CtDotMapPage::ShowTheme() {
  EnableSizeEdit();
}

void CtDotMapPage::OnThemeNotify(ui::Window& control, int code) {
  if (code == ui::kNotifyClicked &&
      (control.id() == kIdcMapDefaultSize || control.id() == kIdcMapCustomSize)) {
    EnableSizeEdit();
  }
}

int CtDotMapPage::Validate() {
  if (IsInitialised()) {
    // 0 is refused too: a dot per nothing cannot be drawn, and the message asks for a positive
    // value.
    const std::string text = TrimmedText(kIdcMapSizeValue);
    double value = 0;
    // An empty custom field passes, and AppendThemeSyntax then writes no VALUE1DOT clause; with
    // custom checked, "abc", "0" or "-2" is refused.
    if (Control<ui::Button>(kIdcMapCustomSize)->GetCheck() && !text.empty() &&
        (!ParseDouble(text, &value) || value <= 0)) {
      ui::MessageBox(this, LoadStr(278), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
      return 0;
    }
  }
  return CtMapMainPage::Validate();
}

void CtDotMapPage::AppendThemeSyntax(std::string& s) {
  s += " /DOTMAP=";
  // With no theme variable the dots count cases, so the clause reads " /DOTMAP= $COUNT".
  s += themeZone_->GetVariableCount() > 0 ? " " + Reference(themeZone_.get()) : " $COUNT";
  const std::string clause = SummaryClause();
  s += " SUM=";
  s += clause.empty() ? "$COUNT" : clause;
  if (Control<ui::Button>(kIdcMapCustomSize)->GetCheck()) {
    // NumberText rewrites the typed value in plain digits, so "3." gives "3"; text that does not
    // parse gives an empty string and no clause.
    if (const std::string value = NumberText(kIdcMapSizeValue); !value.empty()) {
      s += " VALUE1DOT = " + value;
    }
  }
}

}  // namespace kestgagv
