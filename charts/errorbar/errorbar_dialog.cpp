/*
 * Builds the error-bar creation sheet and turns its pages into chart syntax. The assign page
 * extends the shared oriented assign page with a statistic drop-down (CI, SD or SE) and a level
 * edit, spin and slider kept in step; each statistic keeps its own level in tenths. The options
 * page holds the labels, direction, caps, symbol and a baseline that is used only with the by-sign
 * direction. The baseline is shown in Y's display format, which the sheet takes from the assign
 * page's Y variable. Both pages read their kRemembered tables in Reset and write them in Sync.
 */
#include "charts/errorbar/errorbar_dialog.h"

#include <algorithm>
#include <cstdio>

#include "host/strings.h"
#include "host/syntax.h"
#include "host/text.h"
#include "platform/prompt.h"
#include "resources/pages.h"

namespace kestgagv {

using namespace res;

// [SECTION] The sheet

CtErrorBarCreateDialog::CtErrorBarCreateDialog(CtCreateData* data)
    : CtCreateDialog(StrId(175).value, data, "Error Bar") {}

CtErrorBarCreateDialog::~CtErrorBarCreateDialog() = default;

void CtErrorBarCreateDialog::AddPages() {
  assign_ = AddPage(std::make_unique<CtErrorBarAssignPage>(chartData(), this));
  options_ = AddPage(std::make_unique<CtErrorBarOptionsPage>(this));
  titles_ = AddPage(std::make_unique<CtCreateTitlesPage>());
  look_ = AddPage(std::make_unique<CtCreateChartLookPage>(chartData()));
}

void CtErrorBarCreateDialog::OnDictionaryChanged() {
  assign_->RefreshVariables();
}

// Falls back to a fixed numeric format when there is no assign page yet or no Y variable.
VarFormat CtErrorBarCreateDialog::GetYFormat() const {
  const VarSpec* y = assign_ ? assign_->yVariable() : nullptr;
  return y ? y->GetFormat() : VarFormat{16, VarFormat::kNumeric, 2};
}

// [SECTION] Assign page

// clang-format off
const CtErrorBarAssignPage::Statistic CtErrorBarAssignPage::kStatistics[3] = {
    {172, "CI", &CtErrorBarAssignPage::levelCi_, 500, 999, 100, 173},
    {171, "SD", &CtErrorBarAssignPage::levelSd_, 5, 60, 5, 174},
    {170, "SE", &CtErrorBarAssignPage::levelSe_, 5, 60, 5, 174},
};

// The clamps match kStatistics: CI 500 to 999 and SD and SE 5 to 60, all in tenths, so the default
// 950 reads 95.0 and 20 reads 2.0. Clamping statistic_ to 0 to 2 keeps kStatistics[statistic_] in
// range.
const Remembered<CtErrorBarAssignPage> CtErrorBarAssignPage::kRemembered[] = {
    RememberLong("Statistic", &CtErrorBarAssignPage::statistic_, 0).Clamp(0, 2),
    RememberLong("CI", &CtErrorBarAssignPage::levelCi_, 950).Clamp(500, 999),
    RememberLong("SD", &CtErrorBarAssignPage::levelSd_, 20).Clamp(5, 60),
    RememberLong("SE", &CtErrorBarAssignPage::levelSe_, 20).Clamp(5, 60),
    RememberLong("Display Key", &CtErrorBarAssignPage::displayKey_, 1).Check(kIdcEbDisplayKey),
};
// clang-format on

CtErrorBarAssignPage::CtErrorBarAssignPage(CtCreateData* data, CtErrorBarCreateDialog* sheet)
    : CtOrientedAssignPage(&kErrorBarAssignPage, data, sheet, StrId(309).value) {}

// The statistic entries get item data 0 to 2, their index in kStatistics. They are added before
// the base OnInitDialog because its Reset call reaches this class's Reset, which selects and shows
// a statistic.
bool CtErrorBarAssignPage::OnInitDialog() {
  // The level control is bound before the base's Reset shows anything.
  level_.Attach(this, kIdcEbLevel, kIdcEbLevelSpin);
  auto* stat = Control<ui::ComboBox>(kIdcEbStatistic);
  for (long i = 0; i < 3; ++i) stat->AddString(LoadStr(kStatistics[i].text), i);
  return CtOrientedAssignPage::OnInitDialog();
}

// The remembered values are read first so statistic_ is valid before the base Reset runs. Because
// the items were added in index order, statistic_ is also the combo position.
void CtErrorBarAssignPage::Reset() {
  ReadRemembered<CtErrorBarAssignPage>(kRemembered);
  CtOrientedAssignPage::Reset();
  if (!IsInitialised()) return;
  Control<ui::ComboBox>(kIdcEbStatistic)->SetCurSel(static_cast<int>(statistic_));
  ShowStatistic();
  ShowRemembered<CtErrorBarAssignPage>(kRemembered);
}

// For CI the level and slider range is 500 to 999 with a tick every 100, and the divisor of 10
// makes 950 read as 95.0; SD and SE use 5 to 60 with a tick every 5.
void CtErrorBarAssignPage::ShowStatistic() {
  const Statistic& st = kStatistics[statistic_];
  level_.SetRange(st.minimum, st.maximum);
  level_.SetValue(static_cast<int>(Level(statistic_)));
  auto* slider = Control<ui::Slider>(kIdcEbLevelSlider);
  slider->SetRange(st.minimum, st.maximum);
  slider->SetTicFreq(st.tick);
  slider->SetReadoutDivisor(10);  // levels in tenths
  slider->SetPos(static_cast<int>(Level(statistic_)));
  GetDlgItem(kIdcEbLevelLabel)->SetText(LoadStr(st.levelLabel));
}

// The level control is checked first, then the slider, then the statistic; anything else
// (orientation, coordinate, drops) goes to the base page.
void CtErrorBarAssignPage::OnControlNotify(ui::Window& control, int code) {
  if (level_.OnNotify(control, code)) {
    // Typed or spun: the slider follows.
    Control<ui::Slider>(kIdcEbLevelSlider)->SetPos(level_.GetValue());
    return;
  }
  if (control.id() == kIdcEbLevelSlider && code == ui::kNotifyScroll) {
    level_.SetValue(Control<ui::Slider>(kIdcEbLevelSlider)->GetPos());
    return;
  }
  if (control.id() == kIdcEbStatistic && code == ui::kNotifySelChange) {
    // Each statistic keeps its own level.
    Level(statistic_) = level_.GetValue();
    auto* stat = Control<ui::ComboBox>(kIdcEbStatistic);
    statistic_ = std::clamp<long>(stat->GetItemData(stat->GetCurSel()), 0, 2);
    ShowStatistic();
    return;
  }
  CtOrientedAssignPage::OnControlNotify(control, code);
}

// The combo is read only when something is selected, and the level is stored under the current
// statistic before the table is taken from the controls. The base Sync runs before the table is
// written.
void CtErrorBarAssignPage::Sync() {
  if (IsInitialised()) {
    auto* stat = Control<ui::ComboBox>(kIdcEbStatistic);
    if (stat->GetCurSel() >= 0)
      statistic_ = std::clamp<long>(stat->GetItemData(stat->GetCurSel()), 0, 2);
    Level(statistic_) = level_.GetValue();
    TakeRemembered<CtErrorBarAssignPage>(kRemembered);
  }
  CtOrientedAssignPage::Sync();
  WriteRemembered<CtErrorBarAssignPage>(kRemembered);
}

// The level is split into whole units and tenths: CI 950 with the key on gives " /ERRORBAR KEY ON
// CI(95.0) ", and SD 25 gives "SD(2.5)".
int CtErrorBarAssignPage::AppendElementSyntax(std::string& s) {
  s += " /ERRORBAR";
  s += displayKey_ ? " KEY ON" : " KEY OFF";
  const long level = Level(statistic_);
  char buf[64];
  std::snprintf(buf, sizeof buf, "  %s(%ld.%ld) ", kStatistics[statistic_].keyword, level / 10,
                level % 10);
  s += buf;
  return 1;
}

// [SECTION] Options page

namespace {
constexpr int kCapRadios[] = {kIdcEbCapSimple, kIdcEbCapFancy, kIdcEbCapNone};
constexpr int kDirectionRadios[] = {kIdcEbBoth, kIdcEbUp, kIdcEbDown, kIdcEbSign};
// Index of kIdcEbSign in kDirectionRadios; only this direction shows and uses the baseline.
constexpr long kBySign = 3;
}  // namespace

// clang-format off
const Remembered<CtErrorBarOptionsPage> CtErrorBarOptionsPage::kRemembered[] = {
    RememberLong("Mean Label", &CtErrorBarOptionsPage::meanLabel_, 0).Check(kIdcEbMeanLabel),
    RememberLong("Count Label", &CtErrorBarOptionsPage::countLabel_, 0).Check(kIdcEbCountLabel),
    RememberLong("Direction", &CtErrorBarOptionsPage::direction_, 0).Radios(kDirectionRadios),
    RememberLong("Display Symbol", &CtErrorBarOptionsPage::symbol_, 1).Check(kIdcEbSymbol),
    RememberLong("Bar Caps", &CtErrorBarOptionsPage::caps_, 0).Radios(kCapRadios),
    RememberFloat("Baseline", &CtErrorBarOptionsPage::baseline_, 0.0),
};
// clang-format on

CtErrorBarOptionsPage::CtErrorBarOptionsPage(CtErrorBarCreateDialog* sheet)
    : CtCreatePage(&kErrorBarOptionsPage), sheet_(sheet) {}

// The baseline field is subclassed before Reset so ShowBaseline can set its format and text.
bool CtErrorBarOptionsPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  const int caps[] = {2001, 2002, 2003};
  for (int i = 0; i < 3; ++i) Control<ui::Button>(kCapRadios[i])->SetPicture({caps[i], caps[i]});
  const int directions[] = {2030, 2031, 2032, 2033};
  for (int i = 0; i < 4; ++i) {
    Control<ui::Button>(kDirectionRadios[i])->SetPicture({directions[i], directions[i]});
  }
  baselineField_.SubclassDlgItem(kIdcEbBaseline, this);
  Reset();
  return true;
}

