#include "sources/dataset.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "data/csv_reader.h"
#include "data/numbers.h"
#include "host/syntax.h"
#include "host/text.h"
#include "model/table.h"
#include "platform/files.h"

namespace kestgagv::sources {

namespace {

// Kept below 10^15 so that it reads back as a whole number everywhere.
std::string StampOf(std::uint64_t hash) {
  return std::to_string(hash % 1000000000000000ull);
}

std::string Stamp(std::string_view content) {
  return StampOf(Fnv1a(content));
}

// The formats a dictionary names, by prefix: the longer first where one begins another.
struct FormatName {
  const char* prefix;
  std::uint8_t code;
  long leastWidth;
  bool decimals;
};
constexpr FormatName kFormatNames[] = {
    {"DATETIME", VarFormat::kDateTime, 16, true}, {"DATE", VarFormat::kDate, 10, false},
    {"TIME", VarFormat::kTime, 5, true},          {"PCT", VarFormat::kPercent, 1, true},
    {"F", VarFormat::kNumeric, 1, true},          {"A", VarFormat::kString, 1, false},
};

// "F8.2", "PCT8.2", "A12", "DATE10", "DATETIME19", "TIME8".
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

// The format a column of dates is shown in.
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

DatasetResult Fail(const std::string& name, const std::string& what) {
  DatasetResult r;
  r.error = name + ": " + what;
  return r;
}

bool Wanted(const LoadOptions& options, const std::string& name) {
  if (options.columns == nullptr) return true;
  for (const std::string& c : *options.columns) {
    if (EqualsNoCase(c, name)) return true;
  }
  return false;
}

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

}  // namespace

namespace {

// Reads a dataset dictionary as the parser goes, without building a document: a wide file
// holds a hundred thousand small objects, and a document would allocate a map for each.
// Faults of content are kept in the order a reader meets them and reported once the text has
// parsed, so that a file that is no JSON at all is reported as such.
class DatasetSax : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit DatasetSax(Dataset& d) : d_(d) {}

  // The first fault of content, or empty.
  std::string Fault() const {
    if (!structureOk_ || !sawVariables_) return "expected an object with a \"variables\" list";
    if (!variableFault_.empty()) return variableFault_;
    if (!namesOk_) return "\"weight\" and \"filter\" name a variable";
    if (!casesOk_) return "\"cases\" names a CSV file";
    if (!reservedOk_) return "\"reserved\" is a list of names";
    return {};
  }
  std::size_t errorByte = 0;

  bool null() override { return Scalar(nullptr); }
  bool boolean(bool) override { return Scalar(nullptr); }
  bool number_integer(number_integer_t) override { return Scalar(nullptr); }
  bool number_unsigned(number_unsigned_t) override { return Scalar(nullptr); }
  bool number_float(number_float_t, const string_t&) override { return Scalar(nullptr); }
  bool binary(binary_t&) override { return Scalar(nullptr); }
  bool string(string_t& value) override { return Scalar(&value); }

