/*
 * Builds the scatter chart's fit-line page. A method drop-down picks none, mean, regression or
 * smoother, and LayOut shows or enables only the controls that method uses. The page's state lives
 * in plain members that ReadRemembered and WriteRemembered carry through kRemembered. Reset copies
 * those members into the controls, and Sync copies the controls back. AppendSyntax syncs first and
 * then writes the FITLINE subcommand, asking the sheet whether the spikes page spikes to the fit
 * line.
 */
#include "charts/scatter/fit_page.h"

#include <cstdio>

#include "charts/scatter/scatter_dialog.h"
#include "host/strings.h"
#include "host/syntax.h"
#include "host/text.h"
#include "resources/pages.h"
#include "sheet/why_disabled.h"

namespace kestgagv {

using namespace res;

namespace {

// One drop-down entry: a string resource to show and the value stored as the item's data, which is
// what Sync and OnControlNotify read back.
struct ComboRow {
  StrId text;
  long value;
};
// The method item's position is not the method: each item carries its value.
constexpr ComboRow kMethods[] = {{164, CtScatterFitPage::kNone},
                                 {158, CtScatterFitPage::kRegression},
                                 {166, CtScatterFitPage::kMean},
                                 {188, CtScatterFitPage::kSmoother}};
// Kernel values skip 2. AppendSyntax maps 1 and 3 to named kernels and any other value, 0
// included, to NORMAL.
constexpr ComboRow kKernels[] = {{189, 0}, {190, 1}, {191, 3}};

// The check boxes behind the flag bits.
constexpr struct {
  int id;
  long bit;
} kFlagBoxes[] = {
    {kIdcFitMean, CtScatterFitPage::kFlagIntervalMean},
    {kIdcFitIndividual, CtScatterFitPage::kFlagIntervalIndividual},
    {kIdcFitTotal, CtScatterFitPage::kFlagLineTotal},
    {kIdcFitSubgroups, CtScatterFitPage::kFlagLineSubgroups},
    {kIdcFitMeanInterval, CtScatterFitPage::kFlagMeanInterval},
    {kIdcFitSameBandwidth, CtScatterFitPage::kFlagSameBandwidth},
    {kIdcFitConstant, CtScatterFitPage::kFlagConstant},
};

// Refills a combo in row order and selects the entry whose value equals current. When no row
// matches, nothing is selected, and Sync allows for that by checking for a negative selection.
template <std::size_t N>
void Fill(ui::ComboBox* combo, const ComboRow (&rows)[N], long current) {
  combo->ResetContent();
  for (const ComboRow& row : rows) {
    const int index = combo->AddString(LoadStr(row.text), row.value);
    if (row.value == current) combo->SetCurSel(index);
  }
}

// Formats a multiplier with two decimals, so 1.0 gives "1.00" and 0.456 gives "0.46", then hands
// it to KestSyntaxForceDecimal. The same text fills the edit boxes and goes into the syntax.
std::string Multiplier(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", value);
  std::string text = buf;
  KestSyntaxForceDecimal(text);
  return text;
}

}  // namespace

// clang-format off
const Remembered<CtScatterFitPage> CtScatterFitPage::kRemembered[] = {
    RememberLong("Fit", &CtScatterFitPage::method_, kNone),
    RememberLong("Fit Flags", &CtScatterFitPage::flags_, kFlagLineTotal | kFlagConstant),
    RememberLong("Fit Confidence", &CtScatterFitPage::level_, 950),
    RememberLong("LLR Kernel", &CtScatterFitPage::kernel_, 0),
    RememberFloat("LLR X1", &CtScatterFitPage::x1Multiplier_, 1.0),
    RememberFloat("LLR X2", &CtScatterFitPage::x2Multiplier_, 1.0),
};
// clang-format on

CtScatterFitPage::CtScatterFitPage(CtScatterCreateDialog* sheet)
    : CtCreatePage(&kScatterFitPage), sheet_(sheet) {}

bool CtScatterFitPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  // Each level pairs an edit with its spin button. Both accept 500 to 999 in tenths, so
  // AppendSyntax writes 950 as 95.0 and 999 as 99.9.
  intervalLevel_.Attach(this, kIdcFitIntervalLevel, kIdcFitIntervalLevelSpin);
  meanLevel_.Attach(this, kIdcFitMeanLevel, kIdcFitMeanLevelSpin);
  intervalLevel_.SetRange(500, 999);
  meanLevel_.SetRange(500, 999);
  // Multipliers that are no number are refused as they are typed.
  for (int id : {kIdcFitX1, kIdcFitX2}) Control<ui::Edit>(id)->SetNumeric(true);
  // Reset comes last so the spinners are attached and the edits numeric before it writes values
  // into them.
  Reset();
  return true;
}

