// The geosets a host offers for maps: each a name and its layers, in order, and where their
// geography is (a TopoJSON file per layer), for drawing them.
#pragma once

#include <string>
#include <vector>

namespace kestgagv {

// Where a layer's features are: a TopoJSON file, the object in it, and the feature properties
// the geographic variable's values are matched against ("id" is the feature's id).
struct LayerGeography {
  std::string layer;
  std::string file;
  std::string object;
  std::string key;
  std::string key2;  // a second key (a code beside a name), or ""
  // What else people call the features: "countries", "states" or "counties" (their codes and
  // other names), or "" for the keys alone.
  std::string keys;
};

struct Geoset {
  std::string name;
  std::vector<std::string> layers;
  // Drawing: the layers that have geography, the projection (a Vega projection type, "" for the
  // default), and the features shown when not all of the file's (their first key), or none.
  std::vector<LayerGeography> geography;
  std::string projection;
  std::vector<std::string> only;
  // Features the projection cannot place, by the start of their id ("72": Puerto Rico and its
  // municipalities): named in a note and drawn nowhere.
  std::vector<std::string> outside;
  // The part of the earth the map is fitted to (west, south, east, north), or empty for all
  // its features.
  std::vector<double> extent;

  // The layer's geography (no layer named: "Default"), or null.
  const LayerGeography* Geography(const std::string& layer) const {
    const std::string& wanted = layer.empty() ? kDefaultLayer : layer;
    for (const LayerGeography& g : geography) {
      if (g.layer == wanted) return &g;
    }
    return nullptr;
  }
  static inline const std::string kDefaultLayer = "Default";
};

using GeosetCatalogue = std::vector<Geoset>;

}  // namespace kestgagv
