// JSON records (a list of objects, or one object a line): a variable a key.
#include <algorithm>
#include <functional>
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

namespace {

using Json = nlohmann::ordered_json;  // keys in the order the records give them

// Each record of the text in turn, never all at once: records a line are parsed a line at a
// time, a list of records with each record handed over as it is read and then dropped, so that
// the memory is one record's, not the document's (a 178 MB file took 1.9 GB as one document).
// `each` returns false with `error` set to stop; false with `error` for text that is no JSON.
bool EachRecord(std::string_view text, bool lines,
                const std::function<bool(const Json&, const std::string&, std::string*)>& each,
                std::string* error) {
  if (lines) {
    std::size_t line = 0;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      ++line;
      const std::string_view one = text.substr(at, end - at);
      at = end + 1;
      if (one.find_first_not_of(" \t\r") == std::string_view::npos) continue;
      const Json record = Json::parse(one, nullptr, false);
      if (record.is_discarded()) {
        *error = "line " + std::to_string(line) + ": not valid JSON";
        return false;
      }
      if (!each(record, "line " + std::to_string(line), error)) return false;
    }
    return true;
  }
  std::size_t count = 0;
  bool stopped = false;
  const Json::parser_callback_t take = [&](int depth, Json::parse_event_t event, Json& parsed) {
    // A record read whole: an object (or, refused, any other element) in the list.
    const bool whole = event == Json::parse_event_t::value ||
                       event == Json::parse_event_t::object_end ||
                       event == Json::parse_event_t::array_end;
    if (depth != 1 || !whole) return true;
    if (!stopped && !each(parsed, "record " + std::to_string(++count), error)) stopped = true;
    return false;  // handed over: the document keeps no record
  };
  try {
    const Json doc = Json::parse(text, take);
    if (stopped) return false;
    if (!doc.is_array()) {
      *error = "expected a list of records";
      return false;
    }
  } catch (const nlohmann::json::parse_error& e) {
    *error = "line " + LineOf(text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON";
    return false;
  } catch (const nlohmann::json::exception& e) {
    *error = std::string("not a dataset (") + e.what() + ")";
    return false;
  }
  return true;
}

}  // namespace

DatasetResult ParseJsonRecords(std::string_view text, const std::string& name, bool lines,
                               const LoadOptions& options) {
  // Once to find the columns, in order of first appearance, and which hold texts; once more to
  // write each record as a line of CSV under them.
  std::vector<std::string> keys;
  std::unordered_map<std::string, std::size_t> column;
  std::vector<bool> texts;
  std::string error;
  const bool read = EachRecord(
      text, lines,
      [&](const Json& record, const std::string& where, std::string* why) {
        if (!record.is_object()) {
          *why = where + ": a record is an object";
          return false;
        }
        for (const auto& [key, value] : record.items()) {
          if (value.is_object() || value.is_array()) {
            *why = where + ": " + ShownText(key) +
                   " holds a list or an object; a record's values are numbers, texts, true, "
                   "false or null";
            return false;
          }
          if (column.try_emplace(key, keys.size()).second) {
            keys.push_back(key);
            texts.push_back(false);
          }
          if (value.is_string() || value.is_boolean()) texts[column[key]] = true;
        }
        return true;
      },
      &error);
  if (!read) return Fail(name, error);
  if (keys.empty()) return Fail(name, "no record has a value");
  // The records as CSV: one reader then names, types and stores them as it does a file's.
  model::Table header;
  header.header = keys;
  std::string csv = model::ToCsv(header);
  std::vector<std::string> cells(keys.size());
  EachRecord(
      text, lines,
      [&](const Json& record, const std::string&, std::string*) {
        std::fill(cells.begin(), cells.end(), std::string());
        for (const auto& [key, value] : record.items()) {
          const std::size_t k = column[key];
          if (value.is_number()) {
            cells[k] = value.dump();
          } else if (value.is_string()) {
            cells[k] = value.get<std::string>();
          } else if (value.is_boolean()) {
            cells[k] = value.get<bool>() ? "true" : "false";
          }
        }
        for (std::size_t k = 0; k < cells.size(); ++k) {
          if (k > 0) csv += ',';
          model::AppendCsvCell(csv, cells[k]);
        }
        csv += '\n';
        return true;
      },
      &error);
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