void CtScatterFitPage::FillCombos() {
  Fill(Control<ui::ComboBox>(kIdcFitMethod), kMethods, method_);
  Fill(Control<ui::ComboBox>(kIdcFitKernel), kKernels, kernel_);
}

bool CtScatterFitPage::OnSetActive() {
  FillCombos();
  GetDlgItem(kIdcFitMethod)->Enable(true);
  LayOut();
  return true;
}

// Sets each control's enabled and shown state from method_ alone. The prediction intervals need
// regression, the line choice needs any method, and the constant box shows only for regression.
// The mean interval shows only for mean, and the kernel and multipliers only for the smoother. The
// why codes passed to Enable go with the disabled state.
void CtScatterFitPage::LayOut() {
  const long m = method_;
  for (int id : {kIdcFitIndividual, kIdcFitMean, kIdcFitPredictionGroup}) {
    GetDlgItem(id)->Enable(m == kRegression, why::kNeedsRegression);
  }
  for (int id : {kIdcFitLinesGroup, kIdcFitTotal, kIdcFitSubgroups}) {
    GetDlgItem(id)->Enable(m != kNone, why::kNeedsFitMethod);
  }
  GetDlgItem(kIdcFitConstant)->Show(m == kRegression);
  for (int id : {kIdcFitMeanInterval, kIdcFitMeanLevel, kIdcFitMeanLevelSpin}) {
    GetDlgItem(id)->Show(m == kMean);
  }
  for (int id : {kIdcFitIndividual, kIdcFitMean, kIdcFitPredictionGroup, kIdcFitIntervalLabel,
                 kIdcFitIntervalLevel, kIdcFitIntervalLevelSpin}) {
    GetDlgItem(id)->Show(m != kMean);
  }
  for (int id : {kIdcFitKernelLabel, kIdcFitKernel, kIdcFitSameBandwidth, kIdcFitBandwidthLabel,
                 kIdcFitX1Label, kIdcFitX1, kIdcFitX2Label, kIdcFitX2}) {
    GetDlgItem(id)->Show(m == kSmoother);
  }
  // Levels apply only to regression and mean; EnableLevels narrows them further by the check
  // boxes.
  EnableLevels(m == kRegression || m == kMean);
}

// Enables the interval level only when active and at least one of the mean or individual boxes is
// checked. The mean level is enabled only when active and the mean interval box is checked. When
// inactive, the interval level is given kNeedsRegression instead of kNeedsInterval.
void CtScatterFitPage::EnableLevels(bool active) {
  const bool interval = active && (Control<ui::Button>(kIdcFitMean)->GetCheck() ||
                                   Control<ui::Button>(kIdcFitIndividual)->GetCheck());
  for (int id : {kIdcFitIntervalLevel, kIdcFitIntervalLevelSpin, kIdcFitIntervalLabel}) {
    GetDlgItem(id)->Enable(interval, active ? why::kNeedsInterval : why::kNeedsRegression);
  }
  const bool mean = active && Control<ui::Button>(kIdcFitMeanInterval)->GetCheck();
  for (int id : {kIdcFitMeanLevel, kIdcFitMeanLevelSpin})
    GetDlgItem(id)->Enable(mean, why::kNeedsInterval);
}

void CtScatterFitPage::OnControlNotify(ui::Window& control, int code) {
  // The level spinners handle their own edit and spin notifications; anything they report handled
  // goes no further.
  if (intervalLevel_.OnNotify(control, code) || meanLevel_.OnNotify(control, code)) return;
  const int id = control.id();
  if (code == ui::kNotifyClicked &&
      (id == kIdcFitMeanInterval || id == kIdcFitMean || id == kIdcFitIndividual)) {
    // Passing true holds here because these boxes are enabled or shown only under regression or
    // mean, where levels apply.
    EnableLevels(true);
  } else if (id == kIdcFitMethod && code == ui::kNotifySelChange) {
    auto* combo = Control<ui::ComboBox>(kIdcFitMethod);
    // method_ is stored at once because LayOut reads method_, not the combo, to show the new
    // method's controls.
    method_ = combo->GetItemData(combo->GetCurSel());
    LayOut();
  }
}

void CtScatterFitPage::Reset() {
  // Values come first from the remembered store. Before the dialog exists that is all Reset does,
  // matching what Sync does in the same state.
  ReadRemembered<CtScatterFitPage>(kRemembered);
  if (!IsInitialised()) return;
  FillCombos();
  GetDlgItem(kIdcFitMethod)->Enable(true);
  LayOut();
  for (const auto& box : kFlagBoxes) {
    Control<ui::Button>(box.id)->SetCheck((flags_ & box.bit) != 0 ? 1 : 0);
  }
  intervalLevel_.SetValue(static_cast<int>(level_));
  // Both spinners start from the one stored level; Sync later keeps only the one the method uses.
  meanLevel_.SetValue(static_cast<int>(level_));
  Control<ui::Edit>(kIdcFitX1)->SetText(Multiplier(x1Multiplier_));
  Control<ui::Edit>(kIdcFitX2)->SetText(Multiplier(x2Multiplier_));
  // Run again after the boxes are checked, because the call inside LayOut saw the check states
  // from before this reset.
  EnableLevels(method_ == kRegression || method_ == kMean);
}

