// ClickHouse over its HTTP interface: statements posted, answers as TabSeparated text.
#include <httplib.h>

#include <cstdlib>
#include <memory>

#include "sources/engines.h"

namespace kestgagv::sources {

namespace {

// %XX in a URL's user and password.
std::string Decoded(const std::string& s) {
  // Each %XX with two hex digits becomes one byte; a '%' without two characters after it, or with
  // a non-hex one, is kept as is, so "50%" stays "50%".
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Backticks and backslashes inside the name get a backslash, so a`b becomes `a\`b`.
std::string Quoted(const std::string& name) {
  std::string out = "`";
  for (char c : name) {
    if (c == '`' || c == '\\') out += '\\';
    out += c;
  }
  return out + "`";
}

// One field of TabSeparated output: \N is NULL, backslash escapes the rest.
std::optional<std::string> Field(std::string_view f) {
  if (f == "\\N") return std::nullopt;
  std::string out;
  out.reserve(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) {
    // A backslash at the very end of the field has nothing to escape and is kept as a plain
    // character.
    if (f[i] != '\\' || i + 1 == f.size()) {
      out += f[i];
      continue;
    }
    switch (const char c = f[++i]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '0':
        out += '\0';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Nullable(T) and LowCardinality(T) hold T.
std::string Inner(std::string type) {
  // Nullable wrappers are stripped first, then LowCardinality ones, each as many times as they
  // nest; "Nullable(Int32)" becomes "Int32".
  for (const char* wrap : {"Nullable(", "LowCardinality("}) {
    const std::string w(wrap);
    while (type.rfind(w, 0) == 0 && type.back() == ')')
      type = type.substr(w.size(), type.size() - w.size() - 1);
  }
  return type;
}

class Clickhouse final : public Engine {
 public:
  Clickhouse(std::string host, int port, std::string user, std::string password,
             std::string database)
      : client_(std::move(host), port), database_(std::move(database)) {
    // Seconds: ten to connect, but up to ten minutes for an answer, since summaries over large
    // tables run in the engine.
    client_.set_connection_timeout(10);
    client_.set_read_timeout(600);
    // Without a user no credentials are sent, so a password given alone goes unused.
    if (!user.empty()) client_.set_basic_auth(user, password);
  }
  const char* Name() const override { return "ClickHouse"; }

  EngineAnswer Query(const std::string& sql) override {
    EngineAnswer a;
    // The database travels as a query parameter of each request, so the engine needs no session
    // between statements.
    const std::string path = "/?database=" + httplib::detail::encode_query_param(database_);
    const httplib::Result r = client_.Post(path, sql + "\nFORMAT TabSeparated", "text/plain");
    if (!r) {
      a.error = "no answer (" + httplib::to_string(r.error()) + ")";
      return a;
    }
    // On a failed statement the body holds the server's message; its trailing line breaks and
    // spaces are trimmed for display.
    if (r->status != 200) {
      a.error = r->body;
      while (!a.error.empty() && (a.error.back() == '\n' || a.error.back() == ' '))
        a.error.pop_back();
      return a;
    }
    a.bytes = r->body.size();
    std::string_view body = r->body;
    // Rows end at '\n' and fields at '\t'; a last line without its '\n' is still read, and an
    // empty body gives no rows.
    while (!body.empty()) {
      std::size_t end = body.find('\n');
      if (end == std::string_view::npos) end = body.size();
      std::string_view line = body.substr(0, end);
      body.remove_prefix(std::min(end + 1, body.size()));
      std::vector<std::optional<std::string>> row;
      for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        row.push_back(Field(line.substr(at, tab == std::string_view::npos ? line.npos : tab - at)));
        if (tab == std::string_view::npos) break;
        at = tab + 1;
      }
      a.rows.push_back(std::move(row));
    }
    a.ok = true;
    return a;
  }

  std::vector<EngineColumn> Columns(const std::string& table, std::string* error) override {
    std::vector<EngineColumn> out;
    // DESCRIBE answers one row per column with its name first and its type second.
    const EngineAnswer a = Query("DESCRIBE TABLE " + Identifier(table, true));
    if (!a.ok) {
      *error = a.error;
      return out;
    }
    for (const auto& row : a.rows) {
      if (row.size() < 2 || !row[0] || !row[1]) continue;
      const std::string type = Inner(*row[1]);
      EngineColumn c{*row[0], ColumnType::kText};
      // Prefixes cover every width, so Int8 and UInt64 are numbers, and DateTime64(3) or
      // DateTime('UTC') are date-times; only the exact name Date is a date, so Date32 falls
      // through to text.
      if (type.rfind("Int", 0) == 0 || type.rfind("UInt", 0) == 0 || type.rfind("Float", 0) == 0 ||
          type.rfind("Decimal", 0) == 0) {
        c.type = ColumnType::kNumber;
      } else if (type == "Date") {
        c.type = ColumnType::kDate;
      } else if (type.rfind("DateTime", 0) == 0) {
        c.type = ColumnType::kDateTime;
      }
      out.push_back(std::move(c));
    }
    // An empty description also ends here, reported the same as a missing table.
    if (out.empty()) *error = "no such table";
    return out;
  }

  std::string Quote(const std::string& name) const override { return Quoted(name); }

  std::string AsText(const EngineColumn& column) const override {
    // A date-time in UTC, whatever the server's time zone; the first day of 1970 is written
    // 0000-00-00 by older servers.
    const std::string id = Quoted(column.name);
    if (column.type == ColumnType::kDateTime) {
      // toUInt32 of a date-time is seconds since 1970, so zero means the epoch and is written out
      // in full rather than read from the server.
      return "if(toUInt32(" + id + ") = 0, '1970-01-01 00:00:00', toString(" + id + ", 'UTC'))";
    }
    if (column.type == ColumnType::kDate) {
      // toUInt16 of a Date counts days since 1970, so zero is the epoch day.
      return "if(toUInt16(" + id + ") = 0, '1970-01-01', toString(" + id + "))";
    }
    return id;
  }

 private:
  httplib::Client client_;
  std::string database_;
};

}  // namespace

EngineResult OpenClickhouse(const std::string& url) {
  EngineResult r;
  // The shown form is taken before parsing so every error below can name the URL without its
  // password.
  const std::string shown = ShownUrl(url);
  std::string rest = url.substr(std::string("clickhouse://").size());
  std::string user, password;
  // The last '@' ends the credentials, so an unencoded '@' inside them stays with the password.
  if (const std::size_t at = rest.rfind('@'); at != std::string::npos) {
    const std::string credentials = rest.substr(0, at);
    rest = rest.substr(at + 1);
    // The first ':' splits user from password, so a password may hold ':' but a user may not.
    const std::size_t colon = credentials.find(':');
    user = Decoded(credentials.substr(0, colon));
    if (colon != std::string::npos) password = Decoded(credentials.substr(colon + 1));
  }
  // A password kept out of the command line (where `ps` shows it), as PGPASSWORD is for
  // PostgreSQL.
  if (password.empty()) {
    if (const char* env = std::getenv("KESTGAGV_CLICKHOUSE_PASSWORD"); env != nullptr) {
      password = env;
    }
  }
  const std::size_t slash = rest.find('/');
  const std::string hostPort = rest.substr(0, slash);
  // "host:9000/stats" gives host "host", port 9000 and database "stats"; without a '/' the
  // database is "default".
  const std::string database = slash == std::string::npos ? "default" : rest.substr(slash + 1);
  const std::size_t colon = hostPort.rfind(':');
  // Without a ':' the port stays 8123; a port that is not a number becomes -1 and is refused
  // below.
  int port = 8123;
  std::string host = hostPort.substr(0, colon);
  if (colon != std::string::npos) {
    try {
      port = std::stoi(hostPort.substr(colon + 1));
    } catch (...) {
      port = -1;
    }
  }
  if (host.empty() || port <= 0 || port > 65535 || database.empty()) {
    r.error = shown + ": a ClickHouse URL is clickhouse://[USER[:PASSWORD]@]HOST:PORT/DATABASE";
    return r;
  }
  auto engine = std::make_unique<Clickhouse>(host, port, user, password, database);
  // One round trip now, so that a wrong address or password is said before anything else.
  const EngineAnswer ping = engine->Query("SELECT 1");
  if (!ping.ok) {
    r.error = shown + ": " + ping.error;
    return r;
  }
  r.engine = std::move(engine);
  r.ok = true;
  return r;
}

}  // namespace kestgagv::sources
