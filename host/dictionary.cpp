/*
 * MemoryDictionary keeps its variables in a vector and a case-insensitive hash index whose keys
 * are views of the names in that vector, mapped to their positions. Assign builds the index
 * against the incoming vector and swaps both in only on success. Every name lookup goes through
 * the index, and GetVariable builds a fresh VarSpec on each call. The weight, filter and reserved
 * queries resolve the names stored by their setters through ByName.
 */
#include "host/dictionary.h"

#include <cassert>

#include "host/syntax.h"
#include "host/text.h"

namespace kestgagv {

MemoryDictionary::MemoryDictionary(std::vector<DictionaryVariable> variables) {
  Assign(std::move(variables));
}

bool MemoryDictionary::Assign(std::vector<DictionaryVariable> variables) {
  // Keys view the names in the vector: build over the new vector, then take both at once.
  std::unordered_map<std::string_view, unsigned, NoCaseHash, NoCaseEqual> index;
  index.reserve(variables.size());
  for (unsigned i = 0; i < variables.size(); ++i) {
    // Readers refuse such names; a name the command language cannot hold would break commands.
    assert(VariableNameProblem(variables[i].name) == nullptr && "invalid variable name");
    // A second name equal ignoring case (say "Age" after "age") returns false before any member is
    // touched, so the old content stays.
    if (!index.emplace(variables[i].name, i).second) return false;
  }
  // Moving a vector hands over its buffer without moving the strings in it, so the views held by
  // the index stay valid.
  variables_ = std::move(variables);
  index_ = std::move(index);
  return true;
}

unsigned MemoryDictionary::GetVariableCount() const {
  return static_cast<unsigned>(variables_.size());
}

std::unique_ptr<VarSpec> MemoryDictionary::GetVariable(unsigned index) const {
  if (index >= variables_.size()) return nullptr;
  const DictionaryVariable& v = variables_[index];
  auto spec = std::make_unique<VarSpec>(PString(v.name), v.type, PString(v.label), index, 0);
  spec->SetFormat(v.format);
  return spec;
}

bool MemoryDictionary::GetIndexByName(const char* name, unsigned* index) const {
  if (name == nullptr) return false;
  auto it = index_.find(std::string_view(name));
  if (it == index_.end()) return false;
  // A null index pointer turns this into a plain membership test.
  if (index != nullptr) *index = it->second;
  return true;
}

std::unique_ptr<VarSpec> MemoryDictionary::ByName(const std::string& name) const {
  unsigned index = 0;
  // An empty name (no weight or filter set) yields null without a lookup.
  if (name.empty() || !GetIndexByName(name.c_str(), &index)) return nullptr;
  return GetVariable(index);
}

std::unique_ptr<VarSpec> MemoryDictionary::GetWeightVariable() const {
  return ByName(weight_);
}
std::unique_ptr<VarSpec> MemoryDictionary::GetFilterVariable() const {
  return ByName(filter_);
}

std::vector<std::unique_ptr<VarSpec>> MemoryDictionary::GetReservedVariables() const {
  std::vector<std::unique_ptr<VarSpec>> out;
  for (const std::string& name : reserved_) {
    // Reserved names that are not in the dictionary are skipped, so the result may be shorter than
    // the stored list.
    if (auto spec = ByName(name)) out.push_back(std::move(spec));
  }
  return out;
}

}  // namespace kestgagv
