/*
 * Builds the histogram and frequency-polygon chart sheet and turns its pages' settings into IGRAPH
 * command syntax. The sheet adds an assign page, an interval page, a titles page and a look page.
 * The interval page asks the sheet whether the chart is three-dimensional, and the sheet answers
 * from the assign page's coordinate. The assign page writes the command head, the axis variables,
 * the coordinate, the effect, panels and combine clauses, and each page's AppendElementSyntax adds
 * to the element clause. Each page keeps its values in members that Reset loads from remembered
 * settings and Sync saves back, and it reads its controls only once it is initialised.
 */
#include "charts/bar/histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/strings.h"
#include "host/syntax.h"
#include "host/text.h"
#include "platform/prompt.h"
#include "resources/pages.h"
#include "sheet/why_disabled.h"

namespace kestgagv {

using namespace res;

// [SECTION] The sheet

namespace {
// clang-format off
constexpr struct {
  // Rows are indexed by chart type: the constructor takes row 1 for kPolygon and row 0 for
  // anything else, so a row's place must match its enum value.
  CtHistogramCreateDialog::ChartType type;
  const char* settingsName;
  StrId caption;
} kTypes[] = {
    {CtHistogramCreateDialog::kHistogram, "Histogram",         179},
    {CtHistogramCreateDialog::kPolygon,   "Frequency Polygon", 180},
};
// clang-format on
}  // namespace

// Any type other than kPolygon falls back to the histogram row for both the caption and the
// settings name handed to the base sheet.
CtHistogramCreateDialog::CtHistogramCreateDialog(CtCreateData* data, ChartType type)
    : CtCreateDialog(kTypes[type == kPolygon ? 1 : 0].caption.value, data,
                     kTypes[type == kPolygon ? 1 : 0].settingsName),
      type_(type) {}

CtHistogramCreateDialog::~CtHistogramCreateDialog() = default;

void CtHistogramCreateDialog::AddPages() {
  // The assign page is built with the type because its element syntax chooses the SHAPE keyword
  // from it, and the interval page gets the sheet so it can ask ThreeDimensional.
  assign_ = AddPage(std::make_unique<CtHistogramAssignPage>(chartData(), this, type_));
  interval_ = AddPage(std::make_unique<CtHistogramIntervalPage>(this));
  titles_ = AddPage(std::make_unique<CtCreateTitlesPage>());
  look_ = AddPage(std::make_unique<CtCreateChartLookPage>(chartData()));
}

// Only the assign page lists variables, so it is the only page refreshed when the dictionary
// changes.
void CtHistogramCreateDialog::OnDictionaryChanged() {
  assign_->RefreshVariables();
}

// Returns false until AddPages has made the assign page. The interval page uses this answer to
// drop the CURVE clause, to add the X2 interval clauses and to disable the normal-curve box.
bool CtHistogramCreateDialog::ThreeDimensional() const {
  return assign_ != nullptr && assign_->coordinate() == kCoordThree;
}

// [SECTION] Assign page

CtHistogramAssignPage::CtHistogramAssignPage(CtCreateData* data, CtHistogramCreateDialog* sheet,
                                             CtHistogramCreateDialog::ChartType type)
    : CtOrientedAssignPage(&kHistogramAssignPage, data, sheet, StrId(310).value, false),
      type_(type) {}

// The base Reset runs before the Y check, so the built-in count variable is placed only when Y is
// still empty after the base has reloaded its variables.
void CtHistogramAssignPage::Reset() {
  GetRegLong("Cumulative", &cumulative_, 0);
  CtOrientedAssignPage::Reset();
  // A histogram counts: "$count" stands on Y until something else does.
  if (data_ != nullptr && data_->GetVariable(kAttrY) == nullptr) {
    VarList count;
    CtGraphData::GetBuiltins(2, count);
    data_->SetVariable(*count.First(), kAttrY);
    // Before the controls exist only the data changes; afterwards the Y zone and the source list
    // are refilled from the data so the controls match it.
    if (IsInitialised()) {
      if (CtDropZone* y = zone(kAttrY)) y->Populate(data_);
      source_->RefillList(data_);
    }
  }
  if (IsInitialised()) Control<ui::Button>(kIdcHiCumulative)->SetCheck(cumulative_ ? 1 : 0);
}

// Reads the checkbox only when the controls exist; otherwise the value that Reset loaded is saved
// unchanged.
void CtHistogramAssignPage::Sync() {
  if (IsInitialised()) cumulative_ = Control<ui::Button>(kIdcHiCumulative)->GetCheck() ? 1 : 0;
  CtOrientedAssignPage::Sync();
  SetRegLong("Cumulative", cumulative_);
}

// Before initialisation there is nothing to check, so the page passes. Otherwise the first failing
// rule shows its warning and returns 0. Y must have text. In three dimensions X1 or X2 must be set
// and at least one of them must be a scale variable. Otherwise X1 must be set and must be scale.
// Example: three-D with X1 categorical and X2 empty passes the first 3-D rule but fails the
// second, because neither axis is scale.
int CtHistogramAssignPage::Validate() {
  if (!IsInitialised()) return 1;
  auto refuse = [&](StrId text) {
    ui::MessageBox(this, LoadStr(text), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  };
  if (ZoneText(kAttrY, 0).empty()) return refuse(130);
  // Returns kVarAny when the zone or its text window is missing, and the rules below treat that as
  // an unassigned axis.
  auto type = [&](CtChartAttribute role) {
    const CtDropZone* z = zone(role);
    const auto* w = z ? z->GetTextWindow() : nullptr;
    return w ? w->GetVarType() : kVarAny;
  };
  if (coordinate() == kCoordThree) {
    if (type(kAttrX1) == kVarAny && type(kAttrX2) == kVarAny) return refuse(181);
    if (type(kAttrX1) != kVarScale && type(kAttrX2) != kVarScale) return refuse(186);
  } else {
    if (type(kAttrX1) == kVarAny) return refuse(181);
    if (type(kAttrX1) != kVarScale) return refuse(185);
  }
  return 1;
}

// Sync runs first so the remembered values are saved even when the page was never shown; in that
// case only the view name is written.
int CtHistogramAssignPage::AppendSyntax(std::string& s) {
  Sync();
  s += "IGRAPH /VIEWNAME=";
  AppendSyntaxText(s, LoadStrById(viewNameId()));
  if (!IsInitialised()) return 1;
  const struct {
    CtChartAttribute role;
    const char* keyword;
  } kAxes[] = {{kAttrX1, " /X1 = "}, {kAttrY, " /Y = "}, {kAttrX2, " /X2 = "}};
  // Axes are written in X1, Y, X2 order, and a zone whose text is empty adds no keyword.
  for (const auto& axis : kAxes) {
    if (const std::string text = ZoneText(axis.role, 1); !text.empty()) s += axis.keyword + text;
  }
  s += " /COORDINATE = ";
  // Any coordinate other than three or horizontal is written as VERTICAL.
  s += coordinate() == kCoordThree        ? "THREE"
       : coordinate() == kCoordHorizontal ? "HORIZONTAL"
                                          : "VERTICAL";
  if (coordinate() == kCoordThree) {
    s += " /EFFECT = ";
    s += EffectChosen() ? "THREE" : "NONE";
  }
  panel_->AppendListSyntax(s, " /PANEL ", "", " ");
  if (data_ != nullptr) data_->AppendCombineSyntax(s);
  return 1;
}

// Example: a cumulative polygon appends " /Histogram CUM  SHAPE = POLYGON".
int CtHistogramAssignPage::AppendElementSyntax(std::string& s) {
  s += " /Histogram ";
  if (cumulative_) s += "CUM ";
  s += type_ == CtHistogramCreateDialog::kPolygon ? " SHAPE = POLYGON" : " SHAPE = HISTOGRAM";
  return 1;
}

// [SECTION] Interval page

// clang-format off
const Remembered<CtHistogramIntervalPage> CtHistogramIntervalPage::kRemembered[] = {
    RememberLong("Normal", &CtHistogramIntervalPage::normal_, 0).Check(kIdcHiNormal),
};
// clang-format on

namespace {
// These names serve both as settings key prefixes ("X1 Type") and as syntax keyword prefixes
// ("X1INTERVAL", "X1START"), so index 0 is X1 and index 1 is X2, as in axes_.
constexpr const char* kAxisNames[2] = {"X1", "X2"};

std::string WidthText(double width) {
  return FormatShortest(width);
}
}  // namespace

CtHistogramIntervalPage::CtHistogramIntervalPage(CtHistogramCreateDialog* sheet)
    : CtCreatePage(&kHistogramIntervalPage), sheet_(sheet) {}

// The combo items carry the data 0 and 1, matching axes_ indexes. The spin and slider ranges match
// the clamps in Reset and StoreAxis: count 1 to 250, start 0 to 99. Reset runs last so that it can
// fill the controls.
bool CtHistogramIntervalPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  auto* axis = Control<ui::ComboBox>(kIdcHiAxis);
  axis->AddString(LoadStr(183), 0);
  axis->AddString(LoadStr(184), 1);
  Control<ui::Spin>(kIdcHiCountSpin)->SetRange(1, 250);
  Control<ui::Spin>(kIdcHiCountSpin)->SetBuddy(Control<ui::Edit>(kIdcHiCountValue));
  Control<ui::Spin>(kIdcHiStartSpin)->SetRange(0, 99);
  Control<ui::Spin>(kIdcHiStartSpin)->SetBuddy(Control<ui::Edit>(kIdcHiStartValue));
  auto* slider = Control<ui::Slider>(kIdcHiStartSlider);
  slider->SetRange(0, 99);
  slider->SetTicFreq(10);
  for (int id : {kIdcHiCountValue, kIdcHiStartValue}) Control<ui::Edit>(id)->SetNumeric(true);
  // A width that is no positive number is refused as it is typed.
  Control<ui::Edit>(kIdcHiWidthValue)->SetNumeric(true, true);
  Reset();
  return true;
}

// Each axis loads type 0, count 10, width 100 and start 0 by default, then the values are clamped.
// For example, a stored count of 300 becomes 250. The width is not clamped here. Before
// initialisation only the members are loaded, and afterwards the page always opens on X1.
void CtHistogramIntervalPage::Reset() {
  ReadRemembered<CtHistogramIntervalPage>(kRemembered);
  for (int i = 0; i < 2; ++i) {
    const std::string axis = kAxisNames[i];
    Axis& a = axes_[i];
    GetRegLong((axis + " Type").c_str(), &a.type, 0);
    GetRegLong((axis + " Intervals").c_str(), &a.count, 10);
    GetRegFloat((axis + " Width").c_str(), &a.width, 100.0);
    GetRegLong((axis + " Start").c_str(), &a.start, 0);
    a.type = std::clamp<long>(a.type, 0, 2);
    a.count = std::clamp<long>(a.count, 1, 250);
    a.start = std::clamp<long>(a.start, 0, 99);
  }
  if (!IsInitialised()) return;
  ShowRemembered<CtHistogramIntervalPage>(kRemembered);
  current_ = 0;
  Control<ui::ComboBox>(kIdcHiAxis)->SetCurSel(0);
  ShowAxis();
}

// Type 0 checks both Auto and Count, so switching Auto off lands on counting intervals. Type 1
// checks Count and type 2 checks Width.
void CtHistogramIntervalPage::ShowAxis() {
  const Axis& a = axes_[current_];
  Control<ui::Button>(kIdcHiAuto)->SetCheck(a.type == 0 ? 1 : 0);
  Control<ui::Button>(kIdcHiCount)->SetCheck(a.type != 2 ? 1 : 0);
  Control<ui::Button>(kIdcHiWidth)->SetCheck(a.type == 2 ? 1 : 0);
  Control<ui::Spin>(kIdcHiCountSpin)->SetPos(static_cast<int>(a.count));
  Control<ui::Edit>(kIdcHiWidthValue)->SetText(WidthText(a.width));
  Control<ui::Spin>(kIdcHiStartSpin)->SetPos(static_cast<int>(a.start));
  Control<ui::Slider>(kIdcHiStartSlider)->SetPos(static_cast<int>(a.start));
  EnableSize();
}

// Follows the Auto checkbox rather than the stored type, so a click not yet stored still takes
// effect.
void CtHistogramIntervalPage::EnableSize() {
  const bool manual = Control<ui::Button>(kIdcHiAuto)->GetCheck() == 0;
  for (int id : {kIdcHiCount, kIdcHiCountValue, kIdcHiCountSpin, kIdcHiWidth, kIdcHiWidthValue}) {
    GetDlgItem(id)->Enable(manual, why::kNeedsManualBins);
  }
}

// Must run before current_ changes, or edits to the shown axis are lost. A count or start that
// fails to parse keeps the old value. Example: a width typed as "0" fails the positive test and
// leaves the previous width, such as 100, in place.
void CtHistogramIntervalPage::StoreAxis() {
  Axis& a = axes_[current_];
  if (Control<ui::Button>(kIdcHiAuto)->GetCheck()) {
    a.type = 0;
  } else {
    a.type = Control<ui::Button>(kIdcHiWidth)->GetCheck() ? 2 : 1;
  }
  long count = a.count;
  if (ParseLong(Control<ui::Edit>(kIdcHiCountValue)->text(), &count)) {
    a.count = std::clamp<long>(count, 1, 250);
  }
  // The width is read whatever the process locale, and only a positive number is taken.
  double width = 0;
  if (ParseDouble(Control<ui::Edit>(kIdcHiWidthValue)->text(), &width) && width > 0) {
    a.width = width;
  }
  long start = a.start;
  if (ParseLong(Control<ui::Edit>(kIdcHiStartValue)->text(), &start)) {
    a.start = std::clamp<long>(start, 0, 99);
  }
}

// Checked on each activation because the coordinate is chosen on the assign page; it matches
// AppendElementSyntax leaving CURVE out in three dimensions.
bool CtHistogramIntervalPage::OnSetActive() {
  GetDlgItem(kIdcHiNormal)->Enable(!sheet_->ThreeDimensional(), why::kNotForThreeD);
  return true;
}

void CtHistogramIntervalPage::OnControlNotify(ui::Window& control, int code) {
  switch (control.id()) {
    case kIdcHiAxis:
      if (code == ui::kNotifySelChange) {
        StoreAxis();
        // Stores the outgoing axis before switching, and the clamp turns a negative selection into
        // axis 0.
        current_ = std::clamp(Control<ui::ComboBox>(kIdcHiAxis)->GetCurSel(), 0, 1);
        ShowAxis();
      }
      break;
    case kIdcHiAuto:
      if (code == ui::kNotifyClicked) EnableSize();
      break;
    // The slider, spin and start edit are kept in step both ways; a typed start is clamped to 0 to
    // 99 before it moves the slider.
    case kIdcHiStartSlider:
      if (code == ui::kNotifyScroll) {
        Control<ui::Spin>(kIdcHiStartSpin)
            ->SetPos(Control<ui::Slider>(kIdcHiStartSlider)->GetPos());
      }
      break;
    case kIdcHiStartSpin:
      if (code == ui::kNotifyScroll) {
        Control<ui::Slider>(kIdcHiStartSlider)
            ->SetPos(Control<ui::Spin>(kIdcHiStartSpin)->GetPos());
      }
      break;
    case kIdcHiStartValue:
      if (code == ui::kNotifyEditChange) {
        long start = 0;
        if (ParseLong(control.text(), &start)) {
          Control<ui::Slider>(kIdcHiStartSlider)
              ->SetPos(static_cast<int>(std::clamp<long>(start, 0, 99)));
        }
      }
      break;
    default:
      break;
  }
}

// Uninitialised, Reset only loads the members from settings, so the save below writes back what
// was read.
void CtHistogramIntervalPage::Sync() {
  if (IsInitialised()) {
    TakeRemembered<CtHistogramIntervalPage>(kRemembered);
    StoreAxis();
  } else {
    Reset();
  }
  WriteRemembered<CtHistogramIntervalPage>(kRemembered);
  for (int i = 0; i < 2; ++i) {
    const std::string axis = kAxisNames[i];
    const Axis& a = axes_[i];
    SetRegLong((axis + " Type").c_str(), a.type);
    SetRegLong((axis + " Intervals").c_str(), a.count);
    SetRegFloat((axis + " Width").c_str(), a.width);
    SetRegLong((axis + " Start").c_str(), a.start);
  }
}

// Example in two dimensions with X1 type 1, count 10 and start 0: appends " CURVE = OFF X1INTERVAL
// NUM = 10 X1START = 0". In three dimensions CURVE is left out and X2 follows X1.
int CtHistogramIntervalPage::AppendElementSyntax(std::string& s) {
  Sync();
  const bool threeD = sheet_->ThreeDimensional();
  if (!threeD) {
    s += " CURVE = ";
    s += normal_ ? "ON" : "OFF";
  }
  for (int i = 0; i < (threeD ? 2 : 1); ++i) {
    const Axis& a = axes_[i];
    s += std::string(" ") + kAxisNames[i] + "INTERVAL ";
    if (a.type == 1) {
      s += "NUM = " + std::to_string(a.count);
    } else if (a.type == 2) {
      char buf[400];
      // %lf prints six decimals, so a width of 2.5 becomes "WIDTH = 2.500000" before
      // KestSyntaxForceDecimal is applied to the text.
      std::snprintf(buf, sizeof buf, "WIDTH = %lf", a.width);
      std::string text = buf;
      KestSyntaxForceDecimal(text);
      s += text;
    } else {
      s += "AUTO";
    }
    s += std::string(" ") + kAxisNames[i] + "START = " + std::to_string(a.start);
  }
  return 1;
}

}  // namespace kestgagv
