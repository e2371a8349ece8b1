/*
 * Builds the chart-creation sheet for the bar, dot, line, drop-line, ribbon and area types, and
 * the page where the user assigns variables to chart roles. The sheet picks its pages from a
 * per-type constants table and passes a registered "new Y variable" message from the assign page
 * on to its options and error-bars pages. The assign page places drop zones on dialog placeholders
 * and lays out axis zones from the coordinate drop-down. It keeps the summary and cluster controls
 * in line with the chosen Y, colour and style variables, and keeps its settings through
 * registry-backed remembered fields. Sync pulls control state into the page and the chart data;
 * both syntax builders call it before they write any IGRAPH text.
 */
#include "charts/bar/bar_dialog.h"

#include "charts/bar/option_pages.h"
#include "core/summary_tables.h"
#include "host/strings.h"
#include "host/text.h"
#include "platform/desktop.h"
#include "platform/prompt.h"
#include "resources/pages.h"
#include "sheet/why_disabled.h"

namespace kestgagv {

// [SECTION] Index
//   Per-type constants
//   The sheet
//   Assign page: set-up and reset
//   Assign page: summary and cluster states
//   Assign page: notifications
//   Assign page: sync, validation, syntax

// [SECTION] Per-type constants

namespace {

using namespace res;
using Type = CtBarChartCreateDialog::ChartType;

// Everything that differs between the sheet's chart types, one row a type in enum order.
struct TypeConstants {
  // Constants matches rows on this field rather than by position, so the order of the rows does
  // not affect lookup.
  Type type;
  StrId caption;
  StrId viewName;
  const char* settingsName;  // joined to the sheet's settings key
  const char* element;       // the element subcommand of the second pass
  StrId summaryTitle;        // the summary group's title, plain and naming the Y variable
  StrId summaryTitleWithY;
  // Bar also holds 0 here, but AddOptionPage handles kBar before it reads this field, and the area
  // sheet supplies its own options page.
  int optionsTitle;  // the dot-line options page's title; 0: the type has another or none
};

// clang-format off
constexpr TypeConstants kTypeConstants[] = {
    {Type::kBar,      200, 300, "Bar",       " /BAR",  226, 227, 0},
    {Type::kDot,      201, 313, "Dot",       " /LINE", 228, 229, StrId(205).value},
    {Type::kLine,     202, 314, "Line",      " /LINE", 228, 229, StrId(205).value},
    {Type::kDropLine, 203, 315, "Drop-Line", " /LINE", 228, 229, StrId(206).value},
    {Type::kRibbon,   204, 316, "Ribbon",    " /LINE", 230, 231, StrId(207).value},
    {Type::kArea,     234, 312, "Area",      " /AREA", 232, 233, 0},
};
// clang-format on

const TypeConstants& Constants(Type type) {
  // This is a linear search. A type with no row falls back to the first row, which is the bar
  // constants, rather than failing.
  for (const TypeConstants& c : kTypeConstants) {
    if (c.type == type) return c;
  }
  return kTypeConstants[0];
}

// The summary group's title: plain, or naming the Y variable.
std::string SummaryTitle(Type type, const std::string* yText) {
  const TypeConstants& c = Constants(type);
  // A non-null yText puts the Y variable's name into the WithY string; null picks the plain title.
  return yText ? KestLoadString(c.summaryTitleWithY, {std::string_view(*yText)})
               : LoadStr(c.summaryTitle);
}

// Coordinate drop-down items, by meaning.
enum CoordinateItem { kItem2D = 0, kItem3D = 1, kItemEffect = 2 };

// The match ignores case, so "$CASE" also counts. A null spec is never the case variable.
bool IsCase(const VarSpec* v) {
  return v != nullptr && EqualsNoCase(v->Name().str(), "$case");
}

}  // namespace

// This reads only its argument, so the constructor can pass the settings key to the base class
// before type_ is set.
const char* CtBarChartCreateDialog::SettingsName(ChartType type) {
  return Constants(type).settingsName;
}

// [SECTION] The sheet

CtBarChartCreateDialog::CtBarChartCreateDialog(CtCreateData* data, ChartType type)
    : CtCreateDialog(Constants(type).caption.value, data, SettingsName(type)),
      type_(type),
      newRangeMessage_(ui::RegisterWindowMessage("WM_NEWRANGE_VARIABLE")) {}

CtBarChartCreateDialog::~CtBarChartCreateDialog() = default;

// Types other than bar use the dot-line page titled from the table. A title of 0 gives no page, so
// options_ may end up null.
CtCreatePage* CtBarChartCreateDialog::AddOptionPage() {
  if (type_ == kBar) return AddPage(std::make_unique<CtBarChartBarOptionsPage>(this));
  const int title = Constants(type_).optionsTitle;
  if (title == 0) return nullptr;
  return AddPage(std::make_unique<CtDotLineChartOptionsPage>(type_, this, title));
}

// The pages are added in this order: assign, options, error bars (skipped for area), titles and
// look. The sheet keeps assign_ so that dictionary changes and the getters below can reach the
// assign page.
void CtBarChartCreateDialog::AddPages() {
  assign_ = AddPage(std::make_unique<CtBarChartAssignVarPage>(type_, chartData(), this));
  options_ = AddOptionPage();
  if (type_ != kArea) errorBars_ = AddPage(std::make_unique<CtBarChartErrorBarsPage>(this));
  titles_ = AddPage(std::make_unique<CtCreateTitlesPage>());
  look_ = AddPage(std::make_unique<CtCreateChartLookPage>(chartData()));
}

void CtBarChartCreateDialog::OnDictionaryChanged() {
  if (assign_ != nullptr) assign_->RefreshVariables();
}

// options_ can be null, and errorBars_ is null for area, so each page is checked before the
// message is passed on. The message is handled here and never reaches the base class. The
// static_cast gives the initializer list a single element type.
long CtBarChartCreateDialog::OnMessage(unsigned message, long wparam, long lparam) {
  if (message == newRangeMessage_) {
    // The assign page announces a new Y variable; its other pages hear it.
    for (CtCreatePage* page : {options_, static_cast<CtCreatePage*>(errorBars_)}) {
      if (page != nullptr) page->OnMessage(message, wparam, lparam);
    }
    return 0;
  }
  return CtCreateDialog::OnMessage(message, wparam, lparam);
}

// With no assign page, these getters return fixed defaults: coordinate 0, no effect, kVarAny, a
// default format and the mean.
int CtBarChartCreateDialog::GetCoordinate() const {
  return assign_ ? assign_->coordinate() : 0;
}
bool CtBarChartCreateDialog::IsEffectChosen() const {
  return assign_ && assign_->effectChosen();
}

VarType CtBarChartCreateDialog::GetYType() const {
  const VarSpec* y = assign_ ? assign_->yVariable() : nullptr;
  return y ? y->GetType() : kVarAny;
}

VarFormat CtBarChartCreateDialog::GetYFormat() const {
  const VarSpec* y = assign_ ? assign_->yVariable() : nullptr;
  return y ? y->GetFormat() : VarFormat{};
}

SummaryFunctionId CtBarChartCreateDialog::GetSummaryFunction() const {
  return assign_ ? assign_->summaryFunction() : kSumMean;
}

CtAreaChartCreateDialog::CtAreaChartCreateDialog(CtCreateData* data)
    : CtBarChartCreateDialog(data, kArea) {}

CtCreatePage* CtAreaChartCreateDialog::AddOptionPage() {
  return AddPage(std::make_unique<CtAreaOptionsPage>(this));
}

// [SECTION] Assign page: set-up and reset

CtBarChartAssignVarPage::CtBarChartAssignVarPage(Type type, CtCreateData* data,
                                                 CtBarChartCreateDialog* sheet)
    : CtCreatePage(&kBarAssignPage), type_(type), data_(data), sheet_(sheet), picker_(2) {
  picker_.SetTable(kSumTableFull);
}

CtBarChartAssignVarPage::~CtBarChartAssignVarPage() = default;

// Area uses its own help template; every other type uses the base template.
unsigned CtBarChartAssignVarPage::GetTemplateId() {
  return type_ == Type::kArea ? static_cast<unsigned>(kTemplateAreaAssignHelp)
                              : CtCreatePage::GetTemplateId();
}

// kAttrNone maps to the source variable list. Axis roles fall through to the axis group and give
// null before axes_ exists. size_ is null for the bar family.
CtDropZone* CtBarChartAssignVarPage::zone(CtChartAttribute role) const {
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
    case kAttrCaseLabel:
      return caseLabel_.get();
    default:
      return axes_ ? axes_->GetZone(role) : nullptr;
  }
}

