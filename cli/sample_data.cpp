// The bundled sample dataset, available without any file.
#include "cli/dataset.h"

namespace kestgagv::cli {

namespace {
constexpr const char* kSample =
#include "cli/sample.json.inc"
    ;
}  // namespace

DatasetResult SampleDataset() {
  return ParseJsonDataset(kSample, "<sample>");
}

}  // namespace kestgagv::cli
