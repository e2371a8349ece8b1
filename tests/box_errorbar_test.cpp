/*
 * Drives the box-plot and error-bar create dialogs with ui::Driver scripts and compares the IGRAPH
 * command the checked host receives at OK. Run builds fresh chart data on the fixture's
 * seven-variable dictionary, creates the dialog, runs the script, presses OK only if the dialog is
 * still open, and returns the host's syntax. What a dialog stores in settings carries from one Run
 * to the next within a test, so several tests depend on the order of their runs. The loop test
 * clears the Dialogs tree between its cases, and the last test calls the baseline formatter
 * directly.
 */
#include <gtest/gtest.h>

#include "charts/box/box_dialog.h"
#include "charts/errorbar/errorbar_dialog.h"
#include "fixture.h"
#include "platform/driver.h"

namespace kestgagv {
namespace {

using testing::DecimalCommaLocale;

// The chart-look clause every default command here carries: three lengths of 3.0, no chart look,
// and ascending order by value for dept, which every script puts on X1. Expected commands splice
// it between the role clauses and the element clause.
constexpr const char* kLook =
    " /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE' /CATORDER VAR(dept) (ASCENDING "
    "VALUES OMITEMPTY)";

class BoxErrorBarTest : public testing::ScratchHostTest {
 protected:
  // Each variable is a name, a level, an empty label and a width, kind and decimals format; salary
  // alone has two decimals, and count's zero decimals matter to the baseline test below.
  BoxErrorBarTest()
      : ScratchHostTest("box", "9"),
        dict({{"dept", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"salary", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"count", kVarScale, "", {8, VarFormat::kNumeric, 0}},
              {"age", kVarScale, "", {8, VarFormat::kNumeric, 0}},
              {"id", kVarScale, "", {8, VarFormat::kNumeric, 0}},
              {"a", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"b", kVarCategorical, "", {8, VarFormat::kNumeric, 0}}}) {
    // Sets IGraphVarlistMode to "0" before any dialog is created, so every test starts from the
    // same value.
    RegString(KestRegRef("kestwin"), "IGraphVarlistMode", "") = "0";
  }

  template <class Dialog, class Script>
  std::string Run(Script script) {
    // The chart data is rebuilt from the dictionary on every Run, so only what an earlier dialog
    // stored in settings carries over.
    CtCreateData data(kAttrY, &dict, 7);
    Dialog dialog(&data);
    kestgagv::testing::CheckedHost host;
    EXPECT_EQ(dialog.Create(nullptr, &host), 1);
    ui::Driver driver(dialog);
    script(driver, dialog);
    // Refusal scripts close the dialog themselves with DestroyWindow, so OK is pressed only on a
    // dialog that is still open.
    if (dialog.IsOpen()) {
      EXPECT_TRUE(driver.Press(ui::kIdButtonOk)) << driver.error();
    }
    // Catches script steps that failed without an assertion, such as the unchecked Click and Set
    // calls in the case lambdas.
    EXPECT_TRUE(driver.ok()) << driver.error();
    return host.syntax;
  }
  // ASSERT in a void helper returns only from the helper: a failed drag is recorded, but the
  // calling script goes on.
  static void DeptSalary(ui::Driver& d) {
    ASSERT_TRUE(d.Drag({"dept"}, "x1"));
    ASSERT_TRUE(d.Drag({"salary"}, "y"));
  }