// Each zone is bound to a placeholder control and a target id. Style accepts only categorical
// variables, and size exists only outside the bar family. The axis group's zones are built later,
// by LayOutAxes.
void CtBarChartAssignVarPage::CreateZones() {
  KestUIDragDropHandler* handler = sheet_->dragDropHandler();
  auto make = [&](CtChartAttribute role, VarType type, int placeholder, int id) {
    return CtDropZone::AtPlaceholder(this, role, type, placeholder, id, handler, data_);
  };
  source_ = make(kAttrNone, kVarAny, kIdcSourcePlaceholder, kIdcSourceList);
  color_ = make(kAttrColor, kVarAny, kIdcColorPlaceholder, kIdcColorTarget);
  style_ = make(kAttrStyle, kVarCategorical, kIdcStylePlaceholder, kIdcStyleTarget);
  panel_ = make(kAttrPanel, kVarAny, kIdcPanelPlaceholder, kIdcPanelTarget);
  caseLabel_ = make(kAttrCaseLabel, kVarAny, kIdcCaseLabelPlaceholder, kIdcCaseLabelTarget);
  if (!barFamily()) size_ = make(kAttrSize, kVarAny, kIdcSizePlaceholder, kIdcSizeTarget);
  axes_ = std::make_unique<CtAxisGroup>(0);
}

