// The map a MAPS command describes, read from the command tree: where its features come from
// (the geographic variable, or longitude and latitude), its geoset and layer, its titles, and
// its themes in the command's order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stats/classify.h"
#include "stats/summary.h"
#include "syntaxcheck/command_reader.h"

namespace kestgagv::model {

struct MapTheme {
  enum class Kind { kValues, kRange, kSymbol, kDot, kBar, kPie };
  Kind kind = Kind::kValues;
  std::string keyword;            // "IVMAP", "ROVMAP" ...
  std::vector<std::string> vars;  // the theme's variables; none: $COUNT
  std::string by;                 // the pie's slices, the bar's categories
  stats::Summary summary;
  int ranges = 5;
  stats::Distribution distribution = stats::Distribution::kEqualCount;
  bool allowEmpty = false;
  std::optional<std::string> legendTitle;  // none: the default
  bool visible = true;
  double height = 1;       // bars: the tallest bar, in units of the default
  bool ownScale = false;   // bars: each series scaled alone (INDSCALE)
  double diameter = 1;     // pies: the size, in units of the default
  bool graduated = false;  // pies: the area follows the feature's sum
  double perDot = 1;       // dot density: the value one dot stands for
};

struct Map {
  std::string geoVar;       // the geographic binding's variable, or ""
  std::string refineVar;    // the advanced page's variable that refines its matching, or ""
  std::string x, y, key;    // the X/Y binding's longitude, latitude and key
  std::string lookupTable;  // the point reference binding's table (its key is `key`)
  std::string geoset, layer;
  bool labels = false;
  std::optional<std::string> title;  // none: the default
  int maxUnmatched = 100;
  std::vector<MapTheme> themes;

  // Every dataset variable the map reads.
  std::vector<std::string> Variables() const;
};

struct MapRead {
  bool ok = false;
  std::string error;
  Map map;
};

MapRead ReadMap(const Command& command);

}  // namespace kestgagv::model
