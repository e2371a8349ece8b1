// The pie map dialog and its main page.
#pragma once

#include <memory>
#include <string>

#include "maps/map_dialog.h"

namespace kestgagv {

// Pie map sheet; its main page comes from MakeMainPage.
class CtPieMapDialog : public CtMapDialog {
 public:
  CtPieMapDialog(CtCreateData* data, MapType type = kDefault);

 protected:
  std::unique_ptr<CtMapMainPage> MakeMainPage() override;
};

class CtPieMapPage : public CtMapMainPage {
 public:
  // With a themePage this becomes the pie page of the multiple-themes map.
  CtPieMapPage(CtCreateData* data, CtMapDialog* sheet, const MapThemePage* themePage = nullptr);
  void AppendThemeSyntax(std::string& syntax) override;

 protected:
  std::span<const Remembered<CtMapMainPage>> ThemeRemembered() const override;
  void ShowTheme() override;
  // Clicking either size radio re-enables the diameter edit.
  void OnThemeNotify(ui::Window& control, int code) override;
};

}  // namespace kestgagv
