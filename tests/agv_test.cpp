/*
 * Drives the AGV sheet over a chart definition in memory and checks that each drag, choice and box
 * changes the chart at once, with no OK pressed. The fixture holds a five-variable dictionary.
 * Chart builds a CtCreateData for it with the given primary role, fills its variables and puts
 * region on X1, income on Y and dept on colour. Each test creates a CtAGVDialog on such a chart
 * under the desktop's main window and acts through a ui::Driver, whose error() and ok() report any
 * action that failed.
 */
#include <gtest/gtest.h>

#include "agv/agv_dialog.h"
#include "core/create_data.h"
#include "fixture.h"
#include "platform/driver.h"
#include "resources/pages.h"

namespace kestgagv {
namespace {

// The host's live chart: the in-memory definition, with a primary role of the test's choosing.
class AgvTest : public testing::ScratchHostTest {
 protected:
  AgvTest()
      : ScratchHostTest("agv", "2"),
        dict({{"region", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"income", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"dept", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"gender", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"age", kVarScale, "", {8, VarFormat::kNumeric, 0}}}) {
    // Set before any sheet is created, so the lists show variables by the names the drags below
    // use.
    RegString(KestRegRef("kestwin"), "IGraphVarlistMode", "") = "0";
  }

  std::unique_ptr<CtCreateData> Chart(int primary) {
    auto chart = std::make_unique<CtCreateData>(static_cast<CtChartAttribute>(primary), &dict, 7);
    chart->PopulateFromDictionary();
    chart->SetVariable(*chart->FindVariable("region"), kAttrX1);
    chart->SetVariable(*chart->FindVariable("income"), kAttrY);
    chart->SetVariable(*chart->FindVariable("dept"), kAttrColor);
    return chart;
  }
  // Maps an empty role to "(none)", so every role compares as a string.
  static std::string Name(const VarSpec* v) { return v ? v->Name().str() : "(none)"; }

