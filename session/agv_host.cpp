/*
 * Loads a chart definition from JSON into a LiveChart and writes it back in the same JSON form.
 * RunAgv ties this to a session. It reads the chart file, or the bundled demo text, and opens the
 * sheet over it. It then plays the actions in order until a close verb or the first failure. Last,
 * it captures the chart JSON before closing the sheet and saving settings. Load fills the flags,
 * roles, source list and types, checking every name against the dataset; ToJson reads back all of
 * these except detachWarning and pivotData.
 */
#include "session/agv_host.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "agv/agv_dialog.h"
#include "host/file_io.h"
#include "host/syntax.h"
#include "platform/desktop.h"
#include "render/json_text.h"
#include "sources/dataset.h"

namespace kestgagv::session {

namespace {

// Role keys accepted in a chart file's "roles" object. Load matches keys here exactly and
// case-sensitively, and ToJson walks the table in this order, so the order fixes the key order of
// printed roles.
constexpr struct {
  const char* name;
  CtChartAttribute role;
} kRoles[] = {
    {"x1", kAttrX1},
    {"x2", kAttrX2},
    {"x3", kAttrX3},
    {"y", kAttrY},
    {"summary", kAttrSummary},
    {"panel", kAttrPanel},
    {"color", kAttrColor},
    {"position", kAttrPosition},
    {"cluster", kAttrCluster},
    {"size", kAttrSize},
    {"style", kAttrStyle},
    {"weight", kAttrWeight},
    {"filter", kAttrFilter},
    {"pointlabel", kAttrPointLabel},
    {"caselabel", kAttrCaseLabel},
};

// Comparison ignores letter case, so a name differing from a built-in only in case still counts as
// built-in.
bool IsBuiltinName(const std::string& name) {
  for (const BuiltinVariable& b : kBuiltins) {
    if (EqualsNoCase(b.name, name)) return true;
  }
  return false;
}

}  // namespace

LiveChart::LiveChart(int primary, DsKestDictionary* dictionary)
    : CtCreateData(static_cast<CtChartAttribute>(primary), dictionary, 7),
      primary_(static_cast<CtChartAttribute>(primary)) {}

// Every failure goes through fail, which prefixes the name and returns false. Settings applied
// before the failing key stay applied, so a failed load can leave the chart partly filled.
bool LiveChart::Load(const std::string& text, const std::string& name, std::string* error) {
  auto fail = [&](const std::string& what) {
    *error = name + ": " + what;
    return false;
  };
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception&) {
    return fail("not valid JSON");
  }
  if (!doc.is_object()) return fail("expected an object");
  // A missing or non-integer value falls back to the default instead of failing, e.g. {"effect":
  // "2"} gives kEffectNone.
  auto flag = [&](const char* key, int def) {
    return doc.contains(key) && doc[key].is_number_integer() ? doc[key].get<int>() : def;
  };
  PopulateFromDictionary();
  // primary_ keeps its constructor value when the file has no integer "primary".
  primary_ = static_cast<CtChartAttribute>(flag("primary", primary_));
  SetCoordinateSystem(flag("coordinate", kCoordVertical));
  SetEffect(flag("effect", kEffectNone));
  SetColorCluster(flag("colorCluster", 1));
  SetStyleCluster(flag("styleCluster", 0));
  SetPercentStacked(flag("percentStacked", 0));
  detachWarning = flag("detachWarning", 0);
  pivotData = flag("pivotData", 0);
  // With builtinAllowed, a built-in name is accepted before the name-rule and dataset checks run.
  // Errors are already reported through fail, so callers only return false.
  auto resolve = [&](const nlohmann::json& value, bool builtinAllowed,
                     std::string* varName) -> bool {
    if (!value.is_string()) return fail("a variable name must be a text");
    *varName = value.get<std::string>();
    if (builtinAllowed && IsBuiltinName(*varName)) return true;
    if (const char* problem = VariableNameProblem(*varName)) {
      return fail("variable \"" + *varName + "\": " + problem);
    }
    if (GetVariable(varName->c_str()) == nullptr) {
      return fail("variable \"" + *varName + "\" is not in the dataset");
    }
    return true;
  };
  if (doc.contains("roles")) {
    if (!doc["roles"].is_object()) return fail("\"roles\" maps roles to lists of names");
    for (const auto& [key, list] : doc["roles"].items()) {
      const std::string roleName = key;  // a lambda may not capture a structured binding here
      const auto* row = std::find_if(std::begin(kRoles), std::end(kRoles),
                                     [&](const auto& r) { return roleName == r.name; });
      if (row == std::end(kRoles)) return fail("unknown role \"" + roleName + "\"");
      if (!list.is_array()) return fail("role \"" + roleName + "\" takes a list of names");
      for (const auto& entry : list) {
        std::string var;
        if (!resolve(entry, true, &var)) return false;
        const VarSpec* spec = GetVariable(var.c_str());
        VarList builtin;
        // A built-in name passes resolve without GetVariable finding it, so it is looked up among
        // the built-ins instead; the last case-insensitive match wins.
        if (spec == nullptr) {
          CtGraphData::GetBuiltins(7, builtin);
          for (const auto& b : builtin) {
            if (EqualsNoCase(b->Name().str(), var)) spec = b.get();
          }
        }
        if (spec == nullptr) return fail("variable \"" + var + "\" is not in the dataset");
        // spec may point into builtin, which lives only for this loop pass.
        const VarSpec copy = *spec;
        // Panel, and any role listed with two or more names, adds each name; a single name for
        // another role goes through SetVariable. E.g. "x1": ["region"] sets x1, while "color":
        // ["a", "b"] adds both.
        if (row->role == kAttrPanel || list.size() > 1) {
          AddVariable(copy, row->role);
        } else {
          SetVariable(copy, row->role);
        }
      }
    }
  }
  if (doc.contains("source")) {
    if (!doc["source"].is_array()) return fail("\"source\" is a list of names");
    std::vector<VarSpec> source;
    for (const auto& entry : doc["source"]) {
      std::string var;
      if (!resolve(entry, true, &var)) return false;
      // A name that GetVariable does not find is skipped without error.
      if (const VarSpec* spec = GetVariable(var.c_str())) source.push_back(*spec);
    }
    // The built-ins stay offered in the sheet's list, ahead of the listed variables.
    std::vector<VarSpec> builtins;
    VarIterator held = GetVariableIterator();
    while (const VarSpec* v = held.Next()) {
      if (v->GetType() == kVarBuiltin) builtins.push_back(*v);
    }
    // Built-ins were copied out first, so clearing the list keeps them, still ahead of the file's
    // names.
    RemoveAllSourceVariables();
    for (const VarSpec& v : builtins) AddSourceVariable(v);
    for (const VarSpec& v : source) AddSourceVariable(v);
  }
  if (doc.contains("types")) {
    if (!doc["types"].is_object()) return fail("\"types\" maps names to scale or categorical");
    for (const auto& [var, type] : doc["types"].items()) {
      std::string checked;
      // Built-ins are refused here. The type text is compared case-sensitively, so "Scale" fails.
      if (!resolve(nlohmann::json(var), false, &checked)) return false;
      if (!type.is_string() || (type != "scale" && type != "categorical")) {
        return fail("the type of \"" + var + "\" is scale or categorical");
      }
      SetVariableType(var.c_str(), type == "scale" ? kVarScale : kVarCategorical);
    }
  }
  return true;
}