bool CtBarChartAssignVarPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  auto* coord = Control<ui::ComboBox>(kIdcCoordinate);
  // Ribbon gets no 2D item because Reset always forces it into three dimensions. Item data holds
  // the CoordinateItem value, so later code looks items up by data and not by index.
  if (type_ != Type::kRibbon) coord->AddString("二维坐标", kItem2D);
  coord->AddString("三维坐标", kItem3D);
  coord->AddString("三维效果", kItemEffect);
  picker_.Attach(this, kIdcSummary, kSumTableFull, kIdcSummaryCover, kIdcSummaryArg1Label,
                 kIdcSummaryArg1, kIdcSummaryArg2Label, kIdcSummaryArg2);
  CreateZones();
  Control<ui::Button>(kIdcVertical)->SetPicture({211, 212});
  Control<ui::Button>(kIdcHorizontal)->SetPicture({211, 212});
  if (barFamily()) {
    for (int id : {kIdcColorMode, kIdcStyleMode}) {
      auto* mode = Control<ui::ComboBox>(id);
      // The mode combos depend on these indices: 0 means cluster and 1 means stack, both in Sync
      // and in AppendSyntax.
      mode->AddString("聚类", 0);
      mode->AddString("堆栈", 1);
    }
    for (int id : {kIdcSizeLabel, kIdcSizePlaceholder}) GetDlgItem(id)->Show(false);
  } else {
    for (int id : {kIdcStacked100, kIdcColorMode, kIdcStyleMode}) GetDlgItem(id)->Show(false);
  }
  // Reset runs last because it writes into the controls and zones created above.
  Reset();
  return true;
}

void CtBarChartAssignVarPage::PopulateZones() {
  for (CtDropZone* z :
       {source_.get(), color_.get(), style_.get(), size_.get(), panel_.get(), caseLabel_.get()}) {
    if (z != nullptr) z->Populate(data_);
  }
}

void CtBarChartAssignVarPage::LayOutAxes() {
  auto* coord = Control<ui::ComboBox>(kIdcCoordinate);
  // When nothing is selected, the layout is treated as 2D. Only the effect item passes
  // kEffectThree to the layout.
  const int item =
      coord->GetCurSel() >= 0 ? static_cast<int>(coord->GetItemData(coord->GetCurSel())) : kItem2D;
  axes_->Layout(coordinate_, this, kIdcAxisFrame, sheet_->dragDropHandler(), data_,
                source_->GetListBox(), item == kItemEffect ? kEffectThree : kEffectNone);
  // The axis zones are repopulated after every layout, so they show the data's current axis
  // variables.
  for (CtChartAttribute role : {kAttrX1, kAttrY, kAttrX2}) {
    if (CtDropZone* z = axes_->GetZone(role)) z->Populate(data_);
  }
}

void CtBarChartAssignVarPage::ShowOrientation() {
  // The orientation buttons are hidden in three dimensions and for ribbon. Their check marks
  // always follow coordinate_, even while hidden.
  const bool shown = coordinate_ != kCoordThree && type_ != Type::kRibbon;
  for (int id : {kIdcVertical, kIdcHorizontal}) GetDlgItem(id)->Show(shown);
  Control<ui::Button>(kIdcVertical)->SetCheck(coordinate_ == kCoordVertical ? 1 : 0);
  Control<ui::Button>(kIdcHorizontal)->SetCheck(coordinate_ == kCoordHorizontal ? 1 : 0);
}

