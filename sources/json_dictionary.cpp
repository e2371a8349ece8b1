// JSON dataset dictionaries: variables, formats, value labels, weight and filter, read as the
// parser goes; the cases such a dictionary names.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/csv_reader.h"
#include "data/numbers.h"
#include "host/syntax.h"
#include "host/text.h"
#include "sources/dataset.h"
#include "sources/readers.h"

namespace kestgagv::sources {

using namespace reading;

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
    // Checked first because a root that is no object, or one without a list under "variables",
    // makes every per-variable fault meaningless; a "variables" key holding a scalar or an object
    // clears the flag too.
    if (!structureOk_ || !sawVariables_) return "expected an object with a \"variables\" list";
    // Only the first variable's fault is kept, as in "variable 3: \"label\" must be a text".
    if (!variableFault_.empty()) return variableFault_;
    if (!namesOk_) return "\"weight\" and \"filter\" name a variable";
    if (!casesOk_) return "\"cases\" names a CSV file";
    if (!reservedOk_) return "\"reserved\" is a list of names";
    return {};
  }
  // Set by parse_error to the parser's byte position; ParseJsonDataset turns it into a line
  // number.
  std::size_t errorByte = 0;

  // Every value that is not a string reaches Scalar with null, so a slot records that a value came
  // but was no text.
  bool null() override { return Scalar(nullptr); }
  bool boolean(bool) override { return Scalar(nullptr); }
  bool number_integer(number_integer_t) override { return Scalar(nullptr); }
  bool number_unsigned(number_unsigned_t) override { return Scalar(nullptr); }
  bool number_float(number_float_t, const string_t&) override { return Scalar(nullptr); }
  bool binary(binary_t&) override { return Scalar(nullptr); }
  bool string(string_t& value) override { return Scalar(&value); }

  // Objects and arrays share one path; the flag tells Open which kind came, since most slots
  // accept only one of the two.
  bool start_object(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_array() override { return Close(); }

  // Keys matter only in the three object contexts. In the root and in a variable, unknown keys map
  // to kSkip, so their values, however nested, are ignored. Inside "values" every key is a value
  // whose label follows, so it is held in valueKey_ until that label arrives.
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

  // Returning false stops the parse at once; sax_parse then returns false, and the position is
  // kept for the message.
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    errorByte = position;
    return false;
  }

 private:
  // The kind of each open container. kSkip marks one whose contents are ignored, and every
  // container opened inside a skipped one is skipped too, because TakeSlot yields kSkip there.
  enum class Context { kRoot, kVariables, kVariable, kReserved, kValues, kSkip };
  // Where the next value goes: kTop is the document itself, kItem an element of the variables
  // list, kReservedItem an element of the reserved list, and the rest are fields chosen by a key.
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
    // Each pair records whether the key appeared and whether its last value was a string, so
    // FinishVariable can tell a missing key from one of the wrong type.
    bool hasName = false, nameIsText = false;
    bool hasLabel = false, labelIsText = false;
    bool hasLevel = false, levelIsText = false;
    bool hasFormat = false, formatIsText = false;
    bool hasOrder = false, orderIsText = false;
    bool valuesOk = true;
    std::string level, format, order;
    std::vector<std::pair<std::string, std::string>> values;
    // Only name and label are filled as they arrive; type and format are set in FinishVariable.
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

  // The slot of the value about to be read: an empty stack means the document's top value, objects
  // use the slot their last key chose, and arrays derive the slot from what the array holds.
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
        // slot_ still holds kWeight or kFilter here, because TakeSlot returned it from the root
        // context.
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
        // A non-object element still takes a number, so later variables keep their positions in
        // messages: in [ {...}, 5 ] the 5 is reported as variable 2.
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
          // Pairs are kept in the order read, duplicates included.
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

  // Pushes one context for each container opened, matched by the pop in Close. A container in a
  // slot that wants a scalar sets that slot's fault and is then skipped whole.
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
          // Along with the lists, the numbering and the kept variable fault are reset, so messages
          // count from the start of the last list.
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
          // A later well-formed "reserved" list clears an earlier fault, as happens with
          // "variables".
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
          // Each variable starts from a fresh Pending, so nothing carries over from the previous
          // object.
          pending_ = Pending{};
        } else {
          VariableFault(++count_, "needs a \"name\"");
        }
        break;
      case Slot::kName:
        // An object or list given as a name counts as a name of the wrong type; this is reported
        // when the variable closes.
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
    // The new container's first value must take its slot from its own key or from ItemSlot, not
    // from the key that led to the container.
    slot_ = Slot::kSkip;
    return true;
  }

  bool Close() {
    const Context closed = stack_.back();
    stack_.pop_back();
    // A variable is judged only once its object has closed, because its keys may come in any
    // order.
    if (closed == Context::kVariable) FinishVariable();
    return true;
  }

  void FinishVariable() {
    // Counted here, not in Open, so a variable's number is its 1-based position among the list's
    // elements.
    const std::size_t n = ++count_;
    Pending& p = pending_;
    if (!p.hasName || !p.nameIsText) return VariableFault(n, "needs a \"name\"");
    if (p.hasLabel && !p.labelIsText) return VariableFault(n, "\"label\" must be a text");
    DictionaryVariable& var = p.var;
    // An absent level means scale. The inner check catches a repeated "level" key whose earlier
    // value was "scale" and whose later value is no text, since p.level keeps the last string.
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
    // Both defaults are numeric and differ only in the last field: 2 for scale, 0 for categorical.
    // A "format" key replaces the default.
    var.format = var.type == kVarScale ? VarFormat{8, VarFormat::kNumeric, 2}
                                       : VarFormat{8, VarFormat::kNumeric, 0};
    if (p.hasFormat && (!p.formatIsText || !ParseFormat(p.format, &var.format))) {
      return VariableFault(n, "\"format\" is Fw.d, PCTw.d, Aw, DATEw, DATETIMEw.d or TIMEw.d");
    }
    // Taken from the parsed format, so a categorical variable given a DATE format is refused.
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
    // Once a fault is kept, later variables are still counted and checked but no longer stored,
    // since the load fails with the first fault.
    if (!variableFault_.empty()) return;
    // Only variables with at least one label get an entry in valueLabels.
    if (!p.values.empty()) d_.valueLabels.emplace_back(var.name, std::move(p.values));
    d_.variables.push_back(std::move(var));
  }

  void VariableFault(std::size_t n, const char* what) {
    if (variableFault_.empty()) variableFault_ = "variable " + std::to_string(n) + ": " + what;
  }

  // Not owned; the Dataset must outlive the parse.
  Dataset& d_;
  std::vector<Context> stack_;
  // Set by key() and reset to kSkip by Open(); it is read only in object contexts.
  Slot slot_ = Slot::kTop;
  Pending pending_;
  // Elements of the current variables list seen so far, objects and non-objects alike.
  std::size_t count_ = 0;
  // sawVariables_ starts false, so a document without a "variables" key fails; the other flags
  // start true and are cleared by a bad value.
  bool structureOk_ = true, sawVariables_ = false, namesOk_ = true, reservedOk_ = true;
  bool casesOk_ = true;
  std::string valueKey_;
  std::string variableFault_;
};

