// The assign page shared by the box plot and the error-bar chart: an axis picture laid out
// vertically, horizontally or in three dimensions, orientation buttons, colour, style and panel
// targets. The two-dimensional orientation chosen with the buttons is remembered apart and comes
// back when the user leaves three dimensions.
#pragma once

#include <memory>
#include <string>

#include "core/create_data.h"
#include "sheet/create_dialog.h"
#include "varlists/axis_group.h"
#include "varlists/drop_zone.h"

namespace kestgagv {

class CtOrientedAssignPage : public CtCreatePage {
 public:
  // `yScaleOnly`: the Y target takes scale variables only (box plots and error bars).
  CtOrientedAssignPage(const ui::PageTemplate* pageTemplate, CtCreateData* data,
                       CtCreateDialog* sheet, int viewNameId, bool yScaleOnly = true);
  ~CtOrientedAssignPage() override;

  bool OnInitDialog() override;
  int AppendSyntax(std::string& syntax) override;
  void Reset() override;
  void RefreshVariables() override;
  void Sync() override;
  int Validate() override;
  void OnControlNotify(ui::Window& control, int code) override;

  int coordinate() const { return coordinate_; }
  // The drop-down shows the three-dimensional effect.
  bool EffectChosen() const;
  const VarSpec* yVariable() const;
  virtual CtDropZone* zone(CtChartAttribute role) const;

 protected:
  // The point-label target of the box plot, between the coordinate and the effect clauses.
  virtual void AppendPointLabel(std::string&) {}
  virtual void CreateMoreZones() {}
  std::string ZoneText(CtChartAttribute role, int withType) const;
  int viewNameId() const { return viewNameId_; }
  void ZonesDo(bool commit);

  CtCreateData* data_;     // not owned: the host's
  CtCreateDialog* sheet_;  // not owned: the sheet owns this page
  std::unique_ptr<CtDropZone> source_, color_, style_, panel_, pointLabel_;
  long orientation_ = kCoordVertical;  // the remembered two-dimensional orientation

 private:
  void LayOut();
  void ShowOrientation();
  void RestrictY();

  int viewNameId_;
  bool yScaleOnly_;
  std::unique_ptr<CtAxisGroup> axes_;
  int coordinate_ = kCoordVertical;
};

}  // namespace kestgagv
