/*
 * Builds the map creation sheet shared by the map types: a main page, a titles page and an
 * advanced page. The main page holds drop targets for the geographic binding and for the theme;
 * the advanced page holds a refinement variable, the layer, the labels choice and the mismatch
 * limit. The sheet builds the MAPS command by calling page methods in a fixed order: frame clauses
 * first, then titles, the mismatch limit and the element clauses. Each page keeps its settings as
 * remembered values: Reset reads them and shows them once the controls exist, and Sync takes them
 * back from the controls and writes them. The main page hands its geoset and binding to the sheet,
 * and the advanced page reads them there to load layers and enable its controls.
 */
#include "maps/map_dialog.h"

#include <charconv>
#include <filesystem>

#include "core/summary_tables.h"
#include "host/strings.h"
#include "host/syntax.h"
#include "host/text.h"
#include "platform/files.h"
#include "platform/prompt.h"
#include "resources/pages.h"
#include "sheet/why_disabled.h"

namespace kestgagv {

// [SECTION] Index
//   The sheet
//   Main page: set-up, binding and reference tables
//   Main page: sync, validation, syntax
//   Advanced page
//   Titles page

using namespace res;

namespace {

constexpr CtCreateDialog::Family kMaps{"kestwin\\Dialogs\\IMAP", "kestimap.hlp>Sub",
                                       "Asking WinHelp for context id %ld from help file '%s'."};

// The order gives the stored choice: 0 is the default title and 1 the custom one; AppendMapTitle
// treats any nonzero choice as custom.
constexpr int kMapTitleRadios[] = {kIdcMtMapDefault, kIdcMtMapCustom};
constexpr int kLegendTitleRadios[] = {kIdcMtLegendDefault, kIdcMtLegendCustom};

}  // namespace

// [SECTION] The sheet

CtMapDialog::CtMapDialog(int captionId, CtCreateData* data, const char* mapName)
    : CtCreateDialog(captionId, data, mapName, kMaps) {}

CtMapDialog::~CtMapDialog() = default;

// MakeMainPage is the part each map type supplies, while the titles and advanced pages are common.
// The syntax, reset and validation methods below use these pointers, so they assume AddPages has
// run.
void CtMapDialog::AddPages() {
  main_ = AddPage(MakeMainPage());
  titles_ = AddPage(std::make_unique<CtMapTitlesPage>());
  advanced_ = AddPage(std::make_unique<CtMapAdvPage>(chartData(), this));
}

int CtMapDialog::Validate() {
  // Only the main page checks anything; it comes forward when it refuses.
  CtCreatePage* const pages[] = {main_};
  return ValidatePages(pages);
}

// Follows the command's order: MAPS, the binding clause, the refine variable, /GSET, LAYER and
// /SHOWLABEL. The refine variable must come straight after the binding's variables, and the layer
// after the geoset.
void CtMapDialog::AppendFrameSyntax(std::string& s) {
  main_->AppendSyntax(s);
  main_->AppendBindingSyntax(s);
  advanced_->AppendRefineSyntax(s);
  main_->AppendGeosetSyntax(s);
  advanced_->AppendLayerSyntax(s);
  advanced_->AppendLabelSyntax(s);
}

// AppendMismatchSyntax reads matchReport_ as the advanced page's Sync left it during
// AppendRefineSyntax in the frame above.
void CtMapDialog::AppendSyntax(std::string& s) {
  AppendFrameSyntax(s);
  titles_->AppendSyntax(s);
  advanced_->AppendMismatchSyntax(s);
  main_->AppendElementSyntax(s);
  titles_->AppendElementSyntax(s);
}

void CtMapDialog::Reset() {
  // The advanced page keeps its state.
  main_->Reset();
  titles_->Reset();
}

// Only the main page commits and repopulates its targets here.
void CtMapDialog::OnDictionaryChanged() {
  main_->RefreshVariables();
}

// The null check covers a call made before AddPages has created the advanced page; ReloadLayers
// itself does nothing until that page's controls exist.
void CtMapDialog::GeosetChanged() {
  geosetChanged_ = true;
  if (advanced_ != nullptr) advanced_->ReloadLayers();
}

// [SECTION] Main page: set-up, binding and reference tables

// "Sum Func" has a default of each type; the theme's own values stand in its table. A theme
// page of the multiple-themes map keeps its summary under its type's prefix.
// clang-format off
const Remembered<CtMapMainPage> CtMapMainPage::kSummaryRemembered[] = {
    RememberFloat("Func Value", &CtMapMainPage::funcValue1_, 0.0).Prefixed(),
    RememberFloat("Func Value2", &CtMapMainPage::funcValue2_, 0.0).Prefixed(),
};
// Clamp keeps a stored binding type within 0 to 2.
const Remembered<CtMapMainPage> CtMapMainPage::kBindingRemembered[] = {
    RememberLong("Geoset", &CtMapMainPage::geoset_, 0),
    RememberLong("SelectVarType", &CtMapMainPage::binding_, kBindGeographic).Clamp(0, 2),
};
const Remembered<CtMapMainPage> CtMapMainPage::kThemePageRemembered[] = {
    RememberLong("ThemeVisible", &CtMapMainPage::themeVisible_, 0).Prefixed().Check(kIdcMmVisible),
    RememberLong("ThemeInvisible", &CtMapMainPage::themeInvisible_, 0).Prefixed().Check(kIdcMmInvisible),
    RememberLong("AddTheme", &CtMapMainPage::addTheme_, 0).Prefixed().Check(kIdcMmAddTheme),
    RememberText("LegendTitle", &CtMapMainPage::legendTitle_, "").Prefixed().Edit(kIdcMtLegendTitle),
    RememberLong("LegendTitleChoice", &CtMapMainPage::legendChoice_, 0).Prefixed().Radios(kLegendTitleRadios),
};
// clang-format on

CtMapMainPage::CtMapMainPage(const MapTheme& theme, CtCreateData* data, CtMapDialog* sheet,
                             const MapThemePage* themePage)
    : CtMapPage(themePage != nullptr ? themePage->pageTemplate : theme.pageTemplate),
      theme_(theme),
      themePage_(themePage),
      data_(data),
      sheet_(sheet),
      picker_(2) {
  // Set here as well as in OnInitDialog's Attach, so the picker has its table even on a page that
  // is never shown.
  picker_.SetTable(theme.table);
  if (themePage_ != nullptr) {
    // The Prefixed remembered keys and the hand-written "Sum Func" key go under this prefix, which
    // keeps each theme page's values apart.
    SetRememberedPrefix(themePage_->prefix);
    // A definition of the theme's own keeps its variables under the theme's key; one shared
    // with the sheet keeps the sheet's.
    if (data_ != nullptr && data_ != sheet_->chartData())
      data_->SetRegistryKey(themePage_->variablesKey);
  }
}

CtMapMainPage::~CtMapMainPage() = default;

// Maps a drop role to its target. The fixed roles stand for the X/Y latitude (weight), the key
// (filter) and the lookup (position); the other roles come from the theme. Checks run in order, so
// if a theme role equals an earlier role the earlier target wins; an unknown role gives null.
CtDropZone* CtMapMainPage::zone(CtChartAttribute role) const {
  if (role == kAttrNone) return source_.get();
  if (role == theme_.geoRole) return geo_.get();
  if (role == theme_.longitudeRole) return longitude_.get();
  if (role == kAttrWeight) return latitude_.get();
  if (role == kAttrFilter) return key_.get();
  if (role == kAttrPosition) return lookup_.get();
  if (role == theme_.themeRole) return themeZone_.get();
  if (role == theme_.categoryRole) return category_.get();
  return nullptr;
}

// The placeholder checks let one page type serve templates that lack the binding section or the
// theme section. The zones of a missing section stay null, and the null checks elsewhere skip
// them.
bool CtMapMainPage::OnInitDialog() {
  CtMapPage::OnInitDialog();
  KestUIDragDropHandler* handler = sheet_->dragDropHandler();
  auto make = [&](CtChartAttribute role, VarType type, int placeholder, int id) {
    return CtDropZone::AtPlaceholder(this, role, type, placeholder, id, handler, data_);
  };
  source_ = make(kAttrNone, kVarAny, kIdcMapSourcePlaceholder, kIdcMapSourceList);
  if (GetDlgItem(kIdcMapGeoPlaceholder) != nullptr) {
    auto* binding = Control<ui::ComboBox>(kIdcMapBinding);
    // The item data carries the binding type, so OnControlNotify and Reset move between selection
    // and binding_ by data rather than by position.
    binding->AddString(LoadStr(271), kBindGeographic, 0);
    binding->AddString(LoadStr(272), kBindXY, 1);
    binding->AddString(LoadStr(273), kBindLookup, 2);
    geosetPicker_.Attach(this, kIdcMapGeoset, kSumTableMap);
    geo_ = make(theme_.geoRole, kVarCategorical, kIdcMapGeoPlaceholder, kIdcMapGeoTarget);
    longitude_ =
        make(theme_.longitudeRole, kVarAny, kIdcMapLongitudePlaceholder, kIdcMapLongitudeTarget);
    latitude_ = make(kAttrWeight, kVarAny, kIdcMapLatitudePlaceholder, kIdcMapLatitudeTarget);
    key_ = make(kAttrFilter, kVarAny, kIdcMapKeyPlaceholder, kIdcMapKeyTarget);
    lookup_ = make(kAttrPosition, kVarAny, kIdcMapLookupPlaceholder, kIdcMapLookupTarget);
  }
  if (GetDlgItem(kIdcMapThemePlaceholder) != nullptr) {
    picker_.Attach(this, kIdcMapSummary, theme_.table, kIdcMapSummaryCover, kIdcMapArg1Label,
                   kIdcMapArg1, kIdcMapArg2Label, kIdcMapArg2);
    GetDlgItem(kIdcMapSummaryGroup)->SetText(theme_.summaryTitle);
    themeZone_ =
        make(theme_.themeRole, theme_.themeType, kIdcMapThemePlaceholder, kIdcMapThemeTarget);
    if (theme_.categoryRole != kAttrNone) {
      category_ = make(theme_.categoryRole, kVarCategorical, kIdcMapCategoryPlaceholder,
                       kIdcMapCategoryTarget);
    }
    InitTheme();
  }
  // Reset fills every zone and control from the remembered values now that the controls exist.
  Reset();
  return true;
}

std::string CtMapMainPage::TrimmedText(int id) const {
  const ui::Window* w = GetDlgItem(id);
  return w ? TrimBlanks(w->text()) : std::string();
}

// A typed number as the command reader takes it, in plain digits: written as typed, "3."
// would end the command.
static std::string CommandNumber(std::string_view typed) {
  double v = 0;
  if (!ParseDouble(typed, &v)) return {};
  char buf[400];
  // The v == 0 test turns -0 into 0, so "-0" gives "0". Fixed format with no precision writes the
  // shortest digits that read back as the same value, so "0.50" gives "0.5". A result too long for
  // the buffer gives an empty string.
  const auto res = std::to_chars(buf, buf + sizeof buf, v == 0 ? 0.0 : v, std::chars_format::fixed);
  return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string();
}

std::string CtMapMainPage::NumberText(int id) const {
  return CommandNumber(TrimmedText(id));
}

void CtMapMainPage::EnableSizeEdit() {
  // Returns early on templates that have no size edit.
  if (GetDlgItem(kIdcMapSizeValue) == nullptr) return;
  GetDlgItem(kIdcMapSizeValue)
      ->Enable(Control<ui::Button>(kIdcMapCustomSize)->GetCheck() != 0, why::kNeedsCustomSize);
}

void CtMapMainPage::UpdateCover() {
  if (themeZone_->GetVariableCount() == 0) {
    // With no theme variable the summary controls are covered with a message, because there is
    // nothing to summarise.
    picker_.CoverSummaryCtrls(LoadStr(113));
  } else {
    picker_.UncoverSummaryCtrls();
  }
}

std::string CtMapMainPage::SummaryClause() {
  std::string clause;
  picker_.GetSyntax(clause);
  return clause;
}

// Cuts everything from " TYPE =" onward and keeps only the variable's reference, so "v1 TYPE =
// ..." becomes "v1". A null zone gives an empty string.
std::string CtMapMainPage::Reference(const CtDropZone* zone, int index) {
  std::string text;
  if (zone != nullptr) zone->GetSyntax(index, text, 0);
  const auto type = text.find(" TYPE =");
  if (type != std::string::npos) text.erase(type);
  return text;
}

void CtMapMainPage::Reset() {
  // Known before the page exists: the map page of the multiple-themes map has no theme, a theme
  // page no binding.
  if (theme_.themeRole != kAttrNone) {
    // The theme's own default applies when no "Sum Func" value is stored under the prefix.
    GetRegLong((rememberedPrefix() + "Sum Func").c_str(), &summaryFunction_, theme_.sumFuncDefault);
    ReadRemembered<CtMapMainPage>(kSummaryRemembered);
    ReadRemembered<CtMapMainPage>(ThemeRemembered());
    if (sizeText_ == "0") sizeText_.clear();  // a stored "0" means no custom value
  }
  if (themePage_ != nullptr) ReadRemembered<CtMapMainPage>(kThemePageRemembered);
  if (themePage_ == nullptr) {
    ReadRemembered<CtMapMainPage>(kBindingRemembered);
    // The sheet gets the shared geoset and binding before any controls exist, so the advanced page
    // and the syntax see the remembered values even if this page is never shown.
    sheet_->SetSharedGeoset(static_cast<int>(geoset_));
    sheet_->SetBindingType(binding_);
  }
  // Loaded before the zones below are populated from it.
  if (data_ != nullptr) data_->LoadFromRegistry();
  // Before OnInitDialog only member values are set; everything after this touches controls.
  if (!IsInitialised()) return;
  for (CtDropZone* z : {source_.get(), geo_.get(), longitude_.get(), latitude_.get(), key_.get(),
                        lookup_.get(), themeZone_.get(), category_.get()}) {
    if (z != nullptr) z->Populate(data_);
  }
  if (HasBinding()) {
    geosetPicker_.SetCurrentSelection(static_cast<int>(geoset_));
    // The sheet takes the geoset the picker actually selected, which can differ from the stored
    // geoset_.
    sheet_->SetSharedGeoset(geosetPicker_.GetCurrentSelection());
    auto* combo = Control<ui::ComboBox>(kIdcMapBinding);
    combo->SetCurSel(combo->FindItemData(binding_));
    // False: showing the remembered binding leaves in place any variables the hidden targets hold.
    ShowBinding(false);
  }
  if (HasTheme()) {
    picker_.ShowChoice(summaryFunction_, funcValue1_, funcValue2_);
    ShowRemembered<CtMapMainPage>(ThemeRemembered());
    ShowTheme();
    UpdateCover();
  }
  if (themePage_ != nullptr) {
    ShowRemembered<CtMapMainPage>(kThemePageRemembered);
    EnableLegendEdit();
  }
}

// Shows the labels and targets of the current binding and hides the rest. With emptyHidden, a
// hidden target that holds a variable is cleared in the data and repopulated, and the source list
// is refilled once at the end. Switching from geographic to X/Y this way returns the geographic
// variable to the source list.
void CtMapMainPage::ShowBinding(bool emptyHidden) {
  const struct {
    long binding;
    std::initializer_list<int> ids;
    std::initializer_list<CtDropZone*> zones;
  } kGroups[] = {
      {kBindGeographic, {kIdcMapGeoLabel}, {geo_.get()}},
      {kBindXY,
       {kIdcMapLongitudeLabel, kIdcMapLatitudeLabel, kIdcMapKeyLabel},
       {longitude_.get(), latitude_.get(), key_.get()}},
      {kBindLookup, {kIdcMapLookupLabel, kIdcMapTables, kIdcMapBrowse}, {lookup_.get()}},
  };
  bool emptied = false;
  for (const auto& g : kGroups) {
    const bool shown = g.binding == binding_;
    for (int id : g.ids) GetDlgItem(id)->Show(shown);
    for (CtDropZone* z : g.zones) {
      z->GetWindow()->Show(shown);
      // A hidden target gives its variable back to the source list.
      if (!shown && emptyHidden && z->GetVariableCount() > 0 && data_ != nullptr) {
        data_->SetVariable(VarSpec(), z->role());
        z->Populate(data_);
        emptied = true;
      }
    }
  }
  if (emptied) source_->RefillList(data_);
  if (binding_ == kBindLookup) FindReferenceTables();
}

// Lists the readable .tab files of the maps folder and selects the first. tablePath_ ends as the
// absolute path of the last file listed; AppendBindingSyntax takes only its folder and joins it
// with the selected name.
void CtMapMainPage::FindReferenceTables() {
  auto* tables = Control<ui::ComboBox>(kIdcMapTables);
  tables->ResetContent();
  const ui::DirectoryListing listing = ui::ListDirectory("maps", ".tab");
  for (const std::string& name : listing.names) {
    // Only tables the host lets the dialog read: one offered and then refused is a dead end.
    const std::string path = (std::filesystem::path("maps") / name).string();
    if (!ui::MayRead(path)) continue;
    tables->AddString(name);
    std::error_code ec;
    tablePath_ = std::filesystem::absolute(path, ec).string();
  }
  if (tables->GetCount() > 0) tables->SetCurSel(0);
}

// Starts in the maps folder under the directory stored for kestwin. A chosen file replaces the
// list with its name alone, and tablePath_ keeps its full path; cancelling leaves both unchanged.
void CtMapMainPage::Browse() {
  const std::string directory =
      RegString(KestRegRef("kestwin"), "Directory", "").Get() + "\\maps\\*.tab";
  const auto chosen =
      ui::FileOpenDialog(this, "", "Table Files (*.tab)|*.tab|All Files (*.*)|*.*||", directory);
  if (!chosen) return;
  auto* tables = Control<ui::ComboBox>(kIdcMapTables);
  tables->ResetContent();
  tablePath_ = *chosen;
  tables->AddString(std::filesystem::path(*chosen).filename().string());
  tables->SetCurSel(0);
}

// Cases are checked in order and each handled case returns; whatever no case takes goes on to the
// theme's own OnThemeNotify.
void CtMapMainPage::OnControlNotify(ui::Window& control, int code) {
  const int id = control.id();
  if (id == kIdcMapBinding && code == ui::kNotifySelChange) {
    auto* binding = Control<ui::ComboBox>(kIdcMapBinding);
    // binding_ changes before ShowBinding runs, so ShowBinding shows the new group and clears the
    // targets of the old one.
    binding_ = binding->GetItemData(binding->GetCurSel());
    sheet_->SetBindingType(binding_);
    ShowBinding(true);
    return;
  }
  if (id == kIdcMapGeoset && code == ui::kNotifySelChange) {
    geoset_ = geosetPicker_.GetCurrentSelection();
    sheet_->SetSharedGeoset(static_cast<int>(geoset_));
    // GeosetChanged makes the advanced page reload its layer list for the new geoset.
    sheet_->GeosetChanged();
    return;
  }
  if (id == kIdcMapBrowse && code == ui::kNotifyClicked) {
    Browse();
    return;
  }
  if (themePage_ != nullptr && code == ui::kNotifyClicked &&
      (id == kIdcMmAddTheme || id == kIdcMmVisible || id == kIdcMmInvisible)) {
    LinkThemeChoice(id);
    return;
  }
  if (themePage_ != nullptr && code == ui::kNotifyClicked &&
      (id == kIdcMtLegendDefault || id == kIdcMtLegendCustom)) {
    EnableLegendEdit();
    return;
  }
  const bool fromTarget = code == ui::kNotifyDropped || code == kNotifyConverted ||
                          code == kNotifyCombinedChanged || code == kNotifyListConverted;
  // Any change to a target's contents can empty or fill the theme target, so the summary cover is
  // updated and the theme is told.
  if (fromTarget) {
    if (code == kNotifyCombinedChanged) sheet_->dragDropHandler()->ReinitializeDropTargets();
    if (HasTheme()) {
      UpdateCover();
      OnThemeChanged();
    }
    return;
  }
  OnThemeNotify(control, code);
}

void CtMapMainPage::LinkThemeChoice(int clicked) {
  auto* add = Control<ui::Button>(kIdcMmAddTheme);
  auto* visible = Control<ui::Button>(kIdcMmVisible);
  auto* invisible = Control<ui::Button>(kIdcMmInvisible);
  if (clicked == kIdcMmAddTheme) {
    // Added: shown by default; left out: neither.
    const bool on = add->GetCheck() != 0;
    visible->SetCheck(on ? 1 : 0);
    invisible->SetCheck(0);
  } else {
    // Ticking either shown or hidden adds the theme and unticks the other; unticking one also
    // leaves add ticked.
    add->SetCheck(1);
    (clicked == kIdcMmVisible ? invisible : visible)->SetCheck(0);
  }
}

void CtMapMainPage::EnableLegendEdit() {
  GetDlgItem(kIdcMtLegendTitle)
      ->Enable(Control<ui::Button>(kIdcMtLegendCustom)->GetCheck() != 0, why::kNeedsCustomTitle);
}

// Commits the zones first so the current assignments are in the data when it refreshes, then
// repopulates the zones from the refreshed data. Before the page exists only the data is
// refreshed.
void CtMapMainPage::RefreshVariables() {
  if (data_ == nullptr) return;
  const std::initializer_list<CtDropZone*> zones = {
      geo_.get(),    longitude_.get(), latitude_.get(), key_.get(),
      lookup_.get(), themeZone_.get(), category_.get(), source_.get()};
  if (IsInitialised()) {
    for (CtDropZone* z : zones) {
      if (z != nullptr) z->Commit(data_);
    }
  }
  data_->Refresh();
  if (!IsInitialised()) return;
  for (CtDropZone* z : zones) {
    if (z != nullptr) z->Populate(data_);
  }
  if (HasTheme()) UpdateCover();
}

// [SECTION] Main page: sync, validation, syntax

void CtMapMainPage::Sync() {
  // Order: commit the zones, take and write the summary and the theme's values, write the
  // binding's geoset, then the theme page's values. The data is saved last even for a page never
  // shown, which keeps what Reset loaded.
  if (IsInitialised()) {
    for (CtDropZone* z : {geo_.get(), longitude_.get(), latitude_.get(), key_.get(), lookup_.get(),
                          themeZone_.get(), category_.get(), source_.get()}) {
      if (z != nullptr && data_ != nullptr) z->Commit(data_);
    }
    if (HasTheme()) {
      picker_.TakeChoice(&summaryFunction_, &funcValue1_, &funcValue2_);
      TakeRemembered<CtMapMainPage>(ThemeRemembered());
      // "Sum Func" is written by hand under the prefix, while the two function values go through
      // kSummaryRemembered.
      SetRegLong((rememberedPrefix() + "Sum Func").c_str(), summaryFunction_);
      WriteRemembered<CtMapMainPage>(kSummaryRemembered);
      WriteRemembered<CtMapMainPage>(ThemeRemembered());
    }
    if (HasBinding()) {
      geoset_ = geosetPicker_.GetCurrentSelection();
      WriteRemembered<CtMapMainPage>(kBindingRemembered);
    }
    if (themePage_ != nullptr) {
      TakeRemembered<CtMapMainPage>(kThemePageRemembered);
      WriteRemembered<CtMapMainPage>(kThemePageRemembered);
    }
  }
  if (data_ != nullptr) data_->SaveToRegistry();
}

int CtMapMainPage::Validate() {
  // A page never shown passes.
  if (!IsInitialised()) return 1;
  auto refuse = [&](StrId text) {
    ui::MessageBox(this, LoadStr(text), LoadStr(128), ui::kMbOk | ui::kMbIconWarning);
    return 0;
  };
  // A geoset selection below 1 is refused before the targets are checked.
  if (geosetPicker_.GetCurrentSelection() < 1) return refuse(251);
  const bool geographic = geo_->GetVariableCount() > 0;
  const bool xy = longitude_->GetVariableCount() > 0 && latitude_->GetVariableCount() > 0 &&
                  key_->GetVariableCount() > 0;
  const bool lookup = lookup_->GetVariableCount() > 0;
  // Any complete binding passes, whichever binding is selected, and the theme then decides.
  // Otherwise the message names what the selected binding lacks. For X/Y with longitude and
  // latitude filled but no key, the result is refuse(274).
  if (geographic || xy || lookup) return ValidateTheme();
  switch (binding_) {
    case kBindXY:
      if (longitude_->GetVariableCount() == 0) return refuse(275);
      if (latitude_->GetVariableCount() == 0) return refuse(276);
      return refuse(274);
    case kBindLookup:
      return refuse(277);
    default:
      return refuse(253);
  }
}

int CtMapMainPage::AppendSyntax(std::string& s) {
  // Syncs first so this page's later Append calls read fresh values; the sheet calls this method
  // before any of them.
  Sync();
  s += "MAPS ";
  return 1;
}

int CtMapMainPage::AppendElementSyntax(std::string& s) {
  if (!IsInitialised() || !HasTheme()) return 1;
  // A theme page writes its theme only once it has been shown and the theme added.
  if (themePage_ != nullptr && Control<ui::Button>(kIdcMmAddTheme)->GetCheck() == 0) return 1;
  Sync();
  AppendThemeSyntax(s);
  // Only a theme page writes its own legend title, and it writes nothing when that custom title is
  // blank (kNothing).
  if (themePage_ == nullptr) return 1;
  AppendMapTitle(s, " LEGENDTITLE =", legendChoice_, legendTitle_, MapTitleEmpty::kNothing);
  if (themeInvisible_) s += " VISIBLE = NO";
  return 1;
}

int CtMapMainPage::AppendBindingSyntax(std::string& s) {
  // Uses the sheet's binding type, which Reset and the binding combo both set. For X/Y, latitude
  // and key are written only if longitude holds a variable.
  switch (sheet_->GetBindingType()) {
    case kBindGeographic:
      if (geo_ && geo_->GetVariableCount() > 0) s += " /GVAR = " + Reference(geo_.get());
      break;
    case kBindXY:
      if (longitude_ && longitude_->GetVariableCount() > 0) {
        s += " /XY = " + Reference(longitude_.get());
        if (latitude_->GetVariableCount() > 0) s += " " + Reference(latitude_.get());
        if (key_->GetVariableCount() > 0) s += " " + Reference(key_.get());
      }
      break;
    case kBindLookup: {
      if (lookup_ && lookup_->GetVariableCount() > 0) {
        s += " /LOOKUP = " + Reference(lookup_.get());
      }
      // The table's folder with its backslashes doubled, then the chosen file name; quoted so
      // that a quote in a folder name cannot end the string.
      std::string folder = std::filesystem::path(tablePath_).parent_path().string();
      if (!folder.empty()) folder += std::filesystem::path::preferred_separator;
      std::string path;
      for (char c : folder) {
        path += c;
        if (c == '\\') path += '\\';
      }
      // On a page never shown only the folder is written.
      if (IsInitialised()) {
        auto* tables = Control<ui::ComboBox>(kIdcMapTables);
        if (tables->GetCurSel() >= 0) path += tables->GetLBText(tables->GetCurSel());
      }
      s += " ";
      s += KestSmartQuotedString(path).str();
      break;
    }
    default:
      break;
  }
  return 1;
}

int CtMapMainPage::AppendGeosetSyntax(std::string& s) {
  s += " /GSET";
  // The picker appends the geoset's part after the keyword.
  geosetPicker_.GetSyntax(s);
  return 1;
}

// [SECTION] Advanced page

namespace {
constexpr int kMismatchRadios[] = {kIdcAdvSkip, kIdcAdvCancel};  // index 1: cancel
}  // namespace

// clang-format off
const Remembered<CtMapAdvPage> CtMapAdvPage::kRemembered[] = {
    RememberLong("Layer", &CtMapAdvPage::layer_, 0),
    RememberText("LayerString", &CtMapAdvPage::layerString_, "Default"),
    RememberLong("ShowGeographicLabels", &CtMapAdvPage::showLabels_, 0).Check(kIdcAdvShowLabels),
    RememberText("MatchExceeds", &CtMapAdvPage::matchExceeds_, "100").Edit(kIdcAdvExceedsValue),
    RememberText("MatchReport", &CtMapAdvPage::matchReport_, "100").Edit(kIdcAdvReport),
    RememberLong("MatchCancel", &CtMapAdvPage::matchCancel_, 1).Radios(kMismatchRadios),
    RememberLong("MatchSkip", &CtMapAdvPage::matchSkip_, 1).Check(kIdcAdvExceeds),
};
// clang-format on

CtMapAdvPage::CtMapAdvPage(CtCreateData* data, CtMapDialog* sheet)
    : CtMapPage(&kMapAdvancedPage), data_(data), sheet_(sheet) {}

CtMapAdvPage::~CtMapAdvPage() = default;

bool CtMapAdvPage::OnInitDialog() {
  CtMapPage::OnInitDialog();
  KestUIDragDropHandler* handler = sheet_->dragDropHandler();
  source_ = CtDropZone::AtPlaceholder(this, kAttrNone, kVarAny, kIdcAdvSourcePlaceholder,
                                      kIdcAdvSourceList, handler, data_);
  refine_ = CtDropZone::AtPlaceholder(this, kAttrX3, kVarCategorical, kIdcAdvRefinePlaceholder,
                                      kIdcAdvRefineTarget, handler, data_);
  // The list is filled by Reset's ReloadLayers, once the shared geoset is known.
  layerPicker_.Attach(this, kIdcAdvLayer, kSumTableMap);
  // The report count starts at 1 and the exceeds value at 0; the report edit takes digits only.
  Control<ui::Spin>(kIdcAdvReportSpin)->SetRange(1, 9999);
  Control<ui::Spin>(kIdcAdvExceedsSpin)->SetRange(0, 9999);
  Control<ui::Edit>(kIdcAdvReport)->SetNumeric(true);
  Reset();
  return true;
}

void CtMapAdvPage::ReloadLayers() {
  if (!IsInitialised()) return;
  // With no positive shared geoset the layer list is emptied.
  if (sheet_->sharedGeoset() > 0) {
    layerPicker_.LoadLayerData(kSumTableMap, sheet_->sharedGeoset());
  } else {
    layerPicker_.Clear();
  }
}

void CtMapAdvPage::Reset() {
  // Reading before the check lets the syntax use the remembered values on a page never shown.
  ReadRemembered<CtMapAdvPage>(kRemembered);
  if (!IsInitialised()) return;
  for (CtDropZone* z : {source_.get(), refine_.get()}) z->Populate(data_);
  ShowRemembered<CtMapAdvPage>(kRemembered);
  ReloadLayers();
  // By its name: a layer remembered from another geoset ("Counties", third of its geoset) is
  // not that position of this one's list; a geoset without it shows its Default layer.
  layerPicker_.SelectLayer(layerString_);
}

// Layers and refinement apply only to the geographic binding, which matches AppendRefineSyntax and
// AppendLayerSyntax. Activating the page also clears the sheet's geoset-changed flag.
bool CtMapAdvPage::OnSetActive() {
  const bool geographic = sheet_->GetBindingType() == kBindGeographic;
  GetDlgItem(kIdcAdvLayer)->Enable(geographic, why::kNeedsGeographicKey);
  refine_->GetWindow()->Enable(geographic, why::kNeedsGeographicKey);
  sheet_->ClearGeosetChanged();
  return true;
}

void CtMapAdvPage::Sync() {
  if (!IsInitialised()) {
    // Never shown: its remembered values stand as they are.
    ReadRemembered<CtMapAdvPage>(kRemembered);
  } else {
    TakeRemembered<CtMapAdvPage>(kRemembered);
    // Both the index and the name are kept; Reset selects the layer by name.
    layer_ = layerPicker_.GetCurrentSelection();
    layerString_ = layerPicker_.GetText();
    if (data_ != nullptr) {
      refine_->Commit(data_);
      source_->Commit(data_);
    }
  }
  // Written in both cases, so the registry holds the values the syntax goes on to use.
  WriteRemembered<CtMapAdvPage>(kRemembered);
  if (data_ != nullptr) data_->SaveToRegistry();
}

int CtMapAdvPage::AppendRefineSyntax(std::string& s) {
  // Called within the frame syntax; this Sync also settles showLabels_ and matchReport_ for the
  // label and mismatch clauses that follow.
  Sync();
  // Only the geographic binding refines: after " /XY = ..." it would read as a fourth coordinate.
  if (IsInitialised() && sheet_->GetBindingType() == kBindGeographic &&
      refine_->GetVariableCount() > 0) {
    s += " " + CtMapMainPage::Reference(refine_.get());
  }
  return 1;
}

int CtMapAdvPage::AppendLayerSyntax(std::string& s) {
  // Points placed by X/Y belong to no layer of the geoset: the clause would misplace them.
  if (sheet_->GetBindingType() != kBindGeographic) return 1;
  // A layer remembered from another geoset that this one lacks would name no layer of it.
  const std::string layer =
      IsInitialised() ? layerPicker_.GetText()
                      : KestGRUILayerCombo::KnownLayer(sheet_->sharedGeoset(), layerString_);
  // An empty name writes no clause.
  if (layer.empty()) return 1;
  s += " LAYER=";
  s += KestSmartQuotedString(layer).str();
  return 1;
}

int CtMapAdvPage::AppendLabelSyntax(std::string& s) {
  // Uses showLabels_ as AppendRefineSyntax last synced it, or as remembered on a page never shown.
  s += showLabels_ ? " /SHOWLABEL = YES" : " /SHOWLABEL = NO";
  return 1;
}

int CtMapAdvPage::AppendMismatchSyntax(std::string& s) {
  // The typed limit in command digits; text that is not a number writes no MAX clause.
  const std::string report = CommandNumber(TrimBlanks(matchReport_));
  if (!report.empty()) s += " MAX = " + report;
  return 1;
}

// [SECTION] Titles page

void AppendMapTitle(std::string& s, const char* keyword, long custom, const std::string& title,
                    MapTitleEmpty empty) {
  // The default choice writes the keyword with " (Default)". With kNothing the custom title is
  // trimmed, and a blank one writes nothing. With kKeyword the title is kept untrimmed and the
  // keyword is written alone only when the title is empty, so "  " is still passed to
  // AppendSyntaxText.
  if (!custom) {
    s += keyword;
    s += " (Default)";
    return;
  }
  const std::string text = empty == MapTitleEmpty::kNothing ? TrimBlanks(title) : title;
  if (text.empty() && empty == MapTitleEmpty::kNothing) return;
  s += keyword;
  if (!text.empty()) AppendSyntaxText(s, text);
}

// clang-format off
const Remembered<CtMapTitlesPage> CtMapTitlesPage::kRemembered[] = {
    RememberText("MapTitle", &CtMapTitlesPage::mapTitle_, "").Edit(kIdcMtMapTitle),
    RememberLong("MapTitleChoice", &CtMapTitlesPage::mapChoice_, 0).Radios(kMapTitleRadios),
    RememberText("LegendTitle", &CtMapTitlesPage::legendTitle_, "").Edit(kIdcMtLegendTitle),
    RememberLong("LegendTitleChoice", &CtMapTitlesPage::legendChoice_, 0).Radios(kLegendTitleRadios),
};
// clang-format on

CtMapTitlesPage::CtMapTitlesPage() : CtMapPage(&kMapTitlesPage) {}

bool CtMapTitlesPage::OnInitDialog() {
  CtMapPage::OnInitDialog();
  Reset();
  return true;
}

// Each title edit is enabled only while its custom radio is checked.
void CtMapTitlesPage::EnableEdits() {
  GetDlgItem(kIdcMtMapTitle)
      ->Enable(Control<ui::Button>(kIdcMtMapCustom)->GetCheck() != 0, why::kNeedsCustomTitle);
  GetDlgItem(kIdcMtLegendTitle)
      ->Enable(Control<ui::Button>(kIdcMtLegendCustom)->GetCheck() != 0, why::kNeedsCustomTitle);
}

void CtMapTitlesPage::Reset() {
  ReadRemembered<CtMapTitlesPage>(kRemembered);
  if (!IsInitialised()) return;
  ShowRemembered<CtMapTitlesPage>(kRemembered);
  EnableEdits();
}

void CtMapTitlesPage::OnControlNotify(ui::Window&, int code) {
  // Any click may have changed a radio, so both edits are re-enabled from the radios.
  if (code == ui::kNotifyClicked) EnableEdits();
}

void CtMapTitlesPage::Sync() {
  SyncRemembered<CtMapTitlesPage>(kRemembered);
}

int CtMapTitlesPage::AppendSyntax(std::string& s) {
  Sync();
  AppendMapTitle(s, " /TITLE =", mapChoice_, mapTitle_, MapTitleEmpty::kKeyword);
  return 1;
}

// The sheet calls this after the main page's element syntax, so this legend title follows the
// theme clause.
int CtMapTitlesPage::AppendElementSyntax(std::string& s) {
  Sync();
  AppendMapTitle(s, " LEGENDTITLE =", legendChoice_, legendTitle_, MapTitleEmpty::kKeyword);
  return 1;
}

}  // namespace kestgagv
