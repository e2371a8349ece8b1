// Picture resources by id with their size in pixels; nothing is drawn.
#pragma once

#include "platform/window.h"

namespace kestgagv::ui {

struct BitmapInfo {
  int id = 0;
  Size size;
};

// The picture of that resource id, or null when the library has none.
const BitmapInfo* FindBitmap(int id);

}  // namespace kestgagv::ui
