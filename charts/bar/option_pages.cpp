/*
 * Holds the option pages of the bar-family sheet: bar options, error bars, area options and
 * dot-line options. Each page keeps its settings in members. Reset loads them from a table of
 * remembered entries plus a few keys read by hand, and Sync copies them from the controls and
 * saves them. AppendElementSyntax calls Sync first, then appends keywords built from the members.
 * The bar options page asks its host for the coordinate, effect, Y type and Y format, and the
 * error bars page asks the sheet for the summary function. Enabling is recomputed on activation
 * because it depends on choices made on other pages.
 */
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
#include "sheet/why_disabled.h"

namespace kestgagv {

using namespace res;

namespace {

// Checks the button at position index and unchecks the rest. For example, index 1 over {Auto,
// Custom} checks Custom, and an index outside the list unchecks all of them.
void CheckIndex(const ui::PropertyPage& page, std::initializer_list<int> ids, long index) {
  long i = 0;
  for (int id : ids) page.Control<ui::Button>(id)->SetCheck(i++ == index ? 1 : 0);
}

}  // namespace

// [SECTION] Bar options

CtBarChartBarOptionsPage::CtBarChartBarOptionsPage(CtBarOptionsHost* sheet)
    : CtCreatePage(&kBarOptionsPage),
      sheet_(sheet),
      newRangeMessage_(ui::RegisterWindowMessage("WM_NEWRANGE_VARIABLE")) {}

// The baseline edit is subclassed before Reset, because Reset's UpdateEnabling sets the field's
// format and value.
bool CtBarChartBarOptionsPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  baselineField_.SubclassDlgItem(kIdcBaselineValue, this);
  Reset();
  return true;
}

// True for the three-D coordinate or a chosen effect. It governs the base radios and the BARBASE
// clause.
bool CtBarChartBarOptionsPage::ThreeDimensional() const {
  return sheet_->GetCoordinate() == kCoordThree || sheet_->IsEffectChosen();
}

namespace {
// A radio's position is its remembered index: shape 0, 1 and 2 match kShapes in
// AppendElementSyntax, and base 1 is written as ROUND.
constexpr int kShapeRadios[] = {kIdcRectangle, kIdcPyramid, kIdcObelisk};
constexpr int kBaseRadios[] = {kIdcSquareBase, kIdcRoundBase};
}  // namespace

// clang-format off
const Remembered<CtBarChartBarOptionsPage> CtBarChartBarOptionsPage::kRemembered[] = {
    RememberLong("Shape", &CtBarChartBarOptionsPage::barShape_, 0).Radios(kShapeRadios),
    RememberLong("Base", &CtBarChartBarOptionsPage::barBase_, 0).Radios(kBaseRadios),
    RememberLong("Values", &CtBarChartBarOptionsPage::labelValues_, 0).Check(kIdcLabelValues),
    RememberLong("Cases", &CtBarChartBarOptionsPage::labelCounts_, 0).Check(kIdcLabelCounts),
    RememberLong("Auto", &CtBarChartBarOptionsPage::baselineAuto_, 1),
    RememberFloat("Baseline", &CtBarChartBarOptionsPage::baseline_, 0.0),
};
// clang-format on

void CtBarChartBarOptionsPage::Reset() {
  // Once a new-range message has set rangeChanged_, every later Reset restores the automatic
  // baseline.
  ReadRemembered<CtBarChartBarOptionsPage>(kRemembered);
  if (rangeChanged_) baselineAuto_ = 1;  // a new Y variable asks for the automatic baseline
  if (!IsInitialised()) return;
  ShowRemembered<CtBarChartBarOptionsPage>(kRemembered);
  CheckIndex(*this, {kIdcBaselineAuto, kIdcBaselineCustom}, baselineAuto_ ? 0 : 1);
  // Clearing haveFormat_ makes UpdateEnabling apply the Y format and rewrite the field.
  haveFormat_ = false;
  UpdateEnabling();
}

