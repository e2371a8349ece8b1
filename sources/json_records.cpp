// JSON records (a list of objects, or one object a line): a variable a key.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/syntax.h"
#include "model/table.h"
#include "sources/dataset.h"
#include "sources/readers.h"

namespace kestgagv::sources {

using namespace reading;

DatasetResult ParseJsonRecords(std::string_view text, const std::string& name, bool lines,
                               const LoadOptions& options) {
  using Json = nlohmann::ordered_json;  // keys in the order the records give them
  std::vector<Json> records;
  std::vector<std::size_t> lineOf;  // each record's line, for messages
  if (lines) {
    std::size_t line = 0;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      ++line;
      const std::string_view one = text.substr(at, end - at);
      at = end + 1;
      if (one.find_first_not_of(" \t\r") == std::string_view::npos) continue;
      Json record = Json::parse(one, nullptr, false);
      if (record.is_discarded())
        return Fail(name, "line " + std::to_string(line) + ": not valid JSON");
      records.push_back(std::move(record));
      lineOf.push_back(line);
    }
  } else {
    try {
      Json doc = Json::parse(text);
      if (!doc.is_array()) return Fail(name, "expected a list of records");
      for (Json& r : doc) records.push_back(std::move(r));
    } catch (const nlohmann::json::parse_error& e) {
      return Fail(name, "line " + LineOf(text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON");
    } catch (const nlohmann::json::exception& e) {
      return Fail(name, std::string("not a dataset (") + e.what() + ")");
    }
  }
  auto where = [&](std::size_t i) {
    return lines ? "line " + std::to_string(lineOf[i]) : "record " + std::to_string(i + 1);
  };
  std::vector<std::string> keys;
  std::unordered_map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i].is_object()) return Fail(name, where(i) + ": a record is an object");
    for (const auto& [key, value] : records[i].items()) {
      if (value.is_object() || value.is_array()) {
        return Fail(name, where(i) + ": " + ShownText(key) +
                              " holds a list or an object; a record's values are numbers, "
                              "texts, true, false or null");
      }
      if (column.try_emplace(key, keys.size()).second) keys.push_back(key);
    }
  }
  if (keys.empty()) return Fail(name, "no record has a value");
  // The records as CSV: one reader then names, types and stores them as it does a file's.
  model::Table table;
  table.header = keys;
  std::vector<bool> texts(keys.size(), false);
  for (const Json& record : records) {
    std::vector<std::string> cells(keys.size());
    for (const auto& [key, value] : record.items()) {
      const std::size_t k = column[key];
      if (value.is_number()) {
        cells[k] = value.dump();
      } else if (value.is_string()) {
        cells[k] = value.get<std::string>();
        texts[k] = true;
      } else if (value.is_boolean()) {
        cells[k] = value.get<bool>() ? "true" : "false";
        texts[k] = true;
      }
    }
    table.rows.push_back(std::move(cells));
  }
  const std::string csv = model::ToCsv(table);
  LoadOptions asCsv = options;
  asCsv.separator = ',';
  asCsv.kinds.clear();
  asCsv.dates.clear();
  for (bool t : texts) {
    asCsv.kinds.push_back(t ? std::optional(data::Column::Kind::kCategorical) : std::nullopt);
    data::DateRule dates;
    dates.inText = true;  // "2012-01-31" in a record is a date as it is in a CSV file
    asCsv.dates.push_back(dates);
  }
  DatasetResult result = ParseCsvDataset(csv, name, asCsv);
  if (result.ok && options.stamp) result.dataset.stamp = Stamp(text);
  return result;
}

}  // namespace kestgagv::sources
