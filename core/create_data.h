// CtCreateData: the chart definition of the creation dialogs. It owns every variable record it
// holds, keeps the source list in the dictionary's order and naming, writes the combined-set
// clauses, and persists itself under a settings key.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/graph_data.h"
#include "core/source_index.h"
#include "host/dictionary.h"
#include "host/registry.h"

namespace kestgagv {

class CtCreateData : public CtGraphData {
 public:
  struct CombinedVariables {
    VarSpec group;
    VarSpec response;
    TCoListV<VarSpec> vars;
    TCoListV<PString> labels;
  };

  CtCreateData(CtChartAttribute primary, DsKestDictionary* dictionary, int builtinMask);
  ~CtCreateData() override;
  CtCreateData(const CtCreateData&) = delete;
  CtCreateData& operator=(const CtCreateData&) = delete;

  void Reset() override;
  void Refresh() override;
  const VarSpec* GetVariable(CtChartAttribute attr) const override;
  const VarSpec* GetVariable(const char* name) const override;
  void SetVariableType(const char* name, VarType type) override;
  void SetVariable(const VarSpec& var, CtChartAttribute attr) override;
  int SwapVariables(CtChartAttribute a, CtChartAttribute b) override;
  void AddSourceVariable(const VarSpec& var) override;
  void AddVariable(const VarSpec& var, CtChartAttribute attr) override;
  void RemoveAllSourceVariables() override;
  void RemoveAllVariables(CtChartAttribute attr) override;
  VarIterator GetVariableIterator() const override;
  VarIterator GetVariableIterator(CtChartAttribute attr) const override;
  int IsPrimaryAttribute(CtChartAttribute attr) override { return attr == primary_ ? 1 : 0; }
  int GetCoordinateSystem() const override { return coordinate_; }
  void SetCoordinateSystem(int coordinate) override {
    if (coordinate_ != coordinate) ++revision_;
    coordinate_ = coordinate;
  }
  int GetEffect() const override { return effect_; }
  void SetEffect(int effect) override {
    if (effect_ != effect) ++revision_;
    effect_ = effect;
  }
  int GetColorCluster() const override { return colorCluster_; }
  void SetColorCluster(int cluster) override { colorCluster_ = cluster; }
  int GetStyleCluster() const override { return styleCluster_; }
  void SetStyleCluster(int cluster) override { styleCluster_ = cluster; }
  int GetPercentStacked() const override { return percentStacked_; }
  void SetPercentStacked(int percent) override { percentStacked_ = percent; }
  void AddCombinedVariables(const VarSpec& group, const VarSpec& response,
                            const TCoListV<VarSpec>& vars, const TCoListV<PString>& labels, int,
                            int) override;
  int IsCombinedVariable(const VarSpec& var) override;
  int GetCombinedVariables(const VarSpec& var, VarSpec& group, VarSpec& response,
                           TCoListV<VarSpec>& vars, TCoListV<PString>& labels) override;
  void RemoveCombinedVariables(const VarSpec& var, int keepVariables) override;
  void AppendCombineSyntax(std::string& syntax) override;
  int IsSavedStateStale() override;
  void RemoveVariable(const VarSpec& var, CtChartAttribute attr) override;
  VarSpec* FindVariable(const char* name) override;
  const VarSpec* GetSourceVariable(const std::string& name) const override {
    return SourceFind(name);
  }
  std::uint64_t GetSourceRevision() const override { return sourceRevision_; }
  bool GetSourceChanges(std::uint64_t since, std::vector<const SourceChange*>* out) const override;

  // Replaces the settings key (null: nothing is persisted).
  void SetRegistryKey(const char* key);
  const KestRegRef* registryKey() const { return key_.get(); }
  void SaveToRegistry();
  void LoadFromRegistry();
  void PopulateFromDictionary();
  // Every variable of the source list and the roles, sorted by name (case-sensitive); the list
  // does not own them and is valid until the next call, Refresh or Reset.
  TCoList<VarSpec*>* GetSortedVariables(int includeBuiltins);

