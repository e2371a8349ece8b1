// A page's remembered values as one table: each row names a value, the page member that holds
// it, its type and default, which key keeps it, and optionally the check box or radio buttons
// that show it. Reset, Sync and the never-shown path all walk the same table, so a value's
// name is written once.
#pragma once

#include <algorithm>
#include <climits>
#include <span>
#include <string>

namespace kestgagv {

template <class Page>
struct Remembered {
  enum class Kind { kLong, kFloat, kString };

  const char* name = "";
  Kind kind = Kind::kLong;
  long Page::*longField = nullptr;
  double Page::*floatField = nullptr;
  std::string Page::*textField = nullptr;
  long longDefault = 0;
  double floatDefault = 0.0;
  const char* textDefault = "";
  int useVariablesKey = 0;  // nonzero: the chart definition's key rather than the page's
  long minimum = LONG_MIN;  // a stored long outside the range is clamped on reading
  long maximum = LONG_MAX;
  long (*normalize)(long) = nullptr;  // maps a stored long to one the page can hold
  int checkBox = 0;                   // a check box that shows a 0/1 value
  std::span<const int> radios;        // radio buttons that show the value as an index
  int edit = 0;                       // an edit field that shows a text value
  int prefixed = 0;  // nonzero: the page's remembered-name prefix goes before the name

  constexpr Remembered Check(int id) const {
    Remembered r = *this;
    r.checkBox = id;
    return r;
  }
  constexpr Remembered Radios(std::span<const int> ids) const {
    Remembered r = *this;
    r.radios = ids;
    return r;
  }
  constexpr Remembered Clamp(long low, long high) const {
    Remembered r = *this;
    r.minimum = low;
    r.maximum = high;
    return r;
  }
  constexpr Remembered Normalize(long (*fn)(long)) const {
    Remembered r = *this;
    r.normalize = fn;
    return r;
  }
  constexpr Remembered Edit(int id) const {
    Remembered r = *this;
    r.edit = id;
    return r;
  }
  constexpr Remembered Prefixed() const {
    Remembered r = *this;
    r.prefixed = 1;
    return r;
  }
  constexpr Remembered InVariablesKey() const {
    Remembered r = *this;
    r.useVariablesKey = 1;
    return r;
  }
};

template <class Page>
constexpr Remembered<Page> RememberLong(const char* name, long Page::*field, long def) {
  Remembered<Page> r;
  r.name = name;
  r.longField = field;
  r.longDefault = def;
  return r;
}

template <class Page>
constexpr Remembered<Page> RememberFloat(const char* name, double Page::*field, double def) {
  Remembered<Page> r;
  r.name = name;
  r.kind = Remembered<Page>::Kind::kFloat;
  r.floatField = field;
  r.floatDefault = def;
  return r;
}

template <class Page>
constexpr Remembered<Page> RememberText(const char* name, std::string Page::*field,
                                        const char* def) {
  Remembered<Page> r;
  r.name = name;
  r.kind = Remembered<Page>::Kind::kString;
  r.textField = field;
  r.textDefault = def;
  return r;
}

}  // namespace kestgagv