  bool start_object(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_array() override { return Close(); }

  bool key(string_t& key) override {
    const Context c = stack_.back();
    if (c == Context::kRoot) {
      slot_ = key == "variables"  ? Slot::kVariables
              : key == "weight"   ? Slot::kWeight
              : key == "filter"   ? Slot::kFilter
              : key == "reserved" ? Slot::kReserved
              : key == "cases"    ? Slot::kCases
                                  : Slot::kSkip;
    } else if (c == Context::kVariable) {
      slot_ = key == "name"     ? Slot::kName
              : key == "label"  ? Slot::kLabel
              : key == "level"  ? Slot::kLevel
              : key == "format" ? Slot::kFormat
              : key == "values" ? Slot::kValues
              : key == "order"  ? Slot::kOrder
                                : Slot::kSkip;
    } else if (c == Context::kValues) {
      valueKey_ = std::move(key);
      slot_ = Slot::kValueLabel;
    } else {
      slot_ = Slot::kSkip;
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    errorByte = position;
    return false;
  }

 private:
  enum class Context { kRoot, kVariables, kVariable, kReserved, kValues, kSkip };
  enum class Slot {
    kTop,
    kVariables,
    kWeight,
    kFilter,
    kReserved,
    kItem,
    kReservedItem,
    kName,
    kLabel,
    kLevel,
    kFormat,
    kCases,
    kValues,
    kValueLabel,
    kOrder,
    kSkip
  };

  // What one variable's object held; judged when it closes, in the order of its checks.
  struct Pending {
    bool hasName = false, nameIsText = false;
    bool hasLabel = false, labelIsText = false;
    bool hasLevel = false, levelIsText = false;
    bool hasFormat = false, formatIsText = false;
    bool hasOrder = false, orderIsText = false;
    bool valuesOk = true;
    std::string level, format, order;
    std::vector<std::pair<std::string, std::string>> values;
    DictionaryVariable var;
  };

  // The slot a value inside the current container fills, for arrays (objects set it by key).
  Slot ItemSlot() const {
    switch (stack_.back()) {
      case Context::kVariables:
        return Slot::kItem;
      case Context::kReserved:
        return Slot::kReservedItem;
      default:
        return Slot::kSkip;
    }
  }

  Slot TakeSlot() {
    if (stack_.empty()) return Slot::kTop;
    const Context c = stack_.back();
    if (c == Context::kRoot || c == Context::kVariable || c == Context::kValues) return slot_;
    return ItemSlot();
  }

  // `text` is null for a value that is no text.
  bool Scalar(std::string* text) {
    switch (TakeSlot()) {
      case Slot::kTop:
        structureOk_ = false;
        break;
      case Slot::kVariables:
        sawVariables_ = false;  // not a list
        break;
      case Slot::kWeight:
      case Slot::kFilter: {
        std::string& into = slot_ == Slot::kWeight ? d_.weight : d_.filter;
        if (text != nullptr) {
          into = std::move(*text);
        } else {
          namesOk_ = false;
        }
        break;
      }
      case Slot::kReserved:
        reservedOk_ = false;
        break;
      case Slot::kReservedItem:
        if (text != nullptr) {
          d_.reserved.push_back(std::move(*text));
        } else {
          reservedOk_ = false;
        }
        break;
      case Slot::kItem:
        VariableFault(++count_, "needs a \"name\"");
        break;
      case Slot::kName:
        pending_.hasName = true;
        pending_.nameIsText = text != nullptr;
        if (text != nullptr) pending_.var.name = std::move(*text);
        break;
      case Slot::kLabel:
        pending_.hasLabel = true;
        pending_.labelIsText = text != nullptr;
        if (text != nullptr) pending_.var.label = std::move(*text);
        break;
      case Slot::kLevel:
        pending_.hasLevel = true;
        pending_.levelIsText = text != nullptr;
        if (text != nullptr) pending_.level = std::move(*text);
        break;
      case Slot::kFormat:
        pending_.hasFormat = true;
        pending_.formatIsText = text != nullptr;
        if (text != nullptr) pending_.format = std::move(*text);
        break;
      case Slot::kOrder:
        pending_.hasOrder = true;
        pending_.orderIsText = text != nullptr;
        if (text != nullptr) pending_.order = std::move(*text);
        break;
      case Slot::kCases:
        if (text != nullptr) {
          d_.casesPath = std::move(*text);
        } else {
          casesOk_ = false;
        }
        break;
      case Slot::kValues:
        pending_.valuesOk = false;
        break;
      case Slot::kValueLabel:
        if (text != nullptr) {
          pending_.values.emplace_back(std::move(valueKey_), std::move(*text));
        } else {
          pending_.valuesOk = false;
        }
        break;
      case Slot::kSkip:
        break;
    }
    return true;
  }

  bool Open(bool object) {
    Context next = Context::kSkip;
    switch (TakeSlot()) {
      case Slot::kTop:
        if (object) {
          next = Context::kRoot;
        } else {
          structureOk_ = false;
        }
        break;
      case Slot::kVariables:
        if (!object) {
          next = Context::kVariables;
          sawVariables_ = true;
          d_.variables.clear();  // a repeated key counts with its last value
          d_.valueLabels.clear();
          d_.dateOrders.clear();
          count_ = 0;
          variableFault_.clear();
        } else {
          sawVariables_ = false;
        }
        break;
      case Slot::kWeight:
      case Slot::kFilter:
        namesOk_ = false;
        break;
      case Slot::kReserved:
        if (!object) {
          next = Context::kReserved;
          d_.reserved.clear();
          reservedOk_ = true;
        } else {
          reservedOk_ = false;
        }
        break;
      case Slot::kReservedItem:
        reservedOk_ = false;
        break;
      case Slot::kItem:
        if (object) {
          next = Context::kVariable;
          pending_ = Pending{};
        } else {
          VariableFault(++count_, "needs a \"name\"");
        }
        break;
      case Slot::kName:
        pending_.hasName = true;
        pending_.nameIsText = false;
        break;
      case Slot::kLabel:
        pending_.hasLabel = true;
        pending_.labelIsText = false;
        break;
      case Slot::kLevel:
        pending_.hasLevel = true;
        pending_.levelIsText = false;
        break;
      case Slot::kFormat:
        pending_.hasFormat = true;
        pending_.formatIsText = false;
        break;
      case Slot::kOrder:
        pending_.hasOrder = true;
        pending_.orderIsText = false;
        break;
      case Slot::kCases:
        casesOk_ = false;
        break;
      case Slot::kValues:
        if (object) {
          next = Context::kValues;
        } else {
          pending_.valuesOk = false;
        }
        break;
      case Slot::kValueLabel:
        pending_.valuesOk = false;
        break;
      case Slot::kSkip:
        break;
    }
    stack_.push_back(next);
    slot_ = Slot::kSkip;
    return true;
  }

  bool Close() {
    const Context closed = stack_.back();
    stack_.pop_back();
    if (closed == Context::kVariable) FinishVariable();
    return true;
  }

  void FinishVariable() {
    const std::size_t n = ++count_;
    Pending& p = pending_;
    if (!p.hasName || !p.nameIsText) return VariableFault(n, "needs a \"name\"");
    if (p.hasLabel && !p.labelIsText) return VariableFault(n, "\"label\" must be a text");
    DictionaryVariable& var = p.var;
    if (!p.hasLevel || p.level == "scale") {
      if (p.hasLevel && !p.levelIsText) return VariableFault(n, "\"level\" must be a text");
      var.type = kVarScale;
    } else if (!p.levelIsText) {
      return VariableFault(n, "\"level\" must be a text");
    } else if (p.level == "categorical") {
      var.type = kVarCategorical;
    } else {
      return VariableFault(n, "\"level\" is \"scale\" or \"categorical\"");
    }
    var.format = var.type == kVarScale ? VarFormat{8, VarFormat::kNumeric, 2}
                                       : VarFormat{8, VarFormat::kNumeric, 0};
    if (p.hasFormat && (!p.formatIsText || !ParseFormat(p.format, &var.format))) {
      return VariableFault(n, "\"format\" is Fw.d, PCTw.d, Aw, DATEw, DATETIMEw.d or TIMEw.d");
    }
    const data::Temporal temporal = TemporalOf(var.format);
    if (temporal != data::Temporal::kNone && var.type != kVarScale) {
      return VariableFault(n, "a date, date-time or time format is a scale variable's");
    }
    if (p.hasOrder) {
      if (!p.orderIsText || (p.order != "MDY" && p.order != "DMY")) {
        return VariableFault(n, "\"order\" is \"MDY\" or \"DMY\"");
      }
      if (temporal != data::Temporal::kDate && temporal != data::Temporal::kDateTime) {
        return VariableFault(n, "\"order\" belongs to a DATE or DATETIME format");
      }
      d_.dateOrders.emplace_back(
          var.name, p.order == "MDY" ? data::DayOrder::kMonthFirst : data::DayOrder::kDayFirst);
    }
    if (!p.valuesOk) return VariableFault(n, "\"values\" maps values to their labels");
    if (!variableFault_.empty()) return;
    if (!p.values.empty()) d_.valueLabels.emplace_back(var.name, std::move(p.values));
    d_.variables.push_back(std::move(var));
  }

  void VariableFault(std::size_t n, const char* what) {
    if (variableFault_.empty()) variableFault_ = "variable " + std::to_string(n) + ": " + what;
  }

  Dataset& d_;
  std::vector<Context> stack_;
  Slot slot_ = Slot::kTop;
  Pending pending_;
  std::size_t count_ = 0;
  bool structureOk_ = true, sawVariables_ = false, namesOk_ = true, reservedOk_ = true;
  bool casesOk_ = true;
  std::string valueKey_;
  std::string variableFault_;
};

}  // namespace

namespace {
bool AttachCases(const std::string& jsonPath, Dataset& d, const LoadOptions& options,
                 std::string* error);
}  // namespace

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

DatasetResult ParseJsonDataset(std::string_view text, const std::string& name,
                               const LoadOptions& options) {
  DatasetResult result;
  Dataset& d = result.dataset;
  DatasetSax sax(d);
  try {
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &sax)) {
      const std::size_t byte = sax.errorByte;
      return Fail(name, "line " + LineOf(text, byte > 0 ? byte - 1 : 0) + ": not valid JSON");
    }
  } catch (const nlohmann::json::exception& e) {
    // A number out of range and its kin: the reader reports them, it never throws past here.
    return Fail(name, std::string("not a dataset (") + e.what() + ")");
  }
  if (std::string fault = sax.Fault(); !fault.empty()) return Fail(name, fault);
  std::string error;
  if (!CheckNames(d, &error)) return Fail(name, error);
  d.stamp = Stamp(text);
  if (!d.casesPath.empty() && !AttachCases(name, d, options, &error)) {
    result.error = error;
    return result;
  }
  LabelColumns(d);
  result.ok = true;
  return result;
}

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

