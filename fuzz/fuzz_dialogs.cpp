// Random actions on every dialog the command-line host offers. The bytes choose the dialog,
// then actions among what the live sheet shows (its pages, the enabled controls, the variables,
// menu items, prompt answers), then OK, Paste, Reset or Cancel. Every command handed over must
// pass the checker; a sanitizer finding or an escaping exception is a crash.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/attributes.h"
#include "model/map.h"
#include "platform/controls.h"
#include "render/chart_vegalite.h"
#include "render/json_text.h"
#include "render/map_vegalite.h"
#include "resources/menus.h"
#include "session/agv_host.h"
#include "session/session.h"
#include "sources/dataset.h"
#include "syntaxcheck/command_check.h"
#include "syntaxcheck/command_reader.h"

namespace {

using namespace kestgagv;
using namespace kestgagv::sources;
using namespace kestgagv::session;

const std::vector<std::string>& MenuItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> out;
    for (const ui::MenuResource* menu : {&res::kVarListMenu, &res::kDragDropWindowMenu}) {
      for (const auto& popup : menu->popups) {
        for (const ui::MenuItemTemplate& item : popup) {
          if (item.id != 0) out.emplace_back(item.text);
        }
      }
    }
    return out;
  }();
  return items;
}

const char* const kAnswers[] = {"OK", "Cancel", "Yes", "No", "转换", "取消", "打开"};
const char* const kDropItems[] = {"移至此处", "枢轴表", "取消"};

