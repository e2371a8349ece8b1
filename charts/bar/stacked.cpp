/*
 * Builds the stacked bar chart creation sheet and two of its pages, and turns their settings into
 * an IGRAPH command. The sheet adds four pages, an assign page, an options page, a titles page and
 * a look page, and answers the options page's questions about clustering and 3-D by asking the
 * assign page. The assign page holds drop zones for the source list, the axes, the segment
 * variable, the cluster and the panel, plus a summary-function picker. Both pages keep their
 * settings through a kRemembered table: Read loads stored values, Show puts them on the controls,
 * Take reads the controls back and Write stores them. AppendSyntax and then AppendElementSyntax
 * add each page's part of the command.
 */
#include "charts/bar/stacked.h"

#include "core/summary_tables.h"
#include "host/strings.h"
#include "host/text.h"
#include "platform/controls.h"
#include "platform/prompt.h"
#include "resources/pages.h"
#include "sheet/why_disabled.h"

namespace kestgagv {

using namespace res;

// [SECTION] The sheet

CtStackedBarCreateDialog::CtStackedBarCreateDialog(CtCreateData* data, int stacked)
    : CtCreateDialog(StrId(152).value, data, stacked ? "Stacked Bar" : "One Stacked Bar"),
      stacked_(stacked) {}

CtStackedBarCreateDialog::~CtStackedBarCreateDialog() = default;

// For the single-bar variant (stacked_ is 0), the caption becomes string 153, and so does the
// procedure dialog's title when there is one.
bool CtStackedBarCreateDialog::OnInitDialog() {
  CtCreateDialog::OnInitDialog();
  if (!stacked_) {
    const std::string caption = LoadStr(153);
    SetText(caption);
    if (procedureDialog() != nullptr) procedureDialog()->SetTitle(caption);
  }
  return true;
}

// assign_ and options_ are kept because HasCluster, ThreeDimensional and OnDictionaryChanged go
// through them.
void CtStackedBarCreateDialog::AddPages() {
  assign_ = AddPage(std::make_unique<CtStackedBarAssignPage>(chartData(), stacked_, this));
  options_ = AddPage(std::make_unique<CtStackedBarOptionsPage>(this));
  titles_ = AddPage(std::make_unique<CtCreateTitlesPage>());
  look_ = AddPage(std::make_unique<CtCreateChartLookPage>(chartData()));
}

void CtStackedBarCreateDialog::OnDictionaryChanged() {
  // Expects AddPages to have run, because assign_ is only set there.
  assign_->RefreshVariables();
}

bool CtStackedBarCreateDialog::HasCluster() const {
  // Before AddPages creates the assign page, this reports no cluster.
  return assign_ != nullptr && assign_->HasCluster();
}

bool CtStackedBarCreateDialog::ThreeDimensional() const {
  return assign_ != nullptr && assign_->coordinate() == kCoordThree;
}

// [SECTION] Assign page

namespace {
constexpr int kSegmentRadios[] = {kIdcStStyle, kIdcStColor};  // index 1: colour
// Used to normalise the remembered 2D axis type: any value other than horizontal becomes vertical,
// so axisType2D_ never holds kCoordThree. A stored kCoordThree, for example, is read back as
// kCoordVertical.
long TwoDimensionalAxis(long v) {
  return v == kCoordHorizontal ? kCoordHorizontal : kCoordVertical;
}
}  // namespace

// clang-format off
const Remembered<CtStackedBarAssignPage> CtStackedBarAssignPage::kRemembered[] = {
    RememberLong("Segment", &CtStackedBarAssignPage::segmentBy_, 1).Radios(kSegmentRadios),
    RememberLong("Sum Func", &CtStackedBarAssignPage::summaryFunction_, kSumCount),
    RememberLong("2D Axis Type", &CtStackedBarAssignPage::axisType2D_, kCoordVertical).Normalize(TwoDimensionalAxis),
};
// clang-format on

CtStackedBarAssignPage::CtStackedBarAssignPage(CtCreateData* data, int stacked,
                                               CtStackedBarCreateDialog* sheet)
    : CtCreatePage(&kStackedAssignPage), data_(data), sheet_(sheet), stacked_(stacked), picker_(0) {
  // The picker's summary table is set here and set again when the picker is attached in
  // OnInitDialog.
  picker_.SetTable(kSumTableStack);
}

CtStackedBarAssignPage::~CtStackedBarAssignPage() = default;

// Maps a chart role to its drop zone: kAttrNone is the source list, kAttrColor the segment zone,
// and roles not listed go to the axis group. The result is null before OnInitDialog creates the
// zones.
CtDropZone* CtStackedBarAssignPage::zone(CtChartAttribute role) const {
  switch (role) {
    case kAttrNone:
      return source_.get();
    case kAttrColor:
      return segment_.get();
    case kAttrCluster:
      return cluster_.get();
    case kAttrPanel:
      return panel_.get();
    default:
      return axes_ ? axes_->GetZone(role) : nullptr;
  }
}

bool CtStackedBarAssignPage::HasCluster() const {
  // Once the cluster zone exists, what is in it decides; before that, the cluster variable stored
  // in the data decides.
  if (cluster_ != nullptr) return cluster_->GetVariableCount() > 0;
  return data_ != nullptr && data_->GetVariable(kAttrCluster) != nullptr;
}

// The zones must exist before Reset is called, because Reset reloads the axes and populates every
// zone.
bool CtStackedBarAssignPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  picker_.Attach(this, kIdcStSummary, kSumTableStack, kIdcStSummaryCover, -1, -1, -1, -1);
  KestUIDragDropHandler* handler = sheet_->dragDropHandler();
  auto make = [&](CtChartAttribute role, VarType type, int placeholder, int id) {
    return CtDropZone::AtPlaceholder(this, role, type, placeholder, id, handler, data_);
  };
  source_ = make(kAttrNone, kVarAny, kIdcStSourcePlaceholder, kIdcStSourceList);
  // The axis group is created empty; Reset lays it out for the current coordinate system through
  // Reload.
  axes_ = std::make_unique<CtAxisGroup>(0);
  segment_ = make(kAttrColor, kVarCategorical, kIdcStSegmentPlaceholder, kIdcStSegmentTarget);
  cluster_ = make(kAttrCluster, kVarCategorical, kIdcStClusterPlaceholder, kIdcStClusterTarget);
  panel_ = make(kAttrPanel, kVarAny, kIdcStPanelPlaceholder, kIdcStPanelTarget);
  Reset();
  return true;
}

