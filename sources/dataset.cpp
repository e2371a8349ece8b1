// The one dataset reader: each format's reader (JSON dictionaries, CSV and TSV, JSON records)
// in a file of its own, chosen here by the file; the formats and stamps they share.
#include "sources/dataset.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "data/numbers.h"
#include "host/syntax.h"
#include "host/text.h"
#include "sources/file_decoding.h"
#include "sources/readers.h"

namespace kestgagv::sources {

using namespace reading;

namespace reading {

// Keeps the hash's last fifteen decimal digits, so a stamp has at most fifteen characters.
// 12345678901234567890 gives "678901234567890", and to_string drops any leading zeros of that
// remainder.
std::string StampOf(std::uint64_t hash) {
  return std::to_string(hash % 1000000000000000ull);
}

// The stamp of a whole text in memory: its hash, cut by StampOf, so equal content always gives an
// equal stamp.
std::string Stamp(std::string_view content) {
  return StampOf(Fnv1a(content));
}

}  // namespace reading

namespace {

// The formats a dictionary names, by prefix: the longer first where one begins another.
struct FormatName {
  // Matched at the start of the format text. kFormatNames is searched in order, and the first
  // match wins.
  const char* prefix;
  std::uint8_t code;
  // The smallest width accepted after the prefix: a DATE needs at least 10, a DATETIME at least
  // 16.
  long leastWidth;
  // Whether a ".d" part may follow the width; DATE and A refuse one.
  bool decimals;
};

// Order matters: DATETIME must come before DATE, or "DATETIME20" would be taken as DATE with the
// width text "TIME20".
constexpr FormatName kFormatNames[] = {
    {"DATETIME", VarFormat::kDateTime, 16, true}, {"DATE", VarFormat::kDate, 10, false},
    {"TIME", VarFormat::kTime, 5, true},          {"PCT", VarFormat::kPercent, 1, true},
    {"F", VarFormat::kNumeric, 1, true},          {"A", VarFormat::kString, 1, false},
};

}  // namespace

namespace reading {

// Reads a format such as "F8.2", which gives prefix F, width 8 and decimals 2. The width must lie
// between the prefix's least width and 40, and decimals between 0 and 16, where the prefix allows
// them. "DATE8" fails on its width and "A10.2" on its decimals. On failure *out is left untouched.
bool ParseFormat(const std::string& text, VarFormat* out) {
  const FormatName* name = nullptr;
  for (const FormatName& n : kFormatNames) {
    if (text.rfind(n.prefix, 0) == 0) {
      name = &n;
      break;
    }
  }
  if (name == nullptr) return false;
  const std::string rest = text.substr(std::strlen(name->prefix));
  long width = 0, decimals = 0;
  const auto dot = rest.find('.');
  // With no dot, substr(0, npos) takes the whole rest as the width.
  if (!ParseLong(rest.substr(0, dot), &width) || width < name->leastWidth || width > 40) {
    return false;
  }
  if (dot != std::string::npos) {
    if (!name->decimals || !ParseLong(rest.substr(dot + 1), &decimals) || decimals < 0 ||
        decimals > 16) {
      return false;
    }
  }
  *out =
      VarFormat{static_cast<std::uint16_t>(width), name->code, static_cast<std::uint8_t>(decimals)};
  return true;
}

// The display format for a temporal kind, with decimals capped at 6. A date-time is 19 wide and a
// time 8, plus one for the point and one per decimal, so a date-time with 3 decimals is 23 wide.
// Any other kind, kNone included, gets DATE10.
VarFormat FormatOf(data::Temporal kind, int decimals) {
  const auto d = static_cast<std::uint8_t>(std::min(decimals, 6));
  switch (kind) {
    case data::Temporal::kDateTime:
      return VarFormat{static_cast<std::uint16_t>(d > 0 ? 20 + d : 19), VarFormat::kDateTime, d};
    case data::Temporal::kTime:
      return VarFormat{static_cast<std::uint16_t>(d > 0 ? 9 + d : 8), VarFormat::kTime, d};
    default:
      return VarFormat{10, VarFormat::kDate, 0};
  }
}

std::string LineOf(std::string_view text, std::size_t byte) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) line += text[i] == '\n';
  return std::to_string(line);
}

// A failed result (ok stays false) whose error starts with the file's name.
DatasetResult Fail(const std::string& name, const std::string& what) {
  DatasetResult r;
  r.error = name + ": " + what;
  return r;
}

// True for every name when no column list is given; otherwise true when the list holds the name,
// ignoring case.
bool Wanted(const LoadOptions& options, const std::string& name) {
  if (options.columns == nullptr) return true;
  for (const std::string& c : *options.columns) {
    if (EqualsNoCase(c, name)) return true;
  }
  return false;
}