namespace {

// A CSV text's dataset; the content's stamp is the caller's, who knows how the text was read.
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

}  // namespace

DatasetResult ParseCsvDataset(std::string_view text, const std::string& name,
                              const LoadOptions& options) {
  data::CsvTextView view(text);
  DatasetResult result = ReadCsvDataset(view, name, options);
  if (result.ok && options.stamp) result.dataset.stamp = Stamp(text);
  return result;
}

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

namespace {

// A file read a stretch at a time into one buffer, which keeps the bytes a stretch leaves for
// the next; each byte is hashed once as it first comes, for the content's stamp. A pipe, which
// cannot be read twice, is read whole at opening.
class FileStretches : public data::CsvText {
 public:
  explicit FileStretches(bool hash) : hash_(hash) {}
  FileStretches(const FileStretches&) = delete;
  FileStretches& operator=(const FileStretches&) = delete;
  ~FileStretches() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
      size_ = static_cast<std::size_t>(st.st_size);
      ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
      return true;
    }
    piped_ = true;
    std::string error;
    for (std::size_t want = std::size_t{1} << 20;; want *= 2) {
      if (!Fill(want, &error)) return false;
      if (held_ < want) break;
    }
    ::close(fd_);
    fd_ = -1;
    size_ = held_;
    return true;
  }
  bool Read(std::size_t offset, std::size_t want, std::string_view* bytes,
            std::string* error) override {
    if (piped_) {
      // Held whole: a reading that starts again finds every byte still there.
      *bytes = std::string_view(buffer_.data(), held_).substr(std::min(offset, held_));
      return true;
    }
    if (offset >= start_ && offset <= start_ + held_) {
      const std::size_t keep = start_ + held_ - offset;
      if (keep > 0 && offset > start_) {
        std::memmove(buffer_.data(), buffer_.data() + (offset - start_), keep);
      }
      held_ = keep;
    } else {
      held_ = 0;
    }
    start_ = offset;
    if (!Fill(want, error)) return false;
    *bytes = std::string_view(buffer_.data(), held_);
    return true;
  }
  std::size_t Size() const override { return size_; }
  // The stamp of every byte read, as Stamp() gives it of the whole text.
  std::string Stamp() const { return StampOf(state_); }

 private:
  // Reads on until the buffer holds `want` bytes from `start_`, or the file ends.
  bool Fill(std::size_t want, std::string* error) {
    if (buffer_.size() < want) buffer_.resize(want);
    while (held_ < want) {
      const ssize_t n = piped_ ? ::read(fd_, buffer_.data() + held_, want - held_)
                               : ::pread(fd_, buffer_.data() + held_, want - held_,
                                         static_cast<off_t>(start_ + held_));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
      }
      if (n == 0) break;
      const std::size_t at = start_ + held_, got = static_cast<std::size_t>(n);
      if (hash_ && at <= hashed_ && at + got > hashed_) {
        state_ = Fnv1a(
            std::string_view(buffer_.data() + held_ + (hashed_ - at), at + got - hashed_), state_);
        hashed_ = at + got;
      }
      held_ += got;
    }
    return true;
  }

  bool hash_ = false;
  bool piped_ = false;
  int fd_ = -1;
  std::size_t size_ = 0;
  std::vector<char> buffer_;
  std::size_t start_ = 0, held_ = 0;  // the buffer holds the bytes from `start_` on
  std::size_t hashed_ = 0;
  std::uint64_t state_ = Fnv1a({});
};

