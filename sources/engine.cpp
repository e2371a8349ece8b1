#include "sources/engine.h"

#include <algorithm>
#include <tuple>

#include "data/numbers.h"
#include "host/strings.h"
#include "sources/engines.h"

namespace kestgagv::sources {

namespace {

bool StartsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

DatasetResult Fail(const std::string& what) {
  DatasetResult r;
  r.error = what;
  return r;
}

}  // namespace

// With dotted, a name is split at its first dot and each side is quoted by the engine, so "a.b.c"
// keeps "b.c" as its second part. Without dotted, or with no dot, the whole name is quoted as one
// identifier.
std::string Engine::Identifier(const std::string& name, bool dotted) const {
  const std::size_t dot = dotted ? name.find('.') : std::string::npos;
  if (dot == std::string::npos) return Quote(name);
  return Quote(name.substr(0, dot)) + "." + Quote(name.substr(dot + 1));
}

std::string ShownUrl(const std::string& url) {
  std::string out = url;
  // user:PASSWORD@ in the authority. A password may hold "/", "?" or "@" as typed (the readers
  // take it up to the last "@"), so everything from the first ":" to the last "@" goes.
  const std::size_t scheme = out.find("://");
  if (scheme != std::string::npos) {
    const std::size_t start = scheme + 3;
    const std::size_t at = out.rfind('@');
    if (at != std::string::npos && at > start) {
      const std::size_t colon = out.find(':', start);
      if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
  }
  // password=... among a libpq URI's parameters.
  for (std::size_t at = out.find("password="); at != std::string::npos;
       at = out.find("password=", at + 1)) {
    // Each occurrence is masked up to the next "&" or the end of the text:
    // "host=h&password=x&sslmode=require" becomes "host=h&password=***&sslmode=require". The
    // search then resumes one past the match.
    const std::size_t value = at + 9;
    const std::size_t end = out.find('&', value);
    out.replace(value, (end == std::string::npos ? out.size() : end) - value, "***");
  }
  return out;
}

model::Dialect DialectOf(const std::string& url) {
  return StartsWith(url, "clickhouse://") ? model::Dialect::kClickhouse
                                          : model::Dialect::kPostgresql;
}

EngineResult OpenEngine(const std::string& url) {
  if (StartsWith(url, "postgresql://") || StartsWith(url, "postgres://")) {
    return OpenPostgresql(url);
  }
  if (StartsWith(url, "clickhouse://")) return OpenClickhouse(url);
  EngineResult r;
  r.error = ShownUrl(url) + ": an engine is postgresql://... or clickhouse://HOST:PORT/DATABASE";
  return r;
}

namespace {

// The table's dataset over an open connection (see LoadEngineDataset).
DatasetResult LoadFrom(Engine& engine, const EngineTable& source, const LoadOptions& options,
                       bool withCases, std::size_t* bytes) {
  // Prefix of every message from this load, with the password masked.
  const std::string where = ShownUrl(source.url) + " " + source.table;
  std::string error;
  const std::vector<EngineColumn> columns = engine.Columns(source.table, &error);
  // An empty column list fails with the engine's error.
  if (columns.empty()) return Fail(where + ": " + error);

  // The dictionary as a CSV header names it: the same names, labels and notes.
  std::string header;
  // The CSV options are rebuilt from the engine's types, one kind and one date rule per column in
  // header order. Numbers are scale and texts categorical; date types get a declared temporal with
  // no fixed kind.
  LoadOptions read = options;
  read.separator = ',';
  read.kinds.clear();
  read.dates.clear();
  for (const EngineColumn& c : columns) {
    if (!header.empty()) header += ',';
    model::AppendCsvCell(header, c.name);
    data::DateRule rule;
    std::optional<data::Column::Kind> kind;
    switch (c.type) {
      case ColumnType::kNumber:
        kind = data::Column::Kind::kScale;
        break;
      case ColumnType::kText:
        kind = data::Column::Kind::kCategorical;
        break;
      case ColumnType::kDate:
        rule.declared = data::Temporal::kDate;
        break;
      case ColumnType::kDateTime:
        rule.declared = data::Temporal::kDateTime;
        break;
      case ColumnType::kTime:
        rule.declared = data::Temporal::kTime;
        break;
    }
    read.kinds.push_back(kind);
    read.dates.push_back(rule);
  }
  header += '\n';
  const std::vector<std::string> none;
  LoadOptions dictionaryOnly = read;
  // An empty column list makes no column wanted, so the header-only text yields names, labels and
  // notes but no cases.
  dictionaryOnly.columns = &none;
  // Notes name the table; errors the engine too.
  DatasetResult names = ParseCsvDataset(header, source.table, dictionaryOnly);
  if (!names.ok) return names;
  // Without cells to read, the engine's types say which columns hold dates.
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // Relies on ParseCsvDataset giving one variable per header cell, in order. The widths are
    // those FormatOf gives with no decimals: DATE10, DATETIME19, TIME8.
    DictionaryVariable& v = names.dataset.variables[c];
    switch (columns[c].type) {
      case ColumnType::kDate:
        v.type = kVarScale;
        v.format = VarFormat{10, VarFormat::kDate, 0};
        break;
      case ColumnType::kDateTime:
        v.type = kVarScale;
        v.format = VarFormat{19, VarFormat::kDateTime, 0};
        break;
      case ColumnType::kTime:
        v.type = kVarScale;
        v.format = VarFormat{8, VarFormat::kTime, 0};
        break;
      default:
        break;
    }
  }
  // --weight and --filter name a column, or the variable made of it.
  auto variableOf = [&](const std::string& named, const char* what, std::string* out) {
    // An empty name needs no column. A match is by the column's own name exactly, or by the
    // variable's name without regard to case, and it succeeds only for a numeric column. A name
    // matching nothing sets error; a non-numeric match leaves error empty, so the caller gives the
    // general message.
    if (named.empty()) return true;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].name == named || EqualsNoCase(names.dataset.variables[c].name, named)) {
        *out = names.dataset.variables[c].name;
        return columns[c].type == ColumnType::kNumber;
      }
    }
    error = where + ": " + what + " \"" + named + "\" names no column of the table";
    return false;
  };
  std::string weight, filter;
  if (!variableOf(source.weight, "--weight", &weight) ||
      !variableOf(source.filter, "--filter", &filter)) {
    return Fail(error.empty() ? where + ": the weight and the filter are numeric columns" : error);
  }
  // A dictionary only: the stamp gains the table's name, so two tables with the same header get
  // different stamps, and any cases are dropped.
  if (!withCases) {
    names.dataset.weight = weight;
    names.dataset.filter = filter;
    names.dataset.stamp += ":" + source.table;
    names.dataset.cases.reset();
    return names;
  }

  // The columns a chart reads, with the weight and the filter: their distinct rows and how many
  // cases each stands for, computed where the cases are.
  std::vector<std::size_t> wanted;
  // With no column list every column is fetched. Otherwise the listed columns are fetched, plus
  // the weight and filter, all compared without regard to case.
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string& v = names.dataset.variables[c].name;
    bool want = options.columns == nullptr || EqualsNoCase(v, weight) || EqualsNoCase(v, filter);
    for (std::size_t k = 0; !want && options.columns && k < options.columns->size(); ++k) {
      want = EqualsNoCase((*options.columns)[k], v);
    }
    if (want) wanted.push_back(c);
  }
  std::string select, group;
  // Each wanted column is selected as text by the engine and grouped by its quoted name. One
  // answer row then stands for each distinct combination, with count(*) as its last cell.
  for (std::size_t c : wanted) {
    const std::string id = engine.Identifier(columns[c].name);
    select += engine.AsText(columns[c]) + ", ";
    group += (group.empty() ? "" : ", ") + id;
  }
  // Example: a and b wanted with weight w give SELECT ‹a as text›, ‹b as text›, count(*) FROM t
  // WHERE w > 0 GROUP BY a, b ORDER BY a, b. With nothing wanted there is no GROUP BY, and one row
  // holds the count.
  std::string sql = "SELECT " + select + "count(*)\nFROM " + engine.Identifier(source.table, true);
  std::vector<std::string> conditions;
  // Cases the statistics leave out need not travel.
  if (!weight.empty()) conditions.push_back(engine.Identifier(source.weight) + " > 0");
  // The filter keeps only cases where it is set and not zero.
  if (!filter.empty()) {
    const std::string f = engine.Identifier(source.filter);
    conditions.push_back(f + " IS NOT NULL AND " + f + " <> 0");
  }
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    sql += (i == 0 ? "\nWHERE " : " AND ") + conditions[i];
  }
  if (!group.empty()) sql += "\nGROUP BY " + group + "\nORDER BY " + group;
  const EngineAnswer answer = engine.Query(sql);
  if (!answer.ok)
    return Fail(where + ": " + engine.Name() + " refused: " + answer.error + "\nthe statement:\n" +
                sql);

  // The bytes the engine sent back, for the caller's note.
  if (bytes != nullptr) *bytes = answer.bytes;
  // The cases again, each distinct row as often as it occurs, read as a CSV file is.
  std::string text = header;
  std::string line;
  for (const auto& row : answer.rows) {
    // Each row must hold one cell per wanted column and a non-null count.
    if (row.size() != wanted.size() + 1 || !row.back()) {
      return Fail(where + ": " + engine.Name() + " answered a row of another shape");
    }
    line.clear();
    std::size_t k = 0;
    // Columns not fetched become empty cells, so every line has the full header's width. With
    // three columns, wanted {0, 2} and the row ("a", "x", "5"), the line "a,,x" is appended five
    // times. A null cell also stays empty.
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) line += ',';
      if (k < wanted.size() && wanted[k] == c) {
        if (row[k]) model::AppendCsvCell(line, *row[k]);
        ++k;
      }
    }
    line += '\n';
    const long long count = std::stoll(*row.back());
    for (long long i = 0; i < count; ++i) text += line;
  }
  std::vector<std::string> kept;  // the chart's variables with the weight and the filter
  for (std::size_t c : wanted) kept.push_back(names.dataset.variables[c].name);
  // Only the fetched variables are read as columns, so the empty cells of the others are not taken
  // as data.
  read.columns = &kept;
  DatasetResult result = ParseCsvDataset(text, source.table, read);
  if (!result.ok) return result;
  result.dataset.weight = weight;
  result.dataset.filter = filter;
  // The stamp comes from the header text and the table's name only, not from the fetched cells.
  result.dataset.stamp = names.dataset.stamp + ":" + source.table;
  // The store carries the weight and filter names itself as well.
  if (result.dataset.cases) {
    result.dataset.cases->weight = weight;
    result.dataset.cases->filter = filter;
  }
  return result;
}

}  // namespace