// The base radios need three dimensions. The baseline radios need a non-categorical Y, and the
// value field also needs Custom checked. The format is applied again only on first use or when the
// Y format has changed. A field holding a valid number or no text is then rewritten with
// baseline_, so a number typed but not yet synced is replaced.
void CtBarChartBarOptionsPage::UpdateEnabling() {
  if (!IsInitialised()) return;
  const bool threeD = ThreeDimensional();
  for (int id : {kIdcSquareBase, kIdcRoundBase}) GetDlgItem(id)->Enable(threeD, why::kNeedsThreeD);
  const bool categorical = sheet_->GetYType() == kVarCategorical;
  for (int id : {kIdcBaselineAuto, kIdcBaselineCustom})
    GetDlgItem(id)->Enable(!categorical, why::kNeedsScaleY);
  const bool custom = Control<ui::Button>(kIdcBaselineCustom)->GetCheck() != 0;
  GetDlgItem(kIdcBaselineValue)
      ->Enable(!categorical && custom, categorical ? why::kNeedsScaleY : why::kNeedsCustomBaseline);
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

// Handles only the registered new-range message and returns 0 for it. It switches to the automatic
// baseline and records the change so that later Reset and uninitialised Sync calls repeat the
// switch.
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

// baselineAuto_ comes from the Custom radio, because its table entry has no control. The baseline
// is taken only when the field parses, otherwise the previous value stays. Before initialisation
// the settings are reread and the forced automatic baseline is honoured.
void CtBarChartBarOptionsPage::Sync() {
  if (IsInitialised()) {
    TakeRemembered<CtBarChartBarOptionsPage>(kRemembered);
    baselineAuto_ = Control<ui::Button>(kIdcBaselineCustom)->GetCheck() ? 0 : 1;
    double value = 0;
    if (baselineField_.GetValue(&value)) baseline_ = value;
  } else {
    ReadRemembered<CtBarChartBarOptionsPage>(kRemembered);
    if (rangeChanged_) baselineAuto_ = 1;
  }
  WriteRemembered<CtBarChartBarOptionsPage>(kRemembered);
}

// Fails only when Custom is checked and the field does not parse; with Auto checked the field's
// text is ignored.
int CtBarChartBarOptionsPage::Validate() {
  if (!IsInitialised()) return 1;
  double value = 0;
  if (Control<ui::Button>(kIdcBaselineCustom)->GetCheck() && !baselineField_.GetValue(&value)) {
    ui::MessageBox(this, LoadStr(196), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  }
  return 1;
}

// Example: both labels, a pyramid, two dimensions and a custom baseline of 3.5 append " LABEL
// INSIDE VAL N  SHAPE = PYRAMID BASELINE = 3.50". A categorical Y leaves out BASELINE.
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
// Counts the rows before the terminating null row; level_ and the statistic_ range check both
// depend on it.
constexpr int kStatisticCount = 3;
// Turns tenths into one decimal place, so 955 becomes "95.5" and 950 becomes "95.0".
std::string FormatLevel(long tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}
}  // namespace

CtBarChartErrorBarsPage::CtBarChartErrorBarsPage(CtBarChartCreateDialog* sheet)
    : CtCreatePage(&kErrorBarsPage), sheet_(sheet) {}

// Error bars apply only when the summary function is the mean.
bool CtBarChartErrorBarsPage::Available() const {
  return sheet_->GetSummaryFunction() == kSumMean;
}

// Each combo item's data is its row index, so the selection index can be used directly as
// statistic_. The cap-width spin range matches the 0 to 200 clamp.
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

namespace {
constexpr int kCapRadios[] = {kIdcCapSimple, kIdcCapFancy, kIdcCapNone};
constexpr int kDirectionRadios[] = {kIdcDirectionBoth, kIdcDirectionUp, kIdcDirectionDown,
                                    kIdcDirectionSign};
}  // namespace

// The levels, one a statistic, are named and bounded by the statistics table.
// clang-format off
const Remembered<CtBarChartErrorBarsPage> CtBarChartErrorBarsPage::kRemembered[] = {
    RememberLong("Statistic", &CtBarChartErrorBarsPage::statistic_, 0),
    RememberLong("Bar Shape", &CtBarChartErrorBarsPage::capStyle_, 0).Radios(kCapRadios),
    RememberLong("Direction", &CtBarChartErrorBarsPage::direction_, 0).Radios(kDirectionRadios),
    RememberLong("Bar Display", &CtBarChartErrorBarsPage::display_, 0).Check(kIdcDisplayErrorBars),
    RememberLong("Cap Points", &CtBarChartErrorBarsPage::capWidth_, 45).Clamp(0, 200),
};
// clang-format on

void CtBarChartErrorBarsPage::ReadSettings() {
  // An out-of-range statistic_ falls back to 0 because it indexes both kStatistics and level_.
  // Each statistic's level is read under its own key and clamped to that statistic's bounds.
  ReadRemembered<CtBarChartErrorBarsPage>(kRemembered);
  if (statistic_ < 0 || statistic_ >= kStatisticCount) statistic_ = 0;
  for (int i = 0; i < kStatisticCount; ++i) {
    const Statistic& st = kStatistics[i];
    GetRegLong(st.value, &level_[i], st.def);
    level_[i] = std::clamp<long>(level_[i], st.minimum, st.maximum);
  }
}

void CtBarChartErrorBarsPage::WriteSettings() {
  WriteRemembered<CtBarChartErrorBarsPage>(kRemembered);
  for (int i = 0; i < kStatisticCount; ++i) SetRegLong(kStatistics[i].value, level_[i]);
}

void CtBarChartErrorBarsPage::Reset() {
  ReadSettings();
  if (!IsInitialised()) return;
  ShowRemembered<CtBarChartErrorBarsPage>(kRemembered);
  Control<ui::ComboBox>(kIdcStatistic)->SetCurSel(static_cast<int>(statistic_));
  Control<ui::Spin>(kIdcCapWidthSpin)->SetPos(static_cast<int>(capWidth_));
  GetDlgItem(kIdcCapWidth)->SetText(std::to_string(capWidth_));
  ShowStatistic();
  UpdateEnabling();
}

// Switches the slider and spin to the chosen statistic's bounds and shows its level. Levels are
// stored in tenths and read out divided by 10. Row 0 uses its own label text.
void CtBarChartErrorBarsPage::ShowStatistic() {
  const Statistic& st = kStatistics[statistic_];
  auto* slider = Control<ui::Slider>(kIdcLevelSlider);
  slider->SetRange(st.minimum, st.maximum);
  slider->SetTicFreq(st.tick);
  slider->SetReadoutDivisor(10);  // levels in tenths
  slider->SetPos(static_cast<int>(level_[statistic_]));
  auto* spin = Control<ui::Spin>(kIdcLevelSpin);
  spin->SetRange(st.minimum, st.maximum);
  spin->SetPos(static_cast<int>(level_[statistic_]));
  GetDlgItem(kIdcLevelLabel)->SetText(statistic_ == 0 ? LoadStr(173) : LoadStr(174));
  GetDlgItem(kIdcLevel)->SetText(FormatLevel(level_[statistic_]));
}

// The typed level is in whole units: "95.5" becomes 955 and is then clamped. Text that fails to
// parse keeps the old level.
void CtBarChartErrorBarsPage::StoreLevelField() {
  double value = 0;
  const Statistic& st = kStatistics[statistic_];
  if (ParseDouble(GetDlgItem(kIdcLevel)->text(), &value)) {
    level_[statistic_] = std::clamp<long>(std::lround(value * 10), st.minimum, st.maximum);
  }
}

// Walks every id from kIdcIntervalGroup to kIdcDirectionSign, so the controls it governs must have
// ids in that range; ids with no window are skipped. The reason shown depends on whether the mean
// or the unchecked box is the cause.
void CtBarChartErrorBarsPage::UpdateEnabling() {
  if (!IsInitialised()) return;
  const bool available = Available();
  GetDlgItem(kIdcDisplayErrorBars)->Enable(available, why::kErrorBarsNeedMean);
  const bool on = available && Control<ui::Button>(kIdcDisplayErrorBars)->GetCheck() != 0;
  for (int id = kIdcIntervalGroup; id <= kIdcDirectionSign; ++id) {
    if (ui::Window* w = GetDlgItem(id))
      w->Enable(on, available ? why::kErrorBarsOff : why::kErrorBarsNeedMean);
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
        // The typed level is stored before statistic_ changes, so it goes to the statistic that
        // was shown.
        StoreLevelField();
        statistic_ = Control<ui::ComboBox>(kIdcStatistic)->GetCurSel();
        ShowStatistic();
      }
      break;
    case kIdcLevelSlider:
      if (code == ui::kNotifyScroll) {
        // The slider and spin positions are already in tenths, so they are stored without
        // conversion.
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
    // Only the text follows the spin; capWidth_ is read from that text in Sync.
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

// The cap width is clamped to 0 to 200, and text that fails to parse keeps the old width.
void CtBarChartErrorBarsPage::Sync() {
  if (IsInitialised()) {
    TakeRemembered<CtBarChartErrorBarsPage>(kRemembered);
    StoreLevelField();
    long width = capWidth_;
    if (ParseLong(GetDlgItem(kIdcCapWidth)->text(), &width))
      capWidth_ = std::clamp<long>(width, 0, 200);
  } else {
    ReadSettings();
  }
  WriteSettings();
}

// Example with CI at 950, direction 0, cap width 45 and cap style 0: appends " /ERRORBAR CI(95.0)
// DIRECTION = BOTH CAPWIDTH (45) CAPSTYLE = T". Nothing is added unless the mean is summarised and
// display is on.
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

// clang-format off
const Remembered<CtAreaOptionsPage> CtAreaOptionsPage::kRemembered[] = {
    RememberLong("LabelPointValue", &CtAreaOptionsPage::pointValue_, 0).Check(kIdcPointValue),
    RememberLong("LabelPointCount", &CtAreaOptionsPage::pointCount_, 0).Check(kIdcPointCount),
    RememberLong("LabelPointPercent", &CtAreaOptionsPage::pointPercent_, 0).Check(kIdcPointPercent),
    RememberLong("LabelAreaValue", &CtAreaOptionsPage::areaCategory_, 0).Check(kIdcAreaCategory),
    RememberLong("LabelAreaCount", &CtAreaOptionsPage::areaCount_, 0).Check(kIdcAreaCount),
    RememberLong("LabelAreaPercent", &CtAreaOptionsPage::areaPercent_, 0).Check(kIdcAreaPercent),
    RememberLong("Break", &CtAreaOptionsPage::breakAtMissing_, 1).Check(kIdcAreaBreak),
};
// clang-format on

CtAreaOptionsPage::CtAreaOptionsPage(CtAreaChartCreateDialog*) : CtCreatePage(&kAreaOptionsPage) {}

bool CtAreaOptionsPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  Reset();
  return true;
}

void CtAreaOptionsPage::Reset() {
  ReadRemembered<CtAreaOptionsPage>(kRemembered);
  if (IsInitialised()) ShowRemembered<CtAreaOptionsPage>(kRemembered);
}

void CtAreaOptionsPage::Sync() {
  SyncRemembered<CtAreaOptionsPage>(kRemembered);
}

// This page adds nothing to the command head, only to the element clause.
int CtAreaOptionsPage::AppendSyntax(std::string&) {
  return 1;
}

// Example: point values and percents append " POINTLABEL VAL PCT". BREAK is always written.
int CtAreaOptionsPage::AppendElementSyntax(std::string& s) {
  Sync();
  if (pointValue_ || pointCount_ || pointPercent_) {
    s += " POINTLABEL";
    if (pointValue_) s += " VAL";
    if (pointCount_) s += " N";
    if (pointPercent_) s += " PCT";
  }
  if (areaCategory_ || areaCount_ || areaPercent_) {
    s += " AREALABEL";
    if (areaCategory_) s += " CAT";
    if (areaCount_) s += " N";
    if (areaPercent_) s += " PCT";
  }
  s += " BREAK=";
  s += breakAtMissing_ ? "MISSING" : "NONE";
  return 1;
}

// [SECTION] Dot-line options

namespace {
// An index here is a radio position in kInterpolationRadios and the remembered interpolation_.
constexpr const char* kInterpolations[10] = {"STRAIGHT",  "LSTEP",    "CSTEP", "RSTEP",
                                             "LJUMP",     "CJUMP",    "RJUMP", "SPLINE",
                                             "LAGRANGE3", "LAGRANGE5"};
}

// The sheet pointer is not kept; only the type and the page title are used.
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

namespace {
constexpr int kInterpolationRadios[] = {kIdcInterpolationFirst,     kIdcInterpolationFirst + 1,
                                        kIdcInterpolationFirst + 2, kIdcInterpolationFirst + 3,
                                        kIdcInterpolationFirst + 4, kIdcInterpolationFirst + 5,
                                        kIdcInterpolationFirst + 6, kIdcInterpolationFirst + 7,
                                        kIdcInterpolationFirst + 8, kIdcInterpolationFirst + 9};
}  // namespace

// "Display" and "Drop Lines" have defaults that depend on the chart type: the code keeps them.
// clang-format off
const Remembered<CtDotLineChartOptionsPage> CtDotLineChartOptionsPage::kRemembered[] = {
    RememberLong("Interpolation", &CtDotLineChartOptionsPage::interpolation_, 0).Radios(kInterpolationRadios),
    RememberLong("Break", &CtDotLineChartOptionsPage::breakAtMissing_, 1).Check(kIdcLineBreak),
    RememberLong("Value", &CtDotLineChartOptionsPage::dotValue_, 0).Check(kIdcDotValue),
    RememberLong("Dot Count", &CtDotLineChartOptionsPage::dotCount_, 0).Check(kIdcDotCount),
    RememberLong("Dot Percent", &CtDotLineChartOptionsPage::dotPercent_, 0).Check(kIdcDotPercent),
    RememberLong("Category", &CtDotLineChartOptionsPage::lineCategory_, 0).Check(kIdcLineCategory),
    RememberLong("Line Count", &CtDotLineChartOptionsPage::lineCount_, 0).Check(kIdcLineCount),
    RememberLong("Line Percent", &CtDotLineChartOptionsPage::linePercent_, 0).Check(kIdcLinePercent),
};
// clang-format on

void CtDotLineChartOptionsPage::ReadSettings() {
  using Type = CtBarChartCreateDialog::ChartType;
  // Dot and drop-line charts start with display 0 (dots only), and the others with 1 (lines only).
  // Drop lines start on only for drop-line charts. These defaults depend on the type, so they are
  // read by hand rather than from the table.
  const bool dotsFirst = type_ == Type::kDot || type_ == Type::kDropLine;
  GetRegLong("Display", &display_, dotsFirst ? 0 : 1);
  GetRegLong("Drop Lines", &dropLines_, type_ == Type::kDropLine ? 1 : 0);
  ReadRemembered<CtDotLineChartOptionsPage>(kRemembered);
}

void CtDotLineChartOptionsPage::Reset() {
  ReadSettings();
  if (!IsInitialised()) return;
  // Display codes are 0 dots, 1 lines, 2 both and 3 neither; code 3 leaves both boxes unchecked.
  Control<ui::Button>(kIdcShowDots)->SetCheck(display_ == 0 || display_ == 2);
  Control<ui::Button>(kIdcShowLines)->SetCheck(display_ == 1 || display_ == 2);
  Control<ui::Button>(kIdcShowDropLines)->SetCheck(dropLines_ ? 1 : 0);
  ShowRemembered<CtDotLineChartOptionsPage>(kRemembered);
  UpdateEnabling();
}

// The line-label controls follow the Show lines box.
void CtDotLineChartOptionsPage::UpdateEnabling() {
  const bool lines = Control<ui::Button>(kIdcShowLines)->GetCheck() != 0;
  for (int id : {kIdcLineLabelGroup, kIdcLineCategory, kIdcLinePercent, kIdcLineCount}) {
    GetDlgItem(id)->Enable(lines, why::kNeedsLines);
  }
}

void CtDotLineChartOptionsPage::OnControlNotify(ui::Window& control, int code) {
  if (control.id() == kIdcShowLines && code == ui::kNotifyClicked) UpdateEnabling();
}

void CtDotLineChartOptionsPage::Sync() {
  if (IsInitialised()) {
    const bool dots = Control<ui::Button>(kIdcShowDots)->GetCheck() != 0;
    const bool lines = Control<ui::Button>(kIdcShowLines)->GetCheck() != 0;
    // Example: only lines checked gives 1, and neither box checked gives 3; the codes index
    // kStyles below.
    display_ = dots && lines ? 2 : dots ? 0 : lines ? 1 : 3;
    dropLines_ = Control<ui::Button>(kIdcShowDropLines)->GetCheck() ? 1 : 0;
    TakeRemembered<CtDotLineChartOptionsPage>(kRemembered);
  } else {
    ReadSettings();
  }
  SetRegLong("Display", display_);
  SetRegLong("Drop Lines", dropLines_);
  WriteRemembered<CtDotLineChartOptionsPage>(kRemembered);
}

int CtDotLineChartOptionsPage::AppendElementSyntax(std::string& s) {
  Sync();
  static const char* const kStyles[] = {"DOT", "LINE", "DOTLINE", "NONE"};
  s += " STYLE = ";
  s += kStyles[std::clamp<long>(display_, 0, 3)];
  s += " DROPLINE = ";
  // A drop-line chart always writes ON, even with the box unchecked.
  s += (dropLines_ || type_ == CtBarChartCreateDialog::kDropLine) ? "ON" : "OFF";
  if (dotValue_ || dotCount_ || dotPercent_) {
    s += " LABEL ";
    if (dotValue_) s += "VAL ";
    if (dotCount_) s += "N ";
    if (dotPercent_) s += "PCT ";
  }
  // Line labels are written only when lines are shown (display 1 or 2).
  if ((display_ == 1 || display_ == 2) && (lineCategory_ || lineCount_ || linePercent_)) {
    s += " LINELABEL ";
    if (lineCategory_) s += "CAT ";
    if (lineCount_) s += "N ";
    if (linePercent_) s += "PCT ";
  }
  s += " INTERPOLATE = ";
  // Index 0 or any out-of-range value writes STRAIGHT.
  s += (interpolation_ >= 1 && interpolation_ <= 9) ? kInterpolations[interpolation_] : "STRAIGHT";
  s += " BREAK = ";
  s += breakAtMissing_ ? "MISSING" : "NONE";
  return 1;
}

}  // namespace kestgagv