// Rebuilds the axis zones for the current coordinate_ and is called after each orientation change.
void CtStackedBarAssignPage::LayOut() {
  axes_->Layout(coordinate_, this, kIdcAxisFrame, sheet_->dragDropHandler(), data_,
                source_->GetListBox(), kEffectNone);
}

void CtStackedBarAssignPage::ShowButtons() {
  // In 3-D the vertical and horizontal radios are hidden, and both are unchecked because
  // coordinate_ is neither of them.
  const bool twoD = coordinate_ != kCoordThree;
  Control<ui::Button>(kIdcSt2D)->SetCheck(twoD ? 1 : 0);
  Control<ui::Button>(kIdcSt3D)->SetCheck(twoD ? 0 : 1);
  for (int id : {kIdcStVertical, kIdcStHorizontal}) GetDlgItem(id)->Show(twoD);
  Control<ui::Button>(kIdcStVertical)->SetCheck(coordinate_ == kCoordVertical ? 1 : 0);
  Control<ui::Button>(kIdcStHorizontal)->SetCheck(coordinate_ == kCoordHorizontal ? 1 : 0);
}

void CtStackedBarAssignPage::Reset() {
  // Remembered fields and registry data are loaded even before the dialog exists, so Sync and
  // AppendSyntax still have values to work with.
  ReadRemembered<CtStackedBarAssignPage>(kRemembered);
  if (data_ != nullptr) data_->LoadFromRegistry();
  if (!IsInitialised()) return;
  coordinate_ = data_ ? data_->GetCoordinateSystem() : kCoordVertical;
  // A coordinate system from the data other than the three known ones falls back to the remembered
  // 2-D orientation.
  if (coordinate_ != kCoordVertical && coordinate_ != kCoordHorizontal &&
      coordinate_ != kCoordThree) {
    coordinate_ = static_cast<int>(axisType2D_);
  }
  axes_->Reload(this, kIdcAxisFrame, sheet_->dragDropHandler(), data_, source_->GetListBox(),
                kEffectNone);
  for (CtDropZone* z : {source_.get(), segment_.get(), cluster_.get(), panel_.get()}) {
    z->Populate(data_);
  }
  ShowRemembered<CtStackedBarAssignPage>(kRemembered);
  ShowButtons();
  picker_.CoverSummaryCtrls(LoadStr(125));
  picker_.SetCurrentSelection(static_cast<SummaryFunctionId>(summaryFunction_));
  GetDlgItem(kIdcStSummaryGroup)->SetText(LoadStr(226));
  // Remembered variables: the summary state follows them, as after a drop.
  UpdateSummaryState();
}

