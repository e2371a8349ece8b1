/*
 * Drives the pie chart creation dialog through the UI driver and checks the IGRAPH command and the
 * window title it hands to the host. The fixture builds a seven-variable in-memory dictionary and
 * sets the variable-list mode setting to "0". Run creates a dialog of one pie type, lets a script
 * drag variables and set controls, presses OK if the dialog is still open, stores the host's title
 * and returns its syntax. Dialog settings are remembered from one Run to the next within a test,
 * so table-driven cases clear the "Dialogs" tree before each case.
 */
#include <gtest/gtest.h>

#include "charts/pie/pie_dialog.h"
#include "fixture.h"
#include "platform/driver.h"

namespace kestgagv {
namespace {

using PieType = CtPieCreateDialog::PieType;
// Three equal axis lengths and no chart look: the look page's part of every expected command,
// ahead of the /CATORDER clauses that Orders appends.
constexpr const char* kLook = " /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE'";

class PieTest : public testing::ScratchHostTest {
 protected:
  PieTest()
      : ScratchHostTest("pie", "5"),
        dict({{"region", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"sales", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"dept", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"year", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"age", kVarScale, "", {8, VarFormat::kNumeric, 0}},
              {"a", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"b", kVarCategorical, "", {8, VarFormat::kNumeric, 0}}}) {
    // Written to the host's registry before any dialog is created in the test.
    RegString(KestRegRef("kestwin"), "IGraphVarlistMode", "") = "0";
  }

  // The dialog edits CtCreateData for attribute kAttrY over the fixture dictionary, and Create
  // must return 1. OK is pressed only if the script left the dialog open, so a script that closes
  // the dialog itself, as the refusal cases do with DestroyWindow, skips that press. driver.ok()
  // then fails the test if any step of the script failed.
  template <class Script>
  std::string Run(PieType type, Script script) {
    CtCreateData data(kAttrY, &dict, 7);
    CtPieCreateDialog dialog(&data, type);
    kestgagv::testing::CheckedHost host;
    EXPECT_EQ(dialog.Create(nullptr, &host), 1);
    ui::Driver driver(dialog);
    script(driver, dialog);
    if (dialog.IsOpen()) {
      EXPECT_TRUE(driver.Press(ui::kIdButtonOk)) << driver.error();
    }
    EXPECT_TRUE(driver.ok()) << driver.error();
    title = host.title;
    return host.syntax;
  }
  // Region as the slice variable and sales as the summary is the least a pie command needs. An
  // ASSERT failure returns from this helper only, and the caller goes on.
  static void RegionSales(ui::Driver& d) {
    ASSERT_TRUE(d.Drag({"region"}, "slice"));
    ASSERT_TRUE(d.Drag({"sales"}, "summaryvar"));
  }
  // What the look page writes between the assign page's subcommands and the element.
  static std::string Orders(std::initializer_list<const char*> names) {
    // The names are appended in the order given. For example, Orders({"a", "b"}) gives kLook, then
    // the /CATORDER clause for a, then the one for b.
    std::string out = kLook;
    for (const char* n : names)
      out += std::string(" /CATORDER VAR(") + n + ") (ASCENDING VALUES OMITEMPTY)";
    return out;
  }