// A file's bytes: mapped where the file is a regular one (cases run to hundreds of megabytes,
// and a copy would double the memory), else read whole (a pipe).
class FileText {
 public:
  bool Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                       MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (p != MAP_FAILED) {
        ::madvise(p, static_cast<std::size_t>(st.st_size), MADV_SEQUENTIAL);
        map_ = p;
        size_ = static_cast<std::size_t>(st.st_size);
        ::close(fd);
        return true;
      }
    }
    char buf[65536];
    bool ok = true;
    while (true) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      copy_.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
  }
  ~FileText() {
    if (map_ != nullptr) ::munmap(map_, size_);
  }
  std::string_view Text() const {
    return map_ != nullptr ? std::string_view(static_cast<const char*>(map_), size_)
                           : std::string_view(copy_);
  }

 private:
  void* map_ = nullptr;
  std::size_t size_ = 0;
  std::string copy_;
};

// The value labels of a variable put on its column: a level and a labelled value match as
// numbers where both are numbers ("1" and "1.0"), else as texts.
void ApplyValueLabels(const std::vector<std::pair<std::string, std::string>>& labels,
                      data::Column& column) {
  for (const auto& [value, label] : labels) {
    double v = 0;
    const bool number = data::ParseNumber(value, &v);
    if (column.IsScale()) {
      if (number) column.scaleLabels.emplace_back(v, label);
      continue;
    }
    for (std::size_t l = 0; l < column.levels.size(); ++l) {
      double lv = 0;
      const bool same =
          number && data::ParseNumber(column.levels[l], &lv) ? lv == v : column.levels[l] == value;
      if (same) column.labels[l] = label;
    }
  }
}

