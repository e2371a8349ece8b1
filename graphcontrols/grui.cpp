#include "graphcontrols/grui.h"

#include <algorithm>
#include <iterator>

#include "host/text.h"

namespace kestgagv {

namespace {

struct GruiText {
  int id;
  const char* text;
};

// The graph-control library's own texts: function names, then the two field labels.
constexpr GruiText kGruiStrings[] = {
    {150, "最大值"},
    {151, "最小值"},
    {152, "第一个值"},
    {153, "最后一个值"},
    {154, "总和"},
    {156, "平方和"},
    {157, "绝对值之和"},
    {158, "均值"},
    {159, "中位数"},
    {160, "众数"},
    {161, "方差"},
    {162, "标准差"},
    {163, "均值的标准误"},
    {164, "峰度"},
    {165, "峰度的标准误"},
    {166, "偏度"},
    {167, "偏度的标准误"},
    {169, "小于某值的个数"},
    {170, "小于某值的百分比"},
    {171, "小于等于某值的个数"},
    {172, "小于等于某值的百分比"},
    {173, "等于某值的百分比"},
    {174, "大于某值的个数"},
    {175, "大于某值的百分比"},
    {176, "大于等于某值的个数"},
    {177, "大于等于某值的百分比"},
    {178, "区间内的个数"},
    {179, "区间内的百分比"},
    {180, "百分位数"},
    {181, "等于某值的个数"},
    {182, "值:"},
    {183, "和"},
    {187, "个案数"},
    {188, "个案百分比"},
};

bool ArgValid(double value, const KestGRUISumFuncArgDesc& desc) {
  return value >= desc.minimum && value <= desc.maximum;
}

}  // namespace

std::string GruiString(int id) {
  const auto* it = std::lower_bound(std::begin(kGruiStrings), std::end(kGruiStrings), id,
                                    [](const GruiText& t, int v) { return t.id < v; });
  return (it != std::end(kGruiStrings) && it->id == id) ? it->text : "";
}

// [SECTION] Summary-function picker

KestGRUISumFuncCombo::KestGRUISumFuncCombo(int argFields) : argFields_(argFields) {}

KestGRUISumFuncCombo::~KestGRUISumFuncCombo() {
  // The controls may outlive the picker; they must not call into it afterwards.
  for (ui::Window* w : std::initializer_list<ui::Window*>{combo(), edit(0), edit(1)}) {
    if (w != nullptr) w->SetNotifyHook(nullptr);
  }
}

ui::Window* KestGRUISumFuncCombo::Find(int id) const {
  return (page_ != nullptr && id != -1) ? page_->GetDlgItem(id) : nullptr;
}

const KestGRUISumFuncEntry* KestGRUISumFuncCombo::Row(SummaryFunctionId id) const {
  if (table_ == nullptr) return nullptr;
  for (const KestGRUISumFuncEntry* row = table_; row->id != kSumEndOfTable; ++row) {
    if (row->id == id) return row;
  }
  return nullptr;
}

bool KestGRUISumFuncCombo::Attach(ui::Window* page, int comboId, const KestGRUISumFuncEntry* table,
                                  int coverId, int label1Id, int edit1Id, int label2Id,
                                  int edit2Id) {
  table_ = table;
  page_ = page;
  comboId_ = comboId;
  coverId_ = coverId;
  labelIds_ = {label1Id, label2Id};
  editIds_ = {edit1Id, edit2Id};
  ui::ComboBox* box = combo();
  if (box == nullptr || table_ == nullptr) return false;
  box->ResetContent();
  for (const KestGRUISumFuncEntry* row = table_; row->id != kSumEndOfTable; ++row) {
    const int index = box->AddString(GruiString(row->nameId), row->id);
    box->SetItemKey(index, row->keyword);
  }
  box->SetNotifyHook([this](int code) {
    ui::ComboBox* box = combo();
    if (code == ui::kNotifySelChange && box != nullptr && box->GetCurSel() >= 0) {
      UpdateArgs();
      current_ = static_cast<int>(box->GetItemData(box->GetCurSel()));
      parsed_ = {true, true};
      ShowCurrent();
    }
  });
  for (int i = 0; i < 2; ++i) {
    if (ui::Edit* e = edit(i)) {
      e->SetNotifyHook([this](int code) {
        if (code == ui::kNotifyEditChange) UpdateArgs();
      });
    }
  }
  if (ui::Window* cover = Find(coverId_)) cover->Show(false);
  ShowCurrent();
  return true;
}

void KestGRUISumFuncCombo::SetCurrentSelection(SummaryFunctionId id) {
  // A remembered or default function the table lacks selects the table's first row.
  if (table_ != nullptr && Row(id) == nullptr && table_[0].id != kSumEndOfTable) {
    id = static_cast<SummaryFunctionId>(table_[0].id);
  }
  current_ = id;
  parsed_ = {true, true};
  if (ui::ComboBox* box = combo()) box->SetCurSel(box->FindItemData(id));
  ShowCurrent();
}

int KestGRUISumFuncCombo::GetCurrentSelection(SummaryFunctionId& id) const {
  if (current_ < 0) return 0;
  id = static_cast<SummaryFunctionId>(current_);
  return 1;
}

int KestGRUISumFuncCombo::NumberOfArgs(SummaryFunctionId id) const {
  const KestGRUISumFuncEntry* row = Row(id);
  return row ? row->argCount : 0;
}

void KestGRUISumFuncCombo::SetSummaryArg(SummaryFunctionId id, int index,
                                         const KestGRUISummaryArg& arg) {
  if (index < 0 || index > 1) return;
  args_[id][index] = arg.Value();
  if (id == current_) {
    parsed_[index] = true;
    ShowCurrent();
  }
}

void KestGRUISumFuncCombo::GetSummaryArg(SummaryFunctionId id, int index,
                                         KestGRUISummaryArg& arg) const {
  auto it = args_.find(id);
  arg.Value((index < 0 || index > 1 || it == args_.end()) ? 0.0 : it->second[index]);
}

int KestGRUISumFuncCombo::UpdateArgs() {
  if (current_ < 0) return 0;
  const int count = NumberOfArgs(static_cast<SummaryFunctionId>(current_));
  for (int i = 0; i < count && i < 2; ++i) {
    ui::Edit* e = edit(i);
    if (e == nullptr) continue;
    double value = 0;
    parsed_[i] = ParseDouble(e->text(), &value);
    if (parsed_[i]) args_[current_][i] = value;
  }
  return count;
}

int KestGRUISumFuncCombo::IsValid() {
  const int count = UpdateArgs();
  const KestGRUISumFuncEntry* row = Row(static_cast<SummaryFunctionId>(current_));
  if (row == nullptr) return current_ < 0 ? 0 : 1;
  for (int i = 0; i < count && i < 2; ++i) {
    if (!parsed_[i] || !ArgValid(args_[current_][i], row->args[i])) return 0;
  }
  return 1;
}

void KestGRUISumFuncCombo::SetFormatCode(long format) {
  format_ = VarFormat::FromPacked(format);
  haveFormat_ = true;
  ShowCurrent();
}

std::string KestGRUISumFuncCombo::FormatArg(double value) const {
  return haveFormat_ ? KestGRUIIocvEditCtrl::Format(value, format_) : FormatShortest(value);
}

void KestGRUISumFuncCombo::ShowCurrent() {
  const KestGRUISumFuncEntry* row = Row(static_cast<SummaryFunctionId>(current_));
  const int count = row ? row->argCount : 0;
  if (ui::ComboBox* box = combo()) box->Show(!covered_);
  if (ui::Window* cover = Find(coverId_)) cover->Show(covered_);
  for (int i = 0; i < 2; ++i) {
    const bool shown = !covered_ && i < count;
    if (ui::Window* l = label(i)) {
      l->Show(shown);
      if (shown) l->SetText(row->args[i].labelId >= 0 ? GruiString(row->args[i].labelId) : "");
    }
    if (ui::Edit* e = edit(i)) {
      e->Show(shown);
      if (shown && parsed_[i]) e->SetText(FormatArg(args_[current_][i]));
    }
  }
}

void KestGRUISumFuncCombo::CoverSummaryCtrls(const std::string& text) {
  covered_ = true;
  if (ui::Window* cover = Find(coverId_)) cover->SetText(text);
  ShowCurrent();
}

void KestGRUISumFuncCombo::UncoverSummaryCtrls() {
  covered_ = false;
  ShowCurrent();
}

int KestGRUISumFuncCombo::BuildSyntax(std::string& syntax) {
  const KestGRUISumFuncEntry* row = Row(static_cast<SummaryFunctionId>(current_));
  if (covered_ || row == nullptr) return 0;
  UpdateArgs();
  syntax += row->keyword;
  if (row->argCount > 0) {
    syntax += '(';
    syntax += FormatShortest(args_[current_][0]);
    if (row->argCount > 1) {
      syntax += ',';
      syntax += FormatShortest(args_[current_][1]);
    }
    syntax += ')';
  }
  return 1;
}

int KestGRUISumFuncCombo::GetSyntax(std::string& syntax) {
  std::string inner;
  if (!BuildSyntax(inner)) return 0;
  syntax += "(" + inner + ")";
  return 1;
}

// [SECTION] Numeric edit

bool KestGRUIIocvEditCtrl::SubclassDlgItem(int id, ui::Window* parent) {
  edit_ = parent ? dynamic_cast<ui::Edit*>(parent->GetDlgItem(id)) : nullptr;
  return edit_ != nullptr;
}

std::string KestGRUIIocvEditCtrl::Format(double value, VarFormat format) {
  if (format.code == VarFormat::kString) return FormatShortest(value);
  std::string text = FormatFixed(value, std::min<int>(format.decimals, 16));
  if (format.code == VarFormat::kPercent) text += "%";
  return text;
}

void KestGRUIIocvEditCtrl::SetValue(double value) {
  if (edit_ != nullptr) edit_->SetText(Format(value, format_));
}

bool KestGRUIIocvEditCtrl::GetValue(double* value) const {
  if (edit_ == nullptr) return false;
  std::string text = edit_->text();
  if (!text.empty() && text.back() == '%') text.pop_back();
  return ParseDouble(text, value);
}

void KestGRUISumFuncCombo::ShowChoice(long function, double value1, double value2) {
  const auto fn = static_cast<SummaryFunctionId>(function);
  const int args = NumberOfArgs(fn);
  if (args > 0) SetSummaryArg(fn, 0, KestGRUISummaryArg(value1));
  if (args > 1) SetSummaryArg(fn, 1, KestGRUISummaryArg(value2));
  SetCurrentSelection(fn);
}

void KestGRUISumFuncCombo::TakeChoice(long* function, double* value1, double* value2) {
  UpdateArgs();
  auto fn = static_cast<SummaryFunctionId>(*function);
  if (GetCurrentSelection(fn)) *function = fn;
  KestGRUISummaryArg arg;
  GetSummaryArg(fn, 0, arg);
  *value1 = arg.Value();
  GetSummaryArg(fn, 1, arg);
  *value2 = arg.Value();
}

}  // namespace kestgagv
