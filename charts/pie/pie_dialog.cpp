/*
 * Builds the three kinds of pie chart dialog and turns their pages into command syntax. The sheet
 * picks its assign and options pages by PieType in AddPages. The simple assign page runs fixed
 * steps (create zones, Reset, Sync, AppendSyntax), and the clustered and plotted pages extend
 * those steps through hooks that add a cluster zone and an axis group. Each page keeps its
 * settings in fields tied to stored keys by a Remembered table: Reset reads and shows them, and
 * Sync takes them from the controls and writes them back. The Append methods call Sync first so
 * the syntax matches the controls, and the options pages ask the sheet, and through it the assign
 * page, whether a cluster is set.
 */
#include "charts/pie/pie_dialog.h"

#include "core/summary_tables.h"
#include "host/strings.h"
#include "host/text.h"
#include "platform/controls.h"
#include "platform/prompt.h"
#include "resources/pages.h"
#include "sheet/why_disabled.h"

namespace kestgagv {

// [SECTION] Index
//   The sheet
//   Simple assign page
//   Clustered and plotted assign pages
//   Options pages

using namespace res;

namespace {

// Per-type constants: the settings name handed to CtCreateDialog, the caption string, and the
// string written after VIEWNAME.
struct PieConstants {
  CtPieCreateDialog::PieType type;
  const char* settingsName;
  StrId caption;
  StrId viewName;
};

// clang-format off
constexpr PieConstants kPieConstants[] = {
    {CtPieCreateDialog::kSimple,    "Simple Pie",    123, 304},
    {CtPieCreateDialog::kClustered, "Clustered Pie", 127, 305},
    {CtPieCreateDialog::kPlotted,   "Plotted Pie",   132, 306},
};
// clang-format on

const PieConstants& Constants(CtPieCreateDialog::PieType type) {
  // Looks the type up by match rather than by index, so the table's order need not follow the
  // enum; an unknown type falls back to the simple row.
  for (const PieConstants& c : kPieConstants) {
    if (c.type == type) return c;
  }
  return kPieConstants[0];
}

// Entries of the coordinate drop-down, by meaning.
constexpr long kItem2D = 0, kItem3D = 1, kItemEffect = 2;

bool IsCase(const std::string& syntax) {
  // Case is ignored, so an axis holding "$CASE" counts too.
  return EqualsNoCase(syntax, "$case");
}

}  // namespace

// [SECTION] The sheet

CtPieCreateDialog::CtPieCreateDialog(CtCreateData* data, PieType type)
    : CtCreateDialog(StrId(123).value, data, Constants(type).settingsName), type_(type) {}

CtPieCreateDialog::~CtPieCreateDialog() = default;

bool CtPieCreateDialog::OnInitDialog() {
  CtCreateDialog::OnInitDialog();
  // The base caption is always string 123, the simple caption. Clustered and plotted replace it
  // here, on the sheet and on the procedure dialog when there is one.
  if (type_ != kSimple) {
    const std::string caption = LoadStr(Constants(type_).caption);
    SetText(caption);
    if (procedureDialog() != nullptr) procedureDialog()->SetTitle(caption);
  }
  return true;
}

void CtPieCreateDialog::AddPages() {
  const int view = Constants(type_).viewName.value;
  // Pages are added in the order assign, options, titles, look. Clustered and plotted share
  // CtClusteredPieOptionsPage and differ only in the assign page.
  switch (type_) {
    case kSimple:
      assign_ = AddPage(std::make_unique<CtSimplePieAssignPage>(chartData(), this, view));
      options_ = AddPage(std::make_unique<CtPieOptionsPage>(this));
      break;
    case kClustered:
      assign_ = AddPage(std::make_unique<CtClusteredPieAssignPage>(chartData(), this, view));
      options_ = AddPage(std::make_unique<CtClusteredPieOptionsPage>(this));
      break;
    case kPlotted:
      assign_ = AddPage(std::make_unique<CtPlottedPieAssignPage>(chartData(), this, view));
      options_ = AddPage(std::make_unique<CtClusteredPieOptionsPage>(this));
      break;
  }
  titles_ = AddPage(std::make_unique<CtCreateTitlesPage>());
  look_ = AddPage(std::make_unique<CtCreateChartLookPage>(chartData()));
}

void CtPieCreateDialog::OnDictionaryChanged() {
  // Relies on AddPages having run, since assign_ is not checked here.
  assign_->RefreshVariables();
}

bool CtPieCreateDialog::HasCluster() const {
  // Null-checked so an options page can ask before the pages exist. The simple page answers true;
  // the clustered and plotted pages answer true only when their cluster zone holds a variable.
  return assign_ != nullptr && assign_->HasCluster();
}

bool CtPieCreateDialog::IsThreeD() const {
  return assign_ != nullptr && assign_->IsThreeD();
}

// [SECTION] Simple assign page

namespace {
constexpr int kSliceRadios[] = {kIdcPieStyle, kIdcPieColor};  // index 1: written as colour
}  // namespace

// "Sum Func" is shown by the picker; "Effects" is written only, from the drop-down.
// clang-format off
const Remembered<CtSimplePieAssignPage> CtSimplePieAssignPage::kRemembered[] = {
    RememberLong("Slice", &CtSimplePieAssignPage::sliceAsColor_, 1).Radios(kSliceRadios),
    RememberLong("Sum Func", &CtSimplePieAssignPage::summaryFunction_, kSumSum),
    RememberFloat("Func Value", &CtSimplePieAssignPage::funcValue1_, 0.0),
    RememberFloat("Func Value2", &CtSimplePieAssignPage::funcValue2_, 0.0),
    RememberLong("Display Key", &CtSimplePieAssignPage::displayKey_, 1).Check(kIdcPieDisplayKey),
};
// clang-format on

CtSimplePieAssignPage::CtSimplePieAssignPage(CtCreateData* data, CtPieCreateDialog* sheet,
                                             int viewNameId)
    : CtCreatePage(&kPieAssignPage),
      data_(data),
      sheet_(sheet),
      viewNameId_(viewNameId),
      picker_(2) {
  picker_.SetTable(kSumTableSliceSums);
}

CtSimplePieAssignPage::~CtSimplePieAssignPage() = default;

CtDropZone* CtSimplePieAssignPage::zone(CtChartAttribute role) const {
  switch (role) {
    case kAttrNone:
      return source_.get();
    case kAttrColor:
      return slice_.get();
    case kAttrSummary:
      return summary_.get();
    case kAttrPanel:
      return panel_.get();
    // Any role this page has no zone for gives null, which OnInitDialog uses to hide the controls
    // the page lacks.
    default:
      return nullptr;
  }
}

bool CtSimplePieAssignPage::IsThreeD() const {
  return EffectChosen();
}

bool CtSimplePieAssignPage::EffectChosen() const {
  return DropDownEntry() == kItemEffect;
}

int CtSimplePieAssignPage::DropDownEntry() const {
  // Before the controls exist, the entry is derived from the data's effect, so it is never kItem3D
  // there; a data effect of kEffectThree gives kItemEffect. Once the controls exist, the entry is
  // the item data of the selection, and no selection reads as 2D.
  if (!IsInitialised()) return data_ && data_->GetEffect() == kEffectThree ? kItemEffect : kItem2D;
  const auto* coord = Control<ui::ComboBox>(kIdcPieCoordinate);
  const int sel = coord->GetCurSel();
  return static_cast<int>(sel >= 0 ? coord->GetItemData(sel) : kItem2D);
}

void CtSimplePieAssignPage::FillDropDown() {
  auto* coord = Control<ui::ComboBox>(kIdcPieCoordinate);
  // Only 2D and the effect entry are added. The item data carries the kItem value, so lookups
  // never depend on position.
  coord->AddString(LoadStr(402), kItem2D, 0);
  coord->AddString(LoadStr(404), kItemEffect, 2);
}

bool CtSimplePieAssignPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  // The drop-down is filled before Reset so that ShowCoordinate can find its entry.
  FillDropDown();
  KestUIDragDropHandler* handler = sheet_->dragDropHandler();
  auto make = [&](CtChartAttribute role, VarType type, int placeholder, int id) {
    return CtDropZone::AtPlaceholder(this, role, type, placeholder, id, handler, data_);
  };
  source_ = make(kAttrNone, kVarAny, kIdcPieSourcePlaceholder, kIdcPieSourceList);
  slice_ = make(kAttrColor, kVarCategorical, kIdcPieSlicePlaceholder, kIdcPieSliceTarget);
  summary_ = make(kAttrSummary, kVarScale, kIdcPieSummaryPlaceholder, kIdcPieSummaryTarget);
  // Only the summary zone accepts builtins, such as the count that Reset puts there.
  summary_->SetBuiltinMask(CtVariableDragDropWnd::kAllBuiltins);
  panel_ = make(kAttrPanel, kVarAny, kIdcPiePanelPlaceholder, kIdcPiePanelTarget);
  picker_.Attach(this, kIdcPieSummary, kSumTableSliceSums, kIdcPieSummaryCover, kIdcPieArg1Label,
                 kIdcPieArg1, kIdcPieArg2Label, kIdcPieArg2);
  // The hook runs once the base zones exist and before Reset, which then populates the derived
  // zones along with them.
  CreateMoreZones();
  // The template serves the three types: what this one lacks is hidden.
  if (zone(kAttrCluster) == nullptr) {
    for (int id : {kIdcPieClusterLabel, kIdcPieClusterPlaceholder}) GetDlgItem(id)->Show(false);
  }
  if (!ShowsAxes()) {
    for (int id : {kIdcAxisFrame, kIdcAxisX1, kIdcAxisY, kIdcAxisX2}) GetDlgItem(id)->Show(false);
  }
  // Reset runs last, once every zone and the picker are attached.
  Reset();
  return true;
}

