/*
 * Tests CtCreateData, the variable model behind a chart dialog. It builds a source list from a
 * dictionary with the built-ins first, moves variables between that list and single or list roles,
 * and manages combined sets that emit /COMBINE syntax. It also saves and loads that state under a
 * settings key, stamped with data load and change times so that a stale definition is rebuilt.
 * Smaller tests cover AppendSyntaxText quoting, role labels, built-in lookup, and a SourceIndex
 * checked against a std::map through random inserts and removals.
 */
#include "core/create_data.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "core/source_index.h"
#include "fixture.h"
#include "host/registry.h"
#include "host/strings.h"

namespace kestgagv {
namespace {

using testing::HostTest;

// "wt" becomes the weight variable in the fixture and is then absent from the source list checked
// below.
std::vector<DictionaryVariable> SampleVariables() {
  return {
      {"region", kVarCategorical, "Sales region", {8, VarFormat::kNumeric, 0}},
      {"income", kVarScale, "", {10, VarFormat::kNumeric, 2}},
      {"age", kVarScale, "Age", {8, VarFormat::kNumeric, 0}},
      {"dept", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
      {"a", kVarScale, "", {8, VarFormat::kPercent, 1}},
      {"b", kVarScale, "B", {8, VarFormat::kNumeric, 2}},
      {"wt", kVarScale, "", {}},
  };
}

std::vector<std::string> Names(VarIterator it) {
  std::vector<std::string> out;
  while (const VarSpec* v = it.Next()) out.push_back(v->Name().str());
  return out;
}

// Builds a bare spec with only name, type and index, for calls that match variables by name.
VarSpec Var(const char* name, VarType type = kVarScale, unsigned index = 0) {
  return VarSpec(PString(name), type, PString(), index, 0);
}

class CreateDataTest : public HostTest {
 protected:
  CreateDataTest() : dict(SampleVariables()), data(kAttrY, &dict, 6) {
    dict.SetWeight("wt");
    // These time stamps are written with the saved state and compared on load to decide whether it
    // is stale.
    RegString(KestRegRef("kestwin"), "DataLoadTime", "") = "100";
    RegString(KestRegRef("kestwin"), "DataChangeTime", "") = "200";
    data.SetRegistryKey("kestwin\\Dialogs\\IGRAPHBar\\Variables");
    data.PopulateFromDictionary();
  }
  const VarSpec& Dict(const char* name) { return *data.FindVariable(name); }
  // Adds the set of the worked example: components a and b.
  void Combine(const char* group = "value_set1", const char* response = "category_set1") {
    TCoListV<VarSpec> vars;
    vars.Append(*dict.GetVariable(4));
    vars.Append(*dict.GetVariable(5));
    TCoListV<PString> labels;
    labels.Append(PString("a"));
    labels.Append(PString("B"));
    data.AddCombinedVariables(
        VarSpec(PString(group), kVarScale, PString("值"), VarSpec::kNoIndex, 0),
        VarSpec(PString(response), kVarCategorical, PString("类别"), VarSpec::kNoIndex, 0), vars,
        labels, -1, -1);
    data.AddSourceVariable(
        VarSpec(PString(response), kVarCategorical, PString("类别"), VarSpec::kNoIndex, 0));
    data.AddSourceVariable(VarSpec(PString(group), kVarScale, PString("值"), VarSpec::kNoIndex, 0));
  }

  MemoryDictionary dict;
  CtCreateData data;
};

TEST_F(CreateDataTest, PopulateOffersTheMaskedBuiltinsFirstAndSkipsReservedVariables) {
  // The built-ins come first, and "wt", being the weight, is left out: eight entries from seven
  // dictionary variables plus two built-ins.
  EXPECT_EQ(
      Names(data.GetVariableIterator()),
      (std::vector<std::string>{"$count", "$pct", "region", "income", "age", "dept", "a", "b"}));
  const VarSpec& pct = Dict("$pct");
  EXPECT_EQ(pct.GetType(), kVarBuiltin);
  EXPECT_EQ(pct.ObsIndex(), 4u);
  EXPECT_EQ(pct.Label().str(), "百分比");
  EXPECT_EQ(pct.GetFormat(), (VarFormat{8, VarFormat::kPercent, 2}));
  EXPECT_EQ(data.GetPercentStacked(), 0);
  EXPECT_EQ(data.GetColorCluster(), 1);
}

TEST_F(CreateDataTest, SetVariableMovesBetweenRolesAndAnEmptyNameClears) {
  data.SetVariable(Dict("region"), kAttrX1);
  data.SetVariable(Dict("income"), kAttrY);
  // Assigning a variable already in X1 to another role empties X1, and FindVariable still reaches
  // it in its new role.
  data.SetVariable(*data.GetVariable(kAttrX1), kAttrColor);  // region moves from X1 to colour
  EXPECT_EQ(data.GetVariable(kAttrX1), nullptr);
  EXPECT_EQ(data.GetVariable(kAttrColor)->Name().str(), "region");
  EXPECT_EQ(data.FindVariable("region"), data.GetVariable(kAttrColor))
      << "not back in the source list";

  // A variable pushed out of a role goes to the end of the source list. Clearing a role with an
  // empty spec sends its occupant there too.
  data.SetVariable(Dict("age"), kAttrY);  // income is displaced back to the source list
  EXPECT_EQ(Names(data.GetVariableIterator()).back(), "income");
  data.SetVariable(VarSpec(), kAttrY);
  EXPECT_EQ(data.GetVariable(kAttrY), nullptr);
  EXPECT_EQ(Names(data.GetVariableIterator()).back(), "age");

  dict.SetReserved({"dept"});
  data.Refresh();
  // Once the dictionary marks "dept" reserved and the data is refreshed, assigning it to a role
  // has no effect.
  data.SetVariable(Var("dept", kVarCategorical, 3), kAttrX2);
  EXPECT_EQ(data.GetVariable(kAttrX2), nullptr) << "reserved variables take no role";
}

TEST_F(CreateDataTest, SwapWithAnEmptySideLeavesTheFirstEmpty) {
  data.SetVariable(Dict("region"), kAttrX1);
  // The swap reports success even though X2 was empty, and X1 ends up empty.
  EXPECT_EQ(data.SwapVariables(kAttrX1, kAttrX2), 1);
  EXPECT_EQ(data.GetVariable(kAttrX1), nullptr);
  EXPECT_EQ(data.GetVariable(kAttrX2)->Name().str(), "region");
}

TEST_F(CreateDataTest, ListRolesKeepOrderAndReturnToTheSourceList) {
  data.AddVariable(Dict("region"), kAttrPanel);
  data.AddVariable(Dict("dept"), kAttrPanel);
  EXPECT_EQ(Names(data.GetVariableIterator(kAttrPanel)),
            (std::vector<std::string>{"region", "dept"}));
  EXPECT_EQ(data.FindVariable("region"), data.GetVariableIterator(kAttrPanel).Next());
  // Removal matches "REGION" against "region", so names are compared without regard to case here.
  data.RemoveVariable(Var("REGION", kVarCategorical, 0), kAttrPanel);
  EXPECT_EQ(Names(data.GetVariableIterator(kAttrPanel)), std::vector<std::string>{"dept"});
  data.RemoveAllVariables(kAttrPanel);
  EXPECT_TRUE(Names(data.GetVariableIterator(kAttrPanel)).empty());
  EXPECT_EQ(Names(data.GetVariableIterator()).size(), 8u) << "both are back in the source list";
}

TEST_F(CreateDataTest, CombineSyntax) {
  std::string none;
  data.AppendCombineSyntax(none);
  // With no combined sets the syntax is a single space.
  EXPECT_EQ(none, " ");

  TCoListV<VarSpec> vars;
  vars.Append(Var("a"));
  vars.Append(Var("b"));
  TCoListV<PString> labels;
  labels.Append(PString());
  labels.Append(PString());
  data.AddCombinedVariables(
      VarSpec(PString("grp"), kVarCategorical, PString(), VarSpec::kNoIndex, 0),
      VarSpec(PString("resp"), kVarScale, PString(), VarSpec::kNoIndex, 0), vars, labels, -1, -1);
  std::string one;
  data.AppendCombineSyntax(one);
  // Empty labels leave the double spaces where a quoted label would stand (compare the labelled
  // output further down).
  EXPECT_EQ(one,
            " /COMBINE  GROUP=VAR(grp) TYPE=CATEGORICAL  RESPONSE=VAR(resp) TYPE=SCALE  VAR(a)  "
            "VAR(b)  ");
  // Only the set's group and response names count as combined, not its components.
  EXPECT_EQ(data.IsCombinedVariable(Var("resp")), 1);
  EXPECT_EQ(data.IsCombinedVariable(Var("a")), 0);
}

TEST_F(CreateDataTest, CombinedSetsWithLabelsAndTheirReplacement) {
  Combine();
  std::string s;
  data.AppendCombineSyntax(s);
  EXPECT_EQ(s,
            " /COMBINE  GROUP=VAR(value_set1) TYPE=SCALE '值' RESPONSE=VAR(category_set1) "
            "TYPE=CATEGORICAL '类别' VAR(a) 'a' VAR(b) 'B' ");
  VarSpec group, response;
  TCoListV<VarSpec> vars;
  TCoListV<PString> labels;
  ASSERT_EQ(data.GetCombinedVariables(Var("category_set1"), group, response, vars, labels), 1);
  // The response takes the format of the first component, "a" (percent, 1 decimal).
  EXPECT_EQ(response.GetFormat(), (VarFormat{8, VarFormat::kPercent, 1}))
      << "format of the first component";
  data.SetVariableType("value_set1", kVarCategorical);
  ASSERT_EQ(data.GetCombinedVariables(Var("value_set1"), group, response, vars, labels), 1);
  EXPECT_EQ(group.GetType(), kVarCategorical);

  // Re-adding under the same names replaces the set and overwrites its records.
  vars.RemoveAll();
  vars.Append(*dict.GetVariable(5));
  labels.RemoveAll();
  labels.Append(PString("only b"));
  data.AddCombinedVariables(
      VarSpec(PString("value_set1"), kVarScale, PString("新值"), VarSpec::kNoIndex, 0), response,
      vars, labels, -1, -1);
  // Re-adding with the same group name replaces the set instead of adding a second one, and takes
  // the new label.
  EXPECT_EQ(data.combinedSets().Count(), 1u);
  EXPECT_EQ(data.FindVariable("value_set1")->Label().str(), "新值");

  // Removing by the group name drops the set and both of its variables from the lists.
  data.RemoveCombinedVariables(Var("value_set1"), 0);
  EXPECT_EQ(data.combinedSets().Count(), 0u);
  EXPECT_EQ(data.FindVariable("value_set1"), nullptr);
  EXPECT_EQ(data.FindVariable("category_set1"), nullptr);
}

// CRLF and LF both become a backslash-n escape. Text containing a single quote is wrapped in
// double quotes, and empty text appends nothing.
TEST(SyntaxText, LineBreaksBecomeBackslashN) {
  constexpr struct {
    const char* text;
    const char* written;
  } kCases[] = {
      {"Line 1\r\nLine 2", "'Line 1\\nLine 2'"}, {"a\nb", "'a\\nb'"}, {"\r\n\r\n", "'\\n\\n'"},
      {"O'Brien\r\n", "\"O'Brien\\n\""},         {"图表", "'图表'"},  {"", ""},
  };
  for (const auto& c : kCases) {
    std::string s = "x";
    AppendSyntaxText(s, c.text);
    EXPECT_EQ(s, std::string("x") + c.written) << c.text;
  }
}

TEST_F(CreateDataTest, SaveWritesTheStoredEncodings) {
  data.SetVariable(Dict("region"), kAttrX1);
  data.SetVariable(Dict("$count"), kAttrY);
  data.AddVariable(Dict("dept"), kAttrPanel);
  data.AddVariable(Dict("income"), kAttrPanel);
  data.AddVariable(Dict("age"), kAttrSummary);
  data.RemoveAllVariables(kAttrSummary);
  data.SetCoordinateSystem(7);
  data.SaveToRegistry();
  const std::string key = data.registryKey()->Path();
  // Each role is stored under its own number. Categorical names carry a D, scale names a C and
  // built-ins a B. In this list-role value every entry is followed by ";", while the single roles
  // X1 and Y are written without one.
  EXPECT_EQ(Settings().Find(key, "5")->stringValue, "Ddept;Cincome;;");
  EXPECT_EQ(Settings().Find(key, "0")->stringValue, "Dregion");
  EXPECT_EQ(Settings().Find(key, "3")->stringValue, "B$count");
  EXPECT_EQ(Settings().Find(key, "4"), nullptr) << "an empty list role writes nothing";
  // "Unused" holds what is left in the source list. "age" is at its end because RemoveAllVariables
  // returned it there.
  EXPECT_EQ(Settings().Find(key, "Unused")->stringValue, "B$pct;Ca;Cb;Cage;");
  EXPECT_EQ(Settings().Find(key, "Combined")->stringValue, "00;");
  EXPECT_EQ(Settings().Find(key, "CSys")->longValue, 7);
  EXPECT_EQ(Settings().Find(key, "DataLoadTime")->stringValue, "100");
}

TEST_F(CreateDataTest, SaveAndLoadRoundTrip) {
  data.SetVariable(Dict("region"), kAttrX1);
  data.SetVariableType("age", kVarCategorical);
  data.SetVariable(Dict("age"), kAttrColor);
  data.AddVariable(Dict("dept"), kAttrPanel);
  Combine();
  data.SetVariable(*data.FindVariable("value_set1"), kAttrY);
  data.SetEffect(1);
  data.SaveToRegistry();
  EXPECT_EQ(Settings().Find(data.registryKey()->Path(), "Combined")->stringValue,
            "01;01;C010;value_set103;值01;D013;category_set106;类别02;01;C01;a01;a01;C01;b01;B");

  CtCreateData again(kAttrY, &dict, 6);
  again.SetRegistryKey("kestwin\\Dialogs\\IGRAPHBar\\Variables");
  again.LoadFromRegistry();
  EXPECT_EQ(Names(again.GetVariableIterator()), Names(data.GetVariableIterator()));
  EXPECT_EQ(again.GetVariable(kAttrX1)->Name().str(), "region");
  EXPECT_EQ(again.GetVariable(kAttrColor)->GetType(), kVarCategorical)
      << "the chosen type survives";
  EXPECT_EQ(again.GetVariable(kAttrY)->Name().str(), "value_set1");
  EXPECT_EQ(Names(again.GetVariableIterator(kAttrPanel)), std::vector<std::string>{"dept"});
  EXPECT_EQ(again.GetEffect(), 1);
  std::string a, b;
  data.AppendCombineSyntax(a);
  again.AppendCombineSyntax(b);
  EXPECT_EQ(a, b);
  // The reloaded state is fresh because the stored time stamps match the current ones.
  EXPECT_EQ(again.IsSavedStateStale(), 0);
}

TEST_F(CreateDataTest, ADefinitionOfAnotherDataStateIsNotRestored) {
  data.SetVariable(Dict("region"), kAttrX1);
  data.SaveToRegistry();
  // Changing the load time makes the saved definition stale, so the next load ignores it and
  // rebuilds from the dictionary.
  RegString(KestRegRef("kestwin"), "DataLoadTime", "") = "101";
  EXPECT_EQ(data.IsSavedStateStale(), 1);
  CtCreateData again(kAttrY, &dict, 6);
  again.SetRegistryKey("kestwin\\Dialogs\\IGRAPHBar\\Variables");
  again.LoadFromRegistry();
  EXPECT_EQ(again.GetVariable(kAttrX1), nullptr);
  EXPECT_EQ(Names(again.GetVariableIterator()).size(), 8u) << "rebuilt from the dictionary";
  // Without a registry key there is nothing to compare, so the state counts as stale.
  CtCreateData keyless(kAttrY, &dict, 0);
  EXPECT_EQ(keyless.IsSavedStateStale(), 1);
}

TEST_F(CreateDataTest, RefreshKeepsChosenTypesAndDropsWhatVanished) {
  data.SetVariableType("income", kVarCategorical);
  data.SetVariable(Dict("income"), kAttrX1);
  Combine();
  auto vars = SampleVariables();
  vars[1].label = "Yearly income";             // relabelled
  vars.erase(vars.begin() + 4);                // "a" vanishes, and with it the combined set
  vars.push_back({"new", kVarScale, "", {}});  // appears at the end of the source list
  ASSERT_TRUE(dict.Assign(vars));
  // Refresh keeps the type chosen for income but takes its new label from the dictionary. It drops
  // the combined set whose component "a" vanished and appends "new" at the end.
  data.Refresh();
  const VarSpec* income = data.GetVariable(kAttrX1);
  ASSERT_NE(income, nullptr);
  EXPECT_EQ(income->Label().str(), "Yearly income");
  EXPECT_EQ(income->GetType(), kVarCategorical);
  EXPECT_EQ(data.FindVariable("a"), nullptr);
  EXPECT_EQ(data.FindVariable("value_set1"), nullptr);
  EXPECT_EQ(data.combinedSets().Count(), 0u);
  EXPECT_EQ(Names(data.GetVariableIterator()),
            (std::vector<std::string>{"$count", "$pct", "region", "age", "dept", "b", "new"}));
  // The data asked the dictionary to refresh exactly once.
  EXPECT_EQ(dict.RefreshCount(), 1);
}

TEST_F(CreateDataTest, RefreshKeepsACombinedSetWhoseComponentsRemain) {
  Combine();
  data.Refresh();
  EXPECT_EQ(data.combinedSets().Count(), 1u);
  EXPECT_NE(data.FindVariable("value_set1"), nullptr);
}

TEST_F(CreateDataTest, SortedVariablesByNameCaseSensitive) {
  data.SetVariable(Dict("region"), kAttrX1);
  std::vector<std::string> names;
  // With 0 the sorted list leaves out the built-ins but still includes "region" although it sits
  // in X1. With 1 all eight source entries are counted.
  for (VarSpec* v : *data.GetSortedVariables(0)) names.push_back(v->Name().str());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "age", "b", "dept", "income", "region"}));
  EXPECT_EQ(data.GetSortedVariables(1)->Count(), 8u);
}