// The cases a JSON dictionary names, read with the kinds its variables declare.
bool AttachCases(const std::string& jsonPath, Dataset& d, const LoadOptions& options,
                 std::string* error) {
  std::filesystem::path path(d.casesPath);
  if (path.is_relative()) path = std::filesystem::path(jsonPath).parent_path() / path;
  const std::string file = path.string();
  FileStretches text(options.stamp);
  if (!text.Open(file)) {
    *error = jsonPath + ": \"cases\": " + file + ": cannot be read";
    return false;
  }
  // The header alone first, to give each column the kind its variable declares.
  data::CsvOptions read;
  read.keepCases = options.keepCases;
  {
    std::vector<std::string> header;
    std::string fault;
    if (!data::ReadCsvHeader(text, &header, &fault)) {
      *error = file + ": " + fault;
      return false;
    }
    std::unordered_set<std::string> headers;
    std::unordered_map<std::string, const DictionaryVariable*> byName;
    for (const DictionaryVariable& v : d.variables) byName[ToLowerAscii(v.name)] = &v;
    for (const std::string& h : header) {
      headers.insert(ToLowerAscii(h));
      const auto found = byName.find(ToLowerAscii(h));
      const DictionaryVariable* var = found == byName.end() ? nullptr : found->second;
      if (var == nullptr) {
        *error = file + ": column " + ShownText(h) + " is no variable of " + jsonPath;
        return false;
      }
      read.kinds.push_back(var->type == kVarCategorical ? data::Column::Kind::kCategorical
                                                        : data::Column::Kind::kScale);
      data::DateRule dates;
      dates.declared = TemporalOf(var->format);
      for (const auto& [name, order] : d.dateOrders) {
        if (EqualsNoCase(name, var->name)) dates.order = order;
      }
      read.dates.push_back(dates);
      read.wanted.push_back(Wanted(options, var->name) || EqualsNoCase(var->name, d.weight) ||
                            EqualsNoCase(var->name, d.filter));
    }
    for (const DictionaryVariable& v : d.variables) {
      if (!headers.count(ToLowerAscii(v.name))) {
        *error = jsonPath + ": variable \"" + v.name + "\" is no column of " + file;
        return false;
      }
    }
  }
  data::CsvRead cases = data::ReadCsv(text, read);
  if (!cases.ok) {
    *error = file + ": " + cases.error;
    return false;
  }
  std::unordered_map<std::string, const DictionaryVariable*> byName;
  for (const DictionaryVariable& v : d.variables) byName[ToLowerAscii(v.name)] = &v;
  for (data::Column& column : cases.store.MutableColumns()) {
    column.name = byName.at(ToLowerAscii(column.name))->name;
    for (const auto& [var, labels] : d.valueLabels) {
      if (EqualsNoCase(var, column.name)) ApplyValueLabels(labels, column);
    }
  }
  cases.store.weight = d.weight;
  cases.store.filter = d.filter;
  if (!d.weight.empty()) {
    const data::Column* w = cases.store.Find(d.weight);
    if (w != nullptr && !w->IsScale()) {
      *error = jsonPath + ": the weight \"" + d.weight + "\" is not numeric";
      return false;
    }
  }
  d.cases = std::make_unique<data::CaseStore>(std::move(cases.store));
  if (options.stamp) d.stamp = Stamp(d.stamp + text.Stamp());
  return true;
}

}  // namespace

