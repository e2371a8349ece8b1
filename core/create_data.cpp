/*
 * Keeps the state of a chart definition. Variables are spread over four places: a source list of
 * unassigned variables, single-variable roles, list roles, and combined sets indexed by their
 * group and response names. Assigning a variable to a role takes it out of the source list.
 * Removing it puts it back unless another role still holds it. Every change bumps revision_, and
 * changes to the source list are also journaled under sourceRevision_ so a viewer can catch up
 * incrementally. Refresh and PopulateFromDictionary reconcile this state with the dictionary,
 * SaveToRegistry and LoadFromRegistry persist it under a settings key, and a time-stamp match
 * decides whether saved state is reused or rebuilt.
 */
#include "core/create_data.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "host/registry.h"
#include "host/services.h"
#include "host/syntax.h"
#include "host/text.h"

namespace kestgagv {

// [SECTION] Index
//   Construction and source list
//   Roles
//   Combined sets
//   Dictionary: Reset, Refresh, Populate, sorting
//   Persistence: encodings, Save, Load

namespace {
// Shorthand for every name comparison below; these comparisons are case-sensitive, unlike the one
// in RemoveVariable.
const std::string& NameOf(const VarSpec& v) {
  return v.Name().str();
}
}  // namespace

// [SECTION] Construction and source list

CtCreateData::CtCreateData(CtChartAttribute primary, DsKestDictionary* dictionary, int builtinMask)
    : primary_(primary), builtinMask_(builtinMask), dictionary_(dictionary) {}

CtCreateData::~CtCreateData() = default;

namespace {
// Once the journal reaches this many entries, its older half (2048 entries) is dropped.
constexpr std::size_t kJournalLimit = 4096;
}

// Bumps both revisions on every source change, even with journaling off. When journaling is on, it
// records the name and a copy of the record as it was before the change; an append records no
// copy.
void CtCreateData::JournalChange(std::string_view name, const VarSpec* before) {
  ++sourceRevision_;
  ++revision_;
  if (!journaling_) return;
  if (journal_.size() >= kJournalLimit) {
    // Forget the older half; lists that are further behind read everything again.
    journal_.erase(journal_.begin(), journal_.begin() + kJournalLimit / 2);
    // Readers older than the kept entries must reread everything. For example, if the kept entries
    // start at revision 2049, the base becomes 2048.
    journalBase_ = journal_.front().revision - 1;
  }
  journal_.push_back(SourceChange{sourceRevision_, std::string(name),
                                  before ? std::optional<VarSpec>(*before) : std::nullopt});
}

// Empties the journal and moves the base up to the new revision, so any reader behind it gets
// false from GetSourceChanges and must reread the whole list.
void CtCreateData::JournalRestart() {
  ++sourceRevision_;
  ++revision_;
  journal_.clear();
  journalBase_ = sourceRevision_;
}

bool CtCreateData::GetSourceChanges(std::uint64_t since,
                                    std::vector<const SourceChange*>* out) const {
  // A since equal to the base yields every kept entry. Older or future revisions return false and
  // leave out untouched.
  if (since < journalBase_ || since > sourceRevision_) return false;
  // upper_bound relies on entries being in rising revision order, which holds because each
  // push_back uses a freshly incremented revision.
  auto first =
      std::upper_bound(journal_.begin(), journal_.end(), since,
                       [](std::uint64_t r, const SourceChange& c) { return r < c.revision; });
  for (auto it = first; it != journal_.end(); ++it) out->push_back(&*it);
  return true;
}

void CtCreateData::SourceAppend(std::unique_ptr<VarSpec> var) {
  // A name stands at most once in the source list.
  source_.Append(std::move(var));
  // The record is appended first so its list node can be indexed. If the index already has the
  // name, the new record is dropped and nothing is journaled.
  const auto node = std::prev(source_.end());
  if (!sourceIndex_.insert(node)) {
    source_.Erase(node);
    return;
  }
  JournalChange(NameOf(**node), nullptr);
}

std::unique_ptr<VarSpec> CtCreateData::SourceTake(std::string_view name) {
  const SourceIndex::Node* found = sourceIndex_.find(name);
  if (found == nullptr) return nullptr;
  const VarList::iterator node = *found;
  // The journal entry is written before erasing, so it keeps a copy of the record being removed. A
  // missing name returns null and journals nothing.
  JournalChange(name, node->get());
  sourceIndex_.erase(name);
  std::unique_ptr<VarSpec> out = std::move(*node);
  source_.Erase(node);
  return out;
}

VarSpec* CtCreateData::SourceFind(std::string_view name) const {
  const SourceIndex::Node* found = sourceIndex_.find(name);
  return found == nullptr ? nullptr : (*found)->get();
}

void CtCreateData::SourceReplace(std::string_view name, const VarSpec& with) {
  const SourceIndex::Node* found = sourceIndex_.find(name);
  if (found == nullptr) return;
  const VarList::iterator node = *found;
  JournalChange(name, node->get());
  // The index key comes from the record's name, so it is removed and re-added around the
  // assignment. The record keeps its position in the list.
  sourceIndex_.erase(name);
  **node = with;
  sourceIndex_.insert(node);
}

void CtCreateData::SourceClear() {
  JournalRestart();
  // sorted_ holds raw pointers into the records about to be destroyed, so it is emptied first.
  sorted_.RemoveAll();
  sourceIndex_.clear();
  source_.RemoveAll();
}

// Rebuilds the source list in the order of vars. A name already held keeps its node, which is
// moved and updated; a new name gets a copy; later duplicates in vars are skipped. Held names that
// vars leaves out are destroyed with the old list.
void CtCreateData::ReplaceSourceVariables(const std::vector<const VarSpec*>& vars) {
  sorted_.RemoveAll();
  VarList fresh;
  SourceIndex index;
  index.reserve(vars.size());
  for (const VarSpec* v : vars) {
    if (index.contains(NameOf(*v))) continue;  // a name stands once
    if (const SourceIndex::Node* held = sourceIndex_.find(NameOf(*v))) {
      VarList::iterator node = *held;
      sourceIndex_.erase(NameOf(*v));
      fresh.MoveToEnd(source_, node);
      // v may be this very record when the caller passes the current list back, in which case the
      // self-assignment is skipped.
      if (node->get() != v) **node = *v;
    } else {
      fresh.Append(std::make_unique<VarSpec>(*v));
    }
    index.insert(std::prev(fresh.end()));
  }
  // What the list no longer shows goes; its keys must leave the index before its records.
  JournalRestart();
  sourceIndex_.clear();
  // After the swap, fresh holds the leftover old records and destroys them at the end of the
  // scope.
  source_.Swap(fresh);
  sourceIndex_ = std::move(index);
}

void CtCreateData::AddSourceVariable(const VarSpec& var) {
  SourceAppend(std::make_unique<VarSpec>(var));
}

void CtCreateData::RemoveAllSourceVariables() {
  SourceClear();
}

VarIterator CtCreateData::GetVariableIterator() const {
  return VarIterator(&source_);
}

VarIterator CtCreateData::GetVariableIterator(CtChartAttribute attr) const {
  VarList* list = RoleList(attr);
  // An empty iterator is returned when no list is stored for the role.
  return list ? VarIterator(list) : VarIterator();
}

// [SECTION] Roles

VarList* CtCreateData::RoleList(CtChartAttribute attr) const {
  const auto* list = lists_.Find(attr);
  return list ? list->get() : nullptr;
}

bool CtCreateData::IsReserved(const std::string& name) const {
  for (const auto& r : reserved_) {
    if (NameOf(*r) == name) return true;
  }
  return false;
}

// Checked before a variable returns to the source list, so a variable that another role still
// holds does not also show as unused.
bool CtCreateData::OtherRoleHolds(const std::string& name, CtChartAttribute except) const {
  for (const auto& [attr, var] : singles_) {
    if (attr != except && NameOf(*var) == name) return true;
  }
  for (const auto& [attr, list] : lists_) {
    if (attr == except) continue;
    for (const auto& var : *list) {
      if (NameOf(*var) == name) return true;
    }
  }
  return false;
}

const VarSpec* CtCreateData::GetVariable(CtChartAttribute attr) const {
  const auto* var = singles_.Find(attr);
  return var ? var->get() : nullptr;
}

const VarSpec* CtCreateData::GetVariable(const char* name) const {
  // The const_cast only serves the lookup; the result is handed out as const.
  return const_cast<CtCreateData*>(this)->FindVariable(name);
}

// Searches the source list through its index, then the single roles, then the list roles, and the
// first match wins. Reserved variables and combined-set records are not searched, and a null name
// gives null.
VarSpec* CtCreateData::FindVariable(const char* name) {
  if (name == nullptr) return nullptr;
  const std::string n(name);
  if (VarSpec* v = SourceFind(n)) return v;
  for (auto& [attr, var] : singles_) {
    if (NameOf(*var) == n) return var.get();
  }
  for (auto& [attr, list] : lists_) {
    for (auto& var : *list) {
      if (NameOf(*var) == n) return var.get();
    }
  }
  return nullptr;
}

// Assigns a variable to a single role. Reserved names are ignored, and an empty name only clears
// the role.
void CtCreateData::SetVariable(const VarSpec& given, CtChartAttribute attr) {
  ++revision_;
  // The caller may hand in a record this definition holds; it may go below.
  const VarSpec var = given;
  const std::string& name = NameOf(var);
  if (!name.empty() && IsReserved(name)) return;
  // The role's previous variable returns to the source unless another role holds it. For example,
  // setting role 0 to b while it holds a puts a back in the source list.
  if (std::unique_ptr<VarSpec> old = singles_.Take(attr)) {
    if (!OtherRoleHolds(NameOf(*old), attr)) SourceAppend(std::move(old));
  }
  if (name.empty()) return;
  // Any other single role holding the same name is emptied. List roles holding it keep it.
  for (auto it = singles_.begin(); it != singles_.end();) {
    it = NameOf(*it->second) == name ? singles_.Erase(it) : std::next(it);
  }
  // When the name came from another role it is not in the source list, and this does nothing.
  SourceTake(name);
  singles_.Set(attr, std::make_unique<VarSpec>(var));
}

// Either role may be empty, in which case the other's variable simply moves. The source list is
// untouched, so nothing is journaled, and the result is always 1.
int CtCreateData::SwapVariables(CtChartAttribute a, CtChartAttribute b) {
  ++revision_;
  std::unique_ptr<VarSpec> va = singles_.Take(a);
  std::unique_ptr<VarSpec> vb = singles_.Take(b);
  if (vb) singles_.Set(a, std::move(vb));
  if (va) singles_.Set(b, std::move(va));
  return 1;
}

void CtCreateData::AddVariable(const VarSpec& given, CtChartAttribute attr) {
  ++revision_;
  const VarSpec var = given;  // may be a record of the source list, which goes below
  if (IsReserved(NameOf(var))) return;
  auto* slot = lists_.Find(attr);
  // The list is created on first use; RemoveVariable and DeleteEverywhere drop it again once it is
  // empty.
  if (slot == nullptr) slot = &lists_.Set(attr, std::make_unique<VarList>());
  SourceTake(NameOf(var));
  (*slot)->Append(std::make_unique<VarSpec>(var));
}

// Matches the name ignoring case, together with the observation index, and returns the record to
// the source list. SourceAppend discards it if the name is already listed there.
void CtCreateData::RemoveVariable(const VarSpec& var, CtChartAttribute attr) {
  ++revision_;
  VarList* list = RoleList(attr);
  if (list == nullptr) return;
  auto it = list->FindIf([&](const std::unique_ptr<VarSpec>& v) {
    return EqualsNoCase(NameOf(*v), NameOf(var)) && v->ObsIndex() == var.ObsIndex();
  });
  if (it == list->end()) return;
  std::unique_ptr<VarSpec> taken = std::move(*it);
  list->Erase(it);
  SourceAppend(std::move(taken));
  // Dropping the emptied list makes RoleList return null for this role again.
  if (list->IsEmpty()) lists_.Remove(attr);
}

void CtCreateData::RemoveAllVariables(CtChartAttribute attr) {
  ++revision_;
  // The whole list is taken out first, so OtherRoleHolds no longer sees it. Members that another
  // role holds are destroyed along with the list.
  std::unique_ptr<VarList> list = lists_.Take(attr);
  if (!list) return;
  for (auto& var : *list) {
    if (!OtherRoleHolds(NameOf(*var), attr)) SourceAppend(std::move(var));
  }
}

void CtCreateData::SetVariableType(const char* name, VarType type) {
  ++revision_;
  VarSpec* var = FindVariable(name);
  if (var == nullptr) return;
  // A journal entry is written only when the record found is the source list's own and its type
  // actually changes. Role records change silently, apart from revision_.
  if (var == SourceFind(var->Name().str()) && var->GetType() != type)
    JournalChange(var->Name().str(), var);
  var->SetType(type);
  // Both the group and the response name map to the same set, so the name decides which half is
  // retyped.
  if (CombinedVariables* set = FindCombined(name)) {
    if (NameOf(set->group) == name) {
      set->group.SetType(type);
    } else {
      set->response.SetType(type);
    }
  }
}

// [SECTION] Combined sets

CtCreateData::CombinedVariables* CtCreateData::FindCombined(const std::string& name) const {
  // The map holds raw pointers; ownership stays with combined_.
  CombinedVariables* const* set = combinedByName_.Find(PString(name));
  return set ? *set : nullptr;
}

// Unindexes both names and hands ownership to the caller, or returns null if the set is not in
// combined_. Callers that drop the result destroy the set.
std::unique_ptr<CtCreateData::CombinedVariables> CtCreateData::DetachCombined(
    CombinedVariables* set) {
  combinedByName_.Remove(set->group.Name());
  combinedByName_.Remove(set->response.Name());
  std::unique_ptr<CombinedVariables> out;
  auto it = combined_.FindIf([set](const auto& s) { return s.get() == set; });
  if (it != combined_.end()) {
    out = std::move(*it);
    combined_.Erase(it);
  }
  return out;
}

// Destroys every record carrying the name, in the source list and in single and list roles;
// emptied lists go. Reserved variables and combined sets are untouched.
void CtCreateData::DeleteEverywhere(const std::string& name) {
  ++revision_;
  SourceTake(name);
  for (auto it = singles_.begin(); it != singles_.end();) {
    it = NameOf(*it->second) == name ? singles_.Erase(it) : std::next(it);
  }
  for (auto it = lists_.begin(); it != lists_.end();) {
    VarList& list = *it->second;
    for (auto v = list.begin(); v != list.end();) {
      v = NameOf(**v) == name ? list.Erase(v) : std::next(v);
    }
    it = list.IsEmpty() ? lists_.Erase(it) : std::next(it);
  }
  // sorted_ may point at records destroyed above.
  sorted_.RemoveAll();
}

// The two trailing int arguments are ignored.
void CtCreateData::AddCombinedVariables(const VarSpec& groupIn, const VarSpec& responseIn,
                                        const TCoListV<VarSpec>& varsIn,
                                        const TCoListV<PString>& labelsIn, int, int) {
  ++revision_;
  // Copies first: the arguments may be parts of the set that is replaced below.
  const VarSpec group = groupIn;
  const VarSpec response = responseIn;
  const TCoListV<VarSpec> vars = varsIn;
  const TCoListV<PString> labels = labelsIn;
  // Records that carry the names of an earlier set take the new records' content.
  auto overwrite = [this](const VarSpec& with) {
    const std::string& name = NameOf(with);
    SourceReplace(name, with);
    for (auto& r : reserved_) {
      if (NameOf(*r) == name) *r = with;
    }
    for (auto& [attr, var] : singles_) {
      if (NameOf(*var) == name) *var = with;
    }
    for (auto& [attr, list] : lists_) {
      for (auto& var : *list) {
        if (NameOf(*var) == name) *var = with;
      }
    }
  };
  // If either new name belongs to an existing set, every held record named like the new group or
  // response takes on the new content, and the old set is destroyed. On the second pass, a set
  // that owns the other name is handled the same way.
  for (const VarSpec* named : {&group, &response}) {
    if (CombinedVariables* old = FindCombined(NameOf(*named))) {
      overwrite(group);
      overwrite(response);
      DetachCombined(old);
    }
  }
  auto set = std::make_unique<CombinedVariables>(CombinedVariables{group, response, vars, labels});
  // The response takes the display format of the first component as the dictionary knows it. With
  // no components, no dictionary or an unknown name, it keeps its own format.
  if (!vars.IsEmpty() && dictionary_ != nullptr) {
    unsigned index = 0;
    if (dictionary_->GetIndexByName(vars.begin()->Name().c_str(), &index)) {
      if (auto first = dictionary_->GetVariable(index)) set->response.SetFormat(first->GetFormat());
    }
  }
  // set.get() stays valid after ownership moves into combined_ on the next line.
  combinedByName_.Set(set->group.Name(), set.get());
  combinedByName_.Set(set->response.Name(), set.get());
  combined_.Append(std::move(set));
}

int CtCreateData::IsCombinedVariable(const VarSpec& var) {
  return FindCombined(NameOf(var)) != nullptr ? 1 : 0;
}

int CtCreateData::GetCombinedVariables(const VarSpec& var, VarSpec& group, VarSpec& response,
                                       TCoListV<VarSpec>& vars, TCoListV<PString>& labels) {
  // Returns 0 and leaves the outputs untouched when the name belongs to no set.
  const CombinedVariables* set = FindCombined(NameOf(var));
  if (set == nullptr) return 0;
  group = set->group;
  response = set->response;
  vars = set->vars;
  labels = set->labels;
  return 1;
}

// A keepVariables of 0 also deletes the group and response records from every role and the source
// list. Any other value leaves them wherever they are held.
void CtCreateData::RemoveCombinedVariables(const VarSpec& var, int keepVariables) {
  ++revision_;
  CombinedVariables* set = FindCombined(NameOf(var));
  if (set == nullptr) return;
  const std::unique_ptr<CombinedVariables> removed = DetachCombined(set);
  if (keepVariables == 0 && removed) {
    DeleteEverywhere(NameOf(removed->group));
    DeleteEverywhere(NameOf(removed->response));
  }
}

// Writes one /COMBINE clause per set, in insertion order: group and response with their type and
// label, then each component. Components are paired with labels in order, and those beyond the
// label list get none. Anything not categorical is written as SCALE. The trailing space is
// appended even when there are no sets.
void CtCreateData::AppendCombineSyntax(std::string& s) {
  auto typed = [](const VarSpec& v) {
    return v.GetType() == kVarCategorical ? "CATEGORICAL " : "SCALE ";
  };
  for (const auto& set : combined_) {
    s += " /COMBINE ";
    s += " GROUP=VAR(" + NameOf(set->group) + ") TYPE=" + typed(set->group);
    AppendSyntaxText(s, set->group.Label().str());
    s += " RESPONSE=VAR(" + NameOf(set->response) + ") TYPE=" + typed(set->response);
    AppendSyntaxText(s, set->response.Label().str());
    auto label = set->labels.begin();
    for (const VarSpec& var : set->vars) {
      s += " VAR(" + NameOf(var) + ") ";
      if (label != set->labels.end()) {
        AppendSyntaxText(s, label->str());
        ++label;
      }
    }
  }
  s += " ";
}

// [SECTION] Dictionary: Reset, Refresh, Populate, sorting

void CtCreateData::ClearAll() {
  ++revision_;
  // The name map goes before combined_ because it points into it. Reserved variables, the key and
  // the chart settings are left as they are.
  combinedByName_.RemoveAll();
  combined_.RemoveAll();
  SourceClear();
  singles_.RemoveAll();
  lists_.RemoveAll();
}

// Deletes the stored values under the key, clears all variables and resets both chart settings.
// The source list stays empty until something repopulates it.
void CtCreateData::Reset() {
  if (key_) key_->DeleteAllValues();
  ClearAll();
  // Every control back at its default, as the Reset prompt promises: a remembered
  // three-dimensional or horizontal chart must not survive it.
  SetCoordinateSystem(kCoordVertical);
  SetEffect(kEffectNone);
}

// Collects the weight variable, then the filter variable, then the dictionary's other reserved
// variables. With no dictionary the list stays empty.
void CtCreateData::RebuildReserved() {
  reserved_.RemoveAll();
  if (dictionary_ == nullptr) return;
  if (auto v = dictionary_->GetWeightVariable()) reserved_.Append(std::move(v));
  if (auto v = dictionary_->GetFilterVariable()) reserved_.Append(std::move(v));
  for (auto& v : dictionary_->GetReservedVariables()) reserved_.Append(std::move(v));
}

bool CtCreateData::InDictionary(const std::string& name) const {
  unsigned index = 0;
  return dictionary_ != nullptr && dictionary_->GetIndexByName(name.c_str(), &index);
}

std::unique_ptr<VarSpec> CtCreateData::DictionaryRecord(std::string_view name,
                                                        unsigned* next) const {
  if (dictionary_ == nullptr) return nullptr;
  // Held variables mostly follow the dictionary's order: the one after the last found is tried
  // first, which spares a lookup by name for nearly every variable of a wide dataset.
  if (next != nullptr && *next < dictionary_->GetVariableCount()) {
    std::unique_ptr<VarSpec> guess = dictionary_->GetVariable(*next);
    if (guess && NameOf(*guess) == name) {
      ++*next;
      return guess;
    }
  }
  // A lookup by name moves the hint just past the found index. For example, with next at 5 and the
  // variable at 9, the hint becomes 10.
  unsigned index = 0;
  if (!dictionary_->GetIndexByName(std::string(name).c_str(), &index)) return nullptr;
  std::unique_ptr<VarSpec> var = dictionary_->GetVariable(index);
  if (!var || NameOf(*var) != name) return nullptr;  // names are matched exactly
  if (next != nullptr) *next = index + 1;
  return var;
}

// Reloads the dictionary and reconciles every held record with it. Built-ins and combined-set
// names are left as they are.
void CtCreateData::Refresh() {
  ++revision_;
  sorted_.RemoveAll();
  if (dictionary_ == nullptr) return;
  dictionary_->Refresh();
  RebuildReserved();

  // Every held variable is looked up once: a relabelled one is replaced in place and keeps the
  // type chosen here; one the dataset no longer has (or now reserves) goes.
  const unsigned count = dictionary_->GetVariableCount();
  // seen marks dictionary indices already held, so the loop further down adds only variables that
  // nothing holds.
  std::vector<bool> seen(count, false);
  // Names to drop are collected and deleted only after the walks, because DeleteEverywhere erases
  // from the containers being iterated.
  std::vector<std::string> gone;
  unsigned next = 0;
  auto merge = [&](VarSpec& held, bool inSource) {
    if (held.GetType() == kVarBuiltin || FindCombined(NameOf(held)) != nullptr) return;
    const std::string name = NameOf(held);
    std::unique_ptr<VarSpec> fresh = DictionaryRecord(name, &next);
    if (!fresh || IsReserved(name)) {
      gone.push_back(name);
      return;
    }
    if (fresh->ObsIndex() < count) seen[fresh->ObsIndex()] = true;
    // Only a changed label brings in the fresh record, which keeps the held type. With an equal
    // label the held record stays as is.
    if (held.Label() == fresh->Label()) return;
    fresh->SetType(held.GetType());
    if (inSource) {
      // Source records go through SourceReplace so the change is journaled and the index stays
      // consistent; role records are assigned in place.
      SourceReplace(name, *fresh);
    } else {
      held = *fresh;
    }
  };
  for (auto& var : source_) merge(*var, true);
  for (auto& [attr, var] : singles_) merge(*var, false);
  for (auto& [attr, list] : lists_) {
    for (auto& var : *list) merge(*var, false);
  }
  // What the dataset has and nothing holds joins the source list, in dictionary order.
  for (unsigned i = 0; i < count; ++i) {
    if (seen[i]) continue;
    std::unique_ptr<VarSpec> fresh = dictionary_->GetVariable(i);
    // FindVariable also catches a held variable whose index was not marked, so nothing is listed
    // twice.
    if (!fresh || IsReserved(NameOf(*fresh)) || FindVariable(NameOf(*fresh).c_str()) != nullptr)
      continue;
    SourceAppend(std::move(fresh));
  }

  // A combined set whose components left the dataset goes with its two variables; one whose
  // components are all there is kept: dropping it on every refresh would lose the person's work.
  std::vector<std::string> brokenSets;
  for (const auto& set : combined_) {
    bool intact = true;
    for (const VarSpec& component : set->vars) {
      // A component counts as missing when the dataset lacks it or now reserves it.
      if (!InDictionary(NameOf(component)) || IsReserved(NameOf(component))) intact = false;
    }
    if (!intact) brokenSets.push_back(NameOf(set->group));
  }
  for (const std::string& name : brokenSets) {
    // A record carrying only the name is enough, since the set is looked up by name. The 0 also
    // deletes the group and response everywhere.
    RemoveCombinedVariables(VarSpec(PString(name), kVarAny, PString(), 0, 0), 0);
  }
  for (const std::string& name : gone) DeleteEverywhere(name);
}

// Rebuilds from scratch: first the built-ins allowed by builtinMask_, then every non-reserved
// dictionary variable in dictionary order. Journaling is off during the fill, and both paths end
// with journaling back on and a single restart.
void CtCreateData::PopulateFromDictionary() {
  ClearAll();
  journaling_ = false;  // one restart stands for the whole fill
  VarList builtins;
  GetBuiltins(builtinMask_, builtins);
  for (auto& b : builtins) SourceAppend(std::move(b));
  RebuildReserved();
  if (dictionary_ == nullptr) {
    journaling_ = true;
    JournalRestart();
    return;
  }
  const unsigned count = dictionary_->GetVariableCount();
  sourceIndex_.reserve(count + builtins.Count());
  for (unsigned i = 0; i < count; ++i) {
    std::unique_ptr<VarSpec> var = dictionary_->GetVariable(i);
    if (var && !IsReserved(NameOf(*var))) SourceAppend(std::move(var));
  }
  journaling_ = true;
  JournalRestart();
}

// Collects source, single-role and list-role records, optionally without built-ins, and
// stable-sorts them by name through PString::Compare, so ties keep that collection order. The
// result is a member rebuilt on each call.
TCoList<VarSpec*>* CtCreateData::GetSortedVariables(int includeBuiltins) {
  std::vector<VarSpec*> all;
  auto take = [&](VarSpec* v) {
    if (includeBuiltins != 0 || v->GetType() != kVarBuiltin) all.push_back(v);
  };
  for (auto& v : source_) take(v.get());
  for (auto& [attr, var] : singles_) take(var.get());
  for (auto& [attr, list] : lists_) {
    for (auto& var : *list) take(var.get());
  }
  std::stable_sort(all.begin(), all.end(), [](const VarSpec* a, const VarSpec* b) {
    return a->Name().Compare(b->Name().c_str()) < 0;
  });
  sorted_.RemoveAll();
  for (VarSpec* v : all) sorted_.Append(v);
  return &sorted_;
}

// [SECTION] Persistence: encodings, Save, Load

void CtCreateData::SetRegistryKey(const char* key) {
  // A null key turns saving off; IsSavedStateStale then reports 1 and LoadFromRegistry falls
  // straight back to PopulateFromDictionary.
  key_ = key ? std::make_unique<KestRegRef>(key) : nullptr;
}

// The letter is B for built-ins, D for categorical and C for anything else, followed by the name,
// so a categorical age becomes Dage.
std::string CtCreateData::EncodeVariable(const VarSpec& var) {
  const char* letter = var.GetType() == kVarBuiltin       ? "B"
                       : var.GetType() == kVarCategorical ? "D"
                                                          : "C";
  return letter + NameOf(var);
}

namespace {

// Written as 0, then the digits, then a semicolon: 12 becomes 012;.
void EncodeCount(std::string& out, std::size_t n) {
  out += "0" + std::to_string(n) + ";";
}
// The length comes before the bytes, so the text may contain semicolons: ab;c becomes 04;ab;c.
void EncodeText(std::string& out, const std::string& text) {
  EncodeCount(out, text.size());
  out += text;
}
void EncodeRecord(std::string& out, const VarSpec& var, const std::string& label) {
  // Only scale writes C; every other type, built-ins included, writes D.
  EncodeText(out, var.GetType() == kVarScale ? "C" : "D");
  EncodeText(out, NameOf(var));
  EncodeText(out, label);
}

// Reader of the counted encoding; every read is checked against what is left of the text.
class CountedReader {
 public:
  explicit CountedReader(const std::string& text) : text_(text) {}
  // Needs a leading 0, one to nine digits and a semicolon. On failure pos_ is left unchanged.
  bool Count(std::size_t* out) {
    if (pos_ >= text_.size() || text_[pos_] != '0') return false;
    std::size_t p = pos_ + 1;
    std::size_t value = 0;
    std::size_t digits = 0;
    while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') {
      if (++digits > 9) return false;  // no count of ours needs more
      value = value * 10 + static_cast<std::size_t>(text_[p] - '0');
      ++p;
    }
    if (digits == 0 || p >= text_.size() || text_[p] != ';') return false;
    pos_ = p + 1;
    *out = value;
    return true;
  }
  bool Text(std::string* out) {
    std::size_t length = 0;
    // A length longer than what remains fails here instead of reading past the end.
    if (!Count(&length) || length > text_.size() - pos_) return false;
    out->assign(text_, pos_, length);
    pos_ += length;
    return true;
  }
  // Reads the type, name and label. Anything but C becomes categorical, an empty name fails, and
  // the record gets no observation index.
  bool Record(VarSpec* var, std::string* label) {
    std::string type, name;
    if (!Text(&type) || !Text(&name) || !Text(label) || name.empty()) return false;
    *var = VarSpec(PString(name), type == "C" ? kVarScale : kVarCategorical, PString(*label),
                   VarSpec::kNoIndex, 0);
    return true;
  }

