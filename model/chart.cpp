/*
 * Reads a parsed IGRAPH command into one Chart and answers questions about it. ReadChart rejects
 * commands that failed their check or are not graphs. It then hands each subcommand, by keyword,
 * to a reader that adds to or overwrites fields of the same Chart, so for single-valued fields the
 * last subcommand wins. A final pass may give a combined set's category variable the COLOR role.
 * The queries work over the stored roles: Measure, Groups, GroupingRoles, Variables and Statistic.
 * The fit helpers build on GroupingRoles to split a fit line into passes and cells.
 */
#include "model/chart.h"

#include <algorithm>

#include "host/text.h"

namespace kestgagv::model {

// The item at i must be a word that names a summary function, otherwise the result is nullopt. A
// group attached right after it gives up to two numeric arguments, and items that are not numbers
// are skipped. For example, a function word with attached "(25 x 75)" gives arg1 25 and arg2 75.
std::optional<stats::Summary> SummaryAt(const CommandItems& items, std::size_t i) {
  if (i >= items.size() || !items[i].IsWord()) return std::nullopt;
  const auto f = stats::FunctionFromKeyword(items[i].text);
  if (!f) return std::nullopt;
  stats::Summary s{*f, 0, 0};
  if (i + 1 < items.size() && items[i + 1].IsGroup() && items[i + 1].attached) {
    std::vector<double> args;
    for (const CommandItem& a : items[i + 1].items) {
      double v = 0;
      if (a.Number(&v)) args.push_back(v);
    }
    if (!args.empty()) s.arg1 = args[0];
    if (args.size() > 1) s.arg2 = args[1];
  }
  return s;
}

namespace {

// Subcommands that name a role, with the role they stand for and their type when none is
// written. A role absent here is no role.
struct RoleRow {
  std::string_view keyword, role;
  bool categorical;
};
// X and Z are aliases of X1 and X2. The flag is the type a variable takes when no CATEGORICAL or
// SCALE follows it.
constexpr RoleRow kRoleRows[] = {
    {"X1", "X1", true},
    {"X", "X1", true},
    {"X2", "X2", true},
    {"Z", "X2", true},
    {"Y", "Y", false},
    {"COLOR", "COLOR", true},
    {"STYLE", "STYLE", true},
    {"SIZE", "SIZE", false},
    {"PANEL", "PANEL", true},
    {"CLUSTER", "CLUSTER", true},
    {"SUMMARYVAR", "SUMMARYVAR", false},
    {"POINTLABEL", "POINTLABEL", false},
    {"CASELABEL", "CASELABEL", false},
};

// Element subcommands and what they draw.
constexpr std::pair<std::string_view, Element> kElements[] = {
    {"BAR", Element::kBar},           {"LINE", Element::kLine},
    {"AREA", Element::kArea},         {"STACKBAR", Element::kStackBar},
    {"PIE", Element::kPie},           {"BOX", Element::kBox},
    {"ERRORBAR", Element::kErrorBar}, {"HISTOGRAM", Element::kHistogram},
    {"SCATTER", Element::kScatter},
};

constexpr std::pair<std::string_view, stats::ErrorKind> kErrorKinds[] = {
    {"CI", stats::ErrorKind::kConfidence},
    {"SD", stats::ErrorKind::kStdDev},
    {"SE", stats::ErrorKind::kStdError},
};

constexpr std::pair<std::string_view, stats::Kernel> kKernels[] = {
    {"NORMAL", stats::Kernel::kNormal},
    {"EPANECHNIKOV", stats::Kernel::kEpanechnikov},
    {"UNIFORM", stats::Kernel::kUniform},
};

// Returns the first number among the group's items, or the fallback when there is none. This keeps
// a previous level when the group holds no number.
double NumberIn(const CommandItem& group, double fallback) {
  for (const CommandItem& item : group.items) {
    double v = 0;
    if (item.Number(&v)) return v;
  }
  return fallback;
}

// The first group among the items that holds a summary.
std::optional<stats::Summary> SummaryIn(const CommandItems& items) {
  // A group whose first item is not a summary keyword is skipped, and the search goes on to the
  // next group.
  for (const CommandItem& item : items) {
    if (item.IsGroup()) {
      if (auto s = SummaryAt(item.items, 0)) return s;
    }
  }
  return std::nullopt;
}

// Every variable, and every word starting with '$', becomes a RoleVar under the row's role. One
// subcommand can therefore add several roles of the same name.
void ReadRole(const Subcommand& sub, const RoleRow& row, Chart& chart) {
  const CommandItems& items = sub.items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const CommandItem& item = items[i];
    RoleVar var;
    var.role = std::string(row.role);
    if (item.IsVar()) {
      var.name = item.text;
    } else if (item.IsWord() && !item.text.empty() && item.text[0] == '$') {
      var.name = item.text;
      var.builtin = true;
    } else {
      continue;
    }
    var.categorical = row.categorical;
    // What follows the variable up to the next one: its type and cluster or stack.
    for (std::size_t j = i + 1; j < items.size() && !items[j].IsVar(); ++j) {
      if (items[j].IsWord("CATEGORICAL")) var.categorical = true;
      if (items[j].IsWord("SCALE")) var.categorical = false;
      if (items[j].IsWord("CLUSTER")) var.cluster = true;
      if (items[j].IsWord("STACK")) var.stack = true;
    }
    // A built-in such as $COUNT is always scale, whatever words follow it.
    if (var.builtin) var.categorical = false;
    chart.roles.push_back(std::move(var));
  }
}

void ReadOrder(const Subcommand& sub, Chart& chart) {
  CategoryOrder order;
  const CommandItem* group = nullptr;
  for (const CommandItem& item : sub.items) {
    // The ordered variable is the first variable outside any group. When there are several groups,
    // only the last one is read.
    if (item.IsVar() && order.variable.empty()) order.variable = item.text;
    if (item.IsGroup()) group = &item;
  }
  if (order.variable.empty() || group == nullptr) return;
  const CommandItems& g = group->items;
  for (std::size_t i = 0; i < g.size(); ++i) {
    const CommandItem& item = g[i];
    if (item.IsWord("DESCENDING")) order.ascending = false;
    if (item.IsWord("ASCENDING")) order.ascending = true;
    if (item.IsWord("VALUES")) order.by = CategoryOrder::By::kValues;
    if (item.IsWord("LABEL")) order.by = CategoryOrder::By::kLabels;
    if (item.IsWord("OCCURRENCE")) order.by = CategoryOrder::By::kOccurrence;
    if (item.IsWord("COUNTS")) order.by = CategoryOrder::By::kCounts;
    if (item.IsWord("SHOWEMPTY")) order.omitEmpty = false;
    if (item.IsWord("OMITEMPTY")) order.omitEmpty = true;
    // A summary counts only past the group's first item. It switches the order to by-summary, and
    // the last one found wins.
    if (auto s = SummaryAt(g, i); s && i > 0) {
      order.by = CategoryOrder::By::kSummary;
      order.summary = *s;
    }
    if (item.IsVar()) order.of = item.text;
  }
  // Ordering by a summary needs a variable to summarise. Without one, the order falls back to
  // values.
  if (order.by == CategoryOrder::By::kSummary && order.of.empty()) {
    order.by = CategoryOrder::By::kValues;
  }
  chart.orders.push_back(std::move(order));
}

void ReadCombine(const Subcommand& sub, Chart& chart) {
  const CommandItems& items = sub.items;
  Combined set;
  enum { kNone, kValue, kCategory, kComponent } last = kNone;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const CommandItem& item = items[i];
    // A variable's part is chosen by the word two items before it: after GROUP it is the value,
    // after RESPONSE the category, and otherwise it is a component.
    const bool afterGroup = i >= 2 && items[i - 2].IsWord("GROUP");
    const bool afterResponse = i >= 2 && items[i - 2].IsWord("RESPONSE");
    if (item.IsVar()) {
      if (afterGroup) {
        set.value = item.text;
        last = kValue;
      } else if (afterResponse) {
        set.category = item.text;
        last = kCategory;
      } else {
        set.components.emplace_back(item.text, "");
        last = kComponent;
      }
    } else if (item.IsString()) {
      // A string labels the variable read last. A string before any variable is ignored.
      if (last == kValue) set.valueLabel = item.text;
      if (last == kCategory) set.categoryLabel = item.text;
      if (last == kComponent) set.components.back().second = item.text;
    }
  }
  // A set is kept only when it has a value, a category and at least one component.
  if (!set.value.empty() && !set.category.empty() && !set.components.empty()) {
    chart.combined.push_back(std::move(set));
  }
}

