#include "host/registry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/services.h"
#include "host/text.h"

namespace kestgagv {

// [SECTION] Store

std::string SettingsStore::NormalizeKey(std::string_view path) {
  std::string out;
  std::size_t pos = 0;
  bool first = true;
  while (pos <= path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    if (!part.empty() && !(first && EqualsNoCase(part, "kestwin"))) {
      if (!out.empty()) out += '\\';
      out += part;
    }
    if (!part.empty()) first = false;
    pos = end + 1;
  }
  return out;
}

const SettingsStore::Key* SettingsStore::FindKey(std::string_view key) const {
  auto it = keys_.find(ToLowerAscii(NormalizeKey(key)));
  return it == keys_.end() ? nullptr : &it->second;
}

const RegValue* SettingsStore::Find(std::string_view key, std::string_view name) const {
  const Key* k = FindKey(key);
  if (k == nullptr) return nullptr;
  for (const RegValue& v : k->values) {
    if (EqualsNoCase(v.name, name)) return &v;
  }
  return nullptr;
}

RegValue& SettingsStore::Slot(std::string_view key, std::string_view name) {
  const std::string path = NormalizeKey(key);
  Key& k = keys_[ToLowerAscii(path)];
  if (k.path.empty()) k.path = path;
  for (RegValue& v : k.values) {
    if (EqualsNoCase(v.name, name)) return v;
  }
  k.values.push_back(RegValue{std::string(name), RegKind::kString, 0, 0.0, {}});
  return k.values.back();
}

void SettingsStore::SetLong(std::string_view key, std::string_view name, long value) {
  RegValue& v = Slot(key, name);
  v = RegValue{v.name, RegKind::kLong, value, 0.0, {}};
}

void SettingsStore::SetFloat(std::string_view key, std::string_view name, double value) {
  RegValue& v = Slot(key, name);
  v = RegValue{v.name, RegKind::kFloat, 0, value, {}};
}

void SettingsStore::SetString(std::string_view key, std::string_view name,
                              std::string_view value) {
  RegValue& v = Slot(key, name);
  v = RegValue{v.name, RegKind::kString, 0, 0.0, std::string(value)};
}

bool SettingsStore::DeleteValue(std::string_view key, std::string_view name) {
  auto it = keys_.find(ToLowerAscii(NormalizeKey(key)));
  if (it == keys_.end()) return false;
  auto& values = it->second.values;
  auto v = std::find_if(values.begin(), values.end(),
                        [&](const RegValue& r) { return EqualsNoCase(r.name, name); });
  if (v == values.end()) return false;
  values.erase(v);
  if (values.empty()) keys_.erase(it);
  return true;
}

void SettingsStore::DeleteAllValues(std::string_view key) {
  keys_.erase(ToLowerAscii(NormalizeKey(key)));
}

std::size_t SettingsStore::NumValues(std::string_view key) const {
  const Key* k = FindKey(key);
  return k == nullptr ? 0 : k->values.size();
}

const RegValue* SettingsStore::GetIndValue(std::string_view key, std::size_t index) const {
  const Key* k = FindKey(key);
  if (k == nullptr || index >= k->values.size()) return nullptr;
  return &k->values[index];
}

std::vector<std::string> SettingsStore::Keys() const {
  std::vector<std::string> out;
  for (const auto& [lower, key] : keys_) out.push_back(key.path);
  return out;
}

void SettingsStore::ClearTree(std::string_view key) {
  const std::string lower = ToLowerAscii(NormalizeKey(key));
  for (auto it = keys_.begin(); it != keys_.end();) {
    const bool below = lower.empty() || it->first == lower ||
                       (it->first.size() > lower.size() && it->first[lower.size()] == '\\' &&
                        it->first.compare(0, lower.size(), lower) == 0);
    it = below ? keys_.erase(it) : std::next(it);
  }
}

// [SECTION] File format
//
//   kestgagv-settings 1
//   key "Dialogs\\IGRAPHBar"
//   long "CSys" 0
//   float "Width" 3.05
//   string "Title" "Sales\n2005"
//
// Texts are double-quoted with \\ \" \n \r \t and \xHH escapes; other bytes (UTF-8) stand as
// they are. Floats are written in their shortest exact form, so they read back bit for bit.

namespace {

constexpr std::string_view kHeader = "kestgagv-settings 1";

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

class LineParser {
 public:
  LineParser(std::string_view line, const std::string& file, std::size_t lineNo)
      : line_(line), file_(file), lineNo_(lineNo) {}

  std::string Error(const std::string& what) const {
    return file_ + ":" + std::to_string(lineNo_) + ":" + std::to_string(pos_ + 1) + ": " + what;
  }
  void SkipBlanks() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= line_.size();
  }
  std::string_view Word() {
    SkipBlanks();
    const std::size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t') ++pos_;
    return line_.substr(start, pos_ - start);
  }
  bool Quoted(std::string* out, std::string* error) {
    SkipBlanks();
    if (pos_ >= line_.size() || line_[pos_] != '"') {
      *error = Error("expected a quoted text");
      return false;
    }
    ++pos_;
    out->clear();
    while (pos_ < line_.size()) {
      const char c = line_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (pos_ >= line_.size()) break;
      const char e = line_[pos_++];
      switch (e) {
        case '\\': *out += '\\'; break;
        case '"': *out += '"'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'x': {
          if (pos_ + 2 > line_.size()) {
            *error = Error("incomplete \\x escape");
            return false;
          }
          unsigned value = 0;
          for (int i = 0; i < 2; ++i) {
            const char h = line_[pos_++];
            value <<= 4;
            if (h >= '0' && h <= '9') {
              value |= static_cast<unsigned>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
              value |= static_cast<unsigned>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
              value |= static_cast<unsigned>(h - 'A' + 10);
            } else {
              --pos_;
              *error = Error("bad hex digit in \\x escape");
              return false;
            }
          }
          *out += static_cast<char>(value);
          break;
        }
        default:
          --pos_;
          *error = Error("unknown escape");
          return false;
      }
    }
    *error = Error("unterminated quoted text");
    return false;
  }

