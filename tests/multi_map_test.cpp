/*
 * Drives CtMultiMapDialog, a sheet with a map page and one page per theme, and compares the single
 * MAPS command it writes. A theme is added only through its page's add check box. Run gives the
 * dialog seven fresh create-data objects (map, then bar, values, pie, range, dot and symbol),
 * plays the script, presses OK if the dialog is still open and returns the captured syntax. Themes
 * are written in one fixed order whatever the tab order, values are remembered under kKey with
 * per-theme prefixes, and only the map page is validated on OK.
 */
#include "maps/multi/multi_map.h"

#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"
#include "host/strings.h"
#include "platform/desktop.h"
#include "platform/driver.h"
#include "sheet/create_dialog.h"

namespace kestgagv {
namespace {

// Unlike the single-theme dialogs, this frame has no MAX clause; theme clauses follow it directly.
constexpr const char* kFrame =
    "MAPS  /GVAR = VAR(state) /GSET = 'Europe' LAYER='Default' /SHOWLABEL = NO /TITLE = (Default)";
// Settings key holding each theme's options, stored under names prefixed by the theme such as
// BarAddTheme or RangeSum Func.
constexpr const char* kKey = "Dialogs\\IMAPMultiple Themes";

class MultiMapTest : public testing::ScratchHostTest {
 protected:
  MultiMapTest()
      : ScratchHostTest("multimap", "4"),
        dict({{"state", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"sales", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"cost", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"income", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"units", kVarScale, "", {10, VarFormat::kNumeric, 0}},
              {"year", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"region", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"party", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"lon", kVarScale, "", {8, VarFormat::kNumeric, 4}},
              {"lat", kVarScale, "", {8, VarFormat::kNumeric, 4}},
              {"city", kVarCategorical, "", {8, VarFormat::kString, 0}}}) {
    RegString(KestRegRef("kestwin"), "IGraphVarlistMode", "") = "0";
    // A single geoset is enough here; both layers exist, so LAYER='Default' is always written.
    services_->setGeosets({{"Europe", {"Default", "Nations"}}});
  }

  // Opens the sheet with a definition per theme, plays the script, presses OK while open.
  std::string Run(const std::function<void(ui::Driver&)>& script) {
    // Each theme keeps its own create data, so the same variable can stand in two themes at once.
    CtCreateData map(kAttrY, &dict, 7), bar(kAttrY, &dict, 7), values(kAttrY, &dict, 7),
        pie(kAttrY, &dict, 7), range(kAttrY, &dict, 7), dot(kAttrY, &dict, 7),
        symbol(kAttrY, &dict, 7);
    CtMultiMapDialog dialog(&map, &bar, &values, &pie, &range, &dot, &symbol);
    testing::CheckedHost host;
    EXPECT_EQ(dialog.Create(nullptr, &host), 1);
    ui::Driver driver(dialog);
    script(driver);
    if (dialog.IsOpen()) {
      EXPECT_TRUE(driver.Press(ui::kIdButtonOk)) << driver.error();
    }
    EXPECT_TRUE(driver.ok()) << driver.error();
    return host.syntax;
  }
  static void EuropeByState(ui::Driver& d) {
    ASSERT_TRUE(d.Set("Geoset", "Europe"));
    ASSERT_TRUE(d.Drag({"state"}, "geo"));
  }
  // Asserts inside the helper stop only the helper, so a missing page leaves the rest of the
  // script running, and the failure is still reported.
  static void AddTheme(ui::Driver& d, const char* page) {
    ASSERT_TRUE(d.ActivatePage(page));
    ASSERT_TRUE(d.Set("将此主题添加到地图", "on"));
  }

