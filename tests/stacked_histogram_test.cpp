/*
 * Scripts the stacked bar and histogram create dialogs through a UI driver and compares the syntax
 * command the host receives with expected strings. Run is templated on the dialog type and its
 * constructor argument; unlike the scatter fixture, the script gets only the driver. Case tables
 * clear the "Dialogs" settings tree before each case. Other tests chain several Runs and depend on
 * what the previous Run saved. Refusals are checked by comparing the responder's last prompt text
 * with LoadStr of a string id, and each refusal script closes the sheet with Cancel.
 */
#include <gtest/gtest.h>

#include "charts/bar/histogram.h"
#include "charts/bar/stacked.h"
#include "fixture.h"
#include "platform/driver.h"

namespace kestgagv {
namespace {

using testing::DecimalCommaLocale;

// Within a test, the saved settings carry between Runs, as in the scatter fixture.
class StackedHistogramTest : public testing::ScratchHostTest {
 protected:
  StackedHistogramTest()
      : ScratchHostTest("stacked", "6"),
        dict({{"region", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"sales", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"product", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"dept", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"income", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"age", kVarScale, "", {8, VarFormat::kNumeric, 0}}}) {
    // Same variable-list mode value as the scatter fixture, set before any dialog is created.
    RegString(KestRegRef("kestwin"), "IGraphVarlistMode", "") = "0";
  }

  // The dialog is built as Dialog(&data, arg): for stacked bars arg is an int (0 for the 100%
  // form, 1 for plain), and for histograms a histogram or polygon kind.
  template <class Dialog, class Arg, class Script>
  std::string Run(Arg arg, Script script) {
    CtCreateData data(kAttrY, &dict, 7);
    Dialog dialog(&data, arg);
    kestgagv::testing::CheckedHost host;
    EXPECT_EQ(dialog.Create(nullptr, &host), 1);
    ui::Driver driver(dialog);
    script(driver);
    if (dialog.IsOpen()) {
      EXPECT_TRUE(driver.Press(ui::kIdButtonOk)) << driver.error();
    }
    EXPECT_TRUE(driver.ok()) << driver.error();
    return host.syntax;
  }

