// Numbers in data files, read the same in every locale and without allocation.
#pragma once

#include <charconv>
#include <cmath>
#include <string_view>

namespace kestgagv::data {

inline bool IsCellBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// A cell that reads whole as a finite number (blanks around it and a leading "+" allowed).
inline bool ParseNumber(std::string_view text, double* out) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && IsCellBlank(*first)) ++first;
  while (last > first && IsCellBlank(last[-1])) --last;
  if (first < last && *first == '+') ++first;
  if (first == last) return false;
  double v = 0;
  const auto res = std::from_chars(first, last, v);
  if (res.ec != std::errc() || res.ptr != last || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// The number of digits after the decimal point of a number's text.
inline int DecimalsOf(std::string_view text) {
  const auto dot = text.find('.');
  if (dot == std::string_view::npos) return 0;
  int d = 0;
  for (std::size_t i = dot + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++d;
  return d;
}

}  // namespace kestgagv::data
