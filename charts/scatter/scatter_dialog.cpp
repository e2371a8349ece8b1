/*
 * Builds the scatter chart's sheet and its assign page. The sheet creates five pages, keeps raw
 * pointers to them, and relays questions between them: whether the chart is 3D, whether a fit
 * method is chosen, and whether spikes go to the fit line. The assign page turns the host's
 * CtCreateData into drop zones and an axis group, and commits them back on Sync. It also writes
 * the IGRAPH command head with its variables, coordinate system and point labels. The sheet
 * collects syntax from the pages in a fixed order that differs from the tab order.
 */
#include "charts/scatter/scatter_dialog.h"

#include "charts/scatter/fit_page.h"
#include "charts/scatter/spikes_page.h"
#include "host/strings.h"
#include "platform/controls.h"
#include "platform/prompt.h"
#include "resources/pages.h"

namespace kestgagv {

// [SECTION] Index
//   The sheet
//   Assign page

using namespace res;

namespace {
// Coordinate drop-down entries.
enum CoordinateItem { kItem2D = 0, kItem3D = 1 };
}  // namespace

// [SECTION] The sheet

CtScatterCreateDialog::CtScatterCreateDialog(CtCreateData* data)
    : CtCreateDialog(StrId(110).value, data, "Scatter") {}

CtScatterCreateDialog::~CtScatterCreateDialog() = default;

// Tab order is assign, fit, spikes, titles, look. AddPage's result is kept in each member so the
// pages can still be reached after their unique_ptr has moved to the sheet.
void CtScatterCreateDialog::AddPages() {
  assign_ = AddPage(std::make_unique<CtScatterAssignPage>(chartData(), this));
  fit_ = AddPage(std::make_unique<CtScatterFitPage>(this));
  spikes_ = AddPage(std::make_unique<CtScatterSpikesPage>(this));
  titles_ = AddPage(std::make_unique<CtCreateTitlesPage>());
  look_ = AddPage(std::make_unique<CtCreateChartLookPage>(chartData()));
}

// Assign comes first because its AppendSyntax writes the IGRAPH command head that the other pages'
// subcommands follow.
void CtScatterCreateDialog::AppendSyntax(std::string& syntax) {
  // The spikes page writes before the fit page.
  CtCreatePage* const order[] = {assign_, spikes_, fit_, titles_, look_};
  AppendPagesSyntax(syntax, order);
}

// A changed dictionary matters only to the assign page, which stores its zones, refreshes the data
// and repopulates.
void CtScatterCreateDialog::OnDictionaryChanged() {
  assign_->RefreshVariables();
}

// False until AddPages has created the assign page.
bool CtScatterCreateDialog::IsThreeD() const {
  return assign_ != nullptr && assign_->Is3D();
}

void CtScatterCreateDialog::TellSpikesThreeD(int threeD) {
  if (spikes_ != nullptr) spikes_->SetThreeD(threeD);
}

// Through HasMethod this also syncs the fit page and writes its remembered values.
bool CtScatterCreateDialog::FitHasMethod() {
  return fit_ != nullptr && fit_->HasMethod();
}

// Syncs the spikes page first so the answer reflects its list's checks; false when there is no
// spikes page.
bool CtScatterCreateDialog::SpikeToFitLine() {
  if (spikes_ == nullptr) return false;
  spikes_->Sync();
  return spikes_->GetSpikeToFitLine() != 0;
}

// [SECTION] Assign page

CtScatterAssignPage::CtScatterAssignPage(CtCreateData* data, CtScatterCreateDialog* sheet)
    : CtCreatePage(&kScatterAssignPage), data_(data), sheet_(sheet) {}

CtScatterAssignPage::~CtScatterAssignPage() = default;

// Maps a role to its zone. Roles not listed, such as Y, X1 and X2, are looked up in the axis
// group, and null comes back before OnInitDialog has built it.
CtDropZone* CtScatterAssignPage::zone(CtChartAttribute role) const {
  switch (role) {
    case kAttrNone:
      return source_.get();
    case kAttrColor:
      return color_.get();
    case kAttrStyle:
      return style_.get();
    case kAttrSize:
      return size_.get();
    case kAttrPanel:
      return panel_.get();
    case kAttrPointLabel:
      return pointLabel_.get();
    default:
      return axes_ ? axes_->GetZone(role) : nullptr;
  }
}

// A point label counts only when a variable has been dropped on its zone.
bool CtScatterAssignPage::HasPointLabel() const {
  return pointLabel_ != nullptr && pointLabel_->GetVariableCount() > 0;
}

bool CtScatterAssignPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  auto* coord = Control<ui::ComboBox>(kIdcScCoordinate);
  // OnControlNotify compares the selection index with kItem2D and kItem3D, which holds only
  // because the items are added in that order.
  coord->AddString(LoadStr(402), kItem2D, 0);
  coord->AddString(LoadStr(403), kItem3D, 1);

