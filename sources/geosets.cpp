// The geoset catalogue, the geography of a geoset's layer, the point tables and key tables
// the maps stand on.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "data/csv_reader.h"
#include "host/syntax.h"
#include "host/text.h"
#include "platform/files.h"
#include "sources/dataset.h"
#include "sources/readers.h"

namespace kestgagv::sources {

using namespace reading;

// Stops at the first fault, naming the catalogue and the geoset's place counted from 1, e.g.
// "cat.json: geoset 2: needs a \"name\"". result.ok is set only after every geoset has passed.
GeosetsResult ParseGeosets(const std::string& text, const std::string& name) {
  GeosetsResult result;
  auto fail = [&](const std::string& what) {
    result.error = name + ": " + what;
    return result;
  };
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's byte count less one, floored at zero, is the offset whose line is reported.
    return fail("line " + LineOf(text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON");
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("not a geoset catalogue (") + e.what() + ")");
  }
  if (!doc.is_object() || !doc.contains("geosets") || !doc["geosets"].is_array()) {
    return fail("expected an object with a \"geosets\" list");
  }
  std::size_t n = 0;
  for (const auto& g : doc["geosets"]) {
    ++n;
    const std::string where = "geoset " + std::to_string(n) + ": ";
    // A non-empty name is the only required field; layers, geography, projection, extent, outside
    // and only may each be absent.
    if (!g.is_object() || !g.contains("name") || !g["name"].is_string() ||
        g["name"].get<std::string>().empty()) {
      return fail(where + "needs a \"name\"");
    }
    Geoset geoset{g["name"].get<std::string>(), {}};
    if (g.contains("layers")) {
      if (!g["layers"].is_array()) return fail(where + "\"layers\" is a list of names");
      for (const auto& layer : g["layers"]) {
        if (!layer.is_string()) return fail(where + "\"layers\" is a list of names");
        geoset.layers.push_back(layer.get<std::string>());
      }
    }
    // Drawing: "geography" maps layer names to {"file", "object", "key", "key2"}, files
    // relative to the catalogue; "projection" and "only" as the bundled catalogue has them.
    if (g.contains("geography")) {
      if (!g["geography"].is_object()) return fail(where + "\"geography\" maps layers to files");
      for (const auto& entry : g["geography"].items()) {
        // Named, not bound: a lambda below reads them.
        const std::string layer = entry.key();
        const nlohmann::json& spec = entry.value();
        // A key that is absent, or a spec that is not an object, reads as an empty text, so key2
        // and keys may be left out. A key that is present but not a text gives nullopt and fails
        // the layer.
        auto text = [&](const char* key) -> std::optional<std::string> {
          if (!spec.is_object() || !spec.contains(key)) return std::string();
          if (!spec[key].is_string()) return std::nullopt;
          return spec[key].get<std::string>();
        };
        const auto file = text("file"), object = text("object"), key = text("key"),
                   key2 = text("key2"), keys = text("keys");
        // An empty file, object or key fails just like a missing one; key2 and keys may stay
        // empty.
        if (!file || !object || !key || !key2 || !keys || file->empty() || object->empty() ||
            key->empty()) {
          return fail(where + "layer \"" + layer +
                      "\": geography needs \"file\", \"object\" and \"key\" as texts");
        }
        if (!keys->empty() && *keys != "countries" && *keys != "states" && *keys != "counties") {
          return fail(where + "layer \"" + layer +
                      "\": \"keys\" is \"countries\", \"states\" or \"counties\"");
        }
        // A relative file is taken against the catalogue's directory, e.g. "w.json" in
        // "maps/cat.json" becomes "maps/w.json"; when the catalogue's name has no directory, the
        // file stays as written.
        const std::filesystem::path path(*file);
        const std::string resolved =
            path.is_absolute() ? *file
                               : (std::filesystem::path(name).parent_path() / path).string();
        geoset.geography.push_back({layer, resolved, *object, *key, *key2, *keys});
      }
    }
    if (g.contains("projection")) {
      if (!g["projection"].is_string()) return fail(where + "\"projection\" is a text");
      geoset.projection = g["projection"].get<std::string>();
    }
    if (g.contains("extent")) {
      const auto& e = g["extent"];
      // Exactly four numbers, kept in that order as doubles.
      if (!e.is_array() || e.size() != 4 ||
          !std::all_of(e.begin(), e.end(), [](const nlohmann::json& v) { return v.is_number(); })) {
        return fail(where + "\"extent\" is [west, south, east, north]");
      }
      for (const auto& v : e) geoset.extent.push_back(v.get<double>());
    }
    if (g.contains("outside")) {
      if (!g["outside"].is_array()) return fail(where + "\"outside\" is a list of id prefixes");
      for (const auto& o : g["outside"]) {
        if (!o.is_string()) return fail(where + "\"outside\" is a list of id prefixes");
        geoset.outside.push_back(o.get<std::string>());
      }
    }
    if (g.contains("only")) {
      if (!g["only"].is_array()) return fail(where + "\"only\" is a list of names");
      for (const auto& o : g["only"]) {
        if (!o.is_string()) return fail(where + "\"only\" is a list of names");
        geoset.only.push_back(o.get<std::string>());
      }
    }
    result.catalogue.push_back(std::move(geoset));
  }
  result.ok = true;
  return result;
}

// Reads the whole file in binary. Only a file that cannot be opened is reported here; ParseGeosets
// reports every other fault under the same path.
GeosetsResult LoadGeosets(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    GeosetsResult r;
    r.error = path + ": cannot be read";
    return r;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  return ParseGeosets(buf.str(), path);
}

// An empty path means the bundled catalogue, which needs no reading and is always ok.
GeosetsResult GeosetsAt(const std::string& path) {
  if (!path.empty()) return LoadGeosets(path);
  GeosetsResult bundled;
  bundled.ok = true;
  bundled.catalogue = DefaultGeosets();
  return bundled;
}

GeosetCatalogue DefaultGeosets() {
  // The geography of npm's world-atlas and us-atlas, installed beside the program's charting
  // libraries; Europe is the European countries of the world file. The world at 1:50 million
  // holds the small states (Malta, Singapore, Andorra) that people's data name.
  const std::string countries = "world-atlas/countries-50m.json";
  const std::string states = "us-atlas/states-10m.json";
  const std::string counties = "us-atlas/counties-10m.json";
  // Each geoset lists its name, layers, geography, projection, only, outside and extent, and each
  // layer geography lists its layer, file, object, key, key2 and keys. Europe's only list names
  // the countries it takes from the world file. China has layers but no geography, so
  // LoadGeography refuses it.
  GeosetCatalogue catalogue = {
      {"World",
       {"Default", "Countries", "Capitals"},
       {{"Default", countries, "countries", "name", "id", "countries"},
        {"Countries", countries, "countries", "name", "id", "countries"}},
       "equalEarth",
       {},
       {},
       {}},
      {"Europe",
       {"Default", "Nations", "Rivers"},
       {{"Default", countries, "countries", "name", "id", "countries"},
        {"Nations", countries, "countries", "name", "id", "countries"}},
       "conicConformal",
       {"Albania",    "Andorra",  "Austria",        "Belarus",     "Belgium",    "Bosnia and Herz.",
        "Bulgaria",   "Croatia",  "Cyprus",         "Czechia",     "Denmark",    "Estonia",
        "Faeroe Is.", "Finland",  "France",         "Germany",     "Greece",     "Guernsey",
        "Hungary",    "Iceland",  "Ireland",        "Isle of Man", "Italy",      "Jersey",
        "Kosovo",     "Latvia",   "Liechtenstein",  "Lithuania",   "Luxembourg", "Macedonia",
        "Malta",      "Moldova",  "Monaco",         "Montenegro",  "N. Cyprus",  "Netherlands",
        "Norway",     "Poland",   "Portugal",       "Romania",     "Russia",     "San Marino",
        "Serbia",     "Slovakia", "Slovenia",       "Spain",       "Sweden",     "Switzerland",
        "Turkey",     "Ukraine",  "United Kingdom", "Vatican",     "Aland"},
       {},
       {-25, 34, 45, 71}},
      // Albers USA draws the states, Alaska and Hawaii; the other territories lie beyond it.
      {"United States",
       {"Default", "States", "Counties"},
       {{"Default", states, "states", "name", "id", "states"},
        {"States", states, "states", "name", "id", "states"},
        {"Counties", counties, "counties", "name", "id", "counties"}},
       "albersUsa",
       {},
       {"60", "66", "69", "72", "78"},
       {}},
      {"China", {"Default", "Provinces", "Cities"}, {}, "", {}, {}, {}},
  };
  // The bundled files become paths under AtlasDirectory as it stands at this call.
  for (Geoset& g : catalogue) {
    for (LayerGeography& layer : g.geography) layer.file = AtlasDirectory() + "/" + layer.file;
  }
  return catalogue;
}

std::string AtlasDirectory() {
  // A set, non-empty KESTGAGV_ATLAS_DIR takes precedence; otherwise the directory fixed at build
  // time is used.
  const char* env = std::getenv("KESTGAGV_ATLAS_DIR");
  return env != nullptr && *env != '\0' ? env : KESTGAGV_ATLAS_DIR;
}

// On any failure the table comes back with no points and `why` gives the reason. Rows whose key is
// missing or whose longitude or latitude is NaN are skipped, so a readable file can still give an
// empty table with no reason.
render::PointTable LoadPoints(const std::string& path) {
  render::PointTable table;
  // A name a command gives: a regular file of a bounded size, where the host lets it be read.
  constexpr std::size_t kMaxPointTable = std::size_t{64} << 20;
  std::string text;
  if (!ui::ReadNamedFile(path, kMaxPointTable, &text, &table.why)) return table;
  data::CsvOptions options;
  // The first three columns are read as category, number and number; their headers then find them
  // in the store.
  options.kinds = {data::Column::Kind::kCategorical, data::Column::Kind::kScale,
                   data::Column::Kind::kScale};
  options.wanted = {true, true, true};
  data::CsvRead read = data::ReadCsv(text, options);
  if (!read.ok) {
    table.why = read.error;
    return table;
  }
  if (read.columns.size() < 3) {
    table.why = "it needs three columns: key, longitude, latitude";
    return table;
  }
  const data::CaseStore& store = read.store;
  const data::Categories keys = data::AsCategories(*store.Find(read.columns[0].header));
  const data::Numbers lon = data::AsNumbers(*store.Find(read.columns[1].header));
  const data::Numbers lat = data::AsNumbers(*store.Find(read.columns[2].header));
  for (std::size_t i = 0; i < store.Rows(); ++i) {
    const std::uint32_t k = keys.Codes()[i];
    const double x = lon.Values()[i], y = lat.Values()[i];
    if (k == data::kMissingCode || std::isnan(x) || std::isnan(y)) continue;
    // Longitude becomes x and latitude y.
    table.points.push_back({keys.levels[k], {x, y}});
  }
  return table;
}

// Built on the first call only, through a local static's once-only initialisation. A failure is
// kept too, so every later call returns null with the same message without reading again.
const render::KeyTables* BundledKeyTables(std::string* error) {
  // Read once for every map of the process: a few hundred KB of codes and names.
  static const std::pair<std::unique_ptr<render::KeyTables>, std::string> tables = [] {
    auto read = [](const std::string& file, std::string* text) {
      FileText f;
      if (!f.Open(AtlasDirectory() + "/" + file)) return false;
      *text = std::string(f.Text());
      return true;
    };
    std::string codes, names, states, why;
    const char* files[] = {"i18n-iso-countries/codes.json", "i18n-iso-countries/langs/en.json",
                           "us-state-codes/states.json"};
    std::string* into[] = {&codes, &names, &states};
    // The first file that cannot be read names itself in the error, and nothing is built.
    for (int i = 0; i < 3; ++i) {
      if (!read(files[i], into[i])) {
        return std::pair(std::unique_ptr<render::KeyTables>(),
                         AtlasDirectory() + "/" + files[i] + ": cannot be read");
      }
    }
    static const char kAliases[] =
#include "key_aliases.inc"
        ;
    auto t = std::make_unique<render::KeyTables>();
    // A table that ReadKeyTables rejects is dropped, leaving null with its reason.
    if (!render::ReadKeyTables(codes, names, states, kAliases, t.get(), &why)) t.reset();
    return std::pair(std::move(t), why);
  }();
  if (tables.first == nullptr) *error = tables.second;
  return tables.first.get();
}

// The geoset is matched by name in any case, and the layer file's JSON is parsed without
// exceptions. On each failure r.ok stays false and `error` says which step failed.
GeographyResult LoadGeography(const GeosetCatalogue& catalogue, const std::string& geoset,
                              const std::string& layer) {
  GeographyResult r;
  const auto g = std::find_if(catalogue.begin(), catalogue.end(),
                              [&](const Geoset& x) { return EqualsNoCase(x.name, geoset); });
  if (g == catalogue.end()) {
    r.error = "the catalogue has no geoset \"" + geoset + "\"";
    return r;
  }
  if (g->geography.empty()) {
    r.error = "geoset \"" + g->name + "\" has no geography to draw";
    return r;
  }
  const LayerGeography* found = g->Geography(layer);
  if (found == nullptr) {
    r.error = "layer \"" + layer + "\" of geoset \"" + g->name + "\" has no geography to draw";
    return r;
  }
  FileText file;
  if (!file.Open(found->file)) {
    r.error = found->file + ": cannot be read";
    return r;
  }
  r.geography.topology = nlohmann::json::parse(file.Text(), nullptr, false);
  r.geography.layer = *found;
  r.geography.projection = g->projection;
  r.geography.only = g->only;
  r.geography.outside = g->outside;
  // Key tables are loaded only for layers that name a kind of keys, and a failure there is
  // returned before the file's JSON is checked.
  if (!found->keys.empty()) {
    r.geography.tables = BundledKeyTables(&r.error);
    if (r.geography.tables == nullptr) return r;
  }
  r.geography.extent = g->extent;
  std::string why;
  // A parse failure gives a discarded value rather than an exception; otherwise CheckGeography may
  // still give a reason to refuse the file.
  if (r.geography.topology.is_discarded()) {
    why = "not valid JSON";
  } else {
    render::CheckGeography(r.geography, &why);
  }
  if (!why.empty()) {
    r.error = found->file + ": " + why;
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace kestgagv::sources
