// Matching keys and placing features: each case's place on the map, by a feature's key, a
// point table's row, or its own longitude and latitude; the layer's features and their shapes.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/map/parts.h"

namespace kestgagv::render {

namespace maps {

LayerFeatures ReadFeatures(const MapGeography& g) {
  LayerFeatures out;
  const json& geometries = g.topology["objects"][g.layer.object]["geometries"];
  std::unordered_set<std::string> only;
  for (const std::string& o : g.only) only.insert(MatchKey(o));
  for (const json& f : geometries) {
    // A feature dropped here is left out of every list, so an index into out.all counts only the
    // kept features, not the topology's geometries; an empty only list keeps them all.
    if (!only.empty() && only.count(MatchKey(FeatureProperty(f, g.layer.key))) == 0) continue;
    const std::string id = FeatureProperty(f, "id");
    // Drawn unless its id starts with one of the outside prefixes: with outside {"02"}, id "02013"
    // is kept in out.all but marked not drawn, while a feature with no id is always drawn.
    out.drawn.push_back(std::none_of(g.outside.begin(), g.outside.end(), [&](const auto& prefix) {
      return !id.empty() && id.compare(0, prefix.size(), prefix) == 0;
    }));
    out.all.push_back(f);
  }
  // Built after out.all is complete, so a feature index that keys returns is the same index as in
  // out.all and out.drawn.
  out.keys = std::make_unique<FeatureKeys>(out.all, g.topology, g.layer, g.tables);
  return out;
}

// The layer's TopoJSON with its object holding the features drawn, each stamped with its
// place in the layer, the one identity the map's values are joined by, and its name.
json GeographyWith(const MapGeography& g, const LayerFeatures& features) {
  // Only drawn features are copied, but _feature is their index in features.all, so it stays equal
  // to the place index that BindPlaces gives a feature even when undrawn features lie between.
  json drawn = json::array();
  for (std::size_t i = 0; i < features.all.size(); ++i) {
    if (!features.drawn[i]) continue;
    json f = features.all[i];
    // A feature whose properties are absent or not an object gets an empty one, so the two stamps
    // below can be written.
    if (!f.contains("properties") || !f["properties"].is_object()) f["properties"] = json::object();
    f["properties"]["_feature"] = i;
    f["properties"]["_name"] = features.keys->Name(i);
    drawn.push_back(std::move(f));
  }
  // The copy keeps every top-level member, but its objects are replaced by this one layer, so
  // other objects in the topology are dropped.
  json topology = g.topology;
  topology["objects"] = json::object();
  topology["objects"][g.layer.object] = {{"type", "GeometryCollection"},
                                         {"geometries", std::move(drawn)}};
  return topology;
}

// l must index both cats.labels and cats.levels; an empty label falls back to the level's own
// text.
std::string LevelText(const data::Categories& cats, std::size_t l) {
  return cats.labels[l].empty() ? cats.levels[l] : cats.labels[l];
}

namespace {

// Each case to the place its key names: a feature of the layer, or a row of the point table.
// A value that could name several places is bound to none. Returns false with the reason when
// the dataset lacks the variable.
bool BindByKey(const data::CaseStore& cases, const std::string& var, const std::string& refine,
               const std::function<FeatureMatch(std::string_view)>& find,
               const data::CaseDoubles& weights, Binding* b, std::string* error) {
  // Set before the column lookup, so b->var names the variable even when binding fails.
  b->var = var;
  const data::Column* column = cases.Find(var);
  if (column == nullptr) {
    *error = "the dataset has no variable \"" + var + "\"";
    return false;
  }
  // find runs once per level below, not once per case, so its cost follows the number of distinct
  // values.
  const data::Categories cats = data::AsCategories(*column);
  std::vector<FeatureMatch> levelPlace(cats.levels.size());
  for (std::size_t l = 0; l < cats.levels.size(); ++l) {
    // A labelled value is what its label says ("Colorado", not code 8, which is also a
    // country's number); a value without a label is matched as it is.
    levelPlace[l] = find(LevelText(cats, l));
  }
  const auto& codes = cats.Codes();
  // The refining variable (a state beside a county's name) places a value its name alone
  // cannot: "Washington" with "OH" is Washington County, Ohio.
  const data::Column* refined = refine.empty() ? nullptr : cases.Find(refine);
  // Without a refining variable, within stays empty and is never read, because refined is null.
  data::Categories within;
  if (refined != nullptr) within = data::AsCategories(*refined);
  // Caches each (value code, refining code) pair, so each distinct pair is searched only once
  // however many cases share it.
  std::map<std::pair<std::uint32_t, std::uint32_t>, FeatureMatch> pairPlace;
  for (std::size_t i = 0; i < cases.Rows(); ++i) {
    const std::uint32_t c = codes[i];
    // Cases with a missing value or a weight of zero or less are skipped, and their placeOf entry
    // is left as it was; placeOf is written by row index, not appended.
    if (c == data::kMissingCode || weights[i] <= 0) continue;
    FeatureMatch m = levelPlace[c];
    // The refined text is tried only when the value alone found no feature, whether it matched
    // nothing or several: "Washington" with "OH" becomes the search "Washington, OH".
    if (m.feature < 0 && refined != nullptr && within.Codes()[i] != data::kMissingCode) {
      const std::pair<std::uint32_t, std::uint32_t> pair{c, within.Codes()[i]};
      auto at = pairPlace.find(pair);
      if (at == pairPlace.end()) {
        at = pairPlace
                 .emplace(pair, find(LevelText(cats, c) + ", " + LevelText(within, pair.second)))
                 .first;
      }
      // A refined search that also fails leaves m as the plain value's match, so the case is
      // reported by the plain value's outcome.
      if (at->second.feature >= 0) m = at->second;
    }
    b->placeOf[i] = m.feature;
    if (m.feature >= 0) continue;
    const std::string text = LevelText(cats, c);
    // No candidates means nothing matched; candidates with no chosen feature mean several matched.
    // try_emplace keeps the first text seen for each MatchKey, so each value is reported once.
    if (m.candidates.empty()) {
      b->unmatched.try_emplace(MatchKey(text), text);
    } else {
      b->ambiguous.try_emplace(MatchKey(text), text, m.candidates.size());
    }
  }
  return true;
}

// The key's texts, summarised elsewhere, each to the place it names, as BindByKey binds cases:
// b->placeOf holds each text's place.
void BindTexts(const std::vector<std::string>& texts,
               const std::function<FeatureMatch(std::string_view)>& find, Binding* b) {
  // Appended in the order of texts, so placeOf[k] belongs to texts[k] only when placeOf is empty
  // on entry.
  for (const std::string& text : texts) {
    const FeatureMatch m = find(text);
    b->placeOf.push_back(m.feature);
    if (m.feature >= 0) continue;
    if (m.candidates.empty()) {
      b->unmatched.try_emplace(MatchKey(text), text);
    } else {
      b->ambiguous.try_emplace(MatchKey(text), text, m.candidates.size());
    }
  }
}

// Points at the cases' own longitude and latitude, one a key (or a position without a key),
// placed where the first case of the key stands.
bool BindByPosition(const data::CaseStore& cases, const model::Map& map,
                    const data::CaseDoubles& weights, Binding* b, std::string* error) {
  // With no key, the longitude variable names the binding.
  b->var = map.key.empty() ? map.x : map.key;
  const data::Column* lon = cases.Find(map.x);
  const data::Column* lat = cases.Find(map.y);
  const data::Column* key = map.key.empty() ? nullptr : cases.Find(map.key);
  // A variable that is named but missing fails the binding; an empty key name is allowed and means
  // no key.
  for (const auto& [name, column] : {std::pair{&map.x, lon}, {&map.y, lat}, {&map.key, key}}) {
    if (column == nullptr && !name->empty()) {
      *error = "the dataset has no variable \"" + *name + "\"";
      return false;
    }
  }
  const data::Numbers xs = data::AsNumbers(*lon), ys = data::AsNumbers(*lat);
  std::optional<data::Categories> cats;
  if (key != nullptr) cats = data::AsCategories(*key);
  // MatchKey of each place's name to its index in b->places.
  std::unordered_map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < cases.Rows(); ++i) {
    const double x = xs.Values()[i], y = ys.Values()[i];
    // A case needs a positive weight and both coordinates to be placed.
    if (weights[i] <= 0 || std::isnan(x) || std::isnan(y)) continue;
    std::string name;
    if (cats) {
      const std::uint32_t c = cats->Codes()[i];
      if (c == data::kMissingCode) continue;
      name = LevelText(*cats, c);
    } else {
      // Without a key, cases share a place when their shown coordinates agree: x = -104.99 and y =
      // 39.74 give "-105, 39.74", the same name as x = -105.01.
      name = Shown(x) + ", " + Shown(y);
    }
    // The first case of a name fixes the place's position; later cases with that name but other
    // coordinates join it there. A feature of -1 marks the place as a point.
    auto [it, fresh] = seen.try_emplace(MatchKey(name), b->places.size());
    if (fresh) b->places.push_back({name, -1, {x, y}});
    // placeOf holds a place index here, not a feature index.
    b->placeOf[i] = static_cast<std::int64_t>(it->second);
  }
  return true;
}

}  // namespace

void PlaceFeatures(MapFrame& f) {
  const model::Map& map = f.map;
  // Fills by individual value or by range draw from the geography itself, so shapes are built only
  // for labels or another visible theme.
  const bool needsShapes =
      map.labels || std::any_of(map.themes.begin(), map.themes.end(), [](const auto& t) {
        return t.visible && t.kind != model::MapTheme::Kind::kValues &&
               t.kind != model::MapTheme::Kind::kRange;
      });
  if (f.geo != nullptr && needsShapes) {
    const Arcs arcs(f.geo->topology);
    // One shape for every feature in layer.all, undrawn ones included, so shapes[i] pairs with
    // layer.all[i]; otherwise shapes stays empty, and other code checks shapes.empty() before
    // using it.
    for (const json& feature : f.layer.all) f.shapes.push_back(arcs.ShapeOf(feature));
  }
}

void NoteMissingCases(MapFrame& f, const data::CaseStore& cases, const data::CaseDoubles& weights) {
  // Every variable the map reads; empty names are skipped below.
  std::vector<std::string> names = {f.map.geoVar, f.map.x, f.map.y, f.map.key};
  for (const model::MapTheme& t : f.map.themes) {
    if (t.visible) names.insert(names.end(), t.vars.begin(), t.vars.end());
  }
  std::vector<std::pair<const data::Column*, std::size_t>> columns;
  for (const std::string& name : names) {
    const data::Column* c = name.empty() ? nullptr : cases.Find(name);
    // Duplicates are removed by column pointer, so a variable named twice is counted once.
    const bool seen = std::any_of(columns.begin(), columns.end(),
                                  [&](const auto& known) { return known.first == c; });
    if (c != nullptr && !seen) columns.emplace_back(c, 0);
  }
  std::size_t missing = 0, kept = 0;
  for (std::size_t i = 0; i < cases.Rows(); ++i) {
    // !(w > 0) also skips a NaN weight; rows beyond the weights are counted as kept.
    if (i < weights.size() && !(weights[i] > 0)) continue;
    ++kept;
    bool any = false;
    for (auto& [c, count] : columns) {
      // A scale variable is missing when its value is NaN, any other variable when its code is
      // kMissingCode.
      const bool gone = c->IsScale() ? std::isnan(c->values[i]) : c->codes[i] == data::kMissingCode;
      if (gone) ++count;
      any = any || gone;
    }
    // A case missing several variables counts once here but once in each column's count, so "3 of
    // 10 cases are left out for missing values (2 in Age, 2 in Income)" is possible.
    missing += any;
  }
  if (missing == 0) return;
  std::string by;
  for (const auto& [c, count] : columns) {
    if (count == 0) continue;
    by += (by.empty() ? "" : ", ") + std::to_string(count) + " in " +
          (c->label.empty() ? c->name : c->label);
  }
  f.notes.push_back(std::to_string(missing) + " of " + std::to_string(kept) +
                    (kept == 1 ? " case is" : " cases are") + " left out for missing values (" +
                    by + ")");
}

void PlacePoints(MapFrame& f) {
  // Points can fall outside the map only when the geography has features left undrawn, and only
  // places that are not features are tested.
  if (f.geo == nullptr || f.geo->outside.empty()) return;
  const bool points = std::any_of(f.b.places.begin(), f.b.places.end(),
                                  [](const Place& p) { return p.feature < 0; });
  if (!points) return;
  // The bounds of every feature drawn, a degree wider: the projection places what is near them.
  std::vector<Bounds> bounds;
  const Arcs arcs(f.geo->topology);
  for (std::size_t i = 0; i < f.layer.all.size(); ++i) {
    if (!f.layer.drawn[i]) continue;
    // Reuses the shapes PlaceFeatures built; otherwise builds the shape here.
    const Shape shape = i < f.shapes.size() ? f.shapes[i] : arcs.ShapeOf(f.layer.all[i]);
    for (const auto& polygon : shape.polygons) {
      if (polygon.empty()) continue;
      // Only each polygon's first ring is boxed; a box with west -125 becomes west -126.
      const Bounds b = BoundsOf(polygon.front());
      bounds.push_back({b.west - 1, b.south - 1, b.east + 1, b.north + 1});
    }
  }
  // One flag per place; places that are features stay false.
  f.beyond.assign(f.b.places.size(), false);
  std::vector<std::string> names;
  for (std::size_t p = 0; p < f.b.places.size(); ++p) {
    const Place& place = f.b.places[p];
    if (place.feature >= 0) continue;
    const bool near = std::any_of(bounds.begin(), bounds.end(), [&](const Bounds& b) {
      return place.at.lon >= b.west && place.at.lon <= b.east && place.at.lat >= b.south &&
             place.at.lat <= b.north;
    });
    if (near) continue;
    f.beyond[p] = true;
    names.push_back(place.name);
  }
  if (names.empty()) return;
  // A negative maxUnmatched lists no names. With a limit of 2 and names A, B, C the note ends in
  // ": "A", "B", ...".
  const auto most = static_cast<std::size_t>(std::max(0, f.map.maxUnmatched));
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < most; ++i) {
    list += (i == 0 ? ": \"" : ", \"") + names[i] + "\"";
  }
  if (names.size() > most) list += ", ...";
  f.notes.push_back(std::to_string(names.size()) +
                    (names.size() == 1 ? " point lies" : " points lie") +
                    " beyond what the map's projection draws and " +
                    (names.size() == 1 ? "is" : "are") + " not drawn" + list);
}