 private:
  std::string_view line_;
  const std::string& file_;
  std::size_t lineNo_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string SettingsStore::Serialize() const {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [lower, key] : keys_) {
    out += "key " + Quote(key.path) + "\n";
    for (const RegValue& v : key.values) {
      switch (v.kind) {
        case RegKind::kLong:
          out += "long " + Quote(v.name) + " " + std::to_string(v.longValue) + "\n";
          break;
        case RegKind::kFloat:
          out += "float " + Quote(v.name) + " " + FormatShortest(v.floatValue) + "\n";
          break;
        case RegKind::kString:
          out += "string " + Quote(v.name) + " " + Quote(v.stringValue) + "\n";
          break;
      }
    }
  }
  return out;
}

SettingsIoResult SettingsStore::Parse(std::string_view text, const std::string& fileName) {
  SettingsStore parsed;
  std::string currentKey;
  bool haveKey = false;
  bool sawHeader = false;
  std::size_t lineNo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LineParser p(line, fileName, lineNo);
    if (p.AtEnd()) continue;
    if (!sawHeader) {
      if (line != kHeader) {
        return {false, p.Error("not a settings file (expected \"" + std::string(kHeader) + "\")")};
      }
      sawHeader = true;
      continue;
    }
    if (line.front() == '#') continue;
    const std::string_view word = p.Word();
    std::string name, error;
    if (word == "key") {
      if (!p.Quoted(&currentKey, &error)) return {false, error};
      haveKey = true;
    } else if (word == "long" || word == "float" || word == "string") {
      if (!haveKey) return {false, p.Error("value before the first key")};
      if (!p.Quoted(&name, &error)) return {false, error};
      if (word == "string") {
        std::string value;
        if (!p.Quoted(&value, &error)) return {false, error};
        parsed.SetString(currentKey, name, value);
      } else {
        const std::string_view number = p.Word();
        long l = 0;
        double d = 0;
        if (word == "long" ? !ParseLong(number, &l) : !ParseDouble(number, &d)) {
          return {false, p.Error("bad number")};
        }
        if (word == "long") {
          parsed.SetLong(currentKey, name, l);
        } else {
          parsed.SetFloat(currentKey, name, d);
        }
      }
    } else {
      return {false, p.Error("unknown entry")};
    }
    if (!p.AtEnd()) return {false, p.Error("unexpected text after the value")};
  }
  if (!sawHeader && lineNo > 0) {
    return {false, fileName + ":1:1: not a settings file"};
  }
  keys_ = std::move(parsed.keys_);
  return {};
}

SettingsIoResult SettingsStore::LoadFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    keys_.clear();
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return {false, path + ": cannot be read"};
  std::ostringstream buf;
  buf << in.rdbuf();
  return Parse(buf.str(), path);
}

SettingsIoResult SettingsStore::SaveFile(const std::string& path) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const fs::path temp = target.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return {false, temp.string() + ": cannot be written"};
    out << Serialize();
    out.flush();
    if (!out) return {false, temp.string() + ": write failed"};
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return {false, path + ": cannot be replaced"};
  }
  return {};
}

// [SECTION] Keys and typed values

KestRegRef::KestRegRef(const char* path) : path_(SettingsStore::NormalizeKey(path ? path : "")) {}

void KestRegRef::DeleteAllValues() const { Settings().DeleteAllValues(path_); }
std::size_t KestRegRef::NumValues() const { return Settings().NumValues(path_); }
KestRegRef::Var KestRegRef::GetIndVar(std::size_t index) const {
  return Var(Settings().GetIndValue(path_, index));
}

RegLong::RegLong(const KestRegRef& key, const char* name, long def, long min, long max, int)
    : key_(key.Path()), name_(name), def_(def), min_(min), max_(max) {}

RegLong::operator long() const {
  const RegValue* v = Settings().Find(key_, name_);
  if (v == nullptr || v->kind != RegKind::kLong) return def_;
  if (min_ < max_) return std::clamp(v->longValue, min_, max_);
  return v->longValue;
}

RegLong& RegLong::operator=(long value) {
  Settings().SetLong(key_, name_, value);
  return *this;
}

RegFloat::RegFloat(const KestRegRef& key, const char* name, double def, double min, double max)
    : key_(key.Path()), name_(name), def_(def), min_(min), max_(max) {}

RegFloat::operator double() const {
  const RegValue* v = Settings().Find(key_, name_);
  if (v == nullptr || v->kind != RegKind::kFloat || !std::isfinite(v->floatValue)) return def_;
  if (min_ < max_) return std::clamp(v->floatValue, min_, max_);
  return v->floatValue;
}

RegFloat& RegFloat::operator=(double value) {
  Settings().SetFloat(key_, name_, value);
  return *this;
}

RegString::RegString(const KestRegRef& key, const char* name, const char* def)
    : key_(key.Path()), name_(name), def_(def ? def : "") {}

RegString::operator std::string() const {
  const RegValue* v = Settings().Find(key_, name_);
  if (v == nullptr || v->kind != RegKind::kString) return def_;
  return v->stringValue;
}

RegString& RegString::operator=(std::string_view value) {
  Settings().SetString(key_, name_, value);
  return *this;
}

}  // namespace kestgagv
