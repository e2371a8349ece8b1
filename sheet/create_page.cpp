/*
 * Provides the base behaviour of a sheet page. Each page keeps the two keys the sheet hands it
 * without owning them, and its OnInitDialog flags that the window exists. The typed read and write
 * helpers route to one of the two keys. With no key, a read yields the default and a write is
 * dropped. The default syntax passes add nothing and succeed.
 */
#include "sheet/create_page.h"

namespace kestgagv {

CtCreatePage::CtCreatePage(const ui::PageTemplate* pageTemplate) : PropertyPage(pageTemplate) {}

void CtCreatePage::SetRegistryKeys(KestRegRef* dialogKey, KestRegRef* variablesKey) {
  dialogKey_ = dialogKey;
  variablesKey_ = variablesKey;
}

bool CtCreatePage::OnInitDialog() {
  // Set before anything reads a control.
  initialised_ = 1;
  return true;
}

// By default a page adds nothing to either pass and reports success.
int CtCreatePage::AppendSyntax(std::string&) {
  return 1;
}
int CtCreatePage::AppendElementSyntax(std::string&) {
  return 1;
}

// A nonzero argument selects the chart definition's variables key; zero selects the page's dialog
// key.
const KestRegRef* CtCreatePage::Key(int useVariablesKey) const {
  return useVariablesKey ? variablesKey_ : dialogKey_;
}

void CtCreatePage::GetRegLong(const char* name, long* out, long def, int useVariablesKey) const {
  const KestRegRef* key = Key(useVariablesKey);
  *out = key ? static_cast<long>(RegLong(*key, name, def, 0, 0, 0)) : def;
}

void CtCreatePage::GetRegFloat(const char* name, double* out, double def,
                               int useVariablesKey) const {
  const KestRegRef* key = Key(useVariablesKey);
  *out = key ? static_cast<double>(RegFloat(*key, name, def, 0.0, 0.0)) : def;
}

void CtCreatePage::GetRegString(const char* name, std::string& out, const char* def,
                                int useVariablesKey) const {
  const KestRegRef* key = Key(useVariablesKey);
  // With no key, a null default becomes the empty string.
  out = key ? RegString(*key, name, def).Get() : std::string(def ? def : "");
}

void CtCreatePage::SetRegLong(const char* name, long value, int useVariablesKey) {
  // The default given here plays no part, since the value is only assigned.
  if (const KestRegRef* key = Key(useVariablesKey)) RegLong(*key, name, 0) = value;
}

void CtCreatePage::SetRegFloat(const char* name, double value, int useVariablesKey) {
  if (const KestRegRef* key = Key(useVariablesKey)) RegFloat(*key, name, 0.0) = value;
}

void CtCreatePage::SetRegString(const char* name, const std::string& value, int useVariablesKey) {
  if (const KestRegRef* key = Key(useVariablesKey)) RegString(*key, name, "") = value;
}

}  // namespace kestgagv
