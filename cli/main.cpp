// kestgagv: the command-line host of the chart dialog library.
//
//   kestgagv dialogs
//   kestgagv run DIALOG [--data F] [--settings F] [--scratch D] [--script F | -e 'A; A']
//   kestgagv shell DIALOG [options]
//   kestgagv demo
//   kestgagv settings list [KEY] | get KEY NAME | set KEY NAME long|float|string VALUE | clear
//   [KEY]
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/session.h"
#include "host/strings.h"
#include "host/text.h"
#include "syntaxcheck/command_check.h"

namespace {

using namespace kestgagv;
using namespace kestgagv::cli;

constexpr const char* kUsage =
    "usage:\n"
    "  kestgagv dialogs\n"
    "  kestgagv run DIALOG [--data FILE] [--settings FILE] [--scratch DIR] [--script FILE|-] [-e "
    "'ACTION; ...']\n"
    "  kestgagv shell DIALOG [--data FILE] [--settings FILE] [--scratch DIR]\n"
    "  kestgagv demo\n"
    "  kestgagv settings [--settings FILE] list [KEY] | get KEY NAME | set KEY NAME "
    "long|float|string VALUE | clear [KEY]\n";

int Usage(const std::string& what) {
  std::cerr << "error: " << what << "\n" << kUsage;
  return kExitBadInput;
}

struct Options {
  SessionOptions session;
  std::string script;
  std::string inlineScript;
  bool haveInline = false;
  std::vector<std::string> positional;
};

bool ParseOptions(const std::vector<std::string>& args, Options* out, std::string* error) {
  out->session.settingsPath = DefaultSettingsPath();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      *into = args[++i];
      return true;
    };
    if (a == "--data") {
      if (!value(&out->session.dataPath)) return false;
    } else if (a == "--settings") {
      if (!value(&out->session.settingsPath)) return false;
    } else if (a == "--scratch") {
      if (!value(&out->session.scratchDir)) return false;
    } else if (a == "--script") {
      if (!value(&out->script)) return false;
    } else if (a == "-e") {
      if (!value(&out->inlineScript)) return false;
      out->haveInline = true;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      *error = "unknown option " + a;
      return false;
    } else {
      out->positional.push_back(a);
    }
  }
  return true;
}

bool ReadAll(std::istream& in, std::string* text) {
  std::ostringstream buf;
  buf << in.rdbuf();
  *text = buf.str();
  return true;
}

int Run(const Options& options) {
  if (options.positional.size() != 1) return Usage("run takes one dialog name");
  const DialogInfo* dialog = FindDialog(options.positional[0]);
  if (dialog == nullptr) return Usage("unknown dialog \"" + options.positional[0] + "\"");
  ScriptResult script;
  std::string name = options.script.empty() ? "-" : options.script;
  if (options.haveInline) {
    script = ParseInline(options.inlineScript);
    name = "-e";
  } else {
    std::string text;
    if (options.script.empty() || options.script == "-") {
      ReadAll(std::cin, &text);
      name = "<stdin>";
    } else {
      std::ifstream in(options.script, std::ios::binary);
      if (!in) {
        std::cerr << "error: " << options.script << ": cannot be read\n";
        return kExitBadInput;
      }
      ReadAll(in, &text);
    }
    script = ParseScript(text, name);
  }
  if (!script.ok) {
    std::cerr << "error: " << script.error << "\n";
    return kExitBadInput;
  }
  return RunScript(*dialog, options.session, script.actions, name, std::cout, std::cerr);
}

constexpr const char* kShellHelp =
    "actions:\n"
    "  page P                     make page P active (position or title)\n"
    "  drag NAMES TARGET          drag variables (comma-separated) onto a target\n"
    "  rdrag NAMES TARGET ITEM    right-drag, then choose ITEM from the drop menu\n"
    "  menu WHERE [NAMES] ITEM    context menu of a list or target\n"
    "  set CONTROL VALUE          check box on|off, radio on, item, text, number\n"
    "  click CONTROL              a push or picture button\n"
    "  answer BUTTON [k=v ...]    answers for the next message boxes and prompts\n"
    "  ok | paste | cancel | reset  the sheet's buttons (click 帮助 for its help)\n"
    "  flux [FILE]                the dataset's dictionary changed\n"
    "  print                      show the active page\n"
    "  help                       this list\n"
    "  quit                       leave\n";

int Shell(const Options& options) {
  if (options.positional.size() != 1) return Usage("shell takes one dialog name");
  const DialogInfo* dialog = FindDialog(options.positional[0]);
  if (dialog == nullptr) return Usage("unknown dialog \"" + options.positional[0] + "\"");
  Session session(std::cerr);
  std::string error;
  if (!session.Open(*dialog, options.session, &error)) {
    std::cerr << "error: " << error << "\n";
    return kExitBadInput;
  }
  std::cout << session.Describe();
  std::string line;
  std::size_t number = 0;
  while (!session.Ended() && (std::cout << "> " << std::flush, std::getline(std::cin, line))) {
    ++number;
    const std::string trimmed = line.substr(0, line.find_last_not_of(" \t\r") + 1);
    if (trimmed == "quit" || trimmed == "exit") break;
    if (trimmed == "help") {
      std::cout << kShellHelp;
      continue;
    }
    const ScriptResult script = ParseScript(line, "<shell>");
    if (!script.ok) {
      std::cerr << "error: " << script.error.substr(script.error.find(": ") + 2) << "\n";
      continue;
    }
    for (const Action& action : script.actions) {
      if (!session.Step(action, &error)) std::cerr << "error: " << error << "\n";
    }
    if (session.Handed()) {
      std::cout << session.command() << "\n";
    } else {
      std::cout << session.Describe();
    }
  }
  if (!session.SaveSettings(&error)) {
    std::cerr << "error: " << error << "\n";
    return kExitBadInput;
  }
  return session.Handed() ? kExitHanded : kExitNoCommand;
}