namespace {
long OneOrZero(long v) {
  return v ? 1 : 0;
}
long TwoDimensionalAxis(long v) {
  return v == kCoordHorizontal ? kCoordHorizontal : kCoordVertical;
}
long ColorCluster(long v) {
  // The two normalizers lean opposite ways. Colour turns any value other than 1 into 0 (cluster),
  // and style turns any value other than 0 into 1 (stack).
  return v == 1 ? 1 : 0;  // a stored -1 reads as 0
}
long StyleCluster(long v) {
  return v == 0 ? 0 : 1;
}
}  // namespace

// clang-format off
const Remembered<CtBarChartAssignVarPage> CtBarChartAssignVarPage::kRemembered[] = {
    RememberFloat("Func Value", &CtBarChartAssignVarPage::funcValue1_, 0.0),
    RememberFloat("Func Value2", &CtBarChartAssignVarPage::funcValue2_, 0.0),
    RememberLong("2D Axis Type", &CtBarChartAssignVarPage::axisType2D_, 0).Normalize(TwoDimensionalAxis),
    RememberLong("Display Key", &CtBarChartAssignVarPage::displayKey_, 1).Normalize(OneOrZero),
};
// These fields are read and written only when barFamily() holds.
const Remembered<CtBarChartAssignVarPage> CtBarChartAssignVarPage::kBarFamilyRemembered[] = {
    RememberLong("100% Stacked", &CtBarChartAssignVarPage::percentStacked_, 0).Normalize(OneOrZero),
    RememberLong("Color Cluster", &CtBarChartAssignVarPage::colorCluster_, 0).Normalize(ColorCluster),
    RememberLong("Style Cluster", &CtBarChartAssignVarPage::styleCluster_, 1).Normalize(StyleCluster),
};
// clang-format on

void CtBarChartAssignVarPage::Reset() {
  long fn = kSumMean;
  // The stored id is kept only if the picker table has a row for it. Any other id, or a missing
  // value, becomes kSumMean.
  GetRegLong("Sum Func", &fn, kSumMean);
  summaryFunction_ = picker_.Row(static_cast<SummaryFunctionId>(fn))
                         ? static_cast<SummaryFunctionId>(fn)
                         : kSumMean;
  ReadRemembered<CtBarChartAssignVarPage>(kRemembered);

  if (data_ != nullptr) {
    data_->LoadFromRegistry();
    // When no Y is assigned, the first built-in from GetBuiltins is used as the Y variable.
    if (data_->GetVariable(kAttrY) == nullptr) {
      VarList count;
      CtGraphData::GetBuiltins(2, count);
      data_->SetVariable(*count.First(), kAttrY);
    }
  }
  // Before the controls exist, the page stops after loading the data; everything below touches
  // controls.
  if (!IsInitialised()) return;

  // Ribbon is forced to three dimensions and written back to the data. Any system other than
  // vertical, horizontal or three is replaced by the remembered 2D axis type, which the normalizer
  // limits to vertical or horizontal.
  coordinate_ = data_ ? data_->GetCoordinateSystem() : kCoordVertical;
  if (type_ == Type::kRibbon) {
    coordinate_ = kCoordThree;
    if (data_ != nullptr) data_->SetCoordinateSystem(kCoordThree);
  }
  if (coordinate_ != kCoordVertical && coordinate_ != kCoordHorizontal &&
      coordinate_ != kCoordThree) {
    coordinate_ = axisType2D_;
  }
  auto* coord = Control<ui::ComboBox>(kIdcCoordinate);
  // For example, three dimensions with a kEffectThree effect selects the effect item, three
  // dimensions without it selects 3D, and vertical or horizontal selects 2D.
  const int item = coordinate_ != kCoordThree                      ? kItem2D
                   : (data_ && data_->GetEffect() == kEffectThree) ? kItemEffect
                                                                   : kItem3D;
  coord->SetCurSel(coord->FindItemData(item));
  PopulateZones();
  LayOutAxes();
  ShowOrientation();

  // The summary controls start covered, and UpdateSummaryState below decides whether to uncover
  // them. Only as many stored arguments are restored as the function takes.
  picker_.CoverSummaryCtrls(LoadStr(138));
  const int args = picker_.NumberOfArgs(summaryFunction_);
  if (args > 0) picker_.SetSummaryArg(summaryFunction_, 0, KestGRUISummaryArg(funcValue1_));
  if (args > 1) picker_.SetSummaryArg(summaryFunction_, 1, KestGRUISummaryArg(funcValue2_));
  picker_.SetCurrentSelection(summaryFunction_);
  if (const VarSpec* y = yVariable()) picker_.SetFormatCode(y->GetFormat().Packed());
  Control<ui::Button>(kIdcDisplayKey)->SetCheck(displayKey_);

  if (barFamily()) {
    ReadRemembered<CtBarChartAssignVarPage>(kBarFamilyRemembered);
    // The colour mode is copied into savedColorCluster_ so that UpdateClusterState can restore it
    // after the combo has been disabled and cleared.
    savedColorCluster_ = colorCluster_;
    Control<ui::Button>(kIdcStacked100)->SetCheck(percentStacked_);
    Control<ui::ComboBox>(kIdcColorMode)->SetCurSel(colorCluster_);
    Control<ui::ComboBox>(kIdcStyleMode)->SetCurSel(styleCluster_);
  } else if (size_) {
    size_->Populate(data_);
  }
  UpdateSummaryState();
  UpdateClusterState();
}

