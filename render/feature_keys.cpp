/*
 * Normalises place names and codes into match keys and indexes the features of a map layer by
 * them, so that a data value such as a country name, ISO code, postal code or "County, ST"
 * resolves to one feature. ReadKeyTables parses the country, state and alias tables from JSON; the
 * FeatureKeys constructor then adds the layer's own key properties at level 0 and, depending on
 * the layer's kind, codes, names and aliases at higher levels, where a lower level always
 * displaces a higher one. Find looks a value up exactly, with a county-within-state fallback, and
 * Closest suggests display names by bounded edit distance. Both sides of every lookup pass through
 * MatchKey, so keys must never be built any other way.
 */
#include "render/feature_keys.h"

#include <algorithm>
#include <array>

namespace kestgagv::render {

namespace {

using json = nlohmann::json;

// The letters of U+00C0 .. U+017F without their marks, one or two ASCII letters each ('.' for
// the few signs among them): enough for the names of Europe's and the Americas' places.
constexpr std::array<const char*, 192> kBase = {
    // U+00C0
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "ae",
    "c",
    "e",
    "e",
    "e",
    "e",
    "i",
    "i",
    "i",
    "i",
    // U+00D0
    "d",
    "n",
    "o",
    "o",
    "o",
    "o",
    "o",
    ".",
    "o",
    "u",
    "u",
    "u",
    "u",
    "y",
    "th",
    "ss",
    // U+00E0
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "ae",
    "c",
    "e",
    "e",
    "e",
    "e",
    "i",
    "i",
    "i",
    "i",
    // U+00F0
    "d",
    "n",
    "o",
    "o",
    "o",
    "o",
    "o",
    ".",
    "o",
    "u",
    "u",
    "u",
    "u",
    "y",
    "th",
    "y",
    // U+0100
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "c",
    "c",
    "c",
    "c",
    "c",
    "c",
    "c",
    "c",
    "d",
    "d",
    // U+0110
    "d",
    "d",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "g",
    "g",
    "g",
    "g",
    // U+0120
    "g",
    "g",
    "g",
    "g",
    "h",
    "h",
    "h",
    "h",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    // U+0130
    "i",
    "i",
    "ij",
    "ij",
    "j",
    "j",
    "k",
    "k",
    "k",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    // U+0140
    "l",
    "l",
    "l",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "o",
    "o",
    "o",
    "o",
    // U+0150
    "o",
    "o",
    "oe",
    "oe",
    "r",
    "r",
    "r",
    "r",
    "r",
    "r",
    "s",
    "s",
    "s",
    "s",
    "s",
    "s",
    // U+0160
    "s",
    "s",
    "t",
    "t",
    "t",
    "t",
    "t",
    "t",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    // U+0170
    "u",
    "u",
    "u",
    "u",
    "w",
    "w",
    "y",
    "y",
    "y",
    "z",
    "z",
    "z",
    "z",
    "z",
    "z",
    "s",
};

// Words that people write or leave out of the same name.
std::string Canonical(std::string word) {
  // Applied to each word by MatchKey, so "The Gambia" and "Gambia" give one key, as do "Saint
  // Lucia" and "St Lucia".
  if (word == "saint") return "st";
  if (word == "sainte") return "ste";
  if (word == "the") return "";
  return word;
}

// Edits between two texts, or `limit + 1` once it must exceed `limit`.
std::size_t Distance(std::string_view a, std::string_view b, std::size_t limit) {
  // The shorter text becomes `a`, so the single row has one cell per character of it plus one.
  if (a.size() > b.size()) std::swap(a, b);
  // The length difference is a lower bound on the edits, e.g. "ab" against "abcdef" with limit 3
  // needs at least 4.
  if (b.size() - a.size() > limit) return limit + 1;
  std::vector<std::size_t> row(a.size() + 1);
  for (std::size_t i = 0; i <= a.size(); ++i) row[i] = i;
  for (std::size_t j = 1; j <= b.size(); ++j) {
    // `best` is the smallest cell of the row being built; once a whole row exceeds the limit, no
    // later row can fall below it, so the loop stops early.
    std::size_t diagonal = row[0], best = j;
    row[0] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      const std::size_t up = row[i];
      row[i] = std::min({row[i] + 1, row[i - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
      best = std::min(best, row[i]);
    }
    if (best > limit) return limit + 1;
  }
  // e.g. "paris" against "parris" with limit 1 gives 1.
  return row[a.size()];
}

// A county's key within its state: the separator is no character MatchKey keeps.
std::string CountyKey(const std::string& county, const std::string& state) {
  // The state part is itself a match key, so state id "06" gives "orange|6" for Orange.
  return county + "|" + state;
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace

// "id" is read from the feature itself when present, else from its properties; a missing or null
// value gives "", and a non-string is written as JSON text, so the number 6 gives "6".
std::string FeatureProperty(const json& feature, const std::string& key) {
  const json* v = nullptr;
  if (key == "id" && feature.contains("id")) {
    v = &feature["id"];
  } else if (feature.contains("properties") && feature["properties"].is_object() &&
             feature["properties"].contains(key)) {
    v = &feature["properties"][key];
  }
  if (v == nullptr || v->is_null()) return {};
  return v->is_string() ? v->get<std::string>() : v->dump();
}

// ASCII letters are lowercased and digits kept; every other ASCII character ends a word, and words
// are joined with no separator, so "Trinidad & Tobago" gives "trinidadandtobago".
std::string MatchKey(std::string_view value) {
  std::string out, word;
  auto endWord = [&] {
    out += Canonical(std::move(word));
    word.clear();
  };
  for (std::size_t i = 0; i < value.size();) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') {
        word += static_cast<char>(c - 'A' + 'a');
      } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        word += static_cast<char>(c);
      } else {
        endWord();
        if (c == '&') out += "and";
      }
      ++i;
      continue;
    }
    // A two-byte letter of Latin-1 or Latin Extended-A loses its marks; other characters
    // (another script) are kept as they are.
    std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    length = std::min(length, value.size() - i);
    if (length == 2) {
      // Standard UTF-8 decoding of two bytes: C3 A9 gives code point 0xE9, which indexes the table
      // at 0x29.
      const unsigned point =
          ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(value[i + 1]) & 0x3Fu);
      if (point >= 0xC0 && point < 0x180) {
        const char* base = kBase[point - 0xC0];
        // A '.' entry ends the word like ASCII punctuation does.
        if (*base == '.') {
          endWord();
        } else {
          word += base;
        }
        i += 2;
        continue;
      }
      // No-break space and the typographic signs of Latin-1 part words.
      if (point < 0xC0) {
        endWord();
        i += 2;
        continue;
      }
    }
    // Typographic quotes and dashes (U+2010 .. U+201F) part words like their ASCII forms.
    if (length == 3 && c == 0xE2 && static_cast<unsigned char>(value[i + 1]) == 0x80 &&
        static_cast<unsigned char>(value[i + 2]) >= 0x90 &&
        static_cast<unsigned char>(value[i + 2]) <= 0x9F) {
      endWord();
      i += 3;
      continue;
    }
    // Everything else, including a stray continuation byte read as length 1, is kept raw in the
    // word.
    word.append(value.substr(i, length));
    i += length;
  }
  endWord();
  // Codes match without their leading zeros: "06" and "6" are one FIPS code.
  if (!out.empty() &&
      std::all_of(out.begin(), out.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // "06" gives "6", and "000" gives "0" rather than an empty key.
    const std::size_t first = out.find_first_not_of('0');
    out = first == std::string::npos ? "0" : out.substr(first);
  }
  return out;
}

bool ReadKeyTables(std::string_view isoCodes, std::string_view isoNames, std::string_view states,
                   std::string_view aliases, KeyTables* out, std::string* error) {
  // Parsing never throws: a bad text yields a discarded value, and the first failure's message is
  // what the caller gets.
  auto parse = [&](std::string_view text, const char* what, json* doc) {
    *doc = json::parse(text, nullptr, false);
    if (doc->is_discarded()) *error = std::string(what) + ": not valid JSON";
    return !doc->is_discarded();
  };
  json codes, names, postal, spelt;
  if (!parse(isoCodes, "the ISO country codes", &codes) ||
      !parse(isoNames, "the ISO country names", &names) ||
      !parse(states, "the US postal codes", &postal) ||
      !parse(aliases, "the key aliases", &spelt)) {
    return false;
  }
  // A wrong shape fails before anything is appended to `out`; the tables are appended to, never
  // cleared.
  if (!codes.is_array() || !names.is_object() || !names.contains("countries") ||
      !names["countries"].is_object() || !postal.is_object() || !spelt.is_object()) {
    *error = "the country and state code tables are not as their packages write them";
    return false;
  }
  const json& byCode = names["countries"];
  for (const json& row : codes) {
    // Rows without three leading strings are skipped without an error.
    if (!row.is_array() || row.size() < 3 || !row[0].is_string() || !row[1].is_string() ||
        !row[2].is_string()) {
      continue;
    }
    KeyTables::Country c{
        row[0].get<std::string>(), row[1].get<std::string>(), row[2].get<std::string>(), {}};
    if (auto it = byCode.find(c.alpha2); it != byCode.end()) {
      // A country's names may be one string or an array; names that are not strings are dropped.
      if (it->is_string()) c.names.push_back(it->get<std::string>());
      if (it->is_array()) {
        for (const json& n : *it) {
          if (n.is_string()) c.names.push_back(n.get<std::string>());
        }
      }
    }
    out->countries.push_back(std::move(c));
  }
  for (const auto& [code, name] : postal.items()) {
    if (name.is_string()) out->states.emplace_back(code, name.get<std::string>());
  }
  // Aliases are grouped by kind ("countries", "states", "counties" are the ones the constructor
  // reads), each a map from spelling to the key it stands for.
  for (const auto& [kind, list] : spelt.items()) {
    if (!list.is_object()) continue;
    auto& into = out->aliases[kind];
    for (const auto& [spelling, key] : list.items()) {
      if (key.is_string()) into.emplace_back(spelling, key.get<std::string>());
    }
  }
  return true;
}

// Empty keys are ignored. A lower level replaces the entry's features, the same level adds the
// feature if it is new (making the key ambiguous), and a higher level is ignored; e.g. "georgia"
// held at level 0 keeps its feature when a level-2 name for another feature comes later.
void FeatureKeys::Add(const std::string& key, std::size_t feature, int level) {
  if (key.empty()) return;
  auto [it, fresh] = index_.try_emplace(key);
  Entry& e = it->second;
  const auto f = static_cast<std::uint32_t>(feature);
  if (fresh || level < e.level) {
    e.level = level;
    e.features = {f};
  } else if (level == e.level &&
             std::find(e.features.begin(), e.features.end(), f) == e.features.end()) {
    e.features.push_back(f);
  }
}

const FeatureKeys::Entry* FeatureKeys::Lookup(std::string_view key) const {
  const auto it = index_.find(std::string(key));
  return it == index_.end() ? nullptr : &it->second;
}

// Without tables kind_ is empty, so only the layer's own keys are indexed and the generic
// `accepted_` text is used.
FeatureKeys::FeatureKeys(const json& features, const json& topology, const LayerGeography& layer,
                         const KeyTables* tables)
    : kind_(tables != nullptr ? layer.keys : std::string()) {
  const std::size_t n = features.size();
  names_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const json& f = features[i];
    // The display name falls back to the second key when the first is empty.
    names_[i] = FeatureProperty(f, layer.key);
    if (names_[i].empty()) names_[i] = FeatureProperty(f, layer.key2);
    for (const std::string* key : {&layer.key, &layer.key2}) {
      if (!key->empty()) Add(MatchKey(FeatureProperty(f, *key)), i, 0);
    }
  }
  // An alias is added only when the key it points to already resolves to exactly one feature, so
  // it must run after the kind's names and codes; it may point at a code added at level 1.
  auto aliases = [&](const char* kind, int level) {
    const auto it = tables->aliases.find(kind);
    if (it == tables->aliases.end()) return;
    for (const auto& [spelling, key] : it->second) {
      const Entry* e = Lookup(MatchKey(key));
      if (e != nullptr && e->features.size() == 1) Add(MatchKey(spelling), e->features[0], level);
    }
  };
  auto example = [&](std::size_t i) { return Quoted(names_[i]); };
  if (kind_ == "countries") {
    std::unordered_map<std::string, std::vector<std::size_t>> byId;
    for (std::size_t i = 0; i < n; ++i) {
      // Ids pass through MatchKey, so a feature id "004" meets a numeric code "4".
      const std::string id = MatchKey(FeatureProperty(features[i], "id"));
      if (!id.empty()) byId[id].push_back(i);
    }
    const KeyTables::Country* shown = nullptr;
    std::size_t shownAt = n;
    for (const KeyTables::Country& c : tables->countries) {
      const auto it = byId.find(MatchKey(c.numeric));
      if (it == byId.end()) continue;
      std::vector<std::size_t> at = it->second;
      // Two features of one code (a country and its islands): the code names the country.
      if (at.size() > 1) {
        std::vector<std::size_t> named;
        for (std::size_t i : at) {
          for (const std::string& name : c.names) {
            // Names are compared as match keys against each feature's display name.
            if (MatchKey(name) == MatchKey(names_[i])) named.push_back(i);
          }
        }
        if (named.size() == 1) {
          at = named;
          // The code itself, shared in the file, names that country too.
          index_[MatchKey(c.numeric)].features = {static_cast<std::uint32_t>(at.front())};
        }
      }
      for (std::size_t i : at) {
        Add(MatchKey(c.alpha2), i, 1);
        Add(MatchKey(c.alpha3), i, 1);
        for (const std::string& name : c.names) {
          Add(MatchKey(name), i, 2);
          // Official names become spellings for Closest besides the display names.
          spellings_.emplace_back(MatchKey(name), static_cast<std::uint32_t>(i));
        }
        // The feature with the smallest index that has a country supplies the examples in the
        // accepted-keys text.
        if (i < shownAt) {
          shownAt = i;
          shown = &c;
        }
      }
    }
    aliases("countries", 3);
    if (shown != nullptr) {
      accepted_ = "names (" + example(shownAt) + "), ISO 3166-1 alpha-2 (" + Quoted(shown->alpha2) +
                  "), alpha-3 (" + Quoted(shown->alpha3) + ") or numeric codes (" +
                  Quoted(shown->numeric) + ")";
    }
  } else if (kind_ == "states") {
    std::size_t shownAt = n;
    std::string shownCode;
    for (const auto& [code, name] : tables->states) {
      const Entry* e = Lookup(MatchKey(name));
      // A postal code is attached only where the state's name resolves to exactly one feature.
      if (e == nullptr || e->features.size() != 1) continue;
      Add(MatchKey(code), e->features[0], 1);
      if (e->features[0] < shownAt) {
        shownAt = e->features[0];
        shownCode = code;
      }
    }
    aliases("states", 3);
    if (shownAt < n) {
      accepted_ = "names (" + example(shownAt) + "), postal codes (" + Quoted(shownCode) +
                  ") or FIPS codes (" + Quoted(FeatureProperty(features[shownAt], "id")) + ")";
    }
  } else if (kind_ == "counties") {
    // A county's state is the first two digits of its FIPS code, named in the file's states.
    std::unordered_map<std::string, std::string> postalOf;  // a state's name key: its code
    for (const auto& [code, name] : tables->states) postalOf[MatchKey(name)] = code;
    if (const auto it = tables->aliases.find("states"); it != tables->aliases.end()) {
      for (const auto& [spelling, name] : it->second) {
        // Two-character state aliases also serve as postal codes, but try_emplace keeps the code
        // the table gave.
        if (spelling.size() == 2) postalOf.try_emplace(MatchKey(name), spelling);
      }
    }
    std::unordered_map<std::string, std::pair<std::string, std::string>> stateById;
    const json* states = nullptr;
    // The state names come from the topology's "states" object, not from the county features.
    if (topology.contains("objects") && topology["objects"].is_object() &&
        topology["objects"].contains("states")) {
      states = &topology["objects"]["states"];
    }
    if (states != nullptr && states->contains("geometries") && (*states)["geometries"].is_array()) {
      for (const json& s : (*states)["geometries"]) {
        const std::string id = FeatureProperty(s, "id"), name = FeatureProperty(s, "name");
        if (id.empty() || name.empty()) continue;
        const auto postal = postalOf.find(MatchKey(name));
        const std::string code = postal == postalOf.end() ? std::string() : postal->second;
        stateById[id] = {name, code};
        const std::string key = MatchKey(id);
        // A state's name, postal code and own id all lead to its id key, which Find uses to read
        // the text after the comma.
        stateOf_[MatchKey(name)] = key;
        if (!code.empty()) stateOf_[MatchKey(code)] = key;
        stateOf_[key] = key;
      }
    }
    std::size_t shownAt = n;
    std::pair<std::string, std::string> shownState;
    city_.assign(n, false);
    for (std::size_t i = 0; i < n; ++i) {
      const std::string id = FeatureProperty(features[i], "id");
      // A five-character id whose last three characters compare at or above "500" marks the
      // feature as a city.
      city_[i] = id.size() == 5 && id.compare(2, 3, "500") >= 0;
      const auto s = stateById.find(id.substr(0, 2));
      // Ids not of five characters, or with an unknown two-character state prefix, keep their bare
      // name and get no county key.
      if (id.size() != 5 || s == stateById.end()) continue;
      const std::string bare = names_[i];
      // The display name gains ", ST", or the state's name when it has no postal code.
      names_[i] = bare + ", " + (s->second.second.empty() ? s->second.first : s->second.second);
      Add(CountyKey(MatchKey(bare), MatchKey(id.substr(0, 2))), i, 0);
      // The first county whose state has a postal code supplies the examples.
      if (shownAt == n && !s->second.second.empty()) {
        shownAt = i;
        shownState = s->second;
      }
    }
    aliases("counties", 3);
    if (shownAt < n) {
      // The bare name is recovered by cutting at the last comma of the display name.
      const std::string bare = names_[shownAt].substr(0, names_[shownAt].rfind(','));
      const std::string id = FeatureProperty(features[shownAt], "id");
      accepted_ = "FIPS codes (" + Quoted(id) + " or " + Quoted(MatchKey(id)) +
                  "), \"County, ST\" (" + Quoted(bare + ", " + shownState.second) +
                  ") or \"County, State\" (" + Quoted(bare + ", " + shownState.first) +
                  "); a bare county name only where one county has it";
      unambiguous_ =
          "\"County, ST\" (e.g. " + Quoted(bare + ", " + shownState.second) + ") or FIPS codes";
    }
  }
  // Any other kind, or a layer where no example was found, describes the layer's own key
  // properties with the first feature's values.
  if (accepted_.empty() && n > 0) {
    accepted_ = "\"" + layer.key + "\" (" + example(0) + ")";
    if (!layer.key2.empty()) {
      accepted_ +=
          " or \"" + layer.key2 + "\" (" + Quoted(FeatureProperty(features[0], layer.key2)) + ")";
    }
  }
  if (unambiguous_.empty()) unambiguous_ = "codes";
  for (std::size_t i = 0; i < n; ++i) {
    // Display names, including counties' ", ST" suffix, are spellings for Closest, after the
    // official names.
    spellings_.emplace_back(MatchKey(names_[i]), static_cast<std::uint32_t>(i));
  }
}