DatasetResult LoadEngineDataset(const EngineTable& source, const LoadOptions& options,
                                bool withCases, std::size_t* bytes) {
  // An empty table name fails before any connection is made.
  if (source.table.empty()) return Fail(ShownUrl(source.url) + ": --table names the table");
  EngineResult opened = OpenEngine(source.url);
  if (!opened.ok) return Fail(opened.error);
  return LoadFrom(*opened.engine, source, options, withCases, bytes);
}

// Builds columns for the given variables, then the weight and filter, each matched to dictionary
// variables without regard to case; a name that matches no variable is left out. A column is
// numeric unless its format is a string one. It takes its data column from dataset.columns where
// the header was renamed, and the last match there wins.
model::SqlSource SqlSourceOf(const Dataset& dataset, const std::string& table,
                             const std::vector<std::string>& variables) {
  model::SqlSource out;
  out.table = table;
  out.weight = dataset.weight;
  out.filter = dataset.filter;
  std::vector<std::string> wanted = variables;
  for (const std::string* v : {&dataset.weight, &dataset.filter}) {
    if (!v->empty()) wanted.push_back(*v);
  }
  for (const std::string& name : wanted) {
    for (const DictionaryVariable& v : dataset.variables) {
      if (!EqualsNoCase(v.name, name)) continue;
      model::SqlColumn c{v.name, v.name, v.format.code != VarFormat::kString, TemporalOf(v.format)};
      for (const auto& [variable, column] : dataset.columns) {
        if (EqualsNoCase(variable, v.name)) c.column = column;
      }
      out.columns.push_back(std::move(c));
    }
  }
  return out;
}