// When initialised, the current zone contents are committed into data_ before Refresh, so the
// user's assignments survive a dictionary change. After that the zones are repopulated from the
// refreshed data.
void CtBarChartAssignVarPage::RefreshVariables() {
  if (data_ == nullptr) return;
  if (IsInitialised()) {
    for (CtDropZone* z :
         {source_.get(), color_.get(), style_.get(), size_.get(), panel_.get(), caseLabel_.get()}) {
      if (z != nullptr) z->Commit(data_);
    }
    axes_->Store(data_);
  }
  data_->Refresh();
  if (!IsInitialised()) return;
  PopulateZones();
  for (CtChartAttribute role : {kAttrX1, kAttrY, kAttrX2}) {
    if (CtDropZone* z = axes_->GetZone(role)) z->Populate(data_);
  }
  UpdateSummaryState();
  UpdateClusterState();
}

// [SECTION] Assign page: summary and cluster states

bool CtBarChartAssignVarPage::effectChosen() const {
  // Before the combo exists, the answer comes from the data, and it needs both the
  // three-dimensional effect and the three-dimensional coordinate.
  if (!IsInitialised())
    return data_ && data_->GetEffect() == kEffectThree && coordinate_ == kCoordThree;
  const auto* coord = Control<ui::ComboBox>(kIdcCoordinate);
  return coord->GetCurSel() >= 0 && coord->GetItemData(coord->GetCurSel()) == kItemEffect;
}

// The variable shown in the Y zone's text window wins, and data_ is the fallback when that zone or
// window is absent.
const VarSpec* CtBarChartAssignVarPage::yVariable() const {
  if (axes_ != nullptr) {
    if (CtDropZone* y = axes_->GetZone(kAttrY); y != nullptr && y->GetTextWindow() != nullptr) {
      return y->GetTextWindow()->GetVarSpec();
    }
  }
  return data_ ? data_->GetVariable(kAttrY) : nullptr;
}

SummaryFunctionId CtBarChartAssignVarPage::summaryFunction() const {
  // The stored function is passed in as the starting value, and the picker's current selection is
  // written into it.
  SummaryFunctionId fn = summaryFunction_;
  picker_.GetCurrentSelection(fn);
  return fn;
}

// Only the X1 and X2 zones are checked; the case variable on Y does not count.
bool CtBarChartAssignVarPage::HasCaseOnAxis() const {
  for (CtChartAttribute role : {kAttrX1, kAttrX2}) {
    CtDropZone* z = axes_ ? axes_->GetZone(role) : nullptr;
    if (z != nullptr && z->GetTextWindow() != nullptr && IsCase(z->GetTextWindow()->GetVarSpec()))
      return true;
  }
  return false;
}

