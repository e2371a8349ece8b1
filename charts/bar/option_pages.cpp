#include "charts/bar/option_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/strings.h"
#include "host/syntax.h"
#include "host/text.h"
#include "platform/desktop.h"
#include "platform/prompt.h"
#include "resources/pages.h"

namespace kestgagv {

using namespace res;

namespace {

int CheckedIndex(const ui::PropertyPage& page, std::initializer_list<int> ids) {
  int index = 0;
  for (int id : ids) {
    if (page.Control<ui::Button>(id)->GetCheck()) return index;
    ++index;
  }
  return 0;
}

void CheckIndex(const ui::PropertyPage& page, std::initializer_list<int> ids, long index) {
  long i = 0;
  for (int id : ids) page.Control<ui::Button>(id)->SetCheck(i++ == index ? 1 : 0);
}

}  // namespace

// [SECTION] Bar options

CtBarChartBarOptionsPage::CtBarChartBarOptionsPage(CtBarChartCreateDialog* sheet)
    : CtCreatePage(&kBarOptionsPage),
      sheet_(sheet),
      newRangeMessage_(ui::RegisterWindowMessage("WM_NEWRANGE_VARIABLE")) {}

bool CtBarChartBarOptionsPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  baselineField_.SubclassDlgItem(kIdcBaselineValue, this);
  Reset();
  return true;
}

bool CtBarChartBarOptionsPage::ThreeDimensional() const {
  return sheet_->GetCoordinate() == kCoordThree || sheet_->IsEffectChosen();
}

void CtBarChartBarOptionsPage::Reset() {
  GetRegLong("Shape", &barShape_, 0);
  GetRegLong("Base", &barBase_, 0);
  GetRegLong("Values", &labelValues_, 0);
  GetRegLong("Cases", &labelCounts_, 0);
  if (rangeChanged_) {
    baselineAuto_ = 1;
  } else {
    GetRegLong("Auto", &baselineAuto_, 1);
  }
  GetRegFloat("Baseline", &baseline_, 0.0);
  if (!IsInitialised()) return;
  CheckIndex(*this, {kIdcRectangle, kIdcPyramid, kIdcObelisk}, barShape_);
  CheckIndex(*this, {kIdcSquareBase, kIdcRoundBase}, barBase_);
  Control<ui::Button>(kIdcLabelValues)->SetCheck(labelValues_ ? 1 : 0);
  Control<ui::Button>(kIdcLabelCounts)->SetCheck(labelCounts_ ? 1 : 0);
  CheckIndex(*this, {kIdcBaselineAuto, kIdcBaselineCustom}, baselineAuto_ ? 0 : 1);
  haveFormat_ = false;
  UpdateEnabling();
}

void CtBarChartBarOptionsPage::UpdateEnabling() {
  if (!IsInitialised()) return;
  const bool threeD = ThreeDimensional();
  for (int id : {kIdcSquareBase, kIdcRoundBase}) GetDlgItem(id)->Enable(threeD);
  const bool categorical = sheet_->GetYType() == kVarCategorical;
  for (int id : {kIdcBaselineAuto, kIdcBaselineCustom}) GetDlgItem(id)->Enable(!categorical);
  const bool custom = Control<ui::Button>(kIdcBaselineCustom)->GetCheck() != 0;
  GetDlgItem(kIdcBaselineValue)->Enable(!categorical && custom);
  const VarFormat format = sheet_->GetYFormat();
  if (!haveFormat_ || !(format == shownFormat_)) {
    // A field whose text is no number keeps it, so that validation can point at it.
    double shown = 0;
    const bool valid = baselineField_.GetValue(&shown) || baselineField_.edit()->text().empty();
    shownFormat_ = format;
    haveFormat_ = true;
    baselineField_.SetFormat(format);
    if (valid) baselineField_.SetValue(baseline_);
  }
}

bool CtBarChartBarOptionsPage::OnSetActive() {
  UpdateEnabling();
  return true;
}

long CtBarChartBarOptionsPage::OnMessage(unsigned message, long wparam, long lparam) {
  if (message != newRangeMessage_) return CtCreatePage::OnMessage(message, wparam, lparam);
  baselineAuto_ = 1;
  rangeChanged_ = 1;
  if (IsInitialised()) {
    CheckIndex(*this, {kIdcBaselineAuto, kIdcBaselineCustom}, 0);
    UpdateEnabling();
  }
  return 0;
}

