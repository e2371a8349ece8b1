/*
 * Tests the toolkit the dialogs run on: sorted list boxes, property sheets and their pages' life
 * cycle, scripted message boxes and file dialogs, the named-file reader's limits, edit controls,
 * broadcast messages, drag and drop, the driver's naming of controls, and context menus. Pages are
 * built from constant templates of control ids, kinds, captions and parent groups. The fixture's
 * scripted responder answers each prompt from its queue, or with the default button when nothing
 * is queued, and it records every prompt.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "fixture.h"
#include "host/text.h"
#include "platform/desktop.h"
#include "platform/dragdrop.h"
#include "platform/driver.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/sheet.h"

namespace kestgagv::ui {
namespace {

using testing::HostTest;

// Each entry gives an id, a kind, a caption, the id of the group box holding it (0 for none), and
// four layout numbers. Two labels read 变量 in different groups, which the driver test uses for its
// GROUP/LABEL names.
constexpr ControlTemplate kFirstControls[] = {
    {10, ControlKind::kStatic, "标题(&T):", 0, {7, 7, 100, 8}},
    {11, ControlKind::kEdit, "", 0, {7, 17, 100, 30}, kStyleMultiLine},
    {20, ControlKind::kGroupBox, "分类顺序", 0, {7, 50, 100, 40}},
    {21, ControlKind::kStatic, "变量(&V):", 20, {10, 60, 40, 8}},
    {22, ControlKind::kDropDownList, "", 20, {50, 60, 50, 40}},
    {30, ControlKind::kGroupBox, "刻度范围", 0, {110, 50, 100, 40}},
    {31, ControlKind::kStatic, "变量(&A):", 30, {113, 60, 40, 8}},
    {32, ControlKind::kDropDownList, "", 30, {153, 60, 50, 40}},
    {40, ControlKind::kRadioButton, "垂直(&V)", 0, {7, 95, 50, 10}},
    {41, ControlKind::kRadioButton, "水平(&H)", 0, {60, 95, 50, 10}},
};
constexpr PageTemplate kFirstPage{500, "第一", 220, 120, kFirstControls};
constexpr ControlTemplate kSecondControls[] = {
    {10, ControlKind::kCheckBox, "显示(&S)", 0, {7, 7, 100, 10}},
};
constexpr PageTemplate kSecondPage{501, "第二", 220, 120, kSecondControls};

// A page that counts its life-cycle hooks.
class CountingPage : public PropertyPage {
 public:
  using PropertyPage::PropertyPage;
  // controlsAtInit records whether control 10 already exists when OnInitDialog runs.
  bool OnInitDialog() override {
    ++inits;
    controlsAtInit = GetDlgItem(10) != nullptr;
    return true;
  }
  bool OnSetActive() override {
    ++activations;
    return true;
  }
  int inits = 0, activations = 0;
  bool controlsAtInit = false;
};

class PlatformTest : public HostTest {};

// A sorted list orders by rank, then the sort key's bytes (a prefix first), then the text
// ignoring case, then arrival; checked against a plain sort on keys built to share long
// prefixes, end inside a chunk of eight, hold high bytes and tie.
// An item's data that tells the keys its list sorts it by.
class KeyedData : public ListItemData {
 public:
  KeyedData(std::string key, std::string then) : key_(std::move(key)), then_(std::move(then)) {}
  // The list sorts by the first key, and it uses the second key only where the first keys tie.
  SortKeys GetSortKeys() const override { return {key_, then_}; }

 private:
  std::string key_, then_;
};

TEST_F(PlatformTest, ASortedListOrdersLikeAPlainSortOfItsFields) {
  std::mt19937 rng(11);
  // A zero byte inside a key ("a" and "a\0" differ) is ordered by the key's length.
  const std::string stems[] = {std::string("a\0", 2),
                               "how satisfied are you with item ",
                               "How Satisfied",
                               "\xe5\xb9\xb4",
                               "a",
                               "ab\x01",
                               "total spending on ",
                               "TOTAL spending ON ",
                               ""};
  // A random key is a stem followed by up to 11 letters drawn from a, b, c, A, B and C, so many
  // keys share long prefixes and differ only in case.
  auto randomKey = [&] {
    std::string key = stems[rng() % std::size(stems)];
    for (int k = static_cast<int>(rng() % 12); k > 0; --k)
      key += static_cast<char>((rng() % 2 ? 'a' : 'A') + rng() % 3);
    return key;
  };
  struct Expected {
    std::uint64_t rank;
    std::string key, then, text;
    int arrival;
  };
  for (int round = 0; round < 20; ++round) {
    ListBox list(ControlKind::kListBox, nullptr, 1, true, true);
    std::vector<Expected> expected;
    // Half the rounds fill the list in one update (one sort), half item by item (each at its
    // sorted place): both must give the same order.
    const bool bulk = round % 4 < 2;
    // Rounds 0, 1, 4, 5 and so on fill the list in bulk; the others add items one at a time.
    if (bulk) list.BeginUpdate();
    const int n = 1 + static_cast<int>(rng() % 400);
    for (int i = 0; i < n; ++i) {
      const std::string key = randomKey();
      // About a third of the items get a second key, and the rest get an empty one.
      const std::string then = rng() % 3 == 0 ? randomKey() : std::string();
      // Each text is "a" or "B" followed by 0 to 2. Folding case puts "a1" before "B0", and equal
      // texts fall back to arrival order.
      const std::string text = std::string(rng() % 2 ? "B" : "a") + std::to_string(rng() % 3);
      // One item in five gets rank 0. The others get rank 1 to 3 in odd rounds and rank 7 in even
      // rounds.
      const std::uint64_t rank = rng() % 5 == 0 ? 0 : (round % 2 ? 1 + rng() % 3 : 7);
      ListBox::Item item;
      item.SetText(text);
      // data holds the arrival index, which the check below reads back.
      item.data = i;
      item.rank = rank;
      item.payload = std::make_unique<KeyedData>(key, then);
      list.AddItem(std::move(item));
      expected.push_back({rank, key, then, text, i});
    }
    if (bulk) list.EndUpdate();
    // stable_sort keeps arrival order among full ties, which is the list's last rule.
    std::stable_sort(expected.begin(), expected.end(), [](const Expected& x, const Expected& y) {
      if (x.rank != y.rank) return x.rank < y.rank;
      // ASCII letters folded, other bytes as unsigned, a prefix first.
      const std::string xk = ToLowerAscii(x.key), yk = ToLowerAscii(y.key);
      if (xk != yk) return xk < yk;
      const std::string xt = ToLowerAscii(x.then), yt = ToLowerAscii(y.then);
      if (xt != yt) return xt < yt;
      return CompareNoCase(x.text, y.text) < 0;
    });
    ASSERT_EQ(list.GetCount(), n);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(list.GetItem(i)->data, expected[i].arrival)
          << "round " << round << (bulk ? " (one sort)" : " (item by item)") << " item " << i;
    }
  }
}

// Create initializes only the first page. The second page gets no controls and no OnInitDialog
// call until it is first activated.
TEST_F(PlatformTest, PageControlsExistFromFirstActivationAndInitRunsOnce) {
  PropertySheet sheet("测试");
  auto* first =
      static_cast<CountingPage*>(sheet.AddPage(std::make_unique<CountingPage>(&kFirstPage)));
  auto* second =
      static_cast<CountingPage*>(sheet.AddPage(std::make_unique<CountingPage>(&kSecondPage)));
  ASSERT_TRUE(sheet.Create());
  EXPECT_EQ(first->inits, 1);
  EXPECT_TRUE(first->controlsAtInit);
  EXPECT_FALSE(second->IsCreated());
  EXPECT_EQ(second->GetDlgItem(10), nullptr) << "a never-shown page has no controls";
  EXPECT_EQ(second->inits, 0);

  Driver driver(sheet);
  // Page numbers here start at 1: index 1 brings the first page back and index 2 shows the second
  // again. Each page ends with two activations but only one initialization.
  ASSERT_TRUE(driver.ActivatePage("第二"));
  ASSERT_TRUE(driver.ActivatePage(1));
  ASSERT_TRUE(driver.ActivatePage(2));
  EXPECT_EQ(second->inits, 1);
  EXPECT_EQ(second->activations, 2);
  EXPECT_EQ(first->inits, 1);
  EXPECT_EQ(first->activations, 2);

  // Destroying the sheet destroys its pages' windows and removes the sheet from the desktop's open
  // sheets.
  sheet.DestroyWindow();
  EXPECT_FALSE(first->IsCreated());
  EXPECT_TRUE(Desktop::Current().openSheets().empty());
}

// The queued "Cancel" answers the first box. kMbOkCancel is recorded as the buttons OK and Cancel.
TEST_F(PlatformTest, MessageBoxesAreAnsweredFromTheQueueAndRecorded) {
  responder().Queue("Cancel");
  EXPECT_EQ(MessageBox(nullptr, "文本", "标题", kMbOkCancel | kMbIconWarning), kIdCancel);
  // Nothing queued: the default (first) button.
  EXPECT_EQ(MessageBox(nullptr, "再次", "标题", kMbYesNo), kIdYes);
  ASSERT_EQ(responder().records().size(), 2u);
  const PromptRecord& r = responder().records()[0];
  EXPECT_EQ(r.prompt.caption, "标题");
  EXPECT_EQ(r.prompt.text, "文本");
  EXPECT_EQ(r.prompt.icon, Icon::kWarning);
  EXPECT_EQ(r.prompt.buttons, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(r.answerLabel, "Cancel");
  // An answer that names no button is an error of the script, and the default is taken.
  responder().Queue("转换");
  EXPECT_EQ(MessageBox(nullptr, "t", "c", kMbOk), kIdOk);
  EXPECT_NE(responder().error().find("转换"), std::string::npos);
}

TEST_F(PlatformTest, FileOpenDialogCancelsUnlessAFileIsGiven) {
  // With nothing queued, the file dialog is cancelled. An answer queued for the 打开 dialog that
  // fills "file" returns that path.
  EXPECT_FALSE(FileOpenDialog(nullptr, "打开", "*.clo", "/tmp").has_value());
  responder().Queue(ScriptedResponder::Queued{"打开", {{"file", "/tmp/a.clo"}}});
  EXPECT_EQ(FileOpenDialog(nullptr, "打开", "*.clo", "/tmp").value_or(""), "/tmp/a.clo");
}

// Files a page names: only regular files of a bounded size, only under the folders the host
// gives (a link out of them counts where it leads); a FIFO is refused without waiting on it.
TEST(NamedFiles, OnlyRegularFilesUnderTheReadableFolders) {
  namespace fs = std::filesystem;
  // The folder name carries the process id, so two test processes on one machine use different
  // folders.
  const fs::path dir = fs::temp_directory_path() / ("kestgagv-files-" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / "points.csv") << "key,lon,lat\nA,1,2\n";
  std::ofstream(dir / "big.csv") << std::string(3000, 'x');
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // This link inside dir leads to /etc/passwd, so once folders are set it is judged by that
  // target.
  fs::create_symlink("/etc/passwd", dir / "passwd");
  std::string text, why;
  // Without folders (the command line) any regular file may be read, but never a FIFO or a
  // device.
  SetReadableFolders(std::nullopt);
  // The limit is in bytes: 1 << 20 allows up to 1 MiB.
  EXPECT_TRUE(ReadNamedFile((dir / "sub" / "points.csv").string(), 1 << 20, &text, &why)) << why;
  EXPECT_EQ(text, "key,lon,lat\nA,1,2\n");
  const struct {
    fs::path path;
    const char* why;
  } kRefused[] = {
      {dir / "fifo", "is not a regular file (a pipe or a device)"},
      {"/dev/zero", "is not a regular file (a pipe or a device)"},
      {dir / "big.csv", "is larger than 0 MB"},
      {dir / "nosuch.csv", "cannot be read (No such file or directory)"},
  };
  // Every case uses a 2000-byte limit, which turns away the 3000-byte file. The reason gives the
  // limit in whole megabytes, so 2000 bytes reads as 0 MB.
  for (const auto& r : kRefused) {
    EXPECT_FALSE(ReadNamedFile(r.path.string(), 2000, &text, &why)) << r.path;
    EXPECT_EQ(why, r.why) << r.path;
  }
  // With folders (the browser): what lies outside them is refused by name alone.
  SetReadableFolders(std::vector<std::string>{dir.string() + "/"});
  EXPECT_TRUE(ReadNamedFile((dir / "sub" / "points.csv").string(), 1 << 20, &text, &why)) << why;
  // Each path lies outside the folder: one directly, one through the link, one as a device, and
  // one by climbing out with "..".
  for (const fs::path& outside : {fs::path("/etc/passwd"), dir / "passwd", fs::path("/dev/zero"),
                                  dir / "sub" / ".." / ".." / "x"}) {
    EXPECT_FALSE(ReadNamedFile(outside.string(), 1 << 20, &text, &why)) << outside;
    EXPECT_EQ(why, "is not under the folders this server may read: " + dir.string()) << outside;
  }
  // A list to choose from offers only what may be read.
  EXPECT_TRUE(MayRead((dir / "sub" / "points.csv").string()));
  EXPECT_FALSE(MayRead((dir / "passwd").string()));
  EXPECT_FALSE(MayRead("/etc/passwd"));
  // An empty list, unlike nullopt, lets no file be read.
  SetReadableFolders(std::vector<std::string>{});
  EXPECT_FALSE(ReadNamedFile((dir / "sub" / "points.csv").string(), 1 << 20, &text, &why));
  EXPECT_EQ(why, "is not under the folders this server may read (none: start it with --files DIR)");
  // Resets the folders and removes the temporary folder, so later tests start without them.
  SetReadableFolders(std::nullopt);
  fs::remove_all(dir);
}

TEST_F(PlatformTest, EditLimitCountsCharactersAndEnterIsCrLf) {
  Window parent(ControlKind::kWindow, nullptr, 0);
  Edit edit(&parent, 1, true);
  edit.SetLimitText(5);
  // In a multi-line edit, Enter is stored as CR LF.
  EXPECT_TRUE(edit.Type("图表\n表"));
  EXPECT_EQ(edit.text(), "图表\r\n表");
  EXPECT_FALSE(edit.Type("图表图表图表"));
  // Typing six characters against a limit of five keeps five and reports false.
  EXPECT_EQ(edit.text(), "图表图表图") << "a sixth character is refused, none is split";
  Edit single(&parent, 2, false);
  // A single-line edit drops the newline.
  EXPECT_TRUE(single.Type("a\nb"));
  EXPECT_EQ(single.text(), "ab");
}

TEST_F(PlatformTest, RegisteredMessagesReachEveryOpenSheet) {
  struct Listening : PropertySheet {
    using PropertySheet::PropertySheet;
    long OnMessage(unsigned m, long, long) override {
      heard.push_back(m);
      return 0;
    }
    std::vector<unsigned> heard;
  };
  // Registering the same name again returns the same id, and a different name gets a different id.
  const unsigned flux = RegisterWindowMessage("KestDictionaryFlux");
  EXPECT_EQ(RegisterWindowMessage("KestDictionaryFlux"), flux);
  EXPECT_NE(RegisterWindowMessage("KestEnableFrames"), flux);
  Listening a("a"), b("b"), closed("c");
  a.Create();
  b.Create();
  // Only the sheets that were created hear the broadcast. closed was never created and hears
  // nothing.
  Desktop::Current().Broadcast(flux);
  EXPECT_EQ(a.heard, std::vector<unsigned>{flux});
  EXPECT_EQ(b.heard, std::vector<unsigned>{flux});
  EXPECT_TRUE(closed.heard.empty());
}

// [SECTION] Drag and drop

struct NameData : KestUIDragDropListItemData {
  explicit NameData(std::string n) : name(std::move(n)) {}
  // The drag machinery and the driver find a list item by this name.
  std::string GetName() const override { return name; }
  std::string name;
};

// A target that records what reached it and shows the last dropped name.
class RecordingTarget : public KestUIDragDropTextWnd {
 public:
  using KestUIDragDropTextWnd::KestUIDragDropTextWnd;
  void ApplySingleDropObject(const DragObject& o, const DragInfo& info) override {
    // fromList tells a drag that began in a list from one that began in another target.
    drops.push_back(o.name + (info.fromList ? " from list" : " from target"));
    // The variable leaves where it stood, as the real targets do through the definition.
    if (auto* list = dynamic_cast<KestUIDragDropListBox*>(info.source)) {
      // Removes the dropped variable from the source list, or clears the source target's text.
      list->DeleteItem(list->FindName(o.name));
    } else if (auto* from = dynamic_cast<KestUIDragDropTextWnd*>(info.source)) {
      from->SetText("");
    }
    SetText(o.name);
  }
  void ApplyMultiDropObjects(const std::vector<DragObject>& objects, const DragInfo&) override {
    // A drag of several objects is recorded only by how many there were.
    drops.push_back(std::to_string(objects.size()) + " objects");
  }
  void OnReinitialize() override { ++reinits; }
  std::vector<std::string> drops;
  int reinits = 0;
};

class DragPage : public PropertyPage {
 public:
  explicit DragPage(KestUIDragDropHandler* h) : PropertyPage(&kSecondPage), handler(h) {}
  // The controls are made in OnInitDialog, so they exist only once the page is shown. Each is
  // given to the page with Adopt, its raw pointer is kept, and each is registered with the sheet's
  // handler as a drop window.
  bool OnInitDialog() override {
    list = Adopt(std::make_unique<KestUIDragDropListBox>(handler, this, 100, true));
    list->SetName("source");
    // The list is sorted, so "age" lands at index 0 whatever the order of adding.
    for (const char* n : {"region", "income", "age"}) list->AddData(std::make_unique<NameData>(n));
    x1 = Adopt(std::make_unique<RecordingTarget>(handler, this, 101));
    x1->SetName("x1");
    y = Adopt(std::make_unique<RecordingTarget>(handler, this, 102));
    y->SetName("y");
    for (DropWindow* w : std::initializer_list<DropWindow*>{list, x1, y})
      handler->RegisterDropWnd(w);
    return true;
  }
  KestUIDragDropHandler* handler;
  KestUIDragDropListBox* list = nullptr;
  RecordingTarget* x1 = nullptr;
  RecordingTarget* y = nullptr;
};

class DragSheet : public PropertySheet, public DragDropSheet {
 public:
  DragSheet() : PropertySheet("拖放") {
    // The page gets the handler's address before Create, and the handler lives as long as the
    // sheet.
    page = static_cast<DragPage*>(AddPage(std::make_unique<DragPage>(&handler)));
  }
  KestUIDragDropHandler* dragDropHandler() const override {
    // The interface's getter is const but hands out a handler that can be changed.
    return const_cast<KestUIDragDropHandler*>(&handler);
  }
  KestUIDragDropHandler handler;
  DragPage* page;
};

// Dragging region to x1 comes from the list and removes it there. Dragging region on to y then
// comes from x1 and clears x1. The income and age pair reaches x1 as one multi drop. Three drops
// make three reinitializations of every target.
TEST_F(PlatformTest, DragsReachTheTargetWithTheirSourceKind) {
  DragSheet sheet;
  sheet.Create();
  Driver driver(sheet);
  EXPECT_EQ(sheet.page->list->GetText(0), "age") << "a sorted list";
  ASSERT_TRUE(driver.Drag({"region"}, "x1"));
  ASSERT_TRUE(driver.Drag({"region"}, "y")) << driver.error();
  ASSERT_TRUE(driver.Drag({"income", "age"}, "x1"));
  EXPECT_EQ(sheet.page->x1->drops, (std::vector<std::string>{"region from list", "2 objects"}));
  EXPECT_EQ(sheet.page->y->drops, (std::vector<std::string>{"region from target"}));
  EXPECT_EQ(sheet.page->x1->reinits, 3) << "every target re-reads after each drop";

  // nosuch is in no list, so the drag fails and the driver's error names it. The next step is
  // refused because the driver stops after a failure.
  EXPECT_FALSE(driver.Drag({"nosuch"}, "x1"));
  EXPECT_NE(driver.error().find("nosuch"), std::string::npos);
  EXPECT_FALSE(driver.Drag({"age"}, "y")) << "after a failure every step does nothing";
  sheet.DestroyWindow();
}

TEST_F(PlatformTest, DriverNamesControlsByLabelAndGroup) {
  PropertySheet sheet("名称");
  sheet.AddPage(std::make_unique<PropertyPage>(&kFirstPage));
  sheet.Create();
  auto* page = sheet.GetActivePage();
  page->Control<ComboBox>(22)->AddString("a");
  page->Control<ComboBox>(32)->AddString("b");
  Driver driver(sheet);
  // 标题 finds edit 11, the control after static label 10.
  EXPECT_EQ(driver.FindControl("标题"), page->GetDlgItem(11))
      << "the label names the control after it";
  EXPECT_EQ(driver.FindControl("分类顺序/变量"), page->GetDlgItem(22));
  EXPECT_EQ(driver.FindControl("刻度范围/变量"), page->GetDlgItem(32));
  std::string why;
  // 变量 alone matches two labels, so the lookup fails and the reason suggests the GROUP/LABEL form.
  EXPECT_EQ(driver.FindControl("变量", &why), nullptr);
  EXPECT_NE(why.find("GROUP/LABEL"), std::string::npos);
  // On a drop-down, Set selects by text: "b" is index 0 in combo 32's one-item list.
  EXPECT_TRUE(driver.Set("刻度范围/变量", "b"));
  EXPECT_EQ(page->Control<ComboBox>(32)->GetCurSel(), 0);
  EXPECT_TRUE(driver.Set("水平", "on"));
  EXPECT_EQ(page->Control<Button>(40)->GetCheck(), 0) << "radio buttons exclude each other";
  EXPECT_EQ(page->Control<Button>(41)->GetCheck(), 1);
  EXPECT_TRUE(driver.Set("标题", "a\nb"));
  // Read shows the text in brackets, with the newline written as \n.
  EXPECT_EQ(driver.Read("标题").value_or(""), "[a\\nb]");
  EXPECT_TRUE(driver.Press(kIdButtonCancel));
  EXPECT_FALSE(sheet.IsOpen());
  // Once Cancel has closed the sheet, every step fails with this error.
  EXPECT_FALSE(driver.Set("标题", "x"));
  EXPECT_EQ(driver.error(), "the dialog has ended");
}

// One popup of four entries: ids 1, 2 and 3, and one entry with id 0 and no caption.
constexpr MenuItemTemplate kMenuItems[] = {
    {1, "按名称排序(&N)"}, {0, ""}, {2, "刻度(&A)"}, {3, "类别(&E)"}};
constexpr std::span<const MenuItemTemplate> kMenuPopups[] = {kMenuItems};
constexpr MenuResource kMenu{"Context for Test", kMenuPopups};

TEST_F(PlatformTest, MenusOfferOnlyChoosableItems) {
  Menu menu(kMenu, 0);
  // Checks item 3 within the range 2 to 3, so item 2 ends unchecked.
  menu.CheckRadio(2, 3, 3);
  menu.Gray(1, true);
  EXPECT_TRUE(menu.Find(3)->checked);
  EXPECT_FALSE(menu.Find(2)->checked);
  responder().Queue("刻度");
  // The answer is matched to the caption without its accelerator, so 刻度 chooses id 2.
  EXPECT_EQ(menu.Track(nullptr, "menu"), 2);
  responder().Queue("按名称排序");
  // A greyed item returns 0 and leaves an error with the responder.
  EXPECT_EQ(menu.Track(nullptr, "menu"), 0) << "a greyed item cannot be chosen";
  EXPECT_FALSE(responder().error().empty());
  // Asking for popup 5 of a resource with one popup gives a menu with no items.
  EXPECT_EQ(Menu(kMenu, 5).items().size(), 0u);
  menu.Enable(2, false);
  menu.Enable(3, false);
  // With item 1 greyed and items 2 and 3 disabled, no item can be chosen.
  EXPECT_FALSE(menu.AnyChoosable());
}

}  // namespace
}  // namespace kestgagv::ui
