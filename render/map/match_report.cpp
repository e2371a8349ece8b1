// The match report: what a person needs to mend the data, as the map's notes.
#include <algorithm>
#include <string>
#include <vector>

#include "render/map/parts.h"

namespace kestgagv::render::maps {

namespace {

// Quoted one by one: a comma inside a value ("Hong Kong, China") stays inside its quotes.
std::string Quote(const std::string& s) {
  return "\"" + s + "\"";
}
}  // namespace

void MatchReport(const MapFrame& f) {
  const model::Map& map = f.map;
  const MapGeography* geo = f.geo;
  const LayerFeatures& layer = f.layer;
  const Binding& b = f.b;
  std::vector<std::string>* notes = &f.notes;
  const bool byFeature = !map.geoVar.empty() && geo != nullptr;
  const auto most = static_cast<std::size_t>(std::max(0, map.maxUnmatched));
  auto more = [](std::size_t shown, std::size_t all) {
    return shown < all ? " (and " + std::to_string(all - shown) + " more)" : std::string();
  };
  if (!b.unmatched.empty()) {
    // A feature another value of the data already names is not what a misspelling meant
    // ("Democratic People's Republic of Korea" beside "Korea, Rep." is not South Korea).
    std::vector<std::string> named;
    std::vector<bool> used(b.places.size(), false);
    for (const std::int64_t p : b.placeOf) {
      if (p >= 0 && static_cast<std::size_t>(p) < used.size())
        used[static_cast<std::size_t>(p)] = true;
    }
    for (std::size_t p = 0; p < b.places.size(); ++p) {
      const std::int64_t feature = b.places[p].feature;
      if (used[p] && feature >= 0) {
        named.push_back(layer.keys->Name(static_cast<std::size_t>(feature)));
      }
    }
    std::string list;
    std::size_t shown = 0;
    for (const auto& [key, v] : b.unmatched) {
      if (shown >= most) break;
      list += (shown++ ? ", " : "") + Quote(v);
      if (byFeature) {
        std::vector<std::string> close = layer.keys->Closest(v, 3 + named.size());
        close.erase(std::remove_if(close.begin(), close.end(),
                                   [&](const std::string& c) {
                                     return std::find(named.begin(), named.end(), c) != named.end();
                                   }),
                    close.end());
        if (close.size() > 3) close.resize(3);
        for (std::size_t k = 0; k < close.size(); ++k) {
          list += (k == 0 ? " (did you mean " : " or ") + Quote(close[k]);
        }
        if (!close.empty()) list += "?)";
      }
    }
    const bool one = b.unmatched.size() == 1;
    notes->push_back(std::to_string(b.unmatched.size()) + (one ? " value" : " values") + " of " +
                     b.var + (one ? " matches no " : " match no ") +
                     (byFeature ? "feature of " + map.geoset + " (" + geo->layer.layer + ")"
                                : std::string("point")) +
                     (shown > 0 ? ": " + list : "") + more(shown, b.unmatched.size()));
    if (byFeature && !layer.keys->Accepted().empty()) {
      notes->push_back("its features are known by " + layer.keys->Accepted());
    }
  }
  if (!b.ambiguous.empty()) {
    std::string list;
    std::size_t shown = 0;
    for (const auto& [key, v] : b.ambiguous) {
      if (shown >= most) break;
      list +=
          (shown++ ? ", " : "") + Quote(v.first) + " (" + std::to_string(v.second) + " features)";
    }
    const bool one = b.ambiguous.size() == 1;
    notes->push_back(std::to_string(b.ambiguous.size()) + (one ? " value" : " values") + " of " +
                     b.var + (one ? " names" : " name") + " several features and " +
                     (one ? "is" : "are") + " left out" + (shown > 0 ? ": " + list : "") +
                     more(shown, b.ambiguous.size()) + "; name each feature by " +
                     layer.keys->Unambiguous());
  }
  // Features beyond the projection: named where something of them is not drawn (their values,
  // or their labels), so that a person with only the states' data is not told of Guam.
  if (geo != nullptr && !map.geoVar.empty()) {
    std::vector<bool> bound(layer.all.size(), false);
    for (std::int64_t p : b.placeOf) {
      if (p >= 0) bound[static_cast<std::size_t>(p)] = true;
    }
    std::vector<std::string> beyond;
    for (std::size_t f = 0; f < layer.all.size(); ++f) {
      if (!layer.drawn[f] && (bound[f] || map.labels)) beyond.push_back(layer.keys->Name(f));
    }
    if (!beyond.empty()) {
      std::string list;
      const std::size_t shown = std::min(most, beyond.size());
      for (std::size_t k = 0; k < shown; ++k) list += (k ? ", " : "") + Quote(beyond[k]);
      const bool one = beyond.size() == 1;
      notes->push_back(std::to_string(beyond.size()) + (one ? " feature" : " features") +
                       (map.labels ? "" : " with values") + (one ? " lies" : " lie") +
                       " beyond the " + geo->projection + " projection and " +
                       (one ? "is" : "are") + " not drawn" + (shown > 0 ? ": " + list : "") +
                       more(shown, beyond.size()));
    }
  }
}

}  // namespace kestgagv::render::maps
