// CtGraphData: the interface through which every dialog reads and changes a chart definition.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/attributes.h"
#include "host/collections.h"
#include "host/pstring.h"
#include "host/varspec.h"

namespace kestgagv {

// Owning list of variable records and the iterator handed out over it.
using VarList = TCoList<std::unique_ptr<VarSpec>>;
using VarIterator = TCoListIter<std::unique_ptr<VarSpec>>;

// One change of a definition's source list: the variable's name and, when it stood there
// before the change, its record as it was.
struct SourceChange {
  std::uint64_t revision = 0;
  std::string name;
  std::optional<VarSpec> before;
};

class CtGraphData {
 public:
  virtual ~CtGraphData() = default;

  virtual void Reset() = 0;
  virtual void Refresh() = 0;
  virtual const VarSpec* GetVariable(CtChartAttribute attr) const = 0;
  virtual const VarSpec* GetVariable(const char* name) const = 0;
  virtual void SetVariableType(const char* name, VarType type) = 0;
  virtual void SetVariable(const VarSpec& var, CtChartAttribute attr) = 0;
  virtual int SwapVariables(CtChartAttribute a, CtChartAttribute b) = 0;
  virtual void AddSourceVariable(const VarSpec& var) = 0;
  virtual void AddVariable(const VarSpec& var, CtChartAttribute attr) = 0;
  virtual void RemoveAllSourceVariables() = 0;
  virtual void RemoveAllVariables(CtChartAttribute attr) = 0;
  // Hook for host implementations that keep list roles elsewhere.
  virtual void CommitListChanges(CtChartAttribute) {}
  virtual VarIterator GetVariableIterator() const = 0;
  virtual VarIterator GetVariableIterator(CtChartAttribute attr) const = 0;
  virtual int IsPrimaryAttribute(CtChartAttribute attr) = 0;
  virtual int GetCoordinateSystem() const = 0;
  virtual void SetCoordinateSystem(int coordinate) = 0;
  virtual int GetEffect() const = 0;
  virtual void SetEffect(int effect) = 0;
  virtual int GetColorCluster() const = 0;
  virtual void SetColorCluster(int cluster) = 0;
  virtual int GetStyleCluster() const = 0;
  virtual void SetStyleCluster(int cluster) = 0;
  virtual int GetPercentStacked() const = 0;
  virtual void SetPercentStacked(int percent) = 0;
  // Every caller passes -1 for the two trailing integers.
  virtual void AddCombinedVariables(const VarSpec& group, const VarSpec& response,
                                    const TCoListV<VarSpec>& vars, const TCoListV<PString>& labels,
                                    int, int) = 0;
  virtual int IsCombinedVariable(const VarSpec& var) = 0;
  virtual int GetCombinedVariables(const VarSpec& var, VarSpec& group, VarSpec& response,
                                   TCoListV<VarSpec>& vars, TCoListV<PString>& labels) = 0;
  virtual void RemoveCombinedVariables(const VarSpec& var, int keepVariables) = 0;
  virtual void CommitCombinedChanges() {}
  virtual void AppendCombineSyntax(std::string& syntax) = 0;
  virtual int IsSavedStateStale() { return 0; }
  virtual void RemoveVariable(const VarSpec& var, CtChartAttribute attr) = 0;
  virtual VarSpec* FindVariable(const char* name) = 0;
  // The source list's variable of exactly that name, or null. Implementations with an index
  // should answer at once: the source list asks it for every item it shows.
  virtual const VarSpec* GetSourceVariable(const std::string& name) const;
  // Lists that show the source list follow it by its changes when the definition records them:
  // the revision now (0: no record is kept), and the changes after a revision in order (false
  // when they are not all known any more; then the list reads everything again).
  virtual std::uint64_t GetSourceRevision() const { return 0; }
  virtual bool GetSourceChanges(std::uint64_t, std::vector<const SourceChange*>*) const {
    return false;
  }

  // Appends a new record for each built-in whose flag is in the mask, in table order, with its
  // display format.
  static void GetBuiltins(int builtinMask, VarList& out);
  // A new built-in record for a name matching ignoring case (without display format), or null.
  std::unique_ptr<VarSpec> GetNamedBuiltin(const std::string& name) const;
};

// Appends free text to a command: line feeds become backslash-n, carriage returns go, and the
// result is quoted by the syntax quoting. An empty text appends nothing.
void AppendSyntaxText(std::string& syntax, const std::string& text);

}  // namespace kestgagv
