// CSV and TSV files: a variable a column, named from its header, judged from its cells.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/csv_reader.h"
#include "host/syntax.h"
#include "sources/dataset.h"
#include "sources/readers.h"

namespace kestgagv::sources {

using namespace reading;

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
    std::string prefixed(1, name.empty() || name[0] == '$' ? 'v' : '@');
    name = std::move(prefixed += name);
  }
  // Room for a numbered suffix, never splitting a character.
  std::size_t keep = 0;
  while (keep < name.size() && keep + Utf8SequenceLength(name, keep) <= kMaxVariableNameBytes - 8) {
    keep += Utf8SequenceLength(name, keep);
  }
  name.resize(keep);
  if (name.back() == '.') name.back() = '_';
  if (IsReservedWord(name)) name += "_";
  std::string candidate = name;
  for (int k = 1; !taken.insert(ToLowerAscii(candidate)).second; ++k) {
    candidate = name + "_" + std::to_string(k);
  }
  return candidate;
}

}  // namespace

namespace reading {

DatasetResult ReadCsvDataset(data::CsvText& text, const std::string& name,
                             const LoadOptions& options) {
  // The header first: it names the variables, and so the columns a reader wants.
  std::vector<std::string> headers;
  std::string error;
  const char separator = options.separator;
  if (!data::ReadCsvHeader(text, &headers, &error, separator)) return Fail(name, error);
  DatasetResult result;
  const std::size_t columns = headers.size();
  // Headers that are valid names keep them; the others are renamed after them, in order.
  std::unordered_set<std::string> taken;
  std::vector<bool> valid(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    const std::string& header = headers[c];
    valid[c] = VariableNameProblem(header) == nullptr && taken.insert(ToLowerAscii(header)).second;
  }
  data::CsvOptions read;
  read.separator = separator;
  read.keepCases = options.keepCases;
  read.kinds = options.kinds;
  read.dates = options.dates;
  for (std::size_t c = 0; c < columns; ++c) {
    const std::string& header = headers[c];
    DictionaryVariable v;
    if (valid[c]) {
      v.name = header;
    } else {
      v.name = DeriveName(header, taken);
      v.label = header;
      result.dataset.columns.emplace_back(v.name, header);
      result.notes.push_back(name + ": column " + std::to_string(c + 1) + " " + ShownText(header) +
                             " is named " + v.name);
    }
    read.wanted.push_back(Wanted(options, v.name));
    result.dataset.variables.push_back(std::move(v));
  }
  if (!CheckNames(result.dataset, &error)) return Fail(name, "line 1: " + error);
  // One pass gives both the cases and what each column holds, from which the types come.
  data::CsvRead cases = data::ReadCsv(text, read);
  if (!cases.ok) return Fail(name, cases.error);
  std::size_t kept = 0;  // the store holds the columns read, in order
  for (std::size_t c = 0; c < columns; ++c) {
    const data::CsvColumn& col = cases.columns[c];
    DictionaryVariable& v = result.dataset.variables[c];
    const bool declaredText =
        c < read.kinds.size() && read.kinds[c] == data::Column::Kind::kCategorical;
    if (col.temporal != data::Temporal::kNone) {
      v.type = kVarScale;
      v.format = FormatOf(col.temporal, col.decimals);
    } else if (col.numeric && !declaredText) {
      v.type = kVarScale;
      v.format = VarFormat{8, VarFormat::kNumeric, static_cast<std::uint8_t>(col.decimals)};
    } else {
      v.type = kVarCategorical;
      v.format = VarFormat{static_cast<std::uint16_t>(std::min<std::size_t>(col.width, 32767)),
                           VarFormat::kString, 0};
    }
    if (read.wanted[c]) cases.store.MutableColumns()[kept++].name = v.name;
  }
  for (const std::string& note : cases.notes) result.notes.push_back(name + ": " + note);
  result.dataset.cases = std::make_unique<data::CaseStore>(std::move(cases.store));
  LabelColumns(result.dataset);
  result.ok = true;
  return result;
}

}  // namespace reading

DatasetResult ParseCsvDataset(std::string_view text, const std::string& name,
                              const LoadOptions& options) {
  data::CsvTextView view(text);
  DatasetResult result = ReadCsvDataset(view, name, options);
  if (result.ok && options.stamp) result.dataset.stamp = Stamp(text);
  return result;
}

}  // namespace kestgagv::sources