// The decimals are the larger of the format's and those the value needs, at most 16, and an
// exponent form counts as needing 16. If FormatShortest gives "0.125" and the format has 2
// decimals, the text is "0.125"; for "1" it is "1.00". A percent format adds "%".
std::string CtErrorBarOptionsPage::BaselineText(double value, VarFormat format) {
  // The decimals the value needs: those of its shortest exact form, at most sixteen.
  const std::string shortest = FormatShortest(value);
  int needed = 0;
  if (shortest.find_first_of("eE") != std::string::npos) {
    needed = 16;
  } else if (const auto dot = shortest.find('.'); dot != std::string::npos) {
    needed = static_cast<int>(shortest.size() - dot - 1);
  }
  const int decimals = std::min(16, std::max<int>(format.decimals, needed));
  std::string text = FormatFixed(value, decimals);
  if (format.code == VarFormat::kPercent) text += "%";
  return text;
}

// The format is fetched on every call, so a change of Y on the assign page shows up here.
void CtErrorBarOptionsPage::ShowBaseline() {
  const VarFormat format = sheet_->GetYFormat();
  baselineField_.SetFormat(format);
  baselineField_.edit()->SetText(BaselineText(baseline_, format));
}

// The baseline label and field are visible only when the remembered direction is by sign.
void CtErrorBarOptionsPage::Reset() {
  ReadRemembered<CtErrorBarOptionsPage>(kRemembered);
  if (!IsInitialised()) return;
  ShowRemembered<CtErrorBarOptionsPage>(kRemembered);
  for (int id : {kIdcEbBaselineLabel, kIdcEbBaseline}) GetDlgItem(id)->Show(direction_ == kBySign);
  ShowBaseline();
}

