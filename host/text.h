// Small text helpers shared by the host layer and the dialogs: UTF-8 aware counting and
// cutting, ASCII case folding, and number formatting that ignores the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestgagv {

// Number of code points in a UTF-8 text; a stray continuation byte counts as one.
std::size_t Utf8Length(std::string_view text);

// Byte length of the longest prefix holding at most `maxChars` code points, never splitting one.
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxChars);

// Byte length of the UTF-8 sequence that starts at text[pos] (1 for invalid bytes), clipped
// to the text so that a truncated sequence is never read past its end.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

// Where the first byte stands that is not part of well-formed UTF-8 (an overlong form, a
// surrogate, beyond U+10FFFF, a sequence cut short); npos when there is none.
std::size_t FirstNonUtf8(std::string_view text);

inline char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// Case-insensitive comparison of ASCII letters; other bytes compare as they are.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);

// FNV-1a of the bytes: a stamp of content that stays the same from run to run.
// `state`: the hash of the bytes before, for a text hashed a stretch at a time.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t state = 1469598103934665603ull);

// Hash and equality of names ignoring ASCII case, for containers looked up without building
// lower-cased copies.
struct NoCaseHash {
  std::size_t operator()(std::string_view s) const;
};
struct NoCaseEqual {
  bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};

// Shortest decimal form of a double that reads back exactly, with "." as decimal point and
// without trailing zeros ("50", "2.5", "1e+300").
std::string FormatShortest(double value);
// The same without an exponent where the plain form is as readable: from 0.00001 to 10^16
// ("100000", not "1e+05"; "0.00002", not "2e-05"), as a person reads a table or an axis.
std::string FormatPlain(double value);

// printf-style "%.Nf" with "." as decimal point whatever the locale.
std::string FormatFixed(double value, int decimals);

// Parses a whole decimal number (optionally signed, surrounding blanks allowed) with "." or the
// locale's separator; returns false when the text is no number.
// The text without blanks, tabs and line breaks at either end.
std::string TrimBlanks(std::string_view text);

// A text for a message: in double quotes, control characters written as \n, \r, \t or \xNN
// so that the message stays one line, and at most `maxChars` characters, a longer text cut
// with "..." and its length given: "abc..." (1048576 characters).
std::string ShownText(std::string_view text, std::size_t maxChars = 80);

bool ParseDouble(std::string_view text, double* out);
bool ParseLong(std::string_view text, long* out);

}  // namespace kestgagv
