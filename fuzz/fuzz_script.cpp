// The host's script reader, both forms.
#include <cstddef>
#include <cstdint>
#include <string>

#include "session/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  kestgagv::session::ParseScript(text, "fuzz");
  kestgagv::session::ParseInline(text);
  return 0;
}