TEST(Attributes, RoleLabels) {
  constexpr struct {
    int role;
    const char* label;
  } kCases[] = {
      {kAttrNone, "源列表"},       {kAttrX1, "X1 轴"},           {kAttrY, "Y 轴"},
      {kAttrPanel, "面板分割"},    {kAttrFilter, "过滤"},        {13, "源列表"},
      {kAttrPointLabel, "源列表"}, {kAttrCaseLabel, "个案标签"}, {kAttrPanelScale, "源列表"}};
  // Roles without a label of their own, such as 13, point label and panel scale, fall back to the
  // source list label.
  for (const auto& c : kCases) {
    EXPECT_EQ(LoadStrById(AttributeLabelId(static_cast<CtChartAttribute>(c.role))), c.label)
        << c.role;
  }
}

TEST_F(CreateDataTest, BuiltinsByName) {
  // The lookup ignores case but needs the "$" prefix.
  auto count = data.GetNamedBuiltin("$COUNT");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Name().str(), "$count");
  EXPECT_EQ(data.GetNamedBuiltin("count"), nullptr);
  VarList list;
  CtGraphData::GetBuiltins(7, list);
  EXPECT_EQ(Names(VarIterator(&list)), (std::vector<std::string>{"$count", "$pct", "$case"}));
}