// The order is: connect, load the dictionary without cases, build the SQL source, then pick a
// path. A drawn scatter may get its density computed in the engine, other charts run their summary
// statements, and any chart may fall back to fetching distinct rows and summarising here. A
// failure returns out with error set; a pushed result carries a table and a note; otherwise
// out.cases holds the rows.
EngineSummary SummaryInEngine(const EngineTable& source, const model::Chart& chart, bool drawing) {
  EngineSummary out;
  // Moves out, so each path returns through it, or through pushed, only once.
  auto fail = [&](const std::string& why) {
    out.error = why;
    return std::move(out);
  };
  const std::string where = ShownUrl(source.url) + " " + source.table;
  const std::vector<std::string> variables = chart.Variables();
  // One connection for the dictionary and the statements.
  if (source.table.empty()) return fail(ShownUrl(source.url) + ": --table names the table");
  EngineResult opened = OpenEngine(source.url);
  if (!opened.ok) return fail(opened.error);
  Engine& engine = *opened.engine;
  DatasetResult dictionary = LoadFrom(engine, source, {}, false, nullptr);
  if (!dictionary.ok) return fail(dictionary.error);
  model::SqlSource sql = SqlSourceOf(dictionary.dataset, source.table, variables);
  sql.approximate = source.approximate;
  const model::Dialect dialect = DialectOf(source.url);
  // Each statement's answer, its bytes and rows counted; none, with out.error, where refused.
  std::size_t rows = 0;
  // Runs the statements in order on the one connection, adding each answer's bytes and row count.
  // The first refusal sets out.error and yields nothing, and the caller then returns out as it
  // stands.
  auto run = [&](const model::SummaryStatements& statements) {
    std::vector<model::SqlAnswer> answers;
    for (const std::string& statement : statements.statements) {
      EngineAnswer answer = engine.Query(statement);
      if (!answer.ok) {
        out.error = where + ": " + engine.Name() + " refused: " + answer.error +
                    "\nthe statement:\n" + statement + ";\n";
        return std::optional<std::vector<model::SqlAnswer>>();
      }
      out.bytes += answer.bytes;
      rows += answer.rows.size();
      answers.push_back(std::move(answer.rows));
    }
    return std::optional(std::move(answers));
  };
  auto pushed = [&](const std::string& extra = "") {
    out.pushed = true;
    out.note = source.table + ": summarised in " + engine.Name() + ", " + std::to_string(rows) +
               " rows (" + std::to_string(out.bytes) + " bytes) sent back" + extra;
    return std::move(out);
  };
  const bool scatter = chart.element == model::Element::kScatter;
  // A scatter with no Y role is a dot plot, which needs its cases.
  const bool dots = chart.Role("Y") == nullptr;
  // Why a scatter beyond the point limit has no density computed there.
  std::string tooMany = chart.combined.empty() ? "" : "combined sets have no SQL form here";
  // For a drawn scatter of points, the range is asked for first; density is computed in the engine
  // only when the count passes the point limit.
  if (scatter && drawing && !dots && tooMany.empty()) {
    // The points, where they are few enough to be drawn one by one; else their density.
    const model::SummaryStatements range = model::ScatterRangeSql(chart, sql, dialect);
    if (!range.ok) return fail(where + ": " + range.error);
    const auto ranged = run(range);
    if (!ranged) return out;
    const model::SqlAnswer& r = ranged->front();
    double n = 0;
    std::array<double, 4> box{};
    // The range is one row of five cells: the point count, then x min, x max, y min and y max. The
    // density's box takes them in that order below.
    if (r.size() != 1 || r[0].size() != 5 || !r[0][0] || !data::ParseNumber(*r[0][0], &n)) {
      return fail(where + ": " + engine.Name() + " answered a range of another shape");
    }
    // The limit is the default of RenderOptions, not a caller's setting.
    if (n > static_cast<double>(render::RenderOptions{}.pointLimit)) {
      for (std::size_t i = 0; i < 4; ++i) {
        if (!r[0][i + 1] || !data::ParseNumber(*r[0][i + 1], &box[i])) {
          return fail(where + ": " + engine.Name() + " answered a range of another shape");
        }
      }
      // The counts table is built without a fit. Fits other than the smoother get their own
      // statements; the smoother gets its two-stage statements later.
      model::Chart counted = chart;
      counted.fit = model::Chart::FitMethod::kNone;
      const model::SummaryStatements counts =
          model::SummarySql(counted, sql, dialect, model::SqlPurpose::kRun);
      const model::SummaryStatements bins = model::ScatterDensitySql(chart, sql, dialect, box);
      model::SummaryStatements fits;
      const bool fitted = chart.fit != model::Chart::FitMethod::kNone &&
                          chart.fit != model::Chart::FitMethod::kSmoother;
      if (fitted) fits = model::SummarySql(chart, sql, dialect, model::SqlPurpose::kRun);
      // Counts without an SQL form here (an order found from the cases) come back as rows.
      const std::string* refused = !counts.ok           ? &counts.error
                                   : !bins.ok           ? &bins.error
                                   : fitted && !fits.ok ? &fits.error
                                                        : nullptr;
      // Any part without an SQL form keeps its reason in tooMany, and the chart then falls through
      // to be read as rows.
      if (refused != nullptr) {
        tooMany = *refused;
      } else {
        const auto counted_ = run(counts);
        if (!counted_) return out;
        const auto binned = run(bins);
        if (!binned) return out;
        const auto summed = fitted ? run(fits) : std::optional(std::vector<model::SqlAnswer>{});
        if (!summed) return out;
        out.table = model::TableFromAnswer(counted, sql, counted_->front());
        if (!out.table.ok) return fail(where + ": " + out.table.error);
        render::ScatterDensity d;
        d.points = static_cast<std::size_t>(n);
        d.xmin = box[0];
        d.xmax = box[1];
        d.ymin = box[2];
        d.ymax = box[3];
        // The X1 and Y roles take their temporal kinds from the matching SQL columns, so the
        // density's axes can show dates.
        for (const auto& [role, temporal] :
             {std::pair{"X1", &d.xTemporal}, std::pair{"Y", &d.yTemporal}}) {
          for (const model::SqlColumn& c : sql.columns) {
            if (EqualsNoCase(c.variable, chart.Role(role)->name)) *temporal = c.temporal;
          }
        }
        const std::vector<const model::RoleVar*> keys = chart.GroupingRoles();
        for (const auto& row : binned->front()) {
          // Each bin row holds one key per grouping role, then bin x, bin y and count; with one
          // grouping role that is four cells. A null or unreadable key fails the whole answer, and
          // bin indices are cut to int.
          if (row.size() != keys.size() + 3) {
            return fail(where + ": " + engine.Name() + " answered bins of another shape");
          }
          render::ScatterDensity::Bin bin;
          double bx = 0, by = 0;
          bool ok = row[keys.size()] && row[keys.size() + 1] && row[keys.size() + 2] &&
                    data::ParseNumber(*row[keys.size()], &bx) &&
                    data::ParseNumber(*row[keys.size() + 1], &by) &&
                    data::ParseNumber(*row[keys.size() + 2], &bin.count);
          for (std::size_t k = 0; ok && k < keys.size(); ++k) {
            const std::optional<std::string> cell =
                row[k] ? model::KeyCellOf(sql, keys[k]->name, *row[k]) : std::nullopt;
            ok = cell.has_value();
            if (ok) bin.keys.push_back(*cell);
          }
          if (!ok) return fail(where + ": " + engine.Name() + " answered bins of another shape");
          bin.bx = static_cast<int>(bx);
          bin.by = static_cast<int>(by);
          d.bins.push_back(std::move(bin));
        }
        std::string error;
        if (fitted && !model::FitsFromAnswer(chart, sql, *summed, &d.fits, &error)) {
          return fail(where + ": " + error);
        }
        if (chart.fit == model::Chart::FitMethod::kSmoother) {
          // Each group's spread first, whence its bandwidth and grid; then the kernel's sums.
          const model::SummaryStatements spread = model::SmootherSpreadSql(chart, sql, dialect);
          if (!spread.ok) return fail(where + ": " + spread.error);
          const auto spreads = run(spread);
          if (!spreads) return out;
          const model::SummaryStatements kernel =
              model::SmootherSumsSql(chart, sql, dialect, *spreads);
          if (!kernel.ok) return fail(where + ": " + kernel.error);
          const auto kernelSums = run(kernel);
          if (!kernelSums) return out;
          if (!model::SmootherLines(chart, sql, *spreads, *kernelSums, &d.fits, &error)) {
            return fail(where + ": " + error);
          }
        }
        out.density = std::move(d);
        return pushed(" (" + std::to_string(static_cast<long long>(n)) +
                      " points, drawn as their density)");
      }
    }
  }
  // Charts that are not drawn scatters get their summary statements here. A drawn scatter that
  // reaches this point has none built; it is read as rows below, and why says which of its cases
  // applied.
  const model::SummaryStatements statements =
      scatter && drawing ? model::SummaryStatements{}
                         : model::SummarySql(chart, sql, dialect, model::SqlPurpose::kRun);
  const std::string approximation =
      statements.approximation.empty() ? "" : " (" + statements.approximation + ")";
  if (statements.ok) {
    const auto answers = run(statements);
    if (!answers) return out;
    // A histogram takes two rounds: the first answer gives each group's range, and the bin
    // statements are built from it.
    if (chart.element == model::Element::kHistogram) {
      // The bins, from each group's range.
      const model::SummaryStatements bins =
          model::HistogramBinsSql(chart, sql, dialect, answers->front());
      if (!bins.ok) return fail(where + ": " + bins.error);
      const auto counts = run(bins);
      if (!counts) return out;
      out.table = model::TableFromHistogram(chart, sql, answers->front(), counts->front());
    } else if (scatter && chart.fit != model::Chart::FitMethod::kNone) {
      // A scatter's fit sums come from every answer, not only the first.
      std::vector<model::FitSums> fits;
      std::string error;
      if (!model::FitsFromAnswer(chart, sql, *answers, &fits, &error)) {
        return fail(where + ": " + error);
      }
      out.table = model::TableFromFits(chart, sql, fits);
    } else {
      out.table = model::TableFromAnswer(chart, sql, answers->front());
    }
    if (!out.table.ok) return fail(where + ": " + out.table.error);
    return pushed(approximation);
  }
  // The distinct rows of the chart's columns, summarised here as the cases would be.
  LoadOptions load;
  // Fallback: only the chart's variables, with the weight and filter that LoadFrom adds, are
  // fetched as distinct rows with counts, without a stamp. The table is then summarised from the
  // expanded cases.
  load.stamp = false;
  load.columns = &variables;
  std::size_t bytes = 0;
  DatasetResult cases = LoadFrom(engine, source, load, true, &bytes);
  if (!cases.ok) return fail(cases.error);
  out.bytes += bytes;
  // The reason shown is the model's refusal for other charts. For a drawn scatter it is the first
  // that applies: a dot plot, a reason kept in tooMany, or a count within the point limit.
  const std::string why = !(scatter && drawing) ? statements.error
                          : dots                ? "a dot plot stacks its cases one by one"
                          : !tooMany.empty()    ? tooMany
                                                : "points few enough to draw one by one";
  out.note = source.table + ": the distinct rows of the chart's columns (" +
             std::to_string(out.bytes) + " bytes) summarised here (" + why + ")";
  out.cases = std::move(cases.dataset.cases);
  out.table = model::SummaryTable(chart, *out.cases);
  return out;
}

