// Syntax helpers: quoting free text for the command language and the decimal-point fix.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestgagv {

// The text as a quoted string literal of the command syntax. Without a single quote it is
// wrapped in single quotes; with a single quote and no double quote in double quotes; with both
// in single quotes with every single quote doubled, so no text can end its literal early.
class KestSmartQuotedString {
 public:
  explicit KestSmartQuotedString(std::string_view text);
  const std::string& str() const { return quoted_; }
  operator const std::string&() const { return quoted_; }  // NOLINT: read as text

 private:
  std::string quoted_;
};

// Variable names the command language can hold: 1 to 64 bytes; a letter or "@" first (every
// non-ASCII character counts as a letter); then letters, digits, ".", "_", "$", "#" or "@", but
// no final "."; no reserved word in any case; no "$" first, which marks the built-ins.
inline constexpr std::size_t kMaxVariableNameBytes = 64;
// Null when the name is valid; otherwise the rule it breaks, as a short phrase.
const char* VariableNameProblem(std::string_view name);
bool IsReservedWord(std::string_view word);
bool IsNameStartChar(unsigned char c);
bool IsNameChar(unsigned char c);

// Turns the decimal separator of a number formatted under the process locale into ".".
void KestSyntaxForceDecimal(char* number);
void KestSyntaxForceDecimal(std::string& number);

}  // namespace kestgagv
