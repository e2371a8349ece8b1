/*
 * Works on text as bytes. The UTF-8 helpers step by the length a lead byte announces;
 * Utf8SequenceLength drives Utf8Length, Utf8PrefixBytes and through them ShownText. The case
 * helpers fold only ASCII letters, with CompareNoCase behind EqualsNoCase and NoCaseHash matching
 * it. The number helpers use std::to_chars and std::from_chars, so "." is the decimal point under
 * any locale.
 */
#include "host/text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace kestgagv {

namespace {
bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}
}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t want = 1;
  // F0–F7 announce four bytes, E0–EF three and C0–DF two; F8–FF, ASCII and a stray continuation
  // byte count as one.
  if (lead >= 0xF0 && lead < 0xF8) {
    want = 4;
  } else if (lead >= 0xE0) {
    want = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    want = 2;
  }
  std::size_t n = 1;
  // Only continuation bytes actually present are counted: "\xE2\x82" at the end of the text gives
  // 2, and a lead byte followed by ASCII gives 1.
  while (n < want && pos + n < text.size() &&
         IsContinuation(static_cast<unsigned char>(text[pos + n]))) {
    ++n;
  }
  return n;
}

std::size_t FirstNonUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The lead byte fixes the length and the range of the second byte (RFC 3629's table).
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 could only start overlong forms and F5 and above lie past U+10FFFF, so all of them
    // fall to the final else.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      // E0 with a second byte below A0 is overlong; ED with one above 9F encodes a surrogate.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      // F0 with a second byte below 90 is overlong; F4 with one above 8F lies beyond U+10FFFF.
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return i;
    }
    // The length test runs first, so a sequence cut off by the end returns its lead position
    // without reading past the text.
    if (i + len > n || p[i + 1] < lo || p[i + 1] > hi) return i;
    for (std::size_t k = 2; k < len; ++k) {
      if (!IsContinuation(p[i + k])) return i;
    }
    i += len;
  }
  return std::string_view::npos;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += Utf8SequenceLength(text, pos)) ++count;
  return count;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxChars) {
  std::size_t pos = 0;
  // For example, "añb" with maxChars 2 gives 3: "a" adds 1 byte and "ñ" adds 2.
  for (std::size_t chars = 0; chars < maxChars && pos < text.size(); ++chars) {
    pos += Utf8SequenceLength(text, pos);
  }
  return pos;
}

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t h) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::size_t NoCaseHash::operator()(std::string_view s) const {
  // It uses the same offset and prime as Fnv1a, with A–Z lowered first, so names NoCaseEqual calls
  // equal hash the same.
  std::size_t h = 1469598103934665603ull;  // FNV-1a over lower-cased bytes
  for (char c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return h;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When one text is a prefix of the other, the shorter sorts first: "ab" against "ABC" gives -1.
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string FormatShortest(double value) {
  char buf[64];
  // std::to_chars never consults the locale and gives the shortest exact round trip.
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  if (res.ec != std::errc()) return "0";
  return std::string(buf, res.ptr);
}

std::string FormatPlain(double value) {
  // -0.0 == 0 also holds, so negative zero takes this branch.
  if (value == 0) return "0";  // no "-0"
  const double a = std::fabs(value);
  // In this range the fixed form without a precision is still exact: 100000 gives "100000" and
  // 0.00002 gives "0.00002". A value of 1e20 falls through to "1e+20".
  if (a >= 1e-5 && a < 1e16) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec == std::errc()) return std::string(buf, res.ptr);
  }
  return FormatShortest(value);
}

std::string FormatFixed(double value, int decimals) {
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return "0";
  return std::string(buf, res.ptr);
}

namespace {
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}
}  // namespace

bool ParseDouble(std::string_view text, double* out) {
  std::string t(Trim(text));
  if (t.empty()) return false;
  // Users under a decimal-comma locale type "12,5"; one comma is read as the decimal point.
  if (t.find('.') == std::string::npos) {
    const auto comma = t.find(',');
    // Only when there is no "." and exactly one comma: "12,5" reads as 12.5, while "1,2,3" and
    // "1,234.5" stay as they are and fail below.
    if (comma != std::string::npos && t.find(',', comma + 1) == std::string::npos) t[comma] = '.';
  }
  const char* first = t.data();
  // std::from_chars accepts a leading "-" but not "+", so a "+" is skipped here.
  if (*first == '+') ++first;
  double v = 0;
  const auto res = std::from_chars(first, t.data() + t.size(), v);
  // The whole trimmed text must be consumed, out-of-range values fail, and "inf" or "nan" from
  // from_chars are refused; *out is written only on success.
  if (res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool ParseLong(std::string_view text, long* out) {
  const std::string_view t = Trim(text);
  if (t.empty()) return false;
  const char* first = t.data();
  if (*first == '+') ++first;
  long v = 0;
  const auto res = std::from_chars(first, t.data() + t.size(), v);
  if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return false;
  *out = v;
  return true;
}

std::string ShownText(std::string_view text, std::size_t maxChars) {
  const std::size_t length = Utf8Length(text);
  const std::string_view shown = text.substr(0, Utf8PrefixBytes(text, maxChars));
  std::string out = "\"";
  for (char ch : shown) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      static const char* const kHex = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
  if (shown.size() < text.size()) {
    // Example: a 100-character ASCII text with maxChars 80 gives a quote, 80 characters, "...", a
    // quote and " (100 characters)".
    out.insert(out.size() - 1, "...");
    out += " (" + std::to_string(length) + " characters)";
  }
  return out;
}

std::string TrimBlanks(std::string_view text) {
  // Only space, tab, CR and LF are removed, a narrower set than the isspace test the parsers use;
  // an all-blank text gives "".
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace kestgagv
