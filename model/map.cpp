/*
 * Reads a MAPS command into a Map by walking its subcommands in order. Binding subcommands fill in
 * the geographic and refining variables, the longitude, latitude and key, the lookup table, the
 * geoset and the layer. Each keyword found in kThemes adds one MapTheme with its variables,
 * summary and display settings. BARHEIGHT and BARCATEGORY subcommands are gathered as they pass,
 * so a later BAR theme can take its heights and category from them. The read succeeds only when
 * the map names some way of placing its features.
 */
#include "model/map.h"

#include <algorithm>

#include "model/chart.h"

namespace kestgagv::model {

namespace {

// The themes and their kinds, as the dialogs write them.
constexpr struct {
  const char* keyword;
  MapTheme::Kind kind;
} kThemes[] = {
    {"IVMAP", MapTheme::Kind::kValues},     {"ROVMAP", MapTheme::Kind::kRange},
    {"SYMBOLMAP", MapTheme::Kind::kSymbol}, {"DOTMAP", MapTheme::Kind::kDot},
    {"BARMAP", MapTheme::Kind::kBar},       {"PIEMAP", MapTheme::Kind::kPie},
    {"BAR", MapTheme::Kind::kBar},
};

// The DISTRIBUTION words a theme may name; a word not listed here leaves the theme's default
// distribution.
constexpr struct {
  const char* keyword;
  stats::Distribution how;
} kDistributions[] = {{"EQCOUNT", stats::Distribution::kEqualCount},
                      {"EQSIZE", stats::Distribution::kEqualSize},
                      {"NATBREAK", stats::Distribution::kNaturalBreaks},
                      {"SD", stats::Distribution::kStdDev}};

// A title after its keyword: "(Default)" is none, a string is the title.
std::optional<std::string> TitleAt(const CommandItems& items, std::string_view keyword) {
  // When the keyword is absent or its value is not a string (a word such as the default marker),
  // the title stays unset and the caller keeps its default.
  const CommandItem* v = ValueOf(items, keyword);
  if (v == nullptr || !v->IsString()) return std::nullopt;
  return v->text;
}

}  // namespace

// Lists the bindings' variables first, then each theme's variables and its BY variable, in that
// order, each name once.
std::vector<std::string> Map::Variables() const {
  std::vector<std::string> out;
  auto add = [&](const std::string& name) {
    // Empty names are skipped and a repeat is kept at its first place: a key that is also the
    // geographic variable appears once.
    if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  };
  for (const std::string* v : {&geoVar, &refineVar, &x, &y, &key}) add(*v);
  for (const MapTheme& t : themes) {
    for (const std::string& v : t.vars) add(v);
    add(t.by);
  }
  return out;
}

MapRead ReadMap(const Command& command) {
  MapRead read;
  // Any other command kind gives ok false with this message and an empty map.
  if (command.kind != Command::Kind::kMap) {
    read.error = "not a MAPS command";
    return read;
  }
  Map& map = read.map;
  // The bar-map creation dialog names its heights and category before its BAR theme.
  std::vector<std::string> barHeights;
  std::string barCategory;
  for (const Subcommand& sub : command.subcommands) {
    const CommandItems& items = sub.items;
    // rfind at position 0 is a prefix test, so BARHEIGHT1, BARHEIGHT2 and so on each add one entry
    // to barHeights. Only the first variable of each subcommand is taken, and a later BARCATEGORY
    // replaces an earlier one.
    if (sub.keyword.rfind("BARHEIGHT", 0) == 0 || sub.keyword == "BARCATEGORY") {
      for (const CommandItem& i : items) {
        if (!i.IsVar()) continue;
        (sub.keyword == "BARCATEGORY" ? barCategory : barHeights.emplace_back()) = i.text;
        break;
      }
    } else if (sub.keyword == "LOOKUP") {
      // The first variable becomes the key only when no key is set yet, so a key already named by
      // XY is kept; the first string names the point table.
      for (const CommandItem& i : items) {
        if (i.IsVar() && map.key.empty()) map.key = i.text;
        if (i.IsString() && map.lookupTable.empty()) map.lookupTable = i.text;
      }
    } else if (sub.keyword == "GVAR") {
      // The first variable is the geographic one, the second refines its matching, and any more
      // are ignored. GEOGRAPHICVAR1 fills the same fields under the same test, so whichever
      // subcommand comes first wins.
      for (const CommandItem& i : items) {
        if (!i.IsVar()) continue;
        if (map.geoVar.empty()) {
          map.geoVar = i.text;
        } else if (map.refineVar.empty()) {
          map.refineVar = i.text;
        }
      }
    } else if (sub.keyword == "XY") {
      // The variables are taken by position: longitude, latitude, then key. A key given here
      // replaces one an earlier LOOKUP set.
      std::vector<std::string> vars;
      for (const CommandItem& i : items) {
        if (i.IsVar()) vars.push_back(i.text);
      }
      if (vars.size() > 0) map.x = vars[0];
      if (vars.size() > 1) map.y = vars[1];
      if (vars.size() > 2) map.key = vars[2];
    } else if (sub.keyword == "GSET") {
      for (const CommandItem& i : items) {
        if (i.IsString()) {
          map.geoset = i.text;
          break;
        }
      }
      // LAYER may also appear inside GSET as a keyword with a value; a standalone LAYER subcommand
      // sets the same field.
      if (const CommandItem* layer = ValueOf(items, "LAYER"); layer && layer->IsString()) {
        map.layer = layer->text;
      }
    } else if (sub.keyword == "GEOGRAPHICVAR1") {
      // The bar-map creation dialog's own form.
      for (const CommandItem& i : items) {
        if (!i.IsVar()) continue;
        if (map.geoVar.empty()) {
          map.geoVar = i.text;
        } else if (map.refineVar.empty()) {
          map.refineVar = i.text;
        }
      }
    } else if (sub.keyword == "GEOSET" || sub.keyword == "LAYER") {
      for (const CommandItem& i : items) {
        if (i.IsString()) {
          (sub.keyword == "GEOSET" ? map.geoset : map.layer) = i.text;
          break;
        }
      }
    } else if (sub.keyword == "SHOWLABEL") {
      map.labels = HasWord(items, "YES");
    } else if (sub.keyword == "TITLE") {
      // Only a string before any group or the MAX word is the title; a string after them is not
      // taken.
      for (const CommandItem& i : items) {
        if (i.IsString()) {
          map.title = i.text;
          break;
        }
        if (i.IsGroup() || i.IsWord("MAX")) break;
      }
      double max = 0;
      // The MAX value is cut to an int toward zero; without a number the default of 100 stays.
      if (const CommandItem* m = ValueOf(items, "MAX"); m && m->Number(&max)) {
        map.maxUnmatched = static_cast<int>(max);
      }
    } else {
      // Subcommands that are neither bindings nor listed themes are skipped without error.
      const auto* row = std::find_if(std::begin(kThemes), std::end(kThemes),
                                     [&](const auto& r) { return sub.keyword == r.keyword; });
      if (row == std::end(kThemes)) continue;
      MapTheme theme;
      theme.kind = row->kind;
      theme.keyword = row->keyword;
      bool afterBy = false;
      // Variables before BY become the theme's variables. Each variable after BY replaces `by`, so
      // the last one wins. Scanning stops at SUM so that the variables inside the summary are not
      // taken as the theme's own.
      for (std::size_t i = 0; i < items.size(); ++i) {
        const CommandItem& item = items[i];
        if (item.IsWord("BY")) afterBy = true;
        if (item.IsWord("SUM")) break;
        if (!item.IsVar()) continue;
        if (afterBy) {
          theme.by = item.text;
        } else {
          theme.vars.push_back(item.text);
        }
      }
      // The count is the summary unless BAR's group or SUM names another.
      theme.summary = stats::Summary{stats::Function::kBuiltinCount, 0, 0};
      if (sub.keyword == "BAR") {
        // "/BAR(MEAN)": the summary in the group after the keyword.
        theme.vars = barHeights;
        // A BAR theme takes only the heights and category gathered so far: BARHEIGHT subcommands
        // written after it are not seen.
        theme.by = barCategory;
        if (!items.empty() && items.front().IsGroup()) {
          if (auto s = SummaryAt(items.front().items, 0)) theme.summary = *s;
        }
      }
      // SUM's value may be a group holding the summary or the summary written in place; the index
      // is used only when it falls inside the items.
      if (const std::size_t at = ValueIndex(items, "SUM"); at < items.size()) {
        const CommandItem& v = items[at];
        if (v.IsGroup()) {
          if (auto s = SummaryAt(v.items, 0)) theme.summary = *s;
        } else if (auto s = SummaryAt(items, at)) {
          theme.summary = *s;
        }
      }
      double ranges = 0;
      // NUMRANGES is cut to an int; without a number the default of five ranges stays.
      if (const CommandItem* n = ValueOf(items, "NUMRANGES"); n && n->Number(&ranges)) {
        theme.ranges = static_cast<int>(ranges);
      }
      if (const CommandItem* d = ValueOf(items, "DISTRIBUTION")) {
        for (const auto& r : kDistributions) {
          if (d->IsWord(r.keyword)) theme.distribution = r.how;
        }
      }
      // ALLOWEMPTY, INDSCALE and GRADUATED are on only with YES, while VISIBLE is off only with
      // NO, so any other word leaves a theme visible.
      if (const CommandItem* e = ValueOf(items, "ALLOWEMPTY")) theme.allowEmpty = e->IsWord("YES");
      if (const CommandItem* v = ValueOf(items, "VISIBLE")) theme.visible = !v->IsWord("NO");
      if (const CommandItem* v = ValueOf(items, "INDSCALE")) theme.ownScale = v->IsWord("YES");
      if (const CommandItem* v = ValueOf(items, "GRADUATED")) theme.graduated = v->IsWord("YES");
      const struct {
        const char* keyword;
        double* to;
      } kSizes[] = {
          {"HEIGHT", &theme.height}, {"DIAMETER", &theme.diameter}, {"VALUE1DOT", &theme.perDot}};
      // Each size is taken only when it is a positive number; zero, negative or missing values
      // leave the default of 1.
      for (const auto& size : kSizes) {
        double v = 0;
        if (const CommandItem* n = ValueOf(items, size.keyword); n && n->Number(&v) && v > 0) {
          *size.to = v;
        }
      }
      theme.legendTitle = TitleAt(items, "LEGENDTITLE");
      map.themes.push_back(std::move(theme));
    }
  }
  // Failing leaves the parsed map in place but ok false. One of three is needed: a geographic
  // variable, both longitude and latitude, or a point table. A key alone is not enough.
  if (map.geoVar.empty() && (map.x.empty() || map.y.empty()) && map.lookupTable.empty()) {
    read.error =
        "the map names no geographic variable, no longitude and latitude and no point table";
    return read;
  }
  read.ok = true;
  return read;
}

}  // namespace kestgagv::model
