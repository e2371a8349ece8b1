/*
 * Reads a dataset description for the command line from a JSON or CSV file into a Dataset of
 * variables plus weight, filter and reserved names. LoadDataset picks the parser by extension. The
 * JSON reader takes names, labels, levels and formats as written, while the CSV reader infers them
 * from the header and the cells. Both check names with CheckNames, stamp the result with a hash of
 * the raw text, and report failures as a DatasetResult whose error starts with the file name.
 * FillDictionary then copies a parsed dataset into a MemoryDictionary.
 */
#include "cli/dataset.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_set>

#include "host/syntax.h"
#include "host/text.h"

namespace kestgagv::cli {

namespace {

std::string Stamp(const std::string& content) {
  // FNV-1a, kept below 10^15 so that it reads back as a whole number everywhere.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : content) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return std::to_string(h % 1000000000000000ull);
}

// "F8.2", "PCT8.2", "A12".
bool ParseFormat(const std::string& text, VarFormat* out) {
  std::string rest;
  std::uint8_t code = 0;
  if (text.rfind("PCT", 0) == 0) {
    code = VarFormat::kPercent;
    rest = text.substr(3);
  } else if (!text.empty() && (text[0] == 'F' || text[0] == 'A')) {
    code = text[0] == 'F' ? VarFormat::kNumeric : VarFormat::kString;
    rest = text.substr(1);
  } else {
    return false;
  }
  long width = 0, decimals = 0;
  const auto dot = rest.find('.');
  // Width must be 1 to 40 for every code, so "F8.2" gives width 8 with 2 decimals and "A12" gives
  // width 12.
  if (!ParseLong(rest.substr(0, dot), &width) || width < 1 || width > 40) return false;
  if (dot != std::string::npos) {
    // Only numeric and percent formats take decimals, 0 to 16, so "A12.3" is refused; without a
    // dot, decimals stay 0.
    if (code == VarFormat::kString || !ParseLong(rest.substr(dot + 1), &decimals) || decimals < 0 ||
        decimals > 16) {
      return false;
    }
  }
  *out = VarFormat{static_cast<std::uint16_t>(width), code, static_cast<std::uint8_t>(decimals)};
  return true;
}

// Counts newlines before byte to give a 1-based line; a byte past the end counts the whole text.
std::string LineOf(const std::string& text, std::size_t byte) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) line += text[i] == '\n';
  return std::to_string(line);
}

DatasetResult Fail(const std::string& name, const std::string& what) {
  DatasetResult r;
  r.error = name + ": " + what;
  return r;
}

// Names are compared in lower-case ASCII, so "Age" and "AGE" clash. Weight, filter and every
// reserved name must match a variable the same way, and the first problem found is the one
// reported.
bool CheckNames(const Dataset& d, std::string* error) {
  std::unordered_set<std::string> seen;
  seen.reserve(d.variables.size());
  for (const DictionaryVariable& v : d.variables) {
    if (const char* problem = VariableNameProblem(v.name)) {
      *error = "variable \"" + v.name + "\": " + problem;
      return false;
    }
    if (!seen.insert(ToLowerAscii(v.name)).second) {
      *error = "variable \"" + v.name + "\" occurs twice";
      return false;
    }
  }
  for (const std::string* named : {&d.weight, &d.filter}) {
    if (!named->empty() && !seen.count(ToLowerAscii(*named))) {
      *error = "\"" + *named + "\" names no variable of the file";
      return false;
    }
  }
  for (const std::string& r : d.reserved) {
    if (!seen.count(ToLowerAscii(r))) {
      *error = "\"" + r + "\" names no variable of the file";
      return false;
    }
  }
  return true;
}

}  // namespace

