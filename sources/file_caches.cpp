// What is kept of a dataset file between readings: its dictionary on disk, for the next opening
// of a dialog, and its cases in memory, shared by everything in the process that draws from it.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "host/file_io.h"
#include "host/text.h"
#include "sources/dataset.h"

namespace kestgagv::sources {

namespace {

using nlohmann::json;

// Bump when what is kept changes: an older entry is then read again from its file.
constexpr int kCacheVersion = 1;

// What tells a file unchanged without reading it through: its size, its modification time, and
// the stamp of its first and last 64 KB (the whole of a small file), which catches a rewrite of
// the same size within the clock's tick.
json FileKey(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  constexpr std::streamoff kEnd = 65536;
  std::ifstream in(path, std::ios::binary);
  std::string head(static_cast<std::size_t>(std::min<std::streamoff>(st.st_size, 2 * kEnd)), '\0');
  if (st.st_size <= 2 * kEnd) {
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
  } else {
    in.read(head.data(), kEnd);
    in.seekg(st.st_size - kEnd);
    in.read(head.data() + kEnd, kEnd);
  }
  if (!in) return nullptr;
  return {{"path", path},
          {"size", static_cast<std::int64_t>(st.st_size)},
          {"mtime", static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec},
          {"sample", std::to_string(Fnv1a(head))},
          // Read with another encoding or delimiter, the same file is another dataset.
          {"reading", CurrentFileReading().encoding + "/" +
                          std::to_string(static_cast<int>(CurrentFileReading().delimiter))}};
}

// The cache stays small: past kMostEntries, the entries written longest ago go (files named by
// temporary paths would otherwise gather for ever).
constexpr std::size_t kMostEntries = 256;
void Prune(const std::string& dir) {
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> entries;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".json") entries.emplace_back(e.last_write_time(ec), e.path());
  }
  if (entries.size() <= kMostEntries) return;
  std::sort(entries.begin(), entries.end());
  for (std::size_t i = 0; i + kMostEntries * 3 / 4 < entries.size(); ++i) {
    std::filesystem::remove(entries[i].second, ec);
  }
}

std::string EntryPath(const std::string& dir, const std::string& path) {
  const std::uint64_t h = Fnv1a(path);  // one entry a file
  std::ostringstream name;
  name << dir << "/" << std::hex << h << ".json";
  return name.str();
}

bool FromEntry(const json& entry, DictionaryResult* out) {
  try {
    Dataset& d = out->result.dataset;
    for (const json& v : entry.at("variables")) {
      DictionaryVariable variable;
      variable.name = v.at("name").get<std::string>();
      variable.type = static_cast<VarType>(v.at("type").get<int>());
      variable.label = v.at("label").get<std::string>();
      variable.format = VarFormat::FromPacked(v.at("format").get<long>());
      d.variables.push_back(std::move(variable));
    }
    d.weight = entry.at("weight").get<std::string>();
    d.filter = entry.at("filter").get<std::string>();
    d.reserved = entry.at("reserved").get<std::vector<std::string>>();
    d.stamp = entry.at("stamp").get<std::string>();
    out->result.notes = entry.at("notes").get<std::vector<std::string>>();
    out->rows = entry.at("rows").get<std::size_t>();
    out->hasCases = entry.at("hasCases").get<bool>();
  } catch (const json::exception&) {
    return false;
  }
  out->result.ok = true;
  out->cached = true;
  return true;
}

json ToEntry(const json& keys, const DictionaryResult& r) {
  const Dataset& d = r.result.dataset;
  json variables = json::array();
  for (const DictionaryVariable& v : d.variables) {
    variables.push_back({{"name", v.name},
                         {"type", static_cast<int>(v.type)},
                         {"label", v.label},
                         {"format", v.format.Packed()}});
  }
  return {{"version", kCacheVersion},
          {"reader", KESTGAGV_READER_STAMP},
          {"files", keys},
          {"variables", variables},
          {"weight", d.weight},
          {"filter", d.filter},
          {"reserved", d.reserved},
          {"stamp", d.stamp},
          {"notes", r.result.notes},
          {"rows", r.rows},
          {"hasCases", r.hasCases}};
}

}  // namespace

std::string DictionaryCacheDirectory() {
  if (const char* own = std::getenv("KESTGAGV_CACHE_DIR"); own != nullptr) return own;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && *xdg == '/') return std::string(xdg) + "/kestgagv/dictionaries";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return std::string(home) + "/.cache/kestgagv/dictionaries";
  return {};
}