int Demo() {
  int status = kExitHanded;
  for (const DialogInfo& dialog : Dialogs()) {
    const ScriptResult script = ParseScript(dialog.demoScript, "demo:" + dialog.name);
    std::ostringstream command, messages;
    SessionOptions options;  // the sample dataset, settings in memory only
    options.settingsPath.clear();
    const int code = script.ok ? RunScript(dialog, options, script.actions, "demo:" + dialog.name,
                                           command, messages)
                               : kExitBadInput;
    std::cout << dialog.name << ": " << (code == kExitHanded ? command.str() : "(no command)\n");
    if (code != kExitHanded) {
      std::cerr << messages.str() << script.error << "\n";
      status = code;
    }
  }
  return status;
}

std::string Describe(const RegValue& v) {
  switch (v.kind) {
    case RegKind::kLong:
      return std::to_string(v.longValue);
    case RegKind::kFloat:
      return FormatShortest(v.floatValue);
    case RegKind::kString:
      return v.stringValue;
  }
  return "";
}

const char* KindWord(RegKind kind) {
  return kind == RegKind::kLong ? "long" : kind == RegKind::kFloat ? "float" : "string";
}

int SettingsCommand(const Options& options) {
  const auto& p = options.positional;
  if (p.empty()) return Usage("settings needs list, get, set or clear");
  ScopedHostServices services;
  SettingsStore& store = Settings();
  const std::string& path = options.session.settingsPath;
  const SettingsIoResult loaded = store.LoadFile(path);
  if (!loaded.ok) {
    std::cerr << "error: " << loaded.error << "\n";
    return kExitBadInput;
  }
  const std::string& verb = p[0];
  if (verb == "list" && p.size() <= 2) {
    const std::string prefix = p.size() == 2 ? ToLowerAscii(SettingsStore::NormalizeKey(p[1])) : "";
    for (const std::string& key : store.Keys()) {
      const std::string lower = ToLowerAscii(key);
      if (!prefix.empty() && lower != prefix && lower.rfind(prefix + "\\", 0) != 0) continue;
      std::cout << "[" << key << "]\n";
      for (std::size_t i = 0; i < store.NumValues(key); ++i) {
        const RegValue* v = store.GetIndValue(key, i);
        std::cout << "  " << v->name << " (" << KindWord(v->kind) << ") = " << Describe(*v) << "\n";
      }
    }
    return 0;
  }
  if (verb == "get" && p.size() == 3) {
    const RegValue* v = store.Find(p[1], p[2]);
    if (v == nullptr) return 1;
    std::cout << Describe(*v) << "\n";
    return 0;
  }
  if (verb == "set" && p.size() == 5) {
    const std::string& kind = p[3];
    if (kind == "string") {
      store.SetString(p[1], p[2], p[4]);
    } else if (kind == "long") {
      long l = 0;
      if (!ParseLong(p[4], &l)) return Usage("\"" + p[4] + "\" is no whole number");
      store.SetLong(p[1], p[2], l);
    } else if (kind == "float") {
      double d = 0;
      if (!ParseDouble(p[4], &d)) return Usage("\"" + p[4] + "\" is no number");
      store.SetFloat(p[1], p[2], d);
    } else {
      return Usage("the kind is long, float or string");
    }
  } else if (verb == "clear" && p.size() <= 2) {
    store.ClearTree(p.size() == 2 ? p[1] : "");
  } else {
    return Usage("bad settings command");
  }
  const SettingsIoResult saved = store.SaveFile(path);
  if (!saved.ok) {
    std::cerr << "error: " << saved.error << "\n";
    return kExitBadInput;
  }
  return 0;
}

// Checks one command text; 0 when it is well formed, 1 with the position and the fault.
int Check(const std::vector<std::string>& args) {
  if (args.size() > 1) return Usage("check takes one file, or - for standard input");
  const std::string path = args.empty() ? "-" : args[0];
  std::string text;
  if (path == "-") {
    ReadAll(std::cin, &text);
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::cerr << "error: " << path << ": cannot be read\n";
      return kExitBadInput;
    }
    ReadAll(in, &text);
  }
  const CommandCheck result = CheckCommand(text);
  if (result.ok) return 0;
  std::cerr << "error: " << (path == "-" ? "<stdin>" : path) << ":" << result.line << ":"
            << result.column << ": " << result.what << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command");
  const std::string command = argv[1];
  const std::vector<std::string> rest(argv + 2, argv + argc);
  if (command == "dialogs") {
    for (const DialogInfo& d : Dialogs())
      std::cout << d.name << "\t" << LoadStrById(d.captionId) << "\n";
    return 0;
  }
  if (command == "demo") return Demo();

  Options options;
  std::string error;
  if (!ParseOptions(rest, &options, &error)) return Usage(error);
  if (command == "run") return Run(options);
  if (command == "shell") return Shell(options);
  if (command == "settings") return SettingsCommand(options);
  if (command == "check") return Check(options.positional);
  return Usage("unknown command \"" + command + "\"");
}