// Stored values are outside input: whatever is damaged is skipped and the rest restored.
TEST_F(CreateDataTest, DamagedStoredValuesRestoreWhatIsIntact) {
  const std::string key = "kestwin\\Dialogs\\IGRAPHBar\\Variables";
  const std::string valid =
      "01;01;C010;value_set103;值01;D013;category_set106;类别02;01;C01;a01;a01;C01;b01;B";
  constexpr struct {
    const char* unused;
    const char* combined;
    const char* x1;
    const char* panel;
  } kCases[] = {
      {"Dregion;Cincome", "", "Dage", "Ddept;"},           // last entry without its ";"
      {"Dregion;;;C;X;Cnosuch;Cincome;", "", "", ""},      // empty, short and unknown entries
      {"Dregion;Cincome;", "099999999;01;C", "Cage", ""},  // a huge count with nothing behind it
      {"Dregion;Cincome;", "01;01;C0999999;x", "", ""},    // a length beyond the value
      {"Dregion;Cincome;", "01;1;C", "", ""},              // no leading 0
      {"Dregion;Cincome;", "01;01;C04;abc", "", ""},       // cut inside a name
      {"Dregion;Cincome;", "01;01;C010;value_set103;值", "Cvalue_set1", ""},  // cut set
      {"Dregion;Cincome;", "0x;", "", ""},
      {"\xff\xfe;Dregion;Cincome;", "", "", "Dnosuch;Ddept;;;"},
  };
  for (const auto& c : kCases) {
    Settings().DeleteAllValues(key);
    CtCreateData stored(kAttrY, &dict, 6);
    stored.SetRegistryKey(key.c_str());
    // Saving first writes matching time stamps, so the damaged values below are read instead of
    // being discarded as stale.
    stored.SaveToRegistry();  // time stamps of the current data
    Settings().SetString(key, "Unused", c.unused);
    Settings().SetString(key, "Combined", c.combined);
    if (*c.x1) Settings().SetString(key, "0", c.x1);
    if (*c.panel) Settings().SetString(key, "5", c.panel);
    CtCreateData loaded(kAttrY, &dict, 6);
    loaded.SetRegistryKey(key.c_str());
    loaded.LoadFromRegistry();
    ASSERT_NE(loaded.FindVariable("region"), nullptr) << c.unused << " / " << c.combined;
    EXPECT_NE(loaded.FindVariable("income"), nullptr) << c.unused;
    EXPECT_EQ(loaded.FindVariable("nosuch"), nullptr);
    // In every case the intact source entries are restored, unknown names are skipped, and no
    // combined set survives the damage.
    EXPECT_EQ(loaded.combinedSets().Count(), 0u) << c.combined;
  }
  EXPECT_EQ(CtCreateData::DecodeCombined(valid).size(), 1u);
  // Every strict prefix of the valid encoding, including the empty one, decodes to no set at all.
  for (std::size_t cut = 0; cut < valid.size(); ++cut) {
    EXPECT_EQ(CtCreateData::DecodeCombined(valid.substr(0, cut)).size(), 0u) << cut;
  }
}

}  // namespace
}  // namespace kestgagv

