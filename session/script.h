// Scripts of the command-line host: one action a line (or ";"-separated with -e), blank lines
// and "#" comments ignored, arguments separated by blanks and optionally double-quoted.
#pragma once

#include <string>
#include <vector>

namespace kestgagv::session {

struct Action {
  std::size_t line = 0;
  std::string verb;
  std::vector<std::string> args;
};

struct ScriptResult {
  bool ok = false;
  std::string error;  // "NAME:LINE: what"
  std::vector<Action> actions;
};

// A script file's text. Inside quotes \" is a quote, \\ a backslash and \n a line break.
ScriptResult ParseScript(const std::string& text, const std::string& name);
// The text of -e: actions separated by ";" outside quotes.
ScriptResult ParseInline(const std::string& text);

// An action as a script line that ParseScript reads back as the same action.
std::string ActionText(const Action& action);

// The verbs a script may use, with their argument counts.
bool CheckAction(const Action& action, std::string* error);

}  // namespace kestgagv::session