// Sets the summary group caption and decides whether the picker is usable. With no Y variable the
// picker is covered with string 138, and with a builtin Y it is covered with the Y zone's text.
// Otherwise the caption names the variable and the picker is covered with string 143 when X1 or X2
// is "$case". It is uncovered for a scale Y and covered with string 140 for any other type. For
// example, a scale Y with X1 "$case" stays covered.
void CtStackedBarAssignPage::UpdateSummaryState() {
  auto* group = GetDlgItem(kIdcStSummaryGroup);
  CtDropZone* yZone = axes_->GetZone(kAttrY);
  const VarSpec* y =
      yZone && yZone->GetTextWindow() ? yZone->GetTextWindow()->GetVarSpec() : nullptr;
  bool caseAxis = false;
  for (CtChartAttribute role : {kAttrX1, kAttrX2}) {
    if (EqualsNoCase(ZoneText(role, 0), "$case")) caseAxis = true;
  }
  if (y == nullptr) {
    group->SetText(LoadStr(226));
    picker_.CoverSummaryCtrls(LoadStr(138));
  } else if (y->GetType() == kVarBuiltin) {
    group->SetText(LoadStr(226));
    picker_.CoverSummaryCtrls(yZone->GetTextWindow()->GetText());
  } else {
    const std::string name = y->Name().str();
    group->SetText(KestLoadString(227, {std::string_view(name)}));
    if (caseAxis) {
      picker_.CoverSummaryCtrls(LoadStr(143));
    } else if (y->GetType() == kVarScale) {
      picker_.UncoverSummaryCtrls();
    } else {
      picker_.CoverSummaryCtrls(LoadStr(140));
    }
  }
}

void CtStackedBarAssignPage::RefreshVariables() {
  if (data_ == nullptr) return;
  // The zone contents are committed before data_->Refresh so that what the user has placed
  // survives the refresh; the zones are then reloaded from the refreshed data.
  if (IsInitialised()) {
    axes_->Store(data_);
    for (CtDropZone* z : {segment_.get(), cluster_.get(), panel_.get(), source_.get()}) {
      z->Commit(data_);
    }
  }
  data_->Refresh();
  if (!IsInitialised()) return;
  axes_->Reload(this, kIdcAxisFrame, sheet_->dragDropHandler(), data_, source_->GetListBox(),
                kEffectNone);
  for (CtDropZone* z : {segment_.get(), cluster_.get(), panel_.get(), source_.get()}) {
    z->Populate(data_);
  }
  UpdateSummaryState();
}