  // Makes the source list hold exactly these variables in this order: records it holds already
  // are moved (and take the given content), others are copied in, the rest are deleted. The
  // same end state as emptying the list and adding each, without copying what is there.
  void ReplaceSourceVariables(const std::vector<const VarSpec*>& vars);

  int builtinMask() const { return builtinMask_; }
  DsKestDictionary* dictionary() const { return dictionary_; }
  const TCoList<std::unique_ptr<CombinedVariables>>& combinedSets() const { return combined_; }

  // The stored encodings, shared by saving and loading.
  static std::string EncodeVariable(const VarSpec& var);
  static std::string EncodeCombined(const TCoList<std::unique_ptr<CombinedVariables>>& sets);
  // Decodes what is intact of a stored "Combined" value; damaged parts are left out.
  static std::vector<CombinedVariables> DecodeCombined(const std::string& text);

 private:
  // Source list with a name index, so that lookups by name stay cheap on wide datasets.
  void SourceAppend(std::unique_ptr<VarSpec> var);
  std::unique_ptr<VarSpec> SourceTake(std::string_view name);
  VarSpec* SourceFind(std::string_view name) const;
  // Gives a record of the source list new content (of the same name), keeping the index right.
  void SourceReplace(std::string_view name, const VarSpec& with);
  void SourceClear();
  // The record of changes: one entry per name added, removed or changed; bulk changes start it
  // anew, and it keeps a bounded number of entries.
  void JournalChange(std::string_view name, const VarSpec* before);
  void JournalRestart();

  // Empties everything but the settings (the registry is not touched).
  void ClearAll();
  void RebuildReserved();
  bool IsReserved(const std::string& name) const;
  // Whether a role other than `except` holds a variable of that name.
  bool OtherRoleHolds(const std::string& name, CtChartAttribute except) const;
  VarList* RoleList(CtChartAttribute attr) const;
  CombinedVariables* FindCombined(const std::string& name) const;
  // Takes the set out of the list and the name map and hands it to the caller.
  std::unique_ptr<CombinedVariables> DetachCombined(CombinedVariables* set);
  // Removes and deletes every record of that name in the source list and the roles.
  void DeleteEverywhere(const std::string& name);
  std::unique_ptr<VarSpec> Resolve(std::string_view entry,
                                   const std::vector<CombinedVariables>& stored,
                                   unsigned* next) const;
  // The dictionary's record of exactly that name, or null; `next` (may be null) is the index
  // to try first and is moved past the record found.
  std::unique_ptr<VarSpec> DictionaryRecord(std::string_view name, unsigned* next) const;
  bool InDictionary(const std::string& name) const;

  CtChartAttribute primary_;
  VarList source_;
  // Keyed by views of the records' own names: no key is stored twice.
  SourceIndex sourceIndex_;
  std::uint64_t sourceRevision_ = 1;
  std::uint64_t journalBase_ = 1;  // changes after this revision are all in the journal
  std::vector<SourceChange> journal_;
  bool journaling_ = true;
  // Every change of what SaveToRegistry writes bumps the revision; a save of the same revision
  // over the same stamps is skipped.
  std::uint64_t revision_ = 1;
  std::uint64_t savedRevision_ = 0;
  std::string savedStamps_;
  TCoList<VarSpec*> sorted_;  // not owning
  VarList reserved_;
  TCoMap<int, std::unique_ptr<VarSpec>> singles_;
  TCoMap<int, std::unique_ptr<VarList>> lists_;
  int coordinate_ = kCoordVertical;
  std::unique_ptr<KestRegRef> key_;
  int builtinMask_;
  DsKestDictionary* dictionary_;  // not owned
  int effect_ = kEffectNone;
  int styleCluster_ = 1;
  int colorCluster_ = 1;
  int percentStacked_ = 0;
  TCoList<std::unique_ptr<CombinedVariables>> combined_;
  TCoMapV<PString, CombinedVariables*> combinedByName_;  // not owning
};

}  // namespace kestgagv