FeatureMatch FeatureKeys::Find(std::string_view value) const {
  FeatureMatch m;
  // An exact key is tried first; for counties "Cook, IL" fails this, since county keys carry their
  // state.
  const Entry* e = Lookup(MatchKey(value));
  // "County, ST" and "County County, State": the county within its state.
  if (e == nullptr && kind_ == "counties") {
    const std::size_t comma = value.rfind(',');
    if (comma != std::string_view::npos) {
      // The state is the text after the last comma, matched as a name, postal code or id.
      const auto state = stateOf_.find(MatchKey(value.substr(comma + 1)));
      if (state != stateOf_.end()) {
        const std::string county = MatchKey(value.substr(0, comma));
        e = Lookup(CountyKey(county, state->second));
        // Suffixes are tried in order until one lookup succeeds, e.g. "Cook County, IL" gives
        // "cookcounty", which misses, and then "cook" within the state's key, which hits.
        for (const char* kind : {"county", "parish", "borough", "censusarea", "cityandborough",
                                 "municipality", "municipio", "city"}) {
          const std::string_view k(kind);
          if (e != nullptr) break;
          if (county.size() > k.size() &&
              county.compare(county.size() - k.size(), k.size(), k) == 0) {
            e = Lookup(CountyKey(county.substr(0, county.size() - k.size()), state->second));
            // "Baltimore city, MD" and "Baltimore County, MD" are two features of one name,
            // told apart as the Census writes them: the city is the independent one.
            if (e != nullptr && e->features.size() > 1 && !city_.empty()) {
              const bool city = k == "city";
              std::vector<std::uint32_t> kept;
              for (std::uint32_t f : e->features) {
                if (f < city_.size() && city_[f] == city) kept.push_back(f);
              }
              if (kept.size() == 1) {
                m.feature = kept.front();
                return m;
              }
            }
            // A city the Census no longer counts ("Bedford city, VA", merged into its county in
            // 2013) is not merged silently into the county of its name: it is reported.
            if (e != nullptr && e->features.size() == 1 && k == "city" && !city_.empty() &&
                !city_[e->features.front()]) {
              // Leaving the loop with e null reports no match rather than the county.
              e = nullptr;
              break;
            }
          }
        }
      }
    }
  }
  if (e == nullptr) return m;
  // One feature gives the match; several give candidates; none leaves the default FeatureMatch.
  if (e->features.size() == 1) {
    m.feature = e->features.front();
  } else {
    m.candidates.assign(e->features.begin(), e->features.end());
  }
  return m;
}