// The cases a JSON dictionary names, below.
bool AttachCases(const std::string& jsonPath, Dataset& d, const LoadOptions& options,
                 std::string* error);

}  // namespace

// Parses, checks content, checks names and stamps the dictionary text, then reads the cases if a
// path was given. The stamp is taken first so that AttachCases can extend it.
DatasetResult ParseJsonDataset(std::string_view text, const std::string& name,
                               const LoadOptions& options) {
  DatasetResult result;
  Dataset& d = result.dataset;
  DatasetSax sax(d);
  try {
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &sax)) {
      const std::size_t byte = sax.errorByte;
      // The position counts the bytes read, so one is taken off to land on the last byte read; 0
      // is kept as is to avoid wrapping.
      return Fail(name, "line " + LineOf(text, byte > 0 ? byte - 1 : 0) + ": not valid JSON");
    }
  } catch (const nlohmann::json::exception& e) {
    // A number out of range and its kin: the reader reports them, it never throws past here.
    return Fail(name, std::string("not a dataset (") + e.what() + ")");
  }
  // Content faults are reported only after the text has parsed, so malformed JSON is reported
  // ahead of them.
  if (std::string fault = sax.Fault(); !fault.empty()) return Fail(name, fault);
  std::string error;
  if (!CheckNames(d, &error)) return Fail(name, error);
  d.stamp = Stamp(text);
  // `name` serves as the dictionary's path, and a relative cases path is resolved against its
  // directory. The error already names its files, so it goes into the result as it stands, not
  // through Fail.
  if (!d.casesPath.empty() && !AttachCases(name, d, options, &error)) {
    result.error = error;
    return result;
  }
  LabelColumns(d);
  result.ok = true;
  return result;
}