  KestUIDragDropHandler* handler = sheet_->dragDropHandler();
  // Every zone shares this page, the sheet's drag-and-drop handler and the host data; only role,
  // accepted variable type and the two control ids differ.
  auto make = [&](CtChartAttribute role, VarType type, int placeholder, int id) {
    return CtDropZone::AtPlaceholder(this, role, type, placeholder, id, handler, data_);
  };
  source_ = make(kAttrNone, kVarAny, kIdcScSourcePlaceholder, kIdcScSourceList);
  axes_ = std::make_unique<CtAxisGroup>(0);
  color_ = make(kAttrColor, kVarAny, kIdcScColorPlaceholder, kIdcScColorTarget);
  // Style alone accepts only categorical variables.
  style_ = make(kAttrStyle, kVarCategorical, kIdcScStylePlaceholder, kIdcScStyleTarget);
  size_ = make(kAttrSize, kVarAny, kIdcScSizePlaceholder, kIdcScSizeTarget);
  panel_ = make(kAttrPanel, kVarAny, kIdcScPanelPlaceholder, kIdcScPanelTarget);
  pointLabel_ = make(kAttrPointLabel, kVarAny, kIdcScPointLabelPlaceholder, kIdcScPointLabelTarget);
  pointLabel_->SetBuiltinMask(1);
  // Reset fills the zones, axes and coordinate combo now that they exist.
  Reset();
  return true;
}

void CtScatterAssignPage::PopulateZones() {
  for (CtDropZone* z :
       {source_.get(), color_.get(), style_.get(), size_.get(), panel_.get(), pointLabel_.get()}) {
    z->Populate(data_);
  }
}

void CtScatterAssignPage::CommitZones() {
  for (CtDropZone* z :
       {color_.get(), style_.get(), size_.get(), panel_.get(), pointLabel_.get(), source_.get()}) {
    z->Commit(data_);
  }
}

// The host data reloads its remembered state even before the dialog exists. Only once initialised
// are the axes, zones and coordinate combo refilled from it.
void CtScatterAssignPage::Reset() {
  if (data_ != nullptr) data_->LoadFromRegistry();
  if (!IsInitialised()) return;
  axes_->Reload(this, kIdcAxisFrame, sheet_->dragDropHandler(), data_, source_->GetListBox(),
                kEffectNone);
  PopulateZones();
  // Without data the page falls back to a vertical chart.
  coordinate_ = data_ ? data_->GetCoordinateSystem() : kCoordVertical;
  auto* coord = Control<ui::ComboBox>(kIdcScCoordinate);
  // Any system other than vertical or horizontal shows as 3D. Horizontal shows as 2D but keeps its
  // value until the user changes the combo.
  coord->SetCurSel(coordinate_ != kCoordVertical && coordinate_ != kCoordHorizontal ? kItem3D
                                                                                    : kItem2D);
}

// Stores what the controls hold before the data refreshes, so the user's drops are kept. It then
// rebuilds the axes and repopulates every zone from the refreshed data.
void CtScatterAssignPage::RefreshVariables() {
  if (data_ == nullptr) return;
  if (IsInitialised()) {
    axes_->Store(data_);
    CommitZones();
  }
  data_->Refresh();
  if (!IsInitialised()) return;
  axes_->Reload(this, kIdcAxisFrame, sheet_->dragDropHandler(), data_, source_->GetListBox(),
                kEffectNone);
  for (CtDropZone* z :
       {color_.get(), style_.get(), size_.get(), panel_.get(), pointLabel_.get(), source_.get()}) {
    z->Populate(data_);
  }
}