void CtStackedBarAssignPage::OnControlNotify(ui::Window& control, int code) {
  const int id = control.id();
  if (code == ui::kNotifyClicked && (id == kIdcSt2D || id == kIdcSt3D)) {
    // 3-D lays the axes out in three dimensions; 2-D returns to the last 2-D orientation.
    const int next = id == kIdcSt3D ? int{kCoordThree} : static_cast<int>(axisType2D_);
    if (next != coordinate_) {
      coordinate_ = next;
      LayOut();
    }
    ShowButtons();
    UpdateSummaryState();
    return;
  }
  if (code == ui::kNotifyClicked && (id == kIdcStVertical || id == kIdcStHorizontal)) {
    coordinate_ = id == kIdcStVertical ? kCoordVertical : kCoordHorizontal;
    // Recording the orientation here is what lets a later switch back from 3-D return to it.
    axisType2D_ = coordinate_;
    LayOut();
    ShowButtons();
    return;
  }
  const bool fromTarget = code == ui::kNotifyDropped || code == kNotifyConverted ||
                          code == kNotifyCombinedChanged || code == kNotifyListConverted;
  if (!fromTarget) return;
  // A combined-variable change needs the drop targets rebuilt before the summary state is read
  // again.
  if (code == kNotifyCombinedChanged) sheet_->dragDropHandler()->ReinitializeDropTargets();
  // Only the panel zone is committed at once; the other zones are committed on Sync or
  // RefreshVariables.
  if (&control == panel_->GetWindow()) panel_->Commit(data_);
  UpdateSummaryState();
}

void CtStackedBarAssignPage::Sync() {
  if (IsInitialised() && data_ != nullptr) {
    axes_->Store(data_);
    for (CtDropZone* z : {segment_.get(), cluster_.get(), panel_.get(), source_.get()}) {
      z->Commit(data_);
    }
    TakeRemembered<CtStackedBarAssignPage>(kRemembered);
    SummaryFunctionId fn = static_cast<SummaryFunctionId>(summaryFunction_);
    // summaryFunction_ keeps its old value when the picker reports no current selection.
    if (picker_.GetCurrentSelection(fn)) summaryFunction_ = fn;
  }
  // Registry data and remembered fields are saved even when the page was never shown.
  if (data_ != nullptr) data_->SaveToRegistry();
  WriteRemembered<CtStackedBarAssignPage>(kRemembered);
}

std::string CtStackedBarAssignPage::ZoneText(CtChartAttribute role, int withType) const {
  std::string text;
  // Returns an empty string for a role with no zone, so callers test for empty to leave out a
  // keyword.
  if (CtDropZone* z = zone(role)) z->GetSyntax(0, text, withType);
  return text;
}

