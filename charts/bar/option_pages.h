// The option pages of the bar family: bar options, error bars, area options, dot-line options.
#pragma once

#include <string>

#include "charts/bar/bar_dialog.h"
#include "graphcontrols/grui.h"
#include "sheet/create_page.h"

namespace kestgagv {

// Bar options page, shown inside a CtBarOptionsHost; it keeps the bar shape, the bar base, label
// flags and a baseline value that starts out automatic (baselineAuto_ is 1).
class CtBarChartBarOptionsPage : public CtCreatePage {
 public:
  explicit CtBarChartBarOptionsPage(CtBarOptionsHost* sheet);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  long OnMessage(unsigned message, long wparam, long lparam) override;
  void OnControlNotify(ui::Window& control, int code) override;
  void Reset() override;
  void Sync() override;
  int Validate() override;
  int AppendElementSyntax(std::string& syntax) override;

 private:
  void UpdateEnabling();
  bool ThreeDimensional() const;

  // Table that ties remembered keys to this page's fields, in the same form as the tables in
  // stacked.cpp.
  static const Remembered<CtBarChartBarOptionsPage> kRemembered[];

  CtBarOptionsHost* sheet_;  // not owned
  KestGRUIIocvEditCtrl baselineField_;
  VarFormat shownFormat_{};
  bool haveFormat_ = false;
  long barShape_ = 0, barBase_ = 0, labelValues_ = 0, labelCounts_ = 0, baselineAuto_ = 1;
  double baseline_ = 0.0;
  int rangeChanged_ = 0;
  unsigned newRangeMessage_;
};

class CtBarChartErrorBarsPage : public CtCreatePage {
 public:
  // One row of the statistic table: a label resource, a command keyword, an integer range with a
  // step and a default, and a value text.
  struct Statistic {
    int labelId;
    const char* keyword;
    int minimum, maximum, tick, def;
    const char* value;
  };
  static const Statistic kStatistics[];

  explicit CtBarChartErrorBarsPage(CtBarChartCreateDialog* sheet);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  void OnControlNotify(ui::Window& control, int code) override;
  void Reset() override;
  void Sync() override;
  int AppendElementSyntax(std::string& syntax) override;

 private:
  void ReadSettings();
  void WriteSettings();
  void ShowStatistic();
  void StoreLevelField();
  void UpdateEnabling();
  bool Available() const;

  static const Remembered<CtBarChartErrorBarsPage> kRemembered[];

  CtBarChartCreateDialog* sheet_;  // not owned
  // capWidth_ starts at 45, while the other choices start at index 0.
  long display_ = 0, statistic_ = 0, capStyle_ = 0, direction_ = 0, capWidth_ = 45;
  // Three stored levels, starting at 950, 10 and 10.
  long level_[3] = {950, 10, 10};
};

// Among the four pages in this header, only this one also overrides AppendSyntax as well as
// AppendElementSyntax.
class CtAreaOptionsPage : public CtCreatePage {
 public:
  explicit CtAreaOptionsPage(CtAreaChartCreateDialog* sheet);

  bool OnInitDialog() override;
  void Reset() override;
  void Sync() override;
  int AppendSyntax(std::string& syntax) override;
  int AppendElementSyntax(std::string& syntax) override;

 private:
  static const Remembered<CtAreaOptionsPage> kRemembered[];

  long pointValue_ = 0, pointCount_ = 0, pointPercent_ = 0;
  // breakAtMissing_ starts on, while the other label flags start off.
  long areaCategory_ = 0, areaCount_ = 0, areaPercent_ = 0, breakAtMissing_ = 1;
};

class CtDotLineChartOptionsPage : public CtCreatePage {
 public:
  // Takes the chart type, kept in type_, and a title resource id, so the same class can serve more
  // than one chart type.
  CtDotLineChartOptionsPage(CtBarChartCreateDialog::ChartType type, CtBarChartCreateDialog* sheet,
                            int titleId);

  bool OnInitDialog() override;
  void OnControlNotify(ui::Window& control, int code) override;
  void Reset() override;
  void Sync() override;
  int AppendElementSyntax(std::string& syntax) override;

 private:
  void UpdateEnabling();
  void ReadSettings();

  static const Remembered<CtDotLineChartOptionsPage> kRemembered[];

  CtBarChartCreateDialog::ChartType type_;
  // As on the area page, breakAtMissing_ starts on.
  long display_ = 0, interpolation_ = 0, dropLines_ = 0, breakAtMissing_ = 1;
  long dotValue_ = 0, dotCount_ = 0, dotPercent_ = 0;
  long lineCategory_ = 0, lineCount_ = 0, linePercent_ = 0;
};

}  // namespace kestgagv