void CtSimplePieAssignPage::ShowCoordinate() {
  auto* coord = Control<ui::ComboBox>(kIdcPieCoordinate);
  const bool effect = data_ != nullptr && data_->GetEffect() == kEffectThree;
  coord->SetCurSel(coord->FindItemData(effect ? kItemEffect : kItem2D));
}

void CtSimplePieAssignPage::Reset() {
  // Remembered values are read even before the controls exist, so Sync and the Append methods
  // still work for a page that was never shown.
  ReadRemembered<CtSimplePieAssignPage>(kRemembered);
  if (data_ != nullptr) {
    data_->LoadFromRegistry();
    // The slices always summarise something: "$count" when nothing else.
    if (data_->GetVariable(kAttrSummary) == nullptr) {
      VarList count;
      CtGraphData::GetBuiltins(2, count);
      data_->SetVariable(*count.First(), kAttrSummary);
    }
  }
  // From here on controls are touched, so a page not yet shown stops after the data is loaded.
  if (!IsInitialised()) return;
  // ShowCoordinate runs before PopulateMore because the plotted page caches the effect there, and
  // its axis group reloads with that effect.
  ShowCoordinate();
  for (CtDropZone* z : {source_.get(), slice_.get(), summary_.get(), panel_.get()}) {
    z->Populate(data_);
  }
  PopulateMore();
  ShowRemembered<CtSimplePieAssignPage>(kRemembered);
  // The picker is covered first; UpdateSummaryState then uncovers it only for a scale summary
  // variable.
  picker_.CoverSummaryCtrls(LoadStr(125));
  picker_.ShowChoice(summaryFunction_, funcValue1_, funcValue2_);
  if (const VarSpec* v = summary_->GetTextWindow()->GetVarSpec()) {
    picker_.SetFormatCode(v->GetFormat().Packed());
  }
  UpdateSummaryState();
}

