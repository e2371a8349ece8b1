// What the steps of drawing a map share: the layer's features, the places a map's values stand
// on, and the frame each step draws into; the steps themselves, a file each: matching keys and
// placing features (places), a layer per theme (themes), legends and labels (legends), and the
// match report.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/case_store.h"
#include "model/map.h"
#include "render/chart_vegalite.h"
#include "render/feature_keys.h"
#include "render/geometry.h"
#include "render/map_vegalite.h"

namespace kestgagv::render::maps {

using json = nlohmann::json;

inline constexpr const char* kSchema = "https://vega.github.io/schema/vega-lite/v6.json";

// Numbers as a person reads them in a legend: up to four significant decimals, no trailing zeros.
std::string Shown(double v);

// The layer's features a map reads (every geometry of the layer's object, or those the geoset
// keeps), which of them the projection can place, and what people call each.
struct LayerFeatures {
  json all = json::array();
  std::vector<bool> drawn;
  std::unique_ptr<FeatureKeys> keys;
};

LayerFeatures ReadFeatures(const MapGeography& g);

// The layer's TopoJSON with its object holding the features drawn, each stamped with its
// place in the layer, the one identity the map's values are joined by, and its name.
json GeographyWith(const MapGeography& g, const LayerFeatures& features);

// Where a map places its values: a feature of the layer, or a point at a longitude and latitude.
struct Place {
  std::string name;
  std::int64_t feature = -1;
  LonLat at;
};

// The places of a map and the place of each case (-1: none); the values of the binding's
// variable that found no place, and those that could mean several, by their matching key, as
// first spelt.
struct Binding {
  std::string var;
  std::vector<Place> places;
  std::vector<std::int64_t> placeOf;
  std::map<std::string, std::string> unmatched;
  std::map<std::string, std::pair<std::string, std::size_t>> ambiguous;  // with how many places
};

std::string LevelText(const data::Categories& cats, std::size_t l);

// Longitude and latitude as a mark's position, with the encoding's other channels.
json PlaceEncoding(const json& extra);

// What every step of a map reads and adds to.
struct MapFrame {
  MapFrame(const model::Map& m, const MapGeography* g, const RenderOptions& o,
           std::vector<std::string>& n)
      : map(m), geo(g), options(o), notes(n) {}
  const model::Map& map;
  const MapGeography* geo;  // none: points only
  const RenderOptions& options;
  std::vector<std::string>& notes;
  LayerFeatures layer;
  std::vector<Shape> shapes;  // decoded only for what stands on the features
  Binding b;
  bool onFeatures = false;  // the values fill the layer's features
  json data;                // the "geography" dataset the features' layers draw from

  std::vector<bool> beyond;  // points the projection cannot place (see PlacePoints)

  // Features and points beyond the projection are drawn nowhere: no fill, symbol, dot or
  // label at a corner.
  bool Drawn(std::size_t p) const {
    if (p < beyond.size() && beyond[p]) return false;
    const std::int64_t f = b.places[p].feature;
    return f < 0 || layer.drawn[static_cast<std::size_t>(f)];
  }
  json Point(std::size_t p) const {
    return json{
        {"key", b.places[p].name}, {"lon", b.places[p].at.lon}, {"lat", b.places[p].at.lat}};
  }
};

// Decodes the features' shapes where something stands on them: symbols, bars, pies, dots, labels.
void PlaceFeatures(MapFrame& f);

// Matches each case (or each key's text, summarised elsewhere: `texts`) to its place: a feature
// of the layer, a row of the point table, or its own longitude and latitude. False with the
// reason when the map cannot be bound.
bool BindPlaces(MapFrame& f, const data::CaseStore* cases, MapSummaries* summaries,
                const PointTable* points, const data::CaseDoubles& weights,
                std::vector<std::string>* texts, std::string* error);

// A theme's values by place and series, from the cases.
bool Summarise(const model::MapTheme& theme, const data::CaseStore& cases, const Binding& b,
               const data::CaseDoubles& weights, ThemeValues* out, std::string* error);

// How many cases a missing value leaves off the map, and of which variables, as charts say it.
void NoteMissingCases(MapFrame& f, const data::CaseStore& cases, const data::CaseDoubles& weights);

// Marks the points (places of their own longitude and latitude) that the geoset's projection
// cannot place: where parts of its earth lie outside it (a map of the United States has no
// Puerto Rico, nor Mexico City), a point far from every feature drawn. A note names them.
void PlacePoints(MapFrame& f);

// The layer of a theme: fills by value or range, symbols, dots, bars or pies. `filled` gathers
// the features a fill gives a value.
void ThemeLayer(MapFrame& f, const model::MapTheme& theme, const ThemeValues& values,
                const std::string& legend, std::unordered_set<std::size_t>* filled, json& layers);

// A theme's legend title: its own, or its statistic of its variables.
std::string LegendTitle(const model::MapTheme& theme);

// The features' or points' names, each at its place.
json LabelLayer(const MapFrame& f);

// A legend entry for the features without data, drawn apart from every class, where some are.
bool NoDataLegend(const MapFrame& f, bool fills, const std::unordered_set<std::size_t>& filled,
                  json& layers);

// What a person needs to mend the data: the values that match nothing, with the names they may
// have meant and what the layer's features are known by; the values that could mean several
// features; the features the projection cannot place. Each cut at the command's MAX.
void MatchReport(const MapFrame& f);

}  // namespace kestgagv::render::maps
