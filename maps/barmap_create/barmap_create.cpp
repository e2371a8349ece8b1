/*
 * Builds the bar map creation sheet from an assign page and a bar options page; only the assign
 * page writes the command. The assign page holds four drop zones (source list, geographic
 * variable, heights, category), a summary picker, and geoset and layer pickers. Its settings live
 * in kRemembered: Reset reads and shows them, and Sync takes and writes them. Sync also commits
 * the zones to the shared chart data and saves it, and AppendSyntax runs Sync first.
 */
#include "maps/barmap_create/barmap_create.h"

#include "charts/bar/option_pages.h"
#include "core/summary_tables.h"
#include "host/strings.h"
#include "maps/bar/bar_map.h"
#include "platform/controls.h"
#include "platform/prompt.h"
#include "resources/pages.h"

namespace kestgagv {

using namespace res;

// [SECTION] The sheet

CtBarMapCreateDialog::CtBarMapCreateDialog(CtCreateData* data, MapType type)
    : CtCreateDialog(StrId(500).value, data, "Bar"), type_(type) {}

CtBarMapCreateDialog::~CtBarMapCreateDialog() = default;

void CtBarMapCreateDialog::AddPages() {
  // assign_ is used by AppendSyntax and OnDictionaryChanged, so both need AddPages to have run.
  assign_ = AddPage(std::make_unique<CtBarMapAssignVarPage>(chartData(), type_, this));
  options_ = AddPage(std::make_unique<CtBarChartBarOptionsPage>(this));
}

void CtBarMapCreateDialog::AppendSyntax(std::string& syntax) {
  // The bar options page contributes nothing to the command.
  assign_->AppendSyntax(syntax);
  // The element clauses must follow the MAPS head written by the call above.
  assign_->AppendElementSyntax(syntax);
}

void CtBarMapCreateDialog::OnDictionaryChanged() {
  // The zones commit what they hold before the data refreshes, so the assignments survive a
  // dictionary change.
  assign_->RefreshVariables();
}

// [SECTION] Assign page

// clang-format off
const Remembered<CtBarMapAssignVarPage> CtBarMapAssignVarPage::kRemembered[] = {
    RememberLong("Sum Func", &CtBarMapAssignVarPage::summaryFunction_, kSumMean),
    RememberFloat("Func Value", &CtBarMapAssignVarPage::funcValue1_, 0.0),
    RememberFloat("Func Value2", &CtBarMapAssignVarPage::funcValue2_, 0.0),
    RememberLong("Geoset", &CtBarMapAssignVarPage::geoset_, 0),
    RememberLong("Layer", &CtBarMapAssignVarPage::layer_, 0),
    RememberLong("Display Key", &CtBarMapAssignVarPage::showKey_, 1).Check(kIdcBmShowKey),
};
// clang-format on

CtBarMapAssignVarPage::CtBarMapAssignVarPage(CtCreateData* data, CtBarMapCreateDialog::MapType,
                                             CtBarMapCreateDialog* sheet)
    : CtCreatePage(&kBarMapCreatePage), data_(data), sheet_(sheet), picker_(2) {
  picker_.SetTable(kSumTableMap);
}

CtBarMapAssignVarPage::~CtBarMapAssignVarPage() = default;

bool CtBarMapAssignVarPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  geosetPicker_.Attach(this, kIdcBmGeoset, kSumTableMap);
  layerPicker_.Attach(this, kIdcBmLayer, kSumTableMap);
  picker_.Attach(this, kIdcBmSummary, kSumTableMap, kIdcBmSummaryCover, kIdcBmArg1Label, kIdcBmArg1,
                 kIdcBmArg2Label, kIdcBmArg2);
  KestUIDragDropHandler* handler = sheet_->dragDropHandler();
  // Each zone gets the sheet's drag-and-drop handler and the chart data; its type states what the
  // target requires, scale for heights and categorical for the category.
  auto make = [&](CtChartAttribute role, VarType type, int placeholder, int id) {
    return CtDropZone::AtPlaceholder(this, role, type, placeholder, id, handler, data_);
  };
  // All four zones are created before Reset, which populates each of them.
  source_ = make(kAttrNone, kVarAny, kIdcBmSourcePlaceholder, kIdcBmSourceList);
  geo_ = make(kAttrCluster, kVarAny, kIdcBmGeoPlaceholder, kIdcBmGeoTarget);
  heights_ = make(kAttrPanelScale, kVarScale, kIdcBmHeightsPlaceholder, kIdcBmHeightsTarget);
  category_ = make(kAttrColor, kVarCategorical, kIdcBmCategoryPlaceholder, kIdcBmCategoryTarget);
  // The second geographic variable has no control in this layout: its target stays empty.
  Reset();
  return true;
}

void CtBarMapAssignVarPage::UpdateCover() {
  if (heights_->GetVariableCount() == 0) {
    // Without a height, the summary controls are covered with text 113; the drop limits are
    // applied again in either case.
    picker_.CoverSummaryCtrls(LoadStr(113));
  } else {
    picker_.UncoverSummaryCtrls();
  }
  ApplyBarMapDropLimits(*heights_, *category_);
}