void CtSimplePieAssignPage::UpdateSummaryState() {
  if (!IsInitialised()) return;
  auto* group = GetDlgItem(kIdcPieSummaryGroup);
  const VarSpec* v = summary_->GetTextWindow()->GetVarSpec();
  const std::string text = summary_->GetTextWindow()->GetText();
  // The cases are tried in order. An axis showing the case number wins whenever a summary variable
  // is set. With no variable, or with a builtin, the group gets the plain label and the picker
  // stays covered; a builtin's cover shows its own name. Only a scale variable uncovers the picker
  // and passes its format, and any other type stays covered.
  if (AxisShowsCase() && v != nullptr) {
    picker_.CoverSummaryCtrls(LoadStr(143));
    group->SetText(KestLoadString(124, {std::string_view(text)}));
  } else if (v == nullptr) {
    picker_.CoverSummaryCtrls(LoadStr(125));
    group->SetText(LoadStr(126));
  } else if (v->GetType() == kVarBuiltin) {
    picker_.CoverSummaryCtrls(text);
    group->SetText(LoadStr(126));
  } else {
    group->SetText(KestLoadString(124, {std::string_view(text)}));
    if (v->GetType() == kVarScale) {
      picker_.UncoverSummaryCtrls();
      picker_.SetFormatCode(v->GetFormat().Packed());
    } else {
      picker_.CoverSummaryCtrls(LoadStr(140));
    }
  }
}

