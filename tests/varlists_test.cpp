/*
 * Drives the variable lists and drop targets of a chart page through a scripted driver. Variables
 * are dragged between the source list, single targets, list targets and the axis group, and each
 * test checks the prompts that refuse, convert or combine them, and the syntax each target then
 * gives. Other tests cover context menus, list sorting, the display mode that is kept per thread
 * and in the registry, and the axis layouts. The fixture fills CtCreateData from a five-variable
 * dictionary before the sheet is built, and that sheet's page creates a zone over each
 * placeholder. Replies are queued with Answer before the action that raises the prompt, and the
 * responder records every prompt.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/create_data.h"
#include "fixture.h"
#include "host/strings.h"
#include "platform/driver.h"
#include "resources/pages.h"
#include "varlists/axis_group.h"
#include "varlists/combine.h"
#include "varlists/drop_zone.h"

namespace kestgagv {
namespace {

using testing::HostTest;
using ui::ControlKind;

// Each target has a placeholder (10 to 15), which gives its place and its driver name, and a
// window id (20 to 25) for the zone itself.
enum : int {
  kSourcePh = 10,
  kColorPh = 11,
  kStylePh = 12,
  kPanelPh = 13,
  kScalePh = 14,
  kBuiltinPh = 15,
  kSource = 20,
  kColor = 21,
  kStyle = 22,
  kPanel = 23,
  kScale = 24,
  kBuiltin = 25,
};

// The axis statics sit at 0,0 because the axis group places them. Statics 30 and 31 also let the
// driver reach the colour and style zones by their label text.
constexpr ui::ControlTemplate kControls[] = {
    {kSourcePh, ControlKind::kStatic, "", 0, {7, 7, 80, 150}, ui::kStyleNone, "source"},
    {res::kIdcAxisFrame, ControlKind::kStatic, "", 0, {95, 7, 200, 100}},
    {res::kIdcAxisX1, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, ui::kStyleNone, "x1"},
    {res::kIdcAxisY, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, ui::kStyleNone, "y"},
    {res::kIdcAxisX2, ControlKind::kStatic, "", 0, {0, 0, 89, 15}, ui::kStyleNone, "x2"},
    {30, ControlKind::kStatic, "颜色(&C):", 0, {95, 110, 40, 8}},
    {kColorPh, ControlKind::kStatic, "", 0, {140, 110, 89, 15}, ui::kStyleNone, "color"},
    {31, ControlKind::kStatic, "样式(&S):", 0, {95, 128, 40, 8}},
    {kStylePh, ControlKind::kStatic, "", 0, {140, 128, 89, 15}, ui::kStyleNone, "style"},
    {kPanelPh, ControlKind::kStatic, "", 0, {95, 146, 89, 40}, ui::kStyleNone, "panel"},
    {kScalePh, ControlKind::kStatic, "", 0, {95, 190, 89, 15}, ui::kStyleNone, "scaleonly"},
    {kBuiltinPh, ControlKind::kStatic, "", 0, {95, 210, 89, 15}, ui::kStyleNone, "builtinonly"},
};
constexpr ui::PageTemplate kPage{4100, "变量", 300, 230, kControls};

// A small assign page: the zones of the lists and targets, the axis group, and what notified.
class ZonePage : public ui::PropertyPage {
 public:
  ZonePage(KestUIDragDropHandler* handler, CtCreateData* data)
      : PropertyPage(&kPage), handler_(handler), data_(data), axes(0) {}
  bool OnInitDialog() override {
    // Each zone gets the shared handler and data and is created over its placeholder.
    auto make = [&](CtChartAttribute role, VarType type, int placeholder, int id) {
      auto zone = std::make_unique<CtDropZone>(role, placeholder, handler_, data_, type, 0);
      zone->CreateAt(this, id, this, placeholder);
      return zone;
    };
    source = make(kAttrNone, kVarAny, kSourcePh, kSource);
    color = make(kAttrColor, kVarAny, kColorPh, kColor);
    style = make(kAttrStyle, kVarCategorical, kStylePh, kStyle);
    panel = make(kAttrPanel, kVarAny, kPanelPh, kPanel);
    scaleOnly = make(static_cast<CtChartAttribute>(20), kVarScale, kScalePh, kScale);
    builtinOnly = make(static_cast<CtChartAttribute>(21), kVarBuiltin, kBuiltinPh, kBuiltin);
    // A mask decides which built-ins a target takes. Mask 0 lets the scale-only target take none,
    // and mask 4 lets the colour target take $pct but not $count.
    scaleOnly->SetBuiltinMask(0);
    color->SetBuiltinMask(4);
    // The axis zones share the source list, so a variable they give up returns to it.
    axes.Reload(this, res::kIdcAxisFrame, handler_, data_, source->GetListBox(), 0);
    // Zones are populated only after all of them exist.
    for (CtDropZone* z : {source.get(), color.get(), style.get(), panel.get(), scaleOnly.get(),
                          builtinOnly.get()}) {
      z->Populate(data_);
    }
    return true;
  }
  // Codes are kept in order. The combine test expects the combined-set change before the drop.
  void OnControlNotify(ui::Window&, int code) override { notified.push_back(code); }

  KestUIDragDropHandler* handler_;
  CtCreateData* data_;
  std::unique_ptr<CtDropZone> source, color, style, panel, scaleOnly, builtinOnly;
  CtAxisGroup axes;
  std::vector<int> notified;
};

class ZoneSheet : public ui::PropertySheet, public ui::DragDropSheet {
 public:
  explicit ZoneSheet(CtCreateData* data) : PropertySheet("目标") {
    page = static_cast<ZonePage*>(AddPage(std::make_unique<ZonePage>(&handler, data)));
  }
  // The destructor body runs before the members are destroyed, so the pages go while the handler
  // they point to still exists.
  ~ZoneSheet() override { DestroyPages(); }
  // A const method must hand out a non-const handler, hence the cast.
  KestUIDragDropHandler* dragDropHandler() const override {
    return const_cast<KestUIDragDropHandler*>(&handler);
  }
  KestUIDragDropHandler handler;
  ZonePage* page;
};

class VarListsTest : public HostTest {
 protected:
  // Members are built in declaration order: dict, then data over it, then the sheet. The comma
  // expression fills data before the sheet receives it, so the lists see all five variables when
  // Create runs.
  VarListsTest()
      : dict({{"region", kVarCategorical, "Sales region", {}},
              {"income", kVarScale, "", {}},
              {"age", kVarScale, "Age", {}},
              {"salary", kVarScale, "Annual salary", {}},
              {"dept", kVarCategorical, "", {}}}),
        data(kAttrY, &dict, 7),
        sheet((data.PopulateFromDictionary(), &data)),
        driver(sheet) {
    sheet.Create();
  }
  // Reads the zone's first item without a type clause.
  std::string Shown(CtDropZone& zone) {
    std::string out;
    zone.GetSyntax(0, out, 0);
    return out;
  }
  const ui::PromptRecord& LastBox() { return responder().records().back(); }

  MemoryDictionary dict;
  CtCreateData data;
  ZoneSheet sheet;
  ui::Driver driver;
};

TEST_F(VarListsTest, ConversionPromptDecidesADropOfTheOtherType) {
  ZonePage& page = *sheet.page;
  // "取消" declines the conversion, so the target, the list and region's type stay as they were.
  driver.Answer("取消");
  ASSERT_TRUE(driver.Drag({"region"}, "scaleonly"));
  EXPECT_EQ(LastBox().prompt.caption, "无法放置变量");
  EXPECT_EQ(LastBox().prompt.text, KestLoadString(119, {std::string_view("region")}));
  EXPECT_EQ(LastBox().prompt.buttons, (std::vector<std::string>{"转换", "取消"}));
  EXPECT_EQ(page.scaleOnly->GetVariableCount(), 0);
  EXPECT_EQ(data.FindVariable("region")->GetType(), kVarCategorical);

  // With "转换", region is converted to scale and moved off the source list.
  driver.Answer("转换");
  ASSERT_TRUE(driver.Drag({"region"}, "scaleonly"));
  EXPECT_EQ(Shown(*page.scaleOnly), "VAR(region)");
  EXPECT_EQ(data.GetVariable(static_cast<CtChartAttribute>(20))->GetType(), kVarScale);
  EXPECT_EQ(page.source->GetListBox()->FindName("region"), -1) << "it left the source list";
}

TEST_F(VarListsTest, BuiltinRules) {
  constexpr struct {
    const char* target;
    const char* name;
    const char* fromTarget;
    int textId;
  } kCases[] = {
      {"color", "$count", nullptr, 187},      // mask 4 lacks the flag of "$count"
      {"scaleonly", "$count", nullptr, 122},  // typed target with mask 0
      {"builtinonly", "income", nullptr, 118},
      {"color", "$count", "y", 198},  // dragged there from another target
  };
  // Each refusal shows exactly one information prompt. Text 187 takes the variable's name; the
  // other texts are fixed strings.
  for (const auto& c : kCases) {
    // The last case first puts $count on Y, so the refusal comes from a drop between targets and
    // uses its own text.
    if (c.fromTarget) {
      ASSERT_TRUE(driver.Drag({c.name}, c.fromTarget)) << driver.error();
    }
    responder().ClearRecords();
    ASSERT_TRUE(driver.Drag({c.name}, c.target)) << driver.error();
    ASSERT_EQ(responder().records().size(), 1u) << c.target;
    const auto& box = responder().records()[0].prompt;
    EXPECT_EQ(box.caption, "无法放置变量");
    EXPECT_EQ(box.icon, ui::Icon::kInformation);
    const std::string expected =
        c.textId == 187 ? KestLoadString(187, {std::string_view(c.name)}) : LoadStrById(c.textId);
    EXPECT_EQ(box.text, expected) << c.target;
    // Read gives "[]" for an empty target.
    EXPECT_EQ(driver.Read(c.target).value_or("?"), "[]") << "a refusal changes nothing";
  }
  ASSERT_TRUE(driver.Drag({"$pct"}, "color"));
  EXPECT_EQ(Shown(*sheet.page->color), "$pct") << "mask 4 takes $pct";
  ASSERT_TRUE(driver.Drag({"$count"}, "builtinonly"));
}

TEST_F(VarListsTest, DroppingWhatATargetShowsChangesNothing) {
  // After income goes to colour and back to Y, colour is empty and Y still shows it.
  ASSERT_TRUE(driver.Drag({"income"}, "y"));
  ASSERT_TRUE(driver.Drag({"income"}, "color"));
  ASSERT_TRUE(driver.Drag({"income"}, "y")) << "from the colour target back";
  EXPECT_EQ(sheet.page->color->GetVariableCount(), 0);
  EXPECT_EQ(data.GetVariable(kAttrY)->Name().str(), "income");
  responder().ClearRecords();
  ui::DragInfo info{sheet.page->source->GetListBox(), true, ui::MouseButton::kLeft};
  // The name differs from the shown one only in letter case, yet counts as the same variable: no
  // prompt appears and nothing changes.
  sheet.page->axes.GetZone(kAttrY)->GetTextWindow()->ApplySingleDropObject({"INCOME", "", 0}, info);
  EXPECT_TRUE(responder().records().empty());
  EXPECT_EQ(data.GetVariable(kAttrY)->Name().str(), "income");
}

TEST_F(VarListsTest, SeveralVariablesOnOneTargetMakeACombinedSet) {
  // "值" labels the group and "类别" the response. order lists the old row numbers in their new
  // places, and label1 relabels the row that was first. The rows start as age, salary, income, so
  // 3,1,2 gives income, age, salary, and "Inc" lands on age.
  driver.Answer("OK", {{"值", "amount"}, {"类别", "group"}, {"order", "3,1,2"}, {"label1", "Inc"}});
  ASSERT_TRUE(driver.Drag({"income", "age", "salary"}, "y"));
  const auto& box = LastBox().prompt;
  EXPECT_EQ(box.caption, "指定标签");
  // Rows in list order (age, salary, income), labelled by variable label, else by name.
  EXPECT_EQ(box.fields.at("label2"), "Annual salary");
  EXPECT_EQ(box.fields.at("label3"), "income");
  // Y shows the new group value_set1, and its response category_set1 joins the source list.
  EXPECT_EQ(Shown(*sheet.page->axes.GetZone(kAttrY)), "VAR(value_set1)");
  EXPECT_NE(sheet.page->source->GetListBox()->FindName("category_set1"), -1);
  EXPECT_EQ(sheet.page->notified, (std::vector<int>{kNotifyCombinedChanged, ui::kNotifyDropped}));
  std::string s;
  data.AppendCombineSyntax(s);
  EXPECT_EQ(
      s,
      " /COMBINE  GROUP=VAR(value_set1) TYPE=SCALE 'amount' RESPONSE=VAR(category_set1) "
      "TYPE=CATEGORICAL 'group' VAR(income) 'income' VAR(age) 'Inc' VAR(salary) 'Annual salary' ");

  // Several variables on a single axis target are refused with a warning, built-ins included, and
  // the target stays empty.
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{"region", "age"}, std::vector<std::string>{"$count", "age"}}) {
    responder().ClearRecords();
    ASSERT_TRUE(driver.Drag(names, "x1"));
    ASSERT_EQ(responder().records().size(), 1u);
    EXPECT_EQ(LastBox().prompt.text, "一次只能拖放一个变量。");
    EXPECT_EQ(LastBox().prompt.icon, ui::Icon::kWarning);
    EXPECT_EQ(sheet.page->axes.GetZone(kAttrX1)->GetVariableCount(), 0);
  }
}

TEST_F(VarListsTest, TheLabelsDialogShowsTwoColumnsOffersHelpAndReorders) {
  // Help records one request and the dialog returns. The second answer turns age, salary into
  // salary, age and labels row 2, salary, as Wage. The group and response labels, left unset, stay
  // "值" and "类别".
  driver.Answer("帮助");
  driver.Answer("确定", {{"order", "2,1"}, {"label2", "Wage"}});
  ASSERT_TRUE(driver.Drag({"age", "salary"}, "y"));
  auto& help = static_cast<RecordingHelpService&>(HostServices::Current().help());
  ASSERT_EQ(help.requests.size(), 1u) << "help keeps the dialog open";
  EXPECT_EQ(help.requests[0].id, res::kTemplateCombineLabels);
  const auto& records = responder().records();
  ASSERT_EQ(records.size(), 2u);
  const ui::Prompt& box = records.back().prompt;
  EXPECT_EQ(box.buttons, (std::vector<std::string>{"确定", "取消", "帮助"}));
  EXPECT_EQ(box.picture, 273) << "scale values";
  ASSERT_TRUE(box.table.has_value());
  EXPECT_EQ(box.table->columns, (std::vector<std::string>{"图表中的标签", "变量标签"}));
  // Both columns start out as the variable labels.
  EXPECT_EQ(box.table->rows, (std::vector<std::vector<std::string>>{
                                 {"Age", "Age"}, {"Annual salary", "Annual salary"}}));
  std::string s;
  data.AppendCombineSyntax(s);
  EXPECT_EQ(s,
            " /COMBINE  GROUP=VAR(value_set1) TYPE=SCALE '值' RESPONSE=VAR(category_set1) "
            "TYPE=CATEGORICAL '类别' VAR(salary) 'Wage' VAR(age) 'Age' ");
  // Cancel, by either name, changes nothing.
  for (const char* cancel : {"Cancel", "取消"}) {
    driver.Answer(cancel, {{"order", "2,1"}});
    // The Y target's menu reopens the dialog, and the order given with the cancel is not applied.
    ASSERT_TRUE(driver.ContextMenu("y", {}, "编辑组合集合"));
    std::string again;
    data.AppendCombineSyntax(again);
    EXPECT_EQ(again, s) << cancel;
  }
}

TEST_F(VarListsTest, CombineFromTheSourceListPicksFreeNames) {
  // value_set1 and value_set2 are taken, so the group becomes value_set3. No category set exists
  // yet, so the response takes category_set1. Reloading the targets makes the lists show the added
  // variables.
  data.AddSourceVariable(VarSpec(PString("value_set1"), kVarScale, PString(), 9, 0));
  data.AddSourceVariable(VarSpec(PString("value_set2"), kVarScale, PString(), 10, 0));
  sheet.handler.ReinitializeDropTargets();
  driver.Answer("OK");
  driver.Answer("OK");
  ASSERT_TRUE(driver.ContextMenu("source", {"region", "age"}, "组合"));
  // The second prompt asks to combine the categorical and scale variables as scale, and the queued
  // OK agrees.
  EXPECT_EQ(responder().records()[1].prompt.text,
            "对分类变量和刻度变量进行了组合。\n要将它们组合成刻度变量吗？");
  const auto* set = data.combinedSets().begin()->get();
  EXPECT_EQ(set->group.Name().str(), "value_set3");
  EXPECT_EQ(set->group.GetType(), kVarScale) << "mixed types combine as scale";
  EXPECT_EQ(set->response.Name().str(), "category_set1");
  std::vector<std::string> labels;
  for (const PString& l : set->labels) labels.push_back(l.str());
  EXPECT_EQ(labels, (std::vector<std::string>{"Age", "Sales region"})) << "in list order";
  CtVariableDragDropListBox* list = sheet.page->source->GetListBox();
  EXPECT_NE(list->FindName("category_set1"), -1);
  EXPECT_NE(list->FindName("region"), -1) << "components stay in the list";

  // Deleting asks, then takes both variables away.
  driver.Answer("OK");
  ASSERT_TRUE(driver.ContextMenu("source", {"value_set3"}, "删除组合集合"));
  EXPECT_EQ(LastBox().prompt.text, "是否删除 值 和 类别？");
  EXPECT_EQ(list->FindName("value_set3"), -1);
  EXPECT_EQ(list->FindName("category_set1"), -1);
  EXPECT_EQ(data.combinedSets().Count(), 0u);
}

TEST_F(VarListsTest, ZoneSyntaxWithAndWithoutTheTypeClause) {
  ASSERT_TRUE(driver.Drag({"region"}, "x1"));
  ASSERT_TRUE(driver.Drag({"dept"}, "样式"));
  ASSERT_TRUE(driver.Drag({"income"}, "颜色"));
  ASSERT_TRUE(driver.Drag({"$count"}, "y"));
  constexpr struct {
    CtChartAttribute role;
    int withType;
    const char* text;
    VarType type;
  } kCases[] = {
      {kAttrX1, 1, "VAR(region) TYPE = CATEGORICAL", kVarCategorical},
      {kAttrColor, 1, "VAR(income) TYPE = SCALE", kVarScale},
      {kAttrColor, 0, "VAR(income)", kVarScale},
      {kAttrStyle, 1, "VAR(dept)", kVarCategorical},
      {kAttrY, 1, "$count", kVarBuiltin},
      {kAttrX2, 1, "", kVarAny},
  };
  ZonePage& page = *sheet.page;
  for (const auto& c : kCases) {
    CtDropZone* zone = c.role == kAttrColor   ? page.color.get()
                       : c.role == kAttrStyle ? page.style.get()
                                              : page.axes.GetZone(c.role);
    // out starts as "x", so the checks show that GetSyntax writes over it. GetSyntax returns the
    // variable's type. withType 1 adds TYPE only on untyped targets, so the typed style target
    // gives none, and a built-in gives its bare name.
    std::string out = "x";
    if (zone == nullptr) {
      EXPECT_EQ(c.role, kAttrX2) << "no X2 target in two dimensions";
      continue;
    }
    EXPECT_EQ(zone->GetSyntax(0, out, c.withType), c.type);
    EXPECT_EQ(out, c.text);
  }
}

TEST_F(VarListsTest, ListTargetsRefuseBuiltinsAndAskForConversions) {
  // The panel is a list target. It refuses a built-in, but with "转换" it takes dept and age,
  // converting age to categorical.
  ASSERT_TRUE(driver.Drag({"$count"}, "panel"));
  EXPECT_EQ(LastBox().prompt.text, "无法在此处放置内置变量。");
  driver.Answer("转换");
  ASSERT_TRUE(driver.Drag({"dept", "age"}, "panel"));
  EXPECT_EQ(LastBox().prompt.text, LoadStr(145));
  std::string a, b;
  sheet.page->panel->GetSyntax(0, a, 1);
  sheet.page->panel->GetSyntax(1, b, 1);
  // Items come out in list order, age before dept.
  EXPECT_EQ(a + " " + b, "VAR(age) VAR(dept)") << "list items carry no type clause";
  EXPECT_EQ(data.FindVariable("age")->GetType(), kVarCategorical);
  // And back: the source list takes everything, built-ins included.
  ASSERT_TRUE(driver.Drag({"age"}, "source"));
  ASSERT_TRUE(driver.Drag({"$count"}, "y"));
  // Dropping $count from Y onto the source list empties Y, and the panel keeps dept.
  ASSERT_TRUE(driver.Drag({"$count"}, "source"));
  EXPECT_EQ(data.GetVariable(kAttrY), nullptr);
  EXPECT_EQ(sheet.page->panel->GetVariableCount(), 1);
}

TEST_F(VarListsTest, RightDragPivotExchangesTwoTargets) {
  ASSERT_TRUE(driver.Drag({"region"}, "x1"));
  ASSERT_TRUE(driver.Drag({"income"}, "y"));
  // "枢轴表" on the right-drag menu exchanges the two targets' variables.
  ASSERT_TRUE(driver.RightDrag({"region"}, "y", "枢轴表"));
  EXPECT_EQ(data.GetVariable(kAttrY)->Name().str(), "region");
  EXPECT_EQ(data.GetVariable(kAttrX1)->Name().str(), "income");
  ASSERT_TRUE(driver.RightDrag({"age"}, "x1", "枢轴表")) << "from the list: the old one goes back";
  EXPECT_EQ(data.GetVariable(kAttrX1)->Name().str(), "age");
  EXPECT_NE(sheet.page->source->GetListBox()->FindName("income"), -1);
  // Cancelling the menu drops nothing.
  ASSERT_TRUE(driver.RightDrag({"dept"}, "颜色", "取消"));
  EXPECT_EQ(sheet.page->color->GetVariableCount(), 0);
  EXPECT_FALSE(driver.RightDrag({"dept"}, "颜色", "枢轴表")) << "an empty target offers move only";
}

TEST_F(VarListsTest, TargetContextMenuConvertsOrBeeps) {
  ASSERT_TRUE(driver.Drag({"income"}, "颜色"));
  // The menu converts the colour target's variable to categorical and notifies kNotifyConverted.
  ASSERT_TRUE(driver.ContextMenu("颜色", {}, "类别"));
  EXPECT_EQ(data.FindVariable("income")->GetType(), kVarCategorical);
  EXPECT_EQ(sheet.page->notified.back(), kNotifyConverted);
  // An item that cannot apply fails and beeps once.
  const int beeps = ui::Desktop::Current().beepCount();
  EXPECT_FALSE(driver.ContextMenu("样式", {}, "刻度")) << "nothing to convert on a typed target";
  EXPECT_EQ(ui::Desktop::Current().beepCount(), beeps + 1);
}

TEST_F(VarListsTest, LabelsSortingAndTheSharedDisplayMode) {
  // zeta is added and the lists reload. Built-ins come first, and the rest sort by their shown
  // text.
  data.AddSourceVariable(VarSpec(PString("zeta"), kVarScale, PString(), 9, 0));
  sheet.handler.ReinitializeDropTargets();
  auto* list = sheet.page->source->GetListBox();
  std::vector<std::string> texts;
  for (int i = 0; i < list->GetCount(); ++i) texts.push_back(list->GetText(i));
  // A variable without a label shows its bare name, sorted by it among the labels.
  EXPECT_EQ(texts, (std::vector<std::string>{"个案 [$case]", "百分比 [$pct]", "计数 [$count]",
                                             "Age [age]", "Annual salary [salary]", "dept",
                                             "income", "Sales region [region]", "zeta"}));
  // File order puts region, the dictionary's first variable, after the three built-ins. Type order
  // puts scale variables before categorical ones.
  ASSERT_TRUE(driver.ContextMenu("source", {}, "按文件顺序排序"));
  EXPECT_EQ(list->GetText(3), "Sales region [region]");
  ASSERT_TRUE(driver.ContextMenu("source", {}, "按类型排序"));
  EXPECT_EQ(list->GetText(3), "Age [age]");
  EXPECT_EQ(list->GetText(7), "dept") << "scale before categorical";
  // Showing names writes mode 0, and order 2 from the type sort, to the registry, and applies to
  // every list.
  ASSERT_TRUE(driver.ContextMenu("source", {}, "显示变量名"));
  EXPECT_EQ(RegString(KestRegRef("kestwin"), "IGraphVarlistMode", "").Get(), "0");
  EXPECT_EQ(RegString(KestRegRef("kestwin"), "IGraphListOrder", "").Get(), "2");
  ASSERT_TRUE(driver.Drag({"dept"}, "panel"));
  EXPECT_EQ(sheet.page->panel->GetListBox()->GetText(0), "dept") << "every list shows names";
  // The next list reads the remembered mode.
  CtVariableDragDropListBox other(nullptr, nullptr, 1, &data, 0, kAttrNone, true);
  EXPECT_EQ(CtVariableDragDropListBox::ShowLabels(), 0);
  EXPECT_EQ(other.sortOrder(), 2);
  other.SetShowLabels(1);
}

TEST_F(VarListsTest, TheDisplayModeItemsSetTheirModeFromEitherState) {
  const struct {
    int before;
    const char* item;
    int after;
  } kCases[] = {
      {1, "显示变量标签", 1}, {0, "显示变量标签", 1}, {1, "显示变量名", 0}, {0, "显示变量名", 0}};
  // Each item sets its own mode whatever held before, writes it to the registry, and index 3 shows
  // age with or without its label.
  for (const auto& c : kCases) {
    sheet.page->source->GetListBox()->SetShowLabels(c.before);
    ASSERT_TRUE(driver.ContextMenu("source", {}, c.item));
    EXPECT_EQ(CtVariableDragDropListBox::ShowLabels(), c.after) << c.before << " " << c.item;
    EXPECT_EQ(RegString(KestRegRef("kestwin"), "IGraphVarlistMode", "").Get(),
              std::to_string(c.after));
    EXPECT_EQ(sheet.page->source->GetListBox()->GetText(3), c.after ? "Age [age]" : "age");
  }
}

TEST_F(VarListsTest, EachThreadKeepsItsOwnDisplayMode) {
  // The web host runs sheets on threads of their own, each with its own settings: a person who
  // shows names in one sheet changes no other sheet's lists.
  sheet.page->source->GetListBox()->SetShowLabels(1);
  // The thread sets mode 0 under its own desktop and services, and the main thread's mode stays 1.
  std::thread other([] {
    ui::ScopedDesktop desktop;
    ScopedHostServices services;
    CtVariableDragDropListBox list(nullptr, nullptr, 1, nullptr, 0, kAttrNone, true);
    list.SetShowLabels(0);
    EXPECT_EQ(CtVariableDragDropListBox::ShowLabels(), 0);
  });
  other.join();
  EXPECT_EQ(CtVariableDragDropListBox::ShowLabels(), 1);
  EXPECT_EQ(sheet.page->source->GetListBox()->GetText(3), "Age [age]");
  ASSERT_TRUE(driver.Drag({"age"}, "y")) << "the list's order still finds its items";
}

TEST_F(VarListsTest, AxisLayoutsMoveCreateAndEmptyTargets) {
  ZonePage& page = *sheet.page;
  ASSERT_TRUE(driver.Drag({"region"}, "x1"));
  ASSERT_TRUE(driver.Drag({"income"}, "y"));
  // In the horizontal layout Y takes X1's vertical place, and X1 keeps region.
  const ui::Rect x1Vertical = page.axes.GetZone(kAttrX1)->GetWindow()->rect();
  page.axes.Layout(kCoordHorizontal, &page, res::kIdcAxisFrame, &sheet.handler, &data,
                   page.source->GetListBox(), 0);
  EXPECT_EQ(page.axes.GetZone(kAttrY)->GetWindow()->rect(), x1Vertical) << "X1 and Y swap places";
  EXPECT_EQ(Shown(*page.axes.GetZone(kAttrX1)), "VAR(region)");

  // Three dimensions use picture 214 and add an X2 target.
  page.axes.Layout(kCoordThree, &page, res::kIdcAxisFrame, &sheet.handler, &data,
                   page.source->GetListBox(), 0);
  EXPECT_EQ(page.axes.pictureId(), 214);
  ASSERT_NE(page.axes.GetZone(kAttrX2), nullptr);
  ASSERT_TRUE(driver.Drag({"dept"}, "x2"));
  EXPECT_EQ(data.GetVariable(kAttrX2)->Name().str(), "dept");

  // The coordinate value 5 is unknown, so the layout stays as it was.
  page.axes.Layout(5, &page, res::kIdcAxisFrame, &sheet.handler, &data, page.source->GetListBox(),
                   0);
  EXPECT_EQ(page.axes.coordinate(), kCoordThree) << "an unknown coordinate changes nothing";
  EXPECT_NE(page.axes.GetZone(kAttrX2), nullptr);

  // A last argument of 1 gives picture 2021 with no X2 target. X2's variable leaves the data and
  // returns to the source list, while Y keeps income.
  page.axes.Layout(kCoordThree, &page, res::kIdcAxisFrame, &sheet.handler, &data,
                   page.source->GetListBox(), 1);
  EXPECT_EQ(page.axes.pictureId(), 2021);
  EXPECT_EQ(page.axes.GetZone(kAttrX2), nullptr);
  EXPECT_EQ(data.GetVariable(kAttrX2), nullptr);
  EXPECT_NE(page.source->GetListBox()->FindName("dept"), -1);
  EXPECT_EQ(Shown(*page.axes.GetZone(kAttrY)), "VAR(income)");

  // Geometry: 89 x 15 units centred on the table's point inside the centred picture.
  page.axes.Layout(kCoordVertical, &page, res::kIdcAxisFrame, &sheet.handler, &data,
                   page.source->GetListBox(), 0);
  const ui::Rect frame = page.GetDlgItem(res::kIdcAxisFrame)->rect();
  const ui::Rect pic = page.axes.pictureRect();
  // The picture is 150 wide and centred in the frame. Y is centred on the point 47 by 20 units
  // from the picture's corner.
  EXPECT_EQ(pic.left, frame.left + (frame.Width() - 150) / 2);
  const ui::Rect y = page.axes.GetZone(kAttrY)->GetWindow()->rect();
  EXPECT_EQ(y.Width(), ui::DialogUnitsToPixelsX(89));
  EXPECT_EQ(y.left, pic.left + ui::DialogUnitsToPixelsX(47) - y.Width() / 2);
  EXPECT_EQ(y.top, pic.top + ui::DialogUnitsToPixelsY(20) - y.Height() / 2);
  // Store writes the group's coordinate system back to the data.
  page.axes.Store(&data);
  EXPECT_EQ(data.GetCoordinateSystem(), kCoordVertical);
}

// A date is a scale variable, marked apart from the numbers in the lists.
TEST(VarListMarks, DatesAreMarkedApartFromNumbers) {
  const struct {
    VarType type;
    std::uint8_t code;
    const char* mark;
  } kCases[] = {
      {kVarScale, VarFormat::kNumeric, "S"},    {kVarScale, VarFormat::kDate, "D"},
      {kVarScale, VarFormat::kDateTime, "D"},   {kVarScale, VarFormat::kTime, "D"},
      {kVarCategorical, VarFormat::kDate, "C"}, {kVarBuiltin, VarFormat::kNumeric, "B"},
  };
  // For scale variables the mark follows the format, and each date format gives D. A categorical
  // variable keeps C whatever its format.
  for (const auto& c : kCases) {
    VarSpec v(PString("v"), c.type, PString(""), 0, 0);
    v.SetFormat(VarFormat{10, c.code, 0});
    EXPECT_STREQ(ItemMark(v), c.mark) << int(c.code);
  }
}

}  // namespace
}  // namespace kestgagv
