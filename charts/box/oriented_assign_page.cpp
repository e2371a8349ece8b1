/*
 * Implements the assign page shared by box plots and error bars. It holds a source list, an axis
 * group whose Y, X1 and X2 targets follow the coordinate choice, and optional colour, style, panel
 * and point-label targets. Reset and RefreshVariables fill the targets from the chart data, Sync
 * and RefreshVariables store them back, and AppendSyntax calls Sync before it writes the IGRAPH
 * command. coordinate_ holds the current layout, while orientation_ remembers the last
 * two-dimensional direction under "2D Axis Type", so picking the 2D entry again brings that
 * direction back.
 */
#include "charts/box/oriented_assign_page.h"

#include "host/strings.h"
#include "platform/controls.h"
#include "platform/prompt.h"
#include "resources/pages.h"

namespace kestgagv {

using namespace res;

namespace {
// Entries of the coordinate drop-down, by meaning.
constexpr long kItem2D = 0, kItem3D = 1, kItemEffect = 2;
}  // namespace

// Only pointers and flags are stored here; the targets and the axis group are created later, in
// OnInitDialog.
CtOrientedAssignPage::CtOrientedAssignPage(const ui::PageTemplate* pageTemplate, CtCreateData* data,
                                           CtCreateDialog* sheet, int viewNameId, bool yScaleOnly)
    : CtCreatePage(pageTemplate),
      data_(data),
      sheet_(sheet),
      viewNameId_(viewNameId),
      yScaleOnly_(yScaleOnly) {}

// This is called after every Layout or Reload of the axis group, because those calls make the Y
// target afresh. Without yScaleOnly_ the restriction is skipped.
void CtOrientedAssignPage::RestrictY() {
  if (CtDropZone* y = axes_->GetZone(kAttrY); y != nullptr && yScaleOnly_) {
    y->SetRequiredType(kVarScale);
  }
}

CtOrientedAssignPage::~CtOrientedAssignPage() = default;

// The source list answers to kAttrNone and the axis roles go to the axis group. The result is
// nullptr before OnInitDialog, and for colour, style and point label when the page template has no
// placeholder for them.
CtDropZone* CtOrientedAssignPage::zone(CtChartAttribute role) const {
  switch (role) {
    case kAttrNone:
      return source_.get();
    case kAttrColor:
      return color_.get();
    case kAttrStyle:
      return style_.get();
    case kAttrPanel:
      return panel_.get();
    case kAttrPointLabel:
      return pointLabel_.get();
    default:
      return axes_ ? axes_->GetZone(role) : nullptr;
  }
}

// The combo entries carry their kItem values as item data, which every later lookup depends on.
// Reset runs last so every target exists when it is filled.
bool CtOrientedAssignPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  auto* coord = Control<ui::ComboBox>(kIdcOaCoordinate);
  coord->AddString(LoadStr(402), kItem2D, 0);
  coord->AddString(LoadStr(403), kItem3D, 1);
  coord->AddString(LoadStr(404), kItemEffect, 2);
  KestUIDragDropHandler* handler = sheet_->dragDropHandler();
  auto make = [&](CtChartAttribute role, VarType type, int placeholder, int id) {
    return CtDropZone::AtPlaceholder(this, role, type, placeholder, id, handler, data_);
  };
  source_ = make(kAttrNone, kVarAny, kIdcOaSourcePlaceholder, kIdcOaSourceList);
  axes_ = std::make_unique<CtAxisGroup>(0);
  // Both colour and style depend on the colour placeholder alone, so a template must have both
  // placeholders or neither.
  if (GetDlgItem(kIdcOaColorPlaceholder) != nullptr) {
    color_ = make(kAttrColor, kVarAny, kIdcOaColorPlaceholder, kIdcOaColorTarget);
    style_ = make(kAttrStyle, kVarCategorical, kIdcOaStylePlaceholder, kIdcOaStyleTarget);
  }
  panel_ = make(kAttrPanel, kVarAny, kIdcOaPanelPlaceholder, kIdcOaPanelTarget);
  if (GetDlgItem(kIdcOaPointLabelPlaceholder) != nullptr) {
    pointLabel_ =
        make(kAttrPointLabel, kVarAny, kIdcOaPointLabelPlaceholder, kIdcOaPointLabelTarget);
  }
  CreateMoreZones();
  Reset();
  return true;
}