void CtBarChartAssignVarPage::UpdateSummaryState() {
  if (!IsInitialised()) return;
  const VarSpec* y = yVariable();
  auto* group = GetDlgItem(kIdcSummaryGroup);
  const bool caseAxis = HasCaseOnAxis();
  // There are five outcomes. No Y covers the controls with string 138. A built-in Y covers them
  // with its own name. Otherwise the title names Y, and the controls are covered with 143 when a
  // case variable is on an axis, uncovered for a scale Y, and covered with 140 for other types.
  if (y == nullptr) {
    group->SetText(SummaryTitle(type_, nullptr));
    picker_.CoverSummaryCtrls(LoadStr(138));
  } else if (y->GetType() == kVarBuiltin) {
    group->SetText(SummaryTitle(type_, nullptr));
    picker_.CoverSummaryCtrls(y->Name().str());
  } else {
    const std::string name = y->Name().str();
    group->SetText(SummaryTitle(type_, &name));
    if (caseAxis) {
      picker_.CoverSummaryCtrls(LoadStr(143));
    } else if (y->GetType() == kVarScale) {
      picker_.UncoverSummaryCtrls();
      picker_.SetFormatCode(y->GetFormat().Packed());
    } else {
      picker_.CoverSummaryCtrls(LoadStr(140));
    }
  }
  for (int id : {kIdcCaseGroup, kIdcCaseLabelLabel}) GetDlgItem(id)->Show(caseAxis);
  caseLabel_->GetWindow()->Show(caseAxis);
  // Once the case group is hidden, any leftover case-label variable is removed from the data and
  // the source list is refilled, so that variable is offered again.
  if (!caseAxis && caseLabel_->GetVariableCount() > 0) {
    data_->SetVariable(VarSpec(), kAttrCaseLabel);
    caseLabel_->Populate(data_);
    source_->RefillList(data_);
  }
}

void CtBarChartAssignVarPage::UpdateClusterState() {
  if (!IsInitialised() || !barFamily()) return;
  auto* colorMode = Control<ui::ComboBox>(kIdcColorMode);
  auto* styleMode = Control<ui::ComboBox>(kIdcStyleMode);
  const VarType colorType = color_->GetTextWindow()->GetVarType();
  // A colour variable that is neither kVarAny nor categorical disables the colour mode. The last
  // enabled selection is saved first, so re-enabling the combo restores it.
  if (colorType != kVarAny && colorType != kVarCategorical) {
    if (colorMode->IsWindowEnabled() && colorMode->GetCurSel() >= 0)
      savedColorCluster_ = colorMode->GetCurSel();
    colorMode->SetCurSel(-1);
    colorMode->Enable(false, why::kNeedsCategoricalColor);
  } else {
    colorMode->Enable(true);
    if (colorMode->GetCurSel() < 0 && savedColorCluster_ >= 0)
      colorMode->SetCurSel(savedColorCluster_);
  }
  // 100% stacking is enabled only when a categorical colour or style variable is in stack mode
  // (index 1).
  const bool colorStacks = colorType == kVarCategorical && colorMode->GetCurSel() == 1;
  const bool styleStacks =
      style_->GetTextWindow()->GetVarType() == kVarCategorical && styleMode->GetCurSel() == 1;
  GetDlgItem(kIdcStacked100)->Enable(colorStacks || styleStacks, why::kNeedsColorOrStyleStacks);
}

// [SECTION] Assign page: notifications

void CtBarChartAssignVarPage::OnControlNotify(ui::Window& control, int code) {
  const int id = control.id();
  if (id == kIdcCoordinate && code == ui::kNotifySelChange) {
    auto* coord = Control<ui::ComboBox>(kIdcCoordinate);
    const int item = static_cast<int>(coord->GetItemData(coord->GetCurSel()));
    // 2D goes back to the remembered orientation. Both 3D items set kCoordThree, and the effect
    // choice is read later from the combo.
    coordinate_ = item == kItem2D ? static_cast<int>(axisType2D_) : int{kCoordThree};
    LayOutAxes();
    ShowOrientation();
    UpdateSummaryState();
    return;
  }
  if ((id == kIdcVertical || id == kIdcHorizontal) && code == ui::kNotifyClicked) {
    // A click updates both the current coordinate and the remembered 2D orientation, so switching
    // from 3D back to 2D returns to it.
    coordinate_ = axisType2D_ = id == kIdcVertical ? kCoordVertical : kCoordHorizontal;
    LayOutAxes();
    ShowOrientation();
    return;
  }
  if ((id == kIdcColorMode || id == kIdcStyleMode) && code == ui::kNotifySelChange) {
    UpdateClusterState();
    return;
  }
  // Only drop and conversion notifications from the zones reach the code below; all others are
  // ignored.
  const bool fromTarget = code == ui::kNotifyDropped || code == kNotifyConverted ||
                          code == kNotifyCombinedChanged || code == kNotifyListConverted;
  if (!fromTarget) return;
  CtDropZone* y = axes_->GetZone(kAttrY);
  if (code == ui::kNotifyDropped && y != nullptr && &control == y->GetWindow()) {
    // The message is registered under the same name as the sheet's newRangeMessage_, which is the
    // id the sheet compares against before it forwards the message to its other pages.
    ui::Desktop::Current().SendMessage(*sheet_, ui::RegisterWindowMessage("WM_NEWRANGE_VARIABLE"));
  }
  if (code == kNotifyCombinedChanged) sheet_->dragDropHandler()->ReinitializeDropTargets();
  UpdateSummaryState();
  UpdateClusterState();
}

