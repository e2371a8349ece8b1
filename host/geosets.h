// The geosets a host offers for maps: each a name and its layers, in order.
#pragma once

#include <string>
#include <vector>

namespace kestgagv {

struct Geoset {
  std::string name;
  std::vector<std::string> layers;
};

using GeosetCatalogue = std::vector<Geoset>;

}  // namespace kestgagv
