// CtCreateDialog: the modeless sheet every chart-creation dialog derives from. It owns the
// button row, the Reset confirmation, help, the answer to dictionary changes, the two settings
// keys, and the composition of the IGRAPH command it hands to the host on OK or Paste.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/create_data.h"
#include "host/procedure.h"
#include "host/registry.h"
#include "host/strings.h"
#include "platform/dragdrop.h"
#include "platform/driver.h"
#include "platform/sheet.h"
#include "sheet/create_page.h"

namespace kestgagv {

enum CreateDialogButton : int { kIdPaste = 0x3021, kIdReset = 0x3022 };

class CtCreateDialog : public ui::PropertySheet, public ui::DragDropSheet {
 public:
  // What differs for another family of sheets (the maps): where its settings live and its help.
  struct Family {
    const char* settingsRoot;  // the sheet's name is joined to it without a separator
    const char* helpFile;
    const char* helpIdMessage;  // "%ld" the context id, "%s" the file
  };
  ~CtCreateDialog() override;

  // Opens the sheet over the host's procedure dialog; called once. Nonzero on success.
  int Create(ui::Window* parent, KestProcedureDialog* procedureDialog);

  virtual void AddPages() = 0;
  // By default all three walk the pages in tab order.
  virtual int Validate() { return ValidatePages(pages_); }
  virtual void AppendSyntax(std::string& syntax) { AppendPagesSyntax(syntax, pages_); }
  virtual void Reset() { ResetPages(pages_); }
  virtual void OnDictionaryChanged() = 0;

  // The command OK would hand over at this moment, or the message that would refuse it. Built
  // without effects: no remembered value is written, no prompt is shown, the active page stays
  // and the sheet stays open.
  struct SyntaxPreview {
    bool ok = false;
    std::string text;  // the command with its terminator, or the refusing message
  };
  SyntaxPreview PreviewSyntax();

  KestUIDragDropHandler* dragDropHandler() const override { return handler_.get(); }
  CtCreateData* chartData() const { return data_; }
  KestRegRef* dialogKey() const { return dialogKey_.get(); }
  KestRegRef* variablesKey() const { return variablesKey_.get(); }
  KestProcedureDialog* procedureDialog() const { return procedure_; }
  unsigned captionId() const { return captionId_; }

  long OnMessage(unsigned message, long wparam, long lparam) override;

 protected:
  // `name` is joined to "kestwin\Dialogs\IGRAPH" without a separator.
  CtCreateDialog(int captionId, CtCreateData* data, const char* name);
  CtCreateDialog(int captionId, CtCreateData* data, const char* name, const Family& family);

  // Adds a page in tab order; the sheet owns it and hands it the two keys.
  template <class Page>
  Page* AddPage(std::unique_ptr<Page> page) {
    Page* raw = page.get();
    raw->SetRegistryKeys(dialogKey_.get(), variablesKey_.get());
    pages_.push_back(raw);
    ui::PropertySheet::AddPage(std::move(page));
    return raw;
  }

  // The chart's page order for validation and for both passes of the command.
  int ValidatePages(std::span<CtCreatePage* const> pages);
  void AppendPagesSyntax(std::string& syntax, std::span<CtCreatePage* const> pages);
  void ResetPages(std::span<CtCreatePage* const> pages);

  bool OnInitDialog() override;
  void OnCommand(int id) override;
  void OnOK() override;
  void OnCancel() override;
  void OnHelp() override;
  void OnDestroy() override;

 private:
  void Finish(bool run);
  // Validation and both passes; false when a page refused.
  bool ComposeCommand(std::string& text);
  void OnReset();

  unsigned captionId_;
  KestProcedureDialog* procedure_ = nullptr;  // not owned: the host's
  CtCreateData* data_;                        // not owned: the host's
  std::unique_ptr<KestUIDragDropHandler> handler_;
  std::unique_ptr<KestRegRef> dialogKey_;
  std::unique_ptr<KestRegRef> variablesKey_;
  std::vector<CtCreatePage*> pages_;  // tab order; owned by the property sheet
  const char* name_;                  // not owned
  const Family& family_;
  unsigned fluxMessage_;
  bool previewing_ = false;
};

}  // namespace kestgagv
