/*
 * Builds the multiple-themes map sheet. It has a map page for the binding, geoset and map title,
 * six theme pages and the advanced page. The map page is a main page made from a theme row with no
 * theme role. Each theme page reuses a single-theme main page under its own template, prefix and
 * settings key, and may work on its own chart definition. The sheet writes the base frame first,
 * then the map title, then each theme's subcommand in a fixed order. The map page adds a
 * remembered title choice and title text on top of the base page's remembered values.
 */
#include "maps/multi/multi_map.h"

#include "core/summary_tables.h"
#include "host/strings.h"
#include "resources/pages.h"
#include "sheet/why_disabled.h"

namespace kestgagv {

using namespace res;

namespace {

// clang-format off
// The map page has no theme: no theme role, no summary.
constexpr MapTheme kMapPageTheme{&kMultiMapPage, kAttrCluster, kAttrSize, kAttrNone, kVarAny, kAttrNone, kSumTableMap, kSumMean, ""};
// Theme page rows. Each row's settings key names its own multi-map definition, so a theme's
// variables here are stored apart from the single-theme dialog of the same type.
constexpr MapThemePage kBarTheme{&kMultiBarPage, "Bar", "kestwin\\Dialogs\\IMAPBarMultiMap\\Variables"};
constexpr MapThemePage kPieTheme{&kMultiPiePage, "Pie", "kestwin\\Dialogs\\IMAPPieMultiMap\\Variables"};
constexpr MapThemePage kSymbolTheme{&kMultiSymbolPage, "Symbol", "kestwin\\Dialogs\\IMAPSymbolMultiMap\\Variables"};
constexpr MapThemePage kDotTheme{&kMultiDotPage, "Dot", "kestwin\\Dialogs\\IMAPDotMultiMap\\Variables"};
constexpr MapThemePage kRangeTheme{&kMultiRangePage, "Range", "kestwin\\Dialogs\\IMAPRangeMultiMap\\Variables"};
constexpr MapThemePage kValuesTheme{&kMultiValuesPage, "Values", "kestwin\\Dialogs\\IMAPValuesMultiMap\\Variables"};
// clang-format on

constexpr int kTitleRadios[] = {kIdcMtMapDefault, kIdcMtMapCustom};

}  // namespace

// [SECTION] The sheet

CtMultiMapDialog::CtMultiMapDialog(CtCreateData* data, MapType type)
    : CtMultiMapDialog(data, data, data, data, data, data, data, type) {}

// The caption comes from a string id. "Multiple Themes" is appended to the base key with no
// separator, giving "kestwin\Dialogs\IMAPMultiple Themes". The map, advanced page and sheet use
// `map`, and each theme pointer goes to its own page in AddPages.
CtMultiMapDialog::CtMultiMapDialog(CtCreateData* map, CtCreateData* bar, CtCreateData* values,
                                   CtCreateData* pie, CtCreateData* range, CtCreateData* dot,
                                   CtCreateData* symbol, MapType)
    : CtMapDialog(StrId(506).value, map, "Multiple Themes"),
      bar_(bar),
      values_(values),
      pie_(pie),
      range_(range),
      dot_(dot),
      symbol_(symbol) {}

CtMultiMapDialog::~CtMultiMapDialog() = default;

std::unique_ptr<CtMapMainPage> CtMultiMapDialog::MakeMainPage() {
  return std::make_unique<CtMultiMapPage>(chartData(), this);
}

// This sets the tab order: map page, values, range, dot, bar, pie, symbol, advanced. The order of
// the syntax is set separately in AppendSyntax. The map and advanced pages use the sheet's chart
// data, and each theme page gets its own definition.
void CtMultiMapDialog::AddPages() {
  main_ = AddPage(MakeMainPage());
  valuesPage_ = AddPage(std::make_unique<CtValuesMultiMapPage>(values_, this));
  rangePage_ = AddPage(std::make_unique<CtRangeMultiMapPage>(range_, this));
  dotPage_ = AddPage(std::make_unique<CtDotMultiMapPage>(dot_, this));
  barPage_ = AddPage(std::make_unique<CtBarMultiMapPage>(bar_, this));
  piePage_ = AddPage(std::make_unique<CtPieMultiMapPage>(pie_, this));
  symbolPage_ = AddPage(std::make_unique<CtSymbolMultiMapPage>(symbol_, this));
  advanced_ = AddPage(std::make_unique<CtMapAdvPage>(chartData(), this));
}

// main_ is set only by AddPages, from MakeMainPage, which here always makes a CtMultiMapPage, so
// the downcast holds once the pages are added.
CtMultiMapPage* CtMultiMapDialog::mapPage() const {
  return static_cast<CtMultiMapPage*>(main_);
}

// The frame (MAPS, binding, geoset, layer, labels) comes first, then the map title. After that
// come the themes in bar, pie, symbol, dot, range, values order, whatever the tab order. A theme
// page writes nothing until it has been shown and its theme added.
void CtMultiMapDialog::AppendSyntax(std::string& s) {
  AppendFrameSyntax(s);
  mapPage()->AppendTitleSyntax(s);
  for (CtMapMainPage* theme : {barPage_, piePage_, symbolPage_, dotPage_, rangePage_, valuesPage_})
    theme->AppendElementSyntax(s);
}

// Only the map page is reset here, and the theme pages keep their values.
void CtMultiMapDialog::Reset() {
  main_->Reset();
}

void CtMultiMapDialog::OnDictionaryChanged() {
  // The theme pages hold variables too: a variable gone from the dataset leaves them as well.
  for (CtMapMainPage* page :
       {main_, valuesPage_, rangePage_, dotPage_, barPage_, piePage_, symbolPage_}) {
    page->RefreshVariables();
  }
}

// [SECTION] Map page

// clang-format off
const Remembered<CtMultiMapPage> CtMultiMapPage::kRemembered[] = {
    RememberText("MapTitle", &CtMultiMapPage::title_, "").Edit(kIdcMtMapTitle),
    RememberLong("MapTitleChoice", &CtMultiMapPage::titleChoice_, 0).Radios(kTitleRadios),
};
// clang-format on

CtMultiMapPage::CtMultiMapPage(CtCreateData* data, CtMapDialog* sheet)
    : CtMapMainPage(kMapPageTheme, data, sheet) {}

// The base values are reset and the title values are read back first. Controls are only touched
// once the page's window exists, so a reset before the page is shown just changes the fields.
void CtMultiMapPage::Reset() {
  CtMapMainPage::Reset();
  ReadRemembered<CtMultiMapPage>(kRemembered);
  if (!IsInitialised()) return;
  ShowRemembered<CtMultiMapPage>(kRemembered);
  // Run after the remembered values are shown, so the title edit follows the radio that was just
  // restored.
  EnableTitleEdit();
}

void CtMultiMapPage::Sync() {
  CtMapMainPage::Sync();
  SyncRemembered<CtMultiMapPage>(kRemembered);
}

// The title edit is enabled only while the custom radio is checked; otherwise it carries the
// needs-custom-title reason.
void CtMultiMapPage::EnableTitleEdit() {
  GetDlgItem(kIdcMtMapTitle)
      ->Enable(Control<ui::Button>(kIdcMtMapCustom)->GetCheck() != 0, why::kNeedsCustomTitle);
}

// Clicking either title radio re-enables or disables the title edit to match. Other notifications
// are ignored here.
void CtMultiMapPage::OnThemeNotify(ui::Window& control, int code) {
  if (code == ui::kNotifyClicked &&
      (control.id() == kIdcMtMapDefault || control.id() == kIdcMtMapCustom)) {
    EnableTitleEdit();
  }
}

int CtMultiMapPage::AppendTitleSyntax(std::string& s) {
  // With the default choice this writes " /TITLE = (Default)". A custom title is written quoted
  // after the keyword. A custom title that is blank after trimming writes nothing at all. The
  // method always returns 1.
  AppendMapTitle(s, " /TITLE =", titleChoice_, title_, MapTitleEmpty::kNothing);
  return 1;
}

// [SECTION] Theme pages

CtBarMultiMapPage::CtBarMultiMapPage(CtCreateData* data, CtMapDialog* sheet)
    : CtBarMapPage(data, sheet, &kBarTheme) {}
CtPieMultiMapPage::CtPieMultiMapPage(CtCreateData* data, CtMapDialog* sheet)
    : CtPieMapPage(data, sheet, &kPieTheme) {}
CtSymbolMultiMapPage::CtSymbolMultiMapPage(CtCreateData* data, CtMapDialog* sheet)
    : CtSymbolMapPage(data, sheet, &kSymbolTheme) {}
CtDotMultiMapPage::CtDotMultiMapPage(CtCreateData* data, CtMapDialog* sheet)
    : CtDotMapPage(data, sheet, &kDotTheme) {}
CtRangeMultiMapPage::CtRangeMultiMapPage(CtCreateData* data, CtMapDialog* sheet)
    : CtRangeMapPage(data, sheet, &kRangeTheme) {}
CtValuesMultiMapPage::CtValuesMultiMapPage(CtCreateData* data, CtMapDialog* sheet)
    : CtValuesMapPage(data, sheet, &kValuesTheme) {}

}  // namespace kestgagv