void CtScatterAssignPage::OnControlNotify(ui::Window& control, int code) {
  if (control.id() == kIdcScCoordinate && code == ui::kNotifySelChange) {
    const int sel = Control<ui::ComboBox>(kIdcScCoordinate)->GetCurSel();
    // Picking 2D means vertical and picking 3D means three. When the pick leaves the system
    // unchanged, nothing is laid out again.
    int next = coordinate_;
    if (sel == kItem2D && coordinate_ != kCoordVertical) next = kCoordVertical;
    if (sel == kItem3D && coordinate_ != kCoordThree) next = kCoordThree;
    if (next == coordinate_) return;
    coordinate_ = next;
    // The axis group is laid out for the new system, and the spikes page is told so its X2 item
    // appears or goes.
    axes_->Layout(coordinate_, this, kIdcAxisFrame, sheet_->dragDropHandler(), data_,
                  source_->GetListBox(), kEffectNone);
    sheet_->TellSpikesThreeD(coordinate_ == kCoordThree ? 1 : 0);
    return;
  }
  // Only drop-target notifications go on from here.
  const bool fromTarget = code == ui::kNotifyDropped || code == kNotifyConverted ||
                          code == kNotifyCombinedChanged || code == kNotifyListConverted;
  if (!fromTarget) return;
  // The handler re-reads its targets after every drop; a combined set changes them besides.
  if (code == kNotifyCombinedChanged) sheet_->dragDropHandler()->ReinitializeDropTargets();
  // The panel list writes its variables into the definition at once.
  if (&control == panel_->GetWindow()) panel_->Commit(data_);
}

// Stores controls into the host data only once the dialog exists, but saves the data to the
// registry either way.
void CtScatterAssignPage::Sync() {
  if (IsInitialised() && data_ != nullptr) {
    axes_->Store(data_);
    CommitZones();
  }
  if (data_ != nullptr) data_->SaveToRegistry();
}

std::string CtScatterAssignPage::ZoneText(CtChartAttribute role, int withType) const {
  std::string text;
  if (CtDropZone* z = zone(role)) z->GetSyntax(0, text, withType);
  return text;
}

// Refuses to go on, with a warning box, when Y, X1 and X2 are all empty; before the dialog exists
// it passes.
int CtScatterAssignPage::Validate() {
  if (!IsInitialised()) return 1;
  if (ZoneText(kAttrY, 1).empty() && ZoneText(kAttrX1, 1).empty() && ZoneText(kAttrX2, 1).empty()) {
    ui::MessageBox(this, LoadStr(129), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  }
  return 1;
}

// The view name is written even before the dialog exists, so an uninitialised page still produces
// the command head. Everything after needs the zones. X1 is written before Y regardless of zone
// order.
int CtScatterAssignPage::AppendSyntax(std::string& s) {
  s += "IGRAPH /VIEWNAME=";
  AppendSyntaxText(s, LoadStr(301));
  Sync();
  if (!IsInitialised()) return 1;
  const std::string y = ZoneText(kAttrY, 1);
  const std::string x1 = ZoneText(kAttrX1, 1);
  const std::string x2 = ZoneText(kAttrX2, 1);
  if (!x1.empty()) s += " /X1 = " + x1;
  if (!y.empty()) s += " /Y = " + y;
  if (!x2.empty()) s += " /X2 = " + x2;
  if (const std::string text = ZoneText(kAttrColor, 1); !text.empty()) s += " /COLOR = " + text;
  if (const std::string text = ZoneText(kAttrStyle, 1); !text.empty()) s += " /STYLE = " + text;
  if (const std::string text = ZoneText(kAttrSize, 1); !text.empty()) s += " /SIZE = " + text;
  panel_->AppendListSyntax(s, " /PANEL = ", " ", "");
  s += " /COORDINATE = ";
  // A remembered or host-set horizontal chart (7) is written as such: an empty value would
  // leave the command unreadable.
  s += coordinate_ == kCoordThree        ? "THREE"
       : coordinate_ == kCoordVertical   ? "VERTICAL"
       : coordinate_ == kCoordHorizontal ? "HORIZONTAL"
                                         : "";
  // The point label is read with withType 0, unlike the other zones, and is followed by ALL.
  if (const std::string text = ZoneText(kAttrPointLabel, 0); !text.empty()) {
    s += " /POINTLABEL = " + text + " ALL";
  }
  if (data_ != nullptr) data_->AppendCombineSyntax(s);
  return 1;
}

// Always the same element subcommand, whatever the page holds.
int CtScatterAssignPage::AppendElementSyntax(std::string& s) {
  s += " /SCATTER COINCIDENT = NONE";
  return 1;
}

}  // namespace kestgagv
