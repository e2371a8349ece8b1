/*
 * Keeps the host's settings in memory, keyed by lower-cased normalised key path, each key holding
 * its values in the order first written plus an index from lower-cased value name to place. Every
 * change goes through Slot, DeleteValue, DeleteAllValues, ClearTree or ReplaceAll, and each of
 * these journals a key's earlier state first, so that RollbackScratch can restore it during a
 * scratch pass. Serialize and Parse turn the store into a small JSON text and back; SaveFile and
 * SaveChangesToFile write it under a lock file. RegLong, RegFloat, RegString and KestRegRef read
 * and write through the store Settings() returns.
 */
#include "host/registry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/file_io.h"
#include "host/services.h"
#include "host/text.h"

namespace kestgagv {

// [SECTION] Store

std::string SettingsStore::NormalizeKey(std::string_view path) {
  // Splits on backslashes and drops empty parts, so leading, trailing and doubled separators
  // vanish; a first non-empty part equal to "kestwin" in any case is dropped too. Case is kept
  // here and lowered by callers. Example: "kestwin\Dialogs\\IGRAPHBar\" gives "Dialogs\IGRAPHBar".
  std::string out;
  std::size_t pos = 0;
  bool first = true;
  // The loop runs while pos equals the size as well, so that the last part is still visited; pos =
  // end + 1 then passes the size and ends it.
  while (pos <= path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    if (!part.empty() && !(first && EqualsNoCase(part, "kestwin"))) {
      if (!out.empty()) out += '\\';
      out += part;
    }
    // Only a non-empty part ends the search for the root name, so "\kestwin\X" still loses
    // "kestwin".
    if (!part.empty()) first = false;
    pos = end + 1;
  }
  return out;
}

const SettingsStore::Key* SettingsStore::FindKey(std::string_view key) const {
  // Normalising and then lowering matches exactly how Slot builds the map keys.
  auto it = keys_.find(ToLowerAscii(NormalizeKey(key)));
  return it == keys_.end() ? nullptr : &it->second;
}

const RegValue* SettingsStore::Key::Find(std::string_view name) const {
  const auto it = index.find(ToLowerAscii(name));
  return it == index.end() ? nullptr : &values[it->second];
}

const RegValue* SettingsStore::Find(std::string_view key, std::string_view name) const {
  const Key* k = FindKey(key);
  return k == nullptr ? nullptr : k->Find(name);
}

void SettingsStore::Journal(const std::string& lowerKey) {
  // Acts only during a scratch pass, and only on a key's first touch, so a rollback goes back to
  // the state before the pass and not to some change made within it.
  if (!journal_ || journal_->count(lowerKey) > 0) return;
  const auto it = keys_.find(lowerKey);
  // nullopt records that the key did not exist, so the rollback erases it.
  journal_->emplace(lowerKey, it == keys_.end() ? std::nullopt : std::optional<Key>(it->second));
}

void SettingsStore::ReplaceAll(std::map<std::string, Key> keys) {
  if (journal_) {
    // Both the old and the new key sets are journaled, so a rollback brings back the keys that
    // were dropped and removes the keys that were added.
    for (const auto& [lower, key] : keys_) Journal(lower);
    for (const auto& [lower, key] : keys) Journal(lower);
  }
  keys_ = std::move(keys);
}

void SettingsStore::BeginScratch() {
  journal_.emplace();
}

void SettingsStore::RollbackScratch() {
  if (!journal_) return;
  // Each journaled key is put back as it was, or erased when it did not exist before the pass.
  for (auto& [lower, before] : *journal_) {
    if (before) {
      keys_[lower] = std::move(*before);
    } else {
      keys_.erase(lower);
    }
  }
  journal_.reset();
  // Only a rollback advances the generation; ordinary writes leave it alone.
  ++generation_;
}

RegValue& SettingsStore::Slot(std::string_view key, std::string_view name) {
  const std::string path = NormalizeKey(key);
  const std::string lower = ToLowerAscii(path);
  // The journal entry must be taken before keys_[lower] below creates the key, or the rollback
  // would not know that the key was new.
  Journal(lower);
  Key& k = keys_[lower];
  // The path is set only on the first write, so Keys() and Serialize report the spelling first
  // used.
  if (k.path.empty()) k.path = path;
  // The candidate place is values.size(), which is exactly where push_back puts a new value. An
  // existing name returns its slot, with its stored spelling kept.
  const auto [at, added] = k.index.try_emplace(ToLowerAscii(name), k.values.size());
  if (!added) return k.values[at->second];
  k.values.push_back(RegValue{std::string(name), RegKind::kString, 0, 0.0, {}});
  return k.values.back();
}

void SettingsStore::SetLong(std::string_view key, std::string_view name, long value) {
  RegValue& v = Slot(key, name);
  // The whole value is replaced, so the fields of an earlier kind are reset to zero or empty,
  // while the stored name keeps its first spelling.
  v = RegValue{v.name, RegKind::kLong, value, 0.0, {}};
}

void SettingsStore::SetFloat(std::string_view key, std::string_view name, double value) {
  RegValue& v = Slot(key, name);
  v = RegValue{v.name, RegKind::kFloat, 0, value, {}};
}

void SettingsStore::SetString(std::string_view key, std::string_view name, std::string_view value) {
  RegValue& v = Slot(key, name);
  v = RegValue{v.name, RegKind::kString, 0, 0.0, std::string(value)};
}

bool SettingsStore::DeleteValue(std::string_view key, std::string_view name) {
  const std::string lower = ToLowerAscii(NormalizeKey(key));
  auto it = keys_.find(lower);
  // A missing key returns false before any journaling. A key that exists is journaled even when
  // the name then proves to be absent, which records its unchanged state.
  if (it == keys_.end()) return false;
  Journal(lower);
  Key& k = it->second;
  const auto at = k.index.find(ToLowerAscii(name));
  if (at == k.index.end()) return false;
  const std::size_t gone = at->second;
  k.values.erase(k.values.begin() + static_cast<std::ptrdiff_t>(gone));
  k.index.erase(at);
  // Erasing from the vector moves every later value down by one, so their places in the index must
  // move too. Example: A, B, C at 0, 1, 2; deleting B leaves C at 1.
  for (auto& [lowerName, place] : k.index) {
    if (place > gone) --place;
  }
  // An emptied key is removed, so Keys() lists only keys that hold values.
  if (k.values.empty()) keys_.erase(it);
  return true;
}

void SettingsStore::DeleteAllValues(std::string_view key) {
  const std::string lower = ToLowerAscii(NormalizeKey(key));
  // The key is journaled even when it is absent, as nullopt, so a rollback also removes it if it
  // is created later in the pass.
  Journal(lower);
  keys_.erase(lower);
}

std::size_t SettingsStore::NumValues(std::string_view key) const {
  const Key* k = FindKey(key);
  return k == nullptr ? 0 : k->values.size();
}

const RegValue* SettingsStore::GetIndValue(std::string_view key, std::size_t index) const {
  const Key* k = FindKey(key);
  // A missing key and an index past the end both give null.
  if (k == nullptr || index >= k->values.size()) return nullptr;
  return &k->values[index];
}

std::vector<std::string> SettingsStore::Keys() const {
  std::vector<std::string> out;
  // The map's order is that of the lower-cased paths, but each key is reported with its stored
  // spelling.
  for (const auto& [lower, key] : keys_) out.push_back(key.path);
  return out;
}

void SettingsStore::ClearTree(std::string_view key) {
  const std::string lower = ToLowerAscii(NormalizeKey(key));
  for (auto it = keys_.begin(); it != keys_.end();) {
    // A key is cleared when the prefix is empty, when it matches exactly, or when the prefix is
    // followed by a backslash, so "Dialogs\A" leaves "Dialogs\AB" alone.
    const bool below = lower.empty() || it->first == lower ||
                       (it->first.size() > lower.size() && it->first[lower.size()] == '\\' &&
                        it->first.compare(0, lower.size(), lower) == 0);
    if (below) Journal(it->first);
    // erase returns the next iterator, which keeps the loop valid while it removes keys.
    it = below ? keys_.erase(it) : std::next(it);
  }
}

// [SECTION] File format
//
// A small JSON document; values keep their order within a key:
//   {
//     "kestgagv-settings": 1,
//     "keys": {
//       "Dialogs\\IGRAPHBar": {
//         "CSys": {"long": 0},
//         "Width": {"float": 3.05},
//         "Title": {"string": "Sales\n2005"}
//       }
//     }
//   }
// Floats are written in their shortest exact form, so they read back bit for bit.

namespace {

constexpr std::string_view kFormatTag = "kestgagv-settings";

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// Recursive-descent reader of the subset above; every error names file, line and column.
class JsonReader {
 public:
  JsonReader(std::string_view text, const std::string& file) : text_(text), file_(file) {}