// Writes the flags, then roles in kRoles order, then the non-built-in source list, then the types
// gathered from every variable met. ordered_json keeps that key order.
std::string LiveChart::ToJson() const {
  nlohmann::ordered_json doc;
  doc["primary"] = static_cast<int>(primary_);
  doc["coordinate"] = GetCoordinateSystem();
  doc["effect"] = GetEffect();
  doc["colorCluster"] = GetColorCluster();
  doc["styleCluster"] = GetStyleCluster();
  doc["percentStacked"] = GetPercentStacked();
  nlohmann::ordered_json roles = nlohmann::ordered_json::object();
  nlohmann::ordered_json types = nlohmann::ordered_json::object();
  // Built-ins get no type entry, matching Load, which refuses types for them. A variable met twice
  // only rewrites its entry.
  auto noteType = [&](const VarSpec* v) {
    if (v == nullptr || v->GetType() == kVarBuiltin) return;
    types[v->Name().str()] = v->GetType() == kVarScale ? "scale" : "categorical";
  };
  for (const auto& r : kRoles) {
    std::vector<std::string> names;
    if (const VarSpec* v = GetVariable(r.role)) {
      names.push_back(v->Name().str());
      noteType(v);
    }
    // Variables added to the role follow its set variable, and names already listed are skipped,
    // so a role both set and added shows the name once.
    VarIterator it = GetVariableIterator(r.role);
    while (const VarSpec* v = it.Next()) {
      if (std::find(names.begin(), names.end(), v->Name().str()) == names.end()) {
        names.push_back(v->Name().str());
      }
      noteType(v);
    }
    // Roles without variables are left out rather than written as empty lists.
    if (!names.empty()) roles[r.name] = names;
  }
  doc["roles"] = roles;
  nlohmann::ordered_json source = nlohmann::ordered_json::array();
  VarIterator it = GetVariableIterator();
  while (const VarSpec* v = it.Next()) {
    if (v->GetType() == kVarBuiltin) continue;  // offered by the sheet, not part of the chart
    source.push_back(v->Name().str());
    noteType(v);
  }
  doc["source"] = source;
  doc["types"] = types;
  return render::JsonText(doc);
}

