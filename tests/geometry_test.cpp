#include "render/geometry.h"

#include <gtest/gtest.h>

namespace kestgagv::render {
namespace {

using json = nlohmann::json;

// A quantized topology (steps of 1 unit = 0.5 degree from -10, 0): a 10 x 10 degree square
// with a 4 x 4 hole, built from an arc walked forwards and one walked backwards, and a small
// island of its own arc.
const json kTopology = json::parse(R"({
  "type": "Topology",
  "transform": {"scale": [0.5, 0.5], "translate": [-10, 0]},
  "arcs": [[[0, 0], [20, 0], [0, 20]],
           [[0, 0], [0, 20], [20, 0]],
           [[6, 6], [8, 0], [0, 8], [-8, 0], [0, -8]],
           [[30, 0], [2, 0], [0, 2], [-2, 0], [0, -2]]],
  "objects": {}
})");

TEST(Geometry, DecodesQuantizedArcsBothWaysAndPlacesWithinTheLargestPolygon) {
  const Arcs arcs(kTopology);
  // Arc 0 runs (-10,0) (0,0) (0,10); arc 1 backwards (~1) runs (0,10) (-10,10) (-10,0).
  const json square = {{"type", "MultiPolygon"}, {"arcs", {{{0, -2}, {2}}, {{3}}}}};
  const Shape shape = arcs.ShapeOf(square);
  ASSERT_EQ(shape.polygons.size(), 2u);
  ASSERT_EQ(shape.polygons[0].size(), 2u) << "outer ring and hole";
  EXPECT_EQ(shape.polygons[0][0].size(), 5u) << "the shared point is kept once";
  EXPECT_DOUBLE_EQ(shape.polygons[0][0][3].lon, -10);
  EXPECT_DOUBLE_EQ(shape.polygons[0][0][3].lat, 10);
  // The island (5..6 degrees east) is smaller: the anchor stands in the square, and not in its
  // hole, where the square's centre lies.
  const LonLat at = shape.Anchor();
  EXPECT_TRUE(shape.Contains(at)) << at.lon << ", " << at.lat;
  EXPECT_TRUE(at.lon > -10 && at.lon < 0 && at.lat > 0 && at.lat < 10) << at.lon << ", " << at.lat;
  // A shape without a hole keeps its centre.
  const LonLat plain = arcs.ShapeOf({{"type", "Polygon"}, {"arcs", {{0, -2}}}}).Anchor();
  EXPECT_NEAR(plain.lon, -5, 1e-9);
  EXPECT_NEAR(plain.lat, 5, 1e-9);
  const struct {
    LonLat p;
    bool inside;
  } kPoints[] = {{{-9, 1}, true},
                 {{-5, 5}, false} /* in the hole */,
                 {{5.5, 0.5}, true},
                 {{-11, 5}, false},
                 {{2, 5}, false}};
  for (const auto& c : kPoints) {
    EXPECT_EQ(shape.Contains(c.p), c.inside) << c.p.lon << ", " << c.p.lat;
  }
  EXPECT_TRUE(arcs.ShapeOf({{"type", "Point"}, {"coordinates", {0, 0}}}).Empty());
  EXPECT_TRUE(arcs.ShapeOf({{"type", "Polygon"}, {"arcs", {{99}}}}).Empty()) << "no such arc";
}

TEST(Geometry, DotsFallInsideTheShapeAndAreTheSameEveryTime) {
  const Arcs arcs(kTopology);
  const Shape shape = arcs.ShapeOf({{"type", "Polygon"}, {"arcs", {{0, -2}, {2}}}});
  const std::vector<LonLat> dots = DotsInside(shape, 200);
  ASSERT_EQ(dots.size(), 200u);
  for (const LonLat& d : dots) EXPECT_TRUE(shape.Contains(d)) << d.lon << ", " << d.lat;
  const std::vector<LonLat> again = DotsInside(shape, 200);
  for (std::size_t i = 0; i < dots.size(); ++i) {
    EXPECT_EQ(dots[i].lon, again[i].lon);
    EXPECT_EQ(dots[i].lat, again[i].lat);
  }
  EXPECT_TRUE(DotsInside(Shape{}, 5).empty());
}

}  // namespace
}  // namespace kestgagv::render