// Records a line: the first line is a whole object without a dictionary's "variables".
bool IsRecordLines(std::string_view text) {
  const std::size_t end = text.find('\n');
  const auto first = nlohmann::json::parse(text.substr(0, end), nullptr, false);
  return !first.is_discarded() && first.is_object() && !first.contains("variables");
}

DatasetResult LoadDataset(const std::string& path, const LoadOptions& options) {
  auto endsWith = [&](const char* ext) {
    const std::string e(ext);
    return path.size() >= e.size() && EqualsNoCase(path.substr(path.size() - e.size()), e);
  };
  LoadOptions csv = options;
  if (endsWith(".tsv")) csv.separator = '\t';
  if (endsWith(".csv") || endsWith(".tsv")) {
    FileStretches text(options.stamp);
    if (!text.Open(path)) return Fail(path, "cannot be read");
    DatasetResult result = ReadCsvDataset(text, path, csv);
    if (result.ok && options.stamp) result.dataset.stamp = text.Stamp();
    return result;
  }
  FileText file;
  if (!file.Open(path)) return Fail(path, "cannot be read");
  const std::string_view text = file.Text();
  if (endsWith(".ndjson") || endsWith(".jsonl")) return ParseJsonRecords(text, path, true, options);
  if (endsWith(".json")) {
    // A list of records, or records a line, rather than a dictionary.
    const std::size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first != std::string_view::npos && text[first] == '[') {
      return ParseJsonRecords(text, path, false, options);
    }
    if (first != std::string_view::npos && text[first] == '{' &&
        IsRecordLines(text.substr(first))) {
      return ParseJsonRecords(text, path, true, options);
    }
    return ParseJsonDataset(text, path, options);
  }
  return Fail(path, "a dataset is a .json, .csv or tab-separated .tsv file");
}

GeosetsResult ParseGeosets(const std::string& text, const std::string& name) {
  GeosetsResult result;
  auto fail = [&](const std::string& what) {
    result.error = name + ": " + what;
    return result;
  };
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    return fail("line " + LineOf(text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON");
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("not a geoset catalogue (") + e.what() + ")");
  }
  if (!doc.is_object() || !doc.contains("geosets") || !doc["geosets"].is_array()) {
    return fail("expected an object with a \"geosets\" list");
  }
  std::size_t n = 0;
  for (const auto& g : doc["geosets"]) {
    ++n;
    const std::string where = "geoset " + std::to_string(n) + ": ";
    if (!g.is_object() || !g.contains("name") || !g["name"].is_string() ||
        g["name"].get<std::string>().empty()) {
      return fail(where + "needs a \"name\"");
    }
    Geoset geoset{g["name"].get<std::string>(), {}};
    if (g.contains("layers")) {
      if (!g["layers"].is_array()) return fail(where + "\"layers\" is a list of names");
      for (const auto& layer : g["layers"]) {
        if (!layer.is_string()) return fail(where + "\"layers\" is a list of names");
        geoset.layers.push_back(layer.get<std::string>());
      }
    }
    // Drawing: "geography" maps layer names to {"file", "object", "key", "key2"}, files
    // relative to the catalogue; "projection" and "only" as the bundled catalogue has them.
    if (g.contains("geography")) {
      if (!g["geography"].is_object()) return fail(where + "\"geography\" maps layers to files");
      for (const auto& entry : g["geography"].items()) {
        // Named, not bound: a lambda below reads them.
        const std::string layer = entry.key();
        const nlohmann::json& spec = entry.value();
        auto text = [&](const char* key) -> std::optional<std::string> {
          if (!spec.is_object() || !spec.contains(key)) return std::string();
          if (!spec[key].is_string()) return std::nullopt;
          return spec[key].get<std::string>();
        };
        const auto file = text("file"), object = text("object"), key = text("key"),
                   key2 = text("key2"), keys = text("keys");
        if (!file || !object || !key || !key2 || !keys || file->empty() || object->empty() ||
            key->empty()) {
          return fail(where + "layer \"" + layer +
                      "\": geography needs \"file\", \"object\" and \"key\" as texts");
        }
        if (!keys->empty() && *keys != "countries" && *keys != "states" && *keys != "counties") {
          return fail(where + "layer \"" + layer +
                      "\": \"keys\" is \"countries\", \"states\" or \"counties\"");
        }
        const std::filesystem::path path(*file);
        const std::string resolved =
            path.is_absolute() ? *file
                               : (std::filesystem::path(name).parent_path() / path).string();
        geoset.geography.push_back({layer, resolved, *object, *key, *key2, *keys});
      }
    }
    if (g.contains("projection")) {
      if (!g["projection"].is_string()) return fail(where + "\"projection\" is a text");
      geoset.projection = g["projection"].get<std::string>();
    }
    if (g.contains("extent")) {
      const auto& e = g["extent"];
      if (!e.is_array() || e.size() != 4 ||
          !std::all_of(e.begin(), e.end(), [](const nlohmann::json& v) { return v.is_number(); })) {
        return fail(where + "\"extent\" is [west, south, east, north]");
      }
      for (const auto& v : e) geoset.extent.push_back(v.get<double>());
    }
    if (g.contains("outside")) {
      if (!g["outside"].is_array()) return fail(where + "\"outside\" is a list of id prefixes");
      for (const auto& o : g["outside"]) {
        if (!o.is_string()) return fail(where + "\"outside\" is a list of id prefixes");
        geoset.outside.push_back(o.get<std::string>());
      }
    }
    if (g.contains("only")) {
      if (!g["only"].is_array()) return fail(where + "\"only\" is a list of names");
      for (const auto& o : g["only"]) {
        if (!o.is_string()) return fail(where + "\"only\" is a list of names");
        geoset.only.push_back(o.get<std::string>());
      }
    }
    result.catalogue.push_back(std::move(geoset));
  }
  result.ok = true;
  return result;
}