DatasetResult ParseJsonDataset(const std::string& text, const std::string& name) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The byte before the reported position is counted, clamped at 0.
    return Fail(name, "line " + LineOf(text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON");
  } catch (const nlohmann::json::exception& e) {
    // A number out of range and its kin: the reader reports them, it never throws past here.
    return Fail(name, std::string("not a dataset (") + e.what() + ")");
  }
  // The document must be an object holding a "variables" array; top-level keys other than weight,
  // filter and reserved are not read.
  if (!doc.is_object() || !doc.contains("variables") || !doc["variables"].is_array()) {
    return Fail(name, "expected an object with a \"variables\" list");
  }
  DatasetResult result;
  Dataset& d = result.dataset;
  std::size_t n = 0;
  for (const auto& v : doc["variables"]) {
    ++n;
    // Variables are numbered from 1 in messages, in array order.
    const std::string where = "variable " + std::to_string(n) + ": ";
    if (!v.is_object() || !v.contains("name") || !v["name"].is_string()) {
      return Fail(name, where + "needs a \"name\"");
    }
    DictionaryVariable var;
    var.name = v["name"].get<std::string>();
    if (v.contains("label")) {
      if (!v["label"].is_string()) return Fail(name, where + "\"label\" must be a text");
      var.label = v["label"].get<std::string>();
    }
    // A missing level means scale; a present one must be the text "scale" or "categorical".
    if (!v.contains("level") || v["level"].is_string()) {
      const std::string level = v.contains("level") ? v["level"].get<std::string>() : "scale";
      if (level == "scale") {
        var.type = kVarScale;
      } else if (level == "categorical") {
        var.type = kVarCategorical;
      } else {
        return Fail(name, where + "\"level\" is \"scale\" or \"categorical\"");
      }
    } else {
      return Fail(name, where + "\"level\" must be a text");
    }
    // Default format is F8.2 for scale and F8.0 for categorical, replaced by a valid "format" when
    // one is given.
    var.format = var.type == kVarScale ? VarFormat{8, VarFormat::kNumeric, 2}
                                       : VarFormat{8, VarFormat::kNumeric, 0};
    if (v.contains("format")) {
      if (!v["format"].is_string() || !ParseFormat(v["format"].get<std::string>(), &var.format)) {
        return Fail(name, where + "\"format\" is Fw.d, PCTw.d or Aw");
      }
    }
    d.variables.push_back(std::move(var));
  }
  // Returns true and leaves out unchanged when the key is absent, and false when the value is not
  // a text.
  auto text_of = [&](const char* key, std::string* out) {
    if (!doc.contains(key)) return true;
    if (!doc[key].is_string()) return false;
    *out = doc[key].get<std::string>();
    return true;
  };
  if (!text_of("weight", &d.weight) || !text_of("filter", &d.filter)) {
    return Fail(name, "\"weight\" and \"filter\" name a variable");
  }
  if (doc.contains("reserved")) {
    if (!doc["reserved"].is_array()) return Fail(name, "\"reserved\" is a list of names");
    for (const auto& r : doc["reserved"]) {
      if (!r.is_string()) return Fail(name, "\"reserved\" is a list of names");
      d.reserved.push_back(r.get<std::string>());
    }
  }
  std::string error;
  // Names are checked only after everything is read, so any structural error is reported before a
  // bad name.
  if (!CheckNames(d, &error)) return Fail(name, error);
  d.stamp = Stamp(text);
  result.ok = true;
  return result;
}

