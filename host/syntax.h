// Syntax helpers: quoting free text for the command language and the decimal-point fix.
#pragma once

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

// Turns the decimal separator of a number formatted under the process locale into ".".
void KestSyntaxForceDecimal(char* number);
void KestSyntaxForceDecimal(std::string& number);

}  // namespace kestgagv