  // Line and column come from scanning the text up to pos_, and the column counts bytes, not
  // characters.
  std::string Error(const std::string& what) const {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    return file_ + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + what;
  }
  void Blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }
  bool Expect(char c, std::string* error) {
    Blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    *error = Error(std::string("expected '") + c + "'");
    return false;
  }
  bool Peek(char c) {
    Blanks();
    return pos_ < text_.size() && text_[pos_] == c;
  }
  bool AtEnd() {
    Blanks();
    return pos_ >= text_.size();
  }
  bool String(std::string* out, std::string* error) {
    if (!Expect('"', error)) return false;
    out->clear();
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      // A raw control byte is refused; pos_ steps back so that the error points at that byte.
      if (static_cast<unsigned char>(c) < 0x20) {
        --pos_;
        *error = Error("control character in a text");
        return false;
      }
      if (c != '\\') {
        *out += c;
        continue;
      }
      // A backslash at the very end leaves the loop and reports an unterminated text.
      if (pos_ >= text_.size()) break;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
          *out += '"';
          break;
        case '\\':
          *out += '\\';
          break;
        case '/':
          *out += '/';
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'n':
          *out += '\n';
          break;
        case 'r':
          *out += '\r';
          break;
        case 't':
          *out += '\t';
          break;
        case 'u': {
          unsigned cp = 0;
          if (!Hex4(&cp, error)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (pos_ + 1 < text_.size() && text_[pos_] == '\\' && text_[pos_ + 1] == 'u') {
              pos_ += 2;
              if (!Hex4(&low, error)) return false;
            }
            if (low < 0xDC00 || low > 0xDFFF) {
              *error = Error("unpaired surrogate in a \\u escape");
              return false;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            *error = Error("unpaired surrogate in a \\u escape");
            return false;
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          --pos_;
          *error = Error("unknown escape");
          return false;
      }
    }
    *error = Error("unterminated text");
    return false;
  }
  // Collects only the characters a number may contain, without checking their order; Parse checks
  // the text with ParseLong or ParseDouble.
  bool Number(std::string* out, std::string* error) {
    Blanks();
    const std::size_t start = pos_;
    while (pos_ < text_.size() &&
           (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '-' ||
            text_[pos_] == '+' || text_[pos_] == '.' || text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
    }
    if (start == pos_) {
      *error = Error("expected a number");
      return false;
    }
    out->assign(text_.substr(start, pos_ - start));
    return true;
  }
  std::size_t pos() const { return pos_; }
  void Seek(std::size_t pos) { pos_ = pos; }

 private:
  bool Hex4(unsigned* out, std::string* error) {
    // pos_ never passes the size, so the subtraction cannot wrap. On a bad digit, pos_ moves to
    // that digit so the error position points at it.
    if (text_.size() - pos_ < 4) {
      *error = Error("incomplete \\u escape");
      return false;
    }
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_ + i];
      v <<= 4;
      if (h >= '0' && h <= '9') {
        v |= static_cast<unsigned>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        v |= static_cast<unsigned>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        v |= static_cast<unsigned>(h - 'A' + 10);
      } else {
        pos_ += static_cast<std::size_t>(i);
        *error = Error("bad hex digit in a \\u escape");
        return false;
      }
    }
    pos_ += 4;
    *out = v;
    return true;
  }
  // Encodes one to four bytes according to the code point's range.
  static void AppendUtf8(std::string* out, unsigned cp) {
    if (cp < 0x80) {
      *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      *out += static_cast<char>(0xC0 | (cp >> 6));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out += static_cast<char>(0xE0 | (cp >> 12));
      *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | (cp >> 18));
      *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::string_view text_;
  // Only a reference is held, so the file name must outlive the reader, as Parse's parameter does.
  const std::string& file_;
  std::size_t pos_ = 0;
};

}  // namespace

// Keys come out in map order and values in their stored order. A non-finite float is written as 0,
// since JSON has no form for it, and an empty key or an empty store closes on the same line.
std::string SettingsStore::Serialize() const {
  std::string out = "{\n  " + Quote(kFormatTag) + ": 1,\n  \"keys\": {";
  bool firstKey = true;
  for (const auto& [lower, key] : keys_) {
    out += firstKey ? "\n    " : ",\n    ";
    firstKey = false;
    out += Quote(key.path) + ": {";
    bool firstValue = true;
    for (const RegValue& v : key.values) {
      out += firstValue ? "\n      " : ",\n      ";
      firstValue = false;
      out += Quote(v.name) + ": {";
      switch (v.kind) {
        case RegKind::kLong:
          out += "\"long\": " + std::to_string(v.longValue);
          break;
        case RegKind::kFloat:
          out += "\"float\": " + FormatShortest(std::isfinite(v.floatValue) ? v.floatValue : 0.0);
          break;
        case RegKind::kString:
          out += "\"string\": " + Quote(v.stringValue);
          break;
      }
      out += "}";
    }
    out += firstValue ? "}" : "\n    }";
  }
  out += firstKey ? "}\n}\n" : "\n  }\n}\n";
  return out;
}

// Everything is built in a separate store and taken over only once the whole text has been read.
// So any error returns with this store unchanged, while top-level entries may come in any order. A
// value name repeated in the file, in any case, keeps its first place and takes the last value
// read.
SettingsIoResult SettingsStore::Parse(std::string_view text, const std::string& fileName) {
  // A byte-order mark, as editors write one, is no part of the settings.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  SettingsStore parsed;
  JsonReader in(text, fileName);
  std::string error, name, number;
  if (in.AtEnd()) return {};  // an empty file is an empty store
  if (!in.Expect('{', &error)) return {false, in.Error("not a settings file")};
  bool sawTag = false, sawKeys = false;
  while (!in.Peek('}')) {
    if (!in.String(&name, &error) || !in.Expect(':', &error)) return {false, error};
    if (name == kFormatTag) {
      if (!in.Number(&number, &error)) return {false, error};
      // The version must be exactly the text "1"; "1.0" is refused.
      if (number != "1") return {false, in.Error("unknown settings format " + number)};
      sawTag = true;
    } else if (name == "keys") {
      sawKeys = true;
      if (!in.Expect('{', &error)) return {false, error};
      while (!in.Peek('}')) {
        std::string key;
        if (!in.String(&key, &error) || !in.Expect(':', &error) || !in.Expect('{', &error)) {
          return {false, error};
        }
        while (!in.Peek('}')) {
          std::string valueName, kind;
          if (!in.String(&valueName, &error) || !in.Expect(':', &error) ||
              !in.Expect('{', &error) || !in.String(&kind, &error) || !in.Expect(':', &error)) {
            return {false, error};
          }
          if (kind == "string") {
            std::string value;
            if (!in.String(&value, &error)) return {false, error};
            parsed.SetString(key, valueName, value);
          } else if (kind == "long" || kind == "float") {
            // The position is taken after the blanks, so a "bad number" error points at the start
            // of the number rather than past it.
            in.Blanks();
            const std::size_t at = in.pos();
            if (!in.Number(&number, &error)) return {false, error};
            long l = 0;
            double d = 0;
            if (kind == "long" ? !ParseLong(number, &l) : !ParseDouble(number, &d)) {
              in.Seek(at);
              return {false, in.Error("bad number")};
            }
            if (kind == "long") {
              parsed.SetLong(key, valueName, l);
            } else {
              parsed.SetFloat(key, valueName, d);
            }
          } else {
            return {false, in.Error("unknown value kind \"" + kind + "\"")};
          }
          if (!in.Expect('}', &error)) return {false, error};
          if (!in.Peek('}') && !in.Expect(',', &error)) return {false, error};
        }
        if (!in.Expect('}', &error)) return {false, error};
        if (!in.Peek('}') && !in.Expect(',', &error)) return {false, error};
      }
      if (!in.Expect('}', &error)) return {false, error};
    } else {
      return {false, in.Error("unknown entry \"" + name + "\"")};
    }
    if (!in.Peek('}') && !in.Expect(',', &error)) return {false, error};
  }
  if (!in.Expect('}', &error)) return {false, error};
  if (!in.AtEnd()) return {false, in.Error("unexpected text after the settings")};
  if (!sawTag || !sawKeys) return {false, fileName + ":1:1: not a settings file"};
  // ReplaceAll takes the parsed keys, so a scratch pass in progress journals every key that is
  // replaced.
  ReplaceAll(std::move(parsed.keys_));
  return {};
}

SettingsIoResult SettingsStore::LoadFile(const std::string& path) {
  std::error_code ec;
  // An error from exists() is treated like a missing file: the store is emptied and the call
  // succeeds.
  if (!std::filesystem::exists(path, ec)) {
    ReplaceAll({});
    return {};
  }
  // Binary mode gives the parser the bytes as they are, carriage returns included.
  std::ifstream in(path, std::ios::binary);
  if (!in) return {false, path + ": cannot be read"};
  std::ostringstream buf;
  buf << in.rdbuf();
  return Parse(buf.str(), path);
}

namespace {
// Compares only the kind and that kind's field, with floats compared by ==; names are not
// compared.
bool SameValue(const RegValue& a, const RegValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case RegKind::kLong:
      return a.longValue == b.longValue;
    case RegKind::kFloat:
      return a.floatValue == b.floatValue;
    case RegKind::kString:
      return a.stringValue == b.stringValue;
  }
  return false;
}
}  // namespace

