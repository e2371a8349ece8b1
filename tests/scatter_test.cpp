/*
 * Scripts the scatter create dialog through a UI driver and checks the syntax command that the
 * host receives against expected strings. Each Run builds a fresh dialog over the same dictionary.
 * Settings the dialog saves carry into the next Run in the same test, unless the test clears the
 * "Dialogs" tree. Several tests depend on that carry-over: a later Run with an empty or partial
 * script rebuilds a remembered command. The last test applies the same reset checks to the bar
 * chart dialog.
 */
#include <gtest/gtest.h>

#include "charts/bar/bar_dialog.h"
#include "charts/scatter/fit_page.h"
#include "charts/scatter/scatter_dialog.h"
#include "charts/scatter/spikes_page.h"
#include "fixture.h"
#include "platform/driver.h"

namespace kestgagv {
namespace {

using testing::DecimalCommaLocale;

// Every expected command begins with age on X1 and salary on Y, either dragged there or remembered
// from an earlier Run.
constexpr const char* kHead =
    "IGRAPH /VIEWNAME='散点图' /X1 = VAR(age) TYPE = SCALE /Y = VAR(salary) TYPE = SCALE";
// Inserted after the coordinate and chart clauses but before any CATORDER clauses, so tests splice
// it into the middle of the expected string.
constexpr const char* kLook = " /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE'";
constexpr const char* kTail = " /SCATTER COINCIDENT = NONE.";

// Within one test, this fixture's settings persist from one Run to the next; tests that loop over
// cases call ClearTree("Dialogs") so that one case cannot leak into another.
class ScatterTest : public testing::ScratchHostTest {
 protected:
  // Four of these variables are categorical, and only those get CATORDER clauses when they are
  // used; the rest are scale.
  ScatterTest()
      : ScratchHostTest("scatter", "3"),
        dict({{"age", kVarScale, "", {8, VarFormat::kNumeric, 0}},
              {"salary", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"bonus", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"dept", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"gender", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"id", kVarScale, "", {8, VarFormat::kNumeric, 0}},
              {"region", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"year", kVarCategorical, "", {8, VarFormat::kNumeric, 0}}}) {
    // Set once before any dialog exists, so every dialog in the fixture starts with the same
    // variable-list mode value.
    RegString(KestRegRef("kestwin"), "IGraphVarlistMode", "") = "0";
  }

  // Opens the sheet as the host does, plays the script, presses OK unless the script closed the
  // sheet, and returns the command.
  template <class Script>
  std::string Run(Script script) {
    // A new CtCreateData on every call, so only what the dialog itself saves in settings survives
    // between Runs.
    CtCreateData data(kAttrY, &dict, 7);
    CtScatterCreateDialog dialog(&data);
    kestgagv::testing::CheckedHost host;
    EXPECT_EQ(dialog.Create(nullptr, &host), 1);
    ui::Driver driver(dialog);
    script(driver, dialog);
    // Scripts that close the sheet themselves, by DestroyWindow or Cancel, skip the OK press here.
    if (dialog.IsOpen()) {
      EXPECT_TRUE(driver.Press(ui::kIdButtonOk)) << driver.error();
    }
    // Scripts that expect a refused Set must call ClearError before they return, or this check
    // fails.
    EXPECT_TRUE(driver.ok()) << driver.error();
    return host.syntax;
  }
  // The ASSERTs return only from this helper, so a calling lambda keeps running after a failed
  // drag; callers that need to stop must check for failure themselves.
  static void AgeBySalary(ui::Driver& d, CtScatterCreateDialog&) {
    ASSERT_TRUE(d.Drag({"age"}, "x1"));
    ASSERT_TRUE(d.Drag({"salary"}, "y"));
  }