void CtBarChartBarOptionsPage::OnControlNotify(ui::Window& control, int code) {
  if (code == ui::kNotifyClicked &&
      (control.id() == kIdcBaselineAuto || control.id() == kIdcBaselineCustom)) {
    UpdateEnabling();
  }
}

void CtBarChartBarOptionsPage::Sync() {
  if (IsInitialised()) {
    barShape_ = CheckedIndex(*this, {kIdcRectangle, kIdcPyramid, kIdcObelisk});
    barBase_ = CheckedIndex(*this, {kIdcSquareBase, kIdcRoundBase});
    labelValues_ = Control<ui::Button>(kIdcLabelValues)->GetCheck() ? 1 : 0;
    labelCounts_ = Control<ui::Button>(kIdcLabelCounts)->GetCheck() ? 1 : 0;
    baselineAuto_ = Control<ui::Button>(kIdcBaselineCustom)->GetCheck() ? 0 : 1;
    double value = 0;
    if (baselineField_.GetValue(&value)) baseline_ = value;
  } else {
    GetRegLong("Shape", &barShape_, 0);
    GetRegLong("Base", &barBase_, 0);
    GetRegLong("Values", &labelValues_, 0);
    GetRegLong("Cases", &labelCounts_, 0);
    if (!rangeChanged_) GetRegLong("Auto", &baselineAuto_, 1);
    GetRegFloat("Baseline", &baseline_, 0.0);
  }
  SetRegLong("Shape", barShape_);
  SetRegLong("Base", barBase_);
  SetRegLong("Values", labelValues_);
  SetRegLong("Cases", labelCounts_);
  SetRegLong("Auto", baselineAuto_);
  SetRegFloat("Baseline", baseline_);
}

int CtBarChartBarOptionsPage::Validate() {
  if (!IsInitialised()) return 1;
  double value = 0;
  if (Control<ui::Button>(kIdcBaselineCustom)->GetCheck() && !baselineField_.GetValue(&value)) {
    ui::MessageBox(this, LoadStr(196), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  }
  return 1;
}

int CtBarChartBarOptionsPage::AppendElementSyntax(std::string& s) {
  Sync();
  if (labelValues_ || labelCounts_) {
    s += " LABEL INSIDE ";
    if (labelValues_) s += "VAL ";
    if (labelCounts_) s += "N ";
  }
  static const char* const kShapes[] = {"RECTANGLE", "PYRAMID", "OBELISK"};
  s += " SHAPE = ";
  s += kShapes[std::clamp<long>(barShape_, 0, 2)];
  if (ThreeDimensional()) {
    s += " BARBASE = ";
    s += barBase_ == 1 ? "ROUND" : "SQUARE";
  }
  if (sheet_->GetYType() != kVarCategorical) {
    s += " BASELINE = ";
    if (baselineAuto_) {
      s += "AUTO";
    } else {
      char buf[400];
      std::snprintf(buf, sizeof buf, "%.2f", baseline_);
      std::string number = buf;
      KestSyntaxForceDecimal(number);
      s += number;
    }
  }
  return 1;
}

// [SECTION] Error bars

const CtBarChartErrorBarsPage::Statistic CtBarChartErrorBarsPage::kStatistics[] = {
    {172, "CI", 500, 999, 100, 950, "CI"},
    {171, "SD", 5, 60, 5, 10, "SD"},
    {170, "SE", 5, 60, 5, 10, "SE"},
    {0, nullptr, 0, 0, 0, 0, nullptr},
};

namespace {
constexpr int kStatisticCount = 3;
std::string FormatLevel(long tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}
}  // namespace

CtBarChartErrorBarsPage::CtBarChartErrorBarsPage(CtBarChartCreateDialog* sheet)
    : CtCreatePage(&kErrorBarsPage), sheet_(sheet) {}

bool CtBarChartErrorBarsPage::Available() const {
  return sheet_->GetSummaryFunction() == kSumMean;
}

bool CtBarChartErrorBarsPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  auto* stat = Control<ui::ComboBox>(kIdcStatistic);
  for (const Statistic* s = kStatistics; s->labelId != 0; ++s) {
    stat->AddString(LoadStrById(s->labelId), s - kStatistics);
  }
  Control<ui::Spin>(kIdcCapWidthSpin)->SetRange(0, 200);
  Reset();
  return true;
}

