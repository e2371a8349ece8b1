// The stacked bar dialog (plain and 100%), its assign page and options page.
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

class CtStackedBarAssignPage;
class CtStackedBarOptionsPage;

// Sheet for both stacked-bar forms; the assign page takes the same `stacked` flag in its own
// constructor.
class CtStackedBarCreateDialog : public CtCreateDialog {
 public:
  // `stacked` nonzero: a stacked bar; 0: a 100% stacked bar.
  CtStackedBarCreateDialog(CtCreateData* data, int stacked);
  ~CtStackedBarCreateDialog() override;

  void AddPages() override;
  void OnDictionaryChanged() override;

  // For the options page.
  bool HasCluster() const;
  bool ThreeDimensional() const;

 protected:
  bool OnInitDialog() override;

 private:
  int stacked_;
  CtStackedBarAssignPage* assign_ = nullptr;  // pages: owned by the sheet
  CtStackedBarOptionsPage* options_ = nullptr;
  CtCreateTitlesPage* titles_ = nullptr;
  CtCreateChartLookPage* look_ = nullptr;
};

// Assign page for stacked bars: a source list, segment, cluster and panel drop targets and an axis
// group, plus a summary-function combo in picker_.
class CtStackedBarAssignPage : public CtCreatePage {
 public:
  CtStackedBarAssignPage(CtCreateData* data, int stacked, CtStackedBarCreateDialog* sheet);
  ~CtStackedBarAssignPage() override;

  bool OnInitDialog() override;
  int AppendSyntax(std::string& syntax) override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void RefreshVariables() override;
  void Sync() override;
  int Validate() override;
  void OnControlNotify(ui::Window& control, int code) override;

  bool HasCluster() const;
  int coordinate() const { return coordinate_; }
  CtDropZone* zone(CtChartAttribute role) const;

 private:
  void LayOut();
  void ShowButtons();
  void UpdateSummaryState();
  std::string ZoneText(CtChartAttribute role, int withType) const;

  // Table of remembered settings, of the same Remembered type that the box and error-bar pages
  // fill with a registry name, a member, a default and a control binding.
  static const Remembered<CtStackedBarAssignPage> kRemembered[];

  CtCreateData* data_;               // not owned: the host's
  CtStackedBarCreateDialog* sheet_;  // not owned
  int stacked_;
  KestGRUISumFuncCombo picker_;
  std::unique_ptr<CtDropZone> source_, segment_, cluster_, panel_;
  std::unique_ptr<CtAxisGroup> axes_;
  // Starts with segment-by 1, count as the summary function, and vertical for both the
  // two-dimensional axis type and the current coordinate.
  long segmentBy_ = 1;
  long summaryFunction_ = kSumCount;
  long axisType2D_ = kCoordVertical;
  int coordinate_ = kCoordVertical;
};

// Options page for stacked bars; it keeps the sheet so it can ask the two queries marked for it,
// HasCluster and ThreeDimensional.
class CtStackedBarOptionsPage : public CtCreatePage {
 public:
  explicit CtStackedBarOptionsPage(CtStackedBarCreateDialog* sheet);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  void OnControlNotify(ui::Window& control, int code) override;
  int AppendSyntax(std::string& syntax) override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void Sync() override;

 private:
  void UpdateEnabling();

  static const Remembered<CtStackedBarOptionsPage> kRemembered[];

  CtStackedBarCreateDialog* sheet_;  // not owned
  // Label switches for segments and bars; of these only the bar category label starts on.
  long segCategory_ = 0, segPercent_ = 0, segCount_ = 0, segSwatch_ = 0;
  long barCategory_ = 1, barPercent_ = 0, barCount_ = 0;
  // collapse_ starts off with collapsePercent_ at 5, and collapseLabel_ starts empty.
  long effect_ = 0, showKey_ = 0, barShape_ = 1, collapse_ = 0, collapsePercent_ = 5;
  std::string collapseLabel_;
  long hideEmpty_ = 0;
};

}  // namespace kestgagv
