// Tables in a database engine as datasets: PostgreSQL through libpq, ClickHouse through its HTTP
// interface. The cases stay in the engine: a chart's or a map's summary is computed there where
// it has a form in SQL; otherwise the distinct rows of its columns come back with their counts,
// read by the one dataset reader.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/sql.h"
#include "model/table.h"
#include "render/chart_vegalite.h"
#include "sources/dataset.h"

namespace kestgagv::sources {

// A table in an engine, as `--engine URL --table NAME [--weight W] [--filter F]` name it.
struct EngineTable {
  std::string url;  // postgresql://... or clickhouse://[USER[:PASSWORD]@]HOST:PORT/DATABASE
  std::string table;
  std::string weight, filter;  // column names, or ""
  bool approximate = false;    // percentiles by the engine's approximate function (a note says so)
  bool Given() const { return !url.empty(); }
};

// What a column holds, from its type in the engine.
enum class ColumnType { kNumber, kText, kDate, kDateTime, kTime };

struct EngineColumn {
  std::string name;
  ColumnType type = ColumnType::kText;
};

// An answer: a cell is null where the engine said NULL.
struct EngineAnswer {
  bool ok = false;
  std::string error;
  std::vector<std::vector<std::optional<std::string>>> rows;
  std::size_t bytes = 0;  // what the engine sent back
};

class Engine {
 public:
  virtual ~Engine() = default;
  // "PostgreSQL", "ClickHouse": for messages.
  virtual const char* Name() const = 0;
  virtual EngineAnswer Query(const std::string& sql) = 0;
  // The table's columns in order; empty with `error` set when there is no such table.
  virtual std::vector<EngineColumn> Columns(const std::string& table, std::string* error) = 0;
  // A name as an identifier of the engine's SQL; "schema.table" as two.
  std::string Identifier(const std::string& name, bool dotted = false) const;
  // One name as an identifier, quoted as the engine quotes.
  virtual std::string Quote(const std::string& name) const = 0;
  // A column as text the dataset reader reads: numbers as shortest round-trip decimals, dates in
  // ISO form in UTC.
  virtual std::string AsText(const EngineColumn& column) const = 0;
};

struct EngineResult {
  bool ok = false;
  std::string error;  // never with the password
  std::unique_ptr<Engine> engine;
};

EngineResult OpenEngine(const std::string& url);
// The SQL the engine of a URL reads.
model::Dialect DialectOf(const std::string& url);

// The URL as it may be shown: the password left out.
std::string ShownUrl(const std::string& url);

// The table's dataset: the dictionary from its columns (names derived as from CSV headers), and
// the cases of `options.columns` (all when null) unless `withCases` is false.
DatasetResult LoadEngineDataset(const EngineTable& source, const LoadOptions& options,
                                bool withCases, std::size_t* bytes = nullptr);

// The variables of `variables` as the dataset's table holds them (its columns' names, numbers,
// texts or dates), with its weight and filter, for the statements of a summary.
model::SqlSource SqlSourceOf(const Dataset& dataset, const std::string& table,
                             const std::vector<std::string>& variables);

// A chart's summary table from an engine's table. Where the engine can compute it (one
// statistic a group, boxes, error bars, histograms, scatters' counts and fit lines, their
// density), only the summary travels; otherwise the distinct rows
// of the chart's columns with their counts, summarised here. `pushed` says which.
struct EngineSummary {
  std::string error;  // the engine's, or its table's; the chart's own are in `table`
  model::TableResult table;
  bool pushed = false;
  std::size_t bytes = 0;                   // what the engine sent back
  std::unique_ptr<data::CaseStore> cases;  // when not pushed: for drawing what needs cases
  std::string note;                        // where it was computed, and what came back
  // A scatter of more points than are drawn one by one: their density, computed there.
  std::optional<render::ScatterDensity> density;
  // The chart of `command`: from the summary, or from the rows that came back.
  render::Rendered Draw(const Command& command) const;
};
// `drawing`: the summary is for drawing the chart, not for printing its table: a scatter then
// needs its points, or their density where they are more than are drawn one by one.
EngineSummary SummaryInEngine(const EngineTable& source, const model::Chart& chart,
                              bool drawing = false);

// A map of an engine's table. Bound by a key (a geographic variable, or a point table's key),
// with themes of numeric variables or none, it is summarised there: the key's distinct values
// come back, are matched to places here, and each theme's statistic is computed there by place
// (`pushed`). Otherwise nothing is done and the caller draws it from the distinct rows.
struct EngineMap {
  std::string error;  // the engine's, or its table's
  bool pushed = false;
  render::Rendered rendered;
  std::string note;  // where it was computed, and what came back
};
EngineMap MapInEngine(const EngineTable& source, const model::Map& map,
                      const render::MapGeography* geography, const render::PointTable* points,
                      const render::RenderOptions& options = {});

// The dataset of a file, of an engine's table, or the bundled sample (no path, no engine).
DatasetResult LoadSource(const std::string& path, const EngineTable& engine,
                         const LoadOptions& options = {});

}  // namespace kestgagv::sources
