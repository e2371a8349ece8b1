// The graduated symbols map dialog and its main page.
#pragma once

#include <memory>
#include <string>

#include "maps/map_dialog.h"

namespace kestgagv {

class CtSymbolMapDialog : public CtMapDialog {
 public:
  CtSymbolMapDialog(CtCreateData* data, MapType type = kDefault);

 protected:
  std::unique_ptr<CtMapMainPage> MakeMainPage() override;
};

class CtSymbolMapPage : public CtMapMainPage {
 public:
  CtSymbolMapPage(CtCreateData* data, CtMapDialog* sheet, const MapThemePage* themePage = nullptr);
  void AppendThemeSyntax(std::string& syntax) override;

 protected:
};

}  // namespace kestgagv