namespace {

// One CSV record (quoted fields with "" inside); false when a quote is left open.
bool SplitCsvLine(const std::string& text, std::size_t* pos, std::vector<std::string>* cells,
                  std::size_t* lines) {
  // Reads from *pos up to and past the record's newline, advancing *pos and adding every newline
  // to *lines, including those inside quotes. A quote opens a quoted field only at the start of a
  // cell, "" inside gives one quote, and \r outside quotes is dropped. For example, a,"b,""c"""
  // gives the cells a and b,"c".
  cells->clear();
  std::string cell;
  bool quoted = false;
  std::size_t& i = *pos;
  while (i < text.size()) {
    const char c = text[i++];
    if (quoted) {
      if (c == '"') {
        if (i < text.size() && text[i] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++*lines;
        cell += c;
      }
      continue;
    }
    if (c == '"' && cell.empty()) {
      quoted = true;
    } else if (c == ',') {
      cells->push_back(std::move(cell));
      cell.clear();
    } else if (c == '\n') {
      ++*lines;
      break;
    } else if (c != '\r') {
      cell += c;
    }
  }
  // The last cell is always pushed, so an empty line gives one empty cell, which ParseCsvDataset
  // treats as blank.
  cells->push_back(std::move(cell));
  return !quoted;
}

}  // namespace

namespace {

// A valid name for a free-text header: characters that may not stand become "_", a name that
// cannot start as it does gets a prefix, a reserved word a suffix, a clash a number.
std::string DeriveName(const std::string& header, std::unordered_set<std::string>& taken) {
  std::string name;
  for (std::size_t i = 0; i < header.size();) {
    const std::size_t n = Utf8SequenceLength(header, i);
    const auto c = static_cast<unsigned char>(header[i]);
    if (c >= 0x80 && n > 1) {
      name.append(header, i, n);  // a whole non-ASCII character counts as a letter
    } else {
      name += IsNameChar(c) && c < 0x80 ? static_cast<char>(c) : '_';
    }
    i += n;
  }
  if (name.empty() || !IsNameStartChar(static_cast<unsigned char>(name[0]))) {
    // An empty name or one starting with $ gets v in front; any other bad start gets @.
    std::string prefixed(1, name.empty() || name[0] == '$' ? 'v' : '@');
    name = std::move(prefixed += name);
  }
  // Room for a numbered suffix, never splitting a character.
  std::size_t keep = 0;
  // Keeps whole characters while they fit in kMaxVariableNameBytes - 8 bytes, leaving room for a
  // numbered suffix.
  while (keep < name.size() && keep + Utf8SequenceLength(name, keep) <= kMaxVariableNameBytes - 8) {
    keep += Utf8SequenceLength(name, keep);
  }
  name.resize(keep);
  if (name.back() == '.') name.back() = '_';
  if (IsReservedWord(name)) name += "_";
  std::string candidate = name;
  // Tries name, then name_1, name_2 and so on until the lower-cased form is not yet taken, and
  // records the winner in taken.
  for (int k = 1; !taken.insert(ToLowerAscii(candidate)).second; ++k) {
    candidate = name + "_" + std::to_string(k);
  }
  return candidate;
}

}  // namespace

// The header row sets the column count, and every later record must match it. A column is scale
// while every non-empty cell parses as a number with no comma, with decimals set by the most
// digits after a dot in any cell, capped at 16. Otherwise it is categorical, with a string width
// equal to its longest cell in characters.
DatasetResult ParseCsvDataset(const std::string& text, const std::string& name) {
  std::size_t pos = 0, lines = 0;
  std::vector<std::string> header, cells;
  if (text.empty() || !SplitCsvLine(text, &pos, &header, &lines)) {
    return Fail(name, "line 1: no header row");
  }
  const std::size_t columns = header.size();
  std::vector<bool> numeric(columns, true);
  std::vector<int> decimals(columns, 0);
  std::vector<std::size_t> widths(columns, 1);
  while (pos < text.size()) {
    // The record's first line number, taken before SplitCsvLine counts the record's own newlines.
    const std::size_t line = lines + 1;
    if (!SplitCsvLine(text, &pos, &cells, &lines)) {
      return Fail(name, "line " + std::to_string(line) + ": a quoted field is not closed");
    }
    if (cells.size() == 1 && cells[0].empty()) continue;  // blank line
    if (cells.size() != columns) {
      return Fail(name, "line " + std::to_string(line) + ": " + std::to_string(cells.size()) +
                            " fields where the header has " + std::to_string(columns));
    }
    for (std::size_t c = 0; c < columns; ++c) {
      const std::string& cell = cells[c];
      // Empty cells count toward width but never make a column text, so a column of only empty
      // cells stays numeric with 0 decimals.
      widths[c] = std::max(widths[c], Utf8Length(cell));
      if (cell.empty()) continue;
      double value = 0;
      // A comma inside a cell, as in "1,5", makes the column text even when ParseDouble would
      // accept the cell.
      if (cell.find(',') != std::string::npos || !ParseDouble(cell, &value)) {
        numeric[c] = false;
        continue;
      }
      const auto dot = cell.find('.');
      if (dot != std::string::npos) {
        std::size_t d = 0;
        while (dot + 1 + d < cell.size() &&
               std::isdigit(static_cast<unsigned char>(cell[dot + 1 + d])))
          ++d;
        decimals[c] = std::max(decimals[c], static_cast<int>(std::min<std::size_t>(d, 16)));
      }
    }
  }
  DatasetResult result;
  // Headers that are valid names keep them; the others are renamed after them, in order.
  std::unordered_set<std::string> taken;
  std::vector<bool> valid(columns);
  // Every valid header claims its name first, so a renamed column never takes a name a later valid
  // header needs. A header equal to an earlier one, ignoring case, is renamed.
  for (std::size_t c = 0; c < columns; ++c) {
    valid[c] =
        VariableNameProblem(header[c]) == nullptr && taken.insert(ToLowerAscii(header[c])).second;
  }
  for (std::size_t c = 0; c < columns; ++c) {
    DictionaryVariable v;
    if (valid[c]) {
      v.name = header[c];
    } else {
      v.name = DeriveName(header[c], taken);
      // The original header is kept as the label, and a note records the name it got.
      v.label = header[c];
      result.notes.push_back(name + ": column " + std::to_string(c + 1) + " \"" + header[c] +
                             "\" is named " + v.name);
    }
    if (numeric[c]) {
      v.type = kVarScale;
      v.format = VarFormat{8, VarFormat::kNumeric, static_cast<std::uint8_t>(decimals[c])};
    } else {
      v.type = kVarCategorical;
      v.format = VarFormat{static_cast<std::uint16_t>(std::min<std::size_t>(widths[c], 32767)),
                           VarFormat::kString, 0};
    }
    result.dataset.variables.push_back(std::move(v));
  }
  std::string error;
  if (!CheckNames(result.dataset, &error)) return Fail(name, "line 1: " + error);
  result.dataset.stamp = Stamp(text);
  result.ok = true;
  return result;
}

// Reads the whole file in binary, so \r reaches the CSV parser unchanged and the stamp covers the
// exact bytes. The extension, in any letter case, decides the parser.
DatasetResult LoadDataset(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path, "cannot be read");
  std::ostringstream buf;
  buf << in.rdbuf();
  const std::string text = buf.str();
  auto endsWith = [&](const char* ext) {
    const std::string e(ext);
    return path.size() >= e.size() && EqualsNoCase(path.substr(path.size() - e.size()), e);
  };
  if (endsWith(".json")) return ParseJsonDataset(text, path);
  if (endsWith(".csv")) return ParseCsvDataset(text, path);
  return Fail(path, "a dataset is a .json or a .csv file");
}

// Returns false without setting weight, filter or reserved names when Assign refuses the
// variables.
bool FillDictionary(const Dataset& dataset, MemoryDictionary& dictionary) {
  if (!dictionary.Assign(dataset.variables)) return false;
  dictionary.SetWeight(dataset.weight);
  dictionary.SetFilter(dataset.filter);
  dictionary.SetReserved(dataset.reserved);
  return true;
}

}  // namespace kestgagv::cli