namespace kestgagv {
namespace {

// Random inserts and removals against a plain map: every name found while indexed, none after.
TEST(SourceIndexTest, FindsEveryIndexedNameThroughInsertsAndRemovals) {
  VarList list;
  SourceIndex index;
  std::map<std::string, VarList::iterator> expected;
  std::mt19937 rng(7);
  // 20000 steps over 3000 possible names make repeats common, so both removals and duplicate
  // inserts are exercised.
  for (int step = 0; step < 20000; ++step) {
    const std::string name = "v" + std::to_string(rng() % 3000);
    if (expected.count(name) == 0) {
      list.Append(std::make_unique<VarSpec>(PString(name), kVarScale, PString(), 0, 0));
      ASSERT_TRUE(index.insert(std::prev(list.end())));
      expected[name] = std::prev(list.end());
    } else if (rng() % 2 == 0) {
      // The index holds list iterators, so the name is removed from it while its list node still
      // exists.
      index.erase(name);
      list.Erase(expected[name]);
      expected.erase(name);
    } else {
      ASSERT_FALSE(index.insert(expected[name])) << "indexed twice: " << name;
    }
    // A full comparison every 1000 steps checks that each expected name resolves through its
    // stored iterator to a spec of that name.
    if (step % 1000 == 0) {
      for (const auto& [n, node] : expected) {
        const SourceIndex::Node* found = index.find(n);
        ASSERT_NE(found, nullptr) << n;
        EXPECT_EQ((**found)->Name().str(), n);
      }
      EXPECT_EQ(index.size(), expected.size());
    }
  }
  // The final sweep over all 3000 possible names also checks that removed names are no longer
  // found.
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "v" + std::to_string(i);
    EXPECT_EQ(index.find(name) != nullptr, expected.count(name) == 1) << name;
  }
}

}  // namespace
}  // namespace kestgagv
