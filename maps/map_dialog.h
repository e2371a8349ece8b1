// The map sheet and its common pages: the sheet every single-theme map dialog is, the main-page
// base with the binding, geoset and reference tables, the advanced page and the titles page.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/create_data.h"
#include "graphcontrols/geoset.h"
#include "graphcontrols/grui.h"
#include "sheet/create_dialog.h"
#include "varlists/drop_zone.h"

namespace kestgagv {

class CtMapMainPage;
class CtMapAdvPage;
class CtMapTitlesPage;

// How the map's locations are bound to the data.
enum MapBinding : long { kBindGeographic = 0, kBindXY = 1, kBindLookup = 2 };

// The page base of the map sheets: the chart pages' base, registry access and lifecycle alike.
class CtMapPage : public CtCreatePage {
 public:
  using CtCreatePage::CtCreatePage;
};

// The single-theme map sheet: main page, titles page, advanced page.
class CtMapDialog : public CtCreateDialog {
 public:
  enum MapType { kDefault = 0 };

  ~CtMapDialog() override;

  void AddPages() override;
  int Validate() override;
  void AppendSyntax(std::string& syntax) override;
  void Reset() override;
  void OnDictionaryChanged() override;

  long GetBindingType() const { return binding_; }
  void SetBindingType(long binding) { binding_ = binding; }
  // The geoset selection the main and advanced pages share.
  int sharedGeoset() const { return geoset_; }
  void SetSharedGeoset(int geoset) { geoset_ = geoset; }
  // The main page chose another geoset: the advanced page reloads its layers.
  void GeosetChanged();
  bool geosetChanged() const { return geosetChanged_; }
  void ClearGeosetChanged() { geosetChanged_ = false; }

  CtMapMainPage* mainPage() const { return main_; }
  CtMapAdvPage* advancedPage() const { return advanced_; }
  CtMapTitlesPage* titlesPage() const { return titles_; }

 protected:
  // `mapName` is joined to "kestwin\Dialogs\IMAP" without a separator.
  CtMapDialog(int captionId, CtCreateData* data, const char* mapName);
  // The main page of the map type.
  virtual std::unique_ptr<CtMapMainPage> MakeMainPage() = 0;
  // "MAPS ", the binding, the geoset, the layer and the labels: what every map command opens with.
  void AppendFrameSyntax(std::string& syntax);

  CtMapMainPage* main_ = nullptr;  // pages: owned by the sheet
  CtMapAdvPage* advanced_ = nullptr;
  CtMapTitlesPage* titles_ = nullptr;

 private:
  long binding_ = kBindGeographic;
  int geoset_ = 0;
  bool geosetChanged_ = false;
};

// What differs between the map types' main pages; one row a type.
struct MapTheme {
  const ui::PageTemplate* pageTemplate;
  CtChartAttribute geoRole;
  CtChartAttribute longitudeRole;
  CtChartAttribute themeRole;
  VarType themeType;
  CtChartAttribute categoryRole;  // kAttrNone: no category target
  const KestGRUISumFuncEntry* table;
  long sumFuncDefault;
  const char* summaryTitle;  // the summary group's label
};

// A theme's page in the multiple-themes map: the theme part of the type's main page under its own
// template, with the theme's values remembered under a prefix and its definition's own key.
struct MapThemePage {
  const ui::PageTemplate* pageTemplate;
  const char* prefix;        // "Bar", "Pie" ...
  const char* variablesKey;  // the chart definition's settings key
};

// The main page of a map type. Its parts stand where the template has their controls: the
// binding part (binding, geoset, location targets, reference tables) and the theme part (the
// theme's targets, options and summary picker); a single-theme page has both.
class CtMapMainPage : public CtMapPage {
 public:
  CtMapMainPage(const MapTheme& theme, CtCreateData* data, CtMapDialog* sheet,
                const MapThemePage* themePage = nullptr);
  ~CtMapMainPage() override;

  bool OnInitDialog() override;
  int AppendSyntax(std::string& syntax) override;
  // The theme's subcommand once the page has been shown (and, on a theme page, the theme added).
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void RefreshVariables() override;
  void Sync() override;
  int Validate() override;
  // The theme's own fields, once the binding is whole: 1, or 0 after saying why.
  virtual int ValidateTheme() { return 1; }
  void OnControlNotify(ui::Window& control, int code) override;

  int AppendGeosetSyntax(std::string& syntax);
  int AppendBindingSyntax(std::string& syntax);

  // A theme page of the multiple-themes map (not a single-theme main page).
  bool IsThemePage() const { return themePage_ != nullptr; }

  KestGRUISumFuncCombo& picker() { return picker_; }
  CtDropZone* zone(CtChartAttribute role) const;
  // The variable reference of map syntax: the target's clause without its type clause.
  static std::string Reference(const CtDropZone* zone, int index = 0);
  // The summary clause, or empty while the picker is covered.
  std::string SummaryClause();

