/*
 * Turns script text into checked Action records. ParseScript splits on line breaks, and
 * ParseInline splits on ";" or line breaks outside quotes. Both number the pieces from 1 and pass
 * them to ParseLines. ParseLines tokenizes each piece, skips blank and "#" lines, and checks
 * argument counts with CheckAction. It stops at the first error with a "NAME:LINE: what" message.
 * ActionText goes the other way, quoting arguments so Tokenize reads them back as the same
 * strings.
 */
#include "session/script.h"

#include <map>

namespace kestgagv::session {

namespace {

// Splits on spaces, tabs and carriage returns. Quoted runs may sit inside a token, so ab"c d"e is
// the single token abc de. A pair of quotes with nothing between them still yields an empty token,
// because any is set at the opening quote.
bool Tokenize(const std::string& line, std::vector<std::string>* out, std::string* error) {
  out->clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string token;
    bool any = false;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      if (line[i] != '"') {
        token += line[i++];
        any = true;
        continue;
      }
      ++i;
      any = true;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // Escapes work only inside quotes: n and t become a line break and a tab, any other
        // character stands for itself. A trailing backslash is kept, and the run is then reported
        // as unclosed.
        if (c == '\\' && i < line.size()) {
          const char e = line[i++];
          token += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          token += c;
        }
      }
      if (!closed) {
        *error = "a quoted argument is not closed";
        return false;
      }
    }
    if (any) out->push_back(std::move(token));
  }
  return true;
}

ScriptResult ParseLines(const std::vector<std::pair<std::size_t, std::string>>& lines,
                        const std::string& name) {
  ScriptResult result;
  for (const auto& [number, text] : lines) {
    std::vector<std::string> tokens;
    std::string error;
    if (!Tokenize(text, &tokens, &error)) {
      result.error = name + ":" + std::to_string(number) + ": " + error;
      return result;
    }
    // Only the first token can make a line a comment, and it is checked after unquoting, so a
    // quoted "#x" first token also hides the line.
    if (tokens.empty() || tokens.front()[0] == '#') continue;
    // Line numbers come from the caller, so skipped blank and comment lines still count.
    Action action{number, tokens.front(), {tokens.begin() + 1, tokens.end()}};
    if (!CheckAction(action, &error)) {
      result.error = name + ":" + std::to_string(number) + ": " + error;
      return result;
    }
    result.actions.push_back(std::move(action));
  }
  result.ok = true;
  return result;
}

}  // namespace

std::string ActionText(const Action& action) {
  std::string out = action.verb;
  for (const std::string& arg : action.args) {
    // Empty arguments and those with blanks, quotes, backslashes, ";", "#" or line breaks are
    // quoted, so neither script form splits or skips them.
    const bool plain = !arg.empty() && arg.find_first_of(" \t\"\\;#\n\r") == std::string::npos;
    if (plain) {
      out += " " + arg;
      continue;
    }
    out += " \"";
    for (char c : arg) {
      // Only quote and backslash get a backslash, and line breaks become \n. A tab or carriage
      // return stays raw, which Tokenize keeps inside quotes.
      if (c == '"' || c == '\\') out += '\\';
      if (c == '\n') {
        out += "\\n";
        continue;
      }
      out += c;
    }
    out += '"';
  }
  return out;
}

bool CheckAction(const Action& action, std::string* error) {
  // Verb: least and most arguments (-1: any number).
  static const std::map<std::string, std::pair<int, int>> kVerbs = {
      {"page", {1, 1}},  {"drag", {2, 2}},   {"rdrag", {3, 3}},   {"menu", {2, 3}},
      {"set", {2, 2}},   {"click", {1, 1}},  {"answer", {1, -1}}, {"ok", {0, 0}},
      {"paste", {0, 0}}, {"cancel", {0, 0}}, {"reset", {0, 0}},   {"help", {0, 0}},
      {"flux", {0, 1}},  {"print", {0, 0}},  {"host", {2, 3}},    {"close", {0, 0}},
      {"undo", {0, 0}},  {"redo", {0, 0}},
  };
  const auto it = kVerbs.find(action.verb);
  if (it == kVerbs.end()) {
    *error = "unknown action \"" + action.verb + "\"";
    return false;
  }
  const int n = static_cast<int>(action.args.size());
  const auto [least, most] = it->second;
  // A most of -1 means no upper bound. E.g. answer with no arguments gives "\"answer\" takes 1 or
  // more arguments", and flux with two gives "takes 0 to 1 argument".
  if (n < least || (most >= 0 && n > most)) {
    *error = "\"" + action.verb + "\" takes " +
             (least == most ? std::to_string(least)
                            : std::to_string(least) +
                                  (most < 0 ? " or more" : " to " + std::to_string(most))) +
             " argument" + (most == 1 ? "" : "s");
    return false;
  }
  // front() exists because answer needs at least one argument, checked above.
  if (action.verb == "answer" && action.args.front().find('=') != std::string::npos) {
    *error = "\"answer\" starts with a button";
    return false;
  }
  return true;
}

ScriptResult ParseScript(const std::string& text, const std::string& name) {
  std::vector<std::pair<std::size_t, std::string>> lines;
  std::size_t pos = 0, number = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(++number, text.substr(pos, end - pos));
    pos = end + 1;
  }
  return ParseLines(lines, name);
}

ScriptResult ParseInline(const std::string& text) {
  std::vector<std::pair<std::size_t, std::string>> parts;
  std::string current;
  bool quoted = false;
  std::size_t number = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Copies the backslash and its character together, so an escaped quote does not end the quoted
    // run here; Tokenize decodes the escape later.
    if (c == '\\' && quoted && i + 1 < text.size()) {
      current += c;
      current += text[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      parts.emplace_back(number++, current);
      current.clear();
      continue;
    }
    if (c == '\n' && !quoted) {
      parts.emplace_back(number++, current);
      current.clear();
      continue;
    }
    current += c;
  }
  // The last piece is always added, even when empty or after a trailing ";".
  parts.emplace_back(number, current);
  return ParseLines(parts, "-e");
}

}  // namespace kestgagv::session
