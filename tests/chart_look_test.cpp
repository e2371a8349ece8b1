/*
 * Tests the chart-look page on its own: LookDialog hosts only that page and puts IGRAPH before its
 * syntax so the checked host gets a whole command, and Ok strips that word again so expectations
 * start at the look clauses. The fixture's chart data has region on X1 and income on Y, with dept
 * left unassigned. Open saves the data to the registry before it creates a dialog, since the page
 * reads the saved definition. Most tests set registry values or page controls, press OK and search
 * the command; the last test works the category-order file encoder and decoder directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "host/procedure.h"
#include "platform/driver.h"
#include "resources/pages.h"
#include "sheet/chart_look_page.h"
#include "sheet/create_dialog.h"

namespace kestgagv {
namespace {

using testing::DecimalCommaLocale;

class LookDialog : public CtCreateDialog {
 public:
  // The "Look" name puts the page's settings under Dialogs\IGRAPHLook, where the lengths test
  // writes its sizes.
  explicit LookDialog(CtCreateData* data) : CtCreateDialog(200, data, "Look") {}
  // AddPage takes ownership of the page; the raw pointer kept in look stays valid while the dialog
  // lives and lets tests reach controls such as the unit label.
  void AddPages() override { look = AddPage(std::make_unique<CtCreateChartLookPage>(chartData())); }
  // A whole command around the page's pieces, so that the tests' host can check it.
  void AppendSyntax(std::string& s) override {
    s += "IGRAPH";
    CtCreateDialog::AppendSyntax(s);
  }
  // Dictionary changes are ignored; every test keeps the fixture's dictionary.
  void OnDictionaryChanged() override {}
  CtCreateChartLookPage* look = nullptr;
};

class ChartLookTest : public testing::ScratchHostTest {
 protected:
  ChartLookTest()
      : ScratchHostTest("look"),
        scratch(scratch_.path()),
        dict({{"region", kVarCategorical, "Sales region", {8, VarFormat::kNumeric, 0}},
              {"income", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"dept", kVarCategorical, "", {8, VarFormat::kNumeric, 0}}}),
        data(kAttrY, &dict, 7) {
    // All three variables are loaded before two get roles; dept stays out of the chart, which the
    // order-persistence test relies on.
    data.PopulateFromDictionary();
    data.SetVariable(*data.FindVariable("region"), kAttrX1);
    data.SetVariable(*data.FindVariable("income"), kAttrY);
  }

  // Opens the dialog on its look page (as the definition's save at a real OK would have it).
  std::unique_ptr<LookDialog> Open() {
    // The page reads the chart's definition as saved, so the save comes first; the reload check
    // below creates its dialog without a new save and sees what was stored last.
    data.SaveToRegistry();
    auto dialog = std::make_unique<LookDialog>(&data);
    dialog->Create(nullptr, &host);
    return dialog;
  }
  std::string Ok(LookDialog& dialog) {
    ui::Driver driver(dialog);
    EXPECT_TRUE(driver.Press(ui::kIdButtonOk)) << driver.error();
    // rfind with position 0 tests whether the syntax starts with IGRAPH; if it does, those six
    // characters are dropped.
    return host.syntax.substr(host.syntax.rfind("IGRAPH", 0) == 0 ? 6 : 0);
  }

  // Bound to the base fixture's scratch folder in the constructor.
  const std::filesystem::path& scratch;
  MemoryDictionary dict;
  CtCreateData data;
  kestgagv::testing::CheckedHost host;
};

TEST_F(ChartLookTest, DefaultsWriteLengthsNoLookAndTheCategoryOrder) {
  auto dialog = Open();
  EXPECT_EQ(Ok(*dialog),
            " /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE'"
            " /CATORDER VAR(region) (ASCENDING VALUES OMITEMPTY).");
}

TEST_F(ChartLookTest, LengthsInInchesWithTheirHundredths) {
  // Sizes are stored in hundredths of an inch: 305 is written 3.05, 350 as 3.50 and 1000 as 10.0;
  // the first 44 characters cover all three lengths.
  RegLong(KestRegRef("kestwin\\Dialogs\\IGRAPHLook"), "X1 Size", 0) = 305;
  RegLong(KestRegRef("kestwin\\Dialogs\\IGRAPHLook"), "Y Size", 0) = 350;
  RegLong(KestRegRef("kestwin\\Dialogs\\IGRAPHLook"), "X2 Size", 0) = 1000;
  auto dialog = Open();
  EXPECT_EQ(Ok(*dialog).substr(0, 44), " /X1LENGTH=3.05 /YLENGTH=3.50 /X2LENGTH=10.0");
}

TEST_F(ChartLookTest, LengthFieldsShowTheHostsUnit) {
  // Units "2" makes the fields show centimetres: the default 3.0 inches appear as 7.62 cm, and
  // typing 10.16 cm writes 4.0 inches, since 10.16 / 2.54 is 4.
  RegString(KestRegRef("kestwin\\Graphics\\Options\\"), "Units", "") = "2";
  auto dialog = Open();
  ui::Driver driver(*dialog);
  EXPECT_EQ(driver.Read("Y").value_or(""), "[7.62 cm]");
  EXPECT_EQ(dialog->look->Control<ui::StaticText>(res::kIdcYUnit)->text(), "厘米");
  ASSERT_TRUE(driver.Set("X1", "10.16"));
  EXPECT_EQ(Ok(*dialog).substr(0, 17), " /X1LENGTH=4.0 /Y");
}

TEST_F(ChartLookTest, CategoryOrderChosenByAPerson) {
  auto dialog = Open();
  ui::Driver driver(*dialog);
  // The order's variable list shows region by its label; descending by counts with empty
  // categories shown gives DESCENDING COUNTS SHOWEMPTY.
  ASSERT_TRUE(driver.Set("分类顺序/变量", "Sales region"));
  ASSERT_TRUE(driver.Set("排序依据", "计数"));
  ASSERT_TRUE(driver.Set("降序", "on"));
  ASSERT_TRUE(driver.Set("排除空类别", "off"));
  EXPECT_NE(Ok(*dialog).find(" /CATORDER VAR(region) (DESCENDING COUNTS SHOWEMPTY)."),
            std::string::npos);
}

TEST_F(ChartLookTest, SortByASummaryOfAnotherVariable) {
  auto dialog = Open();
  ui::Driver driver(*dialog);
  ASSERT_TRUE(driver.Set("分类顺序/变量", "Sales region"));
  // The percentile takes its argument from arg1 and its summarised variable from the list named
  // 属于, giving PTILE(50) VAR(income) inside the order.
  ASSERT_TRUE(driver.Set("排序依据", "PTILE"));
  ASSERT_TRUE(driver.Set("属于", "income"));
  ASSERT_TRUE(driver.Set("arg1", "50"));
  EXPECT_NE(Ok(*dialog).find(" /CATORDER VAR(region) (ASCENDING PTILE(50) VAR(income) OMITEMPTY)."),
            std::string::npos)
      << host.syntax;
}

TEST_F(ChartLookTest, ScaleRangeAlsoUnderADecimalComma) {
  DecimalCommaLocale locale;
  ASSERT_TRUE(locale.active());
  auto dialog = Open();
  ui::Driver driver(*dialog);
  ASSERT_TRUE(driver.Set("尺度范围/变量", "income"));
  ASSERT_TRUE(driver.Set("自动", "off"));
  ASSERT_TRUE(driver.Set("最小值", "0"));
  ASSERT_TRUE(driver.Set("最大值", "100"));
  // Even under a decimal comma the range is written with a point and six decimals.
  EXPECT_NE(Ok(*dialog).find(" /SCALERANGE = VAR(income) MIN=0.000000 MAX=100.000000"),
            std::string::npos)
      << host.syntax;
}

TEST_F(ChartLookTest, BadRangesAreRefused) {
  constexpr struct {
    const char* min;
    const char* max;
    const char* caption;
    const char* text;
    const char* focus;
  } kCases[] = {
      {"5", "5", "范围错误", "最小刻度必须小于最大刻度。", "最小值"},
      {"x", "5", "最小范围错误", "数据格式对所选变量类型无效。", "最小值"},
      {"1", "", "最大范围错误", "数据格式对所选变量类型无效。", "最大值"},
  };
  for (const auto& c : kCases) {
    auto dialog = Open();
    ui::Driver driver(*dialog);
    ASSERT_TRUE(driver.Set("尺度范围/变量", "income"));
    ASSERT_TRUE(driver.Set("自动", "off"));
    ASSERT_TRUE(driver.Set("最小值", c.min));
    // An empty max leaves the field as the page filled it, which OK refuses just as a typed
    // non-number.
    if (*c.max) {
      ASSERT_TRUE(driver.Set("最大值", c.max));
    }
    // Records are cleared just before OK, so the refusal is the only prompt counted.
    responder().ClearRecords();
    ASSERT_TRUE(driver.Press(ui::kIdButtonOk));
    EXPECT_TRUE(dialog->IsOpen()) << c.min;
    ASSERT_EQ(responder().records().size(), 1u);
    const auto& box = responder().records()[0].prompt;
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.icon, ui::Icon::kNone);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    // Each refusal moves the focus to the field at fault: the minimum for equal or bad minimums,
    // the maximum for an empty maximum.
    EXPECT_EQ(ui::Window::GetFocus(), driver.FindControl(c.focus)) << c.min;
    dialog->DestroyWindow();
  }
}

TEST_F(ChartLookTest, OrdersSurviveToTheNextDialogAndUntouchedRecordsAreNotStored) {
  {
    auto dialog = Open();
    ui::Driver driver(*dialog);
    ASSERT_TRUE(driver.Set("分类顺序/变量", "Sales region"));
    ASSERT_TRUE(driver.Set("降序", "on"));
    ASSERT_TRUE(driver.Set("尺度范围/变量", "income"));
    Ok(*dialog);
  }
  // The file is written at OK; decoding it shows which records were stored.
  const auto state = DecodeCategoryOrder(ReadCategoryOrderFile());
  // The records shown and left ($count first, then the ones chosen), no others: the order
  // opened on the chart's own X1, region, not on dept, which the chart does not draw.
  std::vector<std::string> stored;
  for (const auto& r : state.stored) stored.push_back(r.name);
  EXPECT_EQ(stored, (std::vector<std::string>{"$count", "income", "region"}));

  auto dialog = Open();
  // A second dialog on unchanged data restores the descending order chosen above.
  EXPECT_NE(Ok(*dialog).find("(DESCENDING VALUES OMITEMPTY)"), std::string::npos);

  // A reload of the data makes the kept orders stale.
  RegString(KestRegRef("kestwin"), "DataLoadTime", "") = "2";
  auto reloaded = std::make_unique<LookDialog>(&data);
  reloaded->Create(nullptr, &host);
  EXPECT_NE(Ok(*reloaded).find("(ASCENDING VALUES OMITEMPTY)"), std::string::npos);
}

TEST_F(ChartLookTest, ChartLookFilesFromDirectoriesAndBrowsing) {
  const auto looks = scratch / "looks";
  std::filesystem::create_directories(looks);
  std::ofstream(looks / "Grey.clo") << "x";
  std::ofstream(looks / "notes.txt") << "x";
  // gone names a folder that is never created; it stands both in the directory list and as the
  // current look directory.
  const std::string gone = (scratch / "gone").string();
  RegString(KestRegRef("kestwin\\Graphics\\Options\\"), "ChartLookDirList", "") =
      gone + ";" + looks.string();
  RegString(KestRegRef("kestwin\\Graphics\\Options\\"), "ChartLookDir", "") = gone;
  auto dialog = Open();
  // Opening the page reports the missing folder and drops it from the list, which afterwards holds
  // only the looks folder.
  ASSERT_GE(responder().records().size(), 1u);
  EXPECT_EQ(responder().records()[0].prompt.caption, "无效目录");
  EXPECT_EQ(responder().records()[0].prompt.text,
            "无法访问目录:\n\n“" + gone + "”\n\n正在从列表中删除目录。");
  ui::Driver driver(*dialog);
  // Only the .clo file is offered beside the none entry, and the chosen look is written with its
  // full path.
  EXPECT_EQ(driver.Read("looks").value_or(""), "{*无, Grey}");
  ASSERT_TRUE(driver.Set("looks", "Grey"));
  EXPECT_NE(Ok(*dialog).find(" /CHARTLOOK='" + (looks / "Grey.clo").string() + "'"),
            std::string::npos);
  EXPECT_EQ(RegString(KestRegRef("kestwin\\Graphics\\Options\\"), "ChartLookDirList", "").Get(),
            looks.string());
}

TEST_F(ChartLookTest, BrowsingDisablesTheFramesAndQuotesThePathSafely) {
  struct Frame : ui::Window {
    // A window under the main window records the wParam of each KestEnableFrames message; browsing
    // must send 0 and then 1 around the file dialog.
    Frame() : Window(ui::ControlKind::kWindow, &ui::Desktop::Current().mainWindow(), 77) {}
    long OnMessage(unsigned m, long w, long) override {
      if (m == ui::RegisterWindowMessage("KestEnableFrames")) seen.push_back(w);
      return 0;
    }
    std::vector<long> seen;
  } frame;
  auto dialog = Open();
  ui::Driver driver(*dialog);
  // The queued answer picks a path with single and double quotes; the command doubles the single
  // quote inside the quoted path and keeps the double quotes as they are.
  driver.Answer("打开", {{"file", "/tmp/it's \"odd\".clo"}});
  ASSERT_TRUE(driver.Click("浏览"));
  EXPECT_EQ(frame.seen, (std::vector<long>{0, 1}));
  EXPECT_NE(Ok(*dialog).find(" /CHARTLOOK='/tmp/it''s \"odd\".clo'"), std::string::npos);
  // The first prompt recorded is the file dialog itself, whose text is its filter string.
  EXPECT_EQ(responder().records()[0].prompt.text, "图表外观 (*.clo)|*.clo|所有文件 (*.*)|*.*||");
}

TEST(CategoryOrderFile, DamagedFilesRestoreWhatIsIntact) {
  std::vector<VarOrderRecord> records(3);
  const char* names[] = {"dept", "income", "region"};
  for (int i = 0; i < 3; ++i) {
    records[i].index = i;
    records[i].name = names[i];
    records[i].type = i == 1 ? 1 : 2;
    // dept is marked untouched and so is left out of the file; region's descending order and
    // income's fixed range with maximum 7.5 are what the restore must bring back.
    records[i].untouched = i == 0 ? 1 : 0;
  }
  records[2].ascending = 0;
  records[1].autoRange = 0;
  records[1].rangeMax = 7.5;
  // The two trailing arguments are the selected category and range records, handed back by the
  // restore as cat 2 and range 1.
  const std::string good = EncodeCategoryOrder(records, 2, 1);
  // Header, then per record: name, "Values", two empty texts, eight integers and four doubles.
  EXPECT_EQ(good.size(), 20u + 2 * (7 + 7 + 2 + 8 * 4 + 4 * 8));

  // Rebuilds the records as a fresh page would, with the saved fields at their defaults, and
  // starts cat and range at -1 so that any value written shows.
  auto restore = [&](std::string_view bytes) {
    std::vector<VarOrderRecord> fresh(3);
    for (int i = 0; i < 3; ++i) {
      fresh[i].index = i;
      fresh[i].name = names[i];
      fresh[i].type = i == 1 ? 1 : 2;
    }
    std::int32_t cat = -1, range = -1;
    ApplyCategoryOrder(DecodeCategoryOrder(bytes), fresh, &cat, &range);
    return std::make_tuple(fresh, cat, range);
  };
  {
    auto [fresh, cat, range] = restore(good);
    EXPECT_EQ(cat, 2);
    EXPECT_EQ(range, 1);
    EXPECT_EQ(fresh[2].ascending, 0);
    EXPECT_EQ(fresh[1].rangeMax, 7.5);
    // dept was not in the file, so its record keeps untouched at 1.
    EXPECT_EQ(fresh[0].untouched, 1);
  }
  // Every cut restores a prefix of the records and never reads past the end.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    auto [fresh, cat, range] = restore(std::string_view(good).substr(0, cut));
    EXPECT_GE(cat, 0);
    EXPECT_GE(range, 0);
  }
  std::string hostile = good;
  hostile[8] = '\xff';  // a count of about four billion with two records behind it
  hostile[9] = hostile[10] = hostile[11] = '\x7f';
  // However large the stated count, decoding stops at the records actually present.
  EXPECT_EQ(DecodeCategoryOrder(hostile).stored.size(), 2u);
  std::string badIndex = good;
  badIndex[badIndex.size() - 4] = '\x40';  // last record points past the records
  auto [fresh, cat, range] = restore(badIndex);
  // A record whose index points past the records is dropped, so region stays untouched and cat
  // falls back to 0.
  EXPECT_EQ(fresh[2].untouched, 1);
  EXPECT_EQ(cat, 0) << "no categorical record restored";
  std::string noNul(40, 'a');
  // Bytes with no terminating NUL give no record at all.
  EXPECT_TRUE(DecodeCategoryOrder(noNul).stored.empty());
}

}  // namespace
}  // namespace kestgagv