// A density draws from the pushed table and its bins, and a pushed summary from its table alone.
// Anything else draws from the cases, which SummaryInEngine's fallback path sets.
render::Rendered EngineSummary::Draw(const Command& command) const {
  if (density) return render::RenderScatterDensity(command, table.table, *density);
  return pushed ? render::RenderSummary(command, table.table)
                : render::RenderChart(command, *cases);
}

namespace {

// A map's themes summarised by place in the engine.
class EngineMapSummaries final : public render::MapSummaries {
 public:
  // Holds references to the engine, the source and the dictionary, so they must outlive it;
  // MapInEngine keeps all three alive through RenderMap.
  EngineMapSummaries(Engine& engine, const EngineTable& source, const Dataset& dictionary)
      : engine_(engine),
        source_(source),
        dictionary_(dictionary),
        dialect_(DialectOf(source.url)) {}

  // Gathers the place variable's distinct key texts with one statement. Null cells, and cells that
  // KeyCellOf rejects, are skipped.
  bool KeyTexts(const std::string& variable, std::vector<std::string>* texts,
                std::string* error) override {
    const model::SqlSource sql = SqlSourceOf(dictionary_, source_.table, {variable});
    model::SqlAnswer answer;
    if (!Run(model::MapKeysSql(variable, sql, dialect_), &answer, error)) return false;
    for (const auto& row : answer) {
      if (row.empty() || !row[0]) continue;
      if (std::optional<std::string> text = model::KeyCellOf(sql, variable, *row[0])) {
        texts->push_back(std::move(*text));
      }
    }
    return true;
  }

