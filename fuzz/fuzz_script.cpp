// The host's script reader, both forms.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  kestgagv::cli::ParseScript(text, "fuzz");
  kestgagv::cli::ParseInline(text);
  return 0;
}
