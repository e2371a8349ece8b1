/*
 * Turns what the library shows into the JSON a page draws. ViewJson gives a sheet's caption, tabs,
 * controls and buttons, and PromptJson gives a waiting prompt's buttons, fields, table and file
 * types. The sheet worker calls ViewJson while it builds a sheet's state after each piece of work,
 * and PromptJson each time it answers a request while a prompt waits. The small helpers turn enum
 * values and button ids into names, and a value they do not list gets a fixed fallback instead of
 * failing.
 */
#include "web/view_json.h"

#include <algorithm>

#include "sheet/create_dialog.h"

namespace kestgagv::web {

using nlohmann::json;

namespace {

// A rectangle as its left and top corner plus a size, with the width and height taken from the
// rect's own Width and Height.
json RectJson(const ui::Rect& r) {
  return {{"x", r.left}, {"y", r.top}, {"w", r.Width()}, {"h", r.Height()}};
}

// The script verb a sheet button stands for.
const char* ButtonVerb(int id) {
  // Only these five ids have a verb; every other button id gets an empty string.
  switch (id) {
    case ui::kIdButtonOk:
      return "ok";
    case ui::kIdButtonCancel:
      return "cancel";
    case ui::kIdButtonHelp:
      return "help";
    case kIdPaste:
      return "paste";
    case kIdReset:
      return "reset";
    default:
      return "";
  }
}

const char* PromptKindName(ui::PromptKind kind) {
  switch (kind) {
    case ui::PromptKind::kMessageBox:
      return "message";
    case ui::PromptKind::kDialog:
      return "dialog";
    case ui::PromptKind::kMenu:
      return "menu";
    case ui::PromptKind::kFileOpen:
      return "file";
  }
  // Reached only for a value outside the listed enumerators, which then shows as a message.
  return "message";
}

const char* IconName(ui::Icon icon) {
  switch (icon) {
    case ui::Icon::kInformation:
      return "information";
    case ui::Icon::kWarning:
      return "warning";
    case ui::Icon::kError:
      return "error";
    case ui::Icon::kQuestion:
      return "question";
    case ui::Icon::kNone:
      break;
  }
  // kNone, like any value not listed, gives an empty icon name.
  return "";
}

}  // namespace

json ViewJson(const ui::SheetView& view) {
  json controls = json::array();
  for (const ui::ControlView& c : view.controls) {
    json items = json::array();
    // Keys and marks go by position and may be shorter than the items, so an item past their end
    // has no "name" or "mark". For example, with three items and one key, only the first item gets
    // a name.
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      json item = {{"text", c.items[i]}};
      if (i < c.keys.size()) item["name"] = c.keys[i];
      if (i < c.marks.size()) item["mark"] = c.marks[i];
      items.push_back(std::move(item));
    }
    controls.push_back({{"name", c.name},
                        {"kind", ui::KindName(c.kind)},
                        {"id", c.id},
                        {"text", c.text},
                        {"state", c.state},
                        {"rect", RectJson(c.rect)},
                        {"sheetLevel", c.sheetLevel},
                        {"enabled", c.enabled},
                        {"why", c.whyDisabled},
                        {"check", c.check},
                        {"items", std::move(items)},
                        {"selected", c.selected},
                        {"dropWindow", c.dropWindow},
                        {"refusesDrops", c.refusesDrops},
                        {"focused", c.focused},
                        {"position", c.position},
                        {"min", c.rangeMin},
                        {"max", c.rangeMax},
                        {"divisor", c.divisor},
                        {"label", c.label},
                        {"unit", c.unit},
                        {"refusal", c.refusal}});
  }
  json buttons = json::array();
  for (const ui::ButtonView& b : view.buttons) {
    buttons.push_back(
        {{"id", b.id}, {"label", b.label}, {"enabled", b.enabled}, {"verb", ButtonVerb(b.id)}});
  }
  return {{"caption", view.caption},         {"tabs", view.tabs},
          {"active", view.active},           {"page", RectJson(view.page)},
          {"controls", std::move(controls)}, {"buttons", std::move(buttons)}};
}

json PromptJson(const ui::Prompt& prompt) {
  json buttons = json::array();
  for (std::size_t i = 0; i < prompt.buttons.size(); ++i) {
    // An empty enabled list means every button is enabled; otherwise each button takes the flag at
    // its own index.
    const bool enabled = prompt.enabled.empty() || prompt.enabled[i];
    buttons.push_back({{"label", prompt.buttons[i]}, {"enabled", enabled}});
  }
  // Fields in the order shown, with what a person reads beside each.
  json fields = json::array();
  for (const auto& [name, value] : prompt.fields) {
    std::string label = name;
    // Every pair is scanned, so the last label given for a name wins, and a field without a label
    // shows its own name.
    for (const auto& [n, l] : prompt.fieldLabels) {
      if (n == name) label = l;
    }
    fields.push_back({{"name", name}, {"label", label}, {"value", value}});
  }
  // Each field ranks by its position in fieldLabels, and unlabelled fields rank after all labelled
  // ones. Because the sort is stable, those keep the order of prompt.fields among themselves. For
  // example, labels for b then a and fields a, b, c give b, a, c.
  std::stable_sort(fields.begin(), fields.end(), [&](const json& a, const json& b) {
    auto rank = [&](const json& f) {
      for (std::size_t i = 0; i < prompt.fieldLabels.size(); ++i) {
        if (prompt.fieldLabels[i].first == f["name"]) return i;
      }
      return prompt.fieldLabels.size();
    };
    return rank(a) < rank(b);
  });
  json table = nullptr;
  // Stays null when the prompt carries no table.
  if (prompt.table) {
    table = {{"label", prompt.table->label},
             {"columns", prompt.table->columns},
             {"rows", prompt.table->rows},
             {"editableColumn", prompt.table->editableColumn}};
  }
  // Each file type keeps its pairing of a shown label with its pattern.
  json types = json::array();
  for (const auto& [label, pattern] : prompt.fileTypes) {
    types.push_back({{"label", label}, {"pattern", pattern}});
  }
  // A file prompt's filter is shown as its choice of types, not as the raw string.
  const bool typed = !prompt.fileTypes.empty();
  return {{"kind", PromptKindName(prompt.kind)},
          {"caption", prompt.caption},
          {"text", typed ? std::string() : prompt.text},
          {"icon", IconName(prompt.icon)},
          {"buttons", std::move(buttons)},
          {"defaultButton", prompt.defaultButton},
          {"fields", std::move(fields)},
          {"table", std::move(table)},
          {"picture", prompt.picture},
          {"fileTypes", std::move(types)}};
}

}  // namespace kestgagv::web