DictionaryResult LoadDictionary(const std::string& path) {
  DictionaryResult out;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  const std::string file = ec ? path : absolute.lexically_normal().string();
  const std::string dir = DictionaryCacheDirectory();
  const std::string entryPath = dir.empty() ? std::string() : EntryPath(dir, file);
  // An entry holds for as long as its files (the dataset, and a dictionary's cases) are as they
  // were; anything else about it (another version, a damaged file) reads the dataset again.
  if (!entryPath.empty()) {
    std::ifstream in(entryPath, std::ios::binary);
    json entry = json::parse(in, nullptr, false);
    if (in && entry.is_object() && entry.value("version", 0) == kCacheVersion &&
        entry.value("reader", "") == KESTGAGV_READER_STAMP && entry.contains("files") &&
        entry["files"].is_array() && !entry["files"].empty()) {
      bool same = entry["files"][0].value("path", "") == file;
      for (const json& key : entry["files"]) {
        same = same && key.is_object() && FileKey(key.value("path", "")) == key;
      }
      DictionaryResult cached;
      if (same && FromEntry(entry, &cached)) return cached;
    }
  }
  // One pass over the cases, which are not kept: a dialog needs the dictionary only.
  LoadOptions load;
  load.keepCases = false;
  out.result = LoadDataset(path, load);
  if (!out.result.ok) return out;
  Dataset& d = out.result.dataset;
  out.hasCases = d.cases != nullptr;
  out.rows = d.cases ? d.cases->Rows() : 0;
  d.cases.reset();
  if (entryPath.empty()) return out;
  json keys = json::array({FileKey(file)});
  if (!d.casesPath.empty()) {
    std::filesystem::path cases(d.casesPath);
    if (cases.is_relative()) cases = absolute.parent_path() / cases;
    keys.push_back(FileKey(cases.lexically_normal().string()));
  }
  for (const json& key : keys) {
    if (key.is_null()) return out;
  }
  // Kept for the next opening; a cache that cannot be written only costs that pass again.
  std::string error;
  std::filesystem::create_directories(std::filesystem::path(dir).parent_path(), ec);
  if (EnsurePrivateDirectory(dir, &error)) {
    ReplaceFile(entryPath,
                ToEntry(keys, out).dump(1, ' ', false, json::error_handler_t::replace) + "\n",
                &error);
    Prune(dir);
  }
  return out;
}

std::shared_ptr<const data::CaseStore> SharedCases(const std::string& path,
                                                   const std::vector<std::string>& variables,
                                                   std::string* error) {
  struct Kept {
    json key;
    std::weak_ptr<const data::CaseStore> cases;
    std::vector<std::string> asked;  // the variables it was read for (some may be no column)
  };
  static std::mutex mutex;
  static std::map<std::string, Kept> kept;
  // One reading at a time: a second sheet asking for the same file waits for the first's
  // columns instead of reading them again beside it.
  std::lock_guard lock(mutex);
  const json key = FileKey(path);
  std::vector<std::string> asked = variables;
  if (auto it = kept.find(path); it != kept.end()) {
    if (auto cases = it->second.cases.lock(); cases && it->second.key == key) {
      const std::vector<std::string>& before = it->second.asked;
      auto held = [&](const std::string& v) {
        return std::any_of(before.begin(), before.end(),
                           [&](const std::string& b) { return EqualsNoCase(b, v); });
      };
      if (std::all_of(variables.begin(), variables.end(), held)) return cases;
      // The columns read so far and the new ones, in one pass: the holders of the old
      // store move to the new one as they ask, and the old one goes with the last of them.
      for (const std::string& v : before) {
        if (!std::any_of(variables.begin(), variables.end(),
                         [&](const std::string& x) { return EqualsNoCase(x, v); })) {
          asked.push_back(v);
        }
      }
    }
  }
  LoadOptions load;
  load.stamp = false;
  load.columns = &asked;
  DatasetResult read = LoadDataset(path, load);
  if (!read.ok) {
    *error = read.error;
    return nullptr;
  }
  if (!read.dataset.cases) {
    *error = "the dataset has no cases";
    return nullptr;
  }
  std::shared_ptr<const data::CaseStore> cases = std::move(read.dataset.cases);
  kept[path] = {key, cases, std::move(asked)};
  return cases;
}

}  // namespace kestgagv::sources