GeosetsResult LoadGeosets(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    GeosetsResult r;
    r.error = path + ": cannot be read";
    return r;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  return ParseGeosets(buf.str(), path);
}

GeosetCatalogue DefaultGeosets() {
  // The geography of npm's world-atlas and us-atlas, installed beside the program's charting
  // libraries; Europe is the European countries of the world file. The world at 1:50 million
  // holds the small states (Malta, Singapore, Andorra) that people's data name.
  const std::string countries = "world-atlas/countries-50m.json";
  const std::string states = "us-atlas/states-10m.json";
  const std::string counties = "us-atlas/counties-10m.json";
  GeosetCatalogue catalogue = {
      {"World",
       {"Default", "Countries", "Capitals"},
       {{"Default", countries, "countries", "name", "id", "countries"},
        {"Countries", countries, "countries", "name", "id", "countries"}},
       "equalEarth",
       {},
       {},
       {}},
      {"Europe",
       {"Default", "Nations", "Rivers"},
       {{"Default", countries, "countries", "name", "id", "countries"},
        {"Nations", countries, "countries", "name", "id", "countries"}},
       "conicConformal",
       {"Albania",    "Andorra",  "Austria",        "Belarus",     "Belgium",    "Bosnia and Herz.",
        "Bulgaria",   "Croatia",  "Cyprus",         "Czechia",     "Denmark",    "Estonia",
        "Faeroe Is.", "Finland",  "France",         "Germany",     "Greece",     "Guernsey",
        "Hungary",    "Iceland",  "Ireland",        "Isle of Man", "Italy",      "Jersey",
        "Kosovo",     "Latvia",   "Liechtenstein",  "Lithuania",   "Luxembourg", "Macedonia",
        "Malta",      "Moldova",  "Monaco",         "Montenegro",  "N. Cyprus",  "Netherlands",
        "Norway",     "Poland",   "Portugal",       "Romania",     "Russia",     "San Marino",
        "Serbia",     "Slovakia", "Slovenia",       "Spain",       "Sweden",     "Switzerland",
        "Turkey",     "Ukraine",  "United Kingdom", "Vatican",     "Aland"},
       {},
       {-25, 34, 45, 71}},
      // Albers USA draws the states, Alaska and Hawaii; the other territories lie beyond it.
      {"United States",
       {"Default", "States", "Counties"},
       {{"Default", states, "states", "name", "id", "states"},
        {"States", states, "states", "name", "id", "states"},
        {"Counties", counties, "counties", "name", "id", "counties"}},
       "albersUsa",
       {},
       {"60", "66", "69", "72", "78"},
       {}},
      {"China", {"Default", "Provinces", "Cities"}, {}, "", {}, {}, {}},
  };
  for (Geoset& g : catalogue) {
    for (LayerGeography& layer : g.geography) layer.file = AtlasDirectory() + "/" + layer.file;
  }
  return catalogue;
}

std::string AtlasDirectory() {
  const char* env = std::getenv("KESTGAGV_ATLAS_DIR");
  return env != nullptr && *env != '\0' ? env : KESTGAGV_ATLAS_DIR;
}