  MemoryDictionary dict;
};

// CATORDER clauses for the categorical x and segment variables, sorted by name.
constexpr const char* kLook2 =
    " /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE' /CATORDER VAR(product) "
    "(ASCENDING VALUES OMITEMPTY) /CATORDER VAR(region) (ASCENDING VALUES OMITEMPTY)";

TEST_F(StackedHistogramTest, StackedBarsInTheirForms) {
  const struct {
    const char* name;
    // 0 selects the 100% form; its command adds NORMALIZE to the coordinate clause.
    int stacked;
    std::function<void(ui::Driver&)> script;
    const char* head;
    const char* tail;
  } kCases[] = {
      {"100%, the worked example", 0, [](ui::Driver&) {},
       "IGRAPH  /X = VAR(region) TYPE = CATEGORICAL /Y = VAR(sales) TYPE = SCALE /COORDINATE = "
       "VERTICAL NORMALIZE /COLOR = VAR(product) /EFFECT = NONE",
       " /STACKBAR (SUM) ."},
      {"plain, horizontal, by style, shadow, segment labels", 1,
       [](ui::Driver& d) {
         // Horizontal, a style legend, a shadow and segment labels give HORIZONTAL, /STYLE in
         // place of /COLOR, /EFFECT = DROPSHADOW, and "SLICE = INSIDE  PCT SWATCH".
         d.Click("horizontal");
         d.Set("样式", "on");
         d.ActivatePage("条形图选项");
         d.Set("阴影", "on");
         d.Set("分段标签/百分比", "on");
         d.Set("分段标签/色板", "on");
       },
       "IGRAPH  /X = VAR(region) TYPE = CATEGORICAL /Y = VAR(sales) TYPE = SCALE /COORDINATE = "
       "HORIZONTAL /STYLE = VAR(product) /EFFECT = DROPSHADOW",
       " /STACKBAR (SUM)  SLICE = INSIDE  PCT SWATCH."},
      {"three dimensions with Z and a cluster with bar labels", 1,
       [](ui::Driver& d) {
         // The 3D head has a Z clause and no /EFFECT clause, and the bar count label comes out as
         // "OUTSIDE LABEL N" after the /CLUSTER clause.
         d.Click("3d");
         d.Drag({"age"}, "z");
         d.Drag({"dept"}, "cluster");
         d.ActivatePage("条形图选项");
         d.Set("条标签/计数", "on");
       },
       "IGRAPH  /X = VAR(region) TYPE = CATEGORICAL /Y = VAR(sales) TYPE = SCALE /Z = VAR(age) "
       "TYPE = SCALE /COORDINATE = THREE /COLOR = VAR(product)",
       " /STACKBAR (SUM) /CLUSTER VAR(dept)  OUTSIDE LABEL N."},
  };
  for (const auto& c : kCases) {
    // Cleared so that one case's orientation, legend and labels are not remembered into the next.
    Settings().ClearTree("Dialogs");
    const std::string command = Run<CtStackedBarCreateDialog>(c.stacked, [&](ui::Driver& d) {
      ASSERT_TRUE(d.Drag({"region"}, "x"));
      ASSERT_TRUE(d.Drag({"sales"}, "y"));
      ASSERT_TRUE(d.Set("summary", "SUM"));
      ASSERT_TRUE(d.Drag({"product"}, "segment"));
      c.script(d);
      EXPECT_TRUE(d.ok()) << c.name << ": " << d.error();
    });
    // The cluster case adds dept's CATORDER, and it sorts ahead of product and region.
    const std::string look = std::string(c.name).find("cluster") != std::string::npos
                                 ? " /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE' "
                                   "/CATORDER VAR(dept) (ASCENDING VALUES OMITEMPTY) /CATORDER "
                                   "VAR(product) (ASCENDING VALUES OMITEMPTY) /CATORDER "
                                   "VAR(region) (ASCENDING VALUES OMITEMPTY)"
                                 : kLook2;
    EXPECT_EQ(command, std::string(c.head) + look + c.tail) << c.name;
  }
}

TEST_F(StackedHistogramTest, StackedRemembersItsSummaryAndLosesBarLabelsWithTheCluster) {
  Run<CtStackedBarCreateDialog>(1, [](ui::Driver& d) {
    d.Drag({"region"}, "x");
    d.Drag({"sales"}, "y");
    d.Set("summary", "SUM");
    d.Drag({"dept"}, "cluster");
  });
  // Drags nothing but the cluster variable out: x, y and the SUM summary come from the first Run,
  // and the cluster's bar labels disappear with it.
  const std::string again = Run<CtStackedBarCreateDialog>(1, [](ui::Driver& d) {
    d.Drag({"dept"}, "source");  // the cluster leaves: its bar labels go with it
  });
  EXPECT_NE(again.find(" /STACKBAR (SUM) ."), std::string::npos) << again;
  EXPECT_EQ(again.find("OUTSIDE"), std::string::npos);
  // 100% stacked bars are remembered under their own key.
  EXPECT_EQ(Settings().Find("Dialogs\\IGRAPHOne Stacked Bar", "Sum Func"), nullptr);
  // With y moved out, OK is refused; Cancel then closes the sheet, so Run skips its OK press.
  Run<CtStackedBarCreateDialog>(1, [this](ui::Driver& d) {
    d.Drag({"sales"}, "source");
    ASSERT_TRUE(d.Press(ui::kIdButtonOk));
    EXPECT_EQ(responder().records().back().prompt.text, LoadStr(130));
    d.Press(ui::kIdButtonCancel);
  });
}

TEST_F(StackedHistogramTest, StackedCombinedSetsComeInTheSecondPassAndResetClearsAll) {
  const std::string combined = Run<CtStackedBarCreateDialog>(1, [](ui::Driver& d) {
    ASSERT_TRUE(d.Drag({"region"}, "x"));
    // Queued before the two-variable drop on y, to answer the prompt that drop raises by filling
    // its two fields.
    d.Answer("OK", {{"值", "amount"}, {"类别", "group"}});
    ASSERT_TRUE(d.Drag({"sales", "income"}, "y"));
  });
  const auto stackbar = combined.find(" /STACKBAR ");
  ASSERT_NE(stackbar, std::string::npos) << combined;
  // The search starts at the /STACKBAR position, so the test passes only when /COMBINE comes after
  // it.
  EXPECT_NE(combined.find(" /COMBINE ", stackbar), std::string::npos) << combined;
  const std::string reset = Run<CtStackedBarCreateDialog>(1, [](ui::Driver& d) {
    d.Answer("OK");
    ASSERT_TRUE(d.Press(kIdReset));
    ASSERT_TRUE(d.Drag({"region"}, "x"));
    ASSERT_TRUE(d.Drag({"sales"}, "y"));
  });
  // After reset the summary is back to COUNT, and there is no segment legend, no NORMALIZE and no
  // clustered labels.
  EXPECT_EQ(reset,
            "IGRAPH  /X = VAR(region) TYPE = CATEGORICAL /Y = VAR(sales) TYPE = SCALE /COORDINATE "
            "= VERTICAL /EFFECT = NONE /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE' "
            "/CATORDER VAR(region) (ASCENDING VALUES OMITEMPTY) /STACKBAR (COUNT) .");
}

TEST_F(StackedHistogramTest, HistogramsAndPolygons) {
  // The width below is written as 2.500000, with a point, even under a decimal-comma locale.
  DecimalCommaLocale comma;
  // The default histogram has $count on Y, AUTO intervals and X1START = 0.
  EXPECT_EQ(Run<CtHistogramCreateDialog>(CtHistogramCreateDialog::kHistogram,
                                         [](ui::Driver& d) { d.Drag({"income"}, "x1"); }),
            "IGRAPH /VIEWNAME='直方图' /X1 = VAR(income) TYPE = SCALE /Y = $count /COORDINATE = "
            "VERTICAL  /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE' /Histogram  "
            "SHAPE = HISTOGRAM CURVE = OFF X1INTERVAL AUTO X1START = 0.");
  const std::string polygon =
      Run<CtHistogramCreateDialog>(CtHistogramCreateDialog::kPolygon, [](ui::Driver& d) {
        d.Drag({"income"}, "x1");
        d.Set("累积直方图", "on");
        d.Click("horizontal");
        d.ActivatePage("直方图");
        d.Set("正态曲线", "on");
        d.Set("自动设置区间大小", "off");
        d.Set("区间宽度", "on");
        d.Set("width", "2.5");
        // A negative width is refused and the earlier 2.5 stays; ClearError keeps Run's ok() check
        // from failing.
        EXPECT_FALSE(d.Set("width", "-1")) << "no positive number";
        d.ClearError();
        d.Set("start", "30");
      });
  EXPECT_EQ(polygon,
            "IGRAPH /VIEWNAME='直方图' /X1 = VAR(income) TYPE = SCALE /Y = $count /COORDINATE = "
            "HORIZONTAL  /X1LENGTH=3.0 /YLENGTH=3.0 /X2LENGTH=3.0 /CHARTLOOK='NONE' /Histogram CUM "
            " SHAPE = POLYGON CURVE = ON X1INTERVAL WIDTH = 2.500000 X1START = 30.");
  // Cleared so the polygon's settings cannot reach the 3D histogram.
  Settings().ClearTree("Dialogs");
  const std::string threeD =
      Run<CtHistogramCreateDialog>(CtHistogramCreateDialog::kHistogram, [](ui::Driver& d) {
        d.Set("coordinate", "三维坐标");
        d.Drag({"income"}, "x1");
        d.Drag({"age"}, "x2");
        d.ActivatePage("直方图");
        d.Set("自动设置区间大小", "off");
        d.Set("intervals", "12");
        // The choice of the X2 axis here sends the following start value to X2START, while the
        // count of 12 stays on X1.
        d.Set("为变量设置区间和起始点，此变量位于", "X2 轴");
        d.Set("start-slider", "40");
      });
  // Unlike the 2D commands above, the 3D histogram writes /EFFECT = NONE.
  EXPECT_NE(threeD.find(" /COORDINATE = THREE /EFFECT = NONE "), std::string::npos) << threeD;
  // Each type remembers under its own key.
  EXPECT_NE(Settings().Find("Dialogs\\IGRAPHHistogram", "X1 Intervals"), nullptr);
  // Nothing is found under the polygon's key even though the polygon Run changed its intervals,
  // because the tree was cleared after that Run.
  EXPECT_EQ(Settings().Find("Dialogs\\IGRAPHFrequency Polygon", "X1 Intervals"), nullptr);
  EXPECT_NE(threeD.find("/Histogram  SHAPE = HISTOGRAM X1INTERVAL NUM = 12 X1START = 0 "
                        "X2INTERVAL AUTO X2START = 40."),
            std::string::npos)
      << threeD;
}

// Each script leaves the dialog in a different state that OK must refuse, paired with the string
// id of the prompt it should show.
TEST_F(StackedHistogramTest, HistogramRefusals) {
  const struct {
    std::function<void(ui::Driver&)> script;
    StrId text;
  } kCases[] = {
      {[](ui::Driver&) {}, 181},
      {[](ui::Driver& d) { d.Drag({"region"}, "x1"); }, 185},
      {[](ui::Driver& d) {
         d.Drag({"income"}, "x1");
         d.Drag({"$count"}, "source");
       },
       130},
      {[](ui::Driver& d) {
         d.Set("coordinate", "三维坐标");
         d.Drag({"region"}, "x1");
       },
       186},
  };
  for (const auto& c : kCases) {
    // Cleared so an x1 variable from the previous case cannot be remembered into this one.
    Settings().ClearTree("Dialogs");
    Run<CtHistogramCreateDialog>(CtHistogramCreateDialog::kHistogram, [&](ui::Driver& d) {
      c.script(d);
      ASSERT_TRUE(d.Press(ui::kIdButtonOk));
      EXPECT_EQ(responder().records().back().prompt.text, LoadStr(c.text));
      // Cancel closes the sheet, so Run does not press OK again.
      d.Press(ui::kIdButtonCancel);
    });
  }
}

}  // namespace
}  // namespace kestgagv