// [SECTION] Assign page: sync, validation, syntax

void CtBarChartAssignVarPage::Sync() {
  // Control state is pulled into the members and data_ only when the page is initialised. The
  // registry writes below always run, so an uninitialised page saves back the values it loaded.
  if (IsInitialised() && data_ != nullptr) {
    axes_->Store(data_);
    for (CtDropZone* z :
         {color_.get(), style_.get(), size_.get(), caseLabel_.get(), panel_.get(), source_.get()}) {
      if (z != nullptr) z->Commit(data_);
    }
    picker_.UpdateArgs();
    picker_.GetCurrentSelection(summaryFunction_);
    KestGRUISummaryArg arg;
    picker_.GetSummaryArg(summaryFunction_, 0, arg);
    funcValue1_ = arg.Value();
    picker_.GetSummaryArg(summaryFunction_, 1, arg);
    funcValue2_ = arg.Value();
    displayKey_ = Control<ui::Button>(kIdcDisplayKey)->GetCheck() ? 1 : 0;
    if (barFamily()) {
      percentStacked_ = Control<ui::Button>(kIdcStacked100)->GetCheck() ? 1 : 0;
      const int colorSel = Control<ui::ComboBox>(kIdcColorMode)->GetCurSel();
      // A disabled colour combo has selection -1, so the saved colour mode is stored instead.
      colorCluster_ = colorSel >= 0 ? colorSel : savedColorCluster_;
      styleCluster_ = Control<ui::ComboBox>(kIdcStyleMode)->GetCurSel();
      // The data's cluster flags are the inverse of the combo index. For example, combo 0
      // (cluster) stores 1, and combo 1 (stack) stores 0.
      data_->SetColorCluster(colorCluster_ == 0 ? 1 : 0);
      data_->SetStyleCluster(styleCluster_ == 0 ? 1 : 0);
      data_->SetPercentStacked(percentStacked_);
    }
  }
  SetRegLong("Sum Func", summaryFunction_);
  WriteRemembered<CtBarChartAssignVarPage>(kRemembered);
  if (barFamily()) WriteRemembered<CtBarChartAssignVarPage>(kBarFamilyRemembered);
  if (data_ != nullptr) data_->SaveToRegistry();
}

