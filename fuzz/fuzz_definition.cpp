// Arbitrary stored values under a chart definition's key, then a load over a small dictionary.
// Input: lines "NAME=VALUE" (the value may hold any bytes but a line feed).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/create_data.h"
#include "host/services.h"

using namespace kestgagv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScopedHostServices services;
  MemoryDictionary dict({{"region", kVarCategorical, "Region", {}},
                         {"income", kVarScale, "", {}},
                         {"a", kVarScale, "", {}},
                         {"b", kVarScale, "B", {}}});
  const std::string key = "kestwin\\Dialogs\\IGRAPHFuzz\\Variables";
  SettingsStore& store = Settings();
  store.SetString("kestwin", "DataLoadTime", "1");
  store.SetString("kestwin", "DataChangeTime", "1");
  store.SetString(key, "DataLoadTime", "1");
  store.SetString(key, "DataChangeTime", "1");
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    const auto eq = line.find('=');
    if (eq != std::string::npos && eq > 0)
      store.SetString(key, line.substr(0, eq), line.substr(eq + 1));
    pos = end + 1;
  }
  CtCreateData definition(kAttrY, &dict, 7);
  definition.SetRegistryKey(key.c_str());
  definition.LoadFromRegistry();
  std::string syntax;
  definition.AppendCombineSyntax(syntax);
  definition.GetSortedVariables(1);
  definition.SaveToRegistry();
  definition.Refresh();
  return 0;
}