// Writes a settings file whose lock is held: through a symbolic link to its target (a settings
// file kept in a dotfiles folder; a dangling link's target is created), in the target's mode,
// clearing what killed saves left; into a device, never over it.
static SettingsIoResult WriteLocked(const std::string& path, const std::string& content) {
  const std::string target = FollowLinks(path);
  RemoveStaleTemporaries(target);
  std::string error;
  if (!WriteThrough(target, content, &error, true)) return {false, error};
  return {};
}

SettingsIoResult SettingsStore::SaveFile(const std::string& path) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(path);
  // A failure to create the folders is not checked here.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // Savers of one file take turns; each writes a temporary file of its own and renames it.
  const FileLock lock(path + ".lock");
  return WriteLocked(path, Serialize());
}

SettingsIoResult SettingsStore::SaveChangesToFile(const std::string& path,
                                                  const SettingsStore& base) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const FileLock lock(path + ".lock");
  SettingsStore now;
  // The file is read again under the lock; if that read fails, nothing is written.
  if (SettingsIoResult read = now.LoadFile(path); !read.ok) return read;
  // Each value that is new since base, or differs from it, is copied whole into the file's current
  // content. Values this store left as they were in base keep what the file now holds. Example:
  // base Width 3 and file Width 5; this store at 3 keeps 5, while at 4 it writes 4.
  for (const auto& [lower, key] : keys_) {
    for (const RegValue& v : key.values) {
      const RegValue* before = base.Find(key.path, v.name);
      if (before != nullptr && SameValue(*before, v)) continue;
      RegValue& slot = now.Slot(key.path, v.name);
      slot = v;
    }
  }
  // Values that base had and this store has since deleted are removed from the file's content.
  for (const auto& [lower, key] : base.keys_) {
    for (const RegValue& v : key.values) {
      if (Find(key.path, v.name) == nullptr) now.DeleteValue(key.path, v.name);
    }
  }
  return WriteLocked(path, now.Serialize());
}

