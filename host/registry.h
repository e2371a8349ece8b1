// The settings store: named integers, floating values and strings under backslash key paths
// below one root ("kestwin"). It lives in memory; a host loads it from a file at start and saves
// it back (atomically) when it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestgagv {

enum class RegKind { kLong, kFloat, kString };

struct RegValue {
  std::string name;
  RegKind kind = RegKind::kString;
  long longValue = 0;
  double floatValue = 0.0;
  std::string stringValue;
};

// Result of reading or writing a settings file; `error` names the file and the position.
struct SettingsIoResult {
  bool ok = true;
  std::string error;
};

class SettingsStore {
 public:
  // "kestwin\Dialogs\IGRAPHBar\" and "Dialogs\IGRAPHBar" name the same key; the root's own name
  // is optional, blanks inside names count, case does not.
  static std::string NormalizeKey(std::string_view path);

  const RegValue* Find(std::string_view key, std::string_view name) const;
  void SetLong(std::string_view key, std::string_view name, long value);
  void SetFloat(std::string_view key, std::string_view name, double value);
  void SetString(std::string_view key, std::string_view name, std::string_view value);
  bool DeleteValue(std::string_view key, std::string_view name);
  void DeleteAllValues(std::string_view key);
  std::size_t NumValues(std::string_view key) const;
  const RegValue* GetIndValue(std::string_view key, std::size_t index) const;

  // Keys that hold values, in ascending order, as they were first written.
  std::vector<std::string> Keys() const;
  // Removes the key and every key below it ("" clears everything).
  void ClearTree(std::string_view key);
  void Clear() { ReplaceAll({}); }

  // A scratch pass: every change after BeginScratch is taken back by RollbackScratch, as if it
  // had never been made (what a preview of a command needs). Scratch passes do not nest.
  void BeginScratch();
  void RollbackScratch();
  bool InScratch() const { return journal_.has_value(); }
  // Counts rollbacks: a cache of "what I saved last" that includes it goes stale with them.
  std::uint64_t generation() const { return generation_; }

  std::string Serialize() const;
  // Replaces the content with the parsed text; on error the store is left unchanged.
  SettingsIoResult Parse(std::string_view text, const std::string& fileName);
  // A missing file is an empty store, not an error.
  SettingsIoResult LoadFile(const std::string& path);
  // Writes a temporary file beside the target and renames it over the target.
  SettingsIoResult SaveFile(const std::string& path) const;
  // For hosts whose sheets share one file: under the file's lock, reads the file as it is now,
  // applies the changes that lead from `base` (what this store was loaded as) to this store,
  // and saves the result. Values others changed meanwhile and this store did not are kept.
  SettingsIoResult SaveChangesToFile(const std::string& path, const SettingsStore& base) const;

 private:
  struct Key {
    std::string path;  // as first written, normalised
    std::vector<RegValue> values;
    // Each value's place by its lower-cased name: a key of forty thousand values loads in
    // linear time, not quadratic.
    std::unordered_map<std::string, std::size_t> index;
    const RegValue* Find(std::string_view name) const;
  };
  RegValue& Slot(std::string_view key, std::string_view name);
  const Key* FindKey(std::string_view key) const;
  // Keeps a key's state from before the scratch pass touched it.
  void Journal(const std::string& lowerKey);
  void ReplaceAll(std::map<std::string, Key> keys);

  std::map<std::string, Key> keys_;  // by lower-cased normalised path
  // During a scratch pass: each touched key as it was (nullopt: it did not exist).
  std::optional<std::map<std::string, std::optional<Key>>> journal_;
  std::uint64_t generation_ = 0;
};

// A key below the settings root of the current host.
class KestRegRef {
 public:
  explicit KestRegRef(const char* path);
  const std::string& Path() const { return path_; }

  // One value of the key, as GetIndVar hands it out.
  class Var {
   public:
    explicit Var(const RegValue* value) : value_(value) {}
    const char* Name() const { return value_ ? value_->name.c_str() : ""; }
    RegKind VarType() const { return value_ ? value_->kind : RegKind::kString; }
    const RegValue* Value() const { return value_; }

   private:
    const RegValue* value_;
  };

  void DeleteAllValues() const;
  std::size_t NumValues() const;
  Var GetIndVar(std::size_t index) const;

 private:
  std::string path_;
};

// Integer value: reads as the default when absent or of another kind; assigning stores at once.
// Bounds with min < max clamp what is read; the dialogs pass 0 and 0 (no bounds).
class RegLong {
 public:
  RegLong(const KestRegRef& key, const char* name, long def, long min = 0, long max = 0,
          int flag = 0);
  operator long() const;  // NOLINT: read as a long, as the host's value is
  RegLong& operator=(long value);

 private:
  std::string key_, name_;
  long def_, min_, max_;
};

class RegFloat {
 public:
  RegFloat(const KestRegRef& key, const char* name, double def, double min = 0.0, double max = 0.0);
  operator double() const;  // NOLINT
  RegFloat& operator=(double value);

 private:
  std::string key_, name_;
  double def_, min_, max_;
};

class RegString {
 public:
  RegString(const KestRegRef& key, const char* name, const char* def);
  operator std::string() const;  // NOLINT
  std::string Get() const { return *this; }
  RegString& operator=(std::string_view value);

 private:
  std::string key_, name_, def_;
};

}  // namespace kestgagv
