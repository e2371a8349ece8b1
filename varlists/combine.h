// Combined variable sets: several variables on one scale stacked into a category variable
// (whose categories are the variables) and a value variable (their values).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/graph_data.h"
#include "platform/prompt.h"

namespace kestgagv {

// The labels dialog ("指定标签"). A person (or a script) may change the two names, relabel rows
// and reorder them; OK keeps what stands, Cancel changes nothing. Through the responder its
// fields are "类别", "值", "label1".."labelN" (the rows as they opened) and "order" (the opening
// row numbers in their new order, e.g. "2,1").
class CtAgvCombineDialog {
 public:
  CtAgvCombineDialog(CtGraphData* data, ui::Window* parent);

  std::string categoryName;
  std::string valueName;
  TCoListV<VarSpec> components;
  TCoListV<PString> labels;
  int valuesCategorical = 0;

  // Picture shown for the value type: 274 for categorical values, 273 for scale ones.
  int picture() const { return valuesCategorical ? 274 : 273; }
  // Rows as a person edits them in place or drags them.
  void SetLabel(std::size_t row, const std::string& label);
  void MoveRow(std::size_t from, std::size_t to);
  // kIdOk or kIdCancel.
  int DoModal();
  CtGraphData* chartData() const { return data_; }
  ui::Window* parent() const { return parent_; }

 private:
  CtGraphData* data_;   // not owned
  ui::Window* parent_;  // not owned
  std::vector<std::string> openingLabels_;
};

struct CombinedPair {
  VarSpec value;     // value_set%d: the components' common type
  VarSpec category;  // category_set%d: categorical
};

// Starts a combination of the selected variables (the source list's combine command and a
// multiple drop on a target): asks about mixed types, opens the dialog, names the two new
// variables and adds the set to the definition. Nothing when declined or cancelled.
std::optional<CombinedPair> CombineVariables(CtGraphData* data,
                                             const std::vector<VarSpec>& selected,
                                             ui::Window* owner, bool askAboutMixedTypes);
// Reopens the dialog on the set the variable belongs to and replaces the set on OK.
bool EditCombinedSet(CtGraphData* data, const VarSpec& var, ui::Window* owner);
// Asks, then removes the set and its two variables everywhere.
bool DeleteCombinedSet(CtGraphData* data, const VarSpec& var, ui::Window* owner);

}  // namespace kestgagv
