// The text of a JSON document. Bytes that are not UTF-8 (a Latin-1 data file, a character cut
// in two) are written as U+FFFD: a chart still draws, and nothing stops at a throw.
#pragma once

#include <string>

namespace kestgagv::render {

template <class Json>
std::string JsonText(const Json& doc) {
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kestgagv::render