// Rejects an invalid or repeated variable name, and a weight, filter or reserved name that names
// no variable; names compare without regard to case. The set holds views of the variables' names,
// so it stays valid only while d is unchanged.
bool CheckNames(const Dataset& d, std::string* error) {
  std::unordered_set<std::string_view, NoCaseHash, NoCaseEqual> seen;
  seen.reserve(d.variables.size());
  for (const DictionaryVariable& v : d.variables) {
    if (const char* problem = VariableNameProblem(v.name)) {
      *error = "variable \"" + v.name + "\": " + problem;
      return false;
    }
    if (!seen.insert(v.name).second) {
      *error = "variable \"" + v.name + "\" occurs twice";
      return false;
    }
  }
  for (const std::string* named : {&d.weight, &d.filter}) {
    if (!named->empty() && !seen.count(*named)) {
      *error = "\"" + *named + "\" names no variable of the file";
      return false;
    }
  }
  for (const std::string& r : d.reserved) {
    if (!seen.count(r)) {
      *error = "\"" + r + "\" names no variable of the file";
      return false;
    }
  }
  return true;
}

}  // namespace reading

// Maps a format's code to its temporal kind; numeric, percent and string formats give kNone.
data::Temporal TemporalOf(const VarFormat& format) {
  switch (format.code) {
    case VarFormat::kDate:
      return data::Temporal::kDate;
    case VarFormat::kDateTime:
      return data::Temporal::kDateTime;
    case VarFormat::kTime:
      return data::Temporal::kTime;
    default:
      return data::Temporal::kNone;
  }
}

// Does nothing without cases. Columns and variables are matched by their ASCII-lowercased names,
// and where two columns differ only in case, emplace keeps the first. A variable with an empty
// label leaves its column's label as it was.
void LabelColumns(Dataset& d) {
  if (d.cases == nullptr) return;
  // By name, once: a wide dataset has a hundred thousand variables.
  std::unordered_map<std::string, data::Column*> byName;
  for (data::Column& c : d.cases->MutableColumns()) byName.emplace(ToLowerAscii(c.name), &c);
  for (const DictionaryVariable& v : d.variables) {
    if (v.label.empty()) continue;
    if (const auto it = byName.find(ToLowerAscii(v.name)); it != byName.end()) {
      it->second->label = v.label;
    }
  }
}

// Records a line: the first line is a whole object without a dictionary's "variables".
bool IsRecordLines(std::string_view text) {
  // Only the first line is parsed, with no exceptions thrown. A dictionary written over several
  // lines has "{" alone there, which fails to parse, so such a text is not taken as records.
  const std::size_t end = text.find('\n');
  const auto first = nlohmann::json::parse(text.substr(0, end), nullptr, false);
  return !first.is_discarded() && first.is_object() && !first.contains("variables");
}

namespace {

// A single process-wide setting, made on first use. LoadOptions copies its encoding and delimiter
// when the options are built, so SetFileReading must come before any options it should affect.
FileReading& Reading() {
  static FileReading reading;
  return reading;
}

// What parts the cells: as given, else as the file's first lines show (a note says so where it
// is not what the file's name suggests).
// The file's fault in `error` where its first bytes cannot be read.
char SeparatorOf(data::CsvText& text, const std::string& path, const LoadOptions& options,
                 char byName, std::vector<std::string>* notes, std::string* error) {
  if (options.delimiter != 0) return options.delimiter;
  std::string_view head;
  // Sniffs only the first 64 KiB. On a read failure the separator chosen by the name is returned
  // with error set, and the caller checks error rather than the result.
  if (!text.Read(0, std::size_t{1} << 16, &head, error)) return byName;
  const char found = data::SniffSeparator(head, byName);
  // A note is added only when sniffing disagrees with the name. Any separator other than a
  // semicolon, tab or pipe is reported as commas.
  if (found != byName) {
    const char* name = found == ';'    ? "semicolons"
                       : found == '\t' ? "tabs"
                       : found == '|'  ? "pipes"
                                       : "commas";
    notes->push_back(path + ": its cells are parted by " + std::string(name) +
                     ", as its first lines show (--delimiter says otherwise)");
  }
  return found;
}

// The whole decoded text of a file that is read whole (JSON).
bool ReadWhole(DecodedText& text, std::string* out, std::string* error) {
  // Reads in 8 MiB steps from the offset already gathered. A step shorter than asked for marks the
  // end, and a longer one is cut to the step so the next offset stays right.
  constexpr std::size_t kStep = std::size_t{8} << 20;
  while (true) {
    std::string_view got;
    if (!text.Read(out->size(), kStep, &got, error)) return false;
    out->append(got.substr(0, std::min(got.size(), kStep)));
    if (got.size() < kStep) return true;
  }
}

}  // namespace

