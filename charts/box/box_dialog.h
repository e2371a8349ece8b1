// The box-plot dialog, its assign page and its options page.
#pragma once

#include <memory>
#include <string>

#include "charts/box/oriented_assign_page.h"
#include "sheet/chart_look_page.h"
#include "sheet/create_dialog.h"
#include "sheet/titles_page.h"

namespace kestgagv {

class CtBoxPlotAssignPage;
class CtBoxPlotOptionsPage;

// Sheet for box plots; its page pointers stay null until AddPages runs, so assignPage() returns
// nullptr before then and ThreeDimensional() answers false.
class CtBoxPlotCreateDialog : public CtCreateDialog {
 public:
  explicit CtBoxPlotCreateDialog(CtCreateData* data);
  ~CtBoxPlotCreateDialog() override;

  void AddPages() override;
  void OnDictionaryChanged() override;

  // For the options page: three-dimensional coordinates, or the effect entry.
  bool ThreeDimensional() const;

  CtBoxPlotAssignPage* assignPage() const { return assign_; }

 private:
  CtBoxPlotAssignPage* assign_ = nullptr;  // pages: owned by the sheet
  CtBoxPlotOptionsPage* options_ = nullptr;
  CtCreateTitlesPage* titles_ = nullptr;
  CtCreateChartLookPage* look_ = nullptr;
};

// On top of the shared oriented page this adds only the ` /BOX` element keyword and the
// point-label clause.
class CtBoxPlotAssignPage : public CtOrientedAssignPage {
 public:
  CtBoxPlotAssignPage(CtCreateData* data, CtBoxPlotCreateDialog* sheet);
  int AppendElementSyntax(std::string& syntax) override;

 protected:
  void AppendPointLabel(std::string& syntax) override;
};

// Box options page; it keeps the sheet to ask ThreeDimensional, which gates both the shape radios
// and the BOXBASE clause.
class CtBoxPlotOptionsPage : public CtCreatePage {
 public:
  explicit CtBoxPlotOptionsPage(CtBoxPlotCreateDialog* sheet);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void Sync() override;

 private:
  void EnableShape(bool enabled);

  static const Remembered<CtBoxPlotOptionsPage> kRemembered[];

  CtBoxPlotCreateDialog* sheet_;  // not owned
  // These match the defaults in kRemembered: outliers, extremes and median on, square base, count
  // labels off and the first cap style.
  long outliers_ = 1, extremes_ = 1, base_ = 1, median_ = 1, labels_ = 0, caps_ = 0;
};

}  // namespace kestgagv