// [SECTION] Keys and typed values

KestRegRef::KestRegRef(const char* path) : path_(SettingsStore::NormalizeKey(path ? path : "")) {}

void KestRegRef::DeleteAllValues() const {
  Settings().DeleteAllValues(path_);
}
std::size_t KestRegRef::NumValues() const {
  return Settings().NumValues(path_);
}
// The Var points into the store, so it is only good until that key's values next change.
KestRegRef::Var KestRegRef::GetIndVar(std::size_t index) const {
  return Var(Settings().GetIndValue(path_, index));
}

// The last int argument is accepted and ignored.
RegLong::RegLong(const KestRegRef& key, const char* name, long def, long min, long max, int)
    : key_(key.Path()), name_(name), def_(def), min_(min), max_(max) {}

RegLong::operator long() const {
  const RegValue* v = Settings().Find(key_, name_);
  // A stored value of another kind reads as the default. The default itself is never clamped, and
  // bounds clamp only when min < max.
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
  // A stored float that is not finite also reads as the default.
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
  // Only a stored value of the string kind is returned; any other kind reads as the default.
  if (v == nullptr || v->kind != RegKind::kString) return def_;
  return v->stringValue;
}

RegString& RegString::operator=(std::string_view value) {
  Settings().SetString(key_, name_, value);
  return *this;
}

}  // namespace kestgagv