  MemoryDictionary dict;
};

// With only dept on X1 and salary on Y, both dialogs write their defaults: outliers, extremes and
// medians on with T whiskers for the box, and a keyed 95% interval in both directions with T caps
// and symbols for the error bar.
TEST_F(BoxErrorBarTest, TheWorkedExamples) {
  auto script = [](ui::Driver& d, CtCreateDialog&) { DeptSalary(d); };
  EXPECT_EQ(Run<CtBoxPlotCreateDialog>(script),
            std::string("IGRAPH /VIEWNAME='箱图' /X1 = VAR(dept) TYPE = CATEGORICAL /Y = "
                        "VAR(salary) TYPE = SCALE  /COORDINATE = VERTICAL ") +
                kLook + " /BOX OUTLIERS = ON EXTREME = ON MEDIAN = ON WHISKER = T.");
  EXPECT_EQ(Run<CtErrorBarCreateDialog>(script),
            std::string("IGRAPH /VIEWNAME='误差条形图' /X1 = VAR(dept) TYPE = CATEGORICAL /Y = "
                        "VAR(salary) TYPE = SCALE  /COORDINATE = VERTICAL ") +
                kLook + " /ERRORBAR KEY ON  CI(95.0)  DIRECTION BOTH CAPSTYLE = T SYMBOL = ON.");
}

TEST_F(BoxErrorBarTest, BoxPlotsVerticalHorizontalAndThreeDimensional) {
  const struct {
    const char* name;
    std::function<void(ui::Driver&)> script;
    const char* assign;
    const char* element;
    // Only the panel case overrides this, because each panel variable adds its own CATORDER
    // clause, in the order a, b, then dept.
    const char* look = kLook;
  } kCases[] = {
      {"horizontal with panels, point labels and options",
       [](ui::Driver& d) {
         d.Click("horizontal");
         d.Drag({"a", "b"}, "panel");
         d.Drag({"id"}, "pointlabel");
         d.ActivatePage("箱图");
         d.Set("界外值", "off");
         d.Set("显示计数标签", "on");
         d.Click("无框封装");
       },
       " /PANEL =  VAR(a) VAR(b) /COORDINATE = HORIZONTAL /POINTLABEL = VAR(id) ALL ",
       " /BOX OUTLIERS = OFF EXTREME = ON MEDIAN = ON LABEL = N WHISKER = LINE.",
       " /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE' /CATORDER VAR(a) (ASCENDING "
       "VALUES OMITEMPTY) /CATORDER VAR(b) (ASCENDING VALUES OMITEMPTY) /CATORDER VAR(dept) "
       "(ASCENDING VALUES OMITEMPTY)"},
      {"three dimensions with X2 and a round base",
       [](ui::Driver& d) {
         d.Set("coordinate", "三维坐标");
         d.Drag({"age"}, "x2");
         d.Drag({"id"}, "pointlabel");
         d.ActivatePage("箱图");
         d.Set("圆形", "on");
         d.Click("精致框封装");
       },
       " /X2 = VAR(age) TYPE = SCALE /COORDINATE = THREE /POINTLABEL = VAR(id) ALL /EFFECT = "
       "NONE ",
       " /BOX OUTLIERS = ON EXTREME = ON MEDIAN = ON BOXBASE = ROUND WHISKER = FANCY."},
      {"the effect", [](ui::Driver& d) { d.Set("coordinate", "三维效果"); },
       " /COORDINATE = THREE /EFFECT = THREE ",
       " /BOX OUTLIERS = ON EXTREME = ON MEDIAN = ON BOXBASE = SQUARE WHISKER = T."},
  };
  for (const auto& c : kCases) {
    // Without this clear, each case would start from the settings the previous case's OK stored,
    // not from defaults.
    Settings().ClearTree("Dialogs");
    const std::string command = Run<CtBoxPlotCreateDialog>([&](ui::Driver& d, CtCreateDialog&) {
      DeptSalary(d);
      c.script(d);
      EXPECT_TRUE(d.ok()) << c.name << ": " << d.error();
    });
    // Each case's assign text carries its own COORDINATE clause, so the command is the shared role
    // prefix, then the assignments, the look and the element clause, in that order.
    EXPECT_EQ(command, std::string("IGRAPH /VIEWNAME='箱图' /X1 = VAR(dept) TYPE = CATEGORICAL "
                                   "/Y = VAR(salary) TYPE = SCALE ") +
                           c.assign + c.look + c.element)
        << c.name;
  }
}

TEST_F(BoxErrorBarTest, ThreeDimensionsAndBackRestoreTheRememberedOrientation) {
  const std::string command = Run<CtBoxPlotCreateDialog>([](ui::Driver& d, CtCreateDialog&) {
    DeptSalary(d);
    ASSERT_TRUE(d.Click("horizontal"));
    ASSERT_TRUE(d.Set("coordinate", "三维坐标"));
    // Three dimensions hide the horizontal radio, so Read finds no control; back in two dimensions
    // it must show again, still selected, which Read renders as "(o) ".
    EXPECT_FALSE(d.Read("horizontal").has_value()) << "hidden in three dimensions";
    ASSERT_TRUE(d.Set("coordinate", "二维坐标"));
    EXPECT_EQ(d.Read("horizontal").value_or(""), "(o) ");
  });
  EXPECT_NE(command.find(" /COORDINATE = HORIZONTAL "), std::string::npos) << command;
}

TEST_F(BoxErrorBarTest, ErrorBarStatisticsKeepTheirOwnLevels) {
  const std::string sd = Run<CtErrorBarCreateDialog>([](ui::Driver& d, CtCreateDialog&) {
    DeptSalary(d);
    ASSERT_TRUE(d.Set("level", "90"));
    ASSERT_TRUE(d.Set("statistic", "标准差"));
    EXPECT_EQ(d.Read("level").value_or(""), "[2.0]");
    // The slider works in tenths of the shown level: 2.0 reads as 20, and 25 shows as 2.5.
    EXPECT_NE(d.Read("level-slider").value_or("").find("20"), std::string::npos);
    ASSERT_TRUE(d.Set("level-slider", "25"));
    EXPECT_EQ(d.Read("level").value_or(""), "[2.5]");
    ASSERT_TRUE(d.Set("statistic", "均值的标准误"));
    ASSERT_TRUE(d.Set("level-spin", "35"));
    ASSERT_TRUE(d.Set("statistic", "均值的置信区间"));
    EXPECT_EQ(d.Read("level").value_or(""), "[90.0]") << "CI kept its level";
    ASSERT_TRUE(d.Set("statistic", "标准差"));
    ASSERT_TRUE(d.Set("显示键", "off"));
  });
  EXPECT_NE(sd.find(" /ERRORBAR KEY OFF  SD(2.5)  DIRECTION"), std::string::npos) << sd;
  // Levels are stored in tenths: the interval's 90.0 as 900, and the spin's 35 is written below as
  // SE(3.5).
  EXPECT_EQ(Settings().Find("Dialogs\\IGRAPHError Bar", "CI")->longValue, 900);
  EXPECT_EQ(Settings().Find("Dialogs\\IGRAPHError Bar", "SE")->longValue, 35);
  // Remembered: the same command with no page touched; then SE with its level.
  EXPECT_EQ(Run<CtErrorBarCreateDialog>([](ui::Driver&, CtCreateDialog&) {}), sd);
  const std::string se = Run<CtErrorBarCreateDialog>(
      [](ui::Driver& d, CtCreateDialog&) { ASSERT_TRUE(d.Set("statistic", "均值的标准误")); });
  EXPECT_NE(se.find("  SE(3.5) "), std::string::npos) << se;
}

// Under a decimal-comma locale the typed "1.5" is still accepted, and the command writes the
// baseline with a point and two decimals, 1.50, although count's F8.0 has none.
TEST_F(BoxErrorBarTest, ErrorBarOptionsAndTheBaselineInEveryLocale) {
  DecimalCommaLocale comma;
  const std::string command = Run<CtErrorBarCreateDialog>([](ui::Driver& d, CtCreateDialog&) {
    ASSERT_TRUE(d.Drag({"dept"}, "x1"));
    ASSERT_TRUE(d.Drag({"count"}, "y"));  // F8.0: no decimals of its own
    ASSERT_TRUE(d.Set("coordinate", "三维坐标"));
    ASSERT_TRUE(d.ActivatePage("误差条图"));
    ASSERT_TRUE(d.Set("均值", "on"));
    ASSERT_TRUE(d.Set("计数", "on"));
    // The baseline field stays hidden until the direction by sign is chosen.
    EXPECT_FALSE(d.Read("基线值").has_value()) << "shown only for the direction by sign";
    ASSERT_TRUE(d.Click("根据符号的方向"));
    ASSERT_TRUE(d.Set("基线值", "1.5"));
    ASSERT_TRUE(d.Click("无误差条图封装"));
    ASSERT_TRUE(d.Set("显示符号", "off"));
    // Leaving for page 1 and coming back must show the baseline as typed, not rounded to count's
    // zero decimals.
    ASSERT_TRUE(d.ActivatePage(1));
    ASSERT_TRUE(d.ActivatePage("误差条图"));
    EXPECT_EQ(d.Read("基线值").value_or(""), "[1.5]") << "shown again without losing its half";
  });
  EXPECT_NE(command.find(" /COORDINATE = THREE /EFFECT = NONE "), std::string::npos) << command;
  EXPECT_NE(command.find(" /ERRORBAR KEY ON  CI(95.0)  LABEL VAL N DIRECTION SIGN BASELINE = "
                         "1.50 CAPSTYLE = NONE SYMBOL = OFF."),
            std::string::npos)
      << command;
}

// For both dialogs, OK with no Y keeps the dialog open and shows string resource 130; the script
// then destroys the window so Run does not press OK again.
TEST_F(BoxErrorBarTest, RefusalsAndReset) {
  for (bool box : {true, false}) {
    auto noY = [this](ui::Driver& d, CtCreateDialog& dialog) {
      ASSERT_TRUE(d.Drag({"dept"}, "x1"));
      ASSERT_TRUE(d.Press(ui::kIdButtonOk));
      EXPECT_TRUE(dialog.IsOpen());
      EXPECT_EQ(responder().records().back().prompt.text, LoadStr(130));
      dialog.DestroyWindow();
    };
    if (box) {
      Run<CtBoxPlotCreateDialog>(noY);
    } else {
      Run<CtErrorBarCreateDialog>(noY);
    }
  }
  Run<CtErrorBarCreateDialog>([this](ui::Driver& d, CtCreateDialog& dialog) {
    DeptSalary(d);
    ASSERT_TRUE(d.ActivatePage("误差条图"));
    ASSERT_TRUE(d.Click("根据符号的方向"));
    // A baseline that is no number is refused at OK with string resource 196.
    ASSERT_TRUE(d.Set("基线值", "zero"));
    ASSERT_TRUE(d.Press(ui::kIdButtonOk));
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(responder().records().back().prompt.text, LoadStr(196));
    dialog.DestroyWindow();
  });
  // Stores non-default box settings, a three-dimensional effect and no median line, for the reset
  // run that follows to clear.
  Run<CtBoxPlotCreateDialog>([](ui::Driver& d, CtCreateDialog&) {
    DeptSalary(d);
    d.Set("coordinate", "三维效果");
    d.ActivatePage("箱图");
    d.Set("中位数线", "off");
  });
  const std::string reset = Run<CtBoxPlotCreateDialog>([](ui::Driver& d, CtCreateDialog& dialog) {
    // Answer queues the reply to the confirmation that the reset button raises, so it must come
    // before the Press.
    d.Answer("OK");
    ASSERT_TRUE(d.Press(kIdReset));
    // After the reset the coordinate is vertical again and the roles are empty, so dept and salary
    // are dragged anew; the command must equal the worked example.
    EXPECT_EQ(dialog.chartData()->GetCoordinateSystem(), kCoordVertical);
    DeptSalary(d);
  });
  Run<CtErrorBarCreateDialog>([](ui::Driver& d, CtCreateDialog&) {
    DeptSalary(d);
    d.Set("statistic", "标准差");
    d.Set("显示键", "off");
  });
  // The error-bar reset likewise drops the remembered deviation and hidden key: the command is
  // back to KEY ON with CI(95.0).
  const std::string errorBarReset = Run<CtErrorBarCreateDialog>([](ui::Driver& d, CtCreateDialog&) {
    d.Answer("OK");
    ASSERT_TRUE(d.Press(kIdReset));
    DeptSalary(d);
  });
  EXPECT_NE(errorBarReset.find(" /ERRORBAR KEY ON  CI(95.0) "), std::string::npos) << errorBarReset;
  EXPECT_EQ(reset, std::string("IGRAPH /VIEWNAME='箱图' /X1 = VAR(dept) TYPE = CATEGORICAL /Y = "
                               "VAR(salary) TYPE = SCALE  /COORDINATE = VERTICAL ") +
                       kLook + " /BOX OUTLIERS = ON EXTREME = ON MEDIAN = ON WHISKER = T.");
}

// BaselineText shows at least the format's decimals and more when the value needs them: 1.5 under
// zero decimals keeps .5, 2 stays 2, 2 under two decimals is 2.00, and 0.125 under one keeps all
// three.
TEST(ErrorBarBaseline, ShownWithTheDecimalsItNeeds) {
  const struct {
    double value;
    VarFormat format;
    const char* shown;
  } kCases[] = {{1.5, {8, VarFormat::kNumeric, 0}, "1.5"},
                {2, {8, VarFormat::kNumeric, 0}, "2"},
                {2, {8, VarFormat::kNumeric, 2}, "2.00"},
                {0.125, {8, VarFormat::kNumeric, 1}, "0.125"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(CtErrorBarOptionsPage::BaselineText(c.value, c.format), c.shown) << c.value;
  }
}

}  // namespace
}  // namespace kestgagv
