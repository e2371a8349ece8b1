// The multiple-themes map: one MAPS command that overlays any of the six single themes. A map
// page (binding, geoset, map title), one page a theme, and the advanced page.
#pragma once

#include <memory>
#include <string>

#include "maps/bar/bar_map.h"
#include "maps/dot/dot_map.h"
#include "maps/map_dialog.h"
#include "maps/pie/pie_map.h"
#include "maps/range/range_map.h"
#include "maps/symbol/symbol_map.h"
#include "maps/values/values_map.h"

namespace kestgagv {

class CtMultiMapPage;
class CtBarMultiMapPage;
class CtPieMultiMapPage;
class CtSymbolMultiMapPage;
class CtDotMultiMapPage;
class CtRangeMultiMapPage;
class CtValuesMultiMapPage;

class CtMultiMapDialog : public CtMapDialog {
 public:
  // Every page works on the one chart definition.
  CtMultiMapDialog(CtCreateData* data, MapType type = kDefault);
  // The map, advanced and sheet work on `map`; each theme page on its own definition.
  CtMultiMapDialog(CtCreateData* map, CtCreateData* bar, CtCreateData* values, CtCreateData* pie,
                   CtCreateData* range, CtCreateData* dot, CtCreateData* symbol,
                   MapType type = kDefault);
  ~CtMultiMapDialog() override;

  void AddPages() override;
  void AppendSyntax(std::string& syntax) override;
  void Reset() override;
  void OnDictionaryChanged() override;

  CtMultiMapPage* mapPage() const;

 protected:
  std::unique_ptr<CtMapMainPage> MakeMainPage() override;

 private:
  CtCreateData* bar_;  // not owned: the host's
  CtCreateData* values_;
  CtCreateData* pie_;
  CtCreateData* range_;
  CtCreateData* dot_;
  CtCreateData* symbol_;
  // Theme pages: owned by the sheet; written in this order whatever the tab order.
  CtMapMainPage* barPage_ = nullptr;
  CtMapMainPage* piePage_ = nullptr;
  CtMapMainPage* symbolPage_ = nullptr;
  CtMapMainPage* dotPage_ = nullptr;
  CtMapMainPage* rangePage_ = nullptr;
  CtMapMainPage* valuesPage_ = nullptr;
};

// The map page: the binding part of a main page and the map title.
class CtMultiMapPage : public CtMapMainPage {
 public:
  CtMultiMapPage(CtCreateData* data, CtMapDialog* sheet);

  void Reset() override;
  void Sync() override;
  int AppendTitleSyntax(std::string& syntax);

 protected:
  void OnThemeNotify(ui::Window& control, int code) override;

 private:
  void EnableTitleEdit();

  static const Remembered<CtMultiMapPage> kRemembered[];

  std::string title_;
  long titleChoice_ = 0;
};

class CtBarMultiMapPage : public CtBarMapPage {
 public:
  CtBarMultiMapPage(CtCreateData* data, CtMapDialog* sheet);
};
class CtPieMultiMapPage : public CtPieMapPage {
 public:
  CtPieMultiMapPage(CtCreateData* data, CtMapDialog* sheet);
};
class CtSymbolMultiMapPage : public CtSymbolMapPage {
 public:
  CtSymbolMultiMapPage(CtCreateData* data, CtMapDialog* sheet);
};
class CtDotMultiMapPage : public CtDotMapPage {
 public:
  CtDotMultiMapPage(CtCreateData* data, CtMapDialog* sheet);
};
class CtRangeMultiMapPage : public CtRangeMapPage {
 public:
  CtRangeMultiMapPage(CtCreateData* data, CtMapDialog* sheet);
};
class CtValuesMultiMapPage : public CtValuesMapPage {
 public:
  CtValuesMultiMapPage(CtCreateData* data, CtMapDialog* sheet);
};

}  // namespace kestgagv