bool BindPlaces(MapFrame& f, const data::CaseStore* cases, MapSummaries* summaries,
                const PointTable* pointTable, const data::CaseDoubles& weights,
                std::vector<std::string>* texts, std::string* error) {
  const model::Map& map = f.map;
  const MapGeography* geo = f.geo;
  const LayerFeatures& layer = f.layer;
  const json& features = layer.all;
  const bool byFeature = !map.geoVar.empty();
  Binding& b = f.b;
  if (byFeature || !map.lookupTable.empty()) {
    // By default find matches nothing, so every value ends up unmatched when neither features nor
    // a readable point table are available.
    std::function<FeatureMatch(std::string_view)> find = [](std::string_view) {
      return FeatureMatch{};
    };
    // Points by their keys, made comparable.
    std::unordered_map<std::string, std::size_t> byKey;
    // One place per feature of layer.all, in order, so a place's index equals its feature index;
    // FillLayer relies on this to join by _feature.
    if (byFeature && geo != nullptr) {
      // A feature's place is its position in the layer: its one identity.
      for (std::size_t i = 0; i < features.size(); ++i) {
        Place place{layer.keys->Name(i), static_cast<std::int64_t>(i), {}};
        // Without shapes, the place keeps its default position.
        if (!f.shapes.empty()) place.at = f.shapes[i].Anchor();
        b.places.push_back(std::move(place));
      }
      find = [&](std::string_view v) { return layer.keys->Find(v); };
    } else if (pointTable != nullptr && pointTable->why.empty()) {
      // A name repeated in the table still gets its own place, but matching reaches only the first
      // place with that MatchKey.
      for (const auto& [name, at] : pointTable->points) {
        byKey.try_emplace(MatchKey(name), b.places.size());
        b.places.push_back({name, -1, at});
      }
      // A table match sets feature to the place index and never fills candidates, so a value here
      // is either placed or unmatched, never ambiguous.
      find = [&](std::string_view v) {
        FeatureMatch m;
        if (auto it = byKey.find(MatchKey(v)); it != byKey.end()) {
          m.feature = static_cast<std::int64_t>(it->second);
        }
        return m;
      };
    } else if (!byFeature) {
      f.notes.push_back("the point table " + map.lookupTable + " cannot be read" +
                        (pointTable != nullptr ? ": " + pointTable->why : std::string()) +
                        "; no point is placed");
    }
    const std::string& var = byFeature ? map.geoVar : map.key;
    // With cases, each row is bound; without them, the key's distinct texts come from the
    // summaries and placeOf follows those texts.
    if (cases != nullptr) {
      if (!BindByKey(*cases, var, byFeature ? map.refineVar : std::string(), find, weights, &b,
                     error)) {
        return false;
      }
    } else {
      // Set here because BindByKey, which would set it, is not called.
      b.var = var;
      if (!summaries->KeyTexts(var, texts, error)) return false;
      BindTexts(*texts, find, &b);
    }
  } else if (cases == nullptr) {
    *error = "a map placed by longitude and latitude is drawn from its cases";
    return false;
  } else if (!BindByPosition(*cases, map, weights, &b, error)) {
    return false;
  }
  // Marks places as layer features only when they were built from the geography above.
  f.onFeatures = byFeature && geo != nullptr;
  return true;
}

}  // namespace maps

