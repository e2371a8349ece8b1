// A checker of the command texts this library writes: one IGRAPH or MAPS command, closed
// strings, balanced parentheses, valid names in VAR(...), and only the subcommands the library
// writes for that command. It knows the language only as far as this library speaks it, and
// judges through the command reader (command_reader.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestgagv {

struct CommandCheck {
  bool ok = true;
  std::size_t offset = 0;  // byte offset of the fault in the text
  std::size_t line = 0;    // 1-based line and byte column of the fault
  std::size_t column = 0;
  std::string what;
};

CommandCheck CheckCommand(std::string_view text);

}  // namespace kestgagv