bool CtErrorBarOptionsPage::OnSetActive() {
  // The baseline follows Y's display format; what was typed is kept first.
  double typed = 0;
  // A typed value is taken only in by-sign mode and only if it parses; otherwise baseline_ keeps
  // its value.
  if (direction_ == kBySign && baselineField_.GetValue(&typed)) baseline_ = typed;
  ShowBaseline();
  return true;
}

// Only clicks matter; a direction radio updates direction_ and the baseline's visibility at once.
void CtErrorBarOptionsPage::OnControlNotify(ui::Window& control, int code) {
  if (code != ui::kNotifyClicked) return;
  for (long i = 0; i < 4; ++i) {
    if (control.id() != kDirectionRadios[i]) continue;
    direction_ = i;
    for (int id : {kIdcEbBaselineLabel, kIdcEbBaseline}) GetDlgItem(id)->Show(i == kBySign);
  }
}

// With controls present the values come from them, and the baseline from its field only when by
// sign and parsable; without controls the stored values are reread. They are written back either
// way.
void CtErrorBarOptionsPage::Sync() {
  if (IsInitialised()) {
    TakeRemembered<CtErrorBarOptionsPage>(kRemembered);
    double value = 0;
    if (direction_ == kBySign && baselineField_.GetValue(&value)) baseline_ = value;
  } else {
    ReadRemembered<CtErrorBarOptionsPage>(kRemembered);
  }
  WriteRemembered<CtErrorBarOptionsPage>(kRemembered);
}

// The check reads the sign radio itself rather than direction_; an unparsable baseline shows a
// warning and returns 0.
int CtErrorBarOptionsPage::Validate() {
  if (!IsInitialised()) return 1;
  double value = 0;
  if (Control<ui::Button>(kIdcEbSign)->GetCheck() && !baselineField_.GetValue(&value)) {
    ui::MessageBox(this, LoadStr(196), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  }
  return 1;
}

// For example, a mean label only, direction up, caps 0 and the symbol on give " LABEL VAL
// DIRECTION UP CAPSTYLE = T SYMBOL = ON". Any direction other than 0, 1 or 2 writes the by-sign
// baseline with two decimals, so 1.5 becomes "1.50" before KestSyntaxForceDecimal.
int CtErrorBarOptionsPage::AppendElementSyntax(std::string& s) {
  Sync();
  if (meanLabel_ || countLabel_) {
    s += " LABEL";
    if (meanLabel_) s += " VAL";
    if (countLabel_) s += " N";
  }
  s += " DIRECTION";
  if (direction_ == 0) {
    s += " BOTH";
  } else if (direction_ == 1) {
    s += " UP";
  } else if (direction_ == 2) {
    s += " DOWN";
  } else {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.2f", baseline_);
    std::string number = buf;
    KestSyntaxForceDecimal(number);
    s += " SIGN BASELINE = " + number;
  }
  // The third cap style is written NONE here, where the box plot writes LINE.
  static const char* const kCaps[] = {"T", "FANCY", "NONE"};
  s += " CAPSTYLE = ";
  if (caps_ >= 0 && caps_ <= 2) s += kCaps[caps_];
  s += " SYMBOL = ";
  s += symbol_ ? "ON" : "OFF";
  return 1;
}

}  // namespace kestgagv
