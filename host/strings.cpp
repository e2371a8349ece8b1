/*
 * Fills message templates from the string table. FormatMessage walks the format once, copying
 * bytes and taking one argument per conversion in order. The loaders look a text up by id and
 * either return it or pass it through FormatMessage.
 */
#include "host/strings.h"

#include <cassert>

namespace kestgagv {

std::string FormatMessage(std::string_view format, std::initializer_list<MessageArg> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // A trailing "%" and every ordinary byte are copied unchanged.
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    std::size_t j = i + 1;
    if (format[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    if (format[j] == 'l') ++j;
    // An unknown conversion writes only its "%" and leaves the bytes after it to later rounds, so
    // "%x" comes out as "%x".
    if (j >= format.size() || (format[j] != 's' && format[j] != 'd' && format[j] != 'u')) {
      out += c;
      continue;
    }
    if (next != args.end()) {
      if (const auto* text = std::get_if<std::string_view>(&*next)) {
        out += *text;
      } else {
        out += std::to_string(std::get<long>(*next));
      }
      ++next;
    }
    // The conversion is consumed even when no argument is left: FormatMessage("%d%%", {}) gives
    // "%".
    i = j;
  }
  return out;
}

std::string LoadStr(StrId id) {
  return std::string(res::FindString(id.value)->text);
}

std::string LoadStrById(int id) {
  const res::StringEntry* entry = res::FindString(id);
  assert(entry != nullptr && "string id missing from the string table");
  return entry ? std::string(entry->text) : std::string();
}

void KestLoadString(PString& out, StrId id, std::initializer_list<MessageArg> args) {
  out = PString(FormatMessage(res::FindString(id.value)->text, args));
}

std::string KestLoadString(StrId id, std::initializer_list<MessageArg> args) {
  return FormatMessage(res::FindString(id.value)->text, args);
}

}  // namespace kestgagv
