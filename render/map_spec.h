// The map a MAPS command describes, as one Vega-Lite chart: the layer's features (TopoJSON,
// inline) drawn in the map's projection, filled by the themes' values computed per feature from
// the cases whose geographic value matches that feature.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/case_store.h"
#include "host/geosets.h"
#include "model/map.h"
#include "render/chart_spec.h"
#include "render/geometry.h"

namespace kestgagv::render {

// The geography a map is drawn on: the layer's TopoJSON file as read, where its features are,
// the projection, and the features the geoset shows when not all of the file's.
struct MapGeography {
  nlohmann::json topology;
  LayerGeography layer;
  std::string projection;
  std::vector<std::string> only;
  std::vector<double> extent;  // west, south, east, north; empty: fitted to the features
};

// The point reference table of a map bound by key: each key's place, or why there is none.
struct PointTable {
  std::vector<std::pair<std::string, LonLat>> points;
  std::string why;  // not empty: the table could not be read
};

// Matching ignores case and surrounding blanks: "texas" and " Texas" are one feature.
std::string MatchKey(std::string_view value);

// False with the reason when the file holds no such object or its features lack the key.
bool CheckGeography(const MapGeography& geography, std::string* error);

// The "geography" dataset a map over this geography draws: the TopoJSON with the layer's
// object holding the features shown.
nlohmann::json GeographyData(const MapGeography& geography);
// `geography` may be null: the map's points are then drawn on a bare projection. `points` is
// the table of a map bound by key.
Rendered RenderMap(const model::Map& map, const data::CaseStore& cases,
                   const MapGeography* geography, const PointTable* points = nullptr,
                   const RenderOptions& options = {});

}  // namespace kestgagv::render