void CtBarChartErrorBarsPage::ReadSettings() {
  GetRegLong("Bar Display", &display_, 0);
  GetRegLong("Statistic", &statistic_, 0);
  if (statistic_ < 0 || statistic_ >= kStatisticCount) statistic_ = 0;
  for (int i = 0; i < kStatisticCount; ++i) {
    const Statistic& st = kStatistics[i];
    GetRegLong(st.value, &level_[i], st.def);
    level_[i] = std::clamp<long>(level_[i], st.minimum, st.maximum);
  }
  GetRegLong("Bar Shape", &capStyle_, 0);
  GetRegLong("Direction", &direction_, 0);
  GetRegLong("Cap Points", &capWidth_, 45);
  capWidth_ = std::clamp<long>(capWidth_, 0, 200);
}

void CtBarChartErrorBarsPage::Reset() {
  ReadSettings();
  if (!IsInitialised()) return;
  Control<ui::Button>(kIdcDisplayErrorBars)->SetCheck(display_ ? 1 : 0);
  Control<ui::ComboBox>(kIdcStatistic)->SetCurSel(static_cast<int>(statistic_));
  CheckIndex(*this, {kIdcCapSimple, kIdcCapFancy, kIdcCapNone}, capStyle_);
  CheckIndex(*this, {kIdcDirectionBoth, kIdcDirectionUp, kIdcDirectionDown, kIdcDirectionSign},
             direction_);
  Control<ui::Spin>(kIdcCapWidthSpin)->SetPos(static_cast<int>(capWidth_));
  GetDlgItem(kIdcCapWidth)->SetText(std::to_string(capWidth_));
  ShowStatistic();
  UpdateEnabling();
}

void CtBarChartErrorBarsPage::ShowStatistic() {
  const Statistic& st = kStatistics[statistic_];
  auto* slider = Control<ui::Slider>(kIdcLevelSlider);
  slider->SetRange(st.minimum, st.maximum);
  slider->SetTicFreq(st.tick);
  slider->SetPos(static_cast<int>(level_[statistic_]));
  auto* spin = Control<ui::Spin>(kIdcLevelSpin);
  spin->SetRange(st.minimum, st.maximum);
  spin->SetPos(static_cast<int>(level_[statistic_]));
  GetDlgItem(kIdcLevelLabel)->SetText(statistic_ == 0 ? LoadStr(173) : LoadStr(174));
  GetDlgItem(kIdcLevel)->SetText(FormatLevel(level_[statistic_]));
}

void CtBarChartErrorBarsPage::StoreLevelField() {
  double value = 0;
  const Statistic& st = kStatistics[statistic_];
  if (ParseDouble(GetDlgItem(kIdcLevel)->text(), &value)) {
    level_[statistic_] = std::clamp<long>(std::lround(value * 10), st.minimum, st.maximum);
  }
}

void CtBarChartErrorBarsPage::UpdateEnabling() {
  if (!IsInitialised()) return;
  const bool available = Available();
  GetDlgItem(kIdcDisplayErrorBars)->Enable(available);
  const bool on = available && Control<ui::Button>(kIdcDisplayErrorBars)->GetCheck() != 0;
  for (int id = kIdcIntervalGroup; id <= kIdcDirectionSign; ++id) {
    if (ui::Window* w = GetDlgItem(id)) w->Enable(on);
  }
}

bool CtBarChartErrorBarsPage::OnSetActive() {
  UpdateEnabling();
  return true;
}

