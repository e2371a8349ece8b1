/*
 * Checks that a dialog's syntax preview builds the same command OK would hand to the host, while
 * leaving the remembered settings, the category-order file, the prompts and the host untouched. It
 * also covers the settings store's scratch pass, which takes trial writes back, and saves that
 * merge several stores' changes into one settings file, across threads too. A last test gives each
 * thread its own desktop and host services. The fixture supplies three variables and a Europe
 * geoset with one Default entry.
 */
#include <gtest/gtest.h>

#include <thread>

#include "charts/bar/bar_dialog.h"
#include "fixture.h"
#include "host/registry.h"
#include "host/strings.h"
#include "maps/multi/multi_map.h"
#include "platform/driver.h"
#include "sheet/category_order.h"

namespace kestgagv {
namespace {

class PreviewTest : public testing::ScratchHostTest {
 protected:
  PreviewTest()
      : ScratchHostTest("preview", "3"),
        dict({{"region", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
              {"income", kVarScale, "", {10, VarFormat::kNumeric, 2}},
              {"state", kVarCategorical, "", {8, VarFormat::kNumeric, 0}}}) {
    RegString(KestRegRef("kestwin"), "IGraphVarlistMode", "") = "0";
    services_->setGeosets({{"Europe", {"Default"}}});
  }

  MemoryDictionary dict;
};

TEST_F(PreviewTest, ThePreviewIsWhatOkHandsOverAndChangesNothing) {
  {
    // An earlier use remembered X1 alone.
    CtCreateData data(kAttrY, &dict, 7);
    // This first run remembers X1 as region on OK, so the second dialog starts from remembered
    // state, which the preview must keep.
    CtBarChartCreateDialog dialog(&data, CtBarChartCreateDialog::kBar);
    testing::CheckedHost host;
    ASSERT_EQ(dialog.Create(nullptr, &host), 1);
    ui::Driver d(dialog);
    ASSERT_TRUE(d.Drag({"region"}, "x1"));
    ASSERT_TRUE(d.Press(ui::kIdButtonOk));
  }
  CtCreateData data(kAttrY, &dict, 7);
  CtBarChartCreateDialog dialog(&data, CtBarChartCreateDialog::kBar);
  testing::CheckedHost host;
  ASSERT_EQ(dialog.Create(nullptr, &host), 1);
  ui::Driver d(dialog);

  ASSERT_TRUE(d.Drag({"income"}, "y"));
  // Refused by the options page: its message, with the titles page still in front and no box
  // shown.
  ASSERT_TRUE(d.ActivatePage("条形图选项"));
  ASSERT_TRUE(d.Click("定制"));
  // A non-numeric custom baseline makes the options page refuse. The preview is then asked for
  // from the titles page.
  ASSERT_TRUE(d.Set("baseline", "abc"));
  ASSERT_TRUE(d.ActivatePage("标题"));
  const std::size_t prompts = responder().records().size();
  const CtCreateDialog::SyntaxPreview refused = dialog.PreviewSyntax();
  EXPECT_FALSE(refused.ok);
  // The refusal comes back as string 196 in the preview result instead of in a message box.
  // Describe still marks 标题 as the front page.
  EXPECT_EQ(refused.text, LoadStrById(196));
  EXPECT_NE(d.Describe().find("[*标题*]"), std::string::npos);

  ASSERT_TRUE(d.ActivatePage("条形图选项"));
  ASSERT_TRUE(d.Click("自动"));
  // The snapshot is taken after the baseline is set back to automatic, so the comparison covers
  // only the preview's own writes.
  const std::string before = Settings().Serialize();
  // What another dialog left in the category-order file stays as it is.
  const std::string orders = "orders another dialog left";
  ASSERT_TRUE(WriteCategoryOrderFile(orders));
  const CtCreateDialog::SyntaxPreview preview = dialog.PreviewSyntax();
  ASSERT_TRUE(preview.ok) << preview.text;
  EXPECT_EQ(Settings().Serialize(), before) << "no remembered value is written";
  EXPECT_EQ(ReadCategoryOrderFile(), orders) << "nor the category orders kept between dialogs";
  EXPECT_EQ(responder().records().size(), prompts) << "no prompt is shown";
  EXPECT_TRUE(dialog.IsOpen());
  // handCount of 0 means nothing reached the host.
  EXPECT_EQ(host.handCount, 0);
  EXPECT_EQ(dialog.PreviewSyntax().text, preview.text) << "a second preview is the same";

  // OK still remembers everything, although the preview's writes were taken back.
  ASSERT_TRUE(d.Press(ui::kIdButtonOk));
  // The command OK hands over is the previewed text, and the Variables key for kAttrY now holds
  // income.
  EXPECT_EQ(host.syntax, preview.text);
  const auto* y = Settings().Find("Dialogs\\IGRAPHBar\\Variables", std::to_string(kAttrY));
  ASSERT_NE(y, nullptr);
  EXPECT_NE(y->stringValue.find("income"), std::string::npos);
}

TEST_F(PreviewTest, AMapPreviewWithThemesAndItsRefusal) {
  CtCreateData map(kAttrY, &dict, 7);
  CtMultiMapDialog dialog(&map);
  testing::CheckedHost host;
  ASSERT_EQ(dialog.Create(nullptr, &host), 1);
  ui::Driver d(dialog);
  ASSERT_TRUE(d.ActivatePage("条形图"));
  // Asked for from the bar page before any geography is set, the preview is refused with string
  // 251.
  const CtCreateDialog::SyntaxPreview refused = dialog.PreviewSyntax();
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, LoadStrById(251));
  EXPECT_NE(d.Describe().find("[*条形图*]"), std::string::npos) << "the map page stays behind";
  ASSERT_TRUE(d.Set("将此主题添加到地图", "on"));
  ASSERT_TRUE(d.ActivatePage("地图"));
  ASSERT_TRUE(d.Set("Geoset", "Europe"));
  ASSERT_TRUE(d.Drag({"state"}, "geo"));
  const std::string before = Settings().Serialize();
  const CtCreateDialog::SyntaxPreview preview = dialog.PreviewSyntax();
  EXPECT_EQ(Settings().Serialize(), before);
  ASSERT_TRUE(d.Press(ui::kIdButtonOk));
  EXPECT_EQ(preview.text, host.syntax);
  // With the theme added, a geoset chosen and state on geo, the bar theme's summary is written as
  // $COUNT.
  EXPECT_NE(host.syntax.find(" /BARMAP= $COUNT"), std::string::npos) << host.syntax;
}

TEST(SettingsScratchTest, EveryKindOfChangeIsTakenBack) {
  SettingsStore store;
  store.SetLong("Dialogs\\A", "n", 1);
  store.SetString("Dialogs\\A\\Variables", "s", "x");
  store.SetFloat("Dialogs\\B", "f", 2.5);
  const std::string before = store.Serialize();
  const auto generation = store.generation();
  // Everything after this call is undone by RollbackScratch: sets, a new key, deletes, a cleared
  // tree and a whole Parse.
  store.BeginScratch();
  store.SetLong("Dialogs\\A", "n", 2);
  store.SetLong("Dialogs\\C", "new", 3);
  store.DeleteValue("Dialogs\\B", "f");
  store.ClearTree("Dialogs\\A");
  store.DeleteAllValues("Dialogs\\C");
  store.SetString("Dialogs\\D", "d", "y");
  ASSERT_TRUE(
      store.Parse(R"({"kestgagv-settings": 1, "keys": {"Dialogs\\E": {"e": {"long": 1}}}})", "t")
          .ok);
  // Parse replaced every key, leaving only the one it read.
  EXPECT_EQ(store.Keys().size(), 1u);
  store.RollbackScratch();
  EXPECT_EQ(store.Serialize(), before);
  // The generation still moves past its earlier value, although the contents match the earlier
  // ones.
  EXPECT_GT(store.generation(), generation);
  EXPECT_FALSE(store.InScratch());
  // Outside a scratch pass changes stay.
  store.SetLong("Dialogs\\A", "n", 5);
  // Outside a scratch pass, RollbackScratch changes nothing.
  store.RollbackScratch();
  EXPECT_EQ(store.Find("Dialogs\\A", "n")->longValue, 5);
}

// Two sheets opened over the same file save their own changes; neither loses the other's.
TEST(SharedSettingsFileTest, ChangesAreMergedIntoTheFileAsItIsNow) {
  testing::ScratchFolder folder("shared-settings");
  const std::string path = (folder.path() / "settings.json").string();
  SettingsStore start;
  start.SetLong("Dialogs\\A", "kept", 1);
  start.SetLong("Dialogs\\A", "gone", 2);
  start.SetString("Dialogs\\B", "s", "old");
  ASSERT_TRUE(start.SaveFile(path).ok);

  SettingsStore base;
  ASSERT_TRUE(base.LoadFile(path).ok);
  SettingsStore first = base, second = base;
  first.SetString("Dialogs\\B", "s", "first");
  first.DeleteValue("Dialogs\\A", "gone");
  second.SetLong("Dialogs\\C", "new", 3);
  // Each save writes only its own differences from base onto the file as it is now. So second's
  // save keeps first's new s and first's deletion of gone.
  ASSERT_TRUE(first.SaveChangesToFile(path, base).ok);
  ASSERT_TRUE(second.SaveChangesToFile(path, base).ok);

  SettingsStore now;
  ASSERT_TRUE(now.LoadFile(path).ok);
  EXPECT_EQ(now.Find("Dialogs\\A", "kept")->longValue, 1);
  EXPECT_EQ(now.Find("Dialogs\\A", "gone"), nullptr);
  EXPECT_EQ(now.Find("Dialogs\\B", "s")->stringValue, "first") << "second did not change it";
  EXPECT_EQ(now.Find("Dialogs\\C", "new")->longValue, 3);

  // Savers on several threads take turns under the file's lock: every one's value arrives.
  std::vector<std::thread> savers;
  // Eight threads each save 20 times, adding one value under their own key each time. Every save
  // is merged, so each key ends with all 20 values.
  for (int i = 0; i < 8; ++i) {
    savers.emplace_back([&, i] {
      SettingsStore mine = base;
      for (int k = 0; k < 20; ++k) {
        mine.SetLong("Dialogs\\T" + std::to_string(i), "n" + std::to_string(k), k);
        ASSERT_TRUE(mine.SaveChangesToFile(path, base).ok);
      }
    });
  }
  for (std::thread& t : savers) t.join();
  ASSERT_TRUE(now.LoadFile(path).ok);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(now.NumValues("Dialogs\\T" + std::to_string(i)), 20u) << i;
  }
}

// Each thread has its own desktop and services: two sheets on two threads do not meet.
TEST(ThreadedHostTest, EachThreadHasItsOwnDesktopAndServices) {
  // Each thread opens its own desktop and services, writes Probe, yields for a while so the other
  // thread can write too, then reads Probe back.
  auto run = [](const char* value, std::string* seen) {
    ui::ScopedDesktop desktop;
    ScopedHostServices services;
    RegString(KestRegRef("kestwin"), "Probe", "") = value;
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    *seen = RegString(KestRegRef("kestwin"), "Probe", "").Get();
  };
  std::string a, b;
  std::thread first(run, "first", &a), second(run, "second", &b);
  first.join();
  second.join();
  EXPECT_EQ(a, "first");
  EXPECT_EQ(b, "second");
}

}  // namespace
}  // namespace kestgagv