// Before the controls exist the answer comes from the data: three-dimensional coordinates together
// with the three-dimensional effect. Afterwards only the drop-down counts, and no selection means
// false.
bool CtOrientedAssignPage::EffectChosen() const {
  if (!IsInitialised()) {
    return data_ && coordinate_ == kCoordThree && data_->GetEffect() == kEffectThree;
  }
  const auto* coord = Control<ui::ComboBox>(kIdcOaCoordinate);
  return coord->GetCurSel() >= 0 && coord->GetItemData(coord->GetCurSel()) == kItemEffect;
}

// A variable shown in the Y target wins; otherwise the data's stored Y variable is used, or
// nullptr when there is no data.
const VarSpec* CtOrientedAssignPage::yVariable() const {
  if (CtDropZone* y = zone(kAttrY); y != nullptr && y->GetTextWindow() != nullptr) {
    return y->GetTextWindow()->GetVarSpec();
  }
  return data_ ? data_->GetVariable(kAttrY) : nullptr;
}

void CtOrientedAssignPage::LayOut() {
  axes_->Layout(coordinate_, this, kIdcAxisFrame, sheet_->dragDropHandler(), data_,
                source_->GetListBox(), EffectChosen() ? kEffectThree : kEffectNone);
  // The Y target keeps its restriction, whatever layout made it.
  RestrictY();
}

// In three dimensions both buttons are hidden and both unchecked, since coordinate_ is then
// neither vertical nor horizontal.
void CtOrientedAssignPage::ShowOrientation() {
  const bool shown = coordinate_ != kCoordThree;
  for (int id : {kIdcOaVertical, kIdcOaHorizontal}) GetDlgItem(id)->Show(shown);
  Control<ui::Button>(kIdcOaVertical)->SetCheck(coordinate_ == kCoordVertical ? 1 : 0);
  Control<ui::Button>(kIdcOaHorizontal)->SetCheck(coordinate_ == kCoordHorizontal ? 1 : 0);
}

// Covers only the extra targets and the source list; the axis targets are stored and reloaded
// through axes_ separately. Missing targets are skipped.
void CtOrientedAssignPage::ZonesDo(bool commit) {
  for (CtDropZone* z :
       {color_.get(), style_.get(), panel_.get(), pointLabel_.get(), source_.get()}) {
    if (z == nullptr) continue;
    if (commit) {
      z->Commit(data_);
    } else {
      z->Populate(data_);
    }
  }
}

// The registry value is normalised so anything but horizontal becomes vertical (a stored 7 reads
// as vertical). The data loads even before the controls exist, but coordinate_ and the drop-down
// are set only afterwards: not 3D gives the 2D entry, 3D with the three effect gives the effect
// entry, otherwise the 3D entry.
void CtOrientedAssignPage::Reset() {
  GetRegLong("2D Axis Type", &orientation_, orientation_);
  orientation_ = orientation_ == kCoordHorizontal ? kCoordHorizontal : kCoordVertical;
  if (data_ != nullptr) data_->LoadFromRegistry();
  if (!IsInitialised()) return;
  coordinate_ = data_ ? data_->GetCoordinateSystem() : kCoordVertical;
  const int effect = data_ ? data_->GetEffect() : kEffectNone;
  auto* coord = Control<ui::ComboBox>(kIdcOaCoordinate);
  const long item = coordinate_ != kCoordThree ? kItem2D
                    : effect == kEffectThree   ? kItemEffect
                                               : kItem3D;
  coord->SetCurSel(coord->FindItemData(item));
  axes_->Reload(this, kIdcAxisFrame, sheet_->dragDropHandler(), data_, source_->GetListBox(),
                item == kItemEffect ? kEffectThree : kEffectNone);
  RestrictY();
  ZonesDo(false);
  ShowOrientation();
}

// The current targets are stored into the data before Refresh so the user's choices survive it,
// then reloaded from the refreshed data.
void CtOrientedAssignPage::RefreshVariables() {
  if (data_ == nullptr) return;
  if (IsInitialised()) {
    axes_->Store(data_);
    ZonesDo(true);
  }
  data_->Refresh();
  if (!IsInitialised()) return;
  axes_->Reload(this, kIdcAxisFrame, sheet_->dragDropHandler(), data_, source_->GetListBox(),
                EffectChosen() ? kEffectThree : kEffectNone);
  RestrictY();
  ZonesDo(false);
}