// Returning 1 accepts the page and 0 keeps the user on it. A missing Y or invalid summary
// arguments always reject.
int CtBarChartAssignVarPage::Validate() {
  if (!IsInitialised()) return 1;
  const VarSpec* y = yVariable();
  if (y == nullptr) {
    ui::MessageBox(this, LoadStr(130), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  }
  SummaryFunctionId fn{};
  const auto* stacked = Control<ui::Button>(kIdcStacked100);
  // With enabled, checked 100% stacking and a summary outside kStackable, such as the mean, the
  // user is warned. OK accepts the page anyway, while Cancel moves focus to the summary and
  // rejects it. A built-in Y skips this check.
  if (barFamily() && stacked->IsWindowEnabled() && stacked->GetCheck() &&
      picker_.GetCurrentSelection(fn) && y->GetType() != kVarBuiltin) {
    static constexpr SummaryFunctionId kStackable[] = {
        kSumSum, kSumSumSq, kSumSumAv, kSumNlt, kSumPlt, kSumNle,   kSumPeq, kSumNgt,
        kSumPgt, kSumNge,   kSumPge,   kSumNin, kSumPin, kSumPtile, kSumNeq};
    if (std::find(std::begin(kStackable), std::end(kStackable), fn) == std::end(kStackable)) {
      if (ui::MessageBox(this, LoadStr(197), LoadStr(128), ui::kMbOkCancel | ui::kMbIconWarning) ==
          ui::kIdOk) {
        return 1;
      }
      GetDlgItem(kIdcSummary)->SetFocus();
      return 0;
    }
  }
  if (!picker_.IsValid()) {
    ui::MessageBox(this, LoadStr(131), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  }
  return 1;
}

std::string CtBarChartAssignVarPage::ZoneText(CtChartAttribute role, int withType) const {
  std::string text;
  // The text stays empty when the role has no zone, for example size in the bar family.
  if (CtDropZone* z = zone(role)) z->GetSyntax(0, text, withType);
  return text;
}

int CtBarChartAssignVarPage::AppendSyntax(std::string& s) {
  // The view name is written even when the page is uninitialised; the role clauses after it need
  // controls.
  Sync();
  s += "IGRAPH /VIEWNAME=";
  AppendSyntaxText(s, LoadStr(Constants(type_).viewName));
  if (!IsInitialised()) return 1;
  const struct {
    CtChartAttribute role;
    const char* keyword;
  } kAxes[] = {{kAttrX1, " /X1 = "}, {kAttrY, " /Y = "}, {kAttrX2, " /X2 = "}};
  for (const auto& axis : kAxes) {
    const std::string text = ZoneText(axis.role, 1);
    // Axis clauses come in X1, Y, X2 order, and empty zones are left out.
    if (!text.empty()) s += axis.keyword + text;
  }
  auto clusterWord = [&](int modeId) -> std::string {
    if (!barFamily()) return "";
    const int sel = Control<ui::ComboBox>(modeId)->GetCurSel();
    // The suffix is empty outside the bar family and for a cleared combo. For example, a colour
    // variable in cluster mode gives " /COLOR = <text> CLUSTER".
    return sel == 0 ? " CLUSTER" : sel == 1 ? " STACK" : "";
  };
  if (const std::string text = ZoneText(kAttrColor, 1); !text.empty()) {
    s += " /COLOR = " + text + clusterWord(kIdcColorMode);
  }
  if (const std::string text = ZoneText(kAttrStyle, 1); !text.empty()) {
    s += " /STYLE = " + text + clusterWord(kIdcStyleMode);
  }
  if (size_) {
    if (const std::string text = ZoneText(kAttrSize, 1); !text.empty()) s += "  /SIZE = " + text;
  }
  panel_->AppendListSyntax(s, " /PANEL =", " ", "");
  // The case label is written only while its zone is visible, which means a case variable is on an
  // axis. It is written without type text (withType 0).
  if (caseLabel_->GetWindow()->visible()) {
    if (const std::string text = ZoneText(kAttrCaseLabel, 0); !text.empty())
      s += " /CASELABEL = " + text;
  }
  s += " /COORDINATE = ";
  s += coordinate_ == kCoordThree        ? "THREE"
       : coordinate_ == kCoordHorizontal ? "HORIZONTAL"
                                         : "VERTICAL";
  // EFFECT is written only for three dimensions.
  if (coordinate_ == kCoordThree) {
    s += " /EFFECT = ";
    s += effectChosen() ? "THREE" : "NONE";
  }
  if (barFamily()) {
    const auto* stacked = Control<ui::Button>(kIdcStacked100);
    // NORMALIZE needs the box to be both checked and enabled, the same conditions that Validate
    // checks.
    if (stacked->GetCheck() && stacked->IsWindowEnabled()) s += " /NORMALIZE ";
  }
  if (data_ != nullptr) data_->AppendCombineSyntax(s);
  return 1;
}

int CtBarChartAssignVarPage::AppendElementSyntax(std::string& s) {
  Sync();
  if (!IsInitialised()) return 1;
  s += Constants(type_).element;
  const VarSpec* y = yVariable();
  // "(MODE)" is added when the summary controls are covered, Y is categorical and no case variable
  // is on an axis.
  if (picker_.AreSummaryCtrlsCovered() && y != nullptr && y->GetType() == kVarCategorical &&
      !HasCaseOnAxis()) {
    s += "(MODE)";
  }
  picker_.GetSyntax(s);
  s += Control<ui::Button>(kIdcDisplayKey)->GetCheck() ? " KEY=ON" : " KEY=OFF";
  return 1;
}

}  // namespace kestgagv