void ReadElement(const Subcommand& sub, Element element, Chart& chart) {
  // /ERRORBAR beside /BAR, /LINE or /AREA (the bar dialog's error bars) stands on that element.
  auto main = [](Element e) {
    return e == Element::kBar || e == Element::kLine || e == Element::kArea;
  };
  // For example, /BAR then /ERRORBAR sets errorBars and keeps the bar as the element, and
  // /ERRORBAR then /BAR also ends with a bar that has error bars. An /ERRORBAR with no bar, line
  // or area becomes the element itself.
  const bool over = (element == Element::kErrorBar && main(chart.element)) ||
                    (main(element) && chart.element == Element::kErrorBar);
  chart.errorBars = chart.errorBars || over;
  if (element != Element::kErrorBar || !over) {
    chart.element = element;
    chart.elementKeyword = sub.keyword;
  }
  const CommandItems& items = sub.items;
  switch (element) {
    case Element::kBar:
    case Element::kLine:
    case Element::kArea:
    case Element::kStackBar:
    case Element::kPie:
      // This overwrites any earlier summary, with nullopt when this element holds no summary
      // group.
      chart.summary = SummaryIn(items);
      break;
    case Element::kErrorBar:
      for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        for (const auto& [word, kind] : kErrorKinds) {
          // A CI, SD or SE word followed by a group sets the kind. The level is the group's first
          // number, or the earlier level if the group has none.
          if (items[i].IsWord(word) && items[i + 1].IsGroup()) {
            chart.errorKind = kind;
            chart.errorLevel = NumberIn(items[i + 1], chart.errorLevel);
          }
        }
      }
      break;
    case Element::kHistogram: {
      chart.cumulative = HasWord(items, "CUM");
      const CommandItem* curve = ValueOf(items, "CURVE");
      chart.normalCurve = curve != nullptr && curve->IsWord("ON");
      const std::size_t at = ValueIndex(items, "X1INTERVAL");
      if (at < items.size()) {
        double v = 0;
        if (items[at].IsWord("NUM")) {
          const CommandItem* n = ValueOf(items, "NUM");
          if (n != nullptr && n->Number(&v)) {
            chart.bins.mode = stats::BinRule::Mode::kCount;
            // The count is cast to int, so a written 7.9 gives 7 bins.
            chart.bins.count = static_cast<int>(v);
          }
        } else if (items[at].IsWord("WIDTH")) {
          const CommandItem* w = ValueOf(items, "WIDTH");
          // A width is taken only when it is positive. Otherwise the bin rule stays as it was.
          if (w != nullptr && w->Number(&v) && v > 0) {
            chart.bins.mode = stats::BinRule::Mode::kWidth;
            chart.bins.width = v;
          }
        }
      }
      double start = 0;
      if (const CommandItem* s = ValueOf(items, "X1START"); s != nullptr && s->Number(&start)) {
        chart.bins.start = start;
      }
      break;
    }
    default:
      break;
  }
}

