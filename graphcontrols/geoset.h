// The geoset and layer pickers of the map pages, over the host's geoset catalogue. Item 0 of the
// geoset picker stands for no geoset; the layer picker lists the chosen geoset's layers.
#pragma once

#include <string>

#include "graphcontrols/grui.h"
#include "platform/controls.h"

namespace kestgagv {

class KestGRUIGeosetCombo {
 public:
  // Binds the picker to the page's combo box and fills it from the catalogue.
  bool Attach(ui::Window* page, int comboId, const KestGRUISumFuncEntry* table);
  void SetCurrentSelection(int index);
  // The selection, 0 for the placeholder (or when there are no controls).
  int GetCurrentSelection() const;
  // " = " and the quoted geoset name; nothing for the placeholder. Nonzero when it appended.
  int GetSyntax(std::string& syntax) const;

 private:
  ui::ComboBox* combo() const;

  ui::Window* page_ = nullptr;  // not owned
  int comboId_ = -1;
};

class KestGRUILayerCombo {
 public:
  bool Attach(ui::Window* page, int comboId, const KestGRUISumFuncEntry* table);
  // Lists the layers of geoset `geoset` (1-based, as the geoset picker counts) and selects the
  // first; an index out of the catalogue empties the list.
  void LoadLayerData(const KestGRUISumFuncEntry* table, int geoset);
  void Clear();
  void SetCurrentSelection(int index);
  int GetCurrentSelection() const;
  std::string GetText() const;
  // " = " and the quoted layer name; nothing when no layer is chosen.
  int GetSyntax(std::string& syntax) const;
  // `layer` when geoset `geoset` has it, else "Default", the geoset's default layer; `layer`
  // itself when there is no such geoset.
  static std::string KnownLayer(int geoset, const std::string& layer);
  // Selects the layer of that text, or the Default layer when the list lacks it.
  void SelectLayer(const std::string& layer);

 private:
  ui::ComboBox* combo() const;

  ui::Window* page_ = nullptr;  // not owned
  int comboId_ = -1;
};

}  // namespace kestgagv