int CtStackedBarAssignPage::Validate() {
  // A page that was never shown passes validation.
  if (!IsInitialised()) return 1;
  if (ZoneText(kAttrY, 0).empty()) {
    ui::MessageBox(this, LoadStr(130), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  }
  if (!picker_.IsValid()) {
    ui::MessageBox(this, LoadStr(131), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  }
  return 1;
}

int CtStackedBarAssignPage::AppendSyntax(std::string& s) {
  // Sync runs first so that the data and remembered fields match the controls before any text is
  // built.
  Sync();
  // "IGRAPH " is always appended, even when the page was never shown and nothing follows it.
  s += "IGRAPH ";
  if (!IsInitialised()) return 1;
  const struct {
    CtChartAttribute role;
    const char* keyword;
  } kAxes[] = {{kAttrX1, " /X = "}, {kAttrY, " /Y = "}, {kAttrX2, " /Z = "}};
  for (const auto& axis : kAxes) {
    if (const std::string text = ZoneText(axis.role, 1); !text.empty()) s += axis.keyword + text;
  }
  s += " /COORDINATE = ";
  s += coordinate_ == kCoordThree      ? "THREE"
       : coordinate_ == kCoordVertical ? "VERTICAL"
                                       : "HORIZONTAL";
  // The single-bar variant adds NORMALIZE, so a vertical one-bar chart ends with "/COORDINATE =
  // VERTICAL NORMALIZE".
  if (!stacked_) s += " NORMALIZE";
  if (const std::string text = ZoneText(kAttrColor, 1); !text.empty()) {
    // segmentBy_ is 1 for the colour radio, giving /COLOR; any other value gives /STYLE.
    s += (segmentBy_ == 1 ? " /COLOR = " : " /STYLE = ") + text;
  }
  panel_->AppendListSyntax(s, " /PANEL ", "", " ");
  return 1;
}

// Cluster text is taken without the type flag, unlike the axis and segment text in AppendSyntax.
int CtStackedBarAssignPage::AppendElementSyntax(std::string& s) {
  s += " /STACKBAR ";
  picker_.GetSyntax(s);
  if (const std::string text = ZoneText(kAttrCluster, 0); !text.empty()) {
    s += " /CLUSTER " + text;
  }
  if (data_ != nullptr) data_->AppendCombineSyntax(s);
  return 1;
}

// [SECTION] Options page

namespace {
// The radio order matches kEffects in AppendSyntax: index 0 is NONE, 1 is DROPSHADOW and 2 is
// THREE.
constexpr int kEffectRadios[] = {kIdcStEffectNone, kIdcStEffectShadow, kIdcStEffectThree};
constexpr int kShapeRadios[] = {kIdcStShapeRound, kIdcStShapeRect};  // index 1: rectangular
}  // namespace

// clang-format off
const Remembered<CtStackedBarOptionsPage> CtStackedBarOptionsPage::kRemembered[] = {
    RememberLong("Category", &CtStackedBarOptionsPage::segCategory_, 0).Check(kIdcStSegCategory),
    RememberLong("Percent", &CtStackedBarOptionsPage::segPercent_, 0).Check(kIdcStSegPercent),
    RememberLong("Count", &CtStackedBarOptionsPage::segCount_, 0).Check(kIdcStSegCount),
    RememberLong("Swatch", &CtStackedBarOptionsPage::segSwatch_, 0).Check(kIdcStSegSwatch),
    RememberLong("Bar Category", &CtStackedBarOptionsPage::barCategory_, 1).Check(kIdcStBarCategory),
    RememberLong("Bar Percent", &CtStackedBarOptionsPage::barPercent_, 0).Check(kIdcStBarPercent),
    RememberLong("Bar Count", &CtStackedBarOptionsPage::barCount_, 0).Check(kIdcStBarCount),
    RememberLong("Effects", &CtStackedBarOptionsPage::effect_, 0).Radios(kEffectRadios),
    RememberLong("Key", &CtStackedBarOptionsPage::showKey_, 0).Check(kIdcStShowKey),
    RememberLong("Shape", &CtStackedBarOptionsPage::barShape_, 1).Radios(kShapeRadios),
    RememberLong("Collapse", &CtStackedBarOptionsPage::collapse_, 0).Check(kIdcStCollapse),
    RememberLong("Collapse Value", &CtStackedBarOptionsPage::collapsePercent_, 5),
    RememberText("Collapse String", &CtStackedBarOptionsPage::collapseLabel_, "Other").Edit(kIdcStCollapseLabel),
    RememberLong("Hide", &CtStackedBarOptionsPage::hideEmpty_, 0).Check(kIdcStHideEmpty),
};
// clang-format on

CtStackedBarOptionsPage::CtStackedBarOptionsPage(CtStackedBarCreateDialog* sheet)
    : CtCreatePage(&kStackedOptionsPage), sheet_(sheet), collapseLabel_(LoadStr(155)) {}

bool CtStackedBarOptionsPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  auto* spin = Control<ui::Spin>(kIdcStCollapseSpin);
  // The spin and its numeric buddy edit limit the collapse percentage to 0 through 100.
  spin->SetRange(0, 100);
  spin->SetBuddy(Control<ui::Edit>(kIdcStCollapseValue));
  Control<ui::Edit>(kIdcStCollapseValue)->SetNumeric(true);
  Reset();
  return true;
}

void CtStackedBarOptionsPage::Reset() {
  ReadRemembered<CtStackedBarOptionsPage>(kRemembered);
  if (!IsInitialised()) return;
  ShowRemembered<CtStackedBarOptionsPage>(kRemembered);
  // The spin is set here because the collapse value's table entry has no control for
  // ShowRemembered to fill.
  Control<ui::Spin>(kIdcStCollapseSpin)->SetPos(static_cast<int>(collapsePercent_));
  UpdateEnabling();
}

// Effect radios are only usable in 2-D, and the shape radios only in 3-D. The bar label checkboxes
// and the key need a cluster variable. The collapse fields follow the checkbox as shown on screen,
// not collapse_.
void CtStackedBarOptionsPage::UpdateEnabling() {
  const bool threeD = sheet_->ThreeDimensional();
  for (int id : kEffectRadios) GetDlgItem(id)->Enable(!threeD, why::kNotForThreeD);
  for (int id : kShapeRadios) GetDlgItem(id)->Enable(threeD, why::kNeedsThreeD);
  const bool cluster = sheet_->HasCluster();
  for (int id : {kIdcStBarCategory, kIdcStBarPercent, kIdcStBarCount, kIdcStShowKey}) {
    GetDlgItem(id)->Enable(cluster, why::kNeedsCluster);
  }
  const bool collapse = Control<ui::Button>(kIdcStCollapse)->GetCheck() != 0;
  for (int id : {kIdcStCollapseValue, kIdcStCollapseSpin, kIdcStCollapseLabel}) {
    GetDlgItem(id)->Enable(collapse, why::kNeedsCollapse);
  }
}

bool CtStackedBarOptionsPage::OnSetActive() {
  // Re-checks enabling because the assign page may have changed the coordinate system or the
  // cluster while this page was hidden.
  UpdateEnabling();
  return true;
}

void CtStackedBarOptionsPage::OnControlNotify(ui::Window& control, int code) {
  if (control.id() == kIdcStCollapse && code == ui::kNotifyClicked) UpdateEnabling();
}

void CtStackedBarOptionsPage::Sync() {
  if (IsInitialised()) {
    TakeRemembered<CtStackedBarOptionsPage>(kRemembered);
    long value = collapsePercent_;
    // If the edit text does not parse as a number, the previous percentage is kept.
    if (ParseLong(Control<ui::Edit>(kIdcStCollapseValue)->text(), &value)) collapsePercent_ = value;
  } else {
    // The page was never shown, so stored values are re-read, and the write below stores them back
    // unchanged.
    ReadRemembered<CtStackedBarOptionsPage>(kRemembered);
  }
  WriteRemembered<CtStackedBarOptionsPage>(kRemembered);
}

int CtStackedBarOptionsPage::AppendSyntax(std::string& s) {
  Sync();
  // No /EFFECT is written in 3-D, where the effect radios are disabled.
  if (sheet_->ThreeDimensional()) return 1;
  static const char* const kEffects[] = {"NONE", "DROPSHADOW", "THREE"};
  s += " /EFFECT = ";
  if (effect_ >= 0 && effect_ <= 2) s += kEffects[effect_];
  return 1;
}

int CtStackedBarOptionsPage::AppendElementSyntax(std::string& s) {
  Sync();
  // Bar labels need a cluster and at least one flag; barCategory_ and barCount_ set give " OUTSIDE
  // LABEL N".
  if (sheet_->HasCluster() && (barCategory_ || barPercent_ || barCount_)) {
    s += " OUTSIDE";
    if (barCategory_) s += " LABEL";
    if (barPercent_) s += " PCT";
    if (barCount_) s += " N";
  }
  // Segment labels are independent of clustering; segCategory_ and segSwatch_ set give " SLICE =
  // INSIDE LABEL SWATCH".
  if (segCategory_ || segPercent_ || segCount_ || segSwatch_) {
    s += " SLICE = INSIDE ";
    if (segCategory_) s += "LABEL";
    if (segPercent_) s += " PCT";
    if (segCount_) s += " N";
    if (segSwatch_) s += " SWATCH";
  }
  return 1;
}

}  // namespace kestgagv
