/*
 * Turns TopoJSON arcs into feature shapes and works out where a map puts things on them. An Arcs
 * decodes every arc of a topology once, and ShapeOf then joins arc indices into rings and
 * polygons. Anchor and DotsInside each pick a feature's polygons, make them continuous across 180
 * degrees and work in those coordinates. They return points normalised back into -180..180.
 * Contains tests the raw, not unwrapped, rings.
 */
#include "render/geometry.h"

#include <algorithm>
#include <cmath>

namespace kestgagv::render {

namespace {

using json = nlohmann::json;

// Twice the signed area and the area-weighted centre of a ring (the shoelace formula).
struct RingArea {
  double area2 = 0;
  LonLat centre;
};

// The centroid is sum((a+b)*cross) / (6 * area), and 6 * area is 3 * area2. A ring with area near
// zero takes its first point as its centre, and an empty ring keeps {0, 0}.
RingArea AreaOf(const Ring& ring) {
  RingArea out;
  double cx = 0, cy = 0;
  for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
    const LonLat& a = ring[i];
    const LonLat& b = ring[(i + 1) % n];
    const double cross = a.lon * b.lat - b.lon * a.lat;
    out.area2 += cross;
    cx += (a.lon + b.lon) * cross;
    cy += (a.lat + b.lat) * cross;
  }
  if (std::fabs(out.area2) > 1e-12) {
    out.centre = {cx / (3 * out.area2), cy / (3 * out.area2)};
  } else if (!ring.empty()) {
    out.centre = ring.front();
  }
  return out;
}

// Casts a ray towards growing longitude and flips `in` at each edge it crosses, so a point
// crossing an odd number of edges is inside. `j` trails `i`, which closes the ring from its last
// point back to its first.
bool InRing(const Ring& ring, LonLat p) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const LonLat& a = ring[i];
    const LonLat& b = ring[j];
    if ((a.lat > p.lat) != (b.lat > p.lat) &&
        p.lon < (b.lon - a.lon) * (p.lat - a.lat) / (b.lat - a.lat) + a.lon) {
      in = !in;
    }
  }
  return in;
}

// Radical inverse of `index`: its digits in `base` mirrored after the point. For example, index 3
// in base 2 is 11, which gives 0.5 + 0.25 = 0.75. Index 0 gives 0.
double Halton(std::size_t index, std::size_t base) {
  double f = 1, r = 0;
  for (std::size_t i = index; i > 0; i /= base) {
    f /= static_cast<double>(base);
    r += f * static_cast<double>(i % base);
  }
  return r;
}

}  // namespace

namespace {

// A ring made continuous across 180 degrees (179, 181 rather than 179, -179), as an atlas
// writes a country that crosses it.
Ring Unwrapped(const Ring& ring) {
  Ring out;
  out.reserve(ring.size());
  double shift = 0;
  for (const LonLat& p : ring) {
    if (!out.empty()) {
      // Each point is compared with the previous point as already shifted. With 179 then -179 the
      // step is -358, so the shift becomes +360 and the point becomes 181.
      const double step = p.lon + shift - out.back().lon;
      if (step > 180) shift -= 360;
      if (step < -180) shift += 360;
    }
    out.push_back({p.lon + shift, p.lat});
  }
  return out;
}

// A polygon's rings unwrapped alike, its outer ring's west side within -180..180.
std::vector<Ring> UnwrappedPolygon(const std::vector<Ring>& polygon) {
  std::vector<Ring> out;
  for (const Ring& r : polygon) out.push_back(Unwrapped(r));
  if (out.empty() || out.front().empty()) return out;
  // Each ring is unwrapped on its own, and then every ring takes the one shift that brings the
  // outer ring's west side into -180..180. That shift is only ever one turn of 360.
  double west = INFINITY;
  for (const LonLat& p : out.front()) west = std::min(west, p.lon);
  const double shift = west >= 180 ? -360 : west < -180 ? 360 : 0;
  for (Ring& r : out) {
    for (LonLat& p : r) {
      // A hole walked from another side of 180 degrees joins its outer ring's side.
      p.lon += shift;
    }
  }
  return out;
}

LonLat Normalised(LonLat p) {
  while (p.lon >= 180) p.lon -= 360;
  while (p.lon < -180) p.lon += 360;
  return p;
}

bool InPolygon(const std::vector<Ring>& polygon, LonLat p) {
  bool in = false;
  for (const Ring& ring : polygon) {
    if (!ring.empty() && InRing(ring, p)) in = !in;
  }
  return in;
}

// The distance from p to the polygon's nearest edge, in degrees of latitude (longitudes
// shortened by the cosine of the latitude), negative outside.
double EdgeDistance(const std::vector<Ring>& polygon, LonLat p) {
  // Longitudes are scaled by the cosine of p's latitude only, so distances are roughly true near
  // p.
  const double k = std::cos(p.lat * 3.141592653589793 / 180);
  double best = INFINITY;
  for (const Ring& ring : polygon) {
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const double ax = ring[j].lon * k, ay = ring[j].lat, bx = ring[i].lon * k, by = ring[i].lat;
      const double px = p.lon * k, py = p.lat;
      const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
      // `t` is where the perpendicular from p meets the edge, clamped to the edge's ends. An edge
      // of zero length measures from its first point.
      const double t = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(px - (ax + t * dx), py - (ay + t * dy)));
    }
  }
  return InPolygon(polygon, p) ? best : -best;
}

