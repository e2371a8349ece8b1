/*
 * Exercises the syntax checker and reader used on generated chart commands. CheckCommand accepts
 * IGRAPH and MAPS commands of the shapes the dialogs write. For broken text it returns ok false, a
 * line and a column pointing at the faulty character, and a message. ReadCommand parses a checked
 * command into subcommands whose items are words, variables, commas and nested parenthesised
 * groups. The last test drives a bar chart dialog with hostile titles through a host that checks
 * every command it gets.
 */
#include "syntaxcheck/command_check.h"

#include <gtest/gtest.h>

#include "charts/bar/bar_dialog.h"
#include "fixture.h"
#include "platform/driver.h"
#include "syntaxcheck/command_reader.h"

namespace kestgagv {
namespace {

TEST(CommandCheck, AcceptsWhatTheDialogsWrite) {
  for (const char* good : {
           "IGRAPH /VIEWNAME='条形图' /X1 = VAR(region) TYPE = CATEGORICAL /Y = $count "
           "/COORDINATE = VERTICAL  /X1LENGTH=3.0 /CHARTLOOK='NONE' /CATORDER VAR(region) "
           "(ASCENDING VALUES OMITEMPTY) /BAR(MEAN) KEY=ON SHAPE = RECTANGLE BASELINE = AUTO.",
           "IGRAPH /TITLE='It''s \"x\"\\n2005' /CAPTION=\"O'Brien\" /Histogram CUM  SHAPE = "
           "HISTOGRAM.\n",
           "MAPS  /GVAR = VAR(state) /GSET = 'Europe' LAYER='Default' /SHOWLABEL = NO /TITLE = "
           "(Default) MAX = 100 /BARMAP= VAR(sales) VAR(x.y_1) SUM=MEAN INDSCALE=NO.",
           "MAPS /THEME='映射条形图' /GEOGRAPHICVAR1 = VAR(收入) TYPE = CATEGORICAL /BARHEIGHT0 = "
           "VAR(sales) /BARHEIGHT12 = VAR(@cost) /BAR(SUM) KEY=ON.",
       }) {
    const CommandCheck c = CheckCommand(good);
    // The column and message are printed only when a command is rejected, so a failure shows where
    // the checker stopped.
    EXPECT_TRUE(c.ok) << good << "\ncolumn " << c.column << ": " << c.what;
  }
}

TEST(CommandCheck, RejectsBrokenCommandsAtTheirFault) {
  const struct {
    const char* text;
    std::size_t line, column;
    const char* what;
  } kCases[] = {
      {"", 1, 1, "no command"},
      {"GRAPH /X1 = VAR(a).", 1, 1, "starts with IGRAPH or MAPS"},
      {"IGRAPHS /X1 = VAR(a).", 1, 1, "starts with IGRAPH or MAPS"},
      {"IGRAPH /X1 = VAR(a)", 1, 20, "does not end in"},
      {"IGRAPH /X1 = VAR(a)..", 1, 21, "ends in \"..\""},
      {"IGRAPH /X1 = VAR(a). IGRAPH /X1 = VAR(b).", 1, 20, "before its end"},
      {"IGRAPH /TITLE='open.", 1, 15, "opened with ' is not closed"},
      {"IGRAPH /TITLE=\"it''s.", 1, 15, "opened with \" is not closed"},
      {"IGRAPH /TITLE='a''.", 1, 15, "not closed"},
      {"IGRAPH /TITLE='a\nb'.", 1, 17, "line break inside a quoted string"},
      {"IGRAPH /X1 = VAR(a)\n /Y = VAR(b).", 1, 20, "line break inside the command"},
      {"IGRAPH /BAR(MEAN KEY=ON.", 1, 12, "never closed"},
      {"IGRAPH /BAR(MEAN)) KEY=ON.", 1, 18, "closes no parenthesis"},
      {"IGRAPH /X1 = VAR(a)b) TYPE = SCALE.", 1, 21, "closes no parenthesis"},
      {"IGRAPH /Y = VAR(x y).", 1, 17, "holds only letters"},
      {"IGRAPH /Y = VAR($count).", 1, 17, "built-in"},
      {"IGRAPH /Y = VAR(by).", 1, 17, "reserved word"},
      {"IGRAPH /Y = VAR().", 1, 17, "may not be empty"},
      {"IGRAPH /GVAR = VAR(state).", 1, 9, "\"GVAR\" is no subcommand of IGRAPH"},
      {"MAPS  /X1 = VAR(state).", 1, 8, "\"X1\" is no subcommand of MAPS"},
      {"MAPS /BARHEIGHTX = VAR(a).", 1, 7, "no subcommand"},
      {"IGRAPH / = 1.", 1, 8, "not followed by a subcommand"},
  };
  // Columns are 1-based and point at the faulty character itself. For example, in "IGRAPH
  // /BAR(MEAN KEY=ON." the unclosed "(" is character 12. "IGRAPH /X1 = VAR(a)" has 19 characters,
  // so a missing terminator is reported at column 20, one past the end.
  for (const auto& c : kCases) {
    const CommandCheck r = CheckCommand(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.line, c.line) << c.text;
    EXPECT_EQ(r.column, c.column) << c.text << ": " << r.what;
    // Messages are matched by substring, so the checker may add context such as the quote kind or
    // subcommand name.
    EXPECT_NE(r.what.find(c.what), std::string::npos) << c.text << ": " << r.what;
  }
}

TEST(CommandReader, GivesTheCommandAsATree) {
  const Command c = ReadCommand(
      "IGRAPH /VIEWNAME='It''s' /X1 = VAR(region) TYPE = CATEGORICAL /COLOR = VAR(g.2) TYPE = "
      "CATEGORICAL CLUSTER /CATORDER VAR(region) (DESCENDING PTILE(25) VAR(income) SHOWEMPTY) "
      "/PIE  KEY = ON(NIN(1,5.5)) START 90 /ERRORBAR KEY ON  SD(2.5) .");
  ASSERT_TRUE(c.check.ok) << c.check.what;
  EXPECT_EQ(c.kind, Command::Kind::kGraph);
  ASSERT_EQ(c.subcommands.size(), 6u);
  EXPECT_EQ(c.subcommands[0].keyword, "VIEWNAME");
  // The doubled quote inside the quoted view name is read back as a single quote.
  EXPECT_EQ(c.subcommands[0].items[1].text, "It's");
  // The lowercase "x1" still finds the X1 subcommand, and HasWord below finds "cluster" against
  // CLUSTER.
  const Subcommand* x1 = c.Find("x1");
  ASSERT_NE(x1, nullptr);
  EXPECT_TRUE(x1->items[1].IsVar());
  EXPECT_EQ(x1->items[1].text, "region");
  EXPECT_TRUE(ValueOf(x1->items, "TYPE")->IsWord("CATEGORICAL"));
  EXPECT_TRUE(HasWord(c.Find("COLOR")->items, "cluster"));
  EXPECT_EQ(c.Find("COLOR")->items[1].text, "g.2");
  // Groups nest, and know whether they stand against the word before them.
  const CommandItems& order = c.Find("CATORDER")->items;
  // VAR(region) is a single variable item, so the parenthesised group is the second item. It is
  // not attached because a space separates it from the item before it.
  ASSERT_EQ(order.size(), 2u);
  const CommandItems& inner = order[1].items;
  EXPECT_FALSE(order[1].attached);
  EXPECT_TRUE(inner[1].IsWord("PTILE"));
  // PTILE(25) has no space before its parenthesis, so its group is attached. VAR(income) again
  // collapses to one item whose text is the bare name.
  EXPECT_TRUE(inner[2].IsGroup() && inner[2].attached);
  EXPECT_EQ(inner[3].text, "income");
  const CommandItem* on = ValueOf(c.Find("PIE")->items, "KEY");
  ASSERT_NE(on, nullptr);
  EXPECT_TRUE(on->IsWord("ON"));
  const CommandItems& pie = c.Find("PIE")->items;
  // The PIE items are KEY, "=", ON and the attached group NIN(...). That group holds NIN and
  // another group whose items are 1, a comma and 5.5.
  const CommandItem& sum = pie[3];
  ASSERT_TRUE(sum.IsGroup() && sum.attached);
  const CommandItems& args = sum.items[1].items;
  ASSERT_EQ(args.size(), 3u);
  double v = 0;
  EXPECT_TRUE(args[2].Number(&v));
  EXPECT_EQ(v, 5.5);
  EXPECT_EQ(args[1].kind, CommandItem::Kind::kComma);
  EXPECT_EQ(c.FindAll("ERRORBAR").size(), 1u);
  // BARHEIGHT followed by digits is a MAPS subcommand, while BARHEIGHTX is rejected in the
  // broken-command cases.
  EXPECT_TRUE(ReadCommand("MAPS  /GVAR = VAR(state) /BARHEIGHT3 = VAR(a).").check.ok);
  EXPECT_EQ(ReadCommand("MAPS  /GVAR = VAR(state).").kind, Command::Kind::kMap);
}

// Free text with both quote kinds and line breaks must never break the command around it.
class FreeTextTest : public testing::ScratchHostTest {
 protected:
  FreeTextTest() : ScratchHostTest("freetext") {}
};

TEST_F(FreeTextTest, TitlesWithQuotesAndLineBreaksStayInsideTheirStrings) {
  MemoryDictionary dict({{"region", kVarCategorical, "", {8, VarFormat::kNumeric, 0}},
                         {"income", kVarScale, "", {8, VarFormat::kNumeric, 2}}});
  // Each title holds a quote of either kind, a line break, or a period or closing parenthesis.
  // Written raw, any of these would end or unbalance the command.
  for (const char* title : {"It's \"ours\"\r\nsecond line", "'", "\"", "a.\nb)", "''\"\"\n\n"}) {
    CtCreateData data(kAttrY, &dict, 7);
    CtBarChartCreateDialog dialog(&data, CtBarChartCreateDialog::kBar);
    kestgagv::testing::CheckedHost host;  // checks every command it receives
    ASSERT_EQ(dialog.Create(nullptr, &host), 1);
    ui::Driver d(dialog);
    d.Drag({"region"}, "x1");
    d.Drag({"income"}, "y");
    d.ActivatePage("标题");
    d.Set("图表标题", title);
    d.Set("图表子标题", title);
    d.Set("题注", title);
    d.Press(ui::kIdButtonOk);
    EXPECT_TRUE(d.ok()) << d.error();
    // Exactly one command must reach the checking host per OK press, so a rejected command would
    // show up here.
    EXPECT_EQ(host.handCount, 1) << title;
  }
}

}  // namespace
}  // namespace kestgagv
