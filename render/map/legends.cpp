// What names a map's parts: each theme's legend title, the entry for features without data, and
// the features' or points' own names as labels.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "render/map/parts.h"
#include "stats/summary.h"

namespace kestgagv::render::maps {

std::string LegendTitle(const model::MapTheme& theme) {
  std::string varNames;
  for (const std::string& v : theme.vars) varNames += (varNames.empty() ? "" : ", ") + v;
  return theme.legendTitle.value_or(stats::Header(theme.summary) +
                                    (varNames.empty() ? "" : "(" + varNames + ")") +
                                    (theme.by.empty() ? "" : " by " + theme.by));
}

json LabelLayer(const MapFrame& f) {
  json rows = json::array();
  for (std::size_t p = 0; p < f.b.places.size(); ++p) {
    if (!f.b.places[p].name.empty() && f.Drawn(p)) rows.push_back(f.Point(p));
  }
  return {
      {"data", {{"values", rows}}},
      // A point's name stands above it; a feature's at its centre.
      {"mark",
       {{"type", "text"}, {"fontSize", 9}, {"color", "#333333"}, {"dy", f.onFeatures ? 0 : -10}}},
      {"encoding", PlaceEncoding({{"text", {{"field", "key"}}}})}};
}

bool NoDataLegend(const MapFrame& f, bool fills, const std::unordered_set<std::size_t>& filled,
                  json& layers) {
  const bool noData = f.onFeatures && fills &&
                      std::any_of(f.b.places.begin(), f.b.places.end(), [&](const Place& place) {
                        const auto at = static_cast<std::size_t>(place.feature);
                        return f.layer.drawn[at] && filled.count(at) == 0;
                      });
  if (noData) {
    json& base = layers[0];
    base["mark"].erase("fill");
    base["encoding"]["color"] = {
        {"datum", "no data"},
        {"type", "nominal"},
        {"scale", {{"range", {"#f0f0f0"}}}},
        {"legend",
         {{"title", nullptr}, {"symbolType", "square"}, {"symbolStrokeColor", "#9aa4b1"}}}};
  }
  return noData;
}

}  // namespace kestgagv::render::maps