void SetFileReading(const FileReading& reading) {
  Reading() = reading;
}
const FileReading& CurrentFileReading() {
  return Reading();
}

DatasetResult LoadDataset(const std::string& path, const LoadOptions& options) {
  // A compressed file is read as the file its name holds (data.csv.gz as data.csv).
  FileForm form;
  std::string error;
  // The form gives the name without its compression suffix, and that name decides the reader.
  if (!FormOf(path, options.encoding, &form, &error)) return Fail(path, error);
  auto endsWith = [&](const char* ext) {
    const std::string e(ext);
    return form.name.size() >= e.size() &&
           EqualsNoCase(form.name.substr(form.name.size() - e.size()), e);
  };
  const bool json = endsWith(".json") || endsWith(".ndjson") || endsWith(".jsonl");
  // A name ending in .csv or .tsv, or a compressed file whose inner name is not JSON, is read as
  // CSV. JSON names are read whole, and anything else fails.
  if (endsWith(".csv") || endsWith(".tsv") || (!json && !form.Plain() && form.name != path)) {
    LoadOptions csv = options;
    const char byName = endsWith(".tsv") ? '\t' : ',';
    std::vector<std::string> notes;
    DatasetResult result;
    // A plain file is read through FileStretches and a compressed one through a decoder. Both go
    // through the same sniffing and CSV reader, and the stamp is taken only after a successful
    // read and only when asked for.
    if (form.Plain()) {
      FileStretches text(options.stamp);
      if (!text.Open(path)) return Fail(path, "cannot be read");
      csv.separator = SeparatorOf(text, path, options, byName, &notes, &error);
      if (!error.empty()) return Fail(path, error);
      result = ReadCsvDataset(text, path, csv);
      if (result.ok && options.stamp) result.dataset.stamp = text.Stamp();
    } else {
      std::unique_ptr<DecodedText> text = OpenDecoded(path, form, &error);
      if (text == nullptr) return Fail(path, error);
      csv.separator = SeparatorOf(*text, path, options, byName, &notes, &error);
      if (!error.empty()) return Fail(path, error);
      result = ReadCsvDataset(*text, path, csv);
      if (result.ok && options.stamp) result.dataset.stamp = text->Stamp();
    }
    // Sniffing notes come before the reader's notes, and are kept only on success.
    if (result.ok) result.notes.insert(result.notes.begin(), notes.begin(), notes.end());
    return result;
  }
  if (!json)
    return Fail(path,
                "a dataset is a .json, .csv or tab-separated .tsv file (or one "
                "compressed: .csv.gz, .csv.zst)");
  FileText file;
  std::string decoded;
  std::string_view text;
  if (form.Plain()) {
    if (!file.Open(path)) return Fail(path, "cannot be read");
    text = file.Text();
  } else {
    std::unique_ptr<DecodedText> read = OpenDecoded(path, form, &error);
    if (read == nullptr || !ReadWhole(*read, &decoded, &error)) return Fail(path, error);
    text = decoded;
  }
  // .ndjson and .jsonl files are always read as records a line, whatever they start with.
  if (endsWith(".ndjson") || endsWith(".jsonl")) return ParseJsonRecords(text, path, true, options);
  // A list of records, or records a line, rather than a dictionary.
  const std::size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  // The BOM's three bytes sit in the set as single characters, so any run of them and whitespace
  // is skipped. "[" means an array of records, and "{" whose first line is a whole object without
  // "variables" means records a line. Everything else, an empty text included, goes to the
  // dictionary reader.
  if (first != std::string_view::npos && text[first] == '[') {
    return ParseJsonRecords(text, path, false, options);
  }
  if (first != std::string_view::npos && text[first] == '{' && IsRecordLines(text.substr(first))) {
    return ParseJsonRecords(text, path, true, options);
  }
  return ParseJsonDataset(text, path, options);
}

// The weight, filter and reserved names are set only after the variables are taken; if Assign
// refuses those, none of the rest is set.
bool FillDictionary(const Dataset& dataset, MemoryDictionary& dictionary) {
  if (!dictionary.Assign(dataset.variables)) return false;
  dictionary.SetWeight(dataset.weight);
  dictionary.SetFilter(dataset.filter);
  dictionary.SetReserved(dataset.reserved);
  return true;
}

}  // namespace kestgagv::sources