void CtBarMapAssignVarPage::Reset() {
  // Stored values are read before the early return, so the fields hold them even before the page
  // exists.
  ReadRemembered<CtBarMapAssignVarPage>(kRemembered);
  if (data_ != nullptr) data_->LoadFromRegistry();
  if (!IsInitialised()) return;
  for (CtDropZone* z : {source_.get(), geo_.get(), heights_.get(), category_.get()}) {
    z->Populate(data_);
  }
  picker_.ShowChoice(summaryFunction_, funcValue1_, funcValue2_);
  geosetPicker_.SetCurrentSelection(static_cast<int>(geoset_));
  // The layer list is loaded for the chosen geoset before the stored layer index is selected,
  // because that index refers to this list.
  layerPicker_.LoadLayerData(kSumTableMap, geosetPicker_.GetCurrentSelection());
  layerPicker_.SetCurrentSelection(static_cast<int>(layer_));
  ShowRemembered<CtBarMapAssignVarPage>(kRemembered);
  UpdateCover();
}

void CtBarMapAssignVarPage::RefreshVariables() {
  if (data_ == nullptr) return;
  const std::initializer_list<CtDropZone*> zones = {geo_.get(), heights_.get(), category_.get(),
                                                    source_.get()};
  if (IsInitialised()) {
    // The zones commit before data_ refreshes and are populated again after it.
    for (CtDropZone* z : zones) z->Commit(data_);
  }
  data_->Refresh();
  if (!IsInitialised()) return;
  for (CtDropZone* z : zones) z->Populate(data_);
  UpdateCover();
}

void CtBarMapAssignVarPage::OnControlNotify(ui::Window& control, int code) {
  if (control.id() == kIdcBmGeoset && code == ui::kNotifySelChange) {
    // A new geoset lists its own layers, the first one chosen.
    layerPicker_.LoadLayerData(kSumTableMap, geosetPicker_.GetCurrentSelection());
    return;
  }
  if (code == ui::kNotifyDropRefused) {
    ReportRefusedBarMapDrop(this, &control == heights_->GetWindow());
    return;
  }
  // Only drops, conversions and combined-set changes alter the targets; other notifications leave
  // the cover and limits alone.
  const bool fromTarget = code == ui::kNotifyDropped || code == kNotifyConverted ||
                          code == kNotifyCombinedChanged || code == kNotifyListConverted;
  if (!fromTarget) return;
  // A combined-set change first makes the handler set up its drop targets again.
  if (code == kNotifyCombinedChanged) sheet_->dragDropHandler()->ReinitializeDropTargets();
  UpdateCover();
}

void CtBarMapAssignVarPage::Sync() {
  if (IsInitialised()) {
    for (CtDropZone* z : {geo_.get(), heights_.get(), category_.get(), source_.get()}) {
      if (data_ != nullptr) z->Commit(data_);
    }
    // TakeRemembered reads the key check; the picker values and the two selection indices are
    // copied by hand, and then WriteRemembered stores them all.
    TakeRemembered<CtBarMapAssignVarPage>(kRemembered);
    picker_.TakeChoice(&summaryFunction_, &funcValue1_, &funcValue2_);
    geoset_ = geosetPicker_.GetCurrentSelection();
    layer_ = layerPicker_.GetCurrentSelection();
    WriteRemembered<CtBarMapAssignVarPage>(kRemembered);
  }
  // SaveToRegistry runs even when the page was never shown.
  if (data_ != nullptr) data_->SaveToRegistry();
}

int CtBarMapAssignVarPage::Validate() {
  if (!IsInitialised()) return 1;
  // refuse shows the text under title 128 and returns 0 to hold the page; 1 lets it pass.
  auto refuse = [&](StrId text) {
    ui::MessageBox(this, LoadStr(text), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  };
  // Checks run in order, so only the first failure is shown: a geoset selection below 1 gets text
  // 251, and no geographic variable gets 253.
  if (geosetPicker_.GetCurrentSelection() < 1) return refuse(251);
  if (geo_->GetVariableCount() == 0) return refuse(253);
  return 1;
}

int CtBarMapAssignVarPage::AppendSyntax(std::string& s) {
  // Sync runs first, so the zones' data and the stored values match the command written.
  Sync();
  s += "MAPS /THEME='";
  s += LoadStr(350);
  s += "'";
  if (!IsInitialised()) return 1;
  std::string text;
  if (geo_->GetSyntax(0, text, 1) && !text.empty()) s += " /GEOGRAPHICVAR1 = " + text;
  for (int i = 0; i < heights_->GetVariableCount(); ++i) {
    std::string height;
    heights_->GetSyntax(i, height, 0);
    // Heights are numbered from 0: two give " /BARHEIGHT0 = … /BARHEIGHT1 = …".
    s += " /BARHEIGHT" + std::to_string(i) + " = " + height;
  }
  // text still holds the geographic clause; clearing it keeps that clause out of the category one.
  text.clear();
  if (category_->GetSyntax(0, text, 0) && !text.empty()) s += " /BARCATEGORY = " + text;
  if (data_ != nullptr) data_->AppendCombineSyntax(s);
  return 1;
}

int CtBarMapAssignVarPage::AppendElementSyntax(std::string& s) {
  if (!IsInitialised()) return 1;
  s += " /GEOSET";
  geosetPicker_.GetSyntax(s);
  s += " /LAYER";
  layerPicker_.GetSyntax(s);
  s += " /BAR";
  picker_.GetSyntax(s);
  // The key setting is read from the check box itself, not from showKey_.
  s += Control<ui::Button>(kIdcBmShowKey)->GetCheck() ? " KEY=ON" : " KEY=OFF";
  return 1;
}

}  // namespace kestgagv
