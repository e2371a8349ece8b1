// The individual values map dialog and its main page.
#pragma once

#include <memory>
#include <string>

#include "maps/map_dialog.h"

namespace kestgagv {

// Individual-values map sheet.
class CtValuesMapDialog : public CtMapDialog {
 public:
  CtValuesMapDialog(CtCreateData* data, MapType type = kDefault);

 protected:
  std::unique_ptr<CtMapMainPage> MakeMainPage() override;
};

// Main page whose summary is always the mode.
class CtValuesMapPage : public CtMapMainPage {
 public:
  CtValuesMapPage(CtCreateData* data, CtMapDialog* sheet, const MapThemePage* themePage = nullptr);
  void AppendThemeSyntax(std::string& syntax) override;

 protected:
  // This keeps the picker covered for every theme variable, matching the fixed SUM=(MODE).
  void UpdateCover() override;
};

}  // namespace kestgagv
