/*
 * Reads an IGRAPH or MAPS command text into a Command: its kind, its subcommands each holding a
 * tree of items, and a CommandCheck that is either ok or the first fault with its offset, line and
 * column. ReadCommand runs one Reader over the text. Reader::Run walks it character by character,
 * handing quotes to StringEnd and Unquote, slashes to Keyword and VAR( to Var, and adds words,
 * signs and groups itself through Add. Fail keeps only the first fault, so the early returns after
 * a fault hand back the tree built so far. The free helpers look up subcommands and the value
 * after a word, all ignoring case.
 */
#include "syntaxcheck/command_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "host/syntax.h"

namespace kestgagv {

namespace {

// The subcommands each command's dialogs write, compared ignoring case.
constexpr std::string_view kGraphKeywords[] = {
    "VIEWNAME",  "X1",         "X2",         "X",          "Y",         "Z",          "COLOR",
    "STYLE",     "SIZE",       "PANEL",      "POINTLABEL", "CASELABEL", "COORDINATE", "EFFECT",
    "TITLE",     "SUBTITLE",   "CAPTION",    "CHARTLOOK",  "X1LENGTH",  "YLENGTH",    "X2LENGTH",
    "CATORDER",  "SCALERANGE", "COMBINE",    "BAR",        "STACKBAR",  "AREA",       "LINE",
    "ERRORBAR",  "SCATTER",    "FITLINE",    "SPIKE",      "FORMAT",    "PIE",        "BOX",
    "HISTOGRAM", "CLUSTER",    "SUMMARYVAR", "NORMALIZE"};
constexpr std::string_view kMapKeywords[] = {
    "GVAR",   "XY",     "LOOKUP",    "GSET",           "SHOWLABEL",      "TITLE",
    "BARMAP", "PIEMAP", "SYMBOLMAP", "DOTMAP",         "ROVMAP",         "IVMAP",
    "THEME",  "GEOSET", "LAYER",     "GEOGRAPHICVAR1", "GEOGRAPHICVAR2", "BARCATEGORY",
    "BAR",    "COMBINE"};

// Both words need the same length and the same letters under std::toupper, so "x1" matches "X1"
// but "X1 " does not.
bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

bool IsKeywordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A word stops at a blank, at any sign Run handles by itself, or at a quote. For example, "MEAN)"
// yields the word MEAN and then the ')' step.
bool EndsWord(char c) {
  return IsBlank(c) || c == '/' || c == '=' || c == '(' || c == ')' || c == ',' || c == '\'' ||
         c == '"';
}

std::string Upper(std::string_view word) {
  std::string out(word);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Reads the command in one pass, judging it as it goes: the first fault in text order is kept
// and the tree stops growing there.
class Reader {
 public:
  // Only a view is kept, so the text must outlive the Reader. The returned Command still holds its
  // own std::string copies of every word, string and name.
  explicit Reader(std::string_view text) : text_(text) {}

  // Trims blanks from both ends, takes the command word, checks the final period, then scans up to
  // that period. depth counts parentheses over the whole command. attached turns true after a
  // string, ')', keyword, VAR or word, and false after a blank, '(', '=' or ','.
  Command Run() {
    std::size_t begin = 0, end = text_.size();
    while (begin < end && IsBlank(text_[begin])) ++begin;
    while (end > begin && IsBlank(text_[end - 1])) --end;
    // For an all-blank text begin has already run to the end, so the fault sits just past the
    // blanks.
    if (begin == end) return Failed(begin, "the text holds no command");
    // The command word is matched exactly, in capitals, and must not run on into a keyword
    // character: "IGRAPHS" and "igraph" both reach the else branch.
    if (StartsWord(begin, "IGRAPH")) {
      command_.kind = Command::Kind::kGraph;
      begin += 6;
    } else if (StartsWord(begin, "MAPS")) {
      command_.kind = Command::Kind::kMap;
      begin += 4;
    } else {
      return Failed(begin, "a command starts with IGRAPH or MAPS");
    }
    if (text_[end - 1] != '.') return Failed(end, "the command does not end in \".\"");
    // end - 2 is at least the last letter of the command word, so it stays inside the text.
    if (text_[end - 2] == '.') return Failed(end - 1, "the command ends in \"..\"");
    const std::size_t limit = end - 1;
    int depth = 0;
    // Only the outermost open '(' is remembered, so an unclosed "((" is reported at the first one.
    std::size_t lastOpen = 0;
    bool attached = false;
    for (std::size_t i = begin; i < limit; ++i) {
      const char c = text_[i];
      // Blanks at both ends were trimmed, so any line break left lies inside the command.
      if (c == '\n' || c == '\r') return Failed(i, "a line break inside the command");
      if (IsBlank(c)) {
        attached = false;
        continue;
      }
      if (c == '\'' || c == '"') {
        const std::size_t close = StringEnd(i, limit);
        // StringEnd has already recorded the fault when it returns npos.
        if (close == std::string_view::npos) return Result();
        Add(CommandItem::Kind::kString, Unquote(i, close), i, attached);
        // i moves to the closing quote, and the loop's ++i steps past it.
        i = close;
        attached = true;
        continue;
      }
      if (c == '(') {
        if (depth++ == 0) lastOpen = i;
        Add(CommandItem::Kind::kGroup, {}, i, attached);
        // Add put the group into the current list and open_ is not changed yet, so Items() still
        // names that list and its back() is the new group. Its items take new items until ')' pops
        // it. Before the first subcommand Add drops the group and nothing is pushed here.
        if (Items() != nullptr) open_.push_back(&Items()->back().items);
        attached = false;
        continue;
      }
      if (c == ')') {
        // depth spans the whole command while open_ is cleared at each subcommand. A ')' after a
        // '/' can therefore balance a '(' of the subcommand before without reopening its group.
        if (--depth < 0) return Failed(i, "\")\" closes no parenthesis");
        if (!open_.empty()) open_.pop_back();
        attached = true;
        continue;
      }
      // A period ends the command only when a blank follows, so "3.0" stays part of a word while
      // "3. /X" fails here. The real final period lies at limit and is never scanned.
      if (c == '.' && i + 1 < text_.size() && IsBlank(text_[i + 1])) {
        return Failed(i, "\".\" ends the command before its end");
      }
      if (c == '/') {
        if (!Keyword(i, limit)) return Result();
        // Keyword left skipTo_ just past the keyword; i is set one before it because the loop
        // increments.
        i = skipTo_ - 1;
        attached = true;
        continue;
      }
      if (c == '=' || c == ',') {
        Add(c == '=' ? CommandItem::Kind::kEquals : CommandItem::Kind::kComma, std::string(1, c), i,
            attached);
        attached = false;
        continue;
      }
      // Var returns 0 when no ')' comes before the final period. The text then falls through and
      // is read as the word VAR, whose '(' opens a group that the final depth check reports as
      // never closed.
      if (IsVarStart(i)) {
        const std::size_t after = Var(i, limit);
        if (after == std::string_view::npos) return Result();
        if (after != 0) {
          i = after - 1;
          attached = true;
          continue;
        }
      }
      // A word: up to a blank, a sign of the language or the period that ends the command.
      std::size_t j = i;
      // The j > i guard lets a word begin at a VAR( that Var declined, reading just "VAR" up to
      // its '('; later in a word the word stops before an accepted VAR(.
      while (j < limit && !EndsWord(text_[j]) && !(j > i && IsVarStart(j))) {
        if (text_[j] == '.' && j + 1 < text_.size() && IsBlank(text_[j + 1])) break;
        ++j;
      }
      Add(CommandItem::Kind::kWord, std::string(text_.substr(i, j - i)), i, attached);
      i = j - 1;
      attached = true;
    }
    if (depth > 0) return Failed(lastOpen, "\"(\" is never closed");
    return Result();
  }

 private:
  // Case-sensitive prefix match; the next character must then be missing or not a keyword
  // character.
  bool StartsWord(std::size_t pos, std::string_view word) const {
    if (text_.substr(pos, word.size()) != word) return false;
    const std::size_t after = pos + word.size();
    return after >= text_.size() || !IsKeywordChar(text_[after]);
  }

  // VAR( that begins a word.
  bool IsVarStart(std::size_t pos) const {
    // A cheap first-letter test runs before the four-character compare. substr shortens at the
    // text's end, so fewer than four characters never match.
    if (text_[pos] != 'V' && text_[pos] != 'v') return false;
    if (!SameWord(text_.substr(pos, 4), "VAR(")) return false;
    // VAR( counts only at offset 0 or where the previous character fails IsNameChar.
    return pos == 0 || !IsNameChar(static_cast<unsigned char>(text_[pos - 1]));
  }

  // The items new ones join: the open group's, else the current subcommand's; null before the
  // first subcommand.
  CommandItems* Items() {
    if (!open_.empty()) return open_.back();
    if (command_.subcommands.empty()) return nullptr;
    return &command_.subcommands.back().items;
  }

  void Add(CommandItem::Kind kind, std::string text, std::size_t offset, bool attached) {
    CommandItems* items = Items();
    // Items before the first '/' have no list to join and are dropped without a fault.
    if (items == nullptr) return;
    CommandItem item;
    item.kind = kind;
    item.text = std::move(text);
    item.offset = offset;
    item.attached = attached;
    items->push_back(std::move(item));
  }

  // Copies the characters between the quotes; on a doubled quote it copies one and skips the
  // second, so 'it''s' gives it's. close must come from StringEnd.
  std::string Unquote(std::size_t open, std::size_t close) const {
    const char quote = text_[open];
    std::string out;
    for (std::size_t i = open + 1; i < close; ++i) {
      out += text_[i];
      if (text_[i] == quote) ++i;  // a doubled quote stands for one
    }
    return out;
  }

  // The offset of the closing quote of the string opened at `open`, doubled quotes inside.
  std::size_t StringEnd(std::size_t open, std::size_t limit) {
    const char quote = text_[open];
    for (std::size_t i = open + 1; i < limit; ++i) {
      if (text_[i] == '\n' || text_[i] == '\r') {
        Fail(i, "a line break inside a quoted string");
        return std::string_view::npos;
      }
      if (text_[i] != quote) continue;
      // A doubled quote is content, not the end. In 'a''b' the scan passes the quotes at offsets 2
      // and 3 and returns 5.
      if (i + 1 < limit && text_[i + 1] == quote) {
        ++i;
        continue;
      }
      return i;
    }
    // The search stops at limit, so a string closed only after the final period is reported at its
    // opening quote.
    Fail(open, std::string("the string opened with ") + quote + " is not closed");
    return std::string_view::npos;
  }

  // Skips spaces (not tabs) after the slash, reads keyword characters, and checks them against the
  // list for the command's kind. On success it starts a new Subcommand that takes the items that
  // follow.
  bool Keyword(std::size_t slash, std::size_t limit) {
    const bool graph = command_.kind == Command::Kind::kGraph;
    std::size_t i = slash + 1;
    while (i < limit && text_[i] == ' ') ++i;
    std::size_t end = i;
    while (end < limit && IsKeywordChar(text_[end])) ++end;
    const std::string_view word = text_.substr(i, end - i);
    // Any non-keyword character right after the slash and its spaces, or the final period, leaves
    // the word empty.
    if (word.empty()) return Fail(slash, "\"/\" is not followed by a subcommand");
    bool known = false;
    if (graph) {
      known = std::any_of(std::begin(kGraphKeywords), std::end(kGraphKeywords),
                          [&](std::string_view k) { return SameWord(word, k); });
    } else {
      known = std::any_of(std::begin(kMapKeywords), std::end(kMapKeywords),
                          [&](std::string_view k) { return SameWord(word, k); });
      // The bar-map dialog numbers its bar heights.
      constexpr std::string_view kHeight = "BARHEIGHT";
      // BARHEIGHT must be followed by at least one digit and nothing but digits: BARHEIGHT3 and
      // barheight12 pass, while BARHEIGHT and BARHEIGHTX do not.
      known = known ||
              (word.size() > kHeight.size() && SameWord(word.substr(0, kHeight.size()), kHeight) &&
               std::all_of(word.begin() + kHeight.size(), word.end(),
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }));
    }
    if (!known) {
      return Fail(
          i, "\"" + std::string(word) + "\" is no subcommand of " + (graph ? "IGRAPH" : "MAPS"));
    }
    open_.clear();  // a subcommand never continues a group of the one before
    Subcommand sub;
    sub.keyword = Upper(word);
    sub.offset = slash;
    command_.subcommands.push_back(std::move(sub));
    // The keyword is read; the loop goes on after it.
    skipTo_ = end;
    return true;
  }

  // VAR(name): one valid variable name. The offset after it, 0 when the parenthesis is not
  // closed before the end (the balance check says it), npos on a fault.
  std::size_t Var(std::size_t pos, std::size_t limit) {
    // open is the '(' of VAR(. The name is everything up to the first ')', blanks included, and
    // VariableNameProblem decides whether it is acceptable.
    const std::size_t open = pos + 3;
    const std::size_t close = text_.find(')', open);
    if (close == std::string_view::npos || close >= limit) return 0;
    const std::string_view name = text_.substr(open + 1, close - open - 1);
    if (const char* problem = VariableNameProblem(name)) {
      Fail(open + 1, "VAR(" + std::string(name) + "): " + problem);
      return std::string_view::npos;
    }
    // A VAR item is always stored unattached, at the offset of its V.
    Add(CommandItem::Kind::kVar, std::string(name), pos, false);
    return close + 1;
  }

  Command Failed(std::size_t offset, std::string what) {
    Fail(offset, std::move(what));
    return Result();
  }

  // Moves the tree out, so a Reader yields its Command only once.
  Command Result() { return std::move(command_); }

  // Records the first fault only; always false, so that callers can return it.
  bool Fail(std::size_t offset, std::string what) {
    CommandCheck& result = command_.check;
    // Later faults are ignored; the first in text order survives because the scan stops there.
    if (!result.ok) return false;
    result.ok = false;
    result.offset = offset;
    // Line and column are 1-based and counted by '\n' before the offset. With a '\n' at offset 3
    // and a fault at offset 8, line is 2 and column is 8 - 4 + 1 = 5.
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    result.line = line;
    result.column = offset - lineStart + 1;
    result.what = std::move(what);
    return false;
  }

  std::string_view text_;
  Command command_;
  // The chain of groups still open in the current subcommand, innermost last; Items() adds to the
  // back one.
  std::vector<CommandItems*> open_;
  std::size_t skipTo_ = 0;
};

}  // namespace

bool CommandItem::IsWord(std::string_view word) const {
  return kind == Kind::kWord && SameWord(text, word);
}

// Accepts a word that std::from_chars reads whole after one optional '+'. "2.5" and "+3" give
// numbers; "12,5", "3A" and "+" give false and leave *out untouched.
bool CommandItem::Number(double* out) const {
  if (kind != Kind::kWord || text.empty()) return false;
  const char* first = text.data();
  if (*first == '+') ++first;
  double v = 0;
  const auto res = std::from_chars(first, text.data() + text.size(), v);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
  *out = v;
  return true;
}

// Returns the first item at or after from that is WORD, then skips one '='. In SHAPE = RECTANGLE
// the result is the index of RECTANGLE. When WORD is the last item the result equals items.size(),
// as if it were absent.
std::size_t ValueIndex(const CommandItems& items, std::string_view word, std::size_t from) {
  for (std::size_t i = from; i < items.size(); ++i) {
    if (!items[i].IsWord(word)) continue;
    std::size_t j = i + 1;
    if (j < items.size() && items[j].kind == CommandItem::Kind::kEquals) ++j;
    return j;
  }
  return items.size();
}

const CommandItem* ValueOf(const CommandItems& items, std::string_view word) {
  const std::size_t i = ValueIndex(items, word);
  return i < items.size() ? &items[i] : nullptr;
}

bool HasWord(const CommandItems& items, std::string_view word) {
  return std::any_of(items.begin(), items.end(),
                     [&](const CommandItem& item) { return item.IsWord(word); });
}

// Returns the first subcommand whose keyword matches ignoring case; FindAll keeps every match in
// text order.
const Subcommand* Command::Find(std::string_view keyword) const {
  for (const Subcommand& s : subcommands) {
    if (SameWord(s.keyword, keyword)) return &s;
  }
  return nullptr;
}

std::vector<const Subcommand*> Command::FindAll(std::string_view keyword) const {
  std::vector<const Subcommand*> out;
  for (const Subcommand& s : subcommands) {
    if (SameWord(s.keyword, keyword)) out.push_back(&s);
  }
  return out;
}

Command ReadCommand(std::string_view text) {
  return Reader(text).Run();
}

// Keeps only the verdict and drops the tree.
CommandCheck CheckCommand(std::string_view text) {
  return ReadCommand(text).check;
}

}  // namespace kestgagv
