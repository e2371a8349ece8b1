// The pie chart dialog (simple, clustered, plotted), its assign pages and options pages.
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

class CtSimplePieAssignPage;
class CtPieOptionsPage;

// Holds one pie type for its whole life. The type chooses the pages in AddPages and the caption in
// OnInitDialog, and the options pages reach the assign page through HasCluster and IsThreeD.
class CtPieCreateDialog : public CtCreateDialog {
 public:
  // These values are looked up in kPieConstants by match, not used as indexes.
  enum PieType { kSimple = 0, kClustered = 1, kPlotted = 2 };

  CtPieCreateDialog(CtCreateData* data, PieType type);
  ~CtPieCreateDialog() override;

  void AddPages() override;
  void OnDictionaryChanged() override;

  // Answered by the assign page, for the options page.
  virtual bool HasCluster() const;
  // Both answer false until AddPages has set the assign page.
  virtual bool IsThreeD() const;

  PieType pieType() const { return type_; }
  CtSimplePieAssignPage* assignPage() const { return assign_; }
  CtPieOptionsPage* optionsPage() const { return options_; }

 protected:
  // Replaces the caption for the clustered and plotted types.
  bool OnInitDialog() override;

 private:
  PieType type_;
  CtSimplePieAssignPage* assign_ = nullptr;  // pages: owned by the sheet
  CtPieOptionsPage* options_ = nullptr;
  CtCreateTitlesPage* titles_ = nullptr;
  CtCreateChartLookPage* look_ = nullptr;
};

// Runs the assign steps for all three types. Derived pages extend them through the protected hooks
// rather than overriding Reset, Sync or AppendSyntax.
class CtSimplePieAssignPage : public CtCreatePage {
 public:
  CtSimplePieAssignPage(CtCreateData* data, CtPieCreateDialog* sheet, int viewNameId);
  ~CtSimplePieAssignPage() override;

  bool OnInitDialog() override;
  int AppendSyntax(std::string& syntax) override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void RefreshVariables() override;
  void Sync() override;
  int Validate() override;
  void OnControlNotify(ui::Window& control, int code) override;

  virtual bool IsThreeD() const;
  virtual bool EffectChosen() const;
  // The simple page answers true even though it has no cluster zone; the clustered page overrides
  // this with a test of its zone.
  virtual bool HasCluster() const { return true; }
  // Must run before Reset so that ShowCoordinate finds an entry to select.
  virtual void FillDropDown();

  KestGRUISumFuncCombo& picker() { return picker_; }
  // Returns null for a role the page has no zone for.
  virtual CtDropZone* zone(CtChartAttribute role) const;

 protected:
  // What the derived pages add to the simple page's steps.
  virtual void CreateMoreZones() {}
  virtual void PopulateMore() {}
  // Sync calls this before committing the base zones, and RefreshVariables calls it after them.
  virtual void CommitMore() {}
  virtual void AppendMore(std::string&) {}
  // Called from Reset before the zones are populated.
  virtual void ShowCoordinate();
  // The plotted page covers the picker while an axis shows the case number.
  virtual bool AxisShowsCase() const { return false; }
  // False hides the axis frame controls in OnInitDialog.
  virtual bool ShowsAxes() const { return false; }
  void UpdateSummaryState();
  // withType is passed to the zone's GetSyntax; the plotted axes use 1.
  std::string ZoneText(CtChartAttribute role, int withType) const;
  int DropDownEntry() const;

  CtCreateData* data_;        // not owned: the host's
  CtPieCreateDialog* sheet_;  // not owned: the sheet owns this page
  // Created in OnInitDialog and null before it; Reset and RefreshVariables touch them only once
  // the page is initialised.
  std::unique_ptr<CtDropZone> source_, slice_, summary_, panel_;

 private:
  static const Remembered<CtSimplePieAssignPage> kRemembered[];

  int viewNameId_;
  KestGRUISumFuncCombo picker_;
  // 1 writes the slice zone as COLOR of type CATEGORICAL, and 0 writes it as STYLE.
  long sliceAsColor_ = 1;
  long summaryFunction_ = kSumSum;
  double funcValue1_ = 0.0;
  double funcValue2_ = 0.0;
  long displayKey_ = 1;
};

class CtClusteredPieAssignPage : public CtSimplePieAssignPage {
 public:
  using CtSimplePieAssignPage::CtSimplePieAssignPage;
  bool HasCluster() const override;
  CtDropZone* zone(CtChartAttribute role) const override;

 protected:
  void CreateMoreZones() override;
  void PopulateMore() override;
  void CommitMore() override;
  void AppendMore(std::string& syntax) override;

  std::unique_ptr<CtDropZone> cluster_;
};

class CtPlottedPieAssignPage : public CtClusteredPieAssignPage {
 public:
  using CtClusteredPieAssignPage::CtClusteredPieAssignPage;
  // True for both the 3D and effect entries, since each sets the three coordinate.
  bool IsThreeD() const override { return coordinate_ == kCoordThree; }
  bool EffectChosen() const override;
  void FillDropDown() override;
  void OnControlNotify(ui::Window& control, int code) override;
  CtDropZone* zone(CtChartAttribute role) const override;

 protected:
  void CreateMoreZones() override;
  void PopulateMore() override;
  void CommitMore() override;
  void AppendMore(std::string& syntax) override;
  void ShowCoordinate() override;
  bool AxisShowsCase() const override;
  bool ShowsAxes() const override { return true; }

 private:
  // Null until CreateMoreZones. coordinate_ and effect_ are set by ShowCoordinate and by the
  // drop-down handler.
  std::unique_ptr<CtAxisGroup> axes_;
  int coordinate_ = kCoordVertical;
  int effect_ = kEffectNone;
};

class CtPieOptionsPage : public CtCreatePage {
 public:
  explicit CtPieOptionsPage(CtPieCreateDialog* sheet,
                            const ui::PageTemplate* pageTemplate = nullptr);

  bool OnInitDialog() override;
  void OnControlNotify(ui::Window& control, int code) override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void Sync() override;

 protected:
  void UpdateSliceEnabling();

  // Shared with the clustered options page, which asks it for HasCluster.
  CtPieCreateDialog* sheet_;  // not owned

 private:
  static const Remembered<CtPieOptionsPage> kRemembered[];

  long category_ = 1, percent_ = 0, count_ = 0, value_ = 0;
  long direction_ = 1, start_ = 1, location_ = 1;
};

class CtClusteredPieOptionsPage : public CtPieOptionsPage {
 public:
  explicit CtClusteredPieOptionsPage(CtPieCreateDialog* sheet);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  void OnControlNotify(ui::Window& control, int code) override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void Sync() override;

 private:
  void UpdateClusterEnabling();

  static const Remembered<CtClusteredPieOptionsPage> kRemembered[];

  // These shadow the base fields of the same names: the base methods keep the slice labels, and
  // these hold the cluster labels under their own keys.
  long category_ = 1, count_ = 0, percent_ = 0, value_ = 0, location_ = 1;
};

}  // namespace kestgagv