namespace {

// The value labels of a variable put on its column: a level and a labelled value match as
// numbers where both are numbers ("1" and "1.0"), else as texts.
void ApplyValueLabels(const std::vector<std::pair<std::string, std::string>>& labels,
                      data::Column& column) {
  // A scale column keeps only labels whose value is a number, stored as number and label; a text
  // value on a scale column is dropped.
  for (const auto& [value, label] : labels) {
    double v = 0;
    const bool number = data::ParseNumber(value, &v);
    if (column.IsScale()) {
      if (number) column.scaleLabels.emplace_back(v, label);
      continue;
    }
    // Every matching level gets the label, so levels "1" and "1.0" would both take the label of
    // "1". A later pair for the same value overwrites the earlier label.
    for (std::size_t l = 0; l < column.levels.size(); ++l) {
      double lv = 0;
      // If the labelled value is a number but the level is not, they are compared as texts.
      const bool same =
          number && data::ParseNumber(column.levels[l], &lv) ? lv == v : column.levels[l] == value;
      if (same) column.labels[l] = label;
    }
  }
}

// The cases a JSON dictionary names, read with the kinds its variables declare.
bool AttachCases(const std::string& jsonPath, Dataset& d, const LoadOptions& options,
                 std::string* error) {
  // A relative path is taken from the dictionary's directory: "c.csv" named by "/d/x.json" becomes
  // "/d/c.csv".
  std::filesystem::path path(d.casesPath);
  if (path.is_relative()) path = std::filesystem::path(jsonPath).parent_path() / path;
  const std::string file = path.string();
  // Hashes the bytes it reads only when a stamp is asked for.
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
    // Names match without regard to ASCII case, so header "AGE" finds variable "age".
    for (const DictionaryVariable& v : d.variables) byName[ToLowerAscii(v.name)] = &v;
    for (const std::string& h : header) {
      headers.insert(ToLowerAscii(h));
      const auto found = byName.find(ToLowerAscii(h));
      const DictionaryVariable* var = found == byName.end() ? nullptr : found->second;
      if (var == nullptr) {
        *error = file + ": column " + ShownText(h) + " is no variable of " + jsonPath;
        return false;
      }
      // kinds, dates and wanted are filled in header order, one entry per column.
      read.kinds.push_back(var->type == kVarCategorical ? data::Column::Kind::kCategorical
                                                        : data::Column::Kind::kScale);
      data::DateRule dates;
      dates.declared = TemporalOf(var->format);
      // If several orders name the variable, the last one wins.
      for (const auto& [name, order] : d.dateOrders) {
        if (EqualsNoCase(name, var->name)) dates.order = order;
      }
      read.dates.push_back(dates);
      // The weight and filter columns are read even when the options leave them out.
      read.wanted.push_back(Wanted(options, var->name) || EqualsNoCase(var->name, d.weight) ||
                            EqualsNoCase(var->name, d.filter));
    }
    // The reverse check: every variable needs a column, so header and dictionary match one to one,
    // up to case.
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
    // The column takes the dictionary's spelling of its name.
    column.name = byName.at(ToLowerAscii(column.name))->name;
    for (const auto& [var, labels] : d.valueLabels) {
      if (EqualsNoCase(var, column.name)) ApplyValueLabels(labels, column);
    }
  }
  cases.store.weight = d.weight;
  cases.store.filter = d.filter;
  if (!d.weight.empty()) {
    const data::Column* w = cases.store.Find(d.weight);
    // A weight that is not found here is passed over; a weight that is found must be scale.
    if (w != nullptr && !w->IsScale()) {
      *error = jsonPath + ": the weight \"" + d.weight + "\" is not numeric";
      return false;
    }
  }
  d.cases = std::make_unique<data::CaseStore>(std::move(cases.store));
  // The dictionary's stamp and the cases' stamp are joined and stamped again, so a change to
  // either file changes the result.
  if (options.stamp) d.stamp = Stamp(d.stamp + text.Stamp());
  return true;
}

}  // namespace

}  // namespace kestgagv::sources