void CtSimplePieAssignPage::RefreshVariables() {
  if (data_ == nullptr) return;
  if (IsInitialised()) {
    // The zones are committed before Refresh so that the variables dropped so far are in the data
    // when it is refreshed and populated back. The source list is only repopulated, never
    // committed.
    for (CtDropZone* z : {slice_.get(), summary_.get(), panel_.get()}) z->Commit(data_);
    CommitMore();
  }
  data_->Refresh();
  if (!IsInitialised()) return;
  for (CtDropZone* z : {slice_.get(), summary_.get(), panel_.get(), source_.get()}) {
    z->Populate(data_);
  }
  PopulateMore();
  UpdateSummaryState();
}

void CtSimplePieAssignPage::OnControlNotify(ui::Window& control, int code) {
  const bool fromTarget = code == ui::kNotifyDropped || code == kNotifyConverted ||
                          code == kNotifyCombinedChanged || code == kNotifyListConverted;
  // Only notifications from drop targets matter; every other code is ignored here.
  if (!fromTarget) return;
  // The handler re-reads its targets after every drop; a combined set changes them besides.
  if (code == kNotifyCombinedChanged) sheet_->dragDropHandler()->ReinitializeDropTargets();
  // The panel zone is committed at once, while the other zones wait for Sync.
  if (&control == panel_->GetWindow()) panel_->Commit(data_);
  UpdateSummaryState();
}

void CtSimplePieAssignPage::Sync() {
  if (IsInitialised() && data_ != nullptr) {
    // The effect is set from the drop-down before the hooks and zones commit. The writes below
    // happen even for a page never shown, and they then carry the values Reset read.
    data_->SetEffect(EffectChosen() ? kEffectThree : kEffectNone);
    CommitMore();
    for (CtDropZone* z : {slice_.get(), summary_.get(), panel_.get(), source_.get()}) {
      z->Commit(data_);
    }
    TakeRemembered<CtSimplePieAssignPage>(kRemembered);
    picker_.TakeChoice(&summaryFunction_, &funcValue1_, &funcValue2_);
  }
  if (data_ != nullptr) data_->SaveToRegistry();
  WriteRemembered<CtSimplePieAssignPage>(kRemembered);
  // EffectChosen reflects the data's effect when the controls do not exist.
  SetRegLong("Effects", EffectChosen() ? 1 : 0);
}

std::string CtSimplePieAssignPage::ZoneText(CtChartAttribute role, int withType) const {
  std::string text;
  if (CtDropZone* z = zone(role)) z->GetSyntax(0, text, withType);
  return text;
}