void CtBarChartErrorBarsPage::OnControlNotify(ui::Window& control, int code) {
  switch (control.id()) {
    case kIdcDisplayErrorBars:
      if (code == ui::kNotifyClicked) UpdateEnabling();
      break;
    case kIdcStatistic:
      if (code == ui::kNotifySelChange) {
        StoreLevelField();
        statistic_ = Control<ui::ComboBox>(kIdcStatistic)->GetCurSel();
        ShowStatistic();
      }
      break;
    case kIdcLevelSlider:
      if (code == ui::kNotifyScroll) {
        level_[statistic_] = Control<ui::Slider>(kIdcLevelSlider)->GetPos();
        Control<ui::Spin>(kIdcLevelSpin)->SetPos(static_cast<int>(level_[statistic_]));
        GetDlgItem(kIdcLevel)->SetText(FormatLevel(level_[statistic_]));
      }
      break;
    case kIdcLevelSpin:
      if (code == ui::kNotifyScroll) {
        level_[statistic_] = Control<ui::Spin>(kIdcLevelSpin)->GetPos();
        Control<ui::Slider>(kIdcLevelSlider)->SetPos(static_cast<int>(level_[statistic_]));
        GetDlgItem(kIdcLevel)->SetText(FormatLevel(level_[statistic_]));
      }
      break;
    case kIdcLevel:
      if (code == ui::kNotifyEditChange) {
        StoreLevelField();
        Control<ui::Slider>(kIdcLevelSlider)->SetPos(static_cast<int>(level_[statistic_]));
        Control<ui::Spin>(kIdcLevelSpin)->SetPos(static_cast<int>(level_[statistic_]));
      }
      break;
    case kIdcCapWidthSpin:
      if (code == ui::kNotifyScroll) {
        GetDlgItem(kIdcCapWidth)
            ->SetText(std::to_string(Control<ui::Spin>(kIdcCapWidthSpin)->GetPos()));
      }
      break;
    default:
      break;
  }
}

void CtBarChartErrorBarsPage::Sync() {
  if (IsInitialised()) {
    display_ = Control<ui::Button>(kIdcDisplayErrorBars)->GetCheck() ? 1 : 0;
    StoreLevelField();
    capStyle_ = CheckedIndex(*this, {kIdcCapSimple, kIdcCapFancy, kIdcCapNone});
    direction_ = CheckedIndex(
        *this, {kIdcDirectionBoth, kIdcDirectionUp, kIdcDirectionDown, kIdcDirectionSign});
    long width = capWidth_;
    if (ParseLong(GetDlgItem(kIdcCapWidth)->text(), &width))
      capWidth_ = std::clamp<long>(width, 0, 200);
  } else {
    ReadSettings();
  }
  SetRegLong("Statistic", statistic_);
  for (int i = 0; i < kStatisticCount; ++i) SetRegLong(kStatistics[i].value, level_[i]);
  SetRegLong("Bar Shape", capStyle_);
  SetRegLong("Direction", direction_);
  SetRegLong("Bar Display", display_);
  SetRegLong("Cap Points", capWidth_);
}

int CtBarChartErrorBarsPage::AppendElementSyntax(std::string& s) {
  Sync();
  if (!Available() || !display_) return 1;
  char buf[64];
  std::snprintf(buf, sizeof buf, " /ERRORBAR %s(%ld.%ld) ", kStatistics[statistic_].keyword,
                level_[statistic_] / 10, level_[statistic_] % 10);
  s += buf;
  static const char* const kDirections[] = {"BOTH", "UP", "DOWN", "SIGN"};
  static const char* const kCaps[] = {"T", "FANCY", "NONE"};
  s += " DIRECTION = ";
  s += kDirections[std::clamp<long>(direction_, 0, 3)];
  s += " CAPWIDTH (" + std::to_string(capWidth_) + ")";
  s += " CAPSTYLE = ";
  s += kCaps[std::clamp<long>(capStyle_, 0, 2)];
  return 1;
}

// [SECTION] Area options

namespace {
constexpr const char* kAreaValues[7] = {"LabelPointValue",
                                        "LabelPointCount",
                                        "LabelPointPercent",
                                        "LabelAreaValue",
                                        "LabelAreaCount",
                                        "LabelAreaPercent",
                                        "Break"};
constexpr int kAreaIds[7] = {kIdcPointValue, kIdcPointCount,  kIdcPointPercent, kIdcAreaCategory,
                             kIdcAreaCount,  kIdcAreaPercent, kIdcAreaBreak};
}  // namespace

CtAreaOptionsPage::CtAreaOptionsPage(CtAreaChartCreateDialog*) : CtCreatePage(&kAreaOptionsPage) {}

bool CtAreaOptionsPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  Reset();
  return true;
}

