// The settings file reader, and writing back what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/registry.h"

using namespace kestgagv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SettingsStore store;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (store.Parse(text, "fuzz").ok) {
    // What was read writes back to a text that reads the same.
    SettingsStore again;
    if (!again.Parse(store.Serialize(), "again").ok || again.Serialize() != store.Serialize()) {
      __builtin_trap();
    }
  }
  return 0;
}
