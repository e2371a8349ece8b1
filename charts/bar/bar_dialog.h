// The bar-family chart dialog (bar, dot, line, drop-line, ribbon, area) and its assign page.
#pragma once

#include <memory>
#include <string>

#include "core/create_data.h"
#include "graphcontrols/grui.h"
#include "sheet/chart_look_page.h"
#include "sheet/create_dialog.h"
#include "sheet/titles_page.h"
#include "varlists/axis_group.h"
#include "varlists/drop_zone.h"

namespace kestgagv {

class CtBarChartAssignVarPage;
class CtBarChartBarOptionsPage;
class CtBarChartErrorBarsPage;
class CtDotLineChartOptionsPage;

// What the bar options page asks of its sheet.
class CtBarOptionsHost {
 public:
  virtual ~CtBarOptionsHost() = default;
  virtual int GetCoordinate() const = 0;
  virtual bool IsEffectChosen() const = 0;
  virtual VarType GetYType() const = 0;
  virtual VarFormat GetYFormat() const = 0;
};

class CtBarChartCreateDialog : public CtCreateDialog, public CtBarOptionsHost {
 public:
  enum ChartType { kBar = 0, kDot = 1, kLine = 2, kDropLine = 3, kRibbon = 4, kArea = 5 };

  CtBarChartCreateDialog(CtCreateData* data, ChartType type);
  ~CtBarChartCreateDialog() override;

  void AddPages() override;
  void OnDictionaryChanged() override;
  long OnMessage(unsigned message, long wparam, long lparam) override;

  ChartType chartType() const { return type_; }
  static bool IsBarFamily(ChartType type) { return type == kBar || type == kArea; }
  static const char* SettingsName(ChartType type);

  // What the option pages ask of the chart, answered from the assign page.
  int GetCoordinate() const override;
  bool IsEffectChosen() const override;
  VarType GetYType() const override;
  VarFormat GetYFormat() const override;
  SummaryFunctionId GetSummaryFunction() const;

  CtBarChartAssignVarPage* assignPage() const { return assign_; }
  CtCreateTitlesPage* titlesPage() const { return titles_; }
  CtCreateChartLookPage* chartLookPage() const { return look_; }

 protected:
  // The option page a derived sheet adds in the place of the type's own (null for none).
  virtual CtCreatePage* AddOptionPage();
  CtCreatePage* optionPage() const { return options_; }

 private:
  ChartType type_;
  unsigned newRangeMessage_;
  CtBarChartAssignVarPage* assign_ = nullptr;  // pages: owned by the sheet
  CtCreatePage* options_ = nullptr;
  CtBarChartErrorBarsPage* errorBars_ = nullptr;
  CtCreateTitlesPage* titles_ = nullptr;
  CtCreateChartLookPage* look_ = nullptr;
};

class CtBarChartAssignVarPage : public CtCreatePage {
 public:
  CtBarChartAssignVarPage(CtBarChartCreateDialog::ChartType type, CtCreateData* data,
                          CtBarChartCreateDialog* sheet);
  ~CtBarChartAssignVarPage() override;

  bool OnInitDialog() override;
  int AppendSyntax(std::string& syntax) override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void RefreshVariables() override;
  void Sync() override;
  int Validate() override;
  unsigned GetTemplateId() override;
  void OnControlNotify(ui::Window& control, int code) override;

  int coordinate() const { return coordinate_; }
  bool effectChosen() const;
  const VarSpec* yVariable() const;
  SummaryFunctionId summaryFunction() const;
  KestGRUISumFuncCombo& picker() { return picker_; }
  CtDropZone* zone(CtChartAttribute role) const;

 private:
  bool barFamily() const { return CtBarChartCreateDialog::IsBarFamily(type_); }
  void CreateZones();
  void PopulateZones();
  void LayOutAxes();
  void UpdateSummaryState();
  void UpdateClusterState();
  void ShowOrientation();
  bool HasCaseOnAxis() const;
  std::string ZoneText(CtChartAttribute role, int withType) const;

  // The summary function is remembered apart: only the picker knows which ones it offers.
  static const Remembered<CtBarChartAssignVarPage> kRemembered[];
  static const Remembered<CtBarChartAssignVarPage> kBarFamilyRemembered[];

  CtBarChartCreateDialog::ChartType type_;
  CtCreateData* data_;             // not owned: the host's
  CtBarChartCreateDialog* sheet_;  // not owned: the sheet owns this page
  KestGRUISumFuncCombo picker_;
  SummaryFunctionId summaryFunction_ = kSumMean;
  double funcValue1_ = 0.0;
  double funcValue2_ = 0.0;
  int coordinate_ = kCoordVertical;
  long axisType2D_ = kCoordVertical;
  long colorCluster_ = 0;
  long styleCluster_ = 1;
  long percentStacked_ = 0;
  long savedColorCluster_ = -1;
  long displayKey_ = 1;
  std::unique_ptr<CtDropZone> source_, color_, style_, size_, panel_, caseLabel_;
  std::unique_ptr<CtAxisGroup> axes_;
};

// The area chart with its own options page.
class CtAreaChartCreateDialog : public CtBarChartCreateDialog {
 public:
  explicit CtAreaChartCreateDialog(CtCreateData* data);

 protected:
  CtCreatePage* AddOptionPage() override;
};

}  // namespace kestgagv