// The point of the polygon farthest from its edges (its pole of inaccessibility), found by
// grids that narrow around the best point so far.
LonLat DeepestPoint(const std::vector<Ring>& polygon) {
  // Needs a polygon whose outer ring is not empty. Each round samples 25 by 25 points, 3750 in all
  // over the 6 rounds. A round's grid step is w/24, and the next window of w/4 covers three steps
  // either side of the best point.
  const auto [west, south, east, north] = BoundsOf(polygon.front());
  // The depth starts at minus infinity, so the first grid point always replaces this vertex.
  LonLat best = polygon.front().front();
  double depth = -INFINITY;
  double w = east - west, h = north - south;
  LonLat centre{(west + east) / 2, (south + north) / 2};
  constexpr int kGrid = 24;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i <= kGrid; ++i) {
      for (int j = 0; j <= kGrid; ++j) {
        const LonLat p{centre.lon - w / 2 + w * i / kGrid, centre.lat - h / 2 + h * j / kGrid};
        const double d = EdgeDistance(polygon, p);
        if (d > depth) {
          depth = d;
          best = p;
        }
      }
    }
    centre = best;
    w /= 4;
    h /= 4;
  }
  return best;
}

}  // namespace

// An empty ring keeps the infinite bounds of Bounds.
Bounds BoundsOf(const Ring& ring) {
  Bounds b;
  for (const LonLat& p : ring) {
    b.west = std::min(b.west, p.lon);
    b.east = std::max(b.east, p.lon);
    b.south = std::min(b.south, p.lat);
    b.north = std::max(b.north, p.lat);
  }
  return b;
}

LonLat Shape::Anchor() const {
  // Only the outer ring's area counts when choosing the largest polygon. On equal areas the first
  // polygon is kept, because the test is strict.
  const std::vector<Ring>* largest = nullptr;
  double area = -1;
  std::vector<Ring> part;
  for (const auto& polygon : polygons) {
    if (polygon.empty()) continue;
    std::vector<Ring> p = UnwrappedPolygon(polygon);
    const double a = std::fabs(AreaOf(p.front()).area2);
    if (a > area) {
      area = a;
      part = std::move(p);
      largest = &polygon;
    }
  }
  // A shape with no polygons anchors at {0, 0}.
  if (largest == nullptr) return {};
  const LonLat centre = AreaOf(part.front()).centre;
  const LonLat deepest = DeepestPoint(part);
  // The centre reads best where it lies well inside; a concave shape's may lie outside it.
  const double centreDepth = EdgeDistance(part, centre);
  // For example, if the centre lies 0.4 from the edge and the deepest point 1.0, then 0.4 < 0.5
  // and the deepest point is used.
  return Normalised(centreDepth >= 0.5 * EdgeDistance(part, deepest) ? centre : deepest);
}

bool Shape::Contains(LonLat p) const {
  bool in = false;
  for (const auto& polygon : polygons) {
    for (const Ring& ring : polygon) {
      if (!ring.empty() && InRing(ring, p)) in = !in;
    }
  }
  return in;
}

Arcs::Arcs(const json& topology) {
  // A quantized topology stores each arc's points as steps from the one before.
  // A quantized topology stores each arc's points as steps from the one before.
  double sx = 1, sy = 1, tx = 0, ty = 0;
  // Both `scale` and `translate` must be valid pairs; with either one missing, points are read as
  // plain coordinates.
  bool quantized = false;
  if (topology.contains("transform") && topology["transform"].is_object()) {
    const json& t = topology["transform"];
    auto pair = [&](const char* name, double* a, double* b) {
      if (!t.contains(name) || !t[name].is_array() || t[name].size() < 2 ||
          !t[name][0].is_number() || !t[name][1].is_number()) {
        return false;
      }
      *a = t[name][0].get<double>();
      *b = t[name][1].get<double>();
      return true;
    };
    quantized = pair("scale", &sx, &sy) && pair("translate", &tx, &ty);
  }
  if (!topology.contains("arcs") || !topology["arcs"].is_array()) return;
  for (const json& arc : topology["arcs"]) {
    Ring points;
    double x = 0, y = 0;
    if (arc.is_array()) {
      for (const json& p : arc) {
        if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) continue;
        if (quantized) {
          x += p[0].get<double>();
          y += p[1].get<double>();
          // For example, with scale [0.1, 0.1] and translate [-10, 0], the points [100, 50] then
          // [5, -2] decode to (0, 5) and then (0.5, 4.8).
          points.push_back({x * sx + tx, y * sy + ty});
        } else {
          points.push_back({p[0].get<double>(), p[1].get<double>()});
        }
      }
    }
    // An arc that is not an array still takes its slot as an empty ring, so the arcs keep their
    // indices.
    arcs_.push_back(std::move(points));
  }
}

