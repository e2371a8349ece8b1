/*
 * Checks the summary-function tables and the combo that picks one of them. The tables are checked
 * for their keyword order and for each row's id, name, argument labels and bounds. The combo is
 * checked for the clause it builds from the selected function and its stored arguments, and for
 * whether those arguments are valid. A property page shows the combo's drop-down, cover label,
 * argument labels and edits appearing and hiding as the function changes. The last test covers an
 * edit control that shows and reads a value in a variable's format.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "core/summary_tables.h"
#include "fixture.h"
#include "platform/driver.h"
#include "platform/sheet.h"

namespace kestgagv {
namespace {

using testing::HostTest;

// Joins the keywords with single spaces and stops at the first row whose id is kSumEndOfTable, so
// the end row's keyword is never added.
std::string Keywords(const KestGRUISumFuncEntry* table) {
  std::string out;
  for (; table->id != kSumEndOfTable; ++table)
    out += std::string(out.empty() ? "" : " ") + table->keyword;
  return out;
}

TEST(SummaryTables, RowsInTheirOrder) {
  EXPECT_EQ(Keywords(kSumTableFull),
            "MEAN MEDIAN MODE VARIANCE STDDEV SEMEAN KURTOSIS SEKURT SKEW SESKEW MAXIMUM MINIMUM "
            "FIRST LAST SUM SUMSQ SUMAV NLT PLT NLE PLE NEQ PEQ NGT PGT NGE PGE NIN PIN PTILE");
  EXPECT_EQ(Keywords(kSumTableSliceSums), "SUM SUMSQ SUMAV NLT NLE NEQ NGT NGE NIN");
  EXPECT_EQ(Keywords(kSumTableStack), "COUNT PCT MAXIMUM MINIMUM FIRST LAST SUM SUMSQ SUMAV");
  EXPECT_EQ(
      Keywords(kSumTableMap),
      "MEAN MEDIAN MODE VARIANCE STDDEV MAXIMUM MINIMUM FIRST LAST SUM NLT NLE NEQ NGT NGE NIN");
  EXPECT_EQ(Keywords(kSumTableMapCounts), "SUM NLT NLE NEQ NGT NGE NIN");
}

TEST(SummaryTables, IdsNamesArgumentsAndBounds) {
  // In each case, -1 marks a slot with no label. Only PTILE's first slot starts at 1.0; the others
  // start at DBL_MIN, the smallest positive double.
  constexpr struct {
    SummaryFunctionId id;
    int nameId;
    const char* keyword;
    int args;
    int label0, label1;
    double min0;
  } kCases[] = {
      {kSumMaximum, 150, "MAXIMUM", 0, -1, -1, DBL_MIN},
      {kSumSumSq, 156, "SUMSQ", 0, -1, -1, DBL_MIN},
      {kSumMean, 158, "MEAN", 0, -1, -1, DBL_MIN},
      {kSumSeSkew, 167, "SESKEW", 0, -1, -1, DBL_MIN},
      {kSumNlt, 169, "NLT", 1, 182, -1, DBL_MIN},
      {kSumPge, 177, "PGE", 1, 182, -1, DBL_MIN},
      {kSumNin, 178, "NIN", 2, -1, 183, DBL_MIN},
      {kSumPin, 179, "PIN", 2, -1, 183, DBL_MIN},
      {kSumPtile, 180, "PTILE", 1, 182, -1, 1.0},
      {kSumNeq, 181, "NEQ", 1, 182, -1, DBL_MIN},
      {kSumCount, 187, "COUNT", 0, -1, -1, DBL_MIN},
      {kSumPct, 188, "PCT", 0, -1, -1, DBL_MIN},
  };
  for (const auto& c : kCases) {
    const KestGRUISumFuncEntry row = SummaryRow(c.id);
    EXPECT_EQ(row.id, c.id);
    EXPECT_EQ(row.nameId, c.nameId) << c.keyword;
    EXPECT_STREQ(row.keyword, c.keyword);
    EXPECT_EQ(row.argCount, c.args) << c.keyword;
    EXPECT_EQ(row.args[0].labelId, c.label0) << c.keyword;
    EXPECT_EQ(row.args[1].labelId, c.label1) << c.keyword;
    EXPECT_EQ(row.args[0].minimum, c.min0) << c.keyword;
    // Every row shares DBL_MAX as its upper bound, and DBL_MIN as the lower bound of the second
    // slot, whether or not the row uses that slot.
    EXPECT_EQ(row.args[0].maximum, 1.7976931348623157e+308);
    EXPECT_EQ(row.args[1].minimum, 2.2250738585072014e-308);
    EXPECT_FALSE(GruiString(row.nameId).empty()) << c.keyword;
  }
  // The full table lists 30 functions at indexes 0 to 29, so index 30 is its end row.
  const KestGRUISumFuncEntry end = kSumTableFull[30];
  EXPECT_EQ(end.id, kSumEndOfTable);
  EXPECT_EQ(end.nameId, -1);
  EXPECT_STREQ(end.keyword, "");
  // SummaryRow answers an id that has no row with an end row.
  for (int missing : {5, 18, 32}) {
    EXPECT_EQ(SummaryRow(static_cast<SummaryFunctionId>(missing)).id, kSumEndOfTable);
  }
}

TEST(SumFuncCombo, ClausesArgumentsAndValidity) {
  KestGRUISumFuncCombo combo(2);
  combo.SetTable(kSumTableFull);
  constexpr struct {
    SummaryFunctionId id;
    double a, b;
    const char* clause;
    bool valid;
  } kCases[] = {
      {kSumMean, 0, 0, "(MEAN)", true},           {kSumPtile, 50, 0, "(PTILE(50))", true},
      {kSumNlt, 2.5, 0, "(NLT(2.5))", true},      {kSumNin, 1, 5, "(NIN(1,5))", true},
      {kSumPtile, 0.5, 0, "(PTILE(0.5))", false}, {kSumNlt, 0, 0, "(NLT(0))", false},
      {kSumNge, -3, 0, "(NGE(-3))", false},       {kSumPin, 0.1, 1e21, "(PIN(0.1,1e+21))", true},
  };
  // The case's arguments are stored under its own id before the selection changes, so the clause
  // reads them. 1e21 is written as 1e+21.
  for (const auto& c : kCases) {
    combo.SetSummaryArg(c.id, 0, KestGRUISummaryArg(c.a));
    combo.SetSummaryArg(c.id, 1, KestGRUISummaryArg(c.b));
    combo.SetCurrentSelection(c.id);
    std::string s = " /BAR";
    // GetSyntax appends the parenthesised clause to what the string already holds and returns 1.
    // BuildSyntax gives the same clause without the outer parentheses.
    EXPECT_EQ(combo.GetSyntax(s), 1);
    EXPECT_EQ(s, std::string(" /BAR") + c.clause);
    std::string inner;
    combo.BuildSyntax(inner);
    EXPECT_EQ("(" + inner + ")", c.clause);
    // PTILE(0.5) lies under its 1.0 bound. NLT(0) and NGE(-3) lie under the DBL_MIN bound, so zero
    // itself is refused.
    EXPECT_EQ(combo.IsValid() != 0, c.valid) << c.clause;
  }
  // While the controls are covered, GetSyntax returns 0 and adds nothing. Uncovering keeps PIN,
  // the last selection.
  combo.CoverSummaryCtrls("无");
  std::string s;
  EXPECT_EQ(combo.GetSyntax(s), 0);
  EXPECT_EQ(s, "");
  combo.UncoverSummaryCtrls();
  SummaryFunctionId id{};
  ASSERT_EQ(combo.GetCurrentSelection(id), 1);
  EXPECT_EQ(id, kSumPin);
  EXPECT_EQ(combo.NumberOfArgs(kSumNin), 2);
}

TEST(SumFuncCombo, TheEndRowEndsTheTableWhateverFollows) {
  // The end row comes second here, so the lookup stops before MEAN and Row returns null for it.
  const KestGRUISumFuncEntry table[] = {SummaryRow(kSumSum), SummaryRow(kSumEndOfTable),
                                        SummaryRow(kSumMean)};
  KestGRUISumFuncCombo combo(2);
  combo.SetTable(table);
  EXPECT_NE(combo.Row(kSumSum), nullptr);
  EXPECT_EQ(combo.Row(kSumMean), nullptr);
}

// Control 3 is hidden and laid over the drop-down's place to cover it. Statics 4 and 6 label edits
// 5 and 7, and the names are the driver's handles.
constexpr ui::ControlTemplate kSummaryControls[] = {
    {1, ui::ControlKind::kStatic, "摘要(&S):", 0, {7, 7, 60, 8}},
    {2, ui::ControlKind::kDropDownList, "", 0, {7, 17, 100, 80}, ui::kStyleNone, "summary"},
    {3, ui::ControlKind::kStatic, "", 0, {7, 17, 100, 12}, ui::kStyleHidden},
    {4, ui::ControlKind::kStatic, "", 0, {7, 35, 40, 8}},
    {5, ui::ControlKind::kEdit, "", 0, {50, 35, 50, 12}, ui::kStyleNone, "arg1"},
    {6, ui::ControlKind::kStatic, "", 0, {7, 50, 40, 8}},
    {7, ui::ControlKind::kEdit, "", 0, {50, 50, 50, 12}, ui::kStyleNone, "arg2"},
};
constexpr ui::PageTemplate kSummaryPage{600, "摘要", 120, 70, kSummaryControls};

class SummaryPage : public ui::PropertyPage {
 public:
  SummaryPage() : PropertyPage(&kSummaryPage), combo(2) {}
  bool OnInitDialog() override {
    combo.Attach(this, 2, kSumTableFull, 3, 4, 5, 6, 7);
    combo.SetCurrentSelection(kSumMean);
    return true;
  }
  KestGRUISumFuncCombo combo;
};

class SumFuncComboPageTest : public HostTest {};

TEST_F(SumFuncComboPageTest, APersonPicksAFunctionAndTypesItsArguments) {
  ui::PropertySheet sheet("s");
  auto* page = static_cast<SummaryPage*>(sheet.AddPage(std::make_unique<SummaryPage>()));
  sheet.Create();
  ui::Driver driver(sheet);
  EXPECT_FALSE(page->GetDlgItem(5)->visible()) << "MEAN has no argument field";
  ASSERT_TRUE(driver.Set("summary", "NIN"));
  EXPECT_TRUE(page->GetDlgItem(7)->visible());
  // The label shows name 183, the second-slot label id in NIN's row.
  EXPECT_EQ(page->GetDlgItem(6)->text(), GruiString(183));
  ASSERT_TRUE(driver.Set("arg1", "1"));
  ASSERT_TRUE(driver.Set("arg2", "5"));
  std::string s;
  // The arguments come from the edits' text, so the typed 1 and 5 reach the clause.
  page->combo.GetSyntax(s);
  EXPECT_EQ(s, "(NIN(1,5))");
  ASSERT_TRUE(driver.Set("arg2", "abc"));
  EXPECT_EQ(page->combo.IsValid(), 0) << "a field that holds no number is invalid";
  // With two decimals, PTILE's argument shows as 0.00, which lies under its 1.0 bound.
  page->combo.SetFormatCode(VarFormat{8, VarFormat::kNumeric, 2}.Packed());
  ASSERT_TRUE(driver.Set("summary", "PTILE"));
  EXPECT_EQ(page->GetDlgItem(5)->text(), "0.00");
  EXPECT_EQ(page->combo.IsValid(), 0) << "PTILE starts at 1";
  // Covering hides the drop-down and shows the cover static with the given text.
  page->combo.CoverSummaryCtrls("不适用");
  EXPECT_FALSE(page->GetDlgItem(2)->visible());
  EXPECT_TRUE(page->GetDlgItem(3)->visible());
  EXPECT_EQ(page->GetDlgItem(3)->text(), "不适用");
  sheet.DestroyWindow();
}

// The percent format with one decimal shows 12.25 as 12.2%. GetValue parses the shown text, so it
// returns 12.2, and text holding no number makes it fail.
TEST(IocvEdit, ShowsAndParsesInTheVariablesFormat) {
  ui::Window parent(ui::ControlKind::kWindow, nullptr, 0);
  ui::Edit edit(&parent, 9, false);
  KestGRUIIocvEditCtrl ctrl;
  ASSERT_TRUE(ctrl.SubclassDlgItem(9, &parent));
  ctrl.SetFormat({8, VarFormat::kPercent, 1});
  ctrl.SetValue(12.25);
  EXPECT_EQ(edit.text(), "12.2%");
  double v = 0;
  ASSERT_TRUE(ctrl.GetValue(&v));
  EXPECT_EQ(v, 12.2);
  edit.SetText("x");
  EXPECT_FALSE(ctrl.GetValue(&v));
}

}  // namespace
}  // namespace kestgagv
