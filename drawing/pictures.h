// From a command to its picture, for every host: a chart or a map, drawn from a file's cases or
// summarised in an engine, with the geography and point table a map stands on (read once and
// kept), and the notes of what is drawn otherwise. Hosts keep only their arguments and output.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "model/chart.h"
#include "model/map.h"
#include "render/chart_vegalite.h"
#include "render/map_vegalite.h"
#include "sources/dataset.h"
#include "sources/engine.h"
#include "syntaxcheck/command_reader.h"

namespace kestgagv::drawing {

// Where a picture's cases come from.
struct Source {
  sources::EngineTable engine;  // given: the cases stay in that engine's table
  std::string geosetsPath;      // the maps' geoset catalogue; empty: the bundled one
  // The cases of the named columns as the host keeps them (a file's, the sample's, or the
  // distinct rows of an engine's table); null with `why` set.
  std::function<const data::CaseStore*(const std::vector<std::string>& columns, std::string* why)>
      cases;
};

struct Options {
  // Maps: the shapes stand inline; otherwise they go by number (`GeographyText`).
  bool inlineGeography = true;
  // A chart drawn from this summary table (CSV, as `summary` prints it), not from the cases;
  // `summaryName` names it in messages.
  const std::string* summary = nullptr;
  std::string summaryName;
};

struct Picture {
  bool ok = false;
  std::string error;
  bool commandFault = false;       // the command's own fault: a host says where it stands
  nlohmann::json spec;             // Vega-Lite
  std::string computed;            // where an engine computed it and what came back; "" when here
  std::vector<std::string> notes;  // what of the command is drawn otherwise, or not at all
  std::size_t geography = 0;       // a map's shapes by number, when not inline
};

// A map's places: its layer's geography and its point table.
struct Places {
  std::string error;  // the catalogue's or the layer's
  const render::MapGeography* geography = nullptr;
  std::size_t number = 0;  // of the geography's text
  render::PointTable points;
};

// Why a chart cannot be computed from this source, or "": FIRST and LAST read the cases in
// their order, which a table in an engine does not keep.
std::string OrderFault(const sources::EngineTable& engine, const model::Chart& chart);

// Safe to share between threads: the geographies read are kept, each read once.
class Pictures {
 public:
  Picture Draw(const Command& command, const Source& source, const Options& options = {});

  // The places a map stands on, from the catalogue of `geosetsPath`.
  Places PlacesOf(const model::Map& map, const std::string& geosetsPath);

  // The shapes of geography `number`, as a page supplies them; null when there is none.
  std::shared_ptr<const std::string> GeographyText(std::size_t number);

 private:
  struct Layer {
    sources::GeographyResult read;
    std::size_t number = 0;
    std::shared_ptr<const std::string> text;  // made when a page first asks
  };
  const Layer& LayerOf(const std::string& geosetsPath, const std::string& geoset,
                       const std::string& layer, std::string* error);
  Picture DrawChart(const Command& command, const Source& source, const Options& options);
  Picture DrawMap(const Command& command, const Source& source, const Options& options);

  std::mutex mutex_;
  std::map<std::string, GeosetCatalogue> catalogues_;  // by path
  // By catalogue, geoset and layer; a layer that cannot be read is kept with its reason.
  std::map<std::tuple<std::string, std::string, std::string>, Layer> layers_;
  std::vector<Layer*> numbered_;
};

}  // namespace kestgagv::drawing
