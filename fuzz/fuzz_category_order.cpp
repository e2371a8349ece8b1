// The category-order file ("fclo.tmp") reader and the restoring of its records.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sheet/category_order.h"

using namespace kestgagv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const CategoryOrderState state = DecodeCategoryOrder(bytes);
  std::vector<VarOrderRecord> records(4);
  const char* names[] = {"$count", "dept", "income", "region"};
  for (int i = 0; i < 4; ++i) {
    records[i].index = i;
    records[i].name = names[i];
    records[i].type = i == 0 ? 3 : i == 2 ? 1 : 2;
  }
  std::int32_t category = 0, range = 0;
  ApplyCategoryOrder(state, records, &category, &range);
  EncodeCategoryOrder(records, category, range);
  return 0;
}
