/*
 * Tests a two-page chart-creation sheet made of a test assign page and a titles page, hosted by a
 * checked host that records the syntax handed over, how it was handed, and the end and destroy
 * codes. Each test opens the dialog through the fixture, drives its controls and buttons with a
 * driver, then checks the command text, the settings kept under a key built from IGRAPH and the
 * dialog's name, the prompts the responder recorded and the help requests. The page's Reset and
 * Sync keep the check box and the stored Valid value in step, and Validate refuses OK while the
 * box is cleared.
 */
#include "sheet/create_dialog.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "host/dictionary.h"
#include "host/procedure.h"
#include "host/strings.h"
#include "platform/driver.h"
#include "resources/pages.h"
#include "sheet/titles_page.h"

namespace kestgagv {
namespace {

using testing::HostTest;

// Control 10 is the only control of the page, the box that Reset, Sync and Validate read and
// write; the tests address it through the driver by its caption.
constexpr ui::ControlTemplate kAssignControls[] = {
    {10, ui::ControlKind::kCheckBox, "有效(&V)", 0, {7, 7, 100, 10}},
};
// GetTemplateId below reports 4711, not this 4001, and 4711 is the context id the help test
// expects for this page.
constexpr ui::PageTemplate kAssignPage{4001, "变量", 200, 120, kAssignControls};

// A first page that opens the command and refuses OK while its box is cleared.
class TestAssignPage : public CtCreatePage {
 public:
  TestAssignPage() : CtCreatePage(&kAssignPage) {}
  // The base initialisation runs first so the controls exist before Reset writes the stored value
  // into the box.
  bool OnInitDialog() override {
    CtCreatePage::OnInitDialog();
    Reset();
    return true;
  }
  // Counts each call so the reset test can tell whether a reset reached the page; Valid defaults
  // to 1, and the IsInitialised guard lets Reset run on a page whose controls are not built.
  void Reset() override {
    ++resets;
    GetRegLong("Valid", &valid, 1);
    if (IsInitialised()) Control<ui::Button>(10)->SetCheck(valid);
  }
  // The box is read only when the controls exist, but valid is stored on every call, so a page
  // never shown writes back what it loaded.
  void Sync() override {
    if (IsInitialised()) valid = Control<ui::Button>(10)->GetCheck();
    SetRegLong("Valid", valid);
  }
  // Returning 0 refuses OK; before that a warning from string resources 129 and 128 is shown,
  // which the refusing test finds as the one recorded prompt.
  int Validate() override {
    Sync();
    if (valid) return 1;
    ui::MessageBox(this, LoadStr(129), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  }
  // AppendSyntaxText puts resource 300 in single quotes after /VIEWNAME=; the titles page's parts
  // land between this head and AppendElementSyntax's tail, as the titles test's expected text
  // shows.
  int AppendSyntax(std::string& s) override {
    Sync();
    s += "IGRAPH /VIEWNAME=";
    AppendSyntaxText(s, LoadStr(300));
    return 1;
  }
  // This tail comes last, and the closing point the tests expect follows it.
  int AppendElementSyntax(std::string& s) override {
    s += " /BAR(MEAN) KEY=ON";
    return 1;
  }
  // Counted so the dictionary test can see the broadcast reach this page exactly once.
  void RefreshVariables() override { ++refreshes; }
  unsigned GetTemplateId() override { return 4711; }
  long valid = 1;
  int resets = 0, refreshes = 0;
};

class TestDialog : public CtCreateDialog {
 public:
  // The name given here becomes part of the settings key, as the key test shows.
  TestDialog(CtCreateData* data, const char* name) : CtCreateDialog(200, data, name) {}
  // AddPage takes the unique_ptr and returns a plain pointer, kept here so tests can reach each
  // page directly.
  void AddPages() override {
    assign = AddPage(std::make_unique<TestAssignPage>());
    titles = AddPage(std::make_unique<CtCreateTitlesPage>());
  }
  void OnDictionaryChanged() override { assign->RefreshVariables(); }
  TestAssignPage* assign = nullptr;
  CtCreateTitlesPage* titles = nullptr;
};

class CreateDialogTest : public HostTest {
 protected:
  // Members are built in declaration order, so dict exists before data is given its address;
  // region is its one variable, categorical.
  CreateDialogTest() : dict({{"region", kVarCategorical, "", {}}}), data(kAttrY, &dict, 7) {}
  // Create must return 1; a test that needs the dialog gone puts the returned pointer in an inner
  // scope.
  std::unique_ptr<TestDialog> Open(const char* name = "Test") {
    auto dialog = std::make_unique<TestDialog>(&data, name);
    EXPECT_EQ(dialog->Create(nullptr, &host), 1);
    return dialog;
  }
  MemoryDictionary dict;
  CtCreateData data;
  kestgagv::testing::CheckedHost host;
};

// OK ends the dialog with 1 and destroys it with 0; the dialog is gone before the host is
// replaced, and Paste must then hand the very same text.
TEST_F(CreateDialogTest, OkAndPasteHandTheSameTextEndingInAPoint) {
  {
    auto dialog = Open();
    EXPECT_EQ(host.title, "创建条形图");
    ui::Driver driver(*dialog);
    ASSERT_TRUE(driver.Press(ui::kIdButtonOk));
    EXPECT_EQ(host.handed, RecordingProcedureDialog::Handed::kRun);
    EXPECT_EQ(host.endCodes, std::vector<int>{1});
    EXPECT_EQ(host.destroyedCodes, std::vector<int>{0});
    EXPECT_FALSE(dialog->IsOpen());
  }
  // Copied out because replacing host below drops the recorded syntax.
  const std::string ran = host.syntax;
  EXPECT_EQ(ran, "IGRAPH /VIEWNAME='条形图' /BAR(MEAN) KEY=ON.");
  host = kestgagv::testing::CheckedHost();
  auto dialog = Open();
  ui::Driver driver(*dialog);
  ASSERT_TRUE(driver.Press(kIdPaste));
  EXPECT_EQ(host.handed, RecordingProcedureDialog::Handed::kPaste);
  EXPECT_EQ(host.syntax, ran);
}

// With the box cleared and the titles page in front, the assign page's Validate refuses: nothing
// is handed, the dialog stays open, the refusing page comes to the front and one prompt is
// recorded.
TEST_F(CreateDialogTest, ARefusingPageHandsNothingAndComesToTheFront) {
  auto dialog = Open();
  ui::Driver driver(*dialog);
  ASSERT_TRUE(driver.Set("有效", "off"));
  ASSERT_TRUE(driver.ActivatePage("标题"));
  ASSERT_TRUE(driver.Press(ui::kIdButtonOk));
  EXPECT_EQ(host.handCount, 0);
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->GetActivePage(), dialog->assign);
  ASSERT_EQ(responder().records().size(), 1u);
  EXPECT_EQ(responder().records()[0].prompt.caption, "无法创建图表");
}

// A gap of 2 dialog units lies before, between and after the buttons, so six gaps and five widths
// share the client width; with a 400-pixel client and a 4-pixel gap each button is (400 - 24) / 5
// = 75 pixels wide, and button i starts i * 79 pixels after the first.
TEST_F(CreateDialogTest, ButtonRowHasFiveEqualButtonsInOrder) {
  auto dialog = Open();
  const int ids[] = {ui::kIdButtonOk, kIdPaste, kIdReset, ui::kIdButtonCancel, ui::kIdButtonHelp};
  const ui::Rect first = dialog->GetButton(ids[0])->rect();
  const int gap = ui::DialogUnitsToPixelsX(2);
  EXPECT_EQ(first.left, gap);
  EXPECT_EQ(first.Width(), (dialog->clientRect().Width() - 6 * gap) / 5);
  EXPECT_EQ(first.Height(), ui::DialogUnitsToPixelsY(14));
  for (int i = 1; i < 5; ++i) {
    const ui::Rect r = dialog->GetButton(ids[i])->rect();
    EXPECT_EQ(r.left, first.left + i * (first.Width() + gap));
    EXPECT_EQ(r.top, first.top);
  }
  EXPECT_EQ(dialog->GetButton(kIdPaste)->text(), "粘贴(&P)");
  EXPECT_EQ(dialog->GetButton(kIdReset)->text(), "重置(&R)");
}

TEST_F(CreateDialogTest, ResetAsksFirstAndCancelChangesNothing) {
  auto dialog = Open();
  ui::Driver driver(*dialog);
  ASSERT_TRUE(driver.Set("有效", "off"));
  // Sync stores Valid as 0 and SaveToRegistry stores region as X1, so both keys hold values before
  // Reset is pressed.
  dialog->assign->Sync();
  data.PopulateFromDictionary();
  data.SetVariable(*data.FindVariable("region"), kAttrX1);
  data.SaveToRegistry();
  const int resets = dialog->assign->resets;
  // The answer is queued before the press that raises the confirmation.
  driver.Answer("Cancel");
  ASSERT_TRUE(driver.Press(kIdReset));
  const auto& box = responder().records().back();
  EXPECT_EQ(box.prompt.caption, "确认重置");
  EXPECT_EQ(box.prompt.icon, ui::Icon::kWarning);
  EXPECT_EQ(dialog->assign->resets, resets);
  EXPECT_NE(Settings().Find("Dialogs\\IGRAPHTest", "Valid"), nullptr);
  EXPECT_NE(data.GetVariable(kAttrX1), nullptr);

  // Confirming calls Reset once more, empties the dialog key and its Variables subkey, drops the
  // assignment and puts the box back to 1.
  driver.Answer("OK");
  ASSERT_TRUE(driver.Press(kIdReset));
  EXPECT_EQ(dialog->assign->resets, resets + 1);
  EXPECT_EQ(Settings().NumValues("Dialogs\\IGRAPHTest"), 0u);
  EXPECT_EQ(Settings().NumValues("Dialogs\\IGRAPHTest\\Variables"), 0u);
  EXPECT_EQ(data.GetVariable(kAttrX1), nullptr);
  EXPECT_EQ(dialog->assign->Control<ui::Button>(10)->GetCheck(), 1) << "back to its default";
}

// The key is Dialogs\IGRAPH followed directly by the name, and a dialog with no data and no name
// has no key at all.
TEST_F(CreateDialogTest, KeysJoinTheNameWithoutASeparator) {
  TestDialog pie(&data, "Simple Pie");
  EXPECT_EQ(pie.dialogKey()->Path(), "Dialogs\\IGRAPHSimple Pie");
  EXPECT_EQ(data.registryKey()->Path(), "Dialogs\\IGRAPHSimple Pie\\Variables");
  TestDialog longer(&data, "Simple Pie2");
  RegLong(*pie.dialogKey(), "Valid", 0) = 0;
  EXPECT_EQ(long(RegLong(*longer.dialogKey(), "Valid", 1)), 1) << "a prefix gives an unrelated key";
  TestDialog unnamed(nullptr, nullptr);
  EXPECT_EQ(unnamed.dialogKey(), nullptr);
}

// With DisplayHelpIDs set, Help first shows a prompt naming the context id and the file, which is
// the Directory value joined with the help file name and a >Sub suffix, then asks the help
// service.
TEST_F(CreateDialogTest, HelpShowsTheDiagnosticFirstWhenAsked) {
  RegString(KestRegRef("kestwin"), "Directory", "") = "C:\\kest";
  RegLong(KestRegRef("kestwin"), "DisplayHelpIDs", 0) = 1;
  auto dialog = Open();
  ui::Driver driver(*dialog);
  ASSERT_TRUE(driver.Press(ui::kIdButtonHelp));
  ASSERT_EQ(responder().records().size(), 1u);
  EXPECT_EQ(responder().records()[0].prompt.text,
            "Asking WinHelpfor context id 4711 from help file 'C:\\kest\\kestnewg.hlp>Sub'.");
  auto& help = static_cast<RecordingHelpService&>(HostServices::Current().help());
  ASSERT_EQ(help.requests.size(), 1u);
  EXPECT_EQ(help.requests[0].path, "C:\\kest\\kestnewg.hlp>Sub");
  EXPECT_EQ(help.requests[0].command, 1);
  EXPECT_EQ(help.requests[0].id, 4711);
  EXPECT_EQ(help.requests[0].id2, 4711);
  EXPECT_EQ(help.requests[0].flags, 109);
  // After page 2 is activated, the help id follows the active page and is expected to be the
  // titles template's.
  ASSERT_TRUE(driver.ActivatePage(2));
  ASSERT_TRUE(driver.Press(ui::kIdButtonHelp));
  EXPECT_EQ(help.requests[1].id, res::kTemplateTitles);
}

// closed is constructed but never created; the open dialog's page still sees exactly one refresh.
TEST_F(CreateDialogTest, DictionaryChangesReachTheAssignPage) {
  auto dialog = Open();
  TestDialog closed(&data, "Other");
  ui::Desktop::Current().Broadcast(ui::RegisterWindowMessage("KestDictionaryFlux"));
  EXPECT_EQ(dialog->assign->refreshes, 1);
}

// After Cancel the dialog ends with 0, hands nothing, and its OK button can no longer be pressed.
TEST_F(CreateDialogTest, CancelEndsWithZero) {
  auto dialog = Open();
  ui::Driver driver(*dialog);
  ASSERT_TRUE(driver.Press(ui::kIdButtonCancel));
  EXPECT_EQ(host.endCodes, std::vector<int>{0});
  EXPECT_EQ(host.handCount, 0);
  EXPECT_FALSE(driver.Press(ui::kIdButtonOk));
}

// In the expected text the title's line break is written as a backslash and n inside single
// quotes, while the caption, which holds a single quote, is wrapped in double quotes.
TEST_F(CreateDialogTest, TitlesAreRememberedAndWrittenAsQuotedText) {
  {
    auto dialog = Open();
    ui::Driver driver(*dialog);
    ASSERT_TRUE(driver.ActivatePage("标题"));
    ASSERT_TRUE(driver.Set("图表标题", "Sales\n2005"));
    ASSERT_TRUE(driver.Set("题注", "O'Brien"));
    ASSERT_TRUE(driver.Press(ui::kIdButtonOk));
    EXPECT_EQ(
        host.syntax,
        "IGRAPH /VIEWNAME='条形图' /TITLE='Sales\\n2005' /CAPTION=\"O'Brien\" /BAR(MEAN) KEY=ON.");
  }
  // The page is never shown this time: its remembered texts still reach the command.
  auto dialog = Open();
  EXPECT_FALSE(dialog->titles->IsCreated());
  ui::Driver driver(*dialog);
  ASSERT_TRUE(driver.Press(ui::kIdButtonOk));
  EXPECT_NE(host.syntax.find(" /TITLE='Sales\\n2005' /CAPTION="), std::string::npos);
}

// A 256-character text is reported as not taken, yet the subtitle ends up holding its first 255
// characters.
TEST_F(CreateDialogTest, TitleEditsTakeAtMost255Characters) {
  auto dialog = Open();
  ui::Driver driver(*dialog);
  ASSERT_TRUE(driver.ActivatePage("标题"));
  const std::string full(255, 'x');
  EXPECT_TRUE(driver.Set("图表标题", full));
  EXPECT_FALSE(driver.Set("图表子标题", full + "y"));
  EXPECT_EQ(dialog->titles->Control<ui::Edit>(res::kIdcSubtitle)->text(), full);
}

}  // namespace
}  // namespace kestgagv