 protected:
  // The theme's own options: remembered values, showing, taking, and rules.
  virtual std::span<const Remembered<CtMapMainPage>> ThemeRemembered() const { return {}; }
  virtual void InitTheme() {}
  virtual void ShowTheme() {}
  virtual void UpdateCover();
  virtual void OnThemeChanged() {}
  virtual void OnThemeNotify(ui::Window&, int) {}
  // The theme's subcommand; the page is shown and synchronised.
  virtual void AppendThemeSyntax(std::string&) {}
  // A custom-size radio with its edit: the edit is enabled only while the radio is on.
  void EnableSizeEdit();
  std::string TrimmedText(int id) const;
  // The field's number as the command reader takes it ("3." is 3, "2,5" 2.5); empty where the
  // text is no number, whose clause is then left out.
  std::string NumberText(int id) const;

  const MapTheme& theme_;
  const MapThemePage* themePage_;  // null on a single-theme main page
  CtCreateData* data_;             // not owned: the host's
  CtMapDialog* sheet_;             // not owned: the sheet owns this page
  std::unique_ptr<CtDropZone> source_, geo_, longitude_, latitude_, key_, lookup_, themeZone_,
      category_;

  // Theme values the derived pages remember through their tables.
  long defaultSize_ = 1;
  std::string sizeText_;
  long option_ = 0;
  long distribution_ = 0;
  std::string total_;

 private:
  void ShowBinding(bool emptyHidden);
  void FindReferenceTables();
  void Browse();
  bool HasBinding() const { return geo_ != nullptr; }
  bool HasTheme() const { return themeZone_ != nullptr; }
  // The theme page's add-theme check box and its two radios, and the legend title's edit.
  void LinkThemeChoice(int clicked);
  void EnableLegendEdit();

  static const Remembered<CtMapMainPage> kBindingRemembered[];
  static const Remembered<CtMapMainPage> kSummaryRemembered[];
  static const Remembered<CtMapMainPage> kThemePageRemembered[];

  KestGRUISumFuncCombo picker_;
  KestGRUIGeosetCombo geosetPicker_;
  long summaryFunction_ = kSumMean;
  double funcValue1_ = 0.0;
  double funcValue2_ = 0.0;
  long geoset_ = 0;
  long binding_ = kBindGeographic;
  std::string tablePath_;  // full path of the remembered reference table
  long addTheme_ = 0, themeVisible_ = 0, themeInvisible_ = 0, legendChoice_ = 0;
  std::string legendTitle_;
};

class CtMapAdvPage : public CtMapPage {
 public:
  CtMapAdvPage(CtCreateData* data, CtMapDialog* sheet);
  ~CtMapAdvPage() override;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  void Reset() override;
  void Sync() override;

  int AppendRefineSyntax(std::string& syntax);
  int AppendLayerSyntax(std::string& syntax);
  int AppendMismatchSyntax(std::string& syntax);
  int AppendLabelSyntax(std::string& syntax);
  void ReloadLayers();

 private:
  static const Remembered<CtMapAdvPage> kRemembered[];

  CtCreateData* data_;  // not owned
  CtMapDialog* sheet_;  // not owned
  std::unique_ptr<CtDropZone> source_, refine_;
  KestGRUILayerCombo layerPicker_;
  long layer_ = 0;
  std::string layerString_ = "Default";
  long showLabels_ = 0;
  std::string matchExceeds_ = "100", matchReport_ = "100";
  long matchCancel_ = 1, matchSkip_ = 1;
};

class CtMapTitlesPage : public CtMapPage {
 public:
  CtMapTitlesPage();

  bool OnInitDialog() override;
  void OnControlNotify(ui::Window& control, int code) override;
  int AppendSyntax(std::string& syntax) override;
  int AppendElementSyntax(std::string& syntax) override;
  void Reset() override;
  void Sync() override;

 private:
  void EnableEdits();

  static const Remembered<CtMapTitlesPage> kRemembered[];

  std::string mapTitle_, legendTitle_;
  long mapChoice_ = 0, legendChoice_ = 0;
};

// A title piece: KEYWORD " (Default)", or KEYWORD and the quoted title. A custom title left
// empty writes the keyword alone (single-theme titles page) or nothing, trimmed of blanks first
// (multiple-themes map).
enum class MapTitleEmpty { kKeyword, kNothing };
void AppendMapTitle(std::string& syntax, const char* keyword, long custom, const std::string& title,
                    MapTitleEmpty empty);

// The titles pages of the map types are all alike.
using CtBarMapOptionsPage = CtMapTitlesPage;
using CtPieMapOptionsPage = CtMapTitlesPage;
using CtSymbolMapOptionsPage = CtMapTitlesPage;
using CtDotMapOptionsPage = CtMapTitlesPage;
using CtRangeMapOptionsPage = CtMapTitlesPage;
using CtValuesMapOptionsPage = CtMapTitlesPage;

}  // namespace kestgagv
