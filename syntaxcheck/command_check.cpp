/*
 * Checks that a text is one IGRAPH or MAPS command. Run trims blanks, checks the leading command
 * word and the final period, then scans once from left to right. The scan jumps over quoted
 * strings, tracks the depth of parentheses, matches each subcommand after "/" against the
 * command's list, and checks the name inside each VAR(...). Fail records only the first fault,
 * with its offset, line and column, and every check returns as soon as a fault is recorded.
 */
#include "syntaxcheck/command_check.h"

#include <algorithm>
#include <cctype>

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
// Besides these words, CheckKeyword accepts BARHEIGHT followed by digits for MAPS.
constexpr std::string_view kMapKeywords[] = {
    "GVAR",   "XY",     "LOOKUP",    "GSET",           "SHOWLABEL",      "TITLE",
    "BARMAP", "PIEMAP", "SYMBOLMAP", "DOTMAP",         "ROVMAP",         "IVMAP",
    "THEME",  "GEOSET", "LAYER",     "GEOGRAPHICVAR1", "GEOGRAPHICVAR2", "BARCATEGORY",
    "BAR",    "COMBINE"};

// Compares ASCII case-insensitively and requires equal lengths, so a prefix never matches.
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

class Checker {
 public:
  explicit Checker(std::string_view text) : text_(text) {}

  CommandCheck Run() {
    std::size_t begin = 0, end = text_.size();
    while (begin < end && IsBlank(text_[begin])) ++begin;
    while (end > begin && IsBlank(text_[end - 1])) --end;
    if (begin == end) return Failed(begin, "the text holds no command");
    bool graph = false;
    // The command word must be upper case, unlike subcommands.
    if (StartsWord(begin, "IGRAPH")) {
      graph = true;
    } else if (!StartsWord(begin, "MAPS")) {
      return Failed(begin, "a command starts with IGRAPH or MAPS");
    }
    if (text_[end - 1] != '.') return Failed(end, "the command does not end in \".\"");
    // The command word guarantees at least four characters, so `end - 2` stays inside the text.
    if (text_[end - 2] == '.') return Failed(end - 1, "the command ends in \"..\"");
    int depth = 0;
    std::size_t lastOpen = 0;
    // Stops before the final period, which was checked above.
    for (std::size_t i = begin; i < end - 1; ++i) {
      const char c = text_[i];
      if (c == '\n' || c == '\r') return Failed(i, "a line break inside the command");
      if (c == '\'' || c == '"') {
        const std::size_t close = StringEnd(i, end - 1);
        // StringEnd has already recorded the fault.
        if (close == std::string_view::npos) return result_;
        // Resumes after the closing quote, so parentheses, slashes and periods inside strings are
        // never examined.
        i = close;
        continue;
      }
      if (c == '(') {
        // Remembers where the latest outermost parenthesis opened; if it is still open at the end,
        // that is where the fault is reported.
        if (depth++ == 0) lastOpen = i;
      } else if (c == ')') {
        if (--depth < 0) return Failed(i, "\")\" closes no parenthesis");
      } else if (c == '.' && i + 1 < end && IsBlank(text_[i + 1])) {
        return Failed(i, "\".\" ends the command before its end");
      } else if (c == '/') {
        if (!CheckKeyword(i, end - 1, graph)) return result_;
      } else if ((c == 'V' || c == 'v') && !CheckVar(i, end - 1)) {
        return result_;
      }
    }
    if (depth > 0) return Failed(lastOpen, "\"(\" is never closed");
    return result_;
  }

 private:
  // Exact case, and the word must end there: "IGRAPHX" does not start with IGRAPH.
  bool StartsWord(std::size_t pos, std::string_view word) const {
    if (text_.substr(pos, word.size()) != word) return false;
    const std::size_t after = pos + word.size();
    return after >= text_.size() || !IsKeywordChar(text_[after]);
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
      if (i + 1 < limit && text_[i + 1] == quote) {
        ++i;
        continue;
      }
      return i;
    }
    Fail(open, std::string("the string opened with ") + quote + " is not closed");
    return std::string_view::npos;
  }

  // Skips spaces after the slash. A word of letters, digits and underscores then follows and must
  // be in the command's list. The fault is reported at the word's start.
  bool CheckKeyword(std::size_t slash, std::size_t limit, bool graph) {
    std::size_t i = slash + 1;
    while (i < limit && text_[i] == ' ') ++i;
    std::size_t end = i;
    while (end < limit && IsKeywordChar(text_[end])) ++end;
    const std::string_view word = text_.substr(i, end - i);
    if (word.empty()) return Fail(slash, "\"/\" is not followed by a subcommand");
    if (graph) {
      for (std::string_view k : kGraphKeywords) {
        if (SameWord(word, k)) return true;
      }
    } else {
      for (std::string_view k : kMapKeywords) {
        if (SameWord(word, k)) return true;
      }
      // The bar-map dialog numbers its bar heights.
      constexpr std::string_view kHeight = "BARHEIGHT";
      // Needs at least one digit: BARHEIGHT2 passes, BARHEIGHT alone fails.
      if (word.size() > kHeight.size() && SameWord(word.substr(0, kHeight.size()), kHeight) &&
          std::all_of(word.begin() + kHeight.size(), word.end(),
                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return true;
      }
    }
    return Fail(i,
                "\"" + std::string(word) + "\" is no subcommand of " + (graph ? "IGRAPH" : "MAPS"));
  }

  // VAR( that begins a word holds one valid variable name.
  bool CheckVar(std::size_t pos, std::size_t limit) {
    if (!SameWord(text_.substr(pos, 4), "VAR(")) return true;
    if (pos > 0 && IsNameChar(static_cast<unsigned char>(text_[pos - 1]))) return true;
    const std::size_t open = pos + 3;
    const std::size_t close = text_.find(')', open);
    if (close == std::string_view::npos || close >= limit)
      return true;  // the balance check says it
    const std::string_view name = text_.substr(open + 1, close - open - 1);
    if (const char* problem = VariableNameProblem(name)) {
      return Fail(open + 1, "VAR(" + std::string(name) + "): " + problem);
    }
    return true;
  }

  CommandCheck Failed(std::size_t offset, std::string what) {
    Fail(offset, std::move(what));
    return result_;
  }

  // Records the first fault only; always false, so that callers can return it.
  bool Fail(std::size_t offset, std::string what) {
    if (!result_.ok) return false;
    result_.ok = false;
    result_.offset = offset;
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    result_.line = line;
    result_.column = offset - lineStart + 1;
    result_.what = std::move(what);
    return false;
  }

  std::string_view text_;
  CommandCheck result_;
};

}  // namespace

CommandCheck CheckCommand(std::string_view text) {
  return Checker(text).Run();
}

}  // namespace kestgagv
