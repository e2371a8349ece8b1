// The host's CSV dataset reader with its cases: the dictionary, then every case checked against
// it (one value or code a case, codes inside their levels).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sources/dataset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto result = kestgagv::sources::ParseCsvDataset(text, "fuzz.csv");
  kestgagv::MemoryDictionary dict;
  if (!result.ok) return 0;
  kestgagv::sources::FillDictionary(result.dataset, dict);
  const kestgagv::data::CaseStore& cases = *result.dataset.cases;
  if (cases.Columns().size() != result.dataset.variables.size()) std::abort();
  for (const kestgagv::data::Column& c : cases.Columns()) {
    if (c.Size() != cases.Rows()) std::abort();
    for (std::uint32_t code : c.codes) {
      if (code != kestgagv::data::kMissingCode && code >= c.levels.size()) std::abort();
    }
  }
  return 0;
}
