// The chart a command describes, as one Vega-Lite chart with its data inline and
// already summarised: drawn from the command text and the cases alone.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/case_store.h"
#include "model/sql.h"
#include "model/table.h"
#include "syntaxcheck/command_reader.h"

namespace kestgagv::render {

struct RenderOptions {
  // A scatter of more points than this is drawn as binned density.
  std::size_t pointLimit = 20000;
  double pixelsPerInch = 96;
  // Maps: the layer's shapes stand inline as the "geography" dataset; a page that keeps them
  // supplies that dataset itself (GeographyData).
  bool inlineGeography = true;
};

struct Rendered {
  bool ok = false;
  std::string error;               // why the chart cannot be drawn
  nlohmann::json spec;             // Vega-Lite
  std::vector<std::string> notes;  // what of the command is drawn otherwise, or not at all
};

Rendered RenderChart(const Command& command, const data::CaseStore& cases,
                     const RenderOptions& options = {});

// The same from a summary table an engine computed (as `kestgagv summary` prints it); a
// scatter, which draws its cases, cannot be.
Rendered RenderSummary(const Command& command, const model::Table& table,
                       const RenderOptions& options = {});

// A scatter of more points than the limit, summarised where its cases are: their number and
// range, their count in each bin of the grid (model::kDensityBins a side) of each group, and
// the sums of its fit lines.
struct ScatterDensity {
  std::size_t points = 0;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  data::Temporal xTemporal = data::Temporal::kNone, yTemporal = data::Temporal::kNone;
  struct Bin {
    std::vector<std::string> keys;  // the chart's grouping variables' cells, in order
    int bx = 0, by = 0;
    double count = 0;
  };
  std::vector<Bin> bins;
  std::vector<model::FitSums> fits;
};

// `counts`: the scatter's summary (its points' count in each group), for its keys.
Rendered RenderScatterDensity(const Command& command, const model::Table& counts,
                              const ScatterDensity& density, const RenderOptions& options = {});

}  // namespace kestgagv::render