// Returns kExitBadInput for an unreadable file, a chart that fails to open, or the first failing
// action, which is reported with the script name and action line. Otherwise the chart is printed
// even if saving settings fails, and the status tells the two apart.
int RunAgv(const SessionOptions& options, const std::string& chartPath,
           const std::vector<Action>& actions, const std::string& scriptName, std::ostream& out,
           std::ostream& err) {
  Session session(err);
  std::string error;
  std::string text = kDemoChart;
  if (!chartPath.empty()) {
    std::ifstream in(chartPath, std::ios::binary);
    if (!in) {
      err << "error: " << chartPath << ": cannot be read\n";
      return kExitBadInput;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    text = buf.str();
  }
  // Errors name the file, or "demo chart" when the bundled text is used.
  if (!session.OpenAgv(options, text, chartPath.empty() ? "demo chart" : chartPath, &error)) {
    err << "error: " << error << "\n";
    return kExitBadInput;
  }
  for (const Action& action : actions) {
    // close ends the script early; later actions never run, and the chart is still printed.
    if (action.verb == "close") break;
    if (!session.Step(action, &error)) {
      err << "error: " << scriptName << ":" << action.line << ": " << error << "\n";
      return kExitBadInput;
    }
  }
  // Taken before CloseAgv and SaveSettings, so a failed save still has a chart to print.
  const std::string chart = session.ChartJson();
  session.CloseAgv();
  const bool saved = session.SaveSettings(&error);
  out << chart << "\n";
  return saved ? kExitHanded : NotSaved(error, err);
}

const char* const kDemoChart =
    R"({"primary": 13, "coordinate": 0, "effect": 0, "colorCluster": 1, "styleCluster": 0,
        "percentStacked": 0, "roles": {"x1": ["region"], "y": ["income"], "color": ["dept"]}})";
const char* const kDemoScript = "drag dept style\nset style-mode 堆栈\ndrag gender,year panel\n";

}  // namespace kestgagv::session
