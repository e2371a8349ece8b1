// The host's JSON dataset reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sources/dataset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto result = kestgagv::sources::ParseJsonDataset(text, "fuzz.json");
  kestgagv::MemoryDictionary dict;
  if (result.ok) kestgagv::sources::FillDictionary(result.dataset, dict);
  return 0;
}
