// The error-bar chart dialog, its assign page (the statistic and its level) and its options page.
#pragma once

#include <memory>
#include <string>

#include "charts/box/oriented_assign_page.h"
#include "graphcontrols/grui.h"
#include "platform/controls.h"
#include "sheet/chart_look_page.h"
#include "sheet/create_dialog.h"
#include "sheet/titles_page.h"

namespace kestgagv {

class CtErrorBarAssignPage;
class CtErrorBarOptionsPage;

class CtErrorBarCreateDialog : public CtCreateDialog {
 public:
  explicit CtErrorBarCreateDialog(CtCreateData* data);
  ~CtErrorBarCreateDialog() override;

  void AddPages() override;
  void OnDictionaryChanged() override;

  // The Y variable's display format, or F16.2 when Y is empty.
  VarFormat GetYFormat() const;

  CtErrorBarAssignPage* assignPage() const { return assign_; }

 private:
  CtErrorBarAssignPage* assign_ = nullptr;  // pages: owned by the sheet
  CtErrorBarOptionsPage* options_ = nullptr;
  CtCreateTitlesPage* titles_ = nullptr;
  CtCreateChartLookPage* look_ = nullptr;
};

class CtErrorBarAssignPage : public CtOrientedAssignPage {
 public:
  struct Statistic {
    StrId text;
    const char* keyword;
    long CtErrorBarAssignPage::*level;
    int minimum, maximum, tick;
    StrId levelLabel;
  };
  static const Statistic kStatistics[3];

  CtErrorBarAssignPage(CtCreateData* data, CtErrorBarCreateDialog* sheet);

  bool OnInitDialog() override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void Sync() override;
  void OnControlNotify(ui::Window& control, int code) override;

  long statistic() const { return statistic_; }

 private:
  void ShowStatistic();
  long& Level(long statistic) { return this->*kStatistics[statistic].level; }

  static const Remembered<CtErrorBarAssignPage> kRemembered[];

  ui::KestUIUnitControl level_;
  long statistic_ = 0;
  long levelCi_ = 950, levelSd_ = 20, levelSe_ = 20;
  long displayKey_ = 1;
};

class CtErrorBarOptionsPage : public CtCreatePage {
 public:
  explicit CtErrorBarOptionsPage(CtErrorBarCreateDialog* sheet);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  void OnControlNotify(ui::Window& control, int code) override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void Sync() override;
  int Validate() override;

  // The baseline as shown: in the format's decimals, or more when the value needs them, so that
  // what was typed is what the command carries.
  static std::string BaselineText(double value, VarFormat format);

 private:
  void ShowBaseline();

  static const Remembered<CtErrorBarOptionsPage> kRemembered[];

  CtErrorBarCreateDialog* sheet_;  // not owned
  KestGRUIIocvEditCtrl baselineField_;
  long caps_ = 0, direction_ = 0, meanLabel_ = 0, countLabel_ = 0, symbol_ = 1;
  double baseline_ = 0.0;
};

}  // namespace kestgagv
