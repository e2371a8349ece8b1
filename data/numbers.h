// Numbers in data files, read the same in every locale and without allocation.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "host/text.h"

namespace kestgagv::data {

inline bool IsCellBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// What a cell of a column of numbers holds.
enum class NumberRead {
  kNumber,
  kNotNumber,
  kMissing,   // a word for a missing value: NA, N/A, NaN, null, "."
  kInfinite,  // inf, -Infinity: no number a statistic can take
  kTooLarge,  // beyond a double (1e400); one too small (1e-400) reads as 0
};

// The words data files write for a missing number, compared ignoring case.
inline bool IsMissingWord(std::string_view t) {
  using namespace std::string_view_literals;
  // Most cells are numbers: a digit first answers at once.
  if (t.empty() || t.size() > 4 || (t[0] >= '0' && t[0] <= '9')) return false;
  for (std::string_view word : {"na"sv, "n/a"sv, "nan"sv, "null"sv, "."sv}) {
    if (EqualsNoCase(t, word)) return true;
  }
  return false;
}

// A plain decimal ("-12.50") of at most 15 digits, read exactly as from_chars reads it: its
// digits and its power of ten are both exact doubles, and one division rounds correctly.
// False for any other form, which from_chars then reads.
inline bool ReadPlainDecimal(const char* first, const char* last, double* out) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = first < last && *first == '-';
  const char* p = first + negative;
  std::uint64_t digits = 0;
  int count = 0, after = -1;
  for (; p < last; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<unsigned>(c - '0');
      if (++count > 15) return false;
      if (after >= 0) ++after;
    } else if (c == '.' && after < 0) {
      after = 0;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  const double v = static_cast<double>(digits) / kPowers[after > 0 ? after : 0];
  *out = negative ? -v : v;
  return true;
}

// A cell as a number: whole (blanks around it and one leading "+" allowed), in any locale.
inline NumberRead ReadNumber(std::string_view text, double* out) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && IsCellBlank(*first)) ++first;
  while (last > first && IsCellBlank(last[-1])) --last;
  const std::string_view word(first, static_cast<std::size_t>(last - first));
  if (IsMissingWord(word)) return NumberRead::kMissing;
  const char* digits = first;
  if (digits < last && *digits == '+') {
    ++digits;
    if (digits < last && (*digits == '-' || *digits == '+'))
      return NumberRead::kNotNumber;  // "+-5"
  }
  if (digits == last) return NumberRead::kNotNumber;
  double v = 0;
  if (ReadPlainDecimal(digits, last, &v)) {
    *out = v;
    return NumberRead::kNumber;
  }
  const auto res = std::from_chars(digits, last, v);
  if (res.ptr != last) return NumberRead::kNotNumber;
  if (res.ec == std::errc::result_out_of_range) {
    // Too small is 0, as engines read it; too large no number at all. The magnitude is the
    // mantissa's digits before the point (or zeros after it) plus the exponent.
    const char* p = digits;
    const bool negative = *p == '-';
    if (negative) ++p;
    long magnitude = 0;
    while (p < last && *p == '0') ++p;
    for (; p < last && *p >= '0' && *p <= '9'; ++p) ++magnitude;
    if (p < last && *p == '.') {
      ++p;
      if (magnitude == 0) {
        for (; p < last && *p == '0'; ++p) --magnitude;
      }
      while (p < last && *p >= '0' && *p <= '9') ++p;
    }
    long exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
      ++p;
      const bool down = p < last && *p == '-';
      if (p < last && (*p == '-' || *p == '+')) ++p;
      for (; p < last && *p >= '0' && *p <= '9' && exponent < 100000; ++p) {
        exponent = exponent * 10 + (*p - '0');
      }
      if (down) exponent = -exponent;
    }
    if (magnitude + exponent > 0) return NumberRead::kTooLarge;
    *out = negative ? -0.0 : 0.0;
    return NumberRead::kNumber;
  }
  if (res.ec != std::errc()) return NumberRead::kNotNumber;
  if (std::isinf(v)) return NumberRead::kInfinite;
  if (std::isnan(v)) return NumberRead::kMissing;
  *out = v;
  return NumberRead::kNumber;
}

// A cell that reads whole as a finite number.
inline bool ParseNumber(std::string_view text, double* out) {
  return ReadNumber(text, out) == NumberRead::kNumber;
}

// The number of digits after the decimal point of a number's text.
inline int DecimalsOf(std::string_view text) {
  const auto dot = text.find('.');
  if (dot == std::string_view::npos) return 0;
  int d = 0;
  for (std::size_t i = dot + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++d;
  return d;
}

// An integer written with more digits than a double keeps exactly (beyond 2^53) whose value
// `v` read is not the integer written: such integers are ids, and two of them may read as one.
inline bool IsWideInteger(std::string_view text, double v) {
  if (text.size() < 16) return false;
  std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  while (i < text.size() && text[i] == '0') ++i;
  const std::string_view digits = text.substr(i);
  if (digits.size() < 16) return false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  if (digits.size() > 19) return true;
  std::uint64_t u = 0;
  for (const char c : digits) u = u * 10 + static_cast<std::uint64_t>(c - '0');
  const double a = std::fabs(v);
  return !(a < 18446744073709551616.0) || static_cast<std::uint64_t>(a) != u;
}

}  // namespace kestgagv::data
