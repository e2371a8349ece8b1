/*
 * Builds command-language text from free input. KestSmartQuotedString picks a literal form from
 * the quotes the text holds. VariableNameProblem checks a name against the character classes and
 * the reserved-word list in a fixed order, reporting the first rule broken. KestSyntaxForceDecimal
 * swaps the locale's decimal separator for ".".
 */
#include "host/syntax.h"

#include <clocale>
#include <cstring>

namespace kestgagv {

KestSmartQuotedString::KestSmartQuotedString(std::string_view raw) {
  // A command reaches the host as a C string: a NUL inside a literal would end it there.
  std::string kept;
  if (raw.find('\0') != std::string_view::npos) {
    for (const char c : raw) {
      if (c != '\0') kept += c;
    }
    raw = kept;
  }
  const std::string_view text = raw;
  const bool hasSingle = text.find('\'') != std::string_view::npos;
  const bool hasDouble = text.find('"') != std::string_view::npos;
  // Examples: it's becomes "it's"; say "hi" becomes 'say "hi"'; it's "x" becomes 'it''s "x"'.
  if (hasSingle && !hasDouble) {
    quoted_.reserve(text.size() + 2);
    quoted_ += '"';
    quoted_ += text;
    quoted_ += '"';
    return;
  }
  quoted_.reserve(text.size() + 2);
  quoted_ += '\'';
  for (const char c : text) {
    quoted_ += c;
    if (c == '\'') quoted_ += '\'';
  }
  quoted_ += '\'';
}

bool IsNameStartChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
  return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '$' ||
         c == '#';
}

bool IsReservedWord(std::string_view word) {
  static constexpr std::string_view kReserved[] = {"ALL", "AND", "BY",  "EQ", "GE", "GT",  "LE",
                                                   "LT",  "NE",  "NOT", "OR", "TO", "WITH"};
  // The size test skips most entries before any byte is compared; only ASCII lower-case letters
  // are raised, so "with" and "With" both match WITH.
  for (std::string_view r : kReserved) {
    if (r.size() != word.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < r.size() && same; ++i) {
      const char c = word[i];
      same = (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == r[i];
    }
    if (same) return true;
  }
  return false;
}

const char* VariableNameProblem(std::string_view name) {
  // Every phrase is a string literal, so the returned pointer stays valid for the whole run.
  if (name.empty()) return "a name may not be empty";
  // The limit counts bytes, so a name of non-ASCII characters reaches it in fewer characters.
  if (name.size() > kMaxVariableNameBytes) return "a name may hold at most 64 bytes";
  const auto first = static_cast<unsigned char>(name[0]);
  // This is checked before the start-character rule so that a leading "$" gets its own message
  // rather than the general one.
  if (first == '$') return "a name may not start with \"$\", which marks the built-in variables";
  if (!IsNameStartChar(first)) return "a name must start with a letter or \"@\"";
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (!IsNameChar(static_cast<unsigned char>(name[i]))) {
      return "a name holds only letters, digits and \".\", \"_\", \"$\", \"#\", \"@\"";
    }
  }
  if (name.back() == '.') return "a name may not end in \".\"";
  if (IsReservedWord(name)) return "a name may not be a reserved word";
  return nullptr;
}

namespace {
// The locale's separator when it is not "." already; empty otherwise.
std::string LocaleSeparator() {
  const char* point = std::localeconv()->decimal_point;
  if (point == nullptr || std::strcmp(point, ".") == 0 || *point == '\0') return {};
  return point;
}
}  // namespace

void KestSyntaxForceDecimal(std::string& number) {
  const std::string sep = LocaleSeparator();
  if (sep.empty()) return;
  // Only the first separator is replaced: under a "," locale "12,5" becomes "12.5".
  const auto pos = number.find(sep);
  if (pos == std::string::npos) return;
  std::string fixed = number.substr(0, pos);
  fixed += '.';
  fixed.append(number, pos + sep.size(), std::string::npos);
  number = std::move(fixed);
}

void KestSyntaxForceDecimal(char* number) {
  if (number == nullptr) return;
  const std::string sep = LocaleSeparator();
  char* at = std::strstr(number, sep.c_str());
  if (at == nullptr) return;
  // "." is never longer than the separator, so the text only shrinks in place.
  *at = '.';
  // The length plus one moves the terminating NUL along with the tail.
  std::memmove(at + 1, at + sep.size(), std::strlen(at + sep.size()) + 1);
}

}  // namespace kestgagv