 private:
  // Only a reference is held, so the text must outlive the reader.
  const std::string& text_;
  std::size_t pos_ = 0;
};

// The current data's DataLoadTime and DataChangeTime are read from this root key.
std::string RootString(const char* name, const char* def) {
  return RegString(KestRegRef("kestwin"), name, def);
}

// Whole-number comparison of stored time stamps: leading digits count, anything else is 0.
long WholeNumber(const std::string& text) {
  // So "0042" and "42" compare equal, and an empty stamp gives 0.
  return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

// Layout: the set count, then per set the group record, the response record, the component count
// and the component records. A component without a label gets an empty label.
std::string CtCreateData::EncodeCombined(const TCoList<std::unique_ptr<CombinedVariables>>& sets) {
  std::string out;
  EncodeCount(out, sets.Count());
  for (const auto& set : sets) {
    EncodeRecord(out, set->group, set->group.Label().str());
    EncodeRecord(out, set->response, set->response.Label().str());
    EncodeCount(out, set->vars.Count());
    auto label = set->labels.begin();
    for (const VarSpec& var : set->vars) {
      const bool haveLabel = label != set->labels.end();
      EncodeRecord(out, var, haveLabel ? label->str() : std::string());
      if (haveLabel) ++label;
    }
  }
  return out;
}

// Stops at the first set that fails to parse and returns the complete sets before it. An
// unreadable leading count gives none.
std::vector<CtCreateData::CombinedVariables> CtCreateData::DecodeCombined(const std::string& text) {
  std::vector<CombinedVariables> out;
  CountedReader reader(text);
  std::size_t sets = 0;
  if (!reader.Count(&sets)) return out;
  // Counts are only trusted as far as the records they announce actually follow.
  for (std::size_t s = 0; s < sets; ++s) {
    CombinedVariables set;
    std::string label;
    std::size_t components = 0;
    // The group and response labels live in their records; label is then reused for each
    // component.
    if (!reader.Record(&set.group, &label) || !reader.Record(&set.response, &label) ||
        !reader.Count(&components)) {
      break;
    }
    bool intact = true;
    for (std::size_t c = 0; c < components; ++c) {
      VarSpec var;
      if (!reader.Record(&var, &label)) {
        intact = false;
        break;
      }
      set.vars.Append(var);
      set.labels.Append(PString(label));
    }
    if (!intact) break;
    out.push_back(std::move(set));
  }
  return out;
}

// Writes the whole state under the key's path: both time stamps, the coordinate system, the
// effect, the source list, the encoded combined sets, and one value per role named by its number.
void CtCreateData::SaveToRegistry() {
  if (!key_) return;
  const std::string& path = key_->Path();
  SettingsStore& store = Settings();
  const std::string loadTime = RootString("DataLoadTime", "");
  const std::string changeTime = RootString("DataChangeTime", "");
  // Saving the same state twice (both syntax passes synchronise) writes nothing new; a scratch
  // pass taken back since the last save makes the saved state unknown.
  const std::string stamps =
      path + '\n' + loadTime + '\n' + changeTime + '\n' + std::to_string(store.generation());
  // Skips the write when the revision and the stamps, store generation included, match the last
  // save and the key still has values. Otherwise the old values are deleted and everything is
  // rewritten.
  if (savedRevision_ == revision_ && savedStamps_ == stamps && store.NumValues(path) > 0) return;
  savedRevision_ = revision_;
  savedStamps_ = stamps;
  store.DeleteAllValues(path);
  store.SetString(path, "DataLoadTime", loadTime);
  store.SetString(path, "DataChangeTime", changeTime);
  store.SetLong(path, "CSys", coordinate_);
  store.SetLong(path, "Effects", effect_);
  std::string unused;
  for (const auto& var : source_) unused += EncodeVariable(*var) + ";";
  store.SetString(path, "Unused", unused);
  store.SetString(path, "Combined", EncodeCombined(combined_));
  for (const auto& [attr, var] : singles_) {
    // A single role stores one entry without a semicolon. A list role stores entries that each end
    // in a semicolon, plus one more, which is how LoadFromRegistry tells the two apart.
    store.SetString(path, std::to_string(attr), EncodeVariable(*var));
  }
  for (const auto& [attr, list] : lists_) {
    if (list->IsEmpty()) continue;
    std::string value;
    for (const auto& var : *list) value += EncodeVariable(*var) + ";";
    store.SetString(path, std::to_string(attr), value + ";");
  }
}

int CtCreateData::IsSavedStateStale() {
  if (!key_) return 1;
  // Only the load times are compared, as whole numbers. When both are missing, the defaults 2 and
  // 0 differ, so the state counts as stale.
  const std::string stored = RegString(*key_, "DataLoadTime", "2");
  const std::string current = RootString("DataLoadTime", "0");
  return WholeNumber(stored) != WholeNumber(current) ? 1 : 0;
}

// Turns an encoded entry back into a record. It tries the dictionary first, retyped by the letter
// unless that is B, then a built-in of that name, then a stored set's group or response. An entry
// shorter than two characters gives null.
std::unique_ptr<VarSpec> CtCreateData::Resolve(std::string_view entry,
                                               const std::vector<CombinedVariables>& stored,
                                               unsigned* next) const {
  if (entry.size() < 2) return nullptr;
  const char letter = entry[0];
  const std::string_view name = entry.substr(1);
  if (std::unique_ptr<VarSpec> var = DictionaryRecord(name, next)) {
    if (letter != 'B') var->SetType(letter == 'D' ? kVarCategorical : kVarScale);
    return var;
  }
  if (auto builtin = GetNamedBuiltin(std::string(name))) return builtin;
  for (const CombinedVariables& set : stored) {
    if (NameOf(set.group) == name) return std::make_unique<VarSpec>(set.group);
    if (NameOf(set.response) == name) return std::make_unique<VarSpec>(set.response);
  }
  return nullptr;
}

// Restores saved state only when both stored time stamps equal the current ones. If nothing was
// restored, or everything ends up empty, it falls back to PopulateFromDictionary.
void CtCreateData::LoadFromRegistry() {
  bool restored = false;
  // A load replaces everything: one restart of the record of changes stands for it.
  journaling_ = false;
  if (key_) {
    const std::string loadNow = RootString("DataLoadTime", "0");
    const std::string changeNow = RootString("DataChangeTime", "1");
    // The stored defaults differ from the current ones, so two missing stamps never match.
    const std::string loadThen = RegString(*key_, "DataLoadTime", "2");
    const std::string changeThen = RegString(*key_, "DataChangeTime", "2");
    // These are read before the time check, so even stale saved state brings back the coordinate
    // system and effect.
    coordinate_ = RegLong(*key_, "CSys", coordinate_);
    effect_ = RegLong(*key_, "Effects", effect_);
    if (loadNow == loadThen && changeNow == changeThen) {
      ClearAll();
      RebuildReserved();
      const std::vector<CombinedVariables> stored =
          DecodeCombined(RegString(*key_, "Combined", ""));

      const std::string unused = RegString(*key_, "Unused", "");
      sourceIndex_.reserve(static_cast<std::size_t>(std::count(unused.begin(), unused.end(), ';')) +
                           1);
      // The hint carries over between entries, since the source list was saved in its own order,
      // mostly the dictionary's.
      unsigned next = 0;
      for (std::size_t pos = 0; pos < unused.size();) {
        std::size_t end = unused.find(';', pos);
        if (end == std::string::npos) end = unused.size();  // a cut last entry still counts
        if (auto var = Resolve(std::string_view(unused).substr(pos, end - pos), stored, &next)) {
          if (!IsReserved(NameOf(*var))) {
            SourceAppend(std::move(var));
            restored = true;
          }
        }
        pos = end + 1;
      }

      struct Noted {
        CtChartAttribute attr;
        std::string name;
        bool list;
      };
      std::vector<Noted> noted;
      auto isStoredSetName = [&](const std::string& name) {
        return std::any_of(stored.begin(), stored.end(), [&](const CombinedVariables& s) {
          return NameOf(s.group) == name || NameOf(s.response) == name;
        });
      };
      // Role entries are gathered first: reading the key while roles change would be fragile.
      std::vector<std::pair<CtChartAttribute, std::string>> roles;
      // Only string values whose names start with a digit are roles, so DataLoadTime, CSys, Unused
      // and Combined are skipped. Up to six leading digits are parsed, so 12 gives role 12.
      for (std::size_t i = 0; i < key_->NumValues(); ++i) {
        const RegValue* value = key_->GetIndVar(i).Value();
        if (value == nullptr || value->kind != RegKind::kString || value->name.empty() ||
            value->name[0] < '0' || value->name[0] > '9') {
          continue;
        }
        long role = 0;
        std::size_t digits = 0;
        while (digits < value->name.size() && digits < 6 && value->name[digits] >= '0' &&
               value->name[digits] <= '9') {
          role = role * 10 + (value->name[digits] - '0');
          ++digits;
        }
        roles.emplace_back(static_cast<CtChartAttribute>(role), value->stringValue);
      }
      for (const auto& [attr, text] : roles) {
        // Any role entry counts as restored, even one that resolves to nothing.
        restored = true;
        if (text.find(';') == std::string::npos) {
          if (auto var = Resolve(text, stored, nullptr)) {
            SetVariable(*var, attr);
          } else if (text.size() > 1 && isStoredSetName(text.substr(1))) {
            noted.push_back(Noted{attr, text.substr(1), false});
          }
          continue;
        }
        // Only role 5 restores a list; list text stored under any other role is ignored.
        if (attr != kAttrPanel) continue;
        for (std::size_t pos = 0; pos < text.size();) {
          std::size_t end = text.find(';', pos);
          if (end == std::string::npos) end = text.size();
          const std::string entry = text.substr(pos, end - pos);
          pos = end + 1;
          if (entry.empty()) continue;
          if (auto var = Resolve(entry, stored, nullptr)) {
            AddVariable(*var, attr);
          } else if (entry.size() > 1 && isStoredSetName(entry.substr(1))) {
            noted.push_back(Noted{attr, entry.substr(1), true});
          }
        }
      }

      for (const CombinedVariables& set : stored) {
        // A stored set comes back only if neither its group nor its response name is a dataset
        // variable and every component is still in the dictionary. Components take the dictionary
        // record with their saved type.
        bool usable = !InDictionary(NameOf(set.group)) && !InDictionary(NameOf(set.response));
        TCoListV<VarSpec> components;
        for (const VarSpec& c : set.vars) {
          unsigned index = 0;
          std::unique_ptr<VarSpec> fromDict;
          if (dictionary_ != nullptr && dictionary_->GetIndexByName(NameOf(c).c_str(), &index)) {
            fromDict = dictionary_->GetVariable(index);
          }
          if (!fromDict) {
            usable = false;
            break;
          }
          fromDict->SetType(c.GetType());
          components.Append(*fromDict);
        }
        if (usable) AddCombinedVariables(set.group, set.response, components, set.labels, -1, -1);
      }
      for (const Noted& n : noted) {
        CombinedVariables* set = FindCombined(n.name);
        if (set == nullptr) continue;
        const VarSpec& var = NameOf(set->group) == n.name ? set->group : set->response;
        if (n.list) {
          AddVariable(var, n.attr);
        } else {
          SetVariable(var, n.attr);
        }
      }

      // Whatever no longer stands in the dataset goes. Dataset variables were resolved through
      // the dictionary just now; what remains to check are the variables of stored sets that
      // could not be added again.
      for (const CombinedVariables& set : stored) {
        for (const VarSpec* v : {&set.group, &set.response}) {
          if (FindCombined(NameOf(*v)) == nullptr && !InDictionary(NameOf(*v)))
            DeleteEverywhere(NameOf(*v));
        }
      }
    }
  }
  // Journaling returns and restarts on every path, so readers always reread after a load.
  journaling_ = true;
  JournalRestart();
  // An empty result falls back to the full dictionary, even when stored roles were found.
  if (!restored || (source_.IsEmpty() && singles_.IsEmpty() && lists_.IsEmpty())) {
    PopulateFromDictionary();
  }
}

}  // namespace kestgagv
