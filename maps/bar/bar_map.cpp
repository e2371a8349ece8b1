/*
 * Implements the bar map. CtBarMapDialog builds a CtBarMapPage as its main page. The page binds
 * the height radios, the height edit and the scale-bar check to stored settings, and keeps the
 * heights and category targets within the drop limits after each change. It also writes the
 * /BARMAP clause. The limit and refusal helpers are free functions, which the creation dialog also
 * calls.
 */
#include "maps/bar/bar_map.h"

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
constexpr MapTheme kTheme{&kMapBarPage, kAttrCluster, kAttrSize, kAttrPanelScale, kVarScale, kAttrColor, kSumTableMap, kSumMean, "条的表征"};
// clang-format on
}  // namespace

CtBarMapDialog::CtBarMapDialog(CtCreateData* data, MapType)
    : CtMapDialog(StrId(500).value, data, "Bar") {}

std::unique_ptr<CtMapMainPage> CtBarMapDialog::MakeMainPage() {
  return std::make_unique<CtBarMapPage>(chartData(), this);
}

CtBarMapPage::CtBarMapPage(CtCreateData* data, CtMapDialog* sheet, const MapThemePage* themePage)
    : CtMapMainPage(kTheme, data, sheet, themePage) {}

namespace {
constexpr int kHeightRadios[] = {kIdcMapCustomSize, kIdcMapDefaultSize};  // index 1: default
// At six heights the heights target refuses further drops.
constexpr int kMaxHeights = 6;
}  // namespace

std::span<const Remembered<CtMapMainPage>> CtBarMapPage::ThemeRemembered() const {
  // clang-format off
  static const Remembered<CtMapMainPage> kValues[] = {
      RememberLong("DefaultHeight", &CtBarMapPage::defaultSize_, 1).Radios(kHeightRadios),
      RememberText("NonDefaultHeight", &CtBarMapPage::sizeText_, "").Edit(kIdcMapSizeValue),
      RememberLong("ScaleBar", &CtBarMapPage::option_, 0).Check(kIdcMapOption),
  };
  // clang-format on
  return kValues;
}

void CtBarMapPage::ShowTheme() {
  EnableSizeEdit();
  OnThemeChanged();
}

void ApplyBarMapDropLimits(CtDropZone& heightsZone, CtDropZone& categoryZone) {
  const int heights = heightsZone.GetVariableCount();
  const bool category = categoryZone.GetVariableCount() > 0;
  bool heightsRefuse = false, categoryRefuses = false;
  // Cases: a category with no height leaves the heights target open for one; a category with one
  // height closes both. Without a category, two to five heights close only the category, and six
  // close both.
  if (category) {
    categoryRefuses = true;
    heightsRefuse = heights >= 1;
  } else if (heights > 1) {
    categoryRefuses = true;
    heightsRefuse = heights >= kMaxHeights;
  }
  // A zone without the window gets no limit applied.
  if (auto* w = heightsZone.GetListBox()) w->StopDrop(heightsRefuse);
  if (auto* w = categoryZone.GetTextWindow()) w->StopDrop(categoryRefuses);
}

void ReportRefusedBarMapDrop(ui::Window* page, bool onHeights) {
  // The texts come by runtime id through LoadStrById; the box title is a fixed text.
  ui::MessageBox(page, LoadStrById(onHeights ? 267 : 268), "Cannot Drop Variable",
                 ui::kMbOk | ui::kMbIconWarning);
}

void CtBarMapPage::OnThemeChanged() {
  ApplyBarMapDropLimits(*themeZone_, *category_);
}

void CtBarMapPage::OnThemeNotify(ui::Window& control, int code) {
  if (code == ui::kNotifyClicked &&
      (control.id() == kIdcMapDefaultSize || control.id() == kIdcMapCustomSize)) {
    EnableSizeEdit();
  } else if (code == ui::kNotifyDropRefused) {
    // The refusal is attributed to the heights target when the notifying control is that zone's
    // window, and to the category otherwise.
    ReportRefusedBarMapDrop(this, &control == themeZone_->GetWindow());
  }
}

// Example: heights a and b, category c, an empty summary on a single-theme page, custom height 3
// and the scale bar checked give " /BARMAP= a b BY c SUM= $COUNT HEIGHT=3 INDSCALE=YES", with a, b
// and c as Reference writes them.
void CtBarMapPage::AppendThemeSyntax(std::string& s) {
  s += " /BARMAP=";
  const int heights = themeZone_->GetVariableCount();
  for (int i = 0; i < heights; ++i) s += " " + Reference(themeZone_.get(), i);
  // With no heights, the list is $COUNT alone.
  if (heights == 0) s += " $COUNT";
  if (category_->GetVariableCount() > 0) s += " BY " + Reference(category_.get());
  const std::string clause = SummaryClause();
  s += " SUM=";
  // The single-theme page's empty summary keeps its blank; a theme page writes it as the others do.
  s += !clause.empty() ? clause : IsThemePage() ? "$COUNT" : " $COUNT";
  if (Control<ui::Button>(kIdcMapCustomSize)->GetCheck()) {
    // An empty number leaves HEIGHT out even when the custom radio is on.
    if (const std::string height = NumberText(kIdcMapSizeValue); !height.empty()) {
      s += " HEIGHT=" + height;
    }
  }
  s += option_ ? " INDSCALE=YES" : " INDSCALE=NO";
}

}  // namespace kestgagv
