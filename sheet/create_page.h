// CtCreatePage: the base of every page of a chart creation sheet. It knows whether its window
// exists, reads and writes its remembered settings through the sheet's two keys, and takes part
// in validation, reset, dictionary refresh and the two-pass command composition.
#pragma once

#include <string>

#include "host/registry.h"
#include "platform/controls.h"
#include "platform/sheet.h"
#include "sheet/remembered.h"

namespace kestgagv {

class CtCreatePage : public ui::PropertyPage {
 public:
  explicit CtCreatePage(const ui::PageTemplate* pageTemplate);

  void SetRegistryKeys(KestRegRef* dialogKey, KestRegRef* variablesKey);
  int IsInitialised() const { return initialised_; }

  virtual int AppendSyntax(std::string& syntax);
  virtual int AppendElementSyntax(std::string& syntax);
  virtual void Reset() {}
  virtual void RefreshVariables() {}
  virtual void Sync() {}
  virtual int Validate() { return 1; }
  virtual unsigned GetTemplateId() { return static_cast<unsigned>(templateId()); }

  // Settings of the page (useVariablesKey 0) or of the chart definition's key (nonzero); with
  // no key a read gives the default and a write does nothing.
  void GetRegLong(const char* name, long* out, long def, int useVariablesKey = 0) const;
  void GetRegFloat(const char* name, double* out, double def, int useVariablesKey = 0) const;
  void GetRegString(const char* name, std::string& out, const char* def,
                    int useVariablesKey = 0) const;
  void SetRegLong(const char* name, long value, int useVariablesKey = 0);
  void SetRegFloat(const char* name, double value, int useVariablesKey = 0);
  void SetRegString(const char* name, const std::string& value, int useVariablesKey = 0);

  bool OnInitDialog() override;

  // Pages that stand several times in one sheet keep some values under prefixed names.
  void SetRememberedPrefix(std::string prefix) { rememberedPrefix_ = std::move(prefix); }
  const std::string& rememberedPrefix() const { return rememberedPrefix_; }

 protected:
  // Walks a page's table of remembered values (see sheet/remembered.h).
  // Reads every value from the settings into its member.
  template <class Page>
  void ReadRemembered(std::span<const Remembered<Page>> table);
  // Writes every member to the settings.
  template <class Page>
  void WriteRemembered(std::span<const Remembered<Page>> table);
  // Shows the members in their bound check boxes and radio buttons.
  template <class Page>
  void ShowRemembered(std::span<const Remembered<Page>> table);
  // Takes the members from their bound controls.
  template <class Page>
  void TakeRemembered(std::span<const Remembered<Page>> table);
  // Sync's usual course: from the controls once the page has been shown, else from the
  // settings; then everything is written back.
  template <class Page>
  void SyncRemembered(std::span<const Remembered<Page>> table) {
    if (IsInitialised()) {
      TakeRemembered(table);
    } else {
      ReadRemembered(table);
    }
    WriteRemembered(table);
  }

 private:
  const KestRegRef* Key(int useVariablesKey) const;
  template <class Page>
  std::string RememberedName(const Remembered<Page>& r) const {
    return r.prefixed ? rememberedPrefix_ + r.name : std::string(r.name);
  }

  int initialised_ = 0;
  KestRegRef* dialogKey_ = nullptr;     // not owned: the sheet's
  KestRegRef* variablesKey_ = nullptr;  // not owned: the sheet's
  std::string rememberedPrefix_;
};

template <class Page>
void CtCreatePage::ReadRemembered(std::span<const Remembered<Page>> table) {
  Page& page = static_cast<Page&>(*this);
  using Kind = typename Remembered<Page>::Kind;
  for (const Remembered<Page>& r : table) {
    switch (r.kind) {
      case Kind::kLong:
        GetRegLong(RememberedName(r).c_str(), &(page.*r.longField), r.longDefault,
                   r.useVariablesKey);
        page.*r.longField = std::clamp(page.*r.longField, r.minimum, r.maximum);
        if (r.normalize != nullptr) page.*r.longField = r.normalize(page.*r.longField);
        break;
      case Kind::kFloat:
        GetRegFloat(RememberedName(r).c_str(), &(page.*r.floatField), r.floatDefault,
                    r.useVariablesKey);
        break;
      case Kind::kString:
        GetRegString(RememberedName(r).c_str(), page.*r.textField, r.textDefault,
                     r.useVariablesKey);
        break;
    }
  }
}

template <class Page>
void CtCreatePage::WriteRemembered(std::span<const Remembered<Page>> table) {
  Page& page = static_cast<Page&>(*this);
  using Kind = typename Remembered<Page>::Kind;
  for (const Remembered<Page>& r : table) {
    switch (r.kind) {
      case Kind::kLong:
        SetRegLong(RememberedName(r).c_str(), page.*r.longField, r.useVariablesKey);
        break;
      case Kind::kFloat:
        SetRegFloat(RememberedName(r).c_str(), page.*r.floatField, r.useVariablesKey);
        break;
      case Kind::kString:
        SetRegString(RememberedName(r).c_str(), page.*r.textField, r.useVariablesKey);
        break;
    }
  }
}

template <class Page>
void CtCreatePage::ShowRemembered(std::span<const Remembered<Page>> table) {
  Page& page = static_cast<Page&>(*this);
  for (const Remembered<Page>& r : table) {
    if (r.edit != 0 && r.textField != nullptr)
      Control<ui::Edit>(r.edit)->SetText(page.*r.textField);
    if (r.longField == nullptr) continue;
    const long value = page.*r.longField;
    if (r.checkBox != 0) Control<ui::Button>(r.checkBox)->SetCheck(value ? 1 : 0);
    if (!r.radios.empty()) {
      // An index out of range shows the first button.
      const long index = value >= 0 && value < static_cast<long>(r.radios.size()) ? value : 0;
      for (std::size_t i = 0; i < r.radios.size(); ++i) {
        Control<ui::Button>(r.radios[i])->SetCheck(static_cast<long>(i) == index ? 1 : 0);
      }
    }
  }
}

template <class Page>
void CtCreatePage::TakeRemembered(std::span<const Remembered<Page>> table) {
  Page& page = static_cast<Page&>(*this);
  for (const Remembered<Page>& r : table) {
    if (r.edit != 0 && r.textField != nullptr)
      page.*r.textField = Control<ui::Edit>(r.edit)->text();
    if (r.longField == nullptr) continue;
    if (r.checkBox != 0) page.*r.longField = Control<ui::Button>(r.checkBox)->GetCheck() ? 1 : 0;
    if (!r.radios.empty()) {
      long index = 0;  // no button checked counts as the first
      for (std::size_t i = 0; i < r.radios.size(); ++i) {
        if (Control<ui::Button>(r.radios[i])->GetCheck()) {
          index = static_cast<long>(i);
          break;
        }
      }
      page.*r.longField = index;
    }
  }
}

}  // namespace kestgagv
