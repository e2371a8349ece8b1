#include "render/map_vegalite.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "render/map/parts.h"

namespace kestgagv::render {

namespace {

using namespace maps;

// The whole map around its layers: size, projection fitted to the geoset's part of the earth,
// title, and a legend of each theme's own.
json AssembleMap(const MapFrame& f, json layers, const std::optional<std::string>& firstLegend,
                 bool independent) {
  const model::Map& map = f.map;
  const MapGeography* geo = f.geo;
  json spec = {{"$schema", kSchema},
               {"width", 600},
               {"height", 380},
               // Legends' labels and titles whole: "over 449,296 to 1,100,000" cut to "over
               // 449296 to 110…" reads as another range.
               {"config",
                {{"view", {{"stroke", nullptr}}},
                 {"legend", {{"labelLimit", 1000}, {"titleLimit", 1000}}}}}};
  if (geo != nullptr) {
    if (f.options.inlineGeography) spec["datasets"] = {{"geography", GeographyWith(*geo, f.layer)}};
    if (!geo->projection.empty()) spec["projection"] = {{"type", geo->projection}};
  }
  const bool fitted = geo != nullptr && geo->extent.size() == 4;
  if (fitted) {
    // Fitted to the geoset's part of the earth: its corners as the feature the view must hold.
    spec["projection"]["fit"] = {
        {"type", "Feature"},
        {"properties", json::object()},
        {"geometry",
         {{"type", "MultiPoint"},
          {"coordinates", {{geo->extent[0], geo->extent[1]}, {geo->extent[2], geo->extent[3]}}}}}};
  }
  spec["title"] = map.title.value_or(firstLegend ? *firstLegend + " by " + f.b.var
                                                 : map.geoset + " (" + map.layer + ")");
  // A map fitted to part of the earth cuts what lies beyond its view.
  if (fitted) {
    for (json& layer : layers) layer["mark"]["clip"] = true;
  }
  spec["layer"] = layers;
  // Each theme keeps its own legend, and so do the features without data.
  if (independent) {
    spec["resolve"] = {{"scale", {{"color", "independent"}, {"size", "independent"}}}};
  }
  return spec;
}

// A map from its cases, or from what stands for them where they are summarised elsewhere.
Rendered DrawMap(const model::Map& map, const data::CaseStore* cases, MapSummaries* summaries,
                 const MapGeography* geo, const PointTable* pointTable,
                 const RenderOptions& options) {
  Rendered r;
  MapFrame f(map, geo, options, r.notes);
  if (geo != nullptr) f.layer = ReadFeatures(*geo);
  const data::CaseDoubles weights =
      cases != nullptr ? data::CaseWeights(*cases) : data::CaseDoubles();
  if (cases != nullptr) f.b.placeOf.assign(cases->Rows(), -1);
  PlaceFeatures(f);
  std::vector<std::string> texts;  // summarised elsewhere: the key's, each at b.placeOf's place
  if (!BindPlaces(f, cases, summaries, pointTable, weights, &texts, &r.error)) return r;
  PlacePoints(f);
  if (cases != nullptr) NoteMissingCases(f, *cases, weights);

  json layers = json::array();
  if (geo != nullptr) {
    f.data = {{"name", "geography"},
              {"format", {{"type", "topojson"}, {"feature", geo->layer.object}}}};
    // Every feature, empty: one without data is drawn so, not as zero.
    layers.push_back(
        {{"data", f.data},
         {"mark",
          {{"type", "geoshape"}, {"fill", "#f0f0f0"}, {"stroke", "#9aa4b1"}, {"strokeWidth", 0.5}}},
         {"encoding", {{"tooltip", {{{"field", "properties._name"}, {"title", "feature"}}}}}}});
  }

  // The themes in the command's order, the fills beneath what stands on them.
  std::vector<const model::MapTheme*> order;
  for (int pass = 0; pass < 2; ++pass) {
    for (const model::MapTheme& t : map.themes) {
      const bool fills =
          t.kind == model::MapTheme::Kind::kValues || t.kind == model::MapTheme::Kind::kRange;
      if (t.visible && fills == (pass == 0)) order.push_back(&t);
    }
  }
  std::optional<std::string> firstLegend;
  std::unordered_set<std::size_t> filled;  // the features some fill gives a value
  bool fills = false;
  for (const model::MapTheme* theme : order) {
    using Kind = model::MapTheme::Kind;
    fills = fills || theme->kind == Kind::kValues || theme->kind == Kind::kRange;
    ThemeValues values;
    if (cases != nullptr ? !Summarise(*theme, *cases, f.b, weights, &values, &r.error)
                         : !summaries->Values(*theme, f.b.var, texts, f.b.placeOf,
                                              f.b.places.size(), &values, &r.error)) {
      return r;
    }
    const std::string legend = LegendTitle(*theme);
    if (!firstLegend) firstLegend = legend;
    ThemeLayer(f, *theme, values, legend, &filled, layers);
  }
  if (map.labels) layers.push_back(LabelLayer(f));
  const bool noData = NoDataLegend(f, fills, filled, layers);
  MatchReport(f);
  r.spec = AssembleMap(f, std::move(layers), firstLegend, order.size() > 1 || noData);
  r.ok = true;
  return r;
}

}  // namespace

Rendered RenderMap(const model::Map& map, const data::CaseStore& cases, const MapGeography* geo,
                   const PointTable* points, const RenderOptions& options) {
  return DrawMap(map, &cases, nullptr, geo, points, options);
}

Rendered RenderMap(const model::Map& map, MapSummaries& summaries, const MapGeography* geo,
                   const PointTable* points, const RenderOptions& options) {
  return DrawMap(map, nullptr, &summaries, geo, points, options);
}

}  // namespace kestgagv::render