  MemoryDictionary dict;
};

TEST_F(AgvTest, EveryChangeIsWrittenAtOnce) {
  auto chart = Chart(13);
  CtAGVDialog sheet(chart.get(), 0, 0);
  ASSERT_EQ(sheet.Create(&ui::Desktop::Current().mainWindow()), 1);
  ui::Driver d(sheet);
  // Colour to style: the colour role is cleared, the style role set.
  ASSERT_TRUE(d.Drag({"dept"}, "style"));
  EXPECT_EQ(chart->GetVariable(kAttrColor), nullptr);
  EXPECT_EQ(Name(chart->GetVariable(kAttrStyle)), "dept");
  // Removing a variable gives it back to the source list and clears the role.
  ASSERT_TRUE(d.Drag({"dept"}, "source"));
  EXPECT_EQ(chart->GetVariable(kAttrStyle), nullptr);
  ASSERT_TRUE(d.Drag({"gender"}, "panel"));
  VarIterator panel = chart->GetVariableIterator(kAttrPanel);
  EXPECT_EQ(Name(panel.Next()), "gender");
  // Axis targets, and the cases and pie pages.
  ASSERT_TRUE(d.Drag({"age"}, "x1"));
  EXPECT_EQ(Name(chart->GetVariable(kAttrX1)), "age");
  ASSERT_TRUE(d.ActivatePage(2));
  // This page shows no weight target, so the drag fails. ClearError then drops that failure so the
  // final ok() check covers only the later steps.
  EXPECT_FALSE(d.Drag({"income"}, "weight")) << "only what this page and the source list show";
  d.ClearError();
  ASSERT_TRUE(d.Drag({"region"}, "caselabel")) << d.error();
  EXPECT_EQ(Name(chart->GetVariable(kAttrCaseLabel)), "region");
  ASSERT_TRUE(d.ActivatePage(3));
  ASSERT_TRUE(d.Drag({"dept"}, "cluster"));
  EXPECT_EQ(Name(chart->GetVariable(kAttrCluster)), "dept");
  EXPECT_TRUE(d.ok()) << d.error();
}

TEST_F(AgvTest, DropRulePromptsAndCombinedSetsReachTheChart) {
  auto chart = Chart(13);
  CtAGVDialog sheet(chart.get(), 0, 0);
  ASSERT_EQ(sheet.Create(&ui::Desktop::Current().mainWindow()), 1);
  ui::Driver d(sheet);
  // A scale variable on the categorical-only style target: the prompt decides.
  d.Answer("取消");
  ASSERT_TRUE(d.Drag({"age"}, "style"));
  EXPECT_EQ(responder().records().back().prompt.buttons,
            (std::vector<std::string>{"转换", "取消"}));
  EXPECT_EQ(chart->GetVariable(kAttrStyle), nullptr);
  d.Answer("转换");
  ASSERT_TRUE(d.Drag({"age"}, "style"));
  ASSERT_NE(chart->GetVariable(kAttrStyle), nullptr);
  EXPECT_EQ(chart->GetVariable(kAttrStyle)->GetType(), kVarCategorical);
  // Several variables on one target make a combined set in the host's definition.
  ASSERT_TRUE(d.Drag({"dept"}, "source"));
  // The reply fills the two labelled fields of the prompt raised by the two-variable drag.
  d.Answer("OK", {{"值", "amount"}, {"类别", "group"}});
  ASSERT_TRUE(d.Drag({"dept", "gender"}, "color")) << d.error();
  std::string combine;
  chart->AppendCombineSyntax(combine);
  EXPECT_NE(combine.find(" /COMBINE "), std::string::npos) << combine;
  EXPECT_TRUE(d.ok()) << d.error();
}

TEST_F(AgvTest, CoordinatesModesAndTheHundredPercentBox) {
  const struct {
    const char* item;
    int coordinate, effect;
  } kCases[] = {{"三维坐标", kCoordThree, kEffectNone},
                {"三维效果", kCoordThree, kEffectThree},
                {"二维坐标", kCoordVertical, kEffectNone}};
  auto chart = Chart(13);
  CtAGVDialog sheet(chart.get(), 0, 0);
  ASSERT_EQ(sheet.Create(&ui::Desktop::Current().mainWindow()), 1);
  ui::Driver d(sheet);
  // Each coordinate item sets both the coordinate system and the effect.
  for (const auto& c : kCases) {
    ASSERT_TRUE(d.Set("coordinate", c.item));
    EXPECT_EQ(chart->GetCoordinateSystem(), c.coordinate) << c.item;
    EXPECT_EQ(chart->GetEffect(), c.effect) << c.item;
  }
  ASSERT_TRUE(d.Set("color-mode", "堆栈"));
  EXPECT_EQ(chart->GetColorCluster(), 0);
  ASSERT_TRUE(d.Set("100% 堆积", "on"));
  EXPECT_EQ(chart->GetPercentStacked(), 1);
  // Fresh sheets on other primary roles: only 20 shows the 100% box.
  for (int primary : {20, 5}) {
    auto other = Chart(primary);
    CtAGVDialog second(other.get(), 0, 0);
    ASSERT_EQ(second.Create(&ui::Desktop::Current().mainWindow()), 1);
    ui::Driver d2(second);
    EXPECT_EQ(d2.Read("100% 堆积").has_value(), primary == 20) << primary;
  }
}

TEST_F(AgvTest, DetachWarningPivotNoticeAndPosition) {
  auto chart = Chart(13);
  {
    CtAGVDialog sheet(chart.get(), 1, 1);
    ASSERT_EQ(sheet.Create(&ui::Desktop::Current().mainWindow()), 1);
    ui::Driver d(sheet);
    // Twice the source zone's height while the warning shows; once it is hidden, the zone must
    // reach that height to within a pixel.
    const int full = sheet.sourceZone()->GetWindow()->rect().Height() * 2;
    EXPECT_TRUE(d.Read("detach-warning").has_value());
    // The pivot-table notice, whole.
    EXPECT_EQ(d.Read("pivot").value_or(""),
              "此图形中的数据来自一个枢轴表。\n\n可将变量重新指定到其他的图形位置，但必须保留在此图"
              "形中。");
    EXPECT_NE(d.Describe().find("枢轴表"), std::string::npos) << d.Describe();
    sheet.ShowDetachWarning(0);
    EXPECT_FALSE(d.Read("detach-warning").has_value());
    EXPECT_NEAR(sheet.sourceZone()->GetWindow()->rect().Height(), full, 1);
    // By the end of this block the position is in the registry under kPositionKey, which the next
    // sheet reads.
    sheet.MoveWindow(ui::Rect::FromSize(300, 200, 400, 300));
  }
  const KestRegRef key(CtAGVDialog::kPositionKey);
  EXPECT_EQ(long(RegLong(key, "Horizontal Pos", 0)), 300);
  {
    CtAGVDialog sheet(chart.get(), 0, 0);
    sheet.Create(&ui::Desktop::Current().mainWindow());
    EXPECT_EQ(sheet.rect().left, 300);
    EXPECT_EQ(sheet.rect().top, 200);
  }
  RegLong(key, "Horizontal Pos", 0) = 5000;  // off the desktop: the default placement
  CtAGVDialog sheet(chart.get(), 0, 0);
  sheet.Create(&ui::Desktop::Current().mainWindow());
  EXPECT_NE(sheet.rect().left, 5000);
}

}  // namespace
}  // namespace kestgagv