void ReadFit(const Subcommand& sub, Chart& chart) {
  const CommandItems& items = sub.items;
  // Each later check overrides the earlier ones: LLR beats ORIGIN, ORIGIN beats REGRESSION, and
  // METHOD = MEAN beats all three.
  if (HasWord(items, "REGRESSION")) chart.fit = Chart::FitMethod::kRegression;
  if (HasWord(items, "ORIGIN")) chart.fit = Chart::FitMethod::kOrigin;
  if (HasWord(items, "LLR")) chart.fit = Chart::FitMethod::kSmoother;
  const CommandItem* method = ValueOf(items, "METHOD");
  if (method != nullptr && method->IsWord("MEAN")) chart.fit = Chart::FitMethod::kMean;
  // When several kernel words appear, the last in table order wins (UNIFORM over EPANECHNIKOV over
  // NORMAL).
  for (const auto& [word, kernel] : kKernels) {
    if (HasWord(items, word)) chart.kernel = kernel;
  }
  double v = 0;
  if (const CommandItem* m = ValueOf(items, "X1MULTIPLIER"); m != nullptr && m->Number(&v)) {
    chart.bandwidth = v;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].IsWord("INTERVAL")) continue;
    if (i + 1 < items.size() && items[i + 1].IsGroup()) {
      chart.fitLevel = NumberIn(items[i + 1], chart.fitLevel);
    }
    if (chart.fit == Chart::FitMethod::kMean) chart.fitMeanInterval = true;
    // MEAN and INDIVIDUAL count as interval kinds only between INTERVAL and the next LINE word.
    for (std::size_t j = i + 1; j < items.size() && !items[j].IsWord("LINE"); ++j) {
      if (items[j].IsWord("MEAN")) chart.fitMeanInterval = true;
      if (items[j].IsWord("INDIVIDUAL")) chart.fitIndividualInterval = true;
    }
  }
  const std::size_t line = ValueIndex(items, "LINE");
  // TOTAL and MEFFECT are read from LINE's value up to SPIKE or the end.
  for (std::size_t j = line; j < items.size() && !items[j].IsWord("SPIKE"); ++j) {
    if (items[j].IsWord("TOTAL")) chart.fitTotal = true;
    if (items[j].IsWord("MEFFECT")) chart.fitSubgroups = true;
  }
}

}  // namespace

