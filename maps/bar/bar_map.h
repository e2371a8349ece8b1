// The bar map dialog and its main page.
#pragma once

#include <memory>
#include <string>

#include "maps/map_dialog.h"

namespace kestgagv {

class CtBarMapDialog : public CtMapDialog {
 public:
  CtBarMapDialog(CtCreateData* data, MapType type = kDefault);

 protected:
  std::unique_ptr<CtMapMainPage> MakeMainPage() override;
};

// A category allows one height variable only, and several heights exclude a category: the two
// targets stop accepting drops accordingly (at most six heights). Shared with the bar-map
// creation dialog.
void ApplyBarMapDropLimits(CtDropZone& heights, CtDropZone& category);
// The box shown when a drop onto one of the two targets was refused.
void ReportRefusedBarMapDrop(ui::Window* page, bool onHeights);

class CtBarMapPage : public CtMapMainPage {
 public:
  CtBarMapPage(CtCreateData* data, CtMapDialog* sheet, const MapThemePage* themePage = nullptr);
  void AppendThemeSyntax(std::string& syntax) override;

 protected:
  std::span<const Remembered<CtMapMainPage>> ThemeRemembered() const override;
  void ShowTheme() override;
  void OnThemeChanged() override;
  void OnThemeNotify(ui::Window& control, int code) override;
};

}  // namespace kestgagv
