/*
 * Builds and edits combined variable sets: several variables summarised as one value variable plus
 * one category variable with per-component labels. CombineVariables loads the selected variables
 * and their labels into a CtAgvCombineDialog and runs DoModal. It then creates the value and
 * category specs under unused numbered names and registers everything with the graph data.
 * EditCombinedSet reloads an existing set into the dialog and re-registers it with the edited
 * names, labels and order, and DeleteCombinedSet removes a set after confirmation. DoModal sends
 * the names, labels and component table as a prompt and reads the answers back into the dialog's
 * public members.
 */
#include "varlists/combine.h"

#include <algorithm>

#include "host/registry.h"
#include "host/services.h"
#include "host/strings.h"
#include "host/text.h"
#include "platform/desktop.h"
#include "resources/pages.h"

namespace kestgagv {

namespace {

// The dialog's help: the host's graphics help file at the dialog's own topic.
void ShowCombineHelp() {
  // The help path is the host's registry "Directory" value followed by the help file and window
  // name; an empty value leaves a path that starts with the separator.
  const std::string path =
      RegString(KestRegRef("kestwin"), "Directory", "").Get() + "\\kestnewg.hlp>Sub";
  HostServices::Current().help().ShowHelp(&ui::Desktop::Current().mainWindow(), path, 1,
                                          res::kTemplateCombineLabels, res::kTemplateCombineLabels,
                                          109);
}

}  // namespace

// The category and value names start from string resources and are overwritten by the callers when
// editing.
CtAgvCombineDialog::CtAgvCombineDialog(CtGraphData* data, ui::Window* parent)
    : categoryName(LoadStr(407)), valueName(LoadStr(408)), data_(data), parent_(parent) {}

// Walks to the row-th label; a row past the end changes nothing.
void CtAgvCombineDialog::SetLabel(std::size_t row, const std::string& label) {
  std::size_t i = 0;
  for (PString& l : labels) {
    if (i++ == row) l = PString(label);
  }
}

// Both lists are moved the same way, so each component keeps its label. For example, rows a,b,c
// with from 0 and to 2 become b,c,a. Out-of-range indexes or lists of unequal length leave both
// lists unchanged.
void CtAgvCombineDialog::MoveRow(std::size_t from, std::size_t to) {
  std::vector<VarSpec> vars(components.begin(), components.end());
  std::vector<PString> texts(labels.begin(), labels.end());
  if (from >= vars.size() || to >= vars.size() || texts.size() != vars.size()) return;
  auto move = [&](auto& v) {
    auto item = v[from];
    v.erase(v.begin() + static_cast<long>(from));
    v.insert(v.begin() + static_cast<long>(to), item);
  };
  move(vars);
  move(texts);
  components.RemoveAll();
  labels.RemoveAll();
  for (std::size_t i = 0; i < vars.size(); ++i) {
    components.Append(vars[i]);
    labels.Append(texts[i]);
  }
}

int CtAgvCombineDialog::DoModal() {
  // The snapshot fixes how many label rows the prompt shows and how many are read back.
  openingLabels_.clear();
  for (const PString& l : labels) openingLabels_.push_back(l.str());
  ui::Prompt prompt;
  prompt.kind = ui::PromptKind::kDialog;
  prompt.caption = "指定标签";
  prompt.buttons = {"确定", "取消", "帮助"};
  // The third button, by index, runs the help instead of closing.
  prompt.helpButton = 2;
  prompt.onHelp = [] { ShowCombineHelp(); };
  prompt.picture = picture();
  prompt.fields["类别"] = categoryName;
  prompt.fields["值"] = valueName;
  prompt.fieldLabels = {{"类别", "类别(&C):"}, {"值", "值(&V):"}};
  prompt.text =
      "变量中的值可用来摘要数据。每个变量的名称在图表中用作一个类别。请在下方添加标签，这些标签将出"
      "现"
      "在图表中。\n将在图表中指定以下内容:\n值: " +
      valueName + "\n类别: " + categoryName;
  ui::Prompt::Table table;
  table.label = "类别标签(&L):";
  table.columns = {LoadStr(406), LoadStr(405)};
  // Rows are numbered from 1, giving the fields label1, label2 and so on; each row's second column
  // is the label of the component in the same position, or empty when there are fewer components.
  std::size_t row = 1;
  auto var = components.begin();
  for (const std::string& label : openingLabels_) {
    const std::string varLabel = var != components.end() ? var->Label().str() : std::string();
    table.rows.push_back({label, varLabel});
    prompt.fields["label" + std::to_string(row)] = label;
    ++row;
    if (var != components.end()) ++var;
  }
  prompt.table = std::move(table);
  // Every button except the first maps to cancel, and on cancel no member is changed.
  if (ui::RunModalPrompt(prompt, {ui::kIdOk, ui::kIdCancel, ui::kIdCancel}) != ui::kIdOk) {
    return ui::kIdCancel;
  }

  categoryName = prompt.fields["类别"];
  valueName = prompt.fields["值"];
  for (std::size_t i = 0; i < openingLabels_.size(); ++i) {
    SetLabel(i, prompt.fields["label" + std::to_string(i + 1)]);
  }
  // The order names every opening row once; anything else leaves the rows as they stand.
  std::vector<std::size_t> order;
  // The order field is a comma-separated list of 1-based row numbers; "3,1,2" becomes {2,0,1}. Any
  // token that fails to parse or is below 1 empties the whole order.
  const std::string& spec = prompt.fields["order"];
  for (std::size_t pos = 0; !spec.empty() && pos <= spec.size();) {
    std::size_t end = spec.find(',', pos);
    if (end == std::string::npos) end = spec.size();
    long n = 0;
    if (!ParseLong(spec.substr(pos, end - pos), &n) || n < 1) {
      order.clear();
      break;
    }
    order.push_back(static_cast<std::size_t>(n - 1));
    pos = end + 1;
  }
  // The sorted order must be exactly 0..count-1, so duplicates or gaps fail. For example, "1,1,3"
  // sorts to {0,0,2} and fails at index 1.
  std::vector<std::size_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  bool permutation = sorted.size() == components.Count();
  for (std::size_t i = 0; permutation && i < sorted.size(); ++i) permutation = sorted[i] == i;
  if (permutation) {
    std::vector<VarSpec> vars(components.begin(), components.end());
    std::vector<PString> texts(labels.begin(), labels.end());
    components.RemoveAll();
    labels.RemoveAll();
    // New row i is old row order[i], so "3,1,2" turns a,b,c into c,a,b.
    for (std::size_t i : order) {
      components.Append(vars[i]);
      labels.Append(texts[i]);
    }
  }
  return ui::kIdOk;
}

namespace {

// "%s%d" with the smallest number from 1 that names no variable of the definition.
std::string FreeName(CtGraphData* data, const std::string& stem) {
  // Counts up until a name is free; with stem x and x1 and x2 taken, the result is x3.
  for (int n = 1;; ++n) {
    const std::string name = stem + std::to_string(n);
    if (data->GetVariable(name.c_str()) == nullptr) return name;
  }
}

}  // namespace

std::optional<CombinedPair> CombineVariables(CtGraphData* data,
                                             const std::vector<VarSpec>& selected,
                                             ui::Window* owner, bool askAboutMixedTypes) {
  // Fewer than two variables, or no data, returns no pair and touches nothing.
  if (data == nullptr || selected.size() < 2) return std::nullopt;
  VarType common = selected.front().GetType();
  bool mixed = false;
  CtAgvCombineDialog dialog(data, owner);
  for (const VarSpec& v : selected) {
    if (v.GetType() != selected.front().GetType()) mixed = true;
    dialog.components.Append(v);
    // A variable without a label is listed under its name.
    dialog.labels.Append(v.Label().IsEmpty() ? v.Name() : v.Label());
  }
  if (mixed) {
    common = kVarScale;
    // Mixed types always become scale; the confirmation is asked only when requested, and
    // declining ends before the dialog opens.
    if (askAboutMixedTypes &&
        ui::MessageBox(owner, LoadStr(430), LoadStr(429), ui::kMbOkCancel) != ui::kIdOk) {
      return std::nullopt;
    }
  }
  dialog.valuesCategorical = common == kVarCategorical ? 1 : 0;
  if (dialog.DoModal() != ui::kIdOk) return std::nullopt;

  CombinedPair pair;
  // The value spec takes the common type and the category spec is always categorical; both get the
  // names the user entered as labels.
  pair.value = VarSpec(PString(FreeName(data, ToLowerAscii(LoadStr(433)))), common,
                       PString(dialog.valueName), VarSpec::kNoIndex, 0);
  pair.category = VarSpec(PString(FreeName(data, ToLowerAscii(LoadStr(434)))), kVarCategorical,
                          PString(dialog.categoryName), VarSpec::kNoIndex, 0);
  data->AddCombinedVariables(pair.value, pair.category, dialog.components, dialog.labels, -1, -1);
  return pair;
}

bool EditCombinedSet(CtGraphData* data, const VarSpec& var, ui::Window* owner) {
  VarSpec group, response;
  CtAgvCombineDialog dialog(data, owner);
  // Returns false without opening the dialog when there is no data or the variable belongs to no
  // combined set.
  if (data == nullptr ||
      !data->GetCombinedVariables(var, group, response, dialog.components, dialog.labels)) {
    return false;
  }
  // The dialog opens on the set's current labels, so confirming unchanged re-registers the same
  // names.
  dialog.valueName = group.Label().str();
  dialog.categoryName = response.Label().str();
  dialog.valuesCategorical = group.GetType() == kVarCategorical ? 1 : 0;
  if (dialog.DoModal() != ui::kIdOk) return false;
  group.SetLabel(PString(dialog.valueName));
  response.SetLabel(PString(dialog.categoryName));
  // The set is registered again with the same specs, now carrying the edited labels and the
  // possibly reordered components.
  data->AddCombinedVariables(group, response, dialog.components, dialog.labels, -1, -1);
  return true;
}

bool DeleteCombinedSet(CtGraphData* data, const VarSpec& var, ui::Window* owner) {
  VarSpec group, response;
  TCoListV<VarSpec> vars;
  TCoListV<PString> labels;
  if (data == nullptr || !data->GetCombinedVariables(var, group, response, vars, labels))
    return false;
  // The confirmation text names both the value label and the category label of the set.
  const std::string text = KestLoadString(
      432, {std::string_view(group.Label().str()), std::string_view(response.Label().str())});
  if (ui::MessageBox(owner, text, LoadStr(431), ui::kMbOkCancel) != ui::kIdOk) return false;
  data->RemoveCombinedVariables(var, 0);
  return true;
}

}  // namespace kestgagv
