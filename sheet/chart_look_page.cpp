/*
 * Drives the page where a chart sheet's axis lengths, chart look file, and per-variable category
 * orders and scale ranges are chosen, and turns those choices into command syntax. Settings come
 * from the registry through ReadSettings and from the category-order temporary file through
 * RebuildRecords; FillControls shows them. Edits flow back into records_ when the person leaves a
 * variable, through LeaveCategoryRecord and LeaveRangeRecord. Sync and WriteSettings push lengths,
 * the look choice and directories to the registry and the records to the file, and AppendSyntax
 * runs Sync before writing its subcommands. Each record's index is also its position in records_
 * and its combo item data, so currentCategory_ and currentRange_ address both the record and its
 * list item.
 */
#include "sheet/chart_look_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "core/summary_tables.h"
#include "host/strings.h"
#include "host/syntax.h"
#include "host/text.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/prompt.h"
#include "resources/pages.h"
#include "sheet/why_disabled.h"

namespace kestgagv {

// [SECTION] Index
//   Helpers
//   Life cycle: init, reset, sync, validate
//   Records and their groups
//   Chart look directories and files
//   Syntax

// [SECTION] Helpers

namespace {

using namespace res;

constexpr const char* kOptionsKey = "kestwin\\Graphics\\Options\\";
// The sort-by combo holds these four items first and then one item per summary table row, so an
// item's position equals VarOrderRecord::sortBy and position minus this count indexes
// kSumTableFull.
constexpr int kSortBuiltinItems = 4;  // values, label, occurrence, counts
// The three arrays are parallel and indexed by the Length enum (Y, X1, X2), so entry i of each
// belongs to the same axis.
constexpr int kLengthIds[3] = {kIdcYLength, kIdcX1Length, kIdcX2Length};
constexpr int kSpinIds[3] = {kIdcYSpin, kIdcX1Spin, kIdcX2Spin};
constexpr int kUnitIds[3] = {kIdcYUnit, kIdcX1Unit, kIdcX2Unit};
constexpr const char* kLengthValues[3] = {"Y Size", "X1 Size", "X2 Size"};

std::string OptionString(const char* name, const char* def) {
  return RegString(KestRegRef(kOptionsKey), name, def);
}
void SetOptionString(const char* name, const std::string& value) {
  RegString(KestRegRef(kOptionsKey), name, "") = value;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string WithSeparator(const std::string& dir) {
  if (dir.empty() || IsSeparator(dir.back())) return dir;
  // A backslash anywhere in the path chooses a backslash separator, otherwise a slash: "C:\looks"
  // becomes "C:\looks\" and "/usr/looks" becomes "/usr/looks/"; an empty path stays empty.
  return dir + (dir.find('\\') != std::string::npos ? "\\" : "/");
}

// Splits a chart look path into its directory (with the separator) and its name without ".clo".
void SplitLookPath(const std::string& path, std::string* dir, std::string* name) {
  // Walks back to just after the last separator of either kind. For example, "C:\looks\Plain.CLO"
  // gives dir "C:\looks\" and name "Plain" (the extension is matched without case). A path with no
  // separator gives an empty dir and the whole path as the name.
  std::size_t cut = path.size();
  while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
  *dir = path.substr(0, cut);
  *name = path.substr(cut);
  if (name->size() >= 4 && EqualsNoCase(name->substr(name->size() - 4), ".clo")) {
    name->resize(name->size() - 4);
  }
}

// Counts the sort-by combo's items: the four built-ins plus every summary table row up to the end
// marker. ShowCategoryRecord uses this as the upper bound for a stored sortBy.
int SortByCount() {
  int n = kSortBuiltinItems;
  for (const KestGRUISumFuncEntry* row = kSumTableFull; row->id != kSumEndOfTable; ++row) ++n;
  return n;
}

bool LabelsShown() {
  long mode = 1;
  // Labels are shown whenever the stored list mode reads as anything other than 0.
  ParseLong(RegString(KestRegRef("kestwin"), "IGraphVarlistMode", "1").Get(), &mode);
  return mode != 0;
}

// The variables the chart definition holds in any role, each once.
std::vector<const VarSpec*> RoleVariables(CtCreateData& data) {
  // Roles are scanned from kAttrX1 through kAttrPanelScale, taking each role's single variable and
  // then its iterator's variables. The name set keeps only the first sighting, so the order is
  // that of the first role that uses a variable.
  std::vector<const VarSpec*> vars;
  std::unordered_set<std::string> seen;
  auto take = [&](const VarSpec* v) {
    if (v != nullptr && seen.insert(v->Name().str()).second) vars.push_back(v);
  };
  for (int attr = kAttrX1; attr <= kAttrPanelScale; ++attr) {
    const auto role = static_cast<CtChartAttribute>(attr);
    take(data.GetVariable(role));
    VarIterator it = data.GetVariableIterator(role);
    while (const VarSpec* v = it.Next()) take(v);
  }
  return vars;
}

std::unordered_set<std::string> RoleNames(CtCreateData& data) {
  std::unordered_set<std::string> names;
  for (const VarSpec* v : RoleVariables(data)) names.insert(v->Name().str());
  return names;
}

void SendToTree(ui::Window& window, unsigned message, long wparam) {
  window.OnMessage(message, wparam, 0);
  // Children may change while a window answers; walk a copy.
  const std::vector<ui::Window*> children = window.children();
  for (ui::Window* child : children) SendToTree(*child, message, wparam);
}

}  // namespace

// [SECTION] Life cycle: init, reset, sync, validate

CtCreateChartLookPage::CtCreateChartLookPage(CtCreateData* data)
    : CtCreatePage(&kChartLookPage), data_(data), picker_(2) {
  // The summary table is given at construction so the picker has it before the dialog exists.
  picker_.SetTable(kSumTableFull);
}

bool CtCreateChartLookPage::OnInitDialog() {
  CtCreatePage::OnInitDialog();
  picker_.Attach(this, kIdcSortSummary, kSumTableFull, -1, kIdcSortArg1Label, kIdcSortArg1,
                 kIdcSortArg2Label, kIdcSortArg2);
  auto* sortBy = Control<ui::ComboBox>(kIdcSortBy);
  // The four built-in sort items are added first so that combo positions match sortBy codes; each
  // summary row then follows in table order, keyed by its keyword.
  for (int id : {425, 426, 427, 428}) sortBy->AddString(LoadStrById(id), sortBy->GetCount());
  for (const KestGRUISumFuncEntry* row = kSumTableFull; row->id != kSumEndOfTable; ++row) {
    const int index = sortBy->AddString(GruiString(row->nameId), sortBy->GetCount());
    sortBy->SetItemKey(index, row->keyword);
  }
  minimum_.SubclassDlgItem(kIdcMinimum, this);
  maximum_.SubclassDlgItem(kIdcMaximum, this);
  // Spins run in hundredths of the current unit, bounded by the same limits that ReadSettings and
  // Sync clamp lengths to.
  for (int i = 0; i < 3; ++i) Control<ui::Spin>(kSpinIds[i])->SetRange(kMinLength, kMaxLength);
  // Reset runs after the picker and range edits are attached, because it fills the controls when
  // the page is initialised.
  Reset();
  return true;
}

void CtCreateChartLookPage::ReadSettings() {
  for (int i = 0; i < 3; ++i) {
    long value = 300;
    GetRegLong(kLengthValues[i], &value, 300);
    // A length missing from the registry stays 300, and any stored value is clamped to
    // kMinLength..kMaxLength.
    lengths_[i] = static_cast<int>(std::clamp<long>(value, kMinLength, kMaxLength));
  }
  long units = 1;
  // A value that does not parse becomes 0 and so points; 1 means inches, 2 centimetres, and
  // anything else also means points.
  if (!ParseLong(OptionString("Units", "1"), &units)) units = 0;
  units_ = units == 1 ? kUnitInches : units == 2 ? kUnitCentimeters : kUnitPoints;

  currentDirectory_ = OptionString("ChartLookDir", "");
  directories_.clear();
  const std::string list = OptionString("ChartLookDirList", "");
  // The list is split on ';', and empty pieces such as those from ";;" or a trailing ';' are
  // skipped.
  for (std::size_t pos = 0; pos < list.size();) {
    std::size_t end = list.find(';', pos);
    if (end == std::string::npos) end = list.size();
    if (end > pos) directories_.push_back(list.substr(pos, end - pos));
    pos = end + 1;
  }
  if (!currentDirectory_.empty() && std::find(directories_.begin(), directories_.end(),
                                              currentDirectory_) == directories_.end()) {
    // The current directory is kept at the front of the list if the stored list lacks it, so
    // FillDirectories can always select it.
    directories_.insert(directories_.begin(), currentDirectory_);
  }
  SplitLookPath(OptionString("ChartLookFile", ""), &browsedDirectory_, &browsedName_);

  std::string look;
  GetRegString("ChartLook", look, "");
  // An empty value or "none" in any case means no chart look, and the browsed file read above is
  // kept.
  if (look.empty() || EqualsNoCase(look, "none")) {
    chartLookMode_ = kLookNone;
    chartLookPath_.clear();
    return;
  }
  std::string dir, name;
  SplitLookPath(look, &dir, &name);
  // The path is rebuilt from its parts so it always ends in ".clo", whatever case or extension was
  // stored.
  chartLookPath_ = dir + name + ".clo";
  // A look in the current directory counts as a directory pick. Any other look becomes the browsed
  // file and replaces the ChartLookFile option read above.
  if (!currentDirectory_.empty() && WithSeparator(currentDirectory_) == dir) {
    chartLookMode_ = kLookDirectory;
  } else {
    chartLookMode_ = kLookBrowsed;
    browsedDirectory_ = dir;
    browsedName_ = name;
  }
}

void CtCreateChartLookPage::RebuildRecords(bool readFile) {
  records_.clear();
  // Resetting both currents here means that, with no data or no restored records, they stay 0 for
  // FillControls to correct.
  currentCategory_ = currentRange_ = 0;
  if (data_ == nullptr) return;
  // When the file is not to be read, an empty state is used and ApplyCategoryOrder is skipped
  // below.
  const CategoryOrderState state =
      readFile ? DecodeCategoryOrder(ReadCategoryOrderFile()) : CategoryOrderState{};
  // A page nobody opened, with nothing kept from earlier dialogs, needs the records of the
  // chart's variables only: on wide datasets that spares sorting every variable by name.
  std::vector<const VarSpec*> vars;
  if (!IsInitialised() && state.stored.empty()) {
    vars = RoleVariables(*data_);
    std::sort(vars.begin(), vars.end(), [](const VarSpec* a, const VarSpec* b) {
      return a->Name().Compare(b->Name().c_str()) < 0;
    });
  } else {
    // Otherwise every variable in the data's sorted order is used, so earlier stored records can
    // find their variable again.
    for (VarSpec* v : *data_->GetSortedVariables(1)) vars.push_back(v);
  }
  const bool labels = LabelsShown();
  std::int32_t index = 0;
  for (const VarSpec* v : vars) {
    VarOrderRecord r;
    // Indexes are assigned 0, 1, 2 in this order, so records_[i].index == i.
    // records_[currentCategory_] and the combo item data rely on this.
    r.index = index++;
    r.name = v->Name().str();
    r.displayText = (labels && !v->Label().IsEmpty()) ? v->Label().str() : r.name;
    r.type = v->GetType();
    r.formatCode = v->GetFormat().Packed();
    records_.push_back(std::move(r));
  }
  // Stored orders are applied only after all records exist, because they are matched by index,
  // name and type.
  if (readFile) ApplyCategoryOrder(state, records_, &currentCategory_, &currentRange_);
}

void CtCreateChartLookPage::Reset() {
  // Orders kept from an earlier state of the data (or from before a sheet reset) are dropped.
  const bool stale = data_ == nullptr || data_->IsSavedStateStale() != 0;
  // A stale state empties the file and also rebuilds without reading it, so no old record can be
  // applied.
  if (stale) EmptyCategoryOrderFile();
  RebuildRecords(!stale);
  ReadSettings();
  if (IsInitialised()) FillControls();
}

void CtCreateChartLookPage::Sync() {
  if (IsInitialised()) {
    for (int i = 0; i < 3; ++i) {
      const double value = Control<ui::MeasureField>(kLengthIds[i])->hundredths();
      // Field values are in hundredths and may be fractional; they are rounded and clamped like
      // registry values. For example, 1234.4 becomes 1000.
      lengths_[i] = static_cast<int>(std::clamp<long>(std::lround(value), kMinLength, kMaxLength));
    }
  } else {
    // Without controls, nothing on the page can have changed, so the registry and file are reread
    // before being written back.
    ReadSettings();
    RebuildRecords(true);
  }
  WriteSettings();
}

void CtCreateChartLookPage::WriteSettings() {
  SetRegString("ChartLook", chartLookMode_ == kLookNone ? std::string("none") : chartLookPath_);
  for (int i = 0; i < 3; ++i) SetRegLong(kLengthValues[i], lengths_[i]);
  // Directory options are written only once the page has controls; before that they hold only what
  // ReadSettings loaded.
  if (IsInitialised()) {
    std::string list;
    for (const std::string& d : directories_) list += (list.empty() ? "" : ";") + d;
    SetOptionString("ChartLookDirList", list);
    SetOptionString("ChartLookDir", currentDirectory_);
    // An empty browsed name does not overwrite an earlier ChartLookFile.
    if (!browsedName_.empty())
      SetOptionString("ChartLookFile", browsedDirectory_ + browsedName_ + ".clo");
  }
  // Runs on every write, so the records survive into the next dialog while the host runs.
  WriteCategoryOrderFile(EncodeCategoryOrder(records_, currentCategory_, currentRange_));
}

int CtCreateChartLookPage::Validate() {
  if (!IsInitialised()) return 1;
  // Leaving a category record cannot fail; only an invalid manual range makes Validate return 0.
  LeaveCategoryRecord();
  return LeaveRangeRecord() ? 1 : 0;
}

bool CtCreateChartLookPage::OnKillActive() {
  LeaveCategoryRecord();
  return LeaveRangeRecord();
}

// [SECTION] Records and their groups

void CtCreateChartLookPage::FillControls() {
  auto* catVars = Control<ui::ComboBox>(kIdcCatVariable);
  auto* ofVars = Control<ui::ComboBox>(kIdcOfVariable);
  auto* rangeVars = Control<ui::ComboBox>(kIdcRangeVariable);
  for (ui::ComboBox* box : {catVars, ofVars, rangeVars}) box->ResetContent();
  // Items show labels or names; scripts may always choose a variable by its name.
  auto add = [](ui::ComboBox* box, const VarOrderRecord& r) {
    // The item's data is the record's index, and its key is the variable name.
    box->SetItemKey(box->AddString(r.displayText, r.index), r.name);
  };
  for (const VarOrderRecord& r : records_) {
    // Categorical variables can be ordered; every non-built-in variable can be a summary's "of"
    // variable; every non-categorical variable except $case can take a scale range.
    if (r.type == kVarCategorical) add(catVars, r);
    if (r.type != kVarBuiltin) add(ofVars, r);
    if (r.type != kVarCategorical && r.name != "$case") add(rangeVars, r);
  }
  // The order starts on a variable the chart draws, its X1 first: an order chosen for one it
  // does not draw would be written for no role, and the person's choice lost.
  std::vector<std::int32_t> drawn;
  if (data_ != nullptr) {
    for (const VarSpec* v : RoleVariables(*data_)) {
      for (const VarOrderRecord& r : records_) {
        // Only categorical records appear in the category combo, so only those count as drawn.
        if (r.name == v->Name().str() && catVars->FindItemData(r.index) >= 0) {
          drawn.push_back(r.index);
        }
      }
    }
  }
  const bool shown = catVars->FindItemData(currentCategory_) >= 0;
  // The current category is kept only if it is listed and, when some drawn variable is listed, is
  // itself drawn. Otherwise it moves to the first drawn one, then to the first item, then to 0.
  if (!shown ||
      (!drawn.empty() && std::find(drawn.begin(), drawn.end(), currentCategory_) == drawn.end())) {
    currentCategory_ = !drawn.empty()            ? drawn.front()
                       : catVars->GetCount() > 0 ? catVars->GetItemData(0)
                                                 : 0;
  }
  if (rangeVars->FindItemData(currentRange_) < 0) {
    // A range record that is not listed falls back to the first range item, or to 0 when the list
    // is empty.
    currentRange_ = rangeVars->GetCount() > 0 ? rangeVars->GetItemData(0) : 0;
  }
  ShowCategoryRecord();
  ShowRangeRecord();

  const auto unit = static_cast<ui::MeasureField::Unit>(units_);
  for (int i = 0; i < 3; ++i) {
    auto* field = Control<ui::MeasureField>(kLengthIds[i]);
    field->SetUnit(unit);
    field->SetHundredths(lengths_[i]);
    Control<ui::Spin>(kSpinIds[i])->SetPos(lengths_[i]);
    // The unit caption string is chosen by offsetting its id by units_, which is 0, 1 or 2.
    Control<ui::StaticText>(kUnitIds[i])->SetText(LoadStrById(223 + units_));
  }
  FillDirectories();
}

void CtCreateChartLookPage::ShowSortBy(int sortBy) {
  const bool summary = sortBy >= kSortBuiltinItems;
  Control<ui::ComboBox>(kIdcSortBy)->SetCurSel(sortBy);
  if (summary) {
    picker_.UncoverSummaryCtrls();
    // Summary items come after the built-ins, so position sortBy - 4 is the table row, and the
    // picker is pointed at that function.
    picker_.SetCurrentSelection(
        static_cast<SummaryFunctionId>(kSumTableFull[sortBy - kSortBuiltinItems].id));
  } else {
    picker_.CoverSummaryCtrls("");
  }
  // The picker's own list stays hidden: the sort-by list stands in for it.
  GetDlgItem(kIdcSortSummary)->Show(false);
  for (int id : {kIdcOfLabel, kIdcOfVariable, kIdcOfPicture}) {
    // The "of" variable matters only for summary sorts, so its controls are disabled for built-in
    // sorts.
    GetDlgItem(id)->Enable(summary, why::kNeedsSummary);
  }
}

void CtCreateChartLookPage::ShowCategoryRecord() {
  auto* vars = Control<ui::ComboBox>(kIdcCatVariable);
  const int item = vars->FindItemData(currentCategory_);
  const bool any = item >= 0;
  for (int id : {kIdcCatVariable, kIdcSortBy, kIdcAscending, kIdcDescending, kIdcOmitEmpty}) {
    GetDlgItem(id)->Enable(any, why::kNeedsCategoryVariable);
  }
  if (!any) {
    // With no categorical variable, the page shows the values sort and disables the "of" list as
    // well.
    ShowSortBy(0);
    GetDlgItem(kIdcOfVariable)->Enable(false, why::kNeedsCategoryVariable);
    return;
  }
  vars->SetCurSel(item);
  const VarOrderRecord& r = records_[currentCategory_];
  // A stored sortBy outside the combo's range is shown as 0 (values).
  const int sortBy = (r.sortBy >= 0 && r.sortBy < SortByCount()) ? r.sortBy : 0;
  if (sortBy >= kSortBuiltinItems) {
    const auto fn = static_cast<SummaryFunctionId>(kSumTableFull[sortBy - kSortBuiltinItems].id);
    // The record's arguments are set before ShowSortBy selects the function, so the picker shows
    // them.
    picker_.SetSummaryArg(fn, 0, KestGRUISummaryArg(r.arg1));
    picker_.SetSummaryArg(fn, 1, KestGRUISummaryArg(r.arg2));
  }
  ShowSortBy(sortBy);
  auto* of = Control<ui::ComboBox>(kIdcOfVariable);
  // An "of" variable that is not listed falls back to the first item rather than no selection.
  of->SetCurSel(std::max(0, of->FindItemData(r.ofVariable)));
  if (of->GetCurSel() >= 0) {
    // The picture follows the type of the chosen "of" record, reached through the item data, which
    // is its index.
    Control<ui::Picture>(kIdcOfPicture)->SetBitmap(records_[of->GetItemData(of->GetCurSel())].type);
  }
  Control<ui::Button>(r.ascending ? kIdcAscending : kIdcDescending)->SetCheck(1);
  Control<ui::Button>(kIdcOmitEmpty)->SetCheck(r.omitEmpty ? 1 : 0);
}

void CtCreateChartLookPage::LeaveCategoryRecord() {
  if (!IsInitialised()) return;
  auto* vars = Control<ui::ComboBox>(kIdcCatVariable);
  // Nothing is saved when the current index is not a listed categorical record, for example on a
  // page with no categorical variables.
  if (vars->FindItemData(currentCategory_) < 0) return;
  VarOrderRecord& r = records_[currentCategory_];
  auto* sortBy = Control<ui::ComboBox>(kIdcSortBy);
  r.sortBy = std::max(0, sortBy->GetCurSel());
  // A missing selection counts as item 0, so sortBy and its text always name a real item.
  r.sortByText = sortBy->GetLBText(r.sortBy);
  // The summary parts are cleared first, so a record switched to a built-in sort keeps no stale
  // summary function, "of" name or syntax. arg1, arg2 and ofVariable keep their earlier values.
  r.summaryFunction = kSumEndOfTable;
  r.ofVariableName.clear();
  r.summarySyntax.clear();
  if (r.sortBy >= kSortBuiltinItems) {
    SummaryFunctionId fn{};
    if (picker_.GetCurrentSelection(fn)) {
      r.summaryFunction = fn;
      // Arguments are read only as far as the function's argument count reaches, so unused ones
      // keep their old values.
      const int args = picker_.UpdateArgs();
      KestGRUISummaryArg arg;
      if (args > 0) {
        picker_.GetSummaryArg(fn, 0, arg);
        r.arg1 = arg.Value();
      }
      if (args > 1) {
        picker_.GetSummaryArg(fn, 1, arg);
        r.arg2 = arg.Value();
      }
    }
    auto* of = Control<ui::ComboBox>(kIdcOfVariable);
    if (of->GetCurSel() >= 0) {
      r.ofVariable = static_cast<std::int32_t>(of->GetItemData(of->GetCurSel()));
      r.ofVariableName = records_[r.ofVariable].name;
      // Syntax is built only when an "of" variable is chosen, and AppendSyntax writes a summary
      // sort only when this text and the name are both present.
      picker_.BuildSyntax(r.summarySyntax);
    }
  }
  r.ascending = Control<ui::Button>(kIdcAscending)->GetCheck() ? 1 : 0;
  r.omitEmpty = Control<ui::Button>(kIdcOmitEmpty)->GetCheck() ? 1 : 0;
  // Clearing untouched marks the record as one the user touched.
  r.untouched = 0;
}

void CtCreateChartLookPage::ShowRangeRecord() {
  auto* vars = Control<ui::ComboBox>(kIdcRangeVariable);
  const int item = vars->FindItemData(currentRange_);
  const bool any = item >= 0;
  vars->Enable(any, why::kNeedsRangeVariable);
  GetDlgItem(kIdcAutoRange)->Enable(any, why::kNeedsRangeVariable);
  if (any) vars->SetCurSel(item);
  // No listed range record is treated as automatic, so the edits stay blank and disabled.
  const bool automatic = !any || records_[currentRange_].autoRange != 0;
  Control<ui::Button>(kIdcAutoRange)->SetCheck(automatic ? 1 : 0);
  // Both edits take the variable's display format from its packed code; with no record they get a
  // default format.
  const VarFormat format =
      any ? VarFormat::FromPacked(records_[currentRange_].formatCode) : VarFormat{};
  minimum_.SetFormat(format);
  maximum_.SetFormat(format);
  for (int id : {kIdcMinimum, kIdcMaximum}) {
    // The disabled reason tells the person whether a variable or a manual range is missing.
    GetDlgItem(id)->Enable(!automatic, any ? why::kNeedsManualRange : why::kNeedsRangeVariable);
  }
  if (automatic) {
    minimum_.edit()->SetText("");
    maximum_.edit()->SetText("");
  } else {
    minimum_.SetValue(records_[currentRange_].rangeMin);
    maximum_.SetValue(records_[currentRange_].rangeMax);
  }
}

bool CtCreateChartLookPage::LeaveRangeRecord() {
  if (!IsInitialised()) return true;
  if (Control<ui::ComboBox>(kIdcRangeVariable)->FindItemData(currentRange_) < 0) return true;
  VarOrderRecord& r = records_[currentRange_];
  if (Control<ui::Button>(kIdcAutoRange)->GetCheck()) {
    r.autoRange = 1;
    // An automatic range keeps no limits, so switching back to manual starts from 0.
    r.rangeMin = r.rangeMax = 0.0;
    r.untouched = 0;
    return true;
  }
  double low = 0, high = 0;
  if (!minimum_.GetValue(&low)) {
    ui::MessageBox(this, LoadStr(239), LoadStr(236), ui::kMbOk);
    minimum_.edit()->SetFocus();
    return false;
  }
  if (!maximum_.GetValue(&high)) {
    ui::MessageBox(this, LoadStr(239), LoadStr(237), ui::kMbOk);
    maximum_.edit()->SetFocus();
    return false;
  }
  // The minimum must be strictly below the maximum: 5 and 5 are rejected, as is any pair that does
  // not compare, with focus returned to the minimum.
  if (!(low < high)) {
    ui::MessageBox(this, LoadStr(238), LoadStr(235), ui::kMbOk);
    minimum_.edit()->SetFocus();
    return false;
  }
  r.autoRange = 0;
  r.rangeMin = low;
  r.rangeMax = high;
  r.untouched = 0;
  return true;
}

void CtCreateChartLookPage::OnControlNotify(ui::Window& control, int code) {
  switch (control.id()) {
    case kIdcCatVariable:
      if (code == ui::kNotifySelChange) {
        auto* vars = Control<ui::ComboBox>(kIdcCatVariable);
        // The record being left is saved before currentCategory_ moves, otherwise its edits would
        // be lost.
        LeaveCategoryRecord();
        currentCategory_ = static_cast<std::int32_t>(vars->GetItemData(vars->GetCurSel()));
        ShowCategoryRecord();
      }
      break;
    case kIdcSortBy:
      // Only the controls change here; the record takes the new sort when it is left.
      if (code == ui::kNotifySelChange) ShowSortBy(Control<ui::ComboBox>(kIdcSortBy)->GetCurSel());
      break;
    case kIdcOfVariable:
      if (code == ui::kNotifySelChange) {
        auto* of = Control<ui::ComboBox>(kIdcOfVariable);
        Control<ui::Picture>(kIdcOfPicture)
            ->SetBitmap(records_[of->GetItemData(of->GetCurSel())].type);
      }
      break;
    case kIdcRangeVariable:
      if (code == ui::kNotifySelChange) {
        auto* vars = Control<ui::ComboBox>(kIdcRangeVariable);
        // The new choice is read before leaving the old record, because a failed leave puts the
        // combo back on the old one.
        const auto chosen = static_cast<std::int32_t>(vars->GetItemData(vars->GetCurSel()));
        if (!LeaveRangeRecord()) {
          vars->SetCurSel(vars->FindItemData(currentRange_));  // stay on the faulty record
          break;
        }
        currentRange_ = chosen;
        ShowRangeRecord();
      }
      break;
    case kIdcAutoRange:
      if (code == ui::kNotifyClicked) {
        // Only the edits change here; the record's autoRange is updated by LeaveRangeRecord.
        const bool automatic = Control<ui::Button>(kIdcAutoRange)->GetCheck() != 0;
        for (int id : {kIdcMinimum, kIdcMaximum}) {
          GetDlgItem(id)->Enable(!automatic, why::kNeedsManualRange);
          if (automatic) GetDlgItem(id)->SetText("");
        }
      }
      break;
    case kIdcDirectory:
      if (code == ui::kNotifySelChange)
        ChooseDirectory(Control<ui::ComboBox>(kIdcDirectory)->GetCurSel());
      break;
    case kIdcLookFiles:
      if (code == ui::kNotifySelChange)
        ChooseFile(Control<ui::ListBox>(kIdcLookFiles)->GetCurSel());
      break;
    case kIdcBrowse:
      if (code == ui::kNotifyClicked) Browse();
      break;
    default:
      for (int i = 0; i < 3; ++i) {
        if (control.id() == kSpinIds[i] && code == ui::kNotifyScroll) {
          // The spin and field are kept in step both ways in hundredths, and the field's value is
          // rounded for the spin.
          Control<ui::MeasureField>(kLengthIds[i])
              ->SetHundredths(Control<ui::Spin>(kSpinIds[i])->GetPos());
        } else if (control.id() == kLengthIds[i] && code == ui::kNotifyEditChange) {
          const double value = Control<ui::MeasureField>(kLengthIds[i])->hundredths();
          Control<ui::Spin>(kSpinIds[i])->SetPos(static_cast<int>(std::lround(value)));
        }
      }
      break;
  }
}

// [SECTION] Chart look directories and files

void CtCreateChartLookPage::FillDirectories() {
  auto* box = Control<ui::ComboBox>(kIdcDirectory);
  box->ResetContent();
  for (const std::string& d : directories_) box->AddString(d);
  if (directories_.empty()) {
    FillFiles();
    return;
  }
  const auto it = std::find(directories_.begin(), directories_.end(), currentDirectory_);
  // The current directory is selected if listed, otherwise the first entry.
  const int index = it == directories_.end() ? 0 : static_cast<int>(it - directories_.begin());
  box->SetCurSel(index);
  ChooseDirectory(index);
}

bool CtCreateChartLookPage::ChooseDirectory(int index) {
  auto* box = Control<ui::ComboBox>(kIdcDirectory);
  // An unlistable directory is reported, removed from both the list and the combo, and the first
  // remaining entry is tried next. The loop ends on the first success or when none remain.
  while (index >= 0 && index < static_cast<int>(directories_.size())) {
    const std::string dir = directories_[index];
    const ui::DirectoryListing listing = ui::ListDirectory(dir, ".clo");
    if (listing.ok) {
      currentDirectory_ = dir;
      box->SetCurSel(index);
      FillFiles();
      return true;
    }
    ui::MessageBox(this, KestLoadString(436, {std::string_view(dir)}), LoadStr(435),
                   ui::kMbOk | ui::kMbIconWarning);
    directories_.erase(directories_.begin() + index);
    box->DeleteString(index);
    if (currentDirectory_ == dir) currentDirectory_.clear();
    index = directories_.empty() ? -1 : 0;
  }
  // When every directory failed or the index was out of range, the combo is left without a
  // selection and only the none and browsed items are listed.
  box->SetCurSel(-1);
  FillFiles();
  return false;
}

void CtCreateChartLookPage::FillFiles() {
  auto* list = Control<ui::ListBox>(kIdcLookFiles);
  list->ResetContent();
  // The list always starts with the none item; each item's data records its kind, which ChooseFile
  // turns into chartLookMode_.
  list->AddItem(LoadStr(164), kLookNone);
  if (!currentDirectory_.empty()) {
    const ui::DirectoryListing listing = ui::ListDirectory(currentDirectory_, ".clo");
    for (const std::string& file : listing.names) {
      // The listing is filtered on ".clo", and the last four characters are cut so items show the
      // bare name.
      list->AddItem(file.substr(0, file.size() - 4), kLookDirectory);
    }
  }
  if (!browsedName_.empty()) list->AddItem(browsedName_, kLookBrowsed);
  std::string dir, name;
  SplitLookPath(chartLookPath_, &dir, &name);
  for (int i = 0; i < list->GetCount(); ++i) {
    const long kind = list->GetItem(i)->data;
    // An item matches when its kind equals the mode and, except for none, its text equals the
    // look's name. A directory file and a browsed file with the same name are told apart by kind.
    const bool match = kind == chartLookMode_ && (kind == kLookNone || list->GetText(i) == name);
    if (match) {
      list->SetSel(i, true);
      break;
    }
  }
}

void CtCreateChartLookPage::ChooseFile(int index) {
  auto* list = Control<ui::ListBox>(kIdcLookFiles);
  const ui::ListBox::Item* item = list->GetItem(index);
  if (item == nullptr) return;
  chartLookMode_ = static_cast<int>(item->data);
  switch (chartLookMode_) {
    case kLookDirectory:
      // A directory pick is rebuilt from the current directory, with a separator added when
      // needed.
      chartLookPath_ = WithSeparator(currentDirectory_) + ui::ListBox::ItemText(*item) + ".clo";
      break;
    case kLookBrowsed:
      chartLookPath_ = browsedDirectory_ + browsedName_ + ".clo";
      break;
    default:
      chartLookPath_.clear();
      break;
  }
}

void CtCreateChartLookPage::Browse() {
  ui::Desktop& desktop = ui::Desktop::Current();
  const unsigned frames = ui::RegisterWindowMessage("KestEnableFrames");
  // The registered message is sent with 0 to the whole main window tree before the dialog and with
  // 1 after it.
  SendToTree(desktop.mainWindow(), frames, 0);
  std::string start = currentDirectory_;
  // The dialog starts in the current look directory, else the browsed one, else the host's stored
  // Directory.
  if (start.empty()) start = browsedDirectory_;
  if (start.empty()) start = RegString(KestRegRef("kestwin"), "Directory", "").Get();
  const auto chosen = ui::FileOpenDialog(this, "打开", LoadStr(217), start);
  SendToTree(desktop.mainWindow(), frames, 1);
  // Cancelling leaves the look choice unchanged.
  if (!chosen) return;
  SplitLookPath(*chosen, &browsedDirectory_, &browsedName_);
  chartLookMode_ = kLookBrowsed;
  chartLookPath_ = browsedDirectory_ + browsedName_ + ".clo";
  FillFiles();
}

// [SECTION] Syntax

void CtCreateChartLookPage::AppendLength(std::string& syntax, const char* keyword,
                                         int hundredths) const {
  // Lengths are in hundredths, clamped to 100..1000, so they are never negative. 300 gives "3.0",
  // 305 gives "3.05" and 350 gives "3.50".
  const int rest = hundredths % 100;
  char buf[32];
  std::snprintf(buf, sizeof buf,
                rest == 0   ? "%d.0"
                : rest < 10 ? "%d.0%d"
                            : "%d.%d",
                hundredths / 100, rest);
  syntax += keyword;
  syntax += buf;
}

int CtCreateChartLookPage::AppendSyntax(std::string& syntax) {
  // Sync runs first so lengths come from the fields and the registry and file match what is
  // written here.
  Sync();
  AppendLength(syntax, " /X1LENGTH=", lengths_[kLengthX1]);
  AppendLength(syntax, " /YLENGTH=", lengths_[kLengthY]);
  AppendLength(syntax, " /X2LENGTH=", lengths_[kLengthX2]);
  syntax += " /CHARTLOOK=";
  // Without a look, the quoted keyword NONE is written; otherwise the path is quoted with the
  // host's quoting.
  syntax += chartLookMode_ == kLookNone ? std::string("'NONE'")
                                        : KestSmartQuotedString(chartLookPath_).str();
  if (data_ == nullptr) return 1;
  const std::unordered_set<std::string> inRoles = RoleNames(*data_);
  for (const VarOrderRecord& r : records_) {
    // Only variables the chart uses in some role get subcommands, however many records were
    // edited.
    if (!inRoles.count(r.name)) continue;
    if (r.type == kVarCategorical) {
      // For example, a categorical region sorted by label, descending and omitting empties, gives
      // " /CATORDER VAR(region) (DESCENDING LABEL OMITEMPTY)".
      syntax += " /CATORDER VAR(" + r.name + ")";
      syntax += " (";
      syntax += r.ascending ? "ASCENDING" : "DESCENDING";
      switch (r.sortBy) {
        case 0:
          syntax += " VALUES";
          break;
        case 1:
          syntax += " LABEL";
          break;
        case 2:
          syntax += " OCCURRENCE";
          break;
        case 3:
          syntax += " COUNTS";
          break;
        default: {
          const bool valid = r.ofVariable >= 0 &&
                             static_cast<std::size_t>(r.ofVariable) < records_.size() &&
                             !r.ofVariableName.empty() && !r.summarySyntax.empty();
          // An incomplete summary sort writes no sort keyword, only the direction and empty
          // handling.
          if (valid) syntax += " " + r.summarySyntax + " VAR(" + r.ofVariableName + ")";
          break;
        }
      }
      syntax += r.omitEmpty ? " OMITEMPTY" : " SHOWEMPTY";
      syntax += ")";
    } else if (r.autoRange == 0 && !r.name.empty()) {
      syntax += " /SCALERANGE = ";
      // Built-in variables are named bare; others are wrapped in VAR().
      syntax += r.type == kVarBuiltin ? r.name : "VAR(" + r.name + ")";
      char buf[512];
      // %f writes six decimals, so 2.5 first becomes "2.500000".
      std::snprintf(buf, sizeof buf, "%f", r.rangeMin);
      std::string low = buf;
      KestSyntaxForceDecimal(low);
      std::snprintf(buf, sizeof buf, "%f", r.rangeMax);
      std::string high = buf;
      KestSyntaxForceDecimal(high);
      syntax += " MIN=" + low + " MAX=" + high;
    }
  }
  return 1;
}

}  // namespace kestgagv
