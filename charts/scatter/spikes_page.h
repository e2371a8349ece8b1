// The scatter's spikes page: lines from each point to a reference, one subcommand a reference.
#pragma once

#include <string>

#include "sheet/create_page.h"

namespace kestgagv {

class CtScatterCreateDialog;

class CtScatterSpikesPage : public CtCreatePage {
 public:
  explicit CtScatterSpikesPage(CtScatterCreateDialog* sheet);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  int AppendSyntax(std::string& syntax) override;
  void Reset() override;
  void Sync() override;

  void SetThreeD(int threeD);
  void SetHasFit(int hasFit);
  int GetSpikeToFitLine() const { return static_cast<int>(toFitLine_); }

 private:
  // Inserts or removes an item that comes and goes, found by its text.
  void ShowItem(int textId, int afterTextId, long flag, bool shown, long* present);

  static const Remembered<CtScatterSpikesPage> kRemembered[];

  CtScatterCreateDialog* sheet_;  // not owned
  long toOrigin_ = 0, toCorner_ = 0, toTotalCentroid_ = 0, toSubgroupCentroid_ = 0;
  long toX1_ = 0, toX2_ = 0, toY_ = 0, toFloor_ = 0, toFitLine_ = 0;
  long legendColors_ = 0, legendStyles_ = 0;
  long threeD_ = 0, x2Present_ = 0;
  long hasFit_ = 0, fitPresent_ = 0;
};

}  // namespace kestgagv
