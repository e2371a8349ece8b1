// PString: the host's string, a NUL-terminated byte text (UTF-8 throughout).
#pragma once

#include <string>
#include <string_view>

#include "host/text.h"

namespace kestgagv {

class PString {
 public:
  PString() = default;
  PString(const char* text) : text_(text ? text : "") {}  // NOLINT: implicit as the host's
  PString(std::string text) : text_(std::move(text)) {}   // NOLINT
  PString(std::string_view text) : text_(text) {}         // NOLINT

  // Case-sensitive byte comparison: negative, 0 or positive.
  int Compare(const char* other) const { return text_.compare(other ? other : ""); }
  int CompareNoCase(const char* other) const {
    return kestgagv::CompareNoCase(text_, other ? other : "");
  }

  const char* c_str() const { return text_.c_str(); }
  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }  // NOLINT
  bool IsEmpty() const { return text_.empty(); }
  std::size_t Length() const { return text_.size(); }

  friend bool operator==(const PString& a, const PString& b) { return a.text_ == b.text_; }
  friend bool operator<(const PString& a, const PString& b) { return a.text_ < b.text_; }

 private:
  std::string text_;
};

}  // namespace kestgagv
