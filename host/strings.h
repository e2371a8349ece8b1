// Loading and filling texts of the string table.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "host/pstring.h"
#include "resources/strings.h"

namespace kestgagv {

// A string id checked against the table at compile time: a literal id that the table lacks
// does not build.
struct StrId {
  consteval StrId(int id) : value(id) {  // NOLINT: literals convert implicitly
    if (res::FindStringIndex(id) < 0) throw "string id missing from the string table";
  }
  int value;
};

// One message argument: a text or a whole number.
using MessageArg = std::variant<std::string_view, long>;

// Fills "%s", "%d", "%ld", "%u" in order from args; "%%" stands for "%". A missing argument
// fills nothing; an argument of the other kind is written as it is.
std::string FormatMessage(std::string_view format, std::initializer_list<MessageArg> args);

std::string LoadStr(StrId id);
// For ids that come from data tables; an unknown id gives an empty text.
std::string LoadStrById(int id);

void KestLoadString(PString& out, StrId id, std::initializer_list<MessageArg> args = {});
std::string KestLoadString(StrId id, std::initializer_list<MessageArg> args);

}  // namespace kestgagv
