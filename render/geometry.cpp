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

double Halton(std::size_t index, std::size_t base) {
  double f = 1, r = 0;
  for (std::size_t i = index; i > 0; i /= base) {
    f /= static_cast<double>(base);
    r += f * static_cast<double>(i % base);
  }
  return r;
}

}  // namespace

LonLat Shape::Anchor() const {
  LonLat best;
  double largest = -1;
  for (const auto& polygon : polygons) {
    if (polygon.empty()) continue;
    const RingArea a = AreaOf(polygon.front());
    if (std::fabs(a.area2) > largest) {
      largest = std::fabs(a.area2);
      best = a.centre;
    }
  }
  return best;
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
          points.push_back({x * sx + tx, y * sy + ty});
        } else {
          points.push_back({p[0].get<double>(), p[1].get<double>()});
        }
      }
    }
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
    const std::size_t i = static_cast<std::size_t>(reversed ? ~index : index);
    if (i >= arcs_.size()) continue;
    const Ring& arc = arcs_[i];
    // Consecutive arcs share their joining point.
    const std::size_t skip = ring.empty() ? 0 : 1;
    if (reversed) {
      for (std::size_t k = arc.size(); k-- > 0;) {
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
  double west = INFINITY, south = INFINITY, east = -INFINITY, north = -INFINITY;
  for (const auto& polygon : shape.polygons) {
    for (const LonLat& p : polygon.front()) {
      west = std::min(west, p.lon);
      east = std::max(east, p.lon);
      south = std::min(south, p.lat);
      north = std::max(north, p.lat);
    }
  }
  const std::size_t tries = count * 64 + 256;
  for (std::size_t i = 1; i <= tries && dots.size() < count; ++i) {
    const LonLat p{west + Halton(i, 2) * (east - west), south + Halton(i, 3) * (north - south)};
    if (shape.Contains(p)) dots.push_back(p);
  }
  return dots;
}

}  // namespace kestgagv::render