// Returns the first role of that name, or null when there is none.
const RoleVar* Chart::Role(std::string_view role) const {
  for (const RoleVar& r : roles) {
    if (r.role == role) return &r;
  }
  return nullptr;
}

std::vector<const RoleVar*> Chart::Roles(std::string_view role) const {
  std::vector<const RoleVar*> out;
  for (const RoleVar& r : roles) {
    if (r.role == role) out.push_back(&r);
  }
  return out;
}

// A histogram measures its X1. Other charts use SUMMARYVAR first and fall back to Y, except pies,
// which have no measure without SUMMARYVAR.
const RoleVar* Chart::Measure() const {
  if (element == Element::kHistogram) return Role("X1");
  const RoleVar* m = Role("SUMMARYVAR");
  if (m == nullptr && element != Element::kPie) m = Role("Y");
  return m;
}

bool Chart::Groups(const RoleVar& r) const {
  // This compares the address with Measure's result, so only that exact RoleVar is excluded, not
  // another role naming the same variable.
  if (r.builtin || &r == Measure()) return false;
  if (r.role == "POINTLABEL" || r.role == "CASELABEL") return false;
  if (r.categorical) return true;
  // A plotted pie stands at its X1 and Y: each pair of their values a pie of its own.
  if (element == Element::kPie && (r.role == "X1" || r.role == "Y")) return true;
  // A scale variable in a grouping role groups by its distinct values (a bar per cylinder
  // count); a scatter's X1 is its axis and a scale colour its gradient.
  constexpr std::string_view kGrouping[] = {"X1", "X2", "COLOR", "STYLE", "PANEL", "CLUSTER"};
  if (std::find(std::begin(kGrouping), std::end(kGrouping), r.role) == std::end(kGrouping)) {
    return false;
  }
  // For example, a scale X1 groups a bar chart, but on a scatter it is the axis. A scale SIZE
  // never groups, because SIZE is not in the list.
  return element != Element::kScatter || (r.role != "X1" && r.role != "COLOR");
}

std::vector<const RoleVar*> Chart::GroupingRoles() const {
  std::vector<const RoleVar*> out;
  for (const RoleVar& r : roles) {
    if (Groups(r)) out.push_back(&r);
  }
  return out;
}

// Names appear in role order, then orders, then combined components, and a name may repeat.
// Built-ins are left out, but an order's variable is always added.
std::vector<std::string> Chart::Variables() const {
  std::vector<std::string> out;
  for (const RoleVar& r : roles) {
    if (!r.builtin) out.push_back(r.name);
  }
  for (const CategoryOrder& o : orders) {
    out.push_back(o.variable);
    if (!o.of.empty()) out.push_back(o.of);
  }
  for (const Combined& c : combined) {
    for (const auto& component : c.components) out.push_back(component.first);
  }
  return out;
}

// An explicit summary comes first. Next, a built-in measure whose name is a function keyword uses
// that function, a categorical measure gives the mode, and anything else falls back to the
// built-in count.
stats::Summary Chart::Statistic() const {
  if (summary) return *summary;
  const RoleVar* m = Measure();
  if (m != nullptr && m->builtin) {
    if (auto f = stats::FunctionFromKeyword(m->name)) return {*f, 0, 0};
  }
  if (m != nullptr && m->categorical) return {stats::Function::kMode, 0, 0};
  return {stats::Function::kBuiltinCount, 0, 0};
}