template <class T, std::size_t N>
const T& Pick(FuzzedDataProvider& in, const T (&items)[N]) {
  return items[in.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
}
template <class T>
const T& Pick(FuzzedDataProvider& in, const std::vector<T>& items) {
  return items[in.ConsumeIntegralInRange<std::size_t>(0, items.size() - 1)];
}

Action Act(std::string verb) {
  Action a;
  a.verb = std::move(verb);
  return a;
}

class Player {
 public:
  explicit Player(FuzzedDataProvider& in) : in_(in), session_(messages_) {}

  void Play() {
    const auto& dialogs = Dialogs();
    // The creation and map dialogs, and the assign-graph-variables sheet over its demo chart.
    const std::size_t choice = in_.ConsumeIntegralInRange<std::size_t>(0, dialogs.size());
    const bool agv = choice == dialogs.size();
    SessionOptions options;  // the bundled sample, settings in memory only
    options.settingsPath.clear();
    options.scratchDir = ScratchDir();
    std::string error;
    const bool opened = agv ? session_.OpenAgv(options, kDemoChart, "demo chart", &error)
                            : session_.Open(dialogs[choice], options, &error);
    if (!opened) Die("the dialog did not open: " + error);
    for (const DictionaryVariable& v : session_.dictionary().Variables()) names_.push_back(v.name);
    for (const BuiltinVariable& b : kBuiltins) names_.emplace_back(b.name);
    for (int steps = in_.ConsumeIntegralInRange(0, 24); steps > 0 && !session_.Ended(); --steps) {
      Step(RandomAction());
    }
    static const char* const kEnds[] = {"ok", "paste", "reset", "cancel"};
    if (agv) {
      // The live chart must still print as a chart file.
      const std::string chart = session_.ChartJson();
      if (chart.empty() || chart.front() != '{') Die("the chart does not print: " + chart);
      session_.CloseAgv();
    } else if (!session_.Ended()) {
      Step(Act(Pick(in_, kEnds)));
    }
  }

 private:
  static std::string ScratchDir() {
    static const std::string dir = [] {
      char pattern[] = "/tmp/kestgagv-fuzz-XXXXXX";
      const char* made = ::mkdtemp(pattern);
      return std::string(made ? made : "/tmp");
    }();
    return dir;
  }

  [[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "fuzz_dialogs: %s\n%s", what.c_str(), messages_.str().c_str());
    std::abort();
  }

  void Step(const Action& action) {
    std::string error;
    try {
      session_.Step(action, &error);  // a refused action is a person's mistake, not a fault
    } catch (const std::exception& e) {
      Die(std::string("exception: ") + e.what());
    }
    if (session_.Handed() && session_.command() != checked_) {
      checked_ = session_.command();
      const CommandCheck c = CheckCommand(checked_);
      if (!c.ok) Die("column " + std::to_string(c.column) + ": " + c.what + "\n" + checked_);
      Draw(checked_);
    }
  }

  // Every command handed over is drawn over the sample's cases, a map on the bundled
  // catalogue's geography: it may be refused with a reason, never crash. With
  // KESTGAGV_FUZZ_COMMANDS set, the commands are kept there, for the test that compiles their
  // drawings with vega-lite.
  void Draw(const std::string& text) {
    const Command command = ReadCommand(text);
    if (session_.cases() == nullptr) return;
    try {
      const render::Rendered r = command.kind == Command::Kind::kMap
                                     ? DrawMap(command)
                                     : render::RenderChart(command, *session_.cases());
      if (r.ok) render::JsonText(r.spec);
    } catch (const std::exception& e) {
      Die(std::string("drawing: exception: ") + e.what() + "\n" + text);
    }
    if (const char* keep = std::getenv("KESTGAGV_FUZZ_COMMANDS")) {
      const std::string name = std::to_string(std::hash<std::string>{}(text)) + ".sps";
      if (std::FILE* f = std::fopen((std::string(keep) + "/" + name).c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
      }
    }
  }

  // A map over the bundled catalogue's geography (read once a layer).
  render::Rendered DrawMap(const Command& command) {
    const model::MapRead map = model::ReadMap(command);
    if (!map.ok) return {};
    static std::map<std::pair<std::string, std::string>, GeographyResult> geographies;
    auto key = std::make_pair(map.map.geoset, map.map.layer);
    auto it = geographies.find(key);
    if (it == geographies.end()) {
      it = geographies.emplace(key, LoadGeography(DefaultGeosets(), key.first, key.second)).first;
    }
    if (!it->second.ok) return {};
    return render::RenderMap(map.map, *session_.cases(), &it->second.geography);
  }

  // Names of the active page's controls that are shown and enabled.
  std::vector<std::pair<std::string, ui::Window*>> Controls() const {
    std::vector<std::pair<std::string, ui::Window*>> out;
    for (auto& [name, w] : session_.driver()->ControlNames()) {
      if (w->IsWindowVisible() && w->IsWindowEnabled()) out.emplace_back(name, w);
    }
    return out;
  }

  std::string Variables() {
    std::string joined = Pick(in_, names_);
    for (int more = in_.ConsumeIntegralInRange(0, 3); more > 0; --more) {
      joined += ',';
      joined += Pick(in_, names_);
    }
    return joined;
  }

  std::string ValueFor(ui::Window* w) {
    switch (w->kind()) {
      case ui::ControlKind::kCheckBox:
        return in_.ConsumeBool() ? "on" : "off";
      case ui::ControlKind::kRadioButton:
      case ui::ControlKind::kPictureRadio:
        return "on";
      case ui::ControlKind::kComboBox:
      case ui::ControlKind::kDropDownList:
      case ui::ControlKind::kImageDropDown:
      case ui::ControlKind::kListBox: {
        int count = 8;
        if (auto* combo = dynamic_cast<ui::ComboBox*>(w)) count = std::max(1, combo->GetCount());
        return "#" + std::to_string(in_.ConsumeIntegralInRange(0, count - 1));
      }
      case ui::ControlKind::kSlider:
      case ui::ControlKind::kSpin:
        return std::to_string(in_.ConsumeIntegralInRange(-5, 120));
      default:
        // Free text with quotes, line breaks, parentheses and dots.
        return in_.ConsumeRandomLengthString(40);
    }
  }

  Action RandomAction() {
    Action a;
    const auto controls = Controls();
    switch (in_.ConsumeIntegralInRange(0, 8)) {
      case 0:
        a.verb = "page";
        a.args = {std::to_string(in_.ConsumeIntegralInRange(1, 8))};
        break;
      case 1:
      case 2:
        if (controls.empty()) return Act("print");
        a.verb = "drag";
        a.args = {Variables(), Pick(in_, controls).first};
        break;
      case 3:
        if (controls.empty()) return Act("print");
        a.verb = "rdrag";
        a.args = {Variables(), Pick(in_, controls).first, Pick(in_, kDropItems)};
        break;
      case 4:
        if (controls.empty()) return Act("print");
        a.verb = "menu";
        a.args = {Pick(in_, controls).first};
        if (in_.ConsumeBool()) a.args.push_back(Variables());
        a.args.push_back(Pick(in_, MenuItems()));
        break;
      case 5: {
        if (controls.empty()) return Act("print");
        const auto& [name, w] = Pick(in_, controls);
        a.verb = "set";
        a.args = {name, ValueFor(w)};
        break;
      }
      case 6:
        if (controls.empty()) return Act("print");
        a.verb = "click";
        a.args = {Pick(in_, controls).first};
        break;
      case 7:
        a.verb = "answer";
        a.args = {Pick(in_, kAnswers)};
        if (in_.ConsumeBool()) a.args.push_back("值=" + Pick(in_, names_));
        break;
      default:
        a.verb = "flux";
        break;
    }
    return a;
  }

  FuzzedDataProvider& in_;
  std::ostringstream messages_;
  Session session_;
  std::vector<std::string> names_;
  std::string checked_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Player(in).Play();
  return 0;
}