void CtScatterFitPage::Sync() {
  if (!IsInitialised()) {
    ReadRemembered<CtScatterFitPage>(kRemembered);
    return;
  }
  // flags_ is rebuilt from every box, hidden ones included, so no bit outlives the state of its
  // box.
  flags_ = 0;
  for (const auto& box : kFlagBoxes) {
    if (Control<ui::Button>(box.id)->GetCheck()) flags_ |= box.bit;
  }
  auto* method = Control<ui::ComboBox>(kIdcFitMethod);
  // Skipped when nothing is selected, as happens when the stored value matched no row in Fill.
  if (method->GetCurSel() >= 0) method_ = method->GetItemData(method->GetCurSel());
  auto* kernel = Control<ui::ComboBox>(kIdcFitKernel);
  if (kernel->GetCurSel() >= 0) kernel_ = kernel->GetItemData(kernel->GetCurSel());
  // The fields take numbers only; an emptied one keeps the value it last had.
  double value = 0;
  if (ParseDouble(Control<ui::Edit>(kIdcFitX1)->text(), &value)) x1Multiplier_ = value;
  if (ParseDouble(Control<ui::Edit>(kIdcFitX2)->text(), &value)) x2Multiplier_ = value;
  // Only one level is stored: the mean spinner's under mean, the interval spinner's otherwise,
  // even for none or smoother.
  level_ = method_ == kMean ? meanLevel_.GetValue() : intervalLevel_.GetValue();
  WriteRemembered<CtScatterFitPage>(kRemembered);
}

bool CtScatterFitPage::HasMethod() {
  // Syncing first makes the answer follow the controls as they stand now; it also writes the
  // remembered values.
  Sync();
  return method_ != kNone;
}

// Returns 1 whether or not anything is written. Take regression with the constant, the mean
// interval box checked at 950, and a total line. It appends " /FITLINE METHOD = REGRESSION LINEAR
// INTERVAL(95.0) = MEAN LINE = TOTAL SPIKE=OFF" when the spikes page does not spike to the fit
// line.
int CtScatterFitPage::AppendSyntax(std::string& s) {
  Sync();
  if (method_ == kNone) return 1;
  s += " /FITLINE METHOD =";
  char buf[128];
  if (method_ == kSmoother) {
    s += " LLR";
    s += kernel_ == 1 ? " EPANECHNIKOV" : kernel_ == 3 ? " UNIFORM" : " NORMAL";
    s += " BANDWIDTH =";
    // The same-bandwidth flag chooses CONSTRAINED; without it the bandwidth is FAST.
    s += (flags_ & kFlagSameBandwidth) ? " CONSTRAINED" : " FAST";
    s += " X1MULTIPLIER = " + Multiplier(x1Multiplier_) +
         "  X2MULTIPLIER = " + Multiplier(x2Multiplier_);
  } else if (method_ == kMean) {
    s += " MEAN";
    if (flags_ & kFlagMeanInterval) {
      std::snprintf(buf, sizeof buf, " INTERVAL(%ld.%ld)", level_ / 10, level_ % 10);
      s += buf;
    }
  } else if (method_ == kRegression) {
    // Without the constant flag the line is written as through the origin.
    s += (flags_ & kFlagConstant) ? " REGRESSION LINEAR" : " ORIGIN LINEAR";
    if (flags_ & (kFlagIntervalMean | kFlagIntervalIndividual)) {
      std::snprintf(buf, sizeof buf, " INTERVAL(%ld.%ld) =", level_ / 10, level_ % 10);
      s += buf;
      if (flags_ & kFlagIntervalMean) s += " MEAN";
      if (flags_ & kFlagIntervalIndividual) s += " INDIVIDUAL";
    }
  }
  if (flags_ & (kFlagLineTotal | kFlagLineSubgroups)) {
    s += " LINE =";
    if (flags_ & kFlagLineTotal) s += " TOTAL";
    if (flags_ & kFlagLineSubgroups) s += " MEFFECT";
  }
  s += " SPIKE=";
  // The sheet syncs the spikes page to answer, so that page's current checks decide ON or OFF.
  s += sheet_->SpikeToFitLine() ? "ON" : "OFF";
  return 1;
}

}  // namespace kestgagv