std::vector<std::string> FeatureKeys::Closest(std::string_view value, std::size_t most) const {
  const std::string key = MatchKey(value);
  std::vector<std::string> out;
  if (key.empty()) return out;
  // The allowed edits grow with the key: 1 up to 5 characters, 3 for a 9-character key.
  const std::size_t limit = std::max<std::size_t>(1, key.size() / 3);
  std::vector<std::pair<std::size_t, std::uint32_t>> scored;
  for (const auto& [spelling, feature] : spellings_) {
    std::size_t d = Distance(key, spelling, limit);
    // One name inside the other ("Hong Kong, China" and "Hong Kong") is close however long.
    const std::string& shorter = key.size() < spelling.size() ? key : spelling;
    const std::string& longer = key.size() < spelling.size() ? spelling : key;
    // Containment sets the distance to 1, which never exceeds the limit, but only when the shorter
    // key has at least 4 characters.
    if (shorter.size() >= 4 && longer.find(shorter) != std::string::npos)
      d = std::min<std::size_t>(d, 1);
    if (d <= limit) scored.emplace_back(d, feature);
  }
  // The stable sort keeps the order of spellings_ among equal distances, so official names come
  // before display names.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [d, feature] : scored) {
    const std::string& name = names_[feature];
    // Several spellings lead to one feature, so names are kept once each.
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    if (out.size() >= most) break;
  }
  return out;
}

}  // namespace kestgagv::render
