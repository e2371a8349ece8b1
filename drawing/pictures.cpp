/*
 * Draws a command as a Picture, a chart or a map, by one of three routes: from a summary table
 * handed in through the options, computed in an engine when one is given and the command passed
 * its check, or rendered from the cases the source loads. A failure carries commandFault true when
 * the command is at fault (it cannot be read, or it asks for order an engine lacks) and false when
 * data, files or the engine fail. Geography layers are cached under mutex_ by geosets path, geoset
 * and layer, and numbered in the order first read, so GeographyText can serve a layer's JSON by
 * number, built once and then shared.
 */
#include "drawing/pictures.h"

#include <utility>

#include "render/json_text.h"
#include "stats/summary.h"

namespace kestgagv::drawing {

// Empty unless an engine is given and the statistic is first or last, the two that depend on the
// order of cases.
std::string OrderFault(const sources::EngineTable& engine, const model::Chart& chart) {
  const stats::Function f = chart.Statistic().function;
  if (!engine.Given() || (f != stats::Function::kFirst && f != stats::Function::kLast)) return "";
  return stats::Header(chart.Statistic()) +
         " needs the cases in an order, which a table in an engine does not keep";
}

namespace {

Picture Failed(std::string error, bool commandFault) {
  Picture p;
  p.error = std::move(error);
  p.commandFault = commandFault;
  return p;
}

// The drawing, or the command's fault that it cannot be drawn; `p` keeps what came before.
Picture Drawn(render::Rendered r, Picture p) {
  if (!r.ok) {
    p.error = std::move(r.error);
    p.commandFault = true;
    return p;
  }
  p.ok = true;
  p.spec = std::move(r.spec);
  p.notes = std::move(r.notes);
  return p;
}

}  // namespace

Picture Pictures::Draw(const Command& command, const Source& source, const Options& options) {
  return command.kind == Command::Kind::kMap ? DrawMap(command, source, options)
                                             : DrawChart(command, source, options);
}

Picture Pictures::DrawChart(const Command& command, const Source& source, const Options& options) {
  const model::ChartRead chart = model::ReadChart(command);
  if (!chart.ok) return Failed(chart.error, true);
  // A given summary table wins over every source: neither the engine nor the cases are touched.
  if (options.summary != nullptr) {
    const model::TableResult read = model::TableFromSummary(chart.chart, *options.summary);
    if (!read.ok) return Failed(options.summaryName + ": " + read.error, false);
    return Drawn(render::RenderSummary(command, read.table), {});
  }
  if (std::string fault = OrderFault(source.engine, chart.chart); !fault.empty()) {
    return Failed(std::move(fault), true);
  }
  // A command the checker refuses is drawn here, as far as it goes, never sent to an engine.
  if (source.engine.Given() && command.check.ok) {
    // Computed where the cases are; drawn from the summary, or from the rows that came back.
    sources::EngineSummary computed = sources::SummaryInEngine(source.engine, chart.chart, true);
    // An engine error is the data's fault, a table it cannot make is the command's.
    if (!computed.error.empty()) return Failed(computed.error, false);
    if (!computed.table.ok) return Failed(computed.table.error, true);
    Picture p;
    p.computed = computed.note;
    return Drawn(computed.Draw(command), std::move(p));
  }
  std::string why;
  // Null with `why` when the source cannot give these variables.
  const data::CaseStore* cases = source.cases(chart.chart.Variables(), &why);
  if (cases == nullptr) return Failed(why, false);
  return Drawn(render::RenderChart(command, *cases), {});
}

Picture Pictures::DrawMap(const Command& command, const Source& source, const Options& options) {
  const model::MapRead map = model::ReadMap(command);
  if (!map.ok) return Failed(map.error, true);
  const Places places = PlacesOf(map.map, source.geosetsPath);
  if (!places.error.empty()) return Failed(places.error, false);
  render::RenderOptions drawing;
  drawing.inlineGeography = options.inlineGeography;
  Picture p;
  p.geography = places.number;
  // The engine route is used only when it reports the map as pushed; otherwise the map is drawn
  // from the cases below, keeping p.geography.
  if (source.engine.Given() && command.check.ok) {
    // Summarised where the cases are, by place, where the map's themes allow.
    sources::EngineMap computed =
        sources::MapInEngine(source.engine, map.map, places.geography, &places.points, drawing);
    if (!computed.error.empty()) return Failed(computed.error, false);
    if (computed.pushed) {
      p.computed = computed.note;
      return Drawn(std::move(computed.rendered), std::move(p));
    }
  }
  std::string why;
  const data::CaseStore* cases = source.cases(map.map.Variables(), &why);
  if (cases == nullptr) return Failed(why, false);
  return Drawn(render::RenderMap(map.map, *cases, places.geography, &places.points, drawing),
               std::move(p));
}

const Pictures::Layer& Pictures::LayerOf(const std::string& geosetsPath, const std::string& geoset,
                                         const std::string& layer, std::string* error) {
  // Returned with `error` set when the catalogue cannot be read; callers check `error` before
  // using it.
  static const Layer kNone;
  std::lock_guard lock(mutex_);
  const auto key = std::make_tuple(geosetsPath, geoset, layer);
  // A layer whose load failed is cached too, failure and all; only an unreadable catalogue is
  // retried.
  if (auto it = layers_.find(key); it != layers_.end()) return it->second;
  auto catalogue = catalogues_.find(geosetsPath);
  if (catalogue == catalogues_.end()) {
    sources::GeosetsResult read = sources::GeosetsAt(geosetsPath);
    if (!read.ok) {
      // Not kept: the file may be mended while a server runs.
      *error = read.error;
      return kNone;
    }
    catalogue = catalogues_.emplace(geosetsPath, std::move(read.catalogue)).first;
  }
  // numbered_ keeps a pointer to this entry, so number n names the n-th distinct layer read.
  Layer& made = layers_[key];
  made.read = sources::LoadGeography(catalogue->second, geoset, layer);
  made.number = numbered_.size();
  numbered_.push_back(&made);
  return made;
}

Places Pictures::PlacesOf(const model::Map& map, const std::string& geosetsPath) {
  Places places;
  const Layer& layer = LayerOf(geosetsPath, map.geoset, map.layer, &places.error);
  if (!places.error.empty()) return places;
  if (!layer.read.ok) {
    places.error = layer.read.error;
    return places;
  }
  places.geography = &layer.read.geography;
  places.number = layer.number;
  // Read each time: a person may be editing the table between two charts.
  if (!map.lookupTable.empty()) places.points = sources::LoadPoints(map.lookupTable);
  return places;
}

std::shared_ptr<const std::string> Pictures::GeographyText(std::size_t number) {
  std::lock_guard lock(mutex_);
  // Null for a number never given out or a layer that failed to load.
  if (number >= numbered_.size() || !numbered_[number]->read.ok) return nullptr;
  Layer& layer = *numbered_[number];
  // Built on the first request; later calls share the same string.
  if (layer.text == nullptr) {
    layer.text = std::make_shared<const std::string>(
        render::JsonText(render::GeographyData(layer.read.geography)));
  }
  return layer.text;
}

}  // namespace kestgagv::drawing
