// The host's CSV dataset reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/dataset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto result = kestgagv::cli::ParseCsvDataset(text, "fuzz.csv");
  kestgagv::MemoryDictionary dict;
  if (result.ok) kestgagv::cli::FillDictionary(result.dataset, dict);
  return 0;
}