  // Fills out->value as places by series: out->value[p][s] is the statistic of place p in series
  // s, or empty where the engine gave none.
  bool Values(const model::MapTheme& theme, const std::string& variable,
              const std::vector<std::string>& texts, const std::vector<std::int64_t>& placeOf,
              std::size_t places, render::ThemeValues* out, std::string* error) override {
    if (theme.vars.size() > 1) {
      // A series a variable, each its own statement (MapInEngine has left out shares of the
      // total of them all).
      out->series = theme.vars;
      out->value.assign(places, std::vector<std::optional<double>>(theme.vars.size()));
      for (std::size_t v = 0; v < theme.vars.size(); ++v) {
        model::MapTheme one = theme;
        one.vars = {theme.vars[v]};
        one.by.clear();
        render::ThemeValues values;
        if (!Values(one, variable, texts, placeOf, places, &values, error)) return false;
        // Each variable's own call yields one series, which is copied into column v.
        for (std::size_t p = 0; p < places; ++p) out->value[p][v] = values.value[p].front();
      }
      return true;
    }
    // The statement reads the theme's variables, the place variable and any BY variable. Places
    // are passed as the numbers in placeOf.
    std::vector<std::string> variables = theme.vars;
    variables.push_back(variable);
    if (!theme.by.empty()) variables.push_back(theme.by);
    const model::SqlSource sql = SqlSourceOf(dictionary_, source_.table, variables);
    model::SqlAnswer answer;
    std::vector<std::string> numbers;
    for (std::int64_t p : placeOf) numbers.push_back(std::to_string(p));
    if (!Run(model::MapThemeSql(theme, variable, texts, numbers, sql, dialect_), &answer, error)) {
      return false;
    }
    // Rows of place, category (with a BY variable), statistic.
    const std::size_t width = theme.by.empty() ? 2 : 3;
    std::vector<std::string> categories;
    std::vector<std::tuple<std::size_t, std::string, double>> cells;
    for (const auto& row : answer) {
      double place = 0, value = 0;
      // A place must parse as a number in [0, places); anything else fails the whole answer.
      if (row.size() != width || !row[0] || !data::ParseNumber(*row[0], &place) || place < 0 ||
          place >= static_cast<double>(places)) {
        *error = ShownUrl(source_.url) + " " + source_.table + ": " + engine_.Name() +
                 " answered a place of another shape";
        return false;
      }
      if (!row.back() || !data::ParseNumber(*row.back(), &value)) continue;  // undefined there
      std::string category;
      if (width == 3) {
        // A row with a null category is skipped.
        if (!row[1]) continue;
        // The category's text comes through KeyCellOf, or is the raw cell where KeyCellOf gives
        // nothing.
        category = model::KeyCellOf(sql, theme.by, *row[1]).value_or(*row[1]);
        if (std::find(categories.begin(), categories.end(), category) == categories.end()) {
          categories.push_back(category);
        }
      }
      cells.emplace_back(static_cast<std::size_t>(place), category, value);
    }
    // The categories in order of their values, as the engine has no order of its cases.
    std::sort(categories.begin(), categories.end(), [](const std::string& a, const std::string& b) {
      // Numbers come before texts, numbers ordered by value and texts lexically: "10", "2", "b",
      // "a" sort as 2, 10, a, b.
      double x = 0, y = 0;
      const bool na = data::ParseNumber(a, &x), nb = data::ParseNumber(b, &y);
      return na && nb ? x < y : na != nb ? na : a < b;
    });
    // Without BY there is one series, named by the first variable, or "$COUNT" when the theme has
    // none.
    out->series = width == 3 ? categories
                             : std::vector<std::string>{theme.vars.empty() ? std::string("$COUNT")
                                                                           : theme.vars.front()};
    out->value.assign(places, std::vector<std::optional<double>>(out->series.size()));
    for (const auto& [place, category, value] : cells) {
      const std::size_t series =
          width == 3
              ? static_cast<std::size_t>(std::find(categories.begin(), categories.end(), category) -
                                         categories.begin())
              : 0;
      out->value[place][series] = value;
    }
    return true;
  }

