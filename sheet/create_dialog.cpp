/*
 * Implements the base chart-creation sheet. Construction derives two settings keys from the
 * family's root and the sheet's name; Create builds the drag-drop handler, sets the caption and
 * adds the pages; OnInitDialog enlarges the window for a row of five buttons. OK, Paste and
 * PreviewSyntax all go through ComposeCommand, which validates the pages in tab order and then
 * builds the command in two passes. Finish hands that command to the host's procedure dialog and
 * closes the sheet. PreviewSyntax runs the same composition inside a scope that undoes every
 * settings and file change and keeps the active page where it is.
 */
#include "sheet/create_dialog.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/services.h"
#include "host/strings.h"
#include "platform/desktop.h"
#include "platform/prompt.h"
#include "sheet/category_order.h"

namespace kestgagv {

namespace {
// Used by the three-argument constructor. The name is appended straight to the root, so a name
// "Bar" gives "kestwin\Dialogs\IGRAPHBar".
constexpr CtCreateDialog::Family kCharts{"kestwin\\Dialogs\\IGRAPH", "kestnewg.hlp>Sub",
                                         "Asking WinHelpfor context id %ld from help file '%s'."};
// Sizes are in dialog units and are converted to pixels in OnInitDialog.
constexpr int kButtonHeightDu = 14;
constexpr int kGapDu = 2;
}  // namespace

CtCreateDialog::CtCreateDialog(int captionId, CtCreateData* data, const char* name)
    : CtCreateDialog(captionId, data, name, kCharts) {}

CtCreateDialog::CtCreateDialog(int captionId, CtCreateData* data, const char* name,
                               const Family& family)
    : ui::PropertySheet(""),
      captionId_(static_cast<unsigned>(captionId)),
      data_(data),
      name_(name),
      family_(family),
      fluxMessage_(ui::RegisterWindowMessage("KestDictionaryFlux")) {
  // With no name neither key exists, so the pages' reads give their defaults and their writes do
  // nothing. With the name "Bar" the keys are "...IGRAPHBar" and "...IGRAPHBar\Variables".
  if (name_ != nullptr) {
    const std::string dialogPath = std::string(family_.settingsRoot) + name_;
    dialogKey_ = std::make_unique<KestRegRef>(dialogPath.c_str());
    const std::string variablesPath = dialogPath + "\\Variables";
    variablesKey_ = std::make_unique<KestRegRef>(variablesPath.c_str());
    // The chart data is given the same path as the variables key.
    if (data_ != nullptr) data_->SetRegistryKey(variablesPath.c_str());
  }
}

CtCreateDialog::~CtCreateDialog() {
  DestroyWindow();
  // The pages' targets unregister from the handler, which goes with this object.
  DestroyPages();
}

int CtCreateDialog::Create(ui::Window* parent, KestProcedureDialog* procedureDialog) {
  handler_ = std::make_unique<KestUIDragDropHandler>();
  handler_->Create();
  if (parent != nullptr) SetParent(parent);
  procedure_ = procedureDialog;
  // One caption serves both the sheet and, when there is one, the host's procedure dialog.
  const std::string caption = LoadStrById(static_cast<int>(captionId_));
  SetText(caption);
  if (procedure_ != nullptr) procedure_->SetTitle(caption);
  AddPages();
  // Reports 1 when the window was created and 0 otherwise.
  return ui::PropertySheet::Create() ? 1 : 0;
}

bool CtCreateDialog::OnInitDialog() {
  ui::PropertySheet::OnInitDialog();
  const int gapX = ui::DialogUnitsToPixelsX(kGapDu);
  const int gapY = ui::DialogUnitsToPixelsY(kGapDu);
  const int buttonH = ui::DialogUnitsToPixelsY(kButtonHeightDu);
  const ui::Rect client = clientRect();
  // The client area grows by one button height plus one gap above and one below the row.
  SetClientSize(client.Width(), client.Height() + buttonH + 2 * gapY);
  AddButton(kIdPaste, LoadStr(100));
  AddButton(kIdReset, LoadStr(101));
  // Five buttons share six gaps. With a width of 400 px and a gap of 3 px, each button is
  // (400-18)/5 = 76 px, and x runs 3, 82, 161, 240, 319.
  const int width = (client.Width() - 6 * gapX) / 5;
  int x = gapX;
  // The left-to-right order of the row; each button is shown and enabled whatever the base sheet
  // did with it.
  const int order[] = {ui::kIdButtonOk, kIdPaste, kIdReset, ui::kIdButtonCancel, ui::kIdButtonHelp};
  for (int id : order) {
    ui::Button* button = GetButton(id);
    button->MoveWindow(ui::Rect::FromSize(x, client.Height() + gapY, width, buttonH));
    button->Show(true);
    button->Enable(true);
    x += width + gapX;
  }
  CenterWindow();
  return true;
}

// Null entries are skipped and an empty span passes. The first page that refuses stops the walk,
// and outside a preview it becomes the active page.
int CtCreateDialog::ValidatePages(std::span<CtCreatePage* const> pages) {
  for (CtCreatePage* page : pages) {
    if (page != nullptr && !page->Validate()) {
      if (!previewing_) SetActivePage(page);
      return 0;
    }
  }
  return 1;
}

// All main parts come before all element parts: for pages A and B the result is A.main, B.main,
// A.elem, B.elem.
void CtCreateDialog::AppendPagesSyntax(std::string& syntax, std::span<CtCreatePage* const> pages) {
  for (CtCreatePage* page : pages) {
    if (page != nullptr) page->AppendSyntax(syntax);
  }
  for (CtCreatePage* page : pages) {
    if (page != nullptr) page->AppendElementSyntax(syntax);
  }
}

void CtCreateDialog::ResetPages(std::span<CtCreatePage* const> pages) {
  for (CtCreatePage* page : pages) {
    if (page != nullptr) page->Reset();
  }
}

// Appends to text and does not clear it. Nothing is appended when validation fails; on success the
// command ends with a period.
bool CtCreateDialog::ComposeCommand(std::string& text) {
  if (!Validate()) return false;
  AppendSyntax(text);
  text += ".";
  return true;
}

namespace {
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
}  // namespace

CtCreateDialog::SyntaxPreview CtCreateDialog::PreviewSyntax() {
  SettingsStore& store = Settings();
  // Whatever the passes write is taken back, even when one of them throws: the settings, and
  // the category-order file the chart look page keeps between dialogs.
  struct Scratch {
    SettingsStore& store;
    bool& previewing;
    std::optional<std::string> orders;  // the file as it was; nothing when there was none
    Scratch(SettingsStore& s, bool& p) : store(s), previewing(p) {
      std::error_code ec;
      if (std::filesystem::exists(CategoryOrderPath(), ec))
        orders = ReadWholeFile(CategoryOrderPath());
      store.BeginScratch();
      previewing = true;
    }
    ~Scratch() {
      previewing = false;
      store.RollbackScratch();
      std::error_code ec;
      if (orders) {
        WriteCategoryOrderFile(*orders);
      } else {
        std::filesystem::remove(CategoryOrderPath(), ec);
      }
    }
  } scratch(store, previewing_);
  // Captures any prompts the pages raise so that none is shown. It is declared after the scratch
  // scope, so it ends before the rollback. On failure the first captured prompt becomes the
  // preview text, or string 128 when there was none.
  ui::ScopedPromptCapture prompts;
  SyntaxPreview preview;
  preview.ok = ComposeCommand(preview.text);
  if (!preview.ok) {
    preview.text = prompts.prompts().empty() ? LoadStr(128) : prompts.prompts().front().text;
  }
  return preview;
}

// On refusal the sheet stays open. Without a procedure dialog the command is built, and the pages
// sync while building it, but it is discarded before the window closes.
void CtCreateDialog::Finish(bool run) {
  std::string text;
  if (!ComposeCommand(text)) return;
  if (procedure_ != nullptr) {
    if (run) {
      procedure_->RunSyntax(text.c_str());
    } else {
      procedure_->PasteSyntax(text.c_str());
    }
    procedure_->EndDialog(1);
  }
  // The host answers EndDialog by closing the window; headless, the sheet does it itself.
  DestroyWindow();
}

void CtCreateDialog::OnOK() {
  Finish(true);
}

// Cancel builds no command, so the pages write nothing back.
void CtCreateDialog::OnCancel() {
  if (procedure_ != nullptr) procedure_->EndDialog(0);
  DestroyWindow();
}

// The host is told about every destruction: after OK, Paste, Cancel or from the destructor.
void CtCreateDialog::OnDestroy() {
  if (procedure_ != nullptr) procedure_->OnDialogDestroyed(0);
}

void CtCreateDialog::OnCommand(int id) {
  switch (id) {
    case kIdPaste:
      Finish(false);
      break;
    case kIdReset:
      OnReset();
      break;
    default:
      ui::PropertySheet::OnCommand(id);
      break;
  }
}

// Only an OK answer proceeds. Stored values go first, then the data, then the pages, so pages that
// read settings on Reset see their defaults.
void CtCreateDialog::OnReset() {
  const int answer =
      ui::MessageBox(this, LoadStr(178), LoadStr(177), ui::kMbOkCancel | ui::kMbIconWarning);
  if (answer != ui::kIdOk) return;
  if (name_ != nullptr && dialogKey_) dialogKey_->DeleteAllValues();
  if (data_ != nullptr) data_->Reset();
  Reset();
}

void CtCreateDialog::OnHelp() {
  ui::PropertyPage* active = GetActivePage();
  // Falls back to 0 when no page is active; a CtCreatePage supplies its own id through
  // GetTemplateId.
  long id = active ? active->templateId() : 0;
  if (auto* page = dynamic_cast<CtCreatePage*>(active))
    id = static_cast<long>(page->GetTemplateId());
  const std::string path =
      RegString(KestRegRef("kestwin"), "Directory", "").Get() + "\\" + family_.helpFile;
  // When DisplayHelpIDs is set, the id and the path are shown before help opens.
  if (RegLong(KestRegRef("kestwin"), "DisplayHelpIDs", 0, 0, 0, 0) != 0) {
    const std::string text = FormatMessage(family_.helpIdMessage, {id, std::string_view(path)});
    ui::MessageBox(this, text, caption(), ui::kMbOk);
  }
  HostServices::Current().help().ShowHelp(&ui::Desktop::Current().mainWindow(), path, 1, id, id,
                                          109);
}

long CtCreateDialog::OnMessage(unsigned message, long wparam, long lparam) {
  // The message number is registered by name at construction.
  if (message == fluxMessage_) {
    OnDictionaryChanged();
    return 0;
  }
  return ui::PropertySheet::OnMessage(message, wparam, lparam);
}

}  // namespace kestgagv