int CtSimplePieAssignPage::Validate() {
  if (!IsInitialised()) return 1;
  const bool noSlice = slice_->GetVariableCount() == 0;
  // The slice test comes first, so with both zones empty the slice message is shown. A page never
  // shown passes, and 0 is returned after any warning.
  if (noSlice || summary_->GetVariableCount() == 0) {
    ui::MessageBox(this, LoadStr(noSlice ? StrId(135) : StrId(141)), LoadStr(134),
                   ui::kMbOk | ui::kMbIconWarning);
    return 0;
  }
  if (!picker_.IsValid()) {
    ui::MessageBox(this, LoadStr(137), LoadStr(136), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  }
  return 1;
}

int CtSimplePieAssignPage::AppendSyntax(std::string& s) {
  // Sync runs first so the fields and data match the controls. A page never shown emits only the
  // VIEWNAME part.
  Sync();
  s += "IGRAPH /VIEWNAME=";
  AppendSyntaxText(s, LoadStrById(viewNameId_));
  if (!IsInitialised()) return 1;
  if (const std::string text = ZoneText(kAttrSummary, 0); !text.empty()) {
    s += " /SUMMARYVAR = " + text;
  }
  // For example, with region in the slice zone, sliceAsColor_ 1 gives " /COLOR = region TYPE =
  // CATEGORICAL" and 0 gives " /STYLE = region".
  if (sliceAsColor_ == 1) {
    s += " /COLOR = " + ZoneText(kAttrColor, 0) + " TYPE = CATEGORICAL";
  } else {
    s += " /STYLE = " + ZoneText(kAttrColor, 0);
  }
  panel_->AppendListSyntax(s, " /PANEL ", "", " ");
  // IsThreeD and EffectChosen differ only on the plotted page: its plain 3D entry emits " /EFFECT
  // = NONE" and its effect entry " /EFFECT = THREE". The simple page, whenever it emits the
  // effect, always writes THREE.
  if (IsThreeD()) {
    s += " /EFFECT = ";
    s += EffectChosen() ? "THREE" : "NONE";
  }
  if (data_ != nullptr) data_->AppendCombineSyntax(s);
  AppendMore(s);
  return 1;
}

int CtSimplePieAssignPage::AppendElementSyntax(std::string& s) {
  s += " /PIE ";
  const bool key =
      IsInitialised() ? Control<ui::Button>(kIdcPieDisplayKey)->GetCheck() != 0 : displayKey_ != 0;
  s += key ? " KEY = ON" : " KEY = OFF";
  picker_.GetSyntax(s);
  return 1;
}

// [SECTION] Clustered and plotted assign pages

bool CtClusteredPieAssignPage::HasCluster() const {
  // At least one cluster variable is needed, and the same test enables the cluster labels on the
  // options page.
  return cluster_ != nullptr && cluster_->GetVariableCount() > 0;
}

CtDropZone* CtClusteredPieAssignPage::zone(CtChartAttribute role) const {
  if (role == kAttrCluster) return cluster_.get();
  return CtSimplePieAssignPage::zone(role);
}

void CtClusteredPieAssignPage::CreateMoreZones() {
  // Creating the zone makes zone(kAttrCluster) non-null, so OnInitDialog leaves the cluster
  // controls visible.
  cluster_ =
      CtDropZone::AtPlaceholder(this, kAttrCluster, kVarCategorical, kIdcPieClusterPlaceholder,
                                kIdcPieClusterTarget, sheet_->dragDropHandler(), data_);
}

void CtClusteredPieAssignPage::PopulateMore() {
  cluster_->Populate(data_);
}

void CtClusteredPieAssignPage::CommitMore() {
  cluster_->Commit(data_);
}

void CtClusteredPieAssignPage::AppendMore(std::string& s) {
  if (const std::string text = ZoneText(kAttrCluster, 0); !text.empty()) {
    s += " /CLUSTER = " + text;
  }
}

CtDropZone* CtPlottedPieAssignPage::zone(CtChartAttribute role) const {
  if (role == kAttrX1 || role == kAttrY || role == kAttrX2) {
    // Axis roles go to the axis group, which is null until CreateMoreZones has made it.
    return axes_ ? axes_->GetZone(role) : nullptr;
  }
  return CtClusteredPieAssignPage::zone(role);
}

void CtPlottedPieAssignPage::FillDropDown() {
  auto* coord = Control<ui::ComboBox>(kIdcPieCoordinate);
  coord->AddString(LoadStr(402), kItem2D, 0);
  // This adds the plain 3D entry that the simple page lacks.
  coord->AddString(LoadStr(403), kItem3D, 1);
  coord->AddString(LoadStr(404), kItemEffect, 2);
}

bool CtPlottedPieAssignPage::EffectChosen() const {
  return DropDownEntry() == kItemEffect;
}

void CtPlottedPieAssignPage::CreateMoreZones() {
  CtClusteredPieAssignPage::CreateMoreZones();
  axes_ = std::make_unique<CtAxisGroup>(0);
}

void CtPlottedPieAssignPage::ShowCoordinate() {
  coordinate_ = data_ ? data_->GetCoordinateSystem() : kCoordVertical;
  effect_ = data_ ? data_->GetEffect() : kEffectNone;
  auto* coord = Control<ui::ComboBox>(kIdcPieCoordinate);
  // The values are cached for PopulateMore and AppendMore. Coordinate kCoordThree with kEffectNone
  // selects kItem3D, and any coordinate other than three selects 2D whatever the effect.
  const long item = coordinate_ != kCoordThree ? kItem2D
                    : effect_ == kEffectThree  ? kItemEffect
                                               : kItem3D;
  coord->SetCurSel(coord->FindItemData(item));
}

void CtPlottedPieAssignPage::PopulateMore() {
  CtClusteredPieAssignPage::PopulateMore();
  // effect_ is the value ShowCoordinate has just cached during Reset.
  axes_->Reload(this, kIdcAxisFrame, sheet_->dragDropHandler(), data_, source_->GetListBox(),
                effect_);
}

void CtPlottedPieAssignPage::CommitMore() {
  // The axes are stored before the cluster zone commits.
  axes_->Store(data_);
  CtClusteredPieAssignPage::CommitMore();
}

bool CtPlottedPieAssignPage::AxisShowsCase() const {
  for (CtChartAttribute role : {kAttrX1, kAttrY, kAttrX2}) {
    // The axis zones are checked by their text without type, and any one equal to "$case" is
    // enough.
    if (IsCase(ZoneText(role, 0))) return true;
  }
  return false;
}

void CtPlottedPieAssignPage::OnControlNotify(ui::Window& control, int code) {
  if (control.id() == kIdcPieCoordinate && code == ui::kNotifySelChange) {
    const int item = DropDownEntry();
    // 2D maps to vertical and both other entries map to three, but only the effect entry sets
    // kEffectThree. The axis group is laid out again for the new coordinate, and the base drop
    // handling is skipped for this control.
    coordinate_ = item == kItem2D ? kCoordVertical : kCoordThree;
    effect_ = item == kItemEffect ? kEffectThree : kEffectNone;
    axes_->Layout(coordinate_, this, kIdcAxisFrame, sheet_->dragDropHandler(), data_,
                  source_->GetListBox(), effect_);
    UpdateSummaryState();
    return;
  }
  CtClusteredPieAssignPage::OnControlNotify(control, code);
}

void CtPlottedPieAssignPage::AppendMore(std::string& s) {
  CtClusteredPieAssignPage::AppendMore(s);
  // Axes are written with their types (withType 1) in the order X1, Y, X2. COORDINATE is always
  // appended, and it is THREE for both the 3D and effect entries.
  const std::string y = ZoneText(kAttrY, 1);
  const std::string x1 = ZoneText(kAttrX1, 1);
  const std::string x2 = ZoneText(kAttrX2, 1);
  if (!x1.empty()) s += " /X1 = " + x1;
  if (!y.empty()) s += " /Y = " + y;
  if (!x2.empty()) s += " /X2 = " + x2;
  s += " /COORDINATE = ";
  s += coordinate_ == kCoordThree ? "THREE" : "VERTICAL";
}

// [SECTION] Options pages

namespace {
// The radio index is what gets stored, so direction_ 1 means clockwise.
constexpr int kDirectionRadios[] = {kIdcPieCounterClockwise, kIdcPieClockwise};  // index: CW
constexpr int kStartRadios[] = {kIdcPieStart12, kIdcPieStart3, kIdcPieStart6, kIdcPieStart9};
// This runs parallel to kStartRadios, so start_ picks both the radio and the angle text; start_ 1,
// the kIdcPieStart3 radio, emits "START 0".
constexpr const char* kStartTexts[] = {"90", "0", "270", "180"};

struct ComboRow {
  StrId text;
  long value;
};
// The row values are what location_ holds, and the AppendElementSyntax methods map them to
// keywords.
constexpr ComboRow kSliceLocations[] = {{208, 0}, {209, 1}, {210, 2}, {211, 3}};
constexpr ComboRow kClusterLocations[] = {{212, 0}, {213, 1}, {214, 2}, {215, 3}};

template <std::size_t N>
void FillLocations(ui::ComboBox* combo, const ComboRow (&rows)[N], long current) {
  combo->ResetContent();
  for (const ComboRow& row : rows) combo->AddString(LoadStr(row.text), row.value);
  // The rows are rebuilt on each Reset, and the selection is found by item data, not by position.
  combo->SetCurSel(combo->FindItemData(current));
}

long SelectedData(const ui::ComboBox* combo, long fallback) {
  const int sel = combo->GetCurSel();
  // With nothing selected the current value is returned, so location_ stays as it was.
  return sel >= 0 ? combo->GetItemData(sel) : fallback;
}
}  // namespace

// clang-format off
const Remembered<CtPieOptionsPage> CtPieOptionsPage::kRemembered[] = {
    RememberLong("Category", &CtPieOptionsPage::category_, 0).Check(kIdcPieLabelCategory),
    RememberLong("Percent", &CtPieOptionsPage::percent_, 0).Check(kIdcPieLabelPercent),
    RememberLong("Cases", &CtPieOptionsPage::count_, 0).Check(kIdcPieLabelCount),
    RememberLong("Value", &CtPieOptionsPage::value_, 0).Check(kIdcPieLabelValue),
    RememberLong(" Direction", &CtPieOptionsPage::direction_, 1).Radios(kDirectionRadios),
    RememberLong("Angle", &CtPieOptionsPage::start_, 0).Radios(kStartRadios),
    RememberLong("Location", &CtPieOptionsPage::location_, 1),
};
// clang-format on

CtPieOptionsPage::CtPieOptionsPage(CtPieCreateDialog* sheet, const ui::PageTemplate* t)
    : CtCreatePage(t != nullptr ? t : &kPieOptionsPage), sheet_(sheet) {}

bool CtPieOptionsPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  Control<ui::Button>(kIdcPieClockwise)->SetPicture({216, 216});
  Control<ui::Button>(kIdcPieCounterClockwise)->SetPicture({217, 217});
  // These run parallel to kStartRadios.
  const int pictures[] = {218, 219, 220, 221};
  for (int i = 0; i < 4; ++i)
    Control<ui::Button>(kStartRadios[i])->SetPicture({pictures[i], pictures[i]});
  Reset();
  return true;
}