// A button click sets both the layout and the remembered orientation. A drop-down change maps 2D
// to the remembered orientation and both the 3D and the effect entries to kCoordThree, leaving the
// effect to EffectChosen in LayOut. A drop on the panel target is committed to the data at once.
void CtOrientedAssignPage::OnControlNotify(ui::Window& control, int code) {
  const int id = control.id();
  if ((id == kIdcOaVertical || id == kIdcOaHorizontal) && code == ui::kNotifyClicked) {
    coordinate_ = id == kIdcOaVertical ? kCoordVertical : kCoordHorizontal;
    orientation_ = coordinate_;
    LayOut();
    ShowOrientation();
    return;
  }
  if (id == kIdcOaCoordinate && code == ui::kNotifySelChange) {
    const auto* coord = Control<ui::ComboBox>(kIdcOaCoordinate);
    const long item = coord->GetItemData(coord->GetCurSel());
    coordinate_ = item == kItem2D ? static_cast<int>(orientation_) : int{kCoordThree};
    LayOut();
    ShowOrientation();
    return;
  }
  const bool fromTarget = code == ui::kNotifyDropped || code == kNotifyConverted ||
                          code == kNotifyCombinedChanged || code == kNotifyListConverted;
  if (!fromTarget) return;
  // The handler re-reads its targets after every drop; a combined set changes them besides.
  if (code == kNotifyCombinedChanged) sheet_->dragDropHandler()->ReinitializeDropTargets();
  if (&control == panel_->GetWindow()) panel_->Commit(data_);
}

// Targets are stored only when the controls exist, but the data and the orientation are written to
// the registry every time.
void CtOrientedAssignPage::Sync() {
  if (IsInitialised() && data_ != nullptr) {
    axes_->Store(data_);
    ZonesDo(true);
  }
  if (data_ != nullptr) data_->SaveToRegistry();
  SetRegLong("2D Axis Type", orientation_);
}

// Empty when the role has no target or the target gives no text.
std::string CtOrientedAssignPage::ZoneText(CtChartAttribute role, int withType) const {
  std::string text;
  if (CtDropZone* z = zone(role)) z->GetSyntax(0, text, withType);
  return text;
}

// The Y target must not be empty: a warning is shown and 0 returned. Before the controls exist the
// page passes with 1.
int CtOrientedAssignPage::Validate() {
  if (!IsInitialised()) return 1;
  if (ZoneText(kAttrY, 0).empty()) {
    ui::MessageBox(this, LoadStr(130), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  }
  return 1;
}

// Before the controls exist only the view name is written. Otherwise, for example, X1 "a", Y "b"
// and vertical give " /X1 = a /Y = b TYPE = SCALE  /COORDINATE = VERTICAL"; the EFFECT clause
// follows only in three dimensions, and the data's combine clauses come last.
int CtOrientedAssignPage::AppendSyntax(std::string& s) {
  s += "IGRAPH /VIEWNAME=";
  AppendSyntaxText(s, LoadStrById(viewNameId_));
  Sync();
  if (!IsInitialised()) return 1;
  const std::string y = ZoneText(kAttrY, 1);
  const std::string x1 = ZoneText(kAttrX1, 1);
  const std::string x2 = ZoneText(kAttrX2, 1);
  if (!x1.empty()) s += " /X1 = " + x1;
  // The Y target takes scale variables only, so its own text carries no type clause.
  if (!y.empty()) s += " /Y = " + y + " TYPE = SCALE ";
  if (!x2.empty()) s += " /X2 = " + x2;
  if (const std::string text = ZoneText(kAttrColor, 1); !text.empty()) s += " /COLOR = " + text;
  if (const std::string text = ZoneText(kAttrStyle, 1); !text.empty()) s += " /STYLE = " + text;
  // The panel target writes its own list, prefixed " /PANEL = ".
  panel_->AppendListSyntax(s, " /PANEL = ", " ", "");
  s += " /COORDINATE = ";
  s += coordinate_ == kCoordThree      ? "THREE"
       : coordinate_ == kCoordVertical ? "VERTICAL"
                                       : "HORIZONTAL";
  AppendPointLabel(s);
  if (coordinate_ == kCoordThree) {
    s += " /EFFECT = ";
    s += EffectChosen() ? "THREE" : "NONE";
  }
  if (data_ != nullptr) data_->AppendCombineSyntax(s);
  return 1;
}

}  // namespace kestgagv