render::PointTable LoadPoints(const std::string& path) {
  render::PointTable table;
  // A name a command gives: a regular file of a bounded size, where the host lets it be read.
  constexpr std::size_t kMaxPointTable = std::size_t{64} << 20;
  std::string text;
  if (!ui::ReadNamedFile(path, kMaxPointTable, &text, &table.why)) return table;
  data::CsvOptions options;
  options.kinds = {data::Column::Kind::kCategorical, data::Column::Kind::kScale,
                   data::Column::Kind::kScale};
  options.wanted = {true, true, true};
  data::CsvRead read = data::ReadCsv(text, options);
  if (!read.ok) {
    table.why = read.error;
    return table;
  }
  if (read.columns.size() < 3) {
    table.why = "it needs three columns: key, longitude, latitude";
    return table;
  }
  const data::CaseStore& store = read.store;
  const data::Categories keys = data::AsCategories(*store.Find(read.columns[0].header));
  const data::Numbers lon = data::AsNumbers(*store.Find(read.columns[1].header));
  const data::Numbers lat = data::AsNumbers(*store.Find(read.columns[2].header));
  for (std::size_t i = 0; i < store.Rows(); ++i) {
    const std::uint32_t k = keys.Codes()[i];
    const double x = lon.Values()[i], y = lat.Values()[i];
    if (k == data::kMissingCode || std::isnan(x) || std::isnan(y)) continue;
    table.points.push_back({keys.levels[k], {x, y}});
  }
  return table;
}

const render::KeyTables* BundledKeyTables(std::string* error) {
  // Read once for every map of the process: a few hundred KB of codes and names.
  static const std::pair<std::unique_ptr<render::KeyTables>, std::string> tables = [] {
    auto read = [](const std::string& file, std::string* text) {
      FileText f;
      if (!f.Open(AtlasDirectory() + "/" + file)) return false;
      *text = std::string(f.Text());
      return true;
    };
    std::string codes, names, states, why;
    const char* files[] = {"i18n-iso-countries/codes.json", "i18n-iso-countries/langs/en.json",
                           "us-state-codes/states.json"};
    std::string* into[] = {&codes, &names, &states};
    for (int i = 0; i < 3; ++i) {
      if (!read(files[i], into[i])) {
        return std::pair(std::unique_ptr<render::KeyTables>(),
                         AtlasDirectory() + "/" + files[i] + ": cannot be read");
      }
    }
    static const char kAliases[] =
#include "key_aliases.inc"
        ;
    auto t = std::make_unique<render::KeyTables>();
    if (!render::ReadKeyTables(codes, names, states, kAliases, t.get(), &why)) t.reset();
    return std::pair(std::move(t), why);
  }();
  if (tables.first == nullptr) *error = tables.second;
  return tables.first.get();
}

GeographyResult LoadGeography(const GeosetCatalogue& catalogue, const std::string& geoset,
                              const std::string& layer) {
  GeographyResult r;
  const auto g = std::find_if(catalogue.begin(), catalogue.end(),
                              [&](const Geoset& x) { return EqualsNoCase(x.name, geoset); });
  if (g == catalogue.end()) {
    r.error = "the catalogue has no geoset \"" + geoset + "\"";
    return r;
  }
  if (g->geography.empty()) {
    r.error = "geoset \"" + g->name + "\" has no geography to draw";
    return r;
  }
  const LayerGeography* found = g->Geography(layer);
  if (found == nullptr) {
    r.error = "layer \"" + layer + "\" of geoset \"" + g->name + "\" has no geography to draw";
    return r;
  }
  FileText file;
  if (!file.Open(found->file)) {
    r.error = found->file + ": cannot be read";
    return r;
  }
  r.geography.topology = nlohmann::json::parse(file.Text(), nullptr, false);
  r.geography.layer = *found;
  r.geography.projection = g->projection;
  r.geography.only = g->only;
  r.geography.outside = g->outside;
  if (!found->keys.empty()) {
    r.geography.tables = BundledKeyTables(&r.error);
    if (r.geography.tables == nullptr) return r;
  }
  r.geography.extent = g->extent;
  std::string why;
  if (r.geography.topology.is_discarded()) {
    why = "not valid JSON";
  } else {
    render::CheckGeography(r.geography, &why);
  }
  if (!why.empty()) {
    r.error = found->file + ": " + why;
    return r;
  }
  r.ok = true;
  return r;
}

bool FillDictionary(const Dataset& dataset, MemoryDictionary& dictionary) {
  if (!dictionary.Assign(dataset.variables)) return false;
  dictionary.SetWeight(dataset.weight);
  dictionary.SetFilter(dataset.filter);
  dictionary.SetReserved(dataset.reserved);
  return true;
}

}  // namespace kestgagv::sources
