// The shapes of a TopoJSON layer in longitude and latitude, for what a map places on its
// features: an anchor for symbols, bars, pies and labels, and dots inside the shape. Vega
// projects the points; nothing here projects.
#pragma once

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace kestgagv::render {

struct LonLat {
  double lon = 0, lat = 0;
};

using Ring = std::vector<LonLat>;

// The bounds of a ring in longitude and latitude.
struct Bounds {
  double west = INFINITY, south = INFINITY, east = -INFINITY, north = -INFINITY;
};
Bounds BoundsOf(const Ring& ring);

// A feature's polygons: each its outer ring first, then its holes.
struct Shape {
  std::vector<std::vector<Ring>> polygons;

  bool Empty() const { return polygons.empty(); }
  // A point inside the largest polygon (by area): its centre where that lies well inside, else
  // the point farthest from its edges (a crescent's or an S's centre lies outside). A state's
  // islands do not pull its symbol into the sea, nor a country's parts across 180 degrees
  // into the ocean between them.
  LonLat Anchor() const;
  // Even-odd over every ring: inside an outer ring and not in one of its holes.
  bool Contains(LonLat p) const;
};

// The shape of one geometry of `topology` (Polygon or MultiPolygon; other types are empty).
// The arcs are decoded once per topology: build an Arcs and ask it for each geometry.
class Arcs {
 public:
  explicit Arcs(const nlohmann::json& topology);
  Shape ShapeOf(const nlohmann::json& geometry) const;

 private:
  Ring RingOf(const nlohmann::json& arcs) const;
  std::vector<Ring> arcs_;
};

// `count` points inside the shape, spread evenly and the same every time: each polygon takes
// its share by area (the largest remainders rounding), its points a Halton sequence over its
// own bounds kept where they fall inside it. Fewer only when a polygon is too thin to hold
// its share within a bounded number of tries.
std::vector<LonLat> DotsInside(const Shape& shape, std::size_t count);

}  // namespace kestgagv::render
