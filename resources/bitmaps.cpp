// Sizes of the library's pictures (the pixel art itself is not needed headlessly).
#include <algorithm>
#include <iterator>

#include "platform/bitmap.h"

namespace kestgagv::ui {

namespace {
// Sorted by id.
constexpr BitmapInfo kBitmaps[] = {
    {211, {150, 80}},    // axis picture, two dimensions, small
    {212, {225, 120}},   // axis picture, two dimensions, large
    {214, {150, 80}},    // axis picture, three dimensions, small
    {215, {225, 120}},   // axis picture, three dimensions, large
    {273, {120, 60}},    // combined set of scale values
    {274, {120, 60}},    // combined set of categorical values
    {1506, {32, 16}},    // coordinate drop-down of the scatter: two 16-pixel images
    {2021, {150, 80}},   // two dimensions with depth effect, small
    {2022, {225, 120}},  // two dimensions with depth effect, large
};
}  // namespace

const BitmapInfo* FindBitmap(int id) {
  const auto* it = std::lower_bound(std::begin(kBitmaps), std::end(kBitmaps), id,
                                    [](const BitmapInfo& b, int v) { return b.id < v; });
  return (it != std::end(kBitmaps) && it->id == id) ? it : nullptr;
}

}  // namespace kestgagv::ui
