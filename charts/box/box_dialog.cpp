/*
 * Builds the box-plot creation sheet from four pages (assign, options, titles and chart look) and
 * turns their settings into chart syntax. The assign page reuses the shared oriented assign page
 * and adds only the ` /BOX` element keyword and a point-label clause. The options page keeps six
 * settings in its kRemembered table, read in Reset and stored in Sync, and writes them as outlier,
 * extreme, median, label, base and whisker clauses. The sheet's ThreeDimensional answer, taken
 * from the assign page, decides both whether the base-shape radios are enabled and whether a
 * BOXBASE clause is written.
 */
#include "charts/box/box_dialog.h"

#include "host/strings.h"
#include "platform/controls.h"
#include "resources/pages.h"
#include "sheet/why_disabled.h"

namespace kestgagv {

using namespace res;

// [SECTION] The sheet

CtBoxPlotCreateDialog::CtBoxPlotCreateDialog(CtCreateData* data)
    : CtCreateDialog(StrId(168).value, data, "Box Plot") {}

CtBoxPlotCreateDialog::~CtBoxPlotCreateDialog() = default;

// The saved pointers are what OnDictionaryChanged and ThreeDimensional use later, and
// OnDictionaryChanged dereferences assign_ unchecked, so this must run first.
void CtBoxPlotCreateDialog::AddPages() {
  assign_ = AddPage(std::make_unique<CtBoxPlotAssignPage>(chartData(), this));
  options_ = AddPage(std::make_unique<CtBoxPlotOptionsPage>(this));
  titles_ = AddPage(std::make_unique<CtCreateTitlesPage>());
  look_ = AddPage(std::make_unique<CtCreateChartLookPage>(chartData()));
}

void CtBoxPlotCreateDialog::OnDictionaryChanged() {
  assign_->RefreshVariables();
}

// Before AddPages there is no assign page and the answer is false; afterwards either
// three-dimensional coordinates or the effect entry in the drop-down counts.
bool CtBoxPlotCreateDialog::ThreeDimensional() const {
  return assign_ != nullptr && (assign_->coordinate() == kCoordThree || assign_->EffectChosen());
}

// [SECTION] Assign page

CtBoxPlotAssignPage::CtBoxPlotAssignPage(CtCreateData* data, CtBoxPlotCreateDialog* sheet)
    : CtOrientedAssignPage(&kBoxAssignPage, data, sheet, StrId(308).value) {}

// The clause is added only when the point-label target yields text, so a page without that target
// or with it empty adds nothing.
void CtBoxPlotAssignPage::AppendPointLabel(std::string& s) {
  if (const std::string text = ZoneText(kAttrPointLabel, 0); !text.empty()) {
    s += " /POINTLABEL = " + text + " ALL";
  }
}

int CtBoxPlotAssignPage::AppendElementSyntax(std::string& s) {
  s += " /BOX";
  return 1;
}

// [SECTION] Options page

namespace {
// Radio order is the caps_ index: 0, 1 and 2 become T, FANCY and LINE in the WHISKER clause.
constexpr int kCapRadios[] = {kIdcBoxCapSimple, kIdcBoxCapFancy, kIdcBoxCapNone};
// base_ 1 writes BOXBASE = SQUARE; any other value writes ROUND.
constexpr int kShapeRadios[] = {kIdcBoxRound, kIdcBoxSquare};  // index 1: square
}  // namespace

// clang-format off
const Remembered<CtBoxPlotOptionsPage> CtBoxPlotOptionsPage::kRemembered[] = {
    RememberLong("Outliers", &CtBoxPlotOptionsPage::outliers_, 1).Check(kIdcBoxOutliers),
    RememberLong("Extremes", &CtBoxPlotOptionsPage::extremes_, 1).Check(kIdcBoxExtremes),
    RememberLong("Caps", &CtBoxPlotOptionsPage::caps_, 0).Radios(kCapRadios),
    RememberLong("Base", &CtBoxPlotOptionsPage::base_, 1).Radios(kShapeRadios),
    RememberLong("Median", &CtBoxPlotOptionsPage::median_, 1).Check(kIdcBoxMedian),
    RememberLong("Labels", &CtBoxPlotOptionsPage::labels_, 0).Check(kIdcBoxCountLabels),
};
// clang-format on

CtBoxPlotOptionsPage::CtBoxPlotOptionsPage(CtBoxPlotCreateDialog* sheet)
    : CtCreatePage(&kBoxOptionsPage), sheet_(sheet) {}

// The base set-up runs first so the cap radios exist before they get their pictures, and Reset
// runs last to put the remembered values on them.
bool CtBoxPlotOptionsPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  const int pictures[] = {2001, 2002, 2003};
  for (int i = 0; i < 3; ++i) {
    Control<ui::Button>(kCapRadios[i])->SetPicture({pictures[i], pictures[i]});
  }
  Reset();
  return true;
}

// The group label and both radios change together, and the why::kNeedsThreeD reason goes with each
// one.
void CtBoxPlotOptionsPage::EnableShape(bool enabled) {
  for (int id : {kIdcBoxShapeGroup, kIdcBoxSquare, kIdcBoxRound})
    GetDlgItem(id)->Enable(enabled, why::kNeedsThreeD);
}

// Remembered values are read even before the controls exist. The shape is disabled here and
// enabled again only by OnSetActive.
void CtBoxPlotOptionsPage::Reset() {
  ReadRemembered<CtBoxPlotOptionsPage>(kRemembered);
  if (!IsInitialised()) return;
  ShowRemembered<CtBoxPlotOptionsPage>(kRemembered);
  EnableShape(false);
}

// This is checked each time the page is shown, because the coordinate choice on the assign page
// can change between visits.
bool CtBoxPlotOptionsPage::OnSetActive() {
  EnableShape(sheet_->ThreeDimensional());
  return true;
}

void CtBoxPlotOptionsPage::Sync() {
  SyncRemembered<CtBoxPlotOptionsPage>(kRemembered);
}

// Sync runs first so the members match the controls. For example, outliers on, extremes off,
// median on, no labels, two dimensions and caps 0 give " OUTLIERS = ON EXTREME = OFF MEDIAN = ON
// WHISKER = T".
int CtBoxPlotOptionsPage::AppendElementSyntax(std::string& s) {
  Sync();
  s += " OUTLIERS = ";
  s += outliers_ ? "ON" : "OFF";
  s += " EXTREME = ";
  s += extremes_ ? "ON" : "OFF";
  s += " MEDIAN = ";
  s += median_ ? "ON" : "OFF";
  if (labels_) s += " LABEL = N";
  if (sheet_->ThreeDimensional()) {
    s += " BOXBASE = ";
    s += base_ == 1 ? "SQUARE" : "ROUND";
  }
  static const char* const kCaps[] = {"T", "FANCY", "LINE"};
  s += " WHISKER = ";
  if (caps_ >= 0 && caps_ <= 2) s += kCaps[caps_];
  return 1;
}

}  // namespace kestgagv