void CtAreaOptionsPage::Reset() {
  for (int i = 0; i < 7; ++i) GetRegLong(kAreaValues[i], &values_[i], i == 6 ? 1 : 0);
  if (!IsInitialised()) return;
  for (int i = 0; i < 7; ++i) Control<ui::Button>(kAreaIds[i])->SetCheck(values_[i] ? 1 : 0);
}

void CtAreaOptionsPage::Sync() {
  for (int i = 0; i < 7; ++i) {
    if (IsInitialised()) {
      values_[i] = Control<ui::Button>(kAreaIds[i])->GetCheck() ? 1 : 0;
    } else {
      GetRegLong(kAreaValues[i], &values_[i], i == 6 ? 1 : 0);
    }
  }
  for (int i = 0; i < 7; ++i) SetRegLong(kAreaValues[i], values_[i]);
}

int CtAreaOptionsPage::AppendSyntax(std::string&) {
  return 1;
}

int CtAreaOptionsPage::AppendElementSyntax(std::string& s) {
  Sync();
  if (values_[0] || values_[1] || values_[2]) {
    s += " POINTLABEL";
    if (values_[0]) s += " VAL";
    if (values_[1]) s += " N";
    if (values_[2]) s += " PCT";
  }
  if (values_[3] || values_[4] || values_[5]) {
    s += " AREALABEL";
    if (values_[3]) s += " CAT";
    if (values_[4]) s += " N";
    if (values_[5]) s += " PCT";
  }
  s += " BREAK=";
  s += values_[6] ? "MISSING" : "NONE";
  return 1;
}

// [SECTION] Dot-line options

namespace {
constexpr const char* kInterpolations[10] = {"STRAIGHT",  "LSTEP",    "CSTEP", "RSTEP",
                                             "LJUMP",     "CJUMP",    "RJUMP", "SPLINE",
                                             "LAGRANGE3", "LAGRANGE5"};
}

CtDotLineChartOptionsPage::CtDotLineChartOptionsPage(CtBarChartCreateDialog::ChartType type,
                                                     CtBarChartCreateDialog*, int titleId)
    : CtCreatePage(&kDotLineOptionsPage), type_(type) {
  SetTitle(LoadStrById(titleId));
}

bool CtDotLineChartOptionsPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  Reset();
  return true;
}

void CtDotLineChartOptionsPage::Reset() {
  using Type = CtBarChartCreateDialog::ChartType;
  const bool dotsFirst = type_ == Type::kDot || type_ == Type::kDropLine;
  GetRegLong("Display", &display_, dotsFirst ? 0 : 1);
  GetRegLong("Interpolation", &interpolation_, 0);
  GetRegLong("Drop Lines", &dropLines_, type_ == Type::kDropLine ? 1 : 0);
  GetRegLong("Break", &breakAtMissing_, 1);
  GetRegLong("Value", &dotValue_, 0);
  GetRegLong("Dot Count", &dotCount_, 0);
  GetRegLong("Dot Percent", &dotPercent_, 0);
  GetRegLong("Category", &lineCategory_, 0);
  GetRegLong("Line Count", &lineCount_, 0);
  GetRegLong("Line Percent", &linePercent_, 0);
  if (!IsInitialised()) return;
  Control<ui::Button>(kIdcShowDots)->SetCheck(display_ == 0 || display_ == 2);
  Control<ui::Button>(kIdcShowLines)->SetCheck(display_ == 1 || display_ == 2);
  Control<ui::Button>(kIdcShowDropLines)->SetCheck(dropLines_ ? 1 : 0);
  Control<ui::Button>(kIdcDotValue)->SetCheck(dotValue_ ? 1 : 0);
  Control<ui::Button>(kIdcDotCount)->SetCheck(dotCount_ ? 1 : 0);
  Control<ui::Button>(kIdcDotPercent)->SetCheck(dotPercent_ ? 1 : 0);
  Control<ui::Button>(kIdcLineCategory)->SetCheck(lineCategory_ ? 1 : 0);
  Control<ui::Button>(kIdcLineCount)->SetCheck(lineCount_ ? 1 : 0);
  Control<ui::Button>(kIdcLinePercent)->SetCheck(linePercent_ ? 1 : 0);
  const long interpolation = (interpolation_ >= 0 && interpolation_ <= 9) ? interpolation_ : 0;
  Control<ui::Button>(kIdcInterpolationFirst + static_cast<int>(interpolation))->SetCheck(1);
  Control<ui::Button>(kIdcLineBreak)->SetCheck(breakAtMissing_ ? 1 : 0);
  UpdateEnabling();
}

