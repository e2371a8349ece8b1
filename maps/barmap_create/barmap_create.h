// The bar-map creation dialog: a chart-style sheet that writes its own form of the MAPS command
// (a named theme, numbered bar heights, full variable clauses).
#pragma once

#include <memory>
#include <string>

#include "charts/bar/bar_dialog.h"
#include "graphcontrols/geoset.h"
#include "graphcontrols/grui.h"
#include "sheet/create_dialog.h"
#include "varlists/drop_zone.h"

namespace kestgagv {

class CtBarMapAssignVarPage;
class CtBarChartBarOptionsPage;

class CtBarMapCreateDialog : public CtCreateDialog, public CtBarOptionsHost {
 public:
  enum MapType { kDefault = 0 };

  explicit CtBarMapCreateDialog(CtCreateData* data, MapType type = kDefault);
  ~CtBarMapCreateDialog() override;

  void AddPages() override;
  void AppendSyntax(std::string& syntax) override;
  void OnDictionaryChanged() override;

  // The bar options page's questions: a map's bars stand upright on a flat chart.
  int GetCoordinate() const override { return kCoordVertical; }
  bool IsEffectChosen() const override { return false; }
  VarType GetYType() const override { return kVarScale; }
  VarFormat GetYFormat() const override { return VarFormat{8, VarFormat::kNumeric, 2}; }

 private:
  MapType type_;
  CtBarMapAssignVarPage* assign_ = nullptr;  // pages: owned by the sheet
  CtBarChartBarOptionsPage* options_ = nullptr;
};

class CtBarMapAssignVarPage : public CtCreatePage {
 public:
  CtBarMapAssignVarPage(CtCreateData* data, CtBarMapCreateDialog::MapType type,
                        CtBarMapCreateDialog* sheet);
  ~CtBarMapAssignVarPage() override;

  bool OnInitDialog() override;
  int AppendSyntax(std::string& syntax) override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void RefreshVariables() override;
  void Sync() override;
  int Validate() override;
  void OnControlNotify(ui::Window& control, int code) override;

 private:
  void UpdateCover();

  static const Remembered<CtBarMapAssignVarPage> kRemembered[];

  CtCreateData* data_;           // not owned: the host's
  CtBarMapCreateDialog* sheet_;  // not owned
  KestGRUISumFuncCombo picker_;
  KestGRUIGeosetCombo geosetPicker_;
  KestGRUILayerCombo layerPicker_;
  std::unique_ptr<CtDropZone> source_, geo_, geo2_, heights_, category_;
  long summaryFunction_ = kSumMean;
  double funcValue1_ = 0.0, funcValue2_ = 0.0;
  long geoset_ = 0, layer_ = 0, showKey_ = 1;
};

}  // namespace kestgagv