using namespace maps;

json GeographyData(const MapGeography& g) {
  // Reads the features again on each call.
  return GeographyWith(g, ReadFeatures(g));
}

bool CheckGeography(const MapGeography& g, std::string* error) {
  const json& t = g.topology;
  // The checks run in order and the first failure names the reason.
  if (!t.is_object() || !t.contains("objects") || !t["objects"].is_object()) {
    *error = "not a TopoJSON topology (no \"objects\")";
    return false;
  }
  if (!t["objects"].contains(g.layer.object)) {
    *error = "no object \"" + g.layer.object + "\" in it";
    return false;
  }
  const json& o = t["objects"][g.layer.object];
  if (!o.is_object() || !o.contains("geometries") || !o["geometries"].is_array()) {
    *error = "object \"" + g.layer.object + "\" has no geometries";
    return false;
  }
  // An empty key name is skipped; a named key must be non-empty on at least one feature.
  for (const std::string* key : {&g.layer.key, &g.layer.key2}) {
    if (key->empty()) continue;
    const bool some = std::any_of(o["geometries"].begin(), o["geometries"].end(),
                                  [&](const json& f) { return !FeatureProperty(f, *key).empty(); });
    if (!some) {
      *error = "no feature of \"" + g.layer.object + "\" has the property \"" + *key + "\"";
      return false;
    }
  }
  return true;
}

std::vector<std::string> PlaceNamesOf(const model::Map& map, const std::vector<std::string>& texts,
                                      const MapGeography* geo, const PointTable* points) {
  // One name per text, left empty when nothing matches, including every text when a feature
  // variable is set but no geography is given.
  std::vector<std::string> out(texts.size());
  if (!map.geoVar.empty()) {
    if (geo == nullptr) return out;
    const LayerFeatures layer = ReadFeatures(*geo);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const FeatureMatch m = layer.keys->Find(texts[i]);
      // An ambiguous or unmatched text keeps its empty name.
      if (m.feature >= 0) out[i] = layer.keys->Name(static_cast<std::size_t>(m.feature));
    }
  } else if (points != nullptr && points->why.empty()) {
    std::unordered_map<std::string, std::string> byKey;
    // The first name for each MatchKey wins.
    for (const auto& [name, at] : points->points) byKey.try_emplace(MatchKey(name), name);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (auto it = byKey.find(MatchKey(texts[i])); it != byKey.end()) out[i] = it->second;
    }
  }
  return out;
}

}  // namespace kestgagv::render
