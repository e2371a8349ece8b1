// CtCreatePage: the base of every page of a chart creation sheet. It knows whether its window
// exists, reads and writes its remembered settings through the sheet's two keys, and takes part
// in validation, reset, dictionary refresh and the two-pass command composition.
#pragma once

#include <string>

#include "host/registry.h"
#include "platform/sheet.h"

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

 private:
  const KestRegRef* Key(int useVariablesKey) const;

  int initialised_ = 0;
  KestRegRef* dialogKey_ = nullptr;     // not owned: the sheet's
  KestRegRef* variablesKey_ = nullptr;  // not owned: the sheet's
};

}  // namespace kestgagv
