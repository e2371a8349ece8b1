// Numbers as the drawings write them for a person.
#pragma once

#include <algorithm>
#include <string>

namespace kestgagv::render {

// A number's text with its whole part grouped in thousands ("-449296.5" as "-449,296.5").
inline std::string GroupThousands(const std::string& text) {
  const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t end = std::min(text.find('.'), text.size());
  std::string grouped = text.substr(0, first);
  for (std::size_t i = first; i < end; ++i) {
    if (i > first && (end - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(text[i]);
  }
  return grouped + text.substr(end);
}

}  // namespace kestgagv::render
