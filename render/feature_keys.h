// What people call the features of a map layer: each feature's own identity and name, and the
// codes and other spellings a person's data use for it (country codes and names, postal codes,
// "County, ST"), made comparable. A value finds one feature, several (ambiguous), or none, and
// for none the closest names a person may have meant.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/geosets.h"

namespace kestgagv::render {

// Matching ignores case, blanks, accents and punctuation ("Côte d'Ivoire" is "cote divoire"),
// reads "&" as "and", "Saint" as "St" and drops "the"; a code of digits matches without its
// leading zeros ("06" is "6").
std::string MatchKey(std::string_view value);

// A feature's property as text ("id" is the feature's own id); "" when it has none.
std::string FeatureProperty(const nlohmann::json& feature, const std::string& key);

// The code tables and other spellings the recognisers need, read from the packages made for
// them (ISO 3166-1 codes and English names, US postal codes) and the bundled alias file.
struct KeyTables {
  struct Country {
    std::string alpha2, alpha3, numeric;
    std::vector<std::string> names;
  };
  std::vector<Country> countries;
  std::vector<std::pair<std::string, std::string>> states;  // postal code, name
  // Per kind of layer ("countries", "states", "counties"): a spelling and the key it stands for.
  std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> aliases;
};

// The texts of the code files as their packages ship them: codes.json and langs/en.json of the
// ISO country codes, states.json of the postal codes, and the alias file. False with the reason.
bool ReadKeyTables(std::string_view isoCodes, std::string_view isoNames, std::string_view states,
                   std::string_view aliases, KeyTables* out, std::string* error);

struct FeatureMatch {
  std::int64_t feature = -1;            // the one feature the value names, or -1
  std::vector<std::size_t> candidates;  // two or more: the value could mean any of them
};

class FeatureKeys {
 public:
  // Over `features` (TopoJSON geometries of `layer`, in order); `topology` is the whole file,
  // where a county layer finds its states. `tables` may be null: then only the features' own
  // properties are known.
  FeatureKeys(const nlohmann::json& features, const nlohmann::json& topology,
              const LayerGeography& layer, const KeyTables* tables);

  FeatureMatch Find(std::string_view value) const;
  // A feature as a person reads it: its name, a county with its state ("Washington, MS").
  const std::string& Name(std::size_t feature) const { return names_[feature]; }
  // Up to `most` feature names close to the value, closest first.
  std::vector<std::string> Closest(std::string_view value, std::size_t most) const;
  // The kinds of key the layer accepts, each with an example from the layer.
  std::string Accepted() const { return accepted_; }
  // How a person can name a county without ambiguity, for the report of shared names.
  std::string Unambiguous() const { return unambiguous_; }

 private:
  struct Entry {
    int level = 0;  // 0 the features' own keys, then codes, names, aliases
    std::vector<std::uint32_t> features;
  };
  void Add(const std::string& key, std::size_t feature, int level);
  const Entry* Lookup(std::string_view value) const;

  std::string kind_;
  std::unordered_map<std::string, Entry> index_;
  std::vector<std::string> names_;
  std::vector<std::pair<std::string, std::uint32_t>> spellings_;  // names for "did you mean"
  std::unordered_map<std::string, std::string> stateOf_;          // a state's key: its id
  // Counties that are independent cities (Census county codes 500 and up: Baltimore city,
  // St. Louis city, Virginia's cities), apart from the counties of the same name.
  std::vector<bool> city_;
  std::string accepted_, unambiguous_;
};

}  // namespace kestgagv::render
