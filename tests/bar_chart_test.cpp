/*
 * Checks the command text that the bar, line, dot, drop-line, ribbon and area dialogs send to the
 * host. Run builds a CtCreateData with Y as primary role over a four-variable dictionary, and
 * opens the bar dialog with a chart type or the area dialog. It then plays a script through a
 * ui::Driver, presses OK if the dialog is still open, and returns what the CheckedHost received.
 * Settings remembered by one Run reach the next within a test, which the remembered-settings tests
 * rely on. Full expectations are built from kHead and kLook, the fixed head and length fragments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "charts/bar/bar_dialog.h"
#include "fixture.h"
#include "host/procedure.h"
#include "platform/driver.h"

namespace kestgagv {
namespace {

using testing::DecimalCommaLocale;
using Type = CtBarChartCreateDialog::ChartType;

constexpr const char* kHead = "IGRAPH /VIEWNAME=";
constexpr const char* kLook = " /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE'";

class BarChartTest : public testing::ScratchHostTest {
 protected:
  BarChartTest()
      : ScratchHostTest("bar", "7"),
        dict({{"region", kVarCategorical, "Sales region", {8, VarFormat::kNumeric, 0}},
              {"income", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"dept", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"age", kVarScale, "", {8, VarFormat::kNumeric, 0}}}) {
    // Names shown, so that scripts and expectations read plainly.
    RegString(KestRegRef("kestwin"), "IGraphVarlistMode", "") = "0";
  }

  // Opens the dialog as the host does, plays the actions, presses OK, returns the command.
  template <class Dialog = CtBarChartCreateDialog, class Script>
  std::string Run(Script script, Type type = Type::kBar) {
    CtCreateData data(kAttrY, &dict, 7);
    std::unique_ptr<CtBarChartCreateDialog> dialog;
    // The area dialog takes no chart type, so type is ignored for it; both dialogs are held
    // through the bar dialog type.
    if constexpr (std::is_same_v<Dialog, CtAreaChartCreateDialog>) {
      dialog = std::make_unique<CtAreaChartCreateDialog>(&data);
    } else {
      dialog = std::make_unique<CtBarChartCreateDialog>(&data, type);
    }
    kestgagv::testing::CheckedHost host;
    EXPECT_EQ(dialog->Create(nullptr, &host), 1);
    ui::Driver driver(*dialog);
    script(driver, *dialog);
    // A script that closed the dialog itself after a refused OK leaves nothing to press.
    if (dialog->IsOpen()) {
      EXPECT_TRUE(driver.Press(ui::kIdButtonOk)) << driver.error();
    }
    EXPECT_TRUE(driver.ok()) << driver.error();
    return host.syntax;
  }
  static void RegionByIncome(ui::Driver& d, CtBarChartCreateDialog&) {
    ASSERT_TRUE(d.Drag({"region"}, "x1"));
    ASSERT_TRUE(d.Drag({"income"}, "y"));
  }

  MemoryDictionary dict;
};

// The default bar command in full: both variables with their types, vertical coordinates, the look
// fragment, ascending category order and a MEAN bar with an automatic baseline.
TEST_F(BarChartTest, TheWorkedBarExample) {
  EXPECT_EQ(Run(RegionByIncome),
            std::string(kHead) +
                "'条形图' /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE"
                " /COORDINATE = VERTICAL " +
                kLook +
                " /CATORDER VAR(region) (ASCENDING VALUES OMITEMPTY) /BAR(MEAN) KEY=ON SHAPE = "
                "RECTANGLE BASELINE = AUTO.");
}

TEST_F(BarChartTest, DefaultsOfEachLineTypeAndTheArea) {
  constexpr struct {
    Type type;
    const char* view;
    const char* element;
  } kCases[] = {
      {Type::kLine, "'线图'",
       " /LINE(MEAN) KEY=ON STYLE = LINE DROPLINE = OFF INTERPOLATE = STRAIGHT BREAK = MISSING"},
      {Type::kDot, "'点图'",
       " /LINE(MEAN) KEY=ON STYLE = DOT DROPLINE = OFF INTERPOLATE = STRAIGHT BREAK = MISSING"},
      {Type::kDropLine, "'垂直线图'",
       " /LINE(MEAN) KEY=ON STYLE = DOT DROPLINE = ON INTERPOLATE = STRAIGHT BREAK = MISSING"},
      {Type::kArea, "'面积图'", " /AREA(MEAN) KEY=ON"},
  };
  // Each line type differs only in view name and element clause; everything else matches the bar
  // example.
  for (const auto& c : kCases) {
    EXPECT_EQ(Run(RegionByIncome, c.type),
              std::string(kHead) + c.view +
                  " /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE"
                  " /COORDINATE = VERTICAL " +
                  kLook + " /CATORDER VAR(region) (ASCENDING VALUES OMITEMPTY)" + c.element + ".")
        << c.view;
  }
  // The area sheet with its own options page.
  const std::string area = Run<CtAreaChartCreateDialog>(RegionByIncome);
  // The area dialog's element clause ends in BREAK=MISSING with no blanks round '=', so only the
  // tail is compared.
  const std::string tail = " /AREA(MEAN) KEY=ON BREAK=MISSING.";
  EXPECT_EQ(area.substr(area.size() - tail.size()), tail);
}

TEST_F(BarChartTest, RibbonIsAlwaysThreeDimensional) {
  std::vector<std::string> items;
  const std::string command = Run(
      [&](ui::Driver& d, CtBarChartCreateDialog& dialog) {
        // The combo with id 1605 must list only the two three-dimensional choices; its items are
        // collected before any drag.
        auto* coord = dialog.assignPage()->Control<ui::ComboBox>(1605);
        for (int i = 0; i < coord->GetCount(); ++i) items.push_back(coord->GetLBText(i));
        EXPECT_FALSE(d.Read("vertical").has_value()) << "no orientation buttons for ribbons";
        RegionByIncome(d, dialog);
      },
      Type::kRibbon);
  EXPECT_EQ(items, (std::vector<std::string>{"三维坐标", "三维效果"}));
  EXPECT_NE(command.find(" /COORDINATE = THREE /EFFECT = NONE "), std::string::npos) << command;
  EXPECT_NE(command.find(" STYLE = LINE DROPLINE = OFF"), std::string::npos);
}

TEST_F(BarChartTest, CaseOnX1ShowsTheCaseLabelTargetAndWritesNoMode) {
  const std::string command = Run([](ui::Driver& d, CtBarChartCreateDialog& dialog) {
    // The case-label target stays hidden until $case is on X1.
    EXPECT_FALSE(d.Read("caselabel").has_value());
    ASSERT_TRUE(d.Drag({"$case"}, "x1"));
    ASSERT_TRUE(d.Drag({"dept"}, "y"));
    EXPECT_EQ(dialog.assignPage()->picker().AreSummaryCtrlsCovered(), 1);
    // With $case on X1, a cover showing 值 hides the summary controls.
    EXPECT_EQ(d.Read("summary-cover").value_or(""), "值");
    ASSERT_TRUE(d.Drag({"region"}, "caselabel"));
  });
  EXPECT_NE(command.find(" /X1 = $case /Y = VAR(dept) TYPE = CATEGORICAL /CASELABEL = VAR(region)"
                         " /COORDINATE = VERTICAL "),
            std::string::npos)
      << command;
  EXPECT_NE(command.find(" /BAR KEY=ON"), std::string::npos) << "no (MODE) with $case";
  // A categorical Y without $case is summarised by its mode.
  EXPECT_NE(Run([](ui::Driver& d, CtBarChartCreateDialog&) {
              ASSERT_TRUE(d.Drag({"region"}, "x1"));
              ASSERT_TRUE(d.Drag({"dept"}, "y"));
            }).find(" /BAR(MODE) KEY=ON SHAPE = RECTANGLE."),
            std::string::npos)
      << "and a categorical Y writes no baseline";
}

TEST_F(BarChartTest, ScaleColourDisablesItsModeAndCategoricalRestoresIt) {
  const std::string command = Run([](ui::Driver& d, CtBarChartCreateDialog& dialog) {
    RegionByIncome(d, dialog);
    ASSERT_TRUE(d.Set("color-mode", "堆栈"));
    ASSERT_TRUE(d.Drag({"age"}, "color"));
    // A scale colour variable disables the mode combo and clears its selection. A categorical one
    // enables it and restores index 1, the stack choice made before, which the command then writes
    // as STACK.
    auto* mode = dialog.assignPage()->Control<ui::ComboBox>(1609);
    EXPECT_FALSE(mode->IsWindowEnabled());
    EXPECT_EQ(mode->GetCurSel(), -1);
    ASSERT_TRUE(d.Drag({"dept"}, "color"));
    EXPECT_TRUE(mode->IsWindowEnabled());
    EXPECT_EQ(mode->GetCurSel(), 1) << "the earlier choice is back";
  });
  EXPECT_NE(command.find(" /COLOR = VAR(dept) TYPE = CATEGORICAL STACK /COORDINATE"),
            std::string::npos)
      << command;
}

TEST_F(BarChartTest, PercentStackedWithPleAsks197) {
  // PLE with 100% stacking raises prompt 197. Cancel keeps the dialog open with focus on the
  // summary picker. The OK queued at the end answers the same prompt when Run presses OK again.
  std::string command = Run([](ui::Driver& d, CtBarChartCreateDialog& dialog) {
    RegionByIncome(d, dialog);
    ASSERT_TRUE(d.Drag({"dept"}, "color"));
    ASSERT_TRUE(d.Set("color-mode", "堆栈"));
    ASSERT_TRUE(d.Set("100% 堆积", "on"));
    ASSERT_TRUE(d.Set("summary", "PLE"));
    ASSERT_TRUE(d.Set("arg1", "3"));
    d.Answer("Cancel");
    ASSERT_TRUE(d.Press(ui::kIdButtonOk));
    EXPECT_TRUE(dialog.IsOpen()) << "Cancel keeps the dialog open";
    ASSERT_NE(d.FindControl("summary"), nullptr);
    EXPECT_EQ(ui::Window::GetFocus(), d.FindControl("summary")) << "Cancel shows the picker";
    // Focus is checked both through the window system and through the driver's view of the sheet.
    const ui::SheetView view = d.View();
    const auto focused = std::find_if(view.controls.begin(), view.controls.end(),
                                      [](const ui::ControlView& c) { return c.focused; });
    ASSERT_NE(focused, view.controls.end());
    EXPECT_EQ(focused->name, "summary");
    d.Answer("OK");
  });
  // " /NORMALIZE ", the blank of the combine clause, then " /X1LENGTH".
  EXPECT_NE(command.find(" /NORMALIZE   /X1LENGTH"), std::string::npos) << command;
  EXPECT_NE(command.find(" /BAR(PLE(3)) KEY=ON"), std::string::npos);
  const auto& records = responder().records();
  ASSERT_GE(records.size(), 2u);
  // records[0] is the prompt raised by the first OK.
  EXPECT_EQ(records[0].prompt.text, LoadStr(197));
  EXPECT_EQ(records[0].prompt.buttons, (std::vector<std::string>{"OK", "Cancel"}));
}

TEST_F(BarChartTest, BarLabelsAndACustomBaselineUnderADecimalComma) {
  // Under a decimal-comma locale the typed 12,5 is read as a number and written with a point and
  // two decimals.
  DecimalCommaLocale locale;
  ASSERT_TRUE(locale.active());
  const std::string command = Run([](ui::Driver& d, CtBarChartCreateDialog& dialog) {
    RegionByIncome(d, dialog);
    ASSERT_TRUE(d.ActivatePage("条形图选项"));
    ASSERT_TRUE(d.Set("计数", "on"));
    ASSERT_TRUE(d.Set("值", "on"));
    ASSERT_TRUE(d.Set("定制", "on"));
    ASSERT_TRUE(d.Set("baseline", "12,5"));
  });
  // The order LABEL INSIDE VAL N and the doubled blank after N are part of the expected text.
  EXPECT_NE(
      command.find(" /BAR(MEAN) KEY=ON LABEL INSIDE VAL N  SHAPE = RECTANGLE BASELINE = 12.50."),
      std::string::npos)
      << command;
}

TEST_F(BarChartTest, ABaselineThatIsNoNumberIsRefused) {
  // A custom baseline that is no number refuses OK with a message and returns to the bar options
  // page even from page 1. The script closes the dialog, so Run presses nothing.
  Run([this](ui::Driver& d, CtBarChartCreateDialog& dialog) {
    RegionByIncome(d, dialog);
    ASSERT_TRUE(d.ActivatePage("条形图选项"));
    ASSERT_TRUE(d.Set("定制", "on"));
    ASSERT_TRUE(d.Set("baseline", "abc"));
    ASSERT_TRUE(d.ActivatePage(1));
    ASSERT_TRUE(d.Press(ui::kIdButtonOk));
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(responder().records().back().prompt.text, "指定的基线值无效。");
    EXPECT_EQ(dialog.GetActivePage()->title(), "条形图选项");
    dialog.DestroyWindow();
  });
}

TEST_F(BarChartTest, ErrorBarLevelsAndTheirRemovalByMedian) {
  constexpr struct {
    const char* statistic;
    const char* level;
    const char* written;
  } kCases[] = {
      {"均值的置信区间", "99.9",
       " /ERRORBAR CI(99.9)  DIRECTION = BOTH CAPWIDTH (45) CAPSTYLE = T."},
      {"标准差", "0.5", " /ERRORBAR SD(0.5)  DIRECTION = BOTH CAPWIDTH (45) CAPSTYLE = T."},
  };
  // Each statistic writes its level after its keyword; only the tail is compared.
  for (const auto& c : kCases) {
    const std::string command = Run([&](ui::Driver& d, CtBarChartCreateDialog& dialog) {
      RegionByIncome(d, dialog);
      ASSERT_TRUE(d.ActivatePage("误差条图"));
      ASSERT_TRUE(d.Set("显示误差条图", "on"));
      ASSERT_TRUE(d.Set("单位", c.statistic));
      ASSERT_TRUE(d.Set("level", c.level));
    });
    EXPECT_EQ(command.substr(command.size() - std::string(c.written).size()), c.written);
  }
  // MEDIAN disables control 1801 on the error-bar page. The box checked in the runs before is
  // remembered, yet no ERRORBAR is written.
  const std::string median = Run([](ui::Driver& d, CtBarChartCreateDialog& dialog) {
    RegionByIncome(d, dialog);
    ASSERT_TRUE(d.Set("summary", "MEDIAN"));
    ASSERT_TRUE(d.ActivatePage("误差条图"));
    EXPECT_FALSE(dialog.GetActivePage()->GetDlgItem(1801)->IsWindowEnabled());
  });
  EXPECT_EQ(median.find("/ERRORBAR"), std::string::npos)
      << "the box stays checked but MEDIAN rules";
  EXPECT_NE(median.find(" /BAR(MEDIAN) KEY=ON"), std::string::npos);
}

TEST_F(BarChartTest, DropLineBoxClearedAndLineLabelsWhileOnlyDots) {
  const std::string dropLine = Run(
      [](ui::Driver& d, CtBarChartCreateDialog& dialog) {
        RegionByIncome(d, dialog);
        ASSERT_TRUE(d.ActivatePage("垂直线图"));
        ASSERT_TRUE(d.Set("垂直线", "off"));
      },
      Type::kDropLine);
  // Unchecking drop lines has no effect on the drop-line type, which writes DROPLINE = ON anyway.
  EXPECT_NE(dropLine.find(" DROPLINE = ON"), std::string::npos);

  // The line labels are set while the line is on, then the line is turned off. Only the dot labels
  // reach the command, in the order VAL N PCT, and spline replaces straight interpolation.
  const std::string dots = Run(
      [](ui::Driver& d, CtBarChartCreateDialog& dialog) {
        RegionByIncome(d, dialog);
        ASSERT_TRUE(d.ActivatePage(2));
        ASSERT_TRUE(d.Set("线", "on"));
        ASSERT_TRUE(d.Set("线标签/计数", "on"));
        ASSERT_TRUE(d.Set("点标签/值", "on"));
        ASSERT_TRUE(d.Set("点标签/百分比", "on"));
        ASSERT_TRUE(d.Set("点标签/计数", "on"));
        ASSERT_TRUE(d.Set("线", "off"));
        ASSERT_TRUE(d.Set("样条", "on"));
      },
      Type::kDot);
  EXPECT_NE(
      dots.find(
          " STYLE = DOT DROPLINE = OFF LABEL VAL N PCT  INTERPOLATE = SPLINE BREAK = MISSING."),
      std::string::npos)
      << dots;
}

TEST_F(BarChartTest, RememberedSettingsGiveTheSameCommandAgain) {
  const std::string first = Run([](ui::Driver& d, CtBarChartCreateDialog& dialog) {
    RegionByIncome(d, dialog);
    ASSERT_TRUE(d.Drag({"dept"}, "panel"));
    ASSERT_TRUE(d.Set("coordinate", "三维效果"));
    ASSERT_TRUE(d.Set("summary", "PTILE"));
    ASSERT_TRUE(d.Set("arg1", "90"));
    ASSERT_TRUE(d.ActivatePage("标题"));
    ASSERT_TRUE(d.Set("图表标题", "Pay\nby region"));
    ASSERT_TRUE(d.ActivatePage("条形图选项"));
    ASSERT_TRUE(d.Set("pyramid", "on"));
  });
  EXPECT_NE(first.find(" /PANEL = VAR(dept) /COORDINATE = THREE /EFFECT = THREE "),
            std::string::npos)
      << first;
  EXPECT_NE(first.find(" /BAR(PTILE(90)) KEY=ON SHAPE = PYRAMID BARBASE = SQUARE BASELINE = AUTO."),
            std::string::npos)
      << first;
  // The line break typed in the title is written as a backslash and n inside the quotes.
  EXPECT_NE(first.find(" /TITLE='Pay\\nby region'"), std::string::npos);
  // The second Run plays no actions at all, not even the drags, so every assignment and choice
  // must come back from what the first run remembered.
  const std::string again = Run([](ui::Driver&, CtBarChartCreateDialog&) {});
  EXPECT_EQ(again, first);
}

// Every remembered value, set to something other than its default, must reach the command the
// same way whether its page was shown or not, and come back unchanged from either path.
TEST_F(BarChartTest, RememberedValuesTakeTheSamePathWithOrWithoutTheirPage) {
  // Each case lists registry values under the dialog's key, each set off its default.
  const struct {
    Type type;
    const char* key;
    std::vector<std::pair<const char*, long>> values;
  } kCases[] = {
      {Type::kBar,
       "Dialogs\\IGRAPHBar",
       {{"Shape", 2},
        {"Base", 1},
        {"Values", 1},
        {"Cases", 1},
        {"Auto", 1},
        {"Display Key", 0},
        {"Statistic", 1},
        {"SD", 30},
        {"Bar Shape", 1},
        {"Direction", 2},
        {"Bar Display", 1},
        {"Cap Points", 60},
        {"100% Stacked", 0},
        {"Style Cluster", 0}}},
      {Type::kLine,
       "Dialogs\\IGRAPHLine",
       {{"Display", 2},
        {"Interpolation", 7},
        {"Drop Lines", 1},
        {"Break", 0},
        {"Value", 1},
        {"Dot Count", 1},
        {"Dot Percent", 1},
        {"Category", 1},
        {"Line Count", 1},
        {"Line Percent", 1}}},
      {Type::kArea,
       "Dialogs\\IGRAPHArea",
       {{"LabelPointValue", 1},
        {"LabelPointCount", 1},
        {"LabelPointPercent", 1},
        {"LabelAreaValue", 1},
        {"LabelAreaCount", 1},
        {"LabelAreaPercent", 1},
        {"Break", 0}}},
  };
  for (const auto& c : kCases) {
    for (const auto& [name, value] : c.values) settings().SetLong(c.key, name, value);
    settings().SetString(c.key, "Title", "Remembered");
    // Each case runs twice: once without leaving the first page, once activating every page.
    auto run = [&](bool visit) {
      auto script = [visit](ui::Driver& d, CtBarChartCreateDialog& dialog) {
        RegionByIncome(d, dialog);
        for (int page = 1; visit && page <= dialog.GetPageCount(); ++page) d.ActivatePage(page);
      };
      return c.type == Type::kArea ? Run<CtAreaChartCreateDialog>(script) : Run(script, c.type);
    };
    const std::string hidden = run(false);
    const std::string shown = run(true);
    EXPECT_EQ(hidden, shown) << c.key;
    EXPECT_NE(hidden.find(" /TITLE='Remembered'"), std::string::npos) << hidden;
    // Neither run may store back a different value for any listed name.
    for (const auto& [name, value] : c.values) {
      const RegValue* stored = settings().Find(c.key, name);
      ASSERT_NE(stored, nullptr) << c.key << " " << name;
      EXPECT_EQ(stored->longValue, value) << c.key << " " << name;
    }
  }
}

TEST_F(BarChartTest, ValidationWantsAYVariable) {
  Run([this](ui::Driver& d, CtBarChartCreateDialog& dialog) {
    // Dragging $count to the source list leaves no Y variable, so OK is refused with message 130
    // and the dialog stays open until the script destroys it.
    ASSERT_TRUE(d.Drag({"$count"}, "source"));
    ASSERT_TRUE(d.Press(ui::kIdButtonOk));
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(responder().records().back().prompt.text, LoadStr(130));
    dialog.DestroyWindow();
  });
}

}  // namespace
}  // namespace kestgagv
