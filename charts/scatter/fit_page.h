// The scatter's fit-line page: a mean line, a linear regression or a local smoother, with
// their intervals.
#pragma once

#include <string>

#include "platform/controls.h"
#include "sheet/create_page.h"

namespace kestgagv {

class CtScatterCreateDialog;

class CtScatterFitPage : public CtCreatePage {
 public:
  enum Method : long { kNone = 0, kMean = 1, kRegression = 2, kSmoother = 3 };
  enum Flag : long {
    kFlagIntervalMean = 1,
    kFlagIntervalIndividual = 2,
    kFlagLineTotal = 4,
    kFlagLineSubgroups = 8,
    kFlagMeanInterval = 16,
    kFlagSameBandwidth = 32,
    kFlagConstant = 64,
  };

  explicit CtScatterFitPage(CtScatterCreateDialog* sheet);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  void OnControlNotify(ui::Window& control, int code) override;
  int AppendSyntax(std::string& syntax) override;
  void Reset() override;
  void Sync() override;

  // Whether a method other than none is chosen, after syncing.
  bool HasMethod();
  long method() const { return method_; }
  long flags() const { return flags_; }

 private:
  void FillCombos();
  void LayOut();
  void EnableLevels(bool active);

  static const Remembered<CtScatterFitPage> kRemembered[];

  CtScatterCreateDialog* sheet_;  // not owned
  long method_ = kNone;
  long flags_ = 0;
  long level_ = 950;
  long kernel_ = 0;
  double x1Multiplier_ = 1.0;
  double x2Multiplier_ = 1.0;
  ui::KestUIUnitControl meanLevel_;
  ui::KestUIUnitControl intervalLevel_;
};

}  // namespace kestgagv
