/*
 * Range-of-values map: its theme row, dialog and main page. The page adds a distribution combo of
 * four choices, a ranges field holding a whole number from 1 to 5, and an allow-empty check. The
 * field is checked in two places: when focus leaves it and when the sheet validates. The syntax
 * writes NUMRANGES only for a count that check would accept.
 */
#include "maps/range/range_map.h"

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
constexpr MapTheme kTheme{&kMapRangePage, kAttrStyle, kAttrSize, kAttrColor, kVarScale, kAttrNone, kSumTableMap, kSumMean, "全距的表征"};
// clang-format on
}  // namespace

CtRangeMapDialog::CtRangeMapDialog(CtCreateData* data, MapType)
    : CtMapDialog(StrId(504).value, data, "Range of Values") {}

std::unique_ptr<CtMapMainPage> CtRangeMapDialog::MakeMainPage() {
  return std::make_unique<CtRangeMapPage>(chartData(), this);
}

CtRangeMapPage::CtRangeMapPage(CtCreateData* data, CtMapDialog* sheet,
                               const MapThemePage* themePage)
    : CtMapMainPage(kTheme, data, sheet, themePage) {}

// Distribution is clamped to 0..3, matching the four combo entries and the four DISTRIBUTION
// keywords. Total is the ranges text. option_ holds the allow-empty check.
std::span<const Remembered<CtMapMainPage>> CtRangeMapPage::ThemeRemembered() const {
  // clang-format off
  static const Remembered<CtMapMainPage> kValues[] = {
      RememberLong("Distribution", &CtRangeMapPage::distribution_, 0).Clamp(0, 3),
      RememberText("Total", &CtRangeMapPage::total_, "").Edit(kIdcMapRanges),
      RememberLong("AllowEmptyRanges", &CtRangeMapPage::option_, 0).Check(kIdcMapOption),
  };
  // clang-format on
  return kValues;
}

void CtRangeMapPage::InitTheme() {
  auto* combo = Control<ui::ComboBox>(kIdcMapDistribution);
  // Each string id 507..510 is added with item data 0..3, so the selection index matches the
  // distribution value.
  for (int id : {507, 508, 509, 510}) combo->AddString(LoadStrById(id), id - 507);
  // The field accepts whole numbers 1 to 5, and string 512 is the message for anything else.
  Control<ui::Edit>(kIdcMapRanges)->SetWholeRange(1, 5, LoadStr(512));
}

long CtRangeMapPage::RangeCount() const {
  return Control<ui::Edit>(kIdcMapRanges)->WholeValue();
}

// An empty field passes, and so does a count from 1 to 5. For example "9" gives a count of 0, so
// the warning is shown and OK is refused.
int CtRangeMapPage::ValidateTheme() {
  if (TrimmedText(kIdcMapRanges).empty() || RangeCount() > 0) return 1;
  ui::MessageBox(this, LoadStr(512), LoadStr(513), ui::kMbOk | ui::kMbIconWarning);
  return 0;
}

void CtRangeMapPage::ShowTheme() {
  Control<ui::ComboBox>(kIdcMapDistribution)->SetCurSel(static_cast<int>(distribution_));
}

void CtRangeMapPage::OnThemeNotify(ui::Window& control, int code) {
  if (control.id() == kIdcMapDistribution && code == ui::kNotifySelChange) {
    // The selection is stored as soon as it changes, so Sync and the remembered value follow the
    // combo.
    distribution_ = Control<ui::ComboBox>(kIdcMapDistribution)->GetCurSel();
  } else if (control.id() == kIdcMapRanges && code == ui::kNotifyKillFocus) {
    // Leaving the field: a whole number from 1 to 5, or the field is emptied.
    if (RangeCount() == 0) {
      // A field with no count from 1 to 5 is warned about and then emptied.
      ui::MessageBox(this, LoadStr(512), LoadStr(513), ui::kMbOk | ui::kMbIconWarning);
      control.SetText("");
    }
  }
}

void CtRangeMapPage::AppendThemeSyntax(std::string& s) {
  s += " /ROVMAP=";
  // Without a theme variable the range map summarises $COUNT.
  s += themeZone_->GetVariableCount() > 0 ? Reference(themeZone_.get()) : " $COUNT";
  const std::string clause = SummaryClause();
  s += " SUM=";
  s += clause.empty() ? "$COUNT" : clause;
  // ALLOWEMPTY is written only when checked. When unchecked the command gets no clause.
  if (option_) s += " ALLOWEMPTY = YES";
  // The count the field's check takes, or none: a preview must not draw nine ranges that
  // leaving the field refuses.
  if (const long count = RangeCount(); count > 0) s += " NUMRANGES = " + std::to_string(count);
  static const char* const kDistributions[] = {" DISTRIBUTION = EQCOUNT", " DISTRIBUTION = EQSIZE",
                                               " DISTRIBUTION = NATBREAK", " DISTRIBUTION = SD"};
  // This reads the combo's live selection rather than distribution_. No selection (-1) writes no
  // DISTRIBUTION clause.
  const int sel = Control<ui::ComboBox>(kIdcMapDistribution)->GetCurSel();
  if (sel >= 0 && sel <= 3) s += kDistributions[sel];
}

}  // namespace kestgagv