  MemoryDictionary dict;
};

TEST_F(ScatterTest, TheWorkedExample) {
  // The smallest command has no optional clauses; the trailing space here plus kLook's leading
  // space give the double space that appears between them.
  EXPECT_EQ(Run(AgeBySalary), std::string(kHead) + " /COORDINATE = VERTICAL " + kLook + kTail);
}

TEST_F(ScatterTest, LegendPanelAndPointLabelTargets) {
  const std::string command = Run([](ui::Driver& d, CtScatterCreateDialog& dialog) {
    AgeBySalary(d, dialog);
    ASSERT_TRUE(d.Drag({"gender"}, "color"));
    ASSERT_TRUE(d.Drag({"dept"}, "style"));
    ASSERT_TRUE(d.Drag({"bonus"}, "size"));
    // Two variables dropped on the panel target produce "/PANEL =  VAR(region) VAR(year)", with
    // two spaces after the equals sign.
    ASSERT_TRUE(d.Drag({"region", "year"}, "panel"));
    ASSERT_TRUE(d.Drag({"id"}, "pointlabel"));
  });
  // The CATORDER clauses come out sorted by name (dept, gender, region, year), not in the order
  // the variables were dragged (gender first); the scale variables bonus and id get none.
  EXPECT_EQ(command, std::string(kHead) +
                         " /COLOR = VAR(gender) TYPE = CATEGORICAL /STYLE = VAR(dept) /SIZE = "
                         "VAR(bonus) TYPE = SCALE /PANEL =  VAR(region) VAR(year) /COORDINATE = "
                         "VERTICAL /POINTLABEL = VAR(id) ALL " +
                         kLook +
                         " /CATORDER VAR(dept) (ASCENDING VALUES OMITEMPTY) /CATORDER VAR(gender) "
                         "(ASCENDING VALUES OMITEMPTY) /CATORDER VAR(region) (ASCENDING VALUES "
                         "OMITEMPTY) /CATORDER VAR(year) (ASCENDING VALUES OMITEMPTY)" +
                         kTail);
}

TEST_F(ScatterTest, NoAxisVariableIsRefused) {
  // Captures this to reach responder(). The OK press itself succeeds as a driver action, but the
  // sheet stays open and records a prompt.
  Run([this](ui::Driver& d, CtScatterCreateDialog& dialog) {
    ASSERT_TRUE(d.Drag({"gender"}, "color"));
    ASSERT_TRUE(d.Drag({"dept"}, "panel"));
    ASSERT_TRUE(d.Press(ui::kIdButtonOk));
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(responder().records().back().prompt.text, LoadStr(129));
    // Closing the sheet here makes Run skip its own OK press, so no command is produced.
    dialog.DestroyWindow();
  });
}

// The second Run drags nothing: it starts from the 3D coordinates, axes and X2 variable remembered
// by the first Run.
TEST_F(ScatterTest, ThreeDimensionsAndBackReturnX2ToTheSourceList) {
  const std::string threeD = Run([](ui::Driver& d, CtScatterCreateDialog& dialog) {
    AgeBySalary(d, dialog);
    ASSERT_TRUE(d.Set("coordinate", "三维坐标"));
    ASSERT_TRUE(d.Drag({"bonus"}, "x2"));
  });
  EXPECT_NE(threeD.find(" /X2 = VAR(bonus) TYPE = SCALE /COORDINATE = THREE "), std::string::npos)
      << threeD;
  const std::string back = Run([](ui::Driver& d, CtScatterCreateDialog& dialog) {
    // Combo boxes read back as "[text v]".
    EXPECT_EQ(d.Read("coordinate").value_or(""), "[三维坐标 v]") << "remembered";
    ASSERT_TRUE(d.Set("coordinate", "二维坐标"));
    // After switching back to 2D the X2 target no longer exists, bonus returns to the source list,
    // and the chart data holds no X2 variable.
    EXPECT_FALSE(d.Read("x2").has_value());
    EXPECT_NE(d.Read("source").value_or("").find("bonus"), std::string::npos);
    EXPECT_EQ(dialog.chartData()->GetVariable(kAttrX2), nullptr);
  });
  // Identical to the worked example, so the remembered X2 variable does not reach the command.
  EXPECT_EQ(back, std::string(kHead) + " /COORDINATE = VERTICAL " + kLook + kTail);
}

TEST_F(ScatterTest, ARememberedHorizontalCoordinateIsWrittenAsSuch) {
  Run(AgeBySalary);
  // Another chart type of the host remembered a horizontal chart under this key.
  settings().SetLong("Dialogs\\IGRAPHScatter\\Variables", "CSys", kCoordHorizontal);
  const std::string command = Run([](ui::Driver&, CtScatterCreateDialog&) {});
  EXPECT_NE(command.find(" /COORDINATE = HORIZONTAL "), std::string::npos) << command;
}

// Each case clears the Dialogs tree first; without that, the previous case's method and options
// would be remembered into the next one.
TEST_F(ScatterTest, FitLineMethodsAndTheirIntervals) {
  // Under a decimal-comma locale, "90.0", "99.9", "1.00", "0.50" and "2.25" must still come out
  // with points.
  DecimalCommaLocale comma;  // multipliers keep their decimal point
  const struct {
    const char* name;
    std::function<void(ui::Driver&)> script;
    const char* fit;
  } kCases[] = {
      {"regression, defaults", [](ui::Driver& d) { d.Set("method", "回归"); },
       " /FITLINE METHOD = REGRESSION LINEAR LINE = TOTAL SPIKE=OFF"},
      {"regression, both intervals at 90",
       [](ui::Driver& d) {
         d.Set("method", "回归");
         d.Set("均值", "on");
         d.Set("单值", "on");
         // Level 90 is written with one decimal, as INTERVAL(90.0), and the mean and individual
         // keywords follow it in that order.
         d.Set("interval-level", "90");
       },
       " /FITLINE METHOD = REGRESSION LINEAR INTERVAL(90.0) = MEAN INDIVIDUAL LINE = TOTAL "
       "SPIKE=OFF"},
      {"regression through the origin, subgroups",
       [](ui::Driver& d) {
         d.Set("method", "回归");
         // Turning the constant off changes METHOD to ORIGIN; turning off the total line and on
         // the subgroup line gives LINE = MEFFECT.
         d.Set("在方程中包含常量", "off");
         d.Set("全部", "off");
         d.Set("子组", "on");
       },
       " /FITLINE METHOD = ORIGIN LINEAR LINE = MEFFECT SPIKE=OFF"},
      {"mean without interval", [](ui::Driver& d) { d.Set("method", "均值"); },
       " /FITLINE METHOD = MEAN LINE = TOTAL SPIKE=OFF"},
      {"mean with its interval at 99.9",
       [](ui::Driver& d) {
         d.Set("method", "均值");
         d.Set("预测线/置信区间", "on");
         d.Set("mean-level", "99.9");
       },
       " /FITLINE METHOD = MEAN INTERVAL(99.9) LINE = TOTAL SPIKE=OFF"},
      {"smoother, defaults", [](ui::Driver& d) { d.Set("method", "平滑"); },
       " /FITLINE METHOD = LLR NORMAL BANDWIDTH = FAST X1MULTIPLIER = 1.00  X2MULTIPLIER = 1.00 "
       "LINE = TOTAL SPIKE=OFF"},
      {"smoother, uniform, constrained, multipliers",
       [](ui::Driver& d) {
         d.Set("method", "平滑");
         d.Set("内核", "均匀");
         d.Set("对所有平滑使用相同带宽", "on");
         d.Set("X1", "0.5");
         d.Set("X2", "2.25");
         // With the total line off and subgroups never turned on, the command has no LINE keyword
         // at all.
         d.Set("全部", "off");
       },
       " /FITLINE METHOD = LLR UNIFORM BANDWIDTH = CONSTRAINED X1MULTIPLIER = 0.50  X2MULTIPLIER "
       "= 2.25 SPIKE=OFF"},
      {"none", [](ui::Driver& d) { d.Set("method", "无"); }, ""},
  };
  for (const auto& c : kCases) {
    Settings().ClearTree("Dialogs");
    const std::string command = Run([&](ui::Driver& d, CtScatterCreateDialog& dialog) {
      AgeBySalary(d, dialog);
      ASSERT_TRUE(d.ActivatePage("拟合"));
      c.script(d);
      EXPECT_TRUE(d.ok()) << c.name << ": " << d.error();
    });
    // The fit clause sits between the coordinate clause and kLook; because it starts with its own
    // space, a double space follows VERTICAL.
    EXPECT_EQ(command, std::string(kHead) + " /COORDINATE = VERTICAL " + c.fit + kLook + kTail)
        << c.name;
  }
}

TEST_F(ScatterTest, LevelsAndMultipliersThatAreNoNumberAreRefusedAsTyped) {
  Run([](ui::Driver& d, CtScatterCreateDialog& dialog) {
    AgeBySalary(d, dialog);
    ASSERT_TRUE(d.ActivatePage("拟合"));
    ASSERT_TRUE(d.Set("method", "平滑"));
    // A non-number is refused when typed: Set returns false, the driver error names the rule, and
    // the field keeps its previous "[1.00]".
    EXPECT_FALSE(d.Set("X1", "wide"));
    EXPECT_NE(d.error().find("the field takes a number"), std::string::npos) << d.error();
    d.ClearError();
    EXPECT_EQ(d.Read("X1").value_or(""), "[1.00]");
    ASSERT_TRUE(d.Set("method", "回归"));
    ASSERT_TRUE(d.Set("均值", "on"));
    EXPECT_FALSE(d.Set("interval-level", "high"));
    d.ClearError();
    // The field shows 20 as typed; the stored value below is what the 50.0 .. 99.9 range yields.
    ASSERT_TRUE(d.Set("interval-level", "20"));  // kept inside 50.0 .. 99.9
    EXPECT_EQ(d.Read("interval-level").value_or(""), "[20]");
  });
  // The saved confidence is 500 rather than the 20 left in the field, so the stored setting stays
  // within that range.
  EXPECT_EQ(Settings().Find("Dialogs\\IGRAPHScatter", "Fit Confidence")->longValue, 500);
  // The low bit of Fit Flags is set after the mean interval was switched on.
  EXPECT_EQ(Settings().Find("Dialogs\\IGRAPHScatter", "Fit Flags")->longValue & 1, 1);
}

TEST_F(ScatterTest, SpikesInTheirFixedOrderInTwoAndThreeDimensions) {
  const std::string twoD = Run([](ui::Driver& d, CtScatterCreateDialog& dialog) {
    AgeBySalary(d, dialog);
    ASSERT_TRUE(d.ActivatePage("钉状图"));
    // The items are checked in one order, but the command lists them in a fixed order: ORIGIN,
    // CENTROID MEFFECT, Y, FLOOR.
    for (const char* item : {"起点=on", "Y 轴=on", "原点=on", "子组质心=on"}) {
      ASSERT_TRUE(d.Set("刺到", item)) << d.error();
    }
    ASSERT_TRUE(d.Set("颜色图注产生的颜色刺", "on"));
    // In 2D the X2 item does not exist, so the Set fails; ClearError keeps Run's final ok() check
    // from failing.
    EXPECT_EQ(d.Set("刺到", "X2 轴=on"), false) << "no X2 item in two dimensions";
    d.ClearError();
  });
  EXPECT_EQ(twoD, std::string(kHead) +
                      " /COORDINATE = VERTICAL  /SPIKE ORIGIN /SPIKE CENTROID MEFFECT /SPIKE Y "
                      "/SPIKE FLOOR /FORMAT SPIKE COLOR=ON STYLE=OFF" +
                      kLook + kTail);
  // Cleared so the 2D spikes are not remembered into the 3D Run.
  Settings().ClearTree("Dialogs");
  const std::string threeD = Run([](ui::Driver& d, CtScatterCreateDialog& dialog) {
    AgeBySalary(d, dialog);
    ASSERT_TRUE(d.Set("coordinate", "三维坐标"));
    ASSERT_TRUE(d.Drag({"bonus"}, "x2"));
    ASSERT_TRUE(d.ActivatePage("钉状图"));
    // In 3D the list shows eight unchecked items, in this fixed order.
    EXPECT_EQ(d.Read("刺到").value_or(""),
              "{[ ] 原点, [ ] 角, [ ] 总质心, [ ] 子组质心, [ ] X1 轴, [ ] X2 轴, [ ] Y 轴, [ ] "
              "起点}");
    // X2 is checked before X1, but the command writes /SPIKE X1 before /SPIKE X2.
    ASSERT_TRUE(d.Set("刺到", "X2 轴=on"));
    ASSERT_TRUE(d.Set("刺到", "X1 轴=on"));
  });
  EXPECT_NE(threeD.find(" /COORDINATE = THREE  /SPIKE X1 /SPIKE X2 /FORMAT SPIKE COLOR=OFF "
                        "STYLE=OFF /X1LENGTH"),
            std::string::npos)
      << threeD;
  // Back to two dimensions: the X2 item goes, with its check.
  const std::string back = Run([](ui::Driver& d, CtScatterCreateDialog&) {
    // The spikes page is shown once, then page 1 by index to reach the coordinate control, then
    // the spikes page again to read the rebuilt list.
    ASSERT_TRUE(d.ActivatePage("钉状图"));
    ASSERT_TRUE(d.ActivatePage(1));
    ASSERT_TRUE(d.Set("coordinate", "二维坐标"));
    ASSERT_TRUE(d.ActivatePage("钉状图"));
    EXPECT_EQ(d.Read("刺到").value_or("").find("X2"), std::string::npos);
  });
  // The X1 spike remembered from the 3D Run survives, while the X2 spike is dropped both from the
  // command and from the stored SpikeToAxisX2 flag.
  EXPECT_NE(back.find(" /COORDINATE = VERTICAL  /SPIKE X1 /FORMAT SPIKE"), std::string::npos)
      << back;
  EXPECT_EQ(Settings().Find("Dialogs\\IGRAPHScatter", "SpikeToAxisX2")->longValue, 0);
}

TEST_F(ScatterTest, TheFitLineSpikeWithAndWithoutTheFitPageShown) {
  const std::string shown = Run([](ui::Driver& d, CtScatterCreateDialog& dialog) {
    AgeBySalary(d, dialog);
    ASSERT_TRUE(d.ActivatePage("拟合"));
    ASSERT_TRUE(d.Set("method", "回归"));
    ASSERT_TRUE(d.ActivatePage("钉状图"));
    // The fit-line item is offered only because a method was chosen on the fit page first.
    ASSERT_TRUE(d.Set("刺到", "拟合线=on"));
  });
  const std::string expected =
      std::string(kHead) +
      " /COORDINATE = VERTICAL  /FORMAT SPIKE COLOR=OFF STYLE=OFF /FITLINE METHOD = REGRESSION "
      "LINEAR LINE = TOTAL SPIKE=ON" +
      kLook + kTail;
  // With that spike on, /FORMAT SPIKE comes before /FITLINE, and the fit clause ends in SPIKE=ON.
  EXPECT_EQ(shown, expected);
  // Remembered: neither option page is opened, and the command is the same.
  EXPECT_EQ(Run([](ui::Driver&, CtScatterCreateDialog&) {}), expected);
  // The spikes page shown, the fit page not: its remembered method keeps the item.
  EXPECT_EQ(Run([](ui::Driver& d, CtScatterCreateDialog&) { d.ActivatePage("钉状图"); }), expected);
  // The fit method gone: the spike goes with it, and so does the format clause.
  const std::string none = Run([](ui::Driver& d, CtScatterCreateDialog&) {
    ASSERT_TRUE(d.ActivatePage("拟合"));
    // Setting the method to none removes the fit-line item from the spikes list once that page is
    // reactivated.
    ASSERT_TRUE(d.Set("method", "无"));
    ASSERT_TRUE(d.ActivatePage("钉状图"));
    EXPECT_EQ(d.Read("刺到").value_or("").find("拟合线"), std::string::npos);
  });
  // The command loses /FITLINE, the fit-line spike and /FORMAT SPIKE, and equals the worked
  // example.
  EXPECT_EQ(none, std::string(kHead) + " /COORDINATE = VERTICAL " + kLook + kTail);
}

TEST_F(ScatterTest, ResetReturnsEveryPageAndTheCoordinatesToTheirDefaults) {
  // This first Run saves 3D coordinates, a smoother and a corner spike, which the reset below must
  // forget.
  Run([](ui::Driver& d, CtScatterCreateDialog& dialog) {
    AgeBySalary(d, dialog);
    ASSERT_TRUE(d.Set("coordinate", "三维坐标"));
    ASSERT_TRUE(d.ActivatePage("拟合"));
    ASSERT_TRUE(d.Set("method", "平滑"));
    ASSERT_TRUE(d.ActivatePage("钉状图"));
    ASSERT_TRUE(d.Set("刺到", "角=on"));
  });
  const std::string reset = Run([](ui::Driver& d, CtScatterCreateDialog& dialog) {
    // Queues an OK answer before the press, for the prompt that the reset brings up.
    d.Answer("OK");
    ASSERT_TRUE(d.Press(kIdReset));
    EXPECT_EQ(dialog.chartData()->GetCoordinateSystem(), kCoordVertical);
    // Page 1 is activated to read the coordinate control after the reset.
    ASSERT_TRUE(d.ActivatePage(1));
    EXPECT_EQ(d.Read("coordinate").value_or(""), "[二维坐标 v]");
    EXPECT_EQ(dialog.fitPage()->method(), CtScatterFitPage::kNone);
    // The reset also clears the variables, so the axes must be dragged again before OK can build a
    // command.
    AgeBySalary(d, dialog);
  });
  // Matches the worked example: no 3D, smoother or spike remembered from the first Run reaches the
  // command.
  EXPECT_EQ(reset, std::string(kHead) + " /COORDINATE = VERTICAL " + kLook + kTail);
}

TEST_F(ScatterTest, BarResetAlsoForgetsARememberedOrientation) {
  // Like Run, but for the bar dialog; it does not check the results of Create or the OK press.
  auto run = [&](auto script) {
    CtCreateData data(kAttrY, &dict, 7);
    CtBarChartCreateDialog dialog(&data, CtBarChartCreateDialog::kBar);
    kestgagv::testing::CheckedHost host;
    dialog.Create(nullptr, &host);
    ui::Driver d(dialog);
    script(d, dialog);
    if (dialog.IsOpen()) d.Press(ui::kIdButtonOk);
    EXPECT_TRUE(d.ok()) << d.error();
    return host.syntax;
  };
  run([](ui::Driver& d, CtBarChartCreateDialog&) {
    d.Drag({"dept"}, "x1");
    d.Set("coordinate", "三维效果");
  });
  // Resetting after a remembered 3D effect must bring back vertical coordinates with no effect.
  const std::string reset = run([](ui::Driver& d, CtBarChartCreateDialog& dialog) {
    d.Answer("OK");
    d.Press(kIdReset);
    EXPECT_EQ(dialog.chartData()->GetCoordinateSystem(), kCoordVertical);
    EXPECT_EQ(dialog.chartData()->GetEffect(), kEffectNone);
    d.Drag({"dept"}, "x1");
  });
  EXPECT_NE(reset.find(" /COORDINATE = VERTICAL "), std::string::npos) << reset;
  run([](ui::Driver& d, CtBarChartCreateDialog&) {
    d.Drag({"dept"}, "x1");
    d.Click("horizontal");
  });
  // A remembered horizontal orientation must also revert to VERTICAL after reset.
  const std::string horizontalReset = run([](ui::Driver& d, CtBarChartCreateDialog&) {
    d.Answer("OK");
    d.Press(kIdReset);
    d.Drag({"dept"}, "x1");
  });
  EXPECT_NE(horizontalReset.find(" /COORDINATE = VERTICAL "), std::string::npos) << horizontalReset;
}

}  // namespace
}  // namespace kestgagv
