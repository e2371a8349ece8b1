// The host's graph-control pieces: the summary-function picker with its argument fields, the
// argument value holder, and the numeric edit that shows values in a variable's format.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "host/varspec.h"
#include "platform/controls.h"

namespace kestgagv {

// Summary functions; the numbers are stored in the settings, so they are fixed.
enum SummaryFunctionId : std::int32_t {
  kSumMaximum = 0,
  kSumMinimum = 1,
  kSumFirst = 2,
  kSumLast = 3,
  kSumSum = 4,
  kSumSumSq = 6,
  kSumSumAv = 7,
  kSumMean = 8,
  kSumMedian = 9,
  kSumMode = 10,
  kSumVariance = 11,
  kSumStdDev = 12,
  kSumSeMean = 13,
  kSumKurtosis = 14,
  kSumSeKurt = 15,
  kSumSkew = 16,
  kSumSeSkew = 17,
  kSumNlt = 19,
  kSumPlt = 20,
  kSumNle = 21,
  kSumPle = 22,
  kSumPeq = 23,
  kSumNgt = 24,
  kSumPgt = 25,
  kSumNge = 26,
  kSumPge = 27,
  kSumNin = 28,
  kSumPin = 29,
  kSumPtile = 30,
  kSumNeq = 31,
  kSumCount = 33,
  kSumPct = 34,
  kSumEndOfTable = 35,
};

struct KestGRUISumFuncArgDesc {
  std::int32_t labelId;  // host string id of the field's label, -1 for none
  double minimum;
  double maximum;
};

// One row of a summary-function table; a table ends with the row of id 35.
struct KestGRUISumFuncEntry {
  std::int32_t id;
  std::int32_t nameId;
  const char* keyword;
  std::int32_t argCount;
  KestGRUISumFuncArgDesc args[2];
};

// Display names and field labels of the graph-control library's own string table.
std::string GruiString(int id);

class KestGRUISummaryArg {
 public:
  KestGRUISummaryArg() = default;
  explicit KestGRUISummaryArg(double value) : value_(value) {}
  double Value() const { return value_; }
  void Value(double value) { value_ = value; }

 private:
  double value_ = 0.0;
};

class KestGRUISumFuncCombo {
 public:
  // The number of argument fields the page offers (2, or 0 where there are none).
  explicit KestGRUISumFuncCombo(int argFields);
  KestGRUISumFuncCombo(const KestGRUISumFuncCombo&) = delete;
  KestGRUISumFuncCombo& operator=(const KestGRUISumFuncCombo&) = delete;
  ~KestGRUISumFuncCombo();

  // Binds the picker to the page's controls (ids of -1 where a control is absent) and fills the
  // combo box from the table. The table is constant data that outlives the picker.
  bool Attach(ui::Window* page, int comboId, const KestGRUISumFuncEntry* table, int coverId,
              int label1Id, int edit1Id, int label2Id, int edit2Id);
  // Tables may also be set without controls (a page that was never shown).
  void SetTable(const KestGRUISumFuncEntry* table) { table_ = table; }

  void SetCurrentSelection(SummaryFunctionId id);
  int GetCurrentSelection(SummaryFunctionId& id) const;
  int NumberOfArgs(SummaryFunctionId id) const;
  void SetSummaryArg(SummaryFunctionId id, int index, const KestGRUISummaryArg& arg);
  void GetSummaryArg(SummaryFunctionId id, int index, KestGRUISummaryArg& arg) const;
  // Takes the fields' text into the current function's arguments; its argument count.
  int UpdateArgs();
  // A page's remembered choice: the function with its arguments, shown; and taken back from
  // the picker (the function stays as it was when nothing is chosen).
  void ShowChoice(long function, double value1, double value2);
  void TakeChoice(long* function, double* value1, double* value2);
  // Every argument of the current function parses and lies within its row's bounds.
  int IsValid();
  void SetFormatCode(long format);
  void CoverSummaryCtrls(const std::string& text);
  void UncoverSummaryCtrls();
  int AreSummaryCtrlsCovered() const { return covered_ ? 1 : 0; }
  // "(KEYWORD)", "(KEYWORD(a))" or "(KEYWORD(a,b))"; nothing while covered. Nonzero when a
  // clause was appended.
  int GetSyntax(std::string& syntax);
  // The same without the outer parentheses: "MEAN", "PTILE(50)".
  int BuildSyntax(std::string& syntax);

  const KestGRUISumFuncEntry* Row(SummaryFunctionId id) const;

 private:
  void ShowCurrent();
  std::string FormatArg(double value) const;
  // The page's controls are looked up each time: they go when the page window closes, while
  // the picker lives on with the page object.
  ui::Window* Find(int id) const;
  ui::ComboBox* combo() const { return dynamic_cast<ui::ComboBox*>(Find(comboId_)); }
  ui::Window* label(int i) const { return argFields_ > 0 ? Find(labelIds_[i]) : nullptr; }
  ui::Edit* edit(int i) const {
    return argFields_ > 0 ? dynamic_cast<ui::Edit*>(Find(editIds_[i])) : nullptr;
  }

  int argFields_;
  const KestGRUISumFuncEntry* table_ = nullptr;  // not owned: constant data
  ui::Window* page_ = nullptr;                   // not owned
  int comboId_ = -1;
  int coverId_ = -1;
  std::array<int, 2> labelIds_{-1, -1};
  std::array<int, 2> editIds_{-1, -1};
  std::map<int, std::array<double, 2>> args_;
  std::array<bool, 2> parsed_{true, true};
  int current_ = -1;
  bool covered_ = false;
  bool haveFormat_ = false;
  VarFormat format_;
};

// Numeric edit field: shows a value in a variable's display format and parses it back.
class KestGRUIIocvEditCtrl {
 public:
  KestGRUIIocvEditCtrl() = default;
  bool SubclassDlgItem(int id, ui::Window* parent);
  ui::Edit* edit() const { return edit_; }
  void SetFormat(VarFormat format) { format_ = format; }
  void SetValue(double value);
  // False when the field holds no number.
  bool GetValue(double* value) const;
  static std::string Format(double value, VarFormat format);

 private:
  ui::Edit* edit_ = nullptr;  // not owned
  VarFormat format_{8, VarFormat::kNumeric, 2};
};

}  // namespace kestgagv
