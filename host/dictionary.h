// The host's dataset dictionary, reached only through its virtual operations, and an
// in-memory implementation for hosts without their own and for tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/text.h"
#include "host/varspec.h"

namespace kestgagv {

class DsKestDictionary {
 public:
  virtual ~DsKestDictionary() = default;
  virtual unsigned GetVariableCount() const = 0;
  // A new record the caller owns; null for an index out of range.
  virtual std::unique_ptr<VarSpec> GetVariable(unsigned index) const = 0;
  // Answers whether the name is a variable of the dataset and, if so, its index.
  virtual bool GetIndexByName(const char* name, unsigned* index) const = 0;
  // The two single queries and the list query naming variables that may not take a role.
  virtual std::unique_ptr<VarSpec> GetWeightVariable() const = 0;
  virtual std::unique_ptr<VarSpec> GetFilterVariable() const = 0;
  virtual std::vector<std::unique_ptr<VarSpec>> GetReservedVariables() const = 0;
  // Brings the dictionary up to date with the dataset.
  virtual void Refresh() = 0;
};

struct DictionaryVariable {
  std::string name;
  VarType type = kVarScale;
  std::string label;
  VarFormat format;
};

// Dictionary held in memory. Names are unique ignoring case, as in the host's datasets.
class MemoryDictionary : public DsKestDictionary {
 public:
  MemoryDictionary() = default;
  explicit MemoryDictionary(std::vector<DictionaryVariable> variables);

  // Replaces the content (a dictionary change); false when a name occurs twice.
  bool Assign(std::vector<DictionaryVariable> variables);
  void SetWeight(std::string name) { weight_ = std::move(name); }
  void SetFilter(std::string name) { filter_ = std::move(name); }
  void SetReserved(std::vector<std::string> names) { reserved_ = std::move(names); }
  const std::vector<DictionaryVariable>& Variables() const { return variables_; }
  int RefreshCount() const { return refreshCount_; }

  unsigned GetVariableCount() const override;
  std::unique_ptr<VarSpec> GetVariable(unsigned index) const override;
  bool GetIndexByName(const char* name, unsigned* index) const override;
  std::unique_ptr<VarSpec> GetWeightVariable() const override;
  std::unique_ptr<VarSpec> GetFilterVariable() const override;
  std::vector<std::unique_ptr<VarSpec>> GetReservedVariables() const override;
  void Refresh() override { ++refreshCount_; }

 private:
  std::unique_ptr<VarSpec> ByName(const std::string& name) const;

  std::vector<DictionaryVariable> variables_;
  std::unordered_map<std::string_view, unsigned, NoCaseHash, NoCaseEqual> index_;  // views of names
  std::string weight_, filter_;
  std::vector<std::string> reserved_;
  int refreshCount_ = 0;
};

}  // namespace kestgagv