void CtPieOptionsPage::Reset() {
  ReadRemembered<CtPieOptionsPage>(kRemembered);
  if (!IsInitialised()) return;
  ShowRemembered<CtPieOptionsPage>(kRemembered);
  // "Location" has no control in the Remembered table, so its combo is filled here and read back
  // in Sync.
  FillLocations(Control<ui::ComboBox>(kIdcPieLocation), kSliceLocations, location_);
  UpdateSliceEnabling();
}

// The checkboxes are read rather than the fields, so the result follows clicks not yet synced. The
// location controls are enabled only while at least one slice label is checked.
void CtPieOptionsPage::UpdateSliceEnabling() {
  bool any = false;
  for (int id : {kIdcPieLabelCategory, kIdcPieLabelValue, kIdcPieLabelPercent, kIdcPieLabelCount}) {
    any = any || Control<ui::Button>(id)->GetCheck() != 0;
  }
  for (int id : {kIdcPieLocationLabel, kIdcPieLocation}) {
    GetDlgItem(id)->Enable(any, why::kNeedsSliceLabel);
  }
}

void CtPieOptionsPage::OnControlNotify(ui::Window& control, int code) {
  if (code != ui::kNotifyClicked) return;
  switch (control.id()) {
    case kIdcPieLabelCategory:
    case kIdcPieLabelValue:
    case kIdcPieLabelPercent:
    case kIdcPieLabelCount:
      UpdateSliceEnabling();
      break;
    default:
      break;
  }
}