ChartRead ReadChart(const Command& command) {
  ChartRead out;
  if (!command.check.ok) {
    // The error reads "line:column: what", taken from the command's check.
    out.error = std::to_string(command.check.line) + ":" + std::to_string(command.check.column) +
                ": " + command.check.what;
    return out;
  }
  if (command.kind != Command::Kind::kGraph) {
    out.error = "a chart is an IGRAPH command";
    return out;
  }
  Chart& chart = out.chart;
  for (const Subcommand& sub : command.subcommands) {
    for (const RoleRow& row : kRoleRows) {
      if (sub.keyword == row.keyword) ReadRole(sub, row, chart);
    }
    for (const auto& [keyword, element] : kElements) {
      if (sub.keyword == keyword) ReadElement(sub, element, chart);
    }
    if (sub.keyword == "CATORDER") ReadOrder(sub, chart);
    if (sub.keyword == "COMBINE") ReadCombine(sub, chart);
    if (sub.keyword == "FITLINE") ReadFit(sub, chart);
    // A NORMALIZE word inside COORDINATE normalises the chart as well as its own subcommand does.
    if (sub.keyword == "NORMALIZE" ||
        (sub.keyword == "COORDINATE" && HasWord(sub.items, "NORMALIZE"))) {
      chart.normalize = true;
    }
  }
  // A combined set on an axis draws each of its components apart: its category variable, where
  // no role holds it, groups the chart as a colour would.
  for (const Combined& set : chart.combined) {
    // Names are compared without regard to case. Once a COLOR is added, later sets find one and
    // add no more, so at most one set colours the chart.
    const bool drawn = std::any_of(chart.roles.begin(), chart.roles.end(), [&](const RoleVar& r) {
      return EqualsNoCase(r.name, set.value);
    });
    const bool placed = std::any_of(chart.roles.begin(), chart.roles.end(), [&](const RoleVar& r) {
      return EqualsNoCase(r.name, set.category);
    });
    if (drawn && !placed && chart.Role("COLOR") == nullptr) {
      RoleVar color;
      color.role = "COLOR";
      color.name = set.category;
      color.categorical = true;
      chart.roles.push_back(std::move(color));
    }
  }
  out.ok = true;
  return out;
}

// The grouping roles that split a fit line (COLOR, STYLE, PANEL), in role order.
std::vector<const RoleVar*> FitRoles(const Chart& chart) {
  std::vector<const RoleVar*> sub;
  for (const RoleVar* k : chart.GroupingRoles()) {
    if (k->role == "COLOR" || k->role == "STYLE" || k->role == "PANEL") sub.push_back(k);
  }
  return sub;
}

// An empty pass counts as a total pass, because all_of is true on an empty range.
bool TotalPass(const std::vector<const RoleVar*>& pass) {
  return std::all_of(pass.begin(), pass.end(), [](const RoleVar* k) { return k->role == "PANEL"; });
}

std::vector<std::vector<const RoleVar*>> FitPasses(const Chart& chart) {
  const std::vector<const RoleVar*> sub = FitRoles(chart);
  std::vector<const RoleVar*> panels;
  for (const RoleVar* k : sub) {
    if (k->role == "PANEL") panels.push_back(k);
  }
  // Panels alone make no subgroups: each panel's total line is its only line.
  const bool grouped = panels.size() < sub.size();
  std::vector<std::vector<const RoleVar*>> passes;
  if (chart.fitTotal || !grouped) passes.push_back(panels);
  if (chart.fitSubgroups && grouped) passes.push_back(sub);
  return passes;
}

// Places a pass's cell values, given in pass order, at their positions among FitRoles, leaving ""
// for roles the pass leaves out. For example, roles [COLOR, PANEL], pass [PANEL] and cells ["p1"]
// give ["", "p1"]. A cell beyond the given values also stays "".
std::vector<std::string> FitCells(const Chart& chart, const std::vector<const RoleVar*>& pass,
                                  const std::vector<std::string>& cells) {
  const std::vector<const RoleVar*> sub = FitRoles(chart);
  std::vector<std::string> out(sub.size());
  for (std::size_t k = 0; k < sub.size(); ++k) {
    const auto at = std::find(pass.begin(), pass.end(), sub[k]);
    if (at != pass.end() && static_cast<std::size_t>(at - pass.begin()) < cells.size()) {
      out[k] = cells[at - pass.begin()];
    }
  }
  return out;
}

}  // namespace kestgagv::model
