// The histogram dialog (histogram and frequency polygon), its assign page and interval page.
#pragma once

#include <memory>
#include <string>

#include "charts/box/oriented_assign_page.h"
#include "platform/controls.h"
#include "sheet/chart_look_page.h"
#include "sheet/create_dialog.h"
#include "sheet/titles_page.h"

namespace kestgagv {

class CtHistogramAssignPage;
class CtHistogramIntervalPage;

// Owns its four pages through the base sheet and tells the interval page, through
// ThreeDimensional, whether the assign page's coordinate is three-D.
class CtHistogramCreateDialog : public CtCreateDialog {
 public:
  enum ChartType { kHistogram = 0, kPolygon = 1 };

  CtHistogramCreateDialog(CtCreateData* data, ChartType type);
  ~CtHistogramCreateDialog() override;

  void AddPages() override;
  void OnDictionaryChanged() override;

  bool ThreeDimensional() const;

 private:
  ChartType type_;
  CtHistogramAssignPage* assign_ = nullptr;  // pages: owned by the sheet
  CtHistogramIntervalPage* interval_ = nullptr;
  CtCreateTitlesPage* titles_ = nullptr;
  CtCreateChartLookPage* look_ = nullptr;
};

class CtHistogramAssignPage : public CtOrientedAssignPage {
 public:
  CtHistogramAssignPage(CtCreateData* data, CtHistogramCreateDialog* sheet,
                        CtHistogramCreateDialog::ChartType type);

  int AppendSyntax(std::string& syntax) override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void Sync() override;
  int Validate() override;

 private:
  CtHistogramCreateDialog::ChartType type_;
  // 0 or 1, remembered under "Cumulative"; when set, CUM is added to the element clause.
  long cumulative_ = 0;
};

class CtHistogramIntervalPage : public CtCreatePage {
 public:
  explicit CtHistogramIntervalPage(CtHistogramCreateDialog* sheet);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  void OnControlNotify(ui::Window& control, int code) override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void Sync() override;

 private:
  struct Axis {
    long type = 0;  // 0 automatic, 1 number of intervals, 2 interval width
    long count = 10;
    double width = 100.0;
    long start = 0;
  };
  void ShowAxis();
  void StoreAxis();
  void EnableSize();

  static const Remembered<CtHistogramIntervalPage> kRemembered[];

  CtHistogramCreateDialog* sheet_;  // not owned
  // Normal-curve flag, remembered as "Normal"; it is written as CURVE only in two dimensions.
  long normal_ = 0;
  // Index into axes_ of the axis the controls show: 0 for X1, 1 for X2.
  int current_ = 0;
  // Both axes are kept, so switching the combo keeps each axis's edits. X2 is written to the
  // syntax only in three dimensions.
  Axis axes_[2];
};

}  // namespace kestgagv
