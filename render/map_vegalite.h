// The map a MAPS command describes, as one Vega-Lite chart: the layer's features (TopoJSON,
// inline) drawn in the map's projection, filled by the themes' values computed per feature from
// the cases whose geographic value matches that feature.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/case_store.h"
#include "host/geosets.h"
#include "model/map.h"
#include "render/chart_vegalite.h"
#include "render/feature_keys.h"
#include "render/geometry.h"

namespace kestgagv::render {

// The geography a map is drawn on: the layer's TopoJSON file as read, where its features are,
// the projection, and the features the geoset shows when not all of the file's.
struct MapGeography {
  nlohmann::json topology;
  LayerGeography layer;
  std::string projection;
  std::vector<std::string> only;
  std::vector<std::string> outside;   // features the projection cannot place, by id prefix
  std::vector<double> extent;         // west, south, east, north; empty: fitted to the features
  const KeyTables* tables = nullptr;  // the codes and names of the layer's kind of key
};

// The point reference table of a map bound by key: each key's place, or why there is none.
struct PointTable {
  std::vector<std::pair<std::string, LonLat>> points;
  std::string why;  // not empty: the table could not be read
};

// False with the reason when the file holds no such object or its features lack the key.
bool CheckGeography(const MapGeography& geography, std::string* error);

// The "geography" dataset a map over this geography draws: the TopoJSON with the layer's
// object holding the features shown, each with its place in the layer ("_feature", which the
// map's values are joined by) and its name as a person reads it ("_name").
nlohmann::json GeographyData(const MapGeography& geography);
// `geography` may be null: the map's points are then drawn on a bare projection. `points` is
// the table of a map bound by key.
Rendered RenderMap(const model::Map& map, const data::CaseStore& cases,
                   const MapGeography* geography, const PointTable* points = nullptr,
                   const RenderOptions& options = {});

// A theme's summary per place and series. The series are its variables when it has several,
// else the categories of its BY variable, else one.
struct ThemeValues {
  std::vector<std::string> series;
  std::vector<std::vector<std::optional<double>>> value;  // [place][series]
  std::optional<data::Categories> categories;  // individual values of a categorical variable
};

// The cases of a map bound by a key, kept and summarised elsewhere (an engine): the key's texts
// are matched to places here, and each theme's values are computed there by place.
class MapSummaries {
 public:
  virtual ~MapSummaries() = default;
  // The distinct texts of the key among the cases that count (a positive weight, a key).
  virtual bool KeyTexts(const std::string& variable, std::vector<std::string>* texts,
                        std::string* error) = 0;
  // A theme's values at each of `places` places, texts[i] standing at placeOf[i] (-1: none).
  virtual bool Values(const model::MapTheme& theme, const std::string& variable,
                      const std::vector<std::string>& texts,
                      const std::vector<std::int64_t>& placeOf, std::size_t places,
                      ThemeValues* out, std::string* error) = 0;
};

// The place each value of a map's key names, as a person reads it (a feature's name, a point
// table's key), or "" where it names none or could name several: for statements that summarise
// the map elsewhere.
std::vector<std::string> PlaceNamesOf(const model::Map& map, const std::vector<std::string>& texts,
                                      const MapGeography* geography, const PointTable* points);

// The same map from summaries computed elsewhere; a map placed by longitude and latitude is
// drawn from its cases only.
Rendered RenderMap(const model::Map& map, MapSummaries& summaries, const MapGeography* geography,
                   const PointTable* points = nullptr, const RenderOptions& options = {});

}  // namespace kestgagv::render