Ring Arcs::RingOf(const json& arcs) const {
  Ring ring;
  if (!arcs.is_array()) return ring;
  for (const json& a : arcs) {
    if (!a.is_number_integer()) continue;
    const long long index = a.get<long long>();
    // A negative index ~i is arc i walked backwards.
    const bool reversed = index < 0;
    // For example, -1 is ~0, which is arc 0 reversed.
    const std::size_t i = static_cast<std::size_t>(reversed ? ~index : index);
    if (i >= arcs_.size()) continue;
    const Ring& arc = arcs_[i];
    // Consecutive arcs share their joining point.
    const std::size_t skip = ring.empty() ? 0 : 1;
    if (reversed) {
      for (std::size_t k = arc.size(); k-- > 0;) {
        // Walking backwards, the arc's own last point comes first. When the ring already has
        // points, that point is the one dropped.
        if (k + skip < arc.size()) ring.push_back(arc[k]);
      }
    } else {
      for (std::size_t k = skip; k < arc.size(); ++k) ring.push_back(arc[k]);
    }
  }
  return ring;
}

Shape Arcs::ShapeOf(const json& geometry) const {
  Shape shape;
  if (!geometry.is_object() || !geometry.contains("arcs")) return shape;
  const std::string type = geometry.value("type", "");
  const json& arcs = geometry["arcs"];
  if (!arcs.is_array()) return shape;
  auto polygon = [&](const json& rings) {
    std::vector<Ring> out;
    if (!rings.is_array()) return out;
    for (const json& r : rings) {
      Ring ring = RingOf(r);
      // Rings with fewer than three points are dropped, and a polygon left with no rings is
      // dropped too.
      if (ring.size() >= 3) out.push_back(std::move(ring));
    }
    return out;
  };
  if (type == "Polygon") {
    if (auto p = polygon(arcs); !p.empty()) shape.polygons.push_back(std::move(p));
  } else if (type == "MultiPolygon") {
    for (const json& rings : arcs) {
      if (auto p = polygon(rings); !p.empty()) shape.polygons.push_back(std::move(p));
    }
  }
  return shape;
}

std::vector<LonLat> DotsInside(const Shape& shape, std::size_t count) {
  std::vector<LonLat> dots;
  if (shape.Empty() || count == 0) return dots;
  // Each polygon's share of the dots by its area; the remainders rounded largest first.
  std::vector<std::vector<Ring>> parts;
  std::vector<double> areas;
  double total = 0;
  for (const auto& polygon : shape.polygons) {
    if (polygon.empty()) continue;
    parts.push_back(UnwrappedPolygon(polygon));
    // A part's area is its outer ring minus its holes, floored at zero.
    double a = std::fabs(AreaOf(parts.back().front()).area2);
    for (std::size_t h = 1; h < parts.back().size(); ++h) {
      a -= std::fabs(AreaOf(parts.back()[h]).area2);
    }
    areas.push_back(std::max(a, 0.0));
    total += areas.back();
  }
  if (parts.empty() || total <= 0) return dots;
  std::vector<std::size_t> share(parts.size());
  std::vector<std::pair<double, std::size_t>> remainders;
  std::size_t given = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const double exact = static_cast<double>(count) * areas[i] / total;
    // For example, 10 dots over areas 3 and 1 give exact shares 7.5 and 2.5, floors 7 and 2 with
    // one dot left over. The equal remainders keep their order in the stable sort, so the first
    // part gets it: 8 and 2.
    share[i] = static_cast<std::size_t>(std::floor(exact));
    given += share[i];
    remainders.emplace_back(exact - std::floor(exact), i);
  }
  std::stable_sort(remainders.begin(), remainders.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t r = 0; given < count && r < remainders.size(); ++r, ++given) {
    ++share[remainders[r].second];
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (share[i] == 0) continue;
    const std::vector<Ring>& part = parts[i];
    const auto [west, south, east, north] = BoundsOf(part.front());
    std::size_t placed = 0;
    // Bounds the rejection sampling, so a thin part may end with fewer dots than its share.
    const std::size_t tries = share[i] * 256 + 1024;
    // The sequence starts at index 1 because index 0 would put a point on the bounds' south-west
    // corner. Bases 2 and 3 spread the two axes independently, and the dots come out the same on
    // every call.
    for (std::size_t k = 1; k <= tries && placed < share[i]; ++k) {
      const LonLat p{west + Halton(k, 2) * (east - west), south + Halton(k, 3) * (north - south)};
      if (!InPolygon(part, p)) continue;
      dots.push_back(Normalised(p));
      ++placed;
    }
  }
  return dots;
}

}  // namespace kestgagv::render