  MemoryDictionary dict;
  std::string title;
};

// With only region and sales, region becomes a categorical COLOR and the summary defaults to SUM,
// so the key reads ON(SUM). The first slice starts at 90, going clockwise.
TEST_F(PieTest, TheWorkedSimplePie) {
  EXPECT_EQ(Run(PieType::kSimple, [](ui::Driver& d, CtPieCreateDialog&) { RegionSales(d); }),
            "IGRAPH /VIEWNAME='简单饼图' /SUMMARYVAR = VAR(sales) /COLOR = VAR(region) TYPE = "
            "CATEGORICAL " +
                Orders({"region"}) + " /PIE  KEY = ON(SUM) START 90 CW.");
  EXPECT_EQ(title, "创建简单饼图");
}

TEST_F(PieTest, EachTypeWithItsLabelsPositionsEffectAndPanels) {
  const struct {
    const char* name;
    PieType type;
    std::function<void(ui::Driver&)> script;
    const char* expected;
    const char* title;
  } kCases[] = {
      {"simple: style, effect, panels, labels inside, 3 o'clock, counter-clockwise",
       PieType::kSimple,
       [](ui::Driver& d) {
         RegionSales(d);
         // Turning 样式 on moves the slice variable from /COLOR to /STYLE, as the expected command
         // shows.
         d.Set("样式", "on");
         d.Set("coordinate", "三维效果");
         d.Drag({"a", "b"}, "panel");
         // With 显示键 off, NGT with argument 10 is written as KEY = OFF(NGT(10)).
         d.Set("summary", "NGT");
         d.Set("arg1", "10");
         d.Set("显示键", "off");
         d.ActivatePage("饼图");
         d.Set("类别", "on");
         d.Set("计数", "on");
         d.Set("值", "on");
         // 全部在内 gives SLICE = INSIDE, and the checked 计数 and 值 boxes appear as LABEL VAL N.
         d.Set("定位", "全部在内");
         d.Click("逆时针");
         // The 3 o'clock start is written START 0, and counter-clockwise is CCW. The 9 o'clock
         // case below gives START 180.
         d.Click("第一个分区在 3 点钟方向");
       },
       "IGRAPH /VIEWNAME='简单饼图' /SUMMARYVAR = VAR(sales) /STYLE = VAR(region) /PANEL VAR(a) "
       "VAR(b)  /EFFECT = THREE  /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE' "
       "/CATORDER VAR(a) (ASCENDING VALUES OMITEMPTY) /CATORDER VAR(b) (ASCENDING VALUES "
       "OMITEMPTY) /CATORDER VAR(region) (ASCENDING VALUES OMITEMPTY) /PIE  KEY = OFF(NGT(10)) "
       "START 0 "
       "CCW SLICE = INSIDE LABEL VAL N.",
       "创建简单饼图"},
      {"clustered: cluster labels at the lower left, slices at 9 o'clock", PieType::kClustered,
       [](ui::Driver& d) {
         RegionSales(d);
         d.Drag({"dept"}, "cluster");
         d.ActivatePage("饼图");
         d.Set("分群标签/百分比", "on");
         d.Set("分群标签/定位", "左下角");
         d.Set("分区标签/百分比", "on");
         // 数字在内，文本在外 is written SLICE = NUMIN, and 左下角 for the cluster labels is CLUSTER = LLEFT.
         d.Set("分区标签/定位", "数字在内，文本在外");
         d.Click("第一个分区在 9 点钟方向");
       },
       "IGRAPH /VIEWNAME='复式饼图' /SUMMARYVAR = VAR(sales) /COLOR = VAR(region) TYPE = "
       "CATEGORICAL  /CLUSTER = VAR(dept) /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 "
       "/CHARTLOOK='NONE' /CATORDER VAR(dept) (ASCENDING VALUES OMITEMPTY) /CATORDER VAR(region) "
       "(ASCENDING VALUES OMITEMPTY) /PIE  KEY = ON(SUM) START 180 CW SLICE = NUMIN  PCT CLUSTER "
       "= LLEFT LABEL PCT.",
       "创建复式饼图"},
      {"clustered without a cluster variable: no cluster clause", PieType::kClustered,
       [](ui::Driver& d) { RegionSales(d); },
       "IGRAPH /VIEWNAME='复式饼图' /SUMMARYVAR = VAR(sales) /COLOR = VAR(region) TYPE = "
       "CATEGORICAL  /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE' /CATORDER "
       "VAR(region) (ASCENDING VALUES OMITEMPTY) /PIE  KEY = ON(SUM) START 90 CW.",
       "创建复式饼图"},
      {"plotted in three dimensions", PieType::kPlotted,
       [](ui::Driver& d) {
         RegionSales(d);
         // 三维坐标 writes /COORDINATE = THREE together with /EFFECT = NONE. The scale variable age on
         // X2 is typed SCALE, and only the categorical axes get a /CATORDER.
         d.Set("coordinate", "三维坐标");
         d.Drag({"dept"}, "x1");
         d.Drag({"year"}, "y");
         d.Drag({"age"}, "x2");
       },
       "IGRAPH /VIEWNAME='绘制饼图' /SUMMARYVAR = VAR(sales) /COLOR = VAR(region) TYPE = "
       "CATEGORICAL /EFFECT = NONE  /X1 = VAR(dept) TYPE = CATEGORICAL /Y = VAR(year) TYPE = "
       "CATEGORICAL /X2 = VAR(age) TYPE = SCALE /COORDINATE = THREE /X1LENGTH=3.0 /YLENGTH=3.0 "
       "/X2LENGTH=3.0 /CHARTLOOK='NONE' /CATORDER VAR(dept) (ASCENDING VALUES OMITEMPTY) "
       "/CATORDER VAR(region) (ASCENDING VALUES OMITEMPTY) /CATORDER VAR(year) (ASCENDING VALUES "
       "OMITEMPTY) /PIE  KEY = ON(SUM) START 90 CW.",
       "创建绘制饼图"},
      {"plotted with the effect", PieType::kPlotted,
       [](ui::Driver& d) {
         RegionSales(d);
         // On a plotted pie, 三维效果 writes both /EFFECT = THREE and /COORDINATE = THREE.
         d.Set("coordinate", "三维效果");
       },
       "IGRAPH /VIEWNAME='绘制饼图' /SUMMARYVAR = VAR(sales) /COLOR = VAR(region) TYPE = "
       "CATEGORICAL /EFFECT = THREE  /COORDINATE = THREE /X1LENGTH=3.0 /YLENGTH=3.0 "
       "/X2LENGTH=3.0 /CHARTLOOK='NONE' /CATORDER VAR(region) (ASCENDING VALUES OMITEMPTY) /PIE  "
       "KEY = ON(SUM) START 90 CW.",
       "创建绘制饼图"},
  };
  for (const auto& c : kCases) {
    // Without this, one case's remembered choices would become the next case's starting values.
    Settings().ClearTree("Dialogs");
    const std::string command = Run(c.type, [&](ui::Driver& d, CtPieCreateDialog&) {
      c.script(d);
      EXPECT_TRUE(d.ok()) << c.name << ": " << d.error();
    });
    EXPECT_EQ(command, c.expected) << c.name;
    EXPECT_EQ(title, c.title) << c.name;
  }
}

// Dropping only a slice puts $count into the summary target, and dropping $pct there replaces it.
// A builtin is written without VAR(), and the key then carries no function: KEY = ON.
TEST_F(PieTest, BuiltinsOnTheSummaryTargetCoverThePicker) {
  const std::string command = Run(PieType::kSimple, [](ui::Driver& d, CtPieCreateDialog&) {
    ASSERT_TRUE(d.Drag({"region"}, "slice"));
    EXPECT_EQ(d.Read("summary-cover").value_or(""), "$count") << "$count is put in";
    ASSERT_TRUE(d.Drag({"$pct"}, "summaryvar"));
    EXPECT_EQ(d.Read("summary-cover").value_or(""), "$pct");
  });
  EXPECT_EQ(command,
            "IGRAPH /VIEWNAME='简单饼图' /SUMMARYVAR = $pct /COLOR = VAR(region) TYPE = "
            "CATEGORICAL " +
                Orders({"region"}) + " /PIE  KEY = ON START 90 CW.");
}

// Each script leaves the sheet unable to build a command. OK then shows a message box, and the
// dialog stays open.
TEST_F(PieTest, RefusalsKeepTheSheetOpen) {
  const struct {
    const char* name;
    std::function<void(ui::Driver&)> script;
    const char* caption;
    const char* text;
  } kCases[] = {
      {"no slice variable", [](ui::Driver& d) { d.Drag({"sales"}, "summaryvar"); }, "未指定变量",
       "要创建饼图，必须指定“分区依据”变量。"},
      {"summary emptied",
       [](ui::Driver& d) {
         d.Drag({"region"}, "slice");
         // Dragging $count back onto the source list empties the summary target.
         d.Drag({"$count"}, "source");
       },
       "未指定变量", "要创建饼图，必须指定“分区摘要”变量。"},
      {"an invalid argument",
       [](ui::Driver& d) {
         RegionSales(d);
         d.Set("summary", "NLT");
         // A non-numeric argument to NLT fails the summary validation.
         d.Set("arg1", "many");
       },
       "摘要函数验证错误", "输入的摘要函数无效"},
  };
  for (const auto& c : kCases) {
    Settings().ClearTree("Dialogs");
    Run(PieType::kSimple, [&](ui::Driver& d, CtPieCreateDialog& dialog) {
      c.script(d);
      // After a failed step the driver does nothing, so errors from the script are cleared for the
      // OK press to run.
      d.ClearError();
      ASSERT_TRUE(d.Press(ui::kIdButtonOk));
      EXPECT_TRUE(dialog.IsOpen()) << c.name;
      // The newest prompt record is the box that refused OK.
      const auto& last = responder().records().back().prompt;
      EXPECT_EQ(last.caption, c.caption) << c.name;
      EXPECT_EQ(last.text, c.text) << c.name;
      // Closing the dialog here makes Run skip its own OK press.
      dialog.DestroyWindow();
    });
  }
}

// The first run's choices are remembered, so a second run with an empty script rebuilds exactly
// the same command. Reset restores the defaults: the effect goes back to none, and the command
// matches a fresh region/sales pie.
TEST_F(PieTest, RememberedSettingsAndReset) {
  const std::string first = Run(PieType::kClustered, [](ui::Driver& d, CtPieCreateDialog&) {
    RegionSales(d);
    d.Drag({"dept"}, "cluster");
    d.Set("coordinate", "三维效果");
    d.Set("summary", "SUMSQ");
    d.ActivatePage("饼图");
    d.Set("分区标签/类别", "on");
    d.Click("逆时针");
  });
  // Confirms the remembered 三维效果 reached the command before it is compared again.
  EXPECT_NE(first.find(" /EFFECT = THREE "), std::string::npos) << first;
  EXPECT_EQ(Run(PieType::kClustered, [](ui::Driver&, CtPieCreateDialog&) {}), first)
      << "the same command again, the options page never shown";
  const std::string reset = Run(PieType::kClustered, [](ui::Driver& d, CtPieCreateDialog& dialog) {
    // Queued before Reset is pressed; Reset's confirmation box takes this answer.
    d.Answer("OK");
    ASSERT_TRUE(d.Press(kIdReset));
    EXPECT_EQ(dialog.chartData()->GetEffect(), kEffectNone);
    RegionSales(d);
  });
  EXPECT_EQ(reset,
            "IGRAPH /VIEWNAME='复式饼图' /SUMMARYVAR = VAR(sales) /COLOR = VAR(region) TYPE = "
            "CATEGORICAL " +
                Orders({"region"}) + " /PIE  KEY = ON(SUM) START 90 CW.");
}

}  // namespace
}  // namespace kestgagv
