// The command reader and the summary of a chart: the bytes are a command, a line of "@@@", and
// the CSV of its cases. Whatever they hold, reading and summarising end with a table or a
// reason, never a crash, and every row is as wide as the header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/chart.h"
#include "model/table.h"
#include "sources/dataset.h"
#include "syntaxcheck/command_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find("\n@@@\n");
  const std::string text = bytes.substr(0, split);
  const kestgagv::Command command = kestgagv::ReadCommand(text);
  if (command.check.ok != kestgagv::CheckCommand(text).ok) std::abort();
  if (split == std::string::npos) return 0;
  const kestgagv::model::ChartRead chart = kestgagv::model::ReadChart(command);
  if (!chart.ok) return 0;
  const auto dataset = kestgagv::sources::ParseCsvDataset(bytes.substr(split + 5), "fuzz.csv");
  if (!dataset.ok) return 0;
  const auto table = kestgagv::model::SummaryTable(chart.chart, *dataset.dataset.cases);
  if (!table.ok) return 0;
  for (const auto& row : table.table.rows) {
    if (row.size() != table.table.header.size()) std::abort();
  }
  kestgagv::model::ToCsv(table.table);
  return 0;
}