  MemoryDictionary dict;
};

// The values tab is added first, yet /BARMAP is written before /IVMAP.
TEST_F(MultiMapTest, TheWorkedCommandWritesThemesInTheirOrder) {
  // The individual-values tab stands before the bar tab; the bar theme is written first.
  EXPECT_EQ(Run([](ui::Driver& d) {
              EuropeByState(d);
              AddTheme(d, "值");
              ASSERT_TRUE(d.Drag({"party"}, "单值"));
              AddTheme(d, "条形图");
              ASSERT_TRUE(d.Drag({"sales"}, "heights"));
            }),
            std::string(kFrame) +
                " /BARMAP= VAR(sales) SUM=(MEAN) INDSCALE=NO LEGENDTITLE = (Default) /IVMAP= "
                "VAR(party) SUM=(MODE) LEGENDTITLE = (Default).");
}

// The pages are added in tab order symbol, pie, bar, dot, range, values, yet they are written as
// bar, pie, symbol, dot, range, values. Themes without variables write $COUNT, and the invisible
// radio on the range page adds VISIBLE = NO.
TEST_F(MultiMapTest, AllSixThemesAndOneLeftOut) {
  auto six = [](ui::Driver& d) {
    EuropeByState(d);
    for (const char* page : {"符号图", "饼图", "条形图", "点图", "全距图", "值"}) AddTheme(d, page);
    ASSERT_TRUE(d.ActivatePage("饼图"));
    ASSERT_TRUE(d.Drag({"region"}, "slice"));
    ASSERT_TRUE(d.ActivatePage("全距图"));
    ASSERT_TRUE(d.Drag({"income"}, "全距"));
    ASSERT_TRUE(d.Click("不可见"));
  };
  const std::string all =
      std::string(kFrame) +
      " /BARMAP= $COUNT SUM=$COUNT INDSCALE=NO LEGENDTITLE = (Default)"
      " /PIEMAP= $COUNT BY VAR(region) SUM=$COUNT GRADUATED = NO LEGENDTITLE = (Default)"
      " /SYMBOLMAP= $COUNT SUM=$COUNT LEGENDTITLE = (Default)"
      " /DOTMAP= $COUNT SUM=$COUNT LEGENDTITLE = (Default)"
      " /ROVMAP=VAR(income) SUM=(MEAN) DISTRIBUTION = EQCOUNT LEGENDTITLE = (Default) VISIBLE = NO"
      " /IVMAP= $COUNT SUM=(MODE) LEGENDTITLE = (Default).";
  EXPECT_EQ(Run(six), all);

  // The same themes remembered; the pie page is opened and its theme taken out again, the dot
  // page is never opened: neither writes anything.
  std::string expected = all;
  for (const char* piece : {" /PIEMAP= $COUNT BY VAR(region) SUM=$COUNT GRADUATED = NO "
                            "LEGENDTITLE = (Default)",
                            " /DOTMAP= $COUNT SUM=$COUNT LEGENDTITLE = (Default)"}) {
    expected.erase(expected.find(piece), std::string(piece).size());
  }
  EXPECT_EQ(Run([](ui::Driver& d) {
              // A remembered theme is written only if its page is opened in this run, so these
              // four are opened and dot is left alone.
              for (const char* page : {"符号图", "条形图", "全距图", "值"}) {
                ASSERT_TRUE(d.ActivatePage(page));
              }
              ASSERT_TRUE(d.ActivatePage("饼图"));
              // The remembered add box starts checked, then is turned off, so the pie theme is
              // dropped despite its remembered slice variable.
              EXPECT_EQ(d.Read("将此主题添加到地图").value_or("").rfind("[x]", 0), 0u);
              ASSERT_TRUE(d.Set("将此主题添加到地图", "off"));
            }),
            expected);
}

// An unchecked add box blanks both radios, and checking it selects visible. Clicking a radio while
// unchecked checks the box again and selects that radio.
TEST_F(MultiMapTest, TheAddCheckBoxAndItsRadiosMoveTogether) {
  Run([](ui::Driver& d) {
    ASSERT_TRUE(d.ActivatePage("点图"));
    auto state = [&] {
      std::string s;
      for (const char* name : {"将此主题添加到地图", "可见", "不可见"}) {
        // substr(0, 3) keeps only the check or radio mark of each control's description, such as
        // "[x]" or "(o)".
        s += d.Read(name).value_or("?").substr(0, 3);
      }
      return s;
    };
    EXPECT_EQ(state(), "[ ]( )( )");
    ASSERT_TRUE(d.Set("将此主题添加到地图", "on"));
    EXPECT_EQ(state(), "[x](o)( )");
    ASSERT_TRUE(d.Click("不可见"));
    EXPECT_EQ(state(), "[x]( )(o)");
    ASSERT_TRUE(d.Set("将此主题添加到地图", "off"));
    EXPECT_EQ(state(), "[ ]( )( )");
    ASSERT_TRUE(d.Click("可见"));
    EXPECT_EQ(state(), "[x](o)( )");
    d.Press(ui::kIdButtonCancel);
  });
}

// A custom map title of only spaces writes no /TITLE at all. The legend title is trimmed, its
// apostrophe doubled and its newline written as backslash-n. A custom legend title left empty
// writes no LEGENDTITLE clause for the symbol theme.
TEST_F(MultiMapTest, TitlesAndTheEmptyBarTheme) {
  EXPECT_EQ(Run([](ui::Driver& d) {
              EuropeByState(d);
              ASSERT_TRUE(d.Click("地图标题/定制"));
              ASSERT_TRUE(d.Set("map-title", "   "));
              AddTheme(d, "条形图");
              ASSERT_TRUE(d.Click("图注标题/定制"));
              ASSERT_TRUE(d.Set("legend-title", " It's\n\"ours\" "));
              AddTheme(d, "符号图");
              ASSERT_TRUE(d.Click("图注标题/定制"));
            }),
            "MAPS  /GVAR = VAR(state) /GSET = 'Europe' LAYER='Default' /SHOWLABEL = NO"
            " /BARMAP= $COUNT SUM=$COUNT INDSCALE=NO LEGENDTITLE ='It''s\\n\"ours\"'"
            " /SYMBOLMAP= $COUNT SUM=$COUNT.");
  // Only the bar page is opened in this run, so only the bar theme is written, with its remembered
  // legend title; the symbol theme is dropped.
  EXPECT_EQ(Run([](ui::Driver& d) {
              ASSERT_TRUE(d.Set("map-title", "Sales\nby state"));
              ASSERT_TRUE(d.ActivatePage("条形图"));
            }),
            "MAPS  /GVAR = VAR(state) /GSET = 'Europe' LAYER='Default' /SHOWLABEL = NO /TITLE "
            "='Sales\\nby state' /BARMAP= $COUNT SUM=$COUNT INDSCALE=NO LEGENDTITLE ='It''s\\n"
            "\"ours\"'.");
}

// Each case leaves the map page incomplete, adds the bar theme and presses OK. The refusal must be
// the message with that id, and the map page must come forward even though the bar page was active
// last.
TEST_F(MultiMapTest, OnlyTheMapPageIsValidatedAndComesForward) {
  const struct {
    std::function<void(ui::Driver&)> script;
    int message;
  } kCases[] = {
      {[](ui::Driver&) {}, 251},
      {[](ui::Driver& d) { d.Set("Geoset", "Europe"); }, 253},
      {[](ui::Driver& d) {
         d.Set("Geoset", "Europe");
         d.Set("binding", "#1");
       },
       275},
      {[](ui::Driver& d) {
         d.Set("Geoset", "Europe");
         d.Set("binding", "#1");
         d.Drag({"lon"}, "longitude");
       },
       276},
      {[](ui::Driver& d) {
         d.Set("Geoset", "Europe");
         d.Set("binding", "#1");
         d.Drag({"lon"}, "longitude");
         d.Drag({"lat"}, "latitude");
       },
       274},
  };
  for (const auto& c : kCases) {
    // Cleared so that remembered bindings from the previous case cannot satisfy this one.
    Settings().ClearTree("Dialogs");
    Run([&](ui::Driver& d) {
      c.script(d);
      AddTheme(d, "条形图");
      ASSERT_TRUE(d.Press(ui::kIdButtonOk));
      EXPECT_EQ(responder().records().back().prompt.text, LoadStrById(c.message));
      EXPECT_NE(d.Describe().find("[*地图*]"), std::string::npos) << c.message;
      d.Press(ui::kIdButtonCancel);
    });
  }
  // A command without any theme is accepted.
  EXPECT_EQ(Run([](ui::Driver& d) {
              d.Set("Geoset", "Europe");
              d.Set("binding", "#1");
              d.Drag({"lon"}, "longitude");
              d.Drag({"lat"}, "latitude");
              d.Drag({"city"}, "key");
            }),
            "MAPS  /XY = VAR(lon) VAR(lat) VAR(city) /GSET = 'Europe' /SHOWLABEL = NO /TITLE = "
            "(Default).");
}

// party is removed from the dictionary and the change broadcast while the dialog is open; the
// values target empties, so /IVMAP falls back to $COUNT.
TEST_F(MultiMapTest, AVariableGoneFromTheDatasetLeavesTheThemesToo) {
  EXPECT_EQ(Run([this](ui::Driver& d) {
              EuropeByState(d);
              AddTheme(d, "值");
              ASSERT_TRUE(d.Drag({"party"}, "单值"));
              std::vector<DictionaryVariable> kept;
              for (const DictionaryVariable& v : dict.Variables()) {
                if (v.name != "party") kept.push_back(v);
              }
              ASSERT_TRUE(dict.Assign(kept));
              ui::Desktop::Current().Broadcast(ui::RegisterWindowMessage("KestDictionaryFlux"));
              EXPECT_EQ(d.Read("单值").value_or(""), "[]");
            }),
            std::string(kFrame) + " /IVMAP= $COUNT SUM=(MODE) LEGENDTITLE = (Default).");
}

// The first run stores the bar and range themes so the checks below can read their settings.
TEST_F(MultiMapTest, RememberedUnderPrefixesAndReset) {
  Run([](ui::Driver& d) {
    EuropeByState(d);
    AddTheme(d, "条形图");
    ASSERT_TRUE(d.Drag({"sales"}, "heights"));
    ASSERT_TRUE(d.Set("summary", "MEDIAN"));
    ASSERT_TRUE(d.Click("不可见"));
    AddTheme(d, "全距图");
    ASSERT_TRUE(d.Drag({"sales"}, "全距"));
  });
  // A setting that was never written reads as -1, which separates it from a stored 0.
  const auto value = [](const char* name) {
    const auto* v = Settings().Find(kKey, name);
    return v ? v->longValue : -1;
  };
  EXPECT_EQ(value("BarAddTheme"), 1);
  EXPECT_EQ(value("BarThemeVisible"), 0);
  EXPECT_EQ(value("BarThemeInvisible"), 1);
  EXPECT_EQ(value("BarSum Func"), kSumMedian);
  EXPECT_EQ(value("RangeAddTheme"), 1);
  EXPECT_EQ(value("RangeSum Func"), kSumMean);
  EXPECT_EQ(value("PieAddTheme"), -1) << "a page never opened writes nothing";
  // The map page has no summary, so no unprefixed Sum Func is stored.
  EXPECT_EQ(value("Sum Func"), -1) << "the map page has no summary";
  // The same variable stands in two themes: each theme's definition has a key of its own.
  EXPECT_NE(Settings().Find("Dialogs\\IMAPBarMultiMap\\Variables", "Unused"), nullptr);
  EXPECT_NE(Settings().Find("Dialogs\\IMAPRangeMultiMap\\Variables", "Unused"), nullptr);

  // Opening the two pages is enough to write both remembered themes with their summary and
  // visibility.
  const std::string again = Run([](ui::Driver& d) {
    ASSERT_TRUE(d.ActivatePage("条形图"));
    ASSERT_TRUE(d.ActivatePage("全距图"));
  });
  EXPECT_EQ(again, std::string(kFrame) +
                       " /BARMAP= VAR(sales) SUM=(MEDIAN) INDSCALE=NO LEGENDTITLE = (Default) "
                       "VISIBLE = NO /ROVMAP=VAR(sales) SUM=(MEAN) DISTRIBUTION = EQCOUNT "
                       "LEGENDTITLE = (Default).");

  // Reset clears the remembered values and resets the map page; a theme page opened afterwards
  // starts from the defaults.
  EXPECT_EQ(Run([](ui::Driver& d) {
              // Reset clears the remembered values: geo is emptied and the bar page's add box
              // starts unchecked, so once bound the command is the frame alone.
              d.Answer("OK");
              ASSERT_TRUE(d.Press(kIdReset));
              EXPECT_EQ(d.Read("geo").value_or(""), "[]");
              EuropeByState(d);
              ASSERT_TRUE(d.ActivatePage("条形图"));
              EXPECT_EQ(d.Read("将此主题添加到地图").value_or("").rfind("[ ]", 0), 0u);
            }),
            std::string(kFrame) + ".");
}

}  // namespace
}  // namespace kestgagv
