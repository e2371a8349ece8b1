// PostgreSQL through libpq: any connection URI, text results.
#include <libpq-fe.h>

#include <memory>

#include "sources/engines.h"

namespace kestgagv::sources {

namespace {

struct ConnectionDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Connection = std::unique_ptr<PGconn, ConnectionDeleter>;
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// libpq's messages end with a line break.
std::string Trimmed(const char* message) {
  // A null message is taken as empty.
  std::string s = message ? message : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    // Each double quote is doubled, so a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

class Postgresql final : public Engine {
 public:
  explicit Postgresql(Connection c) : conn_(std::move(c)) {}
  const char* Name() const override { return "PostgreSQL"; }

  EngineAnswer Query(const std::string& sql) override {
    return Answer(Result(PQexec(conn_.get(), sql.c_str())));
  }

  std::vector<EngineColumn> Columns(const std::string& table, std::string* error) override {
    // The table's schema where the name gives one, else the first of the search path.
    const std::size_t dot = table.find('.');
    const std::string schema = dot == std::string::npos ? "" : table.substr(0, dot);
    const std::string name = dot == std::string::npos ? table : table.substr(dot + 1);
    // A null first parameter is SQL NULL, so COALESCE falls back to current_schema(); the name is
    // split at its first dot only, so "a.b.c" looks for table "b.c" in schema "a".
    const char* params[] = {dot == std::string::npos ? nullptr : schema.c_str(), name.c_str()};
    const EngineAnswer a = Answer(Result(
        PQexecParams(conn_.get(),
                     "SELECT column_name, data_type FROM information_schema.columns "
                     "WHERE table_schema = COALESCE($1, current_schema()) AND table_name = $2 "
                     "ORDER BY ordinal_position",
                     2, nullptr, params, nullptr, nullptr, 0)));
    std::vector<EngineColumn> out;
    if (!a.ok) {
      *error = a.error;
      return out;
    }
    for (const auto& row : a.rows) {
      const std::string& type = *row[1];
      EngineColumn c{*row[0], ColumnType::kText};
      // These are information_schema's spellings of the built-in numeric types; any other type,
      // boolean included, is read as text.
      if (type == "smallint" || type == "integer" || type == "bigint" || type == "numeric" ||
          type == "real" || type == "double precision") {
        c.type = ColumnType::kNumber;
      } else if (type == "date") {
        c.type = ColumnType::kDate;
      } else if (type.rfind("timestamp", 0) == 0) {
        c.type = ColumnType::kDateTime;
      } else if (type == "time without time zone") {
        c.type = ColumnType::kTime;
      }
      out.push_back(std::move(c));
    }
    if (out.empty()) *error = "no such table";
    return out;
  }

  std::string Quote(const std::string& name) const override { return Quoted(name); }

  std::string AsText(const EngineColumn& column) const override {
    // Text output is already what the reader reads (ISO dates in UTC, shortest floats); a
    // boolean becomes true or false, as in JSON records.
    const std::string id = Quoted(column.name);
    // Only text columns are cast, so values of other types that are read as text come back in
    // their text output form.
    return column.type == ColumnType::kText ? id + "::text" : id;
  }

 private:
  EngineAnswer Answer(Result r) const {
    EngineAnswer a;
    // A null result, which libpq gives when it cannot even build one, is handled as a fatal error
    // with the connection's message.
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
      a.error = Trimmed(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_.get()));
      // When the result carries no message, the connection's message is used instead.
      if (a.error.empty()) a.error = Trimmed(PQerrorMessage(conn_.get()));
      return a;
    }
    // A statement that returns no rows, such as SET, yields an answer with ok set and no rows.
    const int rows = PQntuples(r.get()), cols = PQnfields(r.get());
    a.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
      std::vector<std::optional<std::string>> row(cols);
      for (int j = 0; j < cols; ++j) {
        // A NULL cell leaves its optional empty, as the answer's contract requires.
        if (PQgetisnull(r.get(), i, j)) continue;
        row[j].emplace(PQgetvalue(r.get(), i, j), PQgetlength(r.get(), i, j));
        // Each value counts one byte more, as a separator would, so bytes estimates what a
        // delimited answer would carry.
        a.bytes += row[j]->size() + 1;
      }
      a.rows.push_back(std::move(row));
    }
    a.ok = true;
    return a;
  }

  Connection conn_;
};

}  // namespace

EngineResult OpenPostgresql(const std::string& url) {
  EngineResult r;
  // libpq returns null here only when it cannot allocate; otherwise failure shows in the
  // connection's status.
  Connection conn(PQconnectdb(url.c_str()));
  if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
    r.error = ShownUrl(url) + ": " + Trimmed(conn ? PQerrorMessage(conn.get()) : "out of memory");
    return r;
  }
  // Dates in ISO form and in UTC, whatever the server's or the role's defaults.
  Result set(PQexec(conn.get(),
                    "SET DateStyle = ISO; SET TimeZone = 'UTC'; "
                    "SET extra_float_digits = 1"));
  if (!set || PQresultStatus(set.get()) != PGRES_COMMAND_OK) {
    // The URL is shown without its password, as in the connection error above.
    r.error = ShownUrl(url) + ": " + Trimmed(PQerrorMessage(conn.get()));
    return r;
  }
  r.engine = std::make_unique<Postgresql>(std::move(conn));
  r.ok = true;
  return r;
}

}  // namespace kestgagv::sources