  // Totals over every statement run, which MapInEngine reads for its note.
  std::size_t bytes = 0, rows = 0;

 private:
  // Runs only the first statement of the set, but the error shows the whole set's text.
  bool Run(const model::SummaryStatements& statements, model::SqlAnswer* answer,
           std::string* error) {
    const std::string where = ShownUrl(source_.url) + " " + source_.table;
    if (!statements.ok) {
      *error = where + ": " + statements.error;
      return false;
    }
    EngineAnswer a = engine_.Query(statements.statements.front());
    if (!a.ok) {
      *error = where + ": " + engine_.Name() + " refused: " + a.error + "\nthe statement:\n" +
               statements.Text();
      return false;
    }
    bytes += a.bytes;
    rows += a.rows.size();
    *answer = std::move(a.rows);
    return true;
  }

  Engine& engine_;
  const EngineTable& source_;
  const Dataset& dictionary_;
  model::Dialect dialect_;
};

}  // namespace

EngineMap MapInEngine(const EngineTable& source, const model::Map& map,
                      const render::MapGeography* geography, const render::PointTable* points,
                      const render::RenderOptions& options) {
  EngineMap out;
  // A map placed by its cases, not by a key, returns out with nothing set: not pushed and no
  // error.
  if (map.geoVar.empty() && map.lookupTable.empty()) return out;  // placed by its cases
  if (source.table.empty()) {
    out.error = ShownUrl(source.url) + ": --table names the table";
    return out;
  }
  EngineResult opened = OpenEngine(source.url);
  if (!opened.ok) {
    out.error = opened.error;
    return out;
  }
  DatasetResult dictionary = LoadFrom(*opened.engine, source, {}, false, nullptr);
  if (!dictionary.ok) {
    out.error = dictionary.error;
    return out;
  }
  // Every theme drawn must have its form in SQL; else the whole map is drawn from the rows.
  const std::string key = map.geoVar.empty() ? map.key : map.geoVar;
  for (const model::MapTheme& theme : map.themes) {
    if (!theme.visible) continue;
    // Several variables: a statement each, but not shares of the total of them all.
    if (theme.vars.size() > 1 && stats::NeedsTotal(theme.summary.function)) return out;
    // With one variable or none there is one check; each of several variables is checked alone, as
    // Values will run it. A theme whose statement cannot be built returns out unset, so the map is
    // drawn from rows.
    for (std::size_t v = 0; v < std::max<std::size_t>(1, theme.vars.size()); ++v) {
      model::MapTheme one = theme;
      if (theme.vars.size() > 1) one.vars = {theme.vars[v]};
      std::vector<std::string> variables = one.vars;
      variables.push_back(key);
      const model::SqlSource sql = SqlSourceOf(dictionary.dataset, source.table, variables);
      // The statement is built with no key texts or places, only to test that one can be built.
      if (!model::MapThemeSql(one, key, {}, {}, sql, DialectOf(source.url)).ok) return out;
    }
  }
  EngineMapSummaries summaries(*opened.engine, source, dictionary.dataset);
  // RenderMap is given summaries to ask for keys and values, so rows and bytes are complete once
  // it returns.
  out.rendered = render::RenderMap(map, summaries, geography, points, options);
  out.pushed = true;
  out.note = source.table + ": summarised in " + opened.engine->Name() + " by place, " +
             std::to_string(summaries.rows) + " rows (" + std::to_string(summaries.bytes) +
             " bytes) sent back";
  return out;
}

// An engine, when given, is read with its cases; otherwise an empty path gives the bundled sample,
// and any other path is read as a file by its extension.
DatasetResult LoadSource(const std::string& path, const EngineTable& engine,
                         const LoadOptions& options) {
  if (engine.Given()) return LoadEngineDataset(engine, options, true);
  return path.empty() ? SampleDataset() : LoadDataset(path, options);
}

}  // namespace kestgagv::sources
