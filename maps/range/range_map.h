// The range of values map dialog and its main page.
#pragma once

#include <memory>
#include <string>

#include "maps/map_dialog.h"

namespace kestgagv {

class CtRangeMapDialog : public CtMapDialog {
 public:
  CtRangeMapDialog(CtCreateData* data, MapType type = kDefault);

 protected:
  std::unique_ptr<CtMapMainPage> MakeMainPage() override;
};

class CtRangeMapPage : public CtMapMainPage {
 public:
  CtRangeMapPage(CtCreateData* data, CtMapDialog* sheet, const MapThemePage* themePage = nullptr);
  void AppendThemeSyntax(std::string& syntax) override;

 protected:
  std::span<const Remembered<CtMapMainPage>> ThemeRemembered() const override;
  void InitTheme() override;
  void ShowTheme() override;
  void OnThemeNotify(ui::Window& control, int code) override;
};

}  // namespace kestgagv