void CtPieOptionsPage::Sync() {
  // A shown page takes its values from the controls. An unshown page re-reads the stored values,
  // so writing them back leaves them unchanged.
  if (IsInitialised()) {
    TakeRemembered<CtPieOptionsPage>(kRemembered);
    location_ = SelectedData(Control<ui::ComboBox>(kIdcPieLocation), location_);
  } else {
    ReadRemembered<CtPieOptionsPage>(kRemembered);
  }
  WriteRemembered<CtPieOptionsPage>(kRemembered);
}

int CtPieOptionsPage::AppendElementSyntax(std::string& s) {
  Sync();
  s += " START ";
  // For example, start_ 0, direction_ 1, and category_ and percent_ on at location_ 0 give " START
  // 90 CW SLICE = INSIDE LABEL PCT". An out-of-range start_ leaves START bare, and a direction_
  // other than 0 or 1 adds no direction.
  if (start_ >= 0 && start_ <= 3) s += kStartTexts[start_];
  s += direction_ == 1 ? " CW" : direction_ == 0 ? " CCW" : "";
  if (category_ || value_ || percent_ || count_) {
    s += " SLICE = ";
    // location_ 1, or any value outside 0 to 3, falls through to OUTSIDE.
    s += location_ == 0   ? "INSIDE "
         : location_ == 3 ? "NUMIN "
         : location_ == 2 ? "TEXTIN "
                          : "OUTSIDE ";
    if (category_) s += "LABEL";
    if (percent_) s += " PCT";
    if (value_) s += " VAL";
    if (count_) s += " N";
  }
  return 1;
}

// clang-format off
const Remembered<CtClusteredPieOptionsPage> CtClusteredPieOptionsPage::kRemembered[] = {
    RememberLong("Pie Label", &CtClusteredPieOptionsPage::category_, 1).Check(kIdcPieClusterCategory),
    RememberLong("Pie Cases", &CtClusteredPieOptionsPage::count_, 0).Check(kIdcPieClusterCount),
    RememberLong("Pie Percent", &CtClusteredPieOptionsPage::percent_, 0).Check(kIdcPieClusterPercent),
    RememberLong("Pie Value", &CtClusteredPieOptionsPage::value_, 0).Check(kIdcPieClusterValue),
    RememberLong("Cluster Location", &CtClusteredPieOptionsPage::location_, 1),
};
// clang-format on