void CtDotLineChartOptionsPage::UpdateEnabling() {
  const bool lines = Control<ui::Button>(kIdcShowLines)->GetCheck() != 0;
  for (int id : {kIdcLineLabelGroup, kIdcLineCategory, kIdcLinePercent, kIdcLineCount}) {
    GetDlgItem(id)->Enable(lines);
  }
}

void CtDotLineChartOptionsPage::OnControlNotify(ui::Window& control, int code) {
  if (control.id() == kIdcShowLines && code == ui::kNotifyClicked) UpdateEnabling();
}

void CtDotLineChartOptionsPage::Sync() {
  if (IsInitialised()) {
    const bool dots = Control<ui::Button>(kIdcShowDots)->GetCheck() != 0;
    const bool lines = Control<ui::Button>(kIdcShowLines)->GetCheck() != 0;
    display_ = dots && lines ? 2 : dots ? 0 : lines ? 1 : 3;
    dropLines_ = Control<ui::Button>(kIdcShowDropLines)->GetCheck() ? 1 : 0;
    dotValue_ = Control<ui::Button>(kIdcDotValue)->GetCheck() ? 1 : 0;
    dotCount_ = Control<ui::Button>(kIdcDotCount)->GetCheck() ? 1 : 0;
    dotPercent_ = Control<ui::Button>(kIdcDotPercent)->GetCheck() ? 1 : 0;
    lineCategory_ = Control<ui::Button>(kIdcLineCategory)->GetCheck() ? 1 : 0;
    lineCount_ = Control<ui::Button>(kIdcLineCount)->GetCheck() ? 1 : 0;
    linePercent_ = Control<ui::Button>(kIdcLinePercent)->GetCheck() ? 1 : 0;
    for (int i = 0; i < 10; ++i) {
      if (Control<ui::Button>(kIdcInterpolationFirst + i)->GetCheck()) interpolation_ = i;
    }
    breakAtMissing_ = Control<ui::Button>(kIdcLineBreak)->GetCheck() ? 1 : 0;
  } else {
    Reset();
  }
  SetRegLong("Display", display_);
  SetRegLong("Interpolation", interpolation_);
  SetRegLong("Drop Lines", dropLines_);
  SetRegLong("Break", breakAtMissing_);
  SetRegLong("Value", dotValue_);
  SetRegLong("Dot Count", dotCount_);
  SetRegLong("Dot Percent", dotPercent_);
  SetRegLong("Category", lineCategory_);
  SetRegLong("Line Count", lineCount_);
  SetRegLong("Line Percent", linePercent_);
}

int CtDotLineChartOptionsPage::AppendElementSyntax(std::string& s) {
  Sync();
  static const char* const kStyles[] = {"DOT", "LINE", "DOTLINE", "NONE"};
  s += " STYLE = ";
  s += kStyles[std::clamp<long>(display_, 0, 3)];
  s += " DROPLINE = ";
  s += (dropLines_ || type_ == CtBarChartCreateDialog::kDropLine) ? "ON" : "OFF";
  if (dotValue_ || dotCount_ || dotPercent_) {
    s += " LABEL ";
    if (dotValue_) s += "VAL ";
    if (dotCount_) s += "N ";
    if (dotPercent_) s += "PCT ";
  }
  if ((display_ == 1 || display_ == 2) && (lineCategory_ || lineCount_ || linePercent_)) {
    s += " LINELABEL ";
    if (lineCategory_) s += "CAT ";
    if (lineCount_) s += "N ";
    if (linePercent_) s += "PCT ";
  }
  s += " INTERPOLATE = ";
  s += (interpolation_ >= 1 && interpolation_ <= 9) ? kInterpolations[interpolation_] : "STRAIGHT";
  s += " BREAK = ";
  s += breakAtMissing_ ? "MISSING" : "NONE";
  return 1;
}

}  // namespace kestgagv
