// The scatter chart dialog and its assign page; the fit-line and spikes pages are in their own
// files.
#pragma once

#include <memory>
#include <string>

#include "core/create_data.h"
#include "sheet/chart_look_page.h"
#include "sheet/create_dialog.h"
#include "sheet/titles_page.h"
#include "varlists/axis_group.h"
#include "varlists/drop_zone.h"

namespace kestgagv {

class CtScatterAssignPage;
class CtScatterFitPage;
class CtScatterSpikesPage;

// The scatter sheet, which owns its five pages and answers the questions they ask of each other.
class CtScatterCreateDialog : public CtCreateDialog {
 public:
  explicit CtScatterCreateDialog(CtCreateData* data);
  ~CtScatterCreateDialog() override;

  void AddPages() override;
  void AppendSyntax(std::string& syntax) override;
  void OnDictionaryChanged() override;

  // How the scatter pages reach each other.
  bool IsThreeD() const;
  // Forwards 0 or 1 to the spikes page, which shows or removes its X2 item; does nothing before
  // the pages exist.
  void TellSpikesThreeD(int threeD);
  bool FitHasMethod();
  bool SpikeToFitLine();

  // Raw pointers, null until AddPages has run.
  CtScatterAssignPage* assignPage() const { return assign_; }
  CtScatterFitPage* fitPage() const { return fit_; }
  CtScatterSpikesPage* spikesPage() const { return spikes_; }

 private:
  CtScatterAssignPage* assign_ = nullptr;  // pages: owned by the sheet
  CtScatterFitPage* fit_ = nullptr;
  CtScatterSpikesPage* spikes_ = nullptr;
  CtCreateTitlesPage* titles_ = nullptr;
  CtCreateChartLookPage* look_ = nullptr;
};

class CtScatterAssignPage : public CtCreatePage {
 public:
  CtScatterAssignPage(CtCreateData* data, CtScatterCreateDialog* sheet);
  ~CtScatterAssignPage() override;

  bool OnInitDialog() override;
  int AppendSyntax(std::string& syntax) override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void RefreshVariables() override;
  void Sync() override;
  int Validate() override;
  void OnControlNotify(ui::Window& control, int code) override;

  // True only for kCoordThree, although the combo shows 3D for every system other than vertical
  // and horizontal.
  bool Is3D() const { return coordinate_ == kCoordThree; }
  bool HasPointLabel() const;
  int coordinate() const { return coordinate_; }
  // Null for a role whose zone does not exist yet.
  CtDropZone* zone(CtChartAttribute role) const;

 private:
  void PopulateZones();
  void CommitZones();
  // The syntax of a role's zone, or an empty string when the role has no zone; withType is passed
  // through to the zone.
  std::string ZoneText(CtChartAttribute role, int withType) const;

  CtCreateData* data_;            // not owned: the host's
  CtScatterCreateDialog* sheet_;  // not owned: the sheet owns this page
  std::unique_ptr<CtDropZone> source_;
  std::unique_ptr<CtAxisGroup> axes_;
  std::unique_ptr<CtDropZone> color_, style_, size_, panel_, pointLabel_;
  // Starts vertical; Reset replaces it with the data's coordinate system.
  int coordinate_ = kCoordVertical;
};

}  // namespace kestgagv