CtClusteredPieOptionsPage::CtClusteredPieOptionsPage(CtPieCreateDialog* sheet)
    : CtPieOptionsPage(sheet, &kClusteredPieOptionsPage) {}

bool CtClusteredPieOptionsPage::OnInitDialog() {
  return CtPieOptionsPage::OnInitDialog();
}

void CtClusteredPieOptionsPage::Reset() {
  // This page's fields are read before the base Reset. The cluster label controls start disabled,
  // and OnSetActive enables them once the sheet reports a cluster.
  ReadRemembered<CtClusteredPieOptionsPage>(kRemembered);
  CtPieOptionsPage::Reset();
  if (!IsInitialised()) return;
  ShowRemembered<CtClusteredPieOptionsPage>(kRemembered);
  for (int id : {kIdcPieClusterLabelGroup, kIdcPieClusterCategory, kIdcPieClusterValue,
                 kIdcPieClusterCount, kIdcPieClusterPercent}) {
    GetDlgItem(id)->Enable(false, why::kNeedsCluster);
  }
  FillLocations(Control<ui::ComboBox>(kIdcPieClusterLocation), kClusterLocations, location_);
}

bool CtClusteredPieOptionsPage::OnSetActive() {
  // This runs each time the page becomes active, so a cluster added on the assign page takes
  // effect here.
  UpdateClusterEnabling();
  return true;
}

void CtClusteredPieOptionsPage::UpdateClusterEnabling() {
  const bool cluster = sheet_->HasCluster();
  for (int id : {kIdcPieClusterLabelGroup, kIdcPieClusterCategory, kIdcPieClusterValue,
                 kIdcPieClusterCount, kIdcPieClusterPercent}) {
    GetDlgItem(id)->Enable(cluster, why::kNeedsCluster);
  }
  bool any = false;
  for (int id :
       {kIdcPieClusterCategory, kIdcPieClusterValue, kIdcPieClusterCount, kIdcPieClusterPercent}) {
    any = any || Control<ui::Button>(id)->GetCheck() != 0;
  }
  for (int id : {kIdcPieClusterLocationLabel, kIdcPieClusterLocation}) {
    // With a cluster set but no label checked, the location is disabled with the slice-label
    // reason. With no cluster, it is disabled with the cluster reason whatever is checked.
    GetDlgItem(id)->Enable(cluster && any, cluster ? why::kNeedsSliceLabel : why::kNeedsCluster);
  }
}

void CtClusteredPieOptionsPage::OnControlNotify(ui::Window& control, int code) {
  // The base runs first so that slice-label clicks still update the slice location controls.
  CtPieOptionsPage::OnControlNotify(control, code);
  if (code != ui::kNotifyClicked) return;
  switch (control.id()) {
    case kIdcPieClusterCategory:
    case kIdcPieClusterValue:
    case kIdcPieClusterCount:
    case kIdcPieClusterPercent:
      UpdateClusterEnabling();
      break;
    default:
      break;
  }
}

void CtClusteredPieOptionsPage::Sync() {
  // The base settings are synced and written before this page's own settings.
  CtPieOptionsPage::Sync();
  if (IsInitialised()) {
    TakeRemembered<CtClusteredPieOptionsPage>(kRemembered);
    location_ = SelectedData(Control<ui::ComboBox>(kIdcPieClusterLocation), location_);
  } else {
    ReadRemembered<CtClusteredPieOptionsPage>(kRemembered);
  }
  WriteRemembered<CtClusteredPieOptionsPage>(kRemembered);
}

int CtClusteredPieOptionsPage::AppendElementSyntax(std::string& s) {
  CtPieOptionsPage::AppendElementSyntax(s);
  // The base call has already synced the slice fields, and this Sync syncs them again along with
  // the cluster fields. Cluster labels are emitted only with a cluster and at least one label
  // checked; location_ 0, or any value outside 1 to 3, gives URIGHT.
  Sync();
  if (!sheet_->HasCluster() || !(category_ || count_ || percent_ || value_)) return 1;
  s += " CLUSTER = ";
  s += location_ == 1   ? "ULEFT "
       : location_ == 2 ? "LRIGHT "
       : location_ == 3 ? "LLEFT "
                        : "URIGHT ";
  if (category_) s += "LABEL";
  if (percent_) s += " PCT";
  if (value_) s += " VAL";
  if (count_) s += " N";
  return 1;
}

}  // namespace kestgagv
