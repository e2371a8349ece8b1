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
  // A count of ranges the field's own check would refuse refuses OK (and so the preview).
  int ValidateTheme() override;

 private:
  // The count of ranges the field holds as its check reads it (the leading whole number, 1 to
  // 5), or 0 for none.
  long RangeCount() const;
};

}  // namespace kestgagv
