/*
 * Drives each single-theme map dialog (bar, range, pie, symbol, dot, values and the bar-map
 * creation sheet) through scripted ui::Driver steps and compares the MAPS command the host
 * receives with exact expected text. MapTest builds one shared dictionary and geoset list, and Run
 * opens a dialog over fresh create data, plays the script, presses OK if the dialog is still open
 * and returns the syntax the CheckedHost captured. The Settings tree outlives each Run, so a later
 * run within a test checks remembered values, and Settings().ClearTree("Dialogs") starts a run
 * from defaults. Refusals are checked through the last prompt the responder recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "maps/bar/bar_map.h"
#include "maps/barmap_create/barmap_create.h"
#include "maps/dot/dot_map.h"
#include "maps/pie/pie_map.h"
#include "maps/range/range_map.h"
#include "maps/symbol/symbol_map.h"
#include "maps/values/values_map.h"
#include "platform/driver.h"
#include "syntaxcheck/command_reader.h"

namespace kestgagv {
namespace {

using testing::DecimalCommaLocale;

// Command head for the Europe geoset bound by the state variable with every frame option at its
// default; tests append one theme clause and then kLegend. MAX = 100 is the value that setting the
// advanced page's count field to 25 turns into MAX = 25.
constexpr const char* kFrame =
    "MAPS  /GVAR = VAR(state) /GSET = 'Europe' LAYER='Default' /SHOWLABEL = NO /TITLE = "
    "(Default) MAX = 100";
// Default legend title clause; its trailing period ends the whole command.
constexpr const char* kLegend = " LEGENDTITLE = (Default).";

class MapTest : public testing::ScratchHostTest {
 protected:
  // Categorical variables feed the geo, category, slice, refine and single-value targets, scale
  // variables feed heights, ranges, symbols and dots, and city is the only string variable, used
  // as the key and lookup target.
  MapTest()
      : ScratchHostTest("map", "4"),
        dict({{"state", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"sales", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"cost", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"income", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"year", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"region", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"party", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"lon", kVarScale, "", {8, VarFormat::kNumeric, 4}},
              {"lat", kVarScale, "", {8, VarFormat::kNumeric, 4}},
              {"city", kVarCategorical, "", {8, VarFormat::kString, 0}}}) {
    // Written before any dialog is created, so every Run in every test reads the same value.
    RegString(KestRegRef("kestwin"), "IGraphVarlistMode", "") = "0";
    // The second geoset and its only layer carry both an apostrophe and double quotes, so quoting
    // tests can see single quotes doubled in the command while double quotes pass through
    // unchanged.
    services_->setGeosets(
        {{"Europe", {"Default", "Nations", "Rivers"}}, {"It's \"ours\"", {"O'Neil \"layer\""}}});
  }

  // Dialog is the concrete map dialog type and Script any callable taking a ui::Driver&, so a test
  // can pass a lambda that captures locals or this.
  template <class Dialog, class Script>
  std::string Run(Script script) {
    // Create data is fresh on each call, so nothing from an earlier Run survives in it; remembered
    // values reach a new dialog through Settings.
    CtCreateData data(kAttrY, &dict, 7);
    Dialog dialog(&data);
    kestgagv::testing::CheckedHost host;
    // EXPECT rather than ASSERT: a failed create still plays the script, so driver.error()
    // explains what went wrong.
    EXPECT_EQ(dialog.Create(nullptr, &host), 1);
    ui::Driver driver(dialog);
    script(driver);
    // Scripts that end with Cancel have already closed the dialog; pressing OK then would be a
    // failing driver step.
    if (dialog.IsOpen()) {
      EXPECT_TRUE(driver.Press(ui::kIdButtonOk)) << driver.error();
    }
    // A refused drag or press that the script did not clear with ClearError leaves the driver not
    // ok and fails the run here.
    EXPECT_TRUE(driver.ok()) << driver.error();
    return host.syntax;
  }
  // ASSERT inside a void helper returns only from the helper; the calling script keeps running,
  // and the failure is reported by gtest.
  static void EuropeByState(ui::Driver& d) {
    ASSERT_TRUE(d.Set("Geoset", "Europe"));
    ASSERT_TRUE(d.Drag({"state"}, "geo"));
  }

  MemoryDictionary dict;
};

// With a decimal-comma locale active the height is typed as 0,5, yet the command holds HEIGHT=0.5;
// if the locale cannot be activated the point form is typed and the same command is expected. Two
// heights give two VAR clauses, and the bar check box turns INDSCALE to YES.
TEST_F(MapTest, TheWorkedBarAndRangeMaps) {
  DecimalCommaLocale comma;
  EXPECT_EQ(Run<CtBarMapDialog>([&](ui::Driver& d) {
              EuropeByState(d);
              d.Drag({"sales"}, "heights");
              d.Drag({"cost"}, "heights");
              d.Click("custom-height");
              d.Set("height", comma.active() ? "0,5" : "0.5");
              d.Set("单独对条进行度量", "on");
            }),
            std::string(kFrame) +
                " /BARMAP= VAR(sales) VAR(cost) SUM=(MEAN) HEIGHT=0.5 INDSCALE=YES" + kLegend);
  // Only the range count differs from default: NUMRANGES = 4 is written with the default EQCOUNT
  // distribution.
  EXPECT_EQ(Run<CtRangeMapDialog>([](ui::Driver& d) {
              EuropeByState(d);
              d.Drag({"income"}, "全距");
              d.Set("全距的数量", "4");
            }),
            std::string(kFrame) + " /ROVMAP=VAR(income) SUM=(MEAN) NUMRANGES = 4 DISTRIBUTION = " +
                "EQCOUNT" + kLegend);
}

// Each dialog gets one option away from its default, so the test shows which clause that option
// adds.
TEST_F(MapTest, EveryTypeWithANonDefaultOption) {
  const std::string bar = Run<CtBarMapDialog>([](ui::Driver& d) {
    EuropeByState(d);
    d.Drag({"sales"}, "heights");
    d.Drag({"year"}, "category");
  });
  // A bar height with a category writes VAR(sales) BY VAR(year).
  EXPECT_EQ(bar, std::string(kFrame) + " /BARMAP= VAR(sales) BY VAR(year) SUM=(MEAN) INDSCALE=NO" +
                     kLegend);
  // Clearing here keeps the next bar run from inheriting the remembered heights and category,
  // which would otherwise be written again.
  Settings().ClearTree("Dialogs");
  // With no height variable the bar map counts, writing $COUNT both as value and as summary.
  EXPECT_EQ(Run<CtBarMapDialog>([](ui::Driver& d) { EuropeByState(d); }),
            std::string(kFrame) + " /BARMAP= $COUNT SUM= $COUNT INDSCALE=NO" + kLegend);
  EXPECT_EQ(Run<CtPieMapDialog>([](ui::Driver& d) {
              EuropeByState(d);
              d.Drag({"region"}, "slice");
              d.Click("custom-diameter");
              // Surrounding spaces are trimmed, leaving DIAMETER = 1.25; the check box adds
              // GRADUATED = YES.
              d.Set("diameter", " 1.25 ");
              d.Set("基于数据之和的图表大小", "on");
            }),
            std::string(kFrame) +
                " /PIEMAP= $COUNT BY VAR(region) SUM=$COUNT DIAMETER = 1.25 GRADUATED = YES" +
                kLegend);
  EXPECT_EQ(Run<CtSymbolMapDialog>([](ui::Driver& d) {
              EuropeByState(d);
              d.Drag({"income"}, "符号");
              // Choosing MEDIAN changes the SUM clause from the default MEAN to (MEDIAN).
              d.Set("summary", "MEDIAN");
            }),
            std::string(kFrame) + " /SYMBOLMAP= VAR(income) SUM=(MEDIAN)" + kLegend);
  EXPECT_EQ(Run<CtDotMapDialog>([](ui::Driver& d) {
              EuropeByState(d);
              d.Drag({"sales"}, "点密度图");
              // The dot value is written only after this option is chosen; typing 250 alone would
              // leave no VALUE1DOT clause.
              d.Click("每个点的数据值");
              d.Set("dot-value", "250");
            }),
            std::string(kFrame) + " /DOTMAP= VAR(sales) SUM=(MEAN) VALUE1DOT = 250" + kLegend);
  EXPECT_EQ(Run<CtRangeMapDialog>([](ui::Driver& d) {
              EuropeByState(d);
              d.Drag({"income"}, "全距");
              // Both range options are written, ALLOWEMPTY before DISTRIBUTION, and the
              // standard-deviation choice becomes SD.
              d.Set("允许空全距", "on");
              d.Set("值的分布依据", "标准差");
            }),
            std::string(kFrame) + " /ROVMAP=VAR(income) SUM=(MEAN) ALLOWEMPTY = YES " +
                "DISTRIBUTION = SD" + kLegend);
  // The values map's default summary is MODE, not the MEAN used by the scale-variable themes.
  EXPECT_EQ(Run<CtValuesMapDialog>([](ui::Driver& d) {
              EuropeByState(d);
              d.Drag({"party"}, "单值");
            }),
            std::string(kFrame) + " /IVMAP= VAR(party) SUM=(MODE)" + kLegend);
}

// The refusals are listed in the order OK checks them: the geoset is missing even when geo is
// bound, then the geographic variable, and with binding #1 longitude, latitude and then the key
// variable in that order. Binding #2 asks for the lookup variable.
TEST_F(MapTest, BindingsAndTheirValidationInOrder) {
  const struct {
    std::function<void(ui::Driver&)> script;
    const char* message;
  } kRefusals[] = {
      {[](ui::Driver& d) { d.Drag({"state"}, "geo"); }, "未选择 Geoset"},
      {[](ui::Driver& d) { d.Set("Geoset", "Europe"); }, "未指定地理变量"},
      {[](ui::Driver& d) {
         d.Set("Geoset", "Europe");
         d.Set("binding", "#1");
         d.Drag({"lat"}, "latitude");
       },
       "未指定经度变量"},
      {[](ui::Driver& d) {
         d.Set("Geoset", "Europe");
         d.Set("binding", "#1");
         d.Drag({"lon"}, "longitude");
       },
       "未指定纬度变量"},
      {[](ui::Driver& d) {
         d.Set("Geoset", "Europe");
         d.Set("binding", "#1");
         d.Drag({"lon"}, "longitude");
         d.Drag({"lat"}, "latitude");
       },
       "未指定主变量"},
      {[](ui::Driver& d) {
         d.Set("Geoset", "Europe");
         d.Set("binding", "#2");
       },
       "未指定查找变量"},
  };
  // Settings are cleared before each case so that no remembered geoset or variable fills in what
  // the case leaves out.
  for (const auto& c : kRefusals) {
    Settings().ClearTree("Dialogs");
    Run<CtBarMapDialog>([&](ui::Driver& d) {
      c.script(d);
      ASSERT_TRUE(d.Press(ui::kIdButtonOk));
      // The responder keeps every prompt shown, so back() is the refusal raised by this OK press.
      const auto& shown = responder().records().back().prompt;
      EXPECT_EQ(shown.caption, "无法创建图表");
      // rfind with position 0 matches only at the start, so the message must be a prefix of the
      // prompt text, which may go on with more detail.
      EXPECT_EQ(shown.text.rfind(c.message, 0), 0u) << shown.text;
      // Cancel closes the dialog, so Run does not press OK a second time.
      d.Press(ui::kIdButtonCancel);
    });
  }
  Settings().ClearTree("Dialogs");
  // state is dropped on geo before switching to binding #1; the hidden geo target must hand state
  // back to the source list rather than keep it.
  const std::string xy = Run<CtBarMapDialog>([](ui::Driver& d) {
    d.Set("Geoset", "Europe");
    d.Drag({"state"}, "geo");
    d.Set("binding", "#1");
    EXPECT_NE(d.Read("source").value_or("").find("state"), std::string::npos)
        << "the hidden target gave its variable back";
    d.Drag({"lon"}, "longitude");
    d.Drag({"lat"}, "latitude");
    d.Drag({"city"}, "key");
  });
  // The coordinate binding writes /XY with longitude, latitude and key in that order, and no LAYER
  // clause follows /GSET.
  EXPECT_EQ(xy,
            "MAPS  /XY = VAR(lon) VAR(lat) VAR(city) /GSET = 'Europe' /SHOWLABEL = NO /TITLE = "
            "(Default) MAX = 100 /BARMAP= $COUNT SUM= $COUNT INDSCALE=NO LEGENDTITLE = "
            "(Default).");
}

// The current directory is switched to a scratch folder whose name holds an apostrophe and double
// quotes, and an empty maps/world.tab is created there, so the lookup binding writes a path
// containing those characters.
TEST_F(MapTest, TheLookupBindingQuotesItsTablePath) {
  namespace fs = std::filesystem;
  const fs::path old = fs::current_path();
  const fs::path dir = scratch_.path() / "it's \"here\"";
  fs::create_directories(dir / "maps");
  std::ofstream(dir / "maps" / "world.tab") << "";
  fs::current_path(dir);
  const std::string command = Run<CtBarMapDialog>([](ui::Driver& d) {
    d.Set("Geoset", "Europe");
    d.Set("binding", "#2");
    d.Drag({"city"}, "lookup");
  });
  // Restored right after Run and before the checks, so a failing expectation cannot leave later
  // tests in the scratch directory.
  fs::current_path(old);
  const std::string path = (dir / "maps" / "world.tab").string();
  EXPECT_NE(command.find("MAPS  /LOOKUP = VAR(city) '"), std::string::npos) << command;
  EXPECT_NE(command.find("world.tab' /GSET = 'Europe' /SHOWLABEL"), std::string::npos) << command;
  // Inside the single-quoted path the apostrophe is doubled and the double quotes stay as they
  // are.
  EXPECT_NE(command.find("it''s \"here\""), std::string::npos) << "quotes doubled: " << command;
}

// The quoted geoset's only layer shows in the picker unquoted. A refine variable follows state in
// /GVAR, a newline in the map title becomes a backslash-n, and an empty custom legend title writes
// LEGENDTITLE = with nothing after it.
TEST_F(MapTest, TheAdvancedPageShownAndQuotedTexts) {
  const std::string shown = Run<CtSymbolMapDialog>([](ui::Driver& d) {
    d.Set("Geoset", "It's \"ours\"");
    d.Drag({"state"}, "geo");
    d.ActivatePage("高级");
    EXPECT_EQ(d.Read("地图层").value_or(""), "[O'Neil \"layer\" v]");
    d.Drag({"region"}, "refine");
    d.Set("显示地理标签", "on");
    d.Set("可报告的最大不匹配数量", "25");
    d.ActivatePage("标题");
    d.Click("地图标题/定制");
    d.Set("map-title", "It's \"A\"\nB");
    d.Click("图注标题/定制");
    d.Set("legend-title", "");
  });
  EXPECT_EQ(shown,
            "MAPS  /GVAR = VAR(state) VAR(region) /GSET = 'It''s \"ours\"' LAYER='O''Neil "
            "\"layer\"' /SHOWLABEL = YES /TITLE ='It''s \"A\"\\nB' MAX = 25 /SYMBOLMAP= $COUNT "
            "SUM=$COUNT LEGENDTITLE =.");
  // Remembered: the same command from a second run that opens no page but the first.
  EXPECT_EQ(Run<CtSymbolMapDialog>([](ui::Driver&) {}),
            "MAPS  /GVAR = VAR(state) /GSET = 'It''s \"ours\"' LAYER='O''Neil \"layer\"' "
            "/SHOWLABEL = YES /TITLE ='It''s \"A\"\\nB' MAX = 25 /SYMBOLMAP= $COUNT SUM=$COUNT "
            "LEGENDTITLE =.")
      << "the refine variable is written only once the advanced page is shown";
}

// A layer remembered from one geoset is written for another only when that geoset has it; else
// its Default layer, in the command and in the picker alike.
TEST_F(MapTest, ALayerRememberedFromAnotherGeosetIsNotWritten) {
  // Each geoset lists Default first; Counties exists only under United States.
  services_->setGeosets({{"Europe", {"Default", "Nations", "Rivers"}},
                         {"United States", {"Default", "States", "Counties"}},
                         {"World", {"Default", "Countries", "Capitals"}}});
  const std::string counties = Run<CtSymbolMapDialog>([](ui::Driver& d) {
    d.Set("Geoset", "United States");
    d.Drag({"state"}, "geo");
    d.ActivatePage("高级");
    d.Set("地图层", "Counties");
  });
  EXPECT_NE(counties.find(" LAYER='Counties' "), std::string::npos) << counties;
  // On the geoset that has it, the remembered layer stands.
  const std::string again =
      Run<CtSymbolMapDialog>([](ui::Driver& d) { d.Set("Geoset", "United States"); });
  EXPECT_NE(again.find(" LAYER='Counties' "), std::string::npos) << again;
  // Both paths are checked: with the advanced page never shown, and with it shown, where the
  // picker must also display Default.
  for (const bool showAdvanced : {false, true}) {
    const std::string world = Run<CtSymbolMapDialog>([&](ui::Driver& d) {
      d.Set("Geoset", "World");
      if (showAdvanced) {
        d.ActivatePage("高级");
        EXPECT_EQ(d.Read("地图层").value_or(""), "[Default v]");
      }
    });
    EXPECT_NE(world.find("/GSET = 'World' LAYER='Default' "), std::string::npos)
        << (showAdvanced ? "shown: " : "not shown: ") << world;
  }
}

// Counts 7 and 0 are refused once focus leaves the field; the drag moves focus away. The field is
// then emptied, and income is dragged back to the source list so that the next iteration can drop
// it again. In these tests 3, 4 and 5 are accepted and 0, 7 and 9 refused.
TEST_F(MapTest, RangeAndDotChecksAndReset) {
  Run<CtRangeMapDialog>([this](ui::Driver& d) {
    EuropeByState(d);
    for (const char* typed : {"7", "0"}) {
      ASSERT_TRUE(d.Set("全距的数量", typed));
      ASSERT_TRUE(d.Drag({"income"}, "全距"));  // leaves the field
      EXPECT_EQ(responder().records().back().prompt.text, LoadStr(512)) << typed;
      EXPECT_EQ(d.Read("全距的数量").value_or(""), "[]");
      ASSERT_TRUE(d.Drag({"income"}, "source"));
    }
    // A count of 5 and the check box change must add no prompt, so the record count stays the
    // same.
    const std::size_t before = responder().records().size();
    ASSERT_TRUE(d.Set("全距的数量", "5"));
    ASSERT_TRUE(d.Set("允许空全距", "on"));
    EXPECT_EQ(responder().records().size(), before);
  });
  // Both a negative value and zero for the dot value are refused on OK with the same message.
  for (const char* value : {"-1", "0"}) {
    Run<CtDotMapDialog>([&](ui::Driver& d) {
      EuropeByState(d);
      d.Click("每个点的数据值");
      d.Set("dot-value", value);
      ASSERT_TRUE(d.Press(ui::kIdButtonOk));
      EXPECT_EQ(responder().records().back().prompt.text, LoadStr(278)) << value;
      d.Press(ui::kIdButtonCancel);
    });
  }
  // This run only leaves a custom height of 2 in Settings for the reset run below.
  Run<CtBarMapDialog>([](ui::Driver& d) {
    EuropeByState(d);
    d.Click("custom-height");
    d.Set("height", "2");
  });
  const std::string reset = Run<CtBarMapDialog>([](ui::Driver& d) {
    // Answer is given before the press, so the confirmation that Reset raises is answered OK.
    d.Answer("OK");
    ASSERT_TRUE(d.Press(kIdReset));
    EuropeByState(d);
  });
  // After Reset the remembered height is gone and the command matches a fresh bar map with no
  // HEIGHT clause.
  EXPECT_EQ(reset, std::string(kFrame) + " /BARMAP= $COUNT SUM= $COUNT INDSCALE=NO" + kLegend);
}

// What the preview draws is what OK would hand over: a count of ranges the field refuses (9)
// is in no command, while the field still holds it.
// Nine ranges: the preview refuses as OK does, with the field's own message, and draws nothing.
TEST_F(MapTest, ThePreviewRefusesACountOfRangesAsOkDoes) {
  // The dialog is built directly instead of through Run because PreviewSyntax needs the dialog
  // object while it is open.
  CtCreateData data(kAttrY, &dict, 7);
  CtRangeMapDialog dialog(&data);
  kestgagv::testing::CheckedHost host;
  ASSERT_EQ(dialog.Create(nullptr, &host), 1);
  ui::Driver d(dialog);
  EuropeByState(d);
  ASSERT_TRUE(d.Set("全距的数量", "9"));
  const auto refused = dialog.PreviewSyntax();
  // ok is false, and text carries the message the field itself shows (LoadStr(512)), not a
  // command.
  EXPECT_FALSE(refused.ok) << refused.text;
  EXPECT_EQ(refused.text, LoadStr(512));
  ASSERT_TRUE(d.Set("全距的数量", "4"));
  EXPECT_NE(dialog.PreviewSyntax().text.find(" NUMRANGES = 4 "), std::string::npos);
  // Cancel ends the test without a command, so nothing is remembered from nine ranges.
  d.Press(ui::kIdButtonCancel);
}

// Two heights refuse a category, and a category allows only one height; each refused drop raises a
// prompt that must be cleared with ClearError, or Run fails on driver.ok().
TEST_F(MapTest, BarHeightsAndCategoryExcludeEachOther) {
  Run<CtBarMapDialog>([this](ui::Driver& d) {
    EuropeByState(d);
    ASSERT_TRUE(d.Drag({"sales", "cost"}, "heights"));
    EXPECT_FALSE(d.Drag({"year"}, "category"));
    EXPECT_EQ(responder().records().back().prompt.caption, "Cannot Drop Variable");
    d.ClearError();
    ASSERT_TRUE(d.Drag({"cost"}, "source"));
    ASSERT_TRUE(d.Drag({"year"}, "category"));
    EXPECT_FALSE(d.Drag({"income"}, "heights")) << "a category allows one height only";
    d.ClearError();
    d.Press(ui::kIdButtonCancel);
  });
}

// The creation sheet writes its own command form: /THEME, /GEOGRAPHICVAR1 with TYPE, numbered
// /BARHEIGHTn clauses, and /GEOSET and /LAYER as separate subcommands.
TEST_F(MapTest, TheBarMapCreationDialogWritesItsOwnForm) {
  const std::string command = Run<CtBarMapCreateDialog>([](ui::Driver& d) {
    ASSERT_TRUE(d.Set("Geoset", "Europe"));
    EXPECT_EQ(d.Read("layer").value_or(""), "[Default v]") << "the first layer, chosen";
    ASSERT_TRUE(d.Set("layer", "Nations"));
    ASSERT_TRUE(d.Drag({"state"}, "geo"));
    ASSERT_TRUE(d.Drag({"sales"}, "heights"));
    ASSERT_TRUE(d.Drag({"cost"}, "heights"));
    // Two heights are already dropped, so the category drop is refused and its error cleared
    // before going on.
    EXPECT_FALSE(d.Drag({"year"}, "category")) << "two heights exclude a category";
    d.ClearError();
    ASSERT_TRUE(d.ActivatePage("条形图选项"));
    ASSERT_TRUE(d.Click("pyramid"));  // the options page does not change the command
  });
  EXPECT_EQ(command,
            "MAPS /THEME='映射条形图' /GEOGRAPHICVAR1 = VAR(state) TYPE = CATEGORICAL /BARHEIGHT0 "
            "= VAR(sales) /BARHEIGHT1 = VAR(cost)  /GEOSET = 'Europe' /LAYER = 'Nations' "
            "/BAR(MEAN) KEY=ON.");
  // Remembered: geoset, layer, summary, key, the targets; the second height goes and a category
  // comes.
  const std::string withCategory = Run<CtBarMapCreateDialog>([](ui::Driver& d) {
    ASSERT_TRUE(d.Drag({"cost"}, "source"));
    ASSERT_TRUE(d.Drag({"year"}, "category"));
  });
  EXPECT_EQ(withCategory,
            "MAPS /THEME='映射条形图' /GEOGRAPHICVAR1 = VAR(state) TYPE = CATEGORICAL /BARHEIGHT0 "
            "= VAR(sales) /BARCATEGORY = VAR(year)  /GEOSET = 'Europe' /LAYER = 'Nations' "
            "/BAR(MEAN) KEY=ON.");
  Run<CtBarMapCreateDialog>([this](ui::Driver& d) {
    // With the geoset picker set to "#0", OK is refused with the same message prefix as a geoset
    // never chosen.
    ASSERT_TRUE(d.Set("Geoset", "#0"));
    ASSERT_TRUE(d.Press(ui::kIdButtonOk));
    EXPECT_EQ(responder().records().back().prompt.text.rfind("未选择 Geoset", 0), 0u);
    d.Press(ui::kIdButtonCancel);
  });
}

// The baseline "abc" is typed on the options page, and OK is pressed from the assign page; the
// refusal uses LoadStr(196), and Describe marks the options page as the active one.
TEST_F(MapTest, TheBarMapCreationDialogsOptionsAndCombinedSets) {
  // The assign page passes; the options page refuses a baseline that is no number and comes
  // forward. The baseline is never disabled: the sheet has no categorical Y.
  Run<CtBarMapCreateDialog>([this](ui::Driver& d) {
    EuropeByState(d);
    ASSERT_TRUE(d.ActivatePage("条形图选项"));
    ASSERT_TRUE(d.Click("定制"));
    ASSERT_TRUE(d.Set("baseline", "abc"));
    ASSERT_TRUE(d.ActivatePage("指定变量"));
    ASSERT_TRUE(d.Press(ui::kIdButtonOk));
    EXPECT_EQ(responder().records().back().prompt.text, LoadStr(196));
    EXPECT_NE(d.Describe().find("[*条形图选项*]"), std::string::npos);
    d.Press(ui::kIdButtonCancel);
  });
  // Two categorical variables dropped on the category make a combined set, written after the
  // targets.
  EXPECT_EQ(
      Run<CtBarMapCreateDialog>([](ui::Driver& d) {
        EuropeByState(d);
        ASSERT_TRUE(d.Drag({"sales"}, "heights"));
        // The answer is given before the drop: the prompt that the two-variable drop raises gets
        // its 类别 field set to when, which becomes the response label in /COMBINE.
        d.Answer("OK", {{"类别", "when"}});
        ASSERT_TRUE(d.Drag({"year", "region"}, "category"));
        ASSERT_TRUE(d.Set("显示键", "off"));
      }),
      "MAPS /THEME='映射条形图' /GEOGRAPHICVAR1 = VAR(state) TYPE = CATEGORICAL /BARHEIGHT0 "
      "= VAR(sales) /BARCATEGORY = VAR(value_set1) /COMBINE  GROUP=VAR(value_set1) "
      "TYPE=CATEGORICAL '值' RESPONSE=VAR(category_set1) TYPE=CATEGORICAL 'when' "
      "VAR(region) 'region' VAR(year) 'year'  /GEOSET = 'Europe' /LAYER = 'Default' /BAR(MEAN) "
      "KEY=OFF.");
  // The key check box is stored under the chart sheet's IGRAPHBar key rather than a map key, and
  // it holds 0 after KEY=OFF.
  const auto* key = Settings().Find("Dialogs\\IGRAPHBar", "Display Key");  // a chart sheet's key
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->longValue, 0);
  // Reset forgets the targets, the key and the geoset.
  EXPECT_EQ(Run<CtBarMapCreateDialog>([this](ui::Driver& d) {
              d.Answer("OK");
              ASSERT_TRUE(d.Press(kIdReset));
              EXPECT_EQ(d.Read("heights").value_or(""), "{}");
              ASSERT_TRUE(d.Press(ui::kIdButtonOk));
              EXPECT_EQ(responder().records().back().prompt.text.rfind("未选择 Geoset", 0), 0u);
              EuropeByState(d);
            }),
            "MAPS /THEME='映射条形图' /GEOGRAPHICVAR1 = VAR(state) TYPE = CATEGORICAL  /GEOSET = "
            "'Europe' /LAYER = 'Default' /BAR KEY=ON.");
}

}  // namespace
}  // namespace kestgagv

namespace kestgagv {
namespace {

// Numbers typed as people type them ("3.", "2,5", " +250 ") reach the command as numbers the
// command reader takes: written as typed, "3." ended the command and drawing refused it.
TEST_F(MapTest, TypedNumbersAreWrittenAsTheCommandReaderTakesThem) {
  // Each entry runs its dialog while the array is being initialized, in the listed order. Every
  // run binds Europe again, so values remembered between runs do not matter for the clauses
  // checked.
  const struct {
    std::string command;
    const char* clause;
  } kFields[] = {
      {Run<CtBarMapDialog>([](ui::Driver& d) {
         EuropeByState(d);
         d.Click("custom-height");
         // The trailing point is dropped: "3." is written as 3.
         d.Set("height", "3.");
       }),
       " HEIGHT=3 "},
      {Run<CtPieMapDialog>([](ui::Driver& d) {
         EuropeByState(d);
         d.Click("custom-diameter");
         // Without a decimal-comma locale, 2,5 is still read as two and a half and written with a
         // point.
         d.Set("diameter", "2,5");
       }),
       " DIAMETER = 2.5 "},
      {Run<CtDotMapDialog>([](ui::Driver& d) {
         EuropeByState(d);
         d.Click("每个点的数据值");
         // Spaces, the plus sign and the trailing point are all removed, leaving 250.
         d.Set("dot-value", " +250. ");
       }),
       " VALUE1DOT = 250"},
      {Run<CtRangeMapDialog>([](ui::Driver& d) {
         EuropeByState(d);
         d.Set("全距的数量", "3.");
       }),
       " NUMRANGES = 3 "},
      {Run<CtSymbolMapDialog>([](ui::Driver& d) {
         EuropeByState(d);
         d.ActivatePage("高级");
         d.Set("可报告的最大不匹配数量", "25.");
       }),
       " MAX = 25 "},
  };
  for (const auto& f : kFields) {
    EXPECT_NE(f.command.find(f.clause), std::string::npos) << f.command;
    // Each command must also pass the command reader's check; what the reader reports is shown
    // when it fails.
    const Command read = ReadCommand(f.command);
    EXPECT_TRUE(read.check.ok) << f.command << ": " << read.check.what;
  }
}

}  // namespace
}  // namespace kestgagv
