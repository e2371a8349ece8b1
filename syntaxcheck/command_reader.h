// The one reader of the command texts this library writes: an IGRAPH or MAPS command read into
// a tree of subcommands and their items. The checker, the summaries and the drawing all read
// commands through it, so that they cannot disagree about what a command says.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "syntaxcheck/command_check.h"

namespace kestgagv {

struct CommandItem {
  enum class Kind { kWord, kString, kVar, kEquals, kComma, kGroup };
  Kind kind = Kind::kWord;
  std::string text;                // a word as written, a string unquoted, a variable's name
  std::vector<CommandItem> items;  // a group's contents
  std::size_t offset = 0;          // byte offset in the command text
  bool attached = false;           // no blank before it ("ON(SUM)", "SD(2.5)")

  bool IsWord(std::string_view word) const;  // compared ignoring case
  bool IsWord() const { return kind == Kind::kWord; }
  bool IsGroup() const { return kind == Kind::kGroup; }
  bool IsVar() const { return kind == Kind::kVar; }
  bool IsString() const { return kind == Kind::kString; }
  // A number written as a word; false for anything else.
  bool Number(double* out) const;
};

using CommandItems = std::vector<CommandItem>;

// The index of the item after WORD and an optional "=", or items.size() when WORD is absent.
std::size_t ValueIndex(const CommandItems& items, std::string_view word, std::size_t from = 0);
// The item after WORD and an optional "=", or null.
const CommandItem* ValueOf(const CommandItems& items, std::string_view word);
// Whether WORD stands among the items (not inside groups).
bool HasWord(const CommandItems& items, std::string_view word);

struct Subcommand {
  std::string keyword;  // in capitals
  CommandItems items;
  std::size_t offset = 0;  // of the "/"
};

struct Command {
  enum class Kind { kGraph, kMap };
  CommandCheck check;  // ok, or the first fault
  Kind kind = Kind::kGraph;
  std::vector<Subcommand> subcommands;

  const Subcommand* Find(std::string_view keyword) const;
  std::vector<const Subcommand*> FindAll(std::string_view keyword) const;
};

Command ReadCommand(std::string_view text);

}  // namespace kestgagv
