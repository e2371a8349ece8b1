// The geoset catalogue reader, and the map drawn on whatever topology the input is: neither
// may crash, and a topology the check accepts must draw.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "render/map_vegalite.h"
#include "sources/dataset.h"
#include "syntaxcheck/command_reader.h"

using namespace kestgagv;

namespace {

const data::CaseStore& Cases() {
  static const data::CaseStore store = [] {
    data::CaseStore s;
    data::Column state;
    state.name = "state";
    state.kind = data::Column::Kind::kCategorical;
    state.codes = {0, 1, 2, 0};
    state.levels = {"Texas", "39", "nowhere"};
    state.labels = {"", "", ""};
    data::Column income;
    income.name = "income";
    income.values = {1, 2, NAN, 4};
    s.Add(std::move(state));
    s.Add(std::move(income));
    s.SetRows(4);
    return s;
  }();
  return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const sources::GeosetsResult catalogue = sources::ParseGeosets(text, "fuzz.json");
  if (catalogue.ok) {
    for (const Geoset& g : catalogue.catalogue) {
      for (const std::string& layer : g.layers) (void)g.Geography(layer);
    }
  }
  render::MapGeography geography;
  geography.topology = nlohmann::json::parse(text, nullptr, false);
  geography.layer = {"Default", "fuzz.json", "states", "name", "id", ""};
  std::string why;
  if (geography.topology.is_discarded() || !render::CheckGeography(geography, &why)) return 0;
  static const model::MapRead map = model::ReadMap(ReadCommand(
      "MAPS  /GVAR = VAR(state) /GSET = 'X' LAYER='Default' /SHOWLABEL = YES /TITLE = "
      "(Default) MAX = 1 /ROVMAP=VAR(income) SUM=(MEAN) NUMRANGES = 3 DISTRIBUTION = "
      "NATBREAK LEGENDTITLE = (Default) /DOTMAP= VAR(income) SUM=(SUM) VALUE1DOT = 1."));
  if (!render::RenderMap(map.map, Cases(), &geography).ok) __builtin_trap();
  return 0;
}
