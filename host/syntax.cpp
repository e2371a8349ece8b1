#include "host/syntax.h"

#include <clocale>
#include <cstring>

namespace kestgagv {

KestSmartQuotedString::KestSmartQuotedString(std::string_view text) {
  const bool hasSingle = text.find('\'') != std::string_view::npos;
  const bool hasDouble = text.find('"') != std::string_view::npos;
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
  std::memmove(at + 1, at + sep.size(), std::strlen(at + sep.size()) + 1);
}

}  // namespace kestgagv
