/*
 * Checks the host services that need no dialog: quoting text for commands, a point as decimal
 * separator under any locale, UTF-8 lengths and prefixes, message strings from the built-in table,
 * list and map iterators that survive removal, the settings store, and the in-memory variable
 * dictionary. The settings tests derive from HostTest, so each gets fresh host services and a
 * check that no window outlived it. The remaining tests use plain TEST and build what they need.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "host/collections.h"
#include "host/dictionary.h"
#include "host/registry.h"
#include "host/strings.h"
#include "host/syntax.h"
#include "host/text.h"

namespace kestgagv {
namespace {

using testing::DecimalCommaLocale;
using testing::HostTest;

// Single quotes are used unless the text holds one and no double quote. If it holds both, single
// quotes stay and each inner single quote is doubled, as in a'b"c.
TEST(SmartQuoting, ChoosesQuotesSoThatNoTextEndsItsLiteral) {
  constexpr struct {
    const char* text;
    const char* quoted;
  } kCases[] = {
      {"条形图", "'条形图'"},
      {"O'Brien", "\"O'Brien\""},
      {"a'b\"c", "'a''b\"c'"},
      {"say \"hi\"", "'say \"hi\"'"},
      {"", "''"},
      {"''", "\"''\""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(KestSmartQuotedString(c.text).str(), c.quoted) << c.text;
  }
  // A NUL would end the command where the host reads it as a C string: it is left out.
  EXPECT_EQ(KestSmartQuotedString(std::string_view("a\0b'", 4)).str(), "\"ab'\"");
}

TEST(DecimalFix, TurnsTheLocaleSeparatorIntoAPoint) {
  DecimalCommaLocale locale;
  // Fails outright instead of skipping when no decimal-comma locale is installed.
  ASSERT_TRUE(locale.active()) << "no decimal-comma locale installed (make deps generates one)";
  char buf[32];
  // The comma proves the locale took effect before KestSyntaxForceDecimal runs.
  std::snprintf(buf, sizeof buf, "%.2f", 12.5);
  ASSERT_STREQ(buf, "12,50");
  std::string text = buf;
  // The std::string and char-array forms both rewrite the text in place.
  KestSyntaxForceDecimal(text);
  EXPECT_EQ(text, "12.50");
  KestSyntaxForceDecimal(buf);
  EXPECT_STREQ(buf, "12.50");
  // Numbers the library formats itself never depend on the locale.
  EXPECT_EQ(FormatShortest(2.5), "2.5");
  EXPECT_EQ(FormatFixed(3.05, 2), "3.05");
}

TEST(Text, Utf8IsNeverSplit) {
  const std::string text = "图表a";  // two 3-byte characters and one byte
  EXPECT_EQ(Utf8Length(text), 3u);
  // Prefix byte counts land on character boundaries: one character is 3 bytes, two are 6.
  EXPECT_EQ(Utf8PrefixBytes(text, 1), 3u);
  EXPECT_EQ(Utf8PrefixBytes(text, 2), 6u);
  // A truncated sequence is clipped to the text, never read past it.
  const std::string cut = text.substr(0, 4);
  // Four bytes hold one whole character and the lead byte of the next. That lead byte counts as a
  // character whose sequence is clipped to the one byte left.
  EXPECT_EQ(Utf8Length(cut), 2u);
  EXPECT_EQ(Utf8SequenceLength(cut, 3), 1u);
}

TEST(Strings, LoadAndFillMessages) {
  EXPECT_EQ(LoadStr(128), "无法创建图表");
  EXPECT_EQ(KestLoadString(187, {std::string_view("$count")}), "无法在此处放置内置变量 $count。");
  EXPECT_EQ(LoadStr(178), "确定要将所有\n变量返回到源列表中，并将所有\n控件重置为缺省设置吗？");
  // %% becomes one percent sign, and %ld and %s take the listed arguments in order.
  EXPECT_EQ(FormatMessage("id %ld from '%s' 100%%", {42L, std::string_view("x.hlp")}),
            "id 42 from 'x.hlp' 100%");
}

TEST(Strings, TableIsSortedUniqueAndValidUtf8) {
  int previous = -1;
  for (const auto& entry : res::kStrings) {
    // Strictly rising ids also rule out repeats.
    EXPECT_GT(entry.id, previous) << "table must be sorted by id without repeats";
    previous = entry.id;
    EXPECT_FALSE(entry.text.empty()) << entry.id;
    // The prefix of all its characters must span every byte, so no text ends partway through a
    // character.
    EXPECT_EQ(Utf8PrefixBytes(entry.text, Utf8Length(entry.text)), entry.text.size());
  }
}

TEST(Collections, IteratorSurvivesRemovingTheCurrentElement) {
  TCoList<std::unique_ptr<int>> list;
  for (int i = 0; i < 5; ++i) list.Append(std::make_unique<int>(i));
  TCoListIter<std::unique_ptr<int>> it(&list);
  std::vector<int> seen;
  // Next returns null at the end. Removing the current element must not skip the next one, so all
  // five are seen while 0, 2 and 4 are removed.
  while (int* v = it.Next()) {
    seen.push_back(*v);
    if (*v % 2 == 0) it.Remove();
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(*list.First(), 1);

  // A list of plain pointers never deletes what it points to.
  int value = 7;
  {
    TCoList<int*> view;
    view.Append(&value);
  }
  EXPECT_EQ(value, 7);

  TCoMap<int, std::string> map;
  map.Set(5, "five");
  map.Set(-1, "none");
  map.Set(3, "three");
  // Keys come back in ascending order, -1, 3, 5, whatever the order of insertion, and removing 3
  // mid-walk still reaches 5.
  TCoMapIter<int, std::string> mit(&map);
  std::vector<int> keys;
  while (mit.Next()) {
    keys.push_back(mit.Key());
    if (mit.Key() == 3) mit.Remove();
  }
  EXPECT_EQ(keys, (std::vector<int>{-1, 3, 5}));
  EXPECT_EQ(map.Count(), 2u);
}

class SettingsTest : public HostTest {};

TEST_F(SettingsTest, ValuesAndDefaults) {
  KestRegRef key("kestwin\\Dialogs\\IGRAPHBar");
  RegLong csys(key, "CSys", 4, 0, 0, 0);
  // The default 4 is read back while nothing is stored.
  EXPECT_EQ(long(csys), 4);
  csys = 7;
  EXPECT_EQ(long(RegLong(key, "csys", 0)), 7) << "names ignore case";
  // A value of another kind reads as the default.
  EXPECT_EQ(std::string(RegString(key, "CSys", "d")), "d");
  // The root's name is optional and trailing separators do not matter.
  EXPECT_EQ(long(RegLong(KestRegRef("Dialogs\\IGRAPHBar\\"), "CSys", 0)), 7);
  // Keys differ even where one name is a prefix of the other.
  RegString(KestRegRef("kestwin\\Dialogs\\IGRAPHBar Chart"), "Title", "") = "x";
  // Only CSys is under this key; the key whose name is longer keeps its own Title apart.
  EXPECT_EQ(key.NumValues(), 1u);
  // Deleting this key's values must leave the other key's Title untouched.
  key.DeleteAllValues();
  EXPECT_EQ(key.NumValues(), 0u);
  EXPECT_EQ(std::string(RegString(KestRegRef("kestwin\\Dialogs\\IGRAPHBar Chart"), "Title", "")),
            "x");
}

TEST_F(SettingsTest, RoundTripThroughAFile) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("kestgagv-settings-" + std::to_string(::getpid()));
  const std::string path = (dir / "settings.json").string();
  KestRegRef key("kestwin\\Dialogs\\IGRAPHSimple Pie");
  RegLong(key, "Sum Func", 0) = -30;
  // 0.1 + 0.2 and the smallest normal double check that floats round-trip bit for bit.
  RegFloat(key, "Level", 0) = 0.1 + 0.2;
  RegFloat(key, "Tiny", 0) = 2.2250738585072014e-308;
  // Line breaks, a tab, a backslash, both kinds of quote and a control byte must all survive
  // saving.
  RegString(key, "Title", "") = "销售\r\n2005 \\ 'q' \"dq\"\t\x01";
  RegString(KestRegRef("kestwin"), "Directory", "") = "C:\\Program Files\\kest";
  ASSERT_TRUE(settings().SaveFile(path).ok);

  SettingsStore loaded;
  ASSERT_TRUE(loaded.LoadFile(path).ok);
  // The serialized forms must match as a whole, not only the values checked below.
  EXPECT_EQ(loaded.Serialize(), settings().Serialize());
  EXPECT_EQ(loaded.Find(key.Path(), "Level")->floatValue, 0.1 + 0.2);
  EXPECT_EQ(loaded.Find(key.Path(), "Tiny")->floatValue, 2.2250738585072014e-308);
  EXPECT_EQ(loaded.Find(key.Path(), "Title")->stringValue, "销售\r\n2005 \\ 'q' \"dq\"\t\x01");
  // A value set on the key named kestwin is found under the empty path.
  EXPECT_EQ(loaded.Find("", "Directory")->stringValue, "C:\\Program Files\\kest");
  EXPECT_EQ(loaded.Find(key.Path(), "Sum Func")->longValue, -30);
  std::filesystem::remove_all(dir);
}

TEST_F(SettingsTest, ABrokenFileIsRefusedWithItsPositionAndNeverOverwritten) {
  const std::string head = "{\"kestgagv-settings\": 1, \"keys\": {\"a\": {";
  const struct {
    std::string text;
    const char* error;
  } kCases[] = {
      {head + "\"x\": {\"long\": 12z}}}}", "f:1:57: expected '}'"},
      {head + "\"x\": {\"long\": 1.5}}}}", "f:1:55: bad number"},
      {head + "\"x\": {\"str\": \"y\"}}}}", "unknown value kind"},
      {head + "\"x\": {\"string\": \"\\q\"}}}}", "unknown escape"},
      {head + "\n\"x\": {\"string\": \"cut", "f:2:21: unterminated text"},
      {"{ \"json\": 1 }\n", "f:1:10: unknown entry"},
      {"kestgagv-settings 1\n", "f:1:1: not a settings file"},
      {"{\"keys\": {}}", "f:1:1: not a settings file"},
      {head + "\"x\": {\"string\": \"\\uD800\"}}}}", "unpaired surrogate"},
  };
  // Each store holds one value before parsing, and a refused text must leave it there. Positions
  // read name:line:column, with f as the name passed to Parse.
  for (const auto& c : kCases) {
    SettingsStore store;
    store.SetLong("k", "kept", 1);
    const auto result = store.Parse(c.text, "f");
    EXPECT_FALSE(result.ok) << c.text;
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    EXPECT_EQ(store.Find("k", "kept")->longValue, 1) << "a refused file leaves the store as it was";
  }
  SettingsStore store;
  EXPECT_TRUE(store.Parse(head + "\"t\": {\"string\": \"\\u56fe\\ud83d\\ude00\"}}}}", "f").ok);
  EXPECT_EQ(store.Find("a", "t")->stringValue, "图\xF0\x9F\x98\x80");
}

// Values are found by name, not by a walk: two hundred thousand under one key load and save
// in well under the minutes a walk per value took, and deleting one keeps the others' places.
TEST_F(SettingsTest, ManyValuesUnderOneKeyLoadInLinearTime) {
  std::string text = "{\"kestgagv-settings\": 1, \"keys\": {\"k\": {";
  constexpr int kValues = 200000;
  for (int i = 0; i < kValues; ++i) {
    text += (i ? ", " : "") + std::string("\"v") + std::to_string(i) +
            "\": {\"long\": " + std::to_string(i) + "}";
  }
  text += "}}}";
  SettingsStore store;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(store.Parse(text, "f").ok);
  // Copying the store and one SetLong also fall inside the timed span.
  SettingsStore copy = store;
  copy.SetLong("k", "v5", -5);
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(store.NumValues("k"), std::size_t{kValues});
  // Lookup ignores case, so V199999 finds v199999.
  EXPECT_EQ(store.Find("k", "V199999")->longValue, 199999);
  EXPECT_TRUE(copy.DeleteValue("k", "v3"));
  EXPECT_EQ(copy.Find("k", "v4")->longValue, 4);
  EXPECT_EQ(copy.Find("k", "v5")->longValue, -5);
  EXPECT_EQ(copy.Find("k", "v3"), nullptr);
  // After v3 is deleted, v4 moves to index 3: the others keep their order and the gap closes.
  EXPECT_EQ(copy.GetIndValue("k", 3)->name, "v4");
}

TEST(MemoryDictionaryTest, NamesAreUniqueIgnoringCase) {
  MemoryDictionary dict;
  // a and A collide when case is ignored, so the whole assignment is refused.
  EXPECT_FALSE(dict.Assign({{"a", kVarScale, "", {}}, {"A", kVarScale, "", {}}}));
  EXPECT_TRUE(dict.Assign({{"region", kVarCategorical, "Region", {8, 5, 0}},
                           {"income", kVarScale, "", {10, 5, 2}},
                           {"wt", kVarScale, "", {}}}));
  dict.SetWeight("wt");
  unsigned index = 0;
  // Lookup by name ignores case, and indexes follow assignment order.
  ASSERT_TRUE(dict.GetIndexByName("INCOME", &index));
  EXPECT_EQ(index, 1u);
  auto v = dict.GetVariable(0);
  EXPECT_EQ(v->Name().str(), "region");
  EXPECT_EQ(v->GetType(), kVarCategorical);
  EXPECT_EQ(v->ObsIndex(), 0u);
  EXPECT_EQ(dict.GetWeightVariable()->Name().str(), "wt");
  EXPECT_EQ(dict.GetFilterVariable(), nullptr);
  // Index 3 is past the three variables, so the result is null.
  EXPECT_EQ(dict.GetVariable(3), nullptr);
}

}  // namespace
}  // namespace kestgagv
