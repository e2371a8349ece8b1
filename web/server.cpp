#include "web/server.h"

#include <httplib.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "drawing/picture_files.h"
#include "drawing/pictures.h"
#include "host/file_io.h"
#include "host/strings.h"
#include "host/text.h"
#include "platform/files.h"
#include "render/json_text.h"
#include "session/session.h"
#include "syntaxcheck/command_reader.h"
#include "web/sheet_worker.h"

namespace kestgagv::web {

namespace {

using nlohmann::json;

struct PageFile {
  const char* path;
  const char* type;
  std::string_view body;
};
#include "web_assets.inc"  // kPageFiles: the page, built into the program

// Connections a browser and the load test keep open at once; each holds a thread.
constexpr std::size_t kConnectionThreads = 64;

std::string NewSheetId() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> byte(0, 255);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 16; ++i) {
    const unsigned b = byte(device);
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

// `application/json`, with parameters or not, and nothing else.
bool IsJson(std::string_view type) {
  const std::size_t semicolon = type.find(';');
  std::string_view media = type.substr(0, semicolon);
  while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.remove_suffix(1);
  return EqualsNoCase(media, "application/json");
}

void Send(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(render::JsonText(body), "application/json; charset=utf-8");
}

void SendError(httplib::Response& res, int status, const std::string& message) {
  Send(res, status, json{{"error", message}});
}

// The open sheets. Requests share a sheet with the table while they use it, so a sheet closed
// meanwhile (idle, or closed by its tab) goes when its last request is answered.
class Sheets {
 public:
  // `scratchRoot` is the private folder the sheets' own scratch folders go in.
  Sheets(const ServeOptions& options, std::string scratchRoot, drawing::Pictures& pictures)
      : options_(options), scratchRoot_(std::move(scratchRoot)), pictures_(pictures) {}

  // Opens a sheet of that dialog; its id, or an HTTP status and message.
  std::pair<std::string, std::shared_ptr<SheetWorker>> Open(const session::DialogInfo& dialog,
                                                            int* status, std::string* error) {
    std::shared_ptr<SheetWorker> evicted;  // ends once the table's lock is let go
    {
      // A place is taken before the sheet opens, so that tabs opening at once keep the limit.
      std::unique_lock lock(mutex_);
      if (sheets_.size() + opening_ >= options_.maxSheets) {
        // Scripts that open sheets and never hold them must not lock a person out: the least
        // recently used of them gives its place.
        std::string oldest;
        SheetWorker::Clock::time_point when = SheetWorker::Clock::time_point::max();
        for (const auto& [id, sheet] : sheets_) {
          if (!sheet->Held() && sheet->lastUsed() < when) {
            when = sheet->lastUsed();
            oldest = id;
          }
        }
        // Held ones too, where nothing but heartbeats came for the unheld time: a script that
        // only says it holds its sheets could lock a person out for ever. A page whose sheet
        // went says so and reopens it with its history.
        const auto now = SheetWorker::Clock::now();
        const bool unheldFound = !oldest.empty();
        for (const auto& [id, sheet] : sheets_) {
          if (!unheldFound && sheet->Held() && now - sheet->lastUsed() > options_.unheld &&
              sheet->lastUsed() < when) {
            when = sheet->lastUsed();
            oldest = id;
          }
        }
        if (oldest.empty()) {
          *status = 503;
          *error = "too many open sheets (" + std::to_string(options_.maxSheets) + ")";
          return {};
        }
        evicted = std::move(sheets_[oldest]);
        sheets_.erase(oldest);
        RemoveScratch(oldest);
      }
      ++opening_;
    }
    struct Opening {
      Sheets& sheets;
      ~Opening() {
        std::lock_guard lock(sheets.mutex_);
        --sheets.opening_;
      }
    } opening{*this};
    // Each sheet starts from the settings file as it is now and has a scratch folder of its own.
    SettingsStore base;
    if (!options_.session.settingsPath.empty()) {
      const SettingsIoResult read = base.LoadFile(options_.session.settingsPath);
      if (!read.ok) {
        *status = 500;
        *error = read.error;
        return {};
      }
    }
    const std::string id = NewSheetId();
    session::SessionOptions session = options_.session;
    session.scratchDir = scratchRoot_ + "/sheet-" + id;
    std::error_code ec;
    std::filesystem::create_directories(session.scratchDir, ec);
    auto worker = std::make_shared<SheetWorker>(dialog, session, std::move(base), pictures_);
    if (!worker->Start(error)) {
      *status = 400;
      return {};
    }
    std::lock_guard lock(mutex_);
    sheets_[id] = worker;
    return {id, worker};
  }

  std::shared_ptr<SheetWorker> Find(const std::string& id) {
    std::lock_guard lock(mutex_);
    const auto it = sheets_.find(id);
    return it == sheets_.end() ? nullptr : it->second;
  }

  bool Close(const std::string& id) {
    std::shared_ptr<SheetWorker> gone;
    {
      std::lock_guard lock(mutex_);
      const auto it = sheets_.find(id);
      if (it == sheets_.end()) return false;
      gone = std::move(it->second);
      sheets_.erase(it);
    }
    RemoveScratch(id);
    gone.reset();
    malloc_trim(0);  // what the sheet freed goes back to the system
    return true;
  }

  // Closes the sheets nobody touched for the idle time.
  void Sweep() {
    const auto now = SheetWorker::Clock::now();
    std::vector<std::string> idle;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [id, sheet] : sheets_) {
        const auto unused = now - sheet->lastUsed();
        if (unused > options_.idle || sheet->Abandoned(now, options_.heartbeat) ||
            (!sheet->Held() && unused > options_.unheld)) {
          idle.push_back(id);
        }
      }
    }
    for (const std::string& id : idle) Close(id);
  }

  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return sheets_.size();
  }

  void CloseAll() {
    std::map<std::string, std::shared_ptr<SheetWorker>> all;
    {
      std::lock_guard lock(mutex_);
      all.swap(sheets_);
    }
    for (const auto& [id, sheet] : all) RemoveScratch(id);
  }

 private:
  void RemoveScratch(const std::string& id) {
    std::error_code ec;
    std::filesystem::remove_all(scratchRoot_ + "/sheet-" + id, ec);
  }

  const ServeOptions& options_;
  const std::string scratchRoot_;
  drawing::Pictures& pictures_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<SheetWorker>> sheets_;
  std::size_t opening_ = 0;  // sheets being opened: their places are taken
};

// A request body as JSON, or a 400 with the parser's message.
bool ParseBody(const httplib::Request& req, httplib::Response& res, json* out) {
  try {
    *out = json::parse(req.body);
  } catch (const json::parse_error& e) {
    SendError(res, 400, std::string("bad JSON: ") + e.what());
    return false;
  }
  if (!out->is_object()) {
    SendError(res, 400, "bad JSON: an object is expected");
    return false;
  }
  return true;
}

bool StringMember(const json& body, const char* name, std::string* out) {
  const auto it = body.find(name);
  if (it == body.end() || !it->is_string()) return false;
  *out = it->get<std::string>();
  return true;
}

// A dialog's title and what it makes: the heading and the first paragraph of its help page.
std::pair<std::string, std::string> HelpHeading(const std::string& dialog) {
  const std::string path = "/help/" + dialog + ".md";
  for (const PageFile& file : kPageFiles) {
    if (file.path != path) continue;
    std::istringstream in{std::string(file.body)};
    std::string line, title, summary;
    while (std::getline(in, line)) {
      if (title.empty() && line.rfind("# ", 0) == 0) {
        title = line.substr(2);
      } else if (!title.empty() && !line.empty()) {
        summary = line;
        break;
      }
    }
    return {title, summary};
  }
  return {};
}

const char* Group(const std::string& dialog) {
  return dialog.rfind("map-", 0) == 0 || dialog == "bar-map" ? "maps" : "charts";
}

void Reply(httplib::Response& res, const std::string& id, SheetWorker::Reply reply) {
  reply.body["id"] = id;
  Send(res, reply.status, reply.body);
}

// The gallery's pictures: each dialog's demo played over the bundled sample (whatever dataset
// the sheets open over) and drawn from the command it hands over, as every chart is drawn.
json GalleryCharts(drawing::Pictures& drawn) {
  json pictures = json::object();
  for (const session::DialogInfo& dialog : session::Dialogs()) {
    if (dialog.demoScript.empty()) continue;
    SheetWorker worker(dialog, session::SessionOptions{}, SettingsStore{}, drawn);
    std::string error;
    if (!worker.Start(&error)) continue;
    const SheetWorker::Reply reply = worker.Act(dialog.demoScript);
    const json& chart = reply.body["chart"];
    if (reply.status == 200 && chart.is_object() && chart.contains("spec")) {
      pictures[dialog.name] = {{"chart", chart}};
    }
  }
  return pictures;
}

}  // namespace

int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err) {
  // A dataset's columns run to hundreds of megabytes and are freed when the last sheet drawing
  // from them closes: large blocks are mapped, never kept by an arena, so they go back at once.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // Each sheet's thread would otherwise take an arena of its own and keep what the reading of
  // a dataset's distinct texts freed in it: two arenas, trimmed when a sheet closes.
  mallopt(M_ARENA_MAX, 2);
  // SIGINT and SIGTERM are taken by a thread of their own (blocked everywhere else).
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::string scratch = options.session.scratchDir;
  if (scratch.empty()) scratch = session::DefaultScratchDir();
  std::string error;
  if (!EnsurePrivateDirectory(scratch, &error)) {
    err << "error: " << error << "\n";
    return session::kExitBadInput;
  }

  // A page names files on a machine that is not its own: it may read only where the person
  // starting the server said, the dataset's folder and the --files folders.
  std::vector<std::string> readable = options.files;
  if (!options.session.dataPath.empty()) {
    readable.push_back(std::filesystem::absolute(options.session.dataPath).parent_path().string());
  }
  ui::SetReadableFolders(readable);

  // Every sheet's charts, and the gallery's, drawn by one: a map's shapes are read once.
  drawing::Pictures pictures;
  Sheets sheets(options, scratch, pictures);
  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kConnectionThreads); };
  server.set_payload_max_length(options.maxBody);
  server.set_read_timeout(options.bodyTimeout);
  // One request a connection: a body dropped for its deadline leaves its rest on the wire,
  // which a kept connection would go on reading as the next request, a byte at a time.
  server.set_keep_alive_max_count(1);
  // Every answer: never inside another site's frame, and only the page's own scripts run.
  server.set_default_headers(
      {{"X-Frame-Options", "DENY"},
       {"X-Content-Type-Options", "nosniff"},
       // No other site may load the page's scripts, nor any cache keep a sheet's answers.
       {"Cross-Origin-Resource-Policy", "same-origin"},
       {"Cache-Control", "no-store"},
       // Nothing of an address (a sheet's, a token's) goes on to another site.
       {"Referrer-Policy", "no-referrer"},
       {"Content-Security-Policy",
        "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
        "img-src 'self' data: blob:; object-src 'none'; base-uri 'none'; form-action 'none'; "
        "frame-ancestors 'none'"}});

  std::set<std::string> hosts;  // filled once the port is known, in lower case
  // Beyond this machine's own loopback address anyone who reaches the port could use the
  // dialogs and read the dataset: a secret in the address the server prints (after "#", which
  // no browser sends on) is then asked of every request to the interface, in a header the page
  // adds (as notebook servers ask theirs). Not a cookie: a browser sends those to every port of
  // the host, to other servers as well. The page and its scripts hold nothing secret.
  const bool loopback =
      options.bind == "127.0.0.1" || options.bind == "::1" || options.bind == "localhost";
  const std::string token = loopback ? std::string() : NewSheetId() + NewSheetId();
  auto tokenGiven = [&](const httplib::Request& req) {
    const std::string given = req.has_header("X-Kestgagv-Token")
                                  ? req.get_header_value("X-Kestgagv-Token")
                              : req.has_param("token") ? req.get_param_value("token")
                                                       : "";
    // Compared in full whatever differs, so that the time taken tells nothing of the secret.
    if (given.size() != token.size()) return false;
    unsigned diff = 0;
    for (std::size_t i = 0; i < given.size(); ++i) {
      diff |= static_cast<unsigned>(given[i] ^ token[i]);
    }
    return diff == 0;
  };
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    const std::string host = ToLowerAscii(req.get_header_value("Host"));
    if (!token.empty()) {
      if (req.path.rfind("/api/", 0) == 0 && !tokenGiven(req)) {
        SendError(res, 403, "this server asks for its token: open the address it printed");
        return httplib::Server::HandlerResponse::Handled;
      }
    } else if (hosts.count(host) == 0) {
      // Only requests addressed to this server by its own name: a page of another site that
      // resolved its name to this address (DNS rebinding) is refused.
      SendError(res, 403, "this server answers to its own address only");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.method != "GET" && req.method != "HEAD") {
      // Forms of other sites can post plain text; they cannot send JSON without asking first.
      const std::string type = req.get_header_value("Content-Type");
      const std::string origin = req.get_header_value("Origin");
      // A body whose length is not stated up front could outgrow the limit before it is known.
      if (!req.get_header_value("Transfer-Encoding").empty()) {
        SendError(res, 411, "a request body states its length");
        return httplib::Server::HandlerResponse::Handled;
      }
      // Too long a body is refused before a byte of it is read.
      const std::string length = req.get_header_value("Content-Length");
      std::size_t stated = 0;
      const auto parsed = std::from_chars(length.data(), length.data() + length.size(), stated);
      // One length, all digits: two that differ, or "1e3", would be read one way here and
      // another by whatever stands between.
      if (req.get_header_value_count("Content-Length") > 1 ||
          (!length.empty() &&
           (parsed.ec != std::errc() || parsed.ptr != length.data() + length.size()))) {
        SendError(res, 400, "a request states one length, in digits");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (!length.empty() && stated > options.maxBody) {
        SendError(res, 413,
                  "a request body is at most " + std::to_string(options.maxBody) + " bytes");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (!IsJson(type)) {
        SendError(res, 415, "requests carry application/json");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (!origin.empty() && origin != "http://" + req.get_header_value("Host")) {
        SendError(res, 403, "requests from other origins are refused");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  auto asset = [](std::string_view body, const char* type) {
    return [body, type](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(body), type);
    };
  };
  for (const PageFile& file : kPageFiles) {
    server.Get(file.path, asset(file.body, file.type));
    if (std::string_view(file.path) == "/index.html") server.Get("/", asset(file.body, file.type));
  }
  // The chart's libraries, served from where npm installed them, read once: the page needs no
  // network. Missing ones answer 404 and the page says the chart cannot be drawn.
  std::string vegaDir = options.vegaDir;
  if (vegaDir.empty()) {
    const char* env = std::getenv("KESTGAGV_VEGA_DIR");
    vegaDir = env != nullptr ? env : KESTGAGV_VEGA_DIR;
  }
  static const struct {
    const char* route;
    const char* file;
  } kVendor[] = {{"/vendor/vega.min.js", "vega/build/vega.min.js"},
                 {"/vendor/vega-lite.min.js", "vega-lite/build/vega-lite.min.js"},
                 {"/vendor/vega-embed.min.js", "vega-embed/build/vega-embed.min.js"}};
  for (const auto& v : kVendor) {
    std::ifstream in(std::filesystem::path(vegaDir) / v.file, std::ios::binary);
    if (!in) {
      err << "note: " << (std::filesystem::path(vegaDir) / v.file).string()
          << " is missing: charts are not drawn (make build installs it)\n";
      continue;
    }
    std::ostringstream body;
    body << in.rdbuf();
    server.Get(v.route, [text = body.str()](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "max-age=3600");
      res.set_content(text, "text/javascript; charset=utf-8");
    });
  }

  // The dataset the sheets open over: its name and size, for the gallery.
  json datasetInfo;
  {
    const sources::EngineTable& engine = options.session.engine;
    const std::string path = options.session.dataPath;
    // A file's dictionary and number of cases, as the sheets will find it (cached): its cases
    // are read when a chart needs them.
    sources::DictionaryResult file;
    if (!engine.Given() && !path.empty()) file = sources::LoadDictionary(path);
    const sources::DatasetResult d = engine.Given() ? sources::LoadEngineDataset(engine, {}, false)
                                     : path.empty() ? sources::SampleDataset()
                                                    : std::move(file.result);
    datasetInfo["name"] = engine.Given() ? engine.table
                          : path.empty() ? std::string("sample")
                                         : std::filesystem::path(path).filename().string();
    datasetInfo["variables"] = d.ok ? d.dataset.variables.size() : 0;
    datasetInfo["cases"] = d.ok && d.dataset.cases ? json(d.dataset.cases->Rows())
                           : d.ok && file.hasCases ? json(file.rows)
                                                   : json(nullptr);
    if (!d.ok) datasetInfo["error"] = d.error;
  }
  server.Get("/api/dataset", [datasetInfo](const httplib::Request&, httplib::Response& res) {
    Send(res, 200, datasetInfo);
  });

  // A map's shapes, fetched once by the page and kept. Numbers are this process's own: no
  // caching by the browser beyond the page, which would outlive a restart.
  server.Get(R"(/api/geography/([0-9]{1,9}))",
             [&pictures](const httplib::Request& req, httplib::Response& res) {
               const auto text = pictures.GeographyText(std::stoul(req.matches[1].str()));
               if (text == nullptr) {
                 Send(res, 404, {{"error", "no such geography"}});
                 return;
               }
               res.set_header("Cache-Control", "no-cache");
               res.set_content(*text, "application/json");
             });

  // Worked out once, in the background from the start: the gallery shows before its pictures.
  std::shared_future<json> gallery =
      std::async(std::launch::async, [&pictures] { return GalleryCharts(pictures); }).share();
  server.Get("/api/gallery", [gallery](const httplib::Request&, httplib::Response& res) {
    Send(res, 200, gallery.get());
  });

  server.Get("/api/dialogs", [](const httplib::Request&, httplib::Response& res) {
    json list = json::array();
    for (const session::DialogInfo& d : session::Dialogs()) {
      list.push_back(
          {{"name", d.name}, {"caption", LoadStrById(d.captionId)}, {"group", Group(d.name)}});
      const auto [title, summary] = HelpHeading(d.name);
      list.back()["title"] = title.empty() ? list.back()["caption"] : json(title);
      list.back()["summary"] = summary;
    }
    Send(res, 200, list);
  });

  // A body must arrive whole within its deadline: the limit of each read alone lets a body
  // dripped a byte at a time hold a connection for ever.
  auto whole = [deadline = options.bodyDeadline](auto inner) {
    return [deadline, inner](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
      const auto until = std::chrono::steady_clock::now() + deadline;
      std::string body;
      bool late = false;
      const bool read = reader([&](const char* data, std::size_t size) {
        late = std::chrono::steady_clock::now() > until;
        if (!late) body.append(data, size);
        return !late;
      });
      if (late) return SendError(res, 408, "the request body did not arrive in time");
      if (!read) return SendError(res, 400, "the request body could not be read");
      httplib::Request full = req;
      full.body = std::move(body);
      inner(full, res);
    };
  };

  server.Post("/api/sheets", whole([&](const httplib::Request& req, httplib::Response& res) {
                json body;
                if (!ParseBody(req, res, &body)) return;
                std::string name;
                if (!StringMember(body, "dialog", &name))
                  return SendError(res, 400, "\"dialog\" is missing");
                const session::DialogInfo* dialog = session::FindDialog(name);
                if (dialog == nullptr) return SendError(res, 404, "no dialog \"" + name + "\"");
                int status = 500;
                std::string why;
                auto [id, sheet] = sheets.Open(*dialog, &status, &why);
                if (!sheet) return SendError(res, status, why);
                SheetWorker::Reply reply = sheet->State();
                reply.status = 201;
                Reply(res, id, std::move(reply));
              }));

  // A result's chart as a file the page cannot make itself (a PDF): drawn from its command over
  // the server's dataset by the program's own picture files, one at a time and within a minute.
  std::mutex drawingFile;
  server.Post(
      "/api/picture", whole([&](const httplib::Request& req, httplib::Response& res) {
        json body;
        if (!ParseBody(req, res, &body)) return;
        std::string text, format = "pdf";
        if (!StringMember(body, "command", &text))
          return SendError(res, 400, "\"command\" is missing");
        if (body.contains("format") && !StringMember(body, "format", &format))
          return SendError(res, 400, "\"format\" is a string");
        static const std::map<std::string, std::pair<drawing::FileFormat, const char*>> kFiles = {
            {"pdf", {drawing::FileFormat::kPdf, "application/pdf"}},
            {"svg", {drawing::FileFormat::kSvg, "image/svg+xml"}},
            {"png", {drawing::FileFormat::kPng, "image/png"}}};
        const auto kind = kFiles.find(format);
        if (kind == kFiles.end()) return SendError(res, 400, "\"format\" is pdf, svg or png");
        std::unique_lock<std::mutex> one(drawingFile, std::try_to_lock);
        if (!one.owns_lock())
          return SendError(res, 503, "another picture is being drawn: try again");
        std::shared_ptr<const data::CaseStore> cases;
        const drawing::Source source{
            options.session.engine, options.session.geosetsPath,
            [&](const std::vector<std::string>& columns, std::string* why) {
              cases = session::ChartCases(options.session, columns, why);
              return cases.get();
            }};
        const drawing::Picture picture = pictures.Draw(ReadCommand(text), source);
        if (!picture.ok) return SendError(res, 422, picture.error);
        drawing::FileRequest file;
        file.format = kind->second.first;
        file.seconds = 60;
        std::string bytes, why;
        if (!drawing::PictureFile(picture.spec, file, &bytes, &why))
          return SendError(res, 500, why);
        res.set_header("Content-Disposition", "attachment; filename=\"chart." + format + "\"");
        res.set_content(std::move(bytes), kind->second.second);
      }));

  // A request on one open sheet: finds it, reads the body of a POST, and lets `work` answer
  // (nothing when it has sent an error itself).
  auto onSheet = [&sheets](bool withBody, auto work) {
    return [&sheets, withBody, work](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.matches[1];
      auto sheet = sheets.Find(id);
      if (!sheet) return SendError(res, 404, "no such sheet");
      json body = json::object();
      if (withBody && !ParseBody(req, res, &body)) return;
      std::optional<SheetWorker::Reply> reply = work(*sheet, body, res);
      if (reply) Reply(res, id, std::move(*reply));
    };
  };
  using MaybeReply = std::optional<SheetWorker::Reply>;

  server.Get(R"(/api/sheets/([0-9a-f]+))",
             onSheet(false, [](SheetWorker& sheet, const json&, httplib::Response&) -> MaybeReply {
               return sheet.State();
             }));

  server.Post(
      R"(/api/sheets/([0-9a-f]+)/actions)",
      whole(onSheet(true,
                    [](SheetWorker& sheet, const json& body, httplib::Response& res) -> MaybeReply {
                      std::string script;
                      if (!StringMember(body, "script", &script)) {
                        SendError(res, 400, "\"script\" is missing");
                        return std::nullopt;
                      }
                      return sheet.Act(script);
                    })));

  server.Post(
      R"(/api/sheets/([0-9a-f]+)/answer)",
      whole(onSheet(
          true, [](SheetWorker& sheet, const json& body, httplib::Response& res) -> MaybeReply {
            std::string button;
            if (!StringMember(body, "button", &button)) {
              SendError(res, 400, "\"button\" is missing");
              return std::nullopt;
            }
            std::map<std::string, std::string> fields;
            if (const auto f = body.find("fields"); f != body.end()) {
              const bool strings =
                  f->is_object() &&
                  std::all_of(f->begin(), f->end(), [](const json& v) { return v.is_string(); });
              if (!strings) {
                SendError(res, 400, "\"fields\" is an object of strings");
                return std::nullopt;
              }
              for (const auto& [k, v] : f->items()) fields[k] = v.get<std::string>();
            }
            return sheet.Answer(button, fields);
          })));

  server.Post(R"(/api/sheets/([0-9a-f]+)/alive)",
              whole(onSheet(
                  true, [](SheetWorker& sheet, const json&, httplib::Response& res) -> MaybeReply {
                    sheet.Heartbeat();
                    Send(res, 200, json{{"alive", true}});
                    return std::nullopt;
                  })));

  // How many sheets are open: what a person (or a test) checks for sheets left behind.
  server.Get("/api/sheets", [&](const httplib::Request&, httplib::Response& res) {
    Send(res, 200, json{{"open", sheets.Count()}, {"limit", options.maxSheets}});
  });

  server.Delete(R"(/api/sheets/([0-9a-f]+))",
                [&](const httplib::Request& req, httplib::Response& res) {
                  if (!sheets.Close(req.matches[1])) return SendError(res, 404, "no such sheet");
                  Send(res, 200, json{{"closed", true}});
                });

  const int port = options.port == 0
                       ? server.bind_to_any_port(options.bind)
                       : (server.bind_to_port(options.bind, options.port) ? options.port : -1);
  if (port < 0) {
    err << "error: cannot listen on " << options.bind << ":" << options.port << "\n";
    return session::kExitBadInput;
  }
  const std::string suffix = ":" + std::to_string(port);
  for (const std::string& name :
       {std::string("127.0.0.1"), std::string("localhost"), std::string("[::1]"), options.bind}) {
    hosts.insert(ToLowerAscii(name) + suffix);
  }
  errno = 0;
  out << "kestgagv serve: http://" << (options.bind == "0.0.0.0" ? "127.0.0.1" : options.bind)
      << suffix << "/" << (token.empty() ? "" : "#token=" + token) << std::endl;
  if (!token.empty()) {
    err << "warning: listening on " << options.bind
        << ", not this machine's loopback address: whoever reaches the port and knows the "
           "address with its token can use the dialogs and read the dataset\n";
  }
  // Whoever started the server reads its address here: serving unseen would be a failure
  // reported as success.
  if (!out) {
    const int why = errno;
    err << "error: standard output cannot be written"
        << (why != 0 ? std::string(" (") + std::strerror(why) + ")" : std::string()) << "\n";
    return session::kExitBadInput;
  }

  std::atomic<bool> stopping{false};
  std::thread signalWaiter([&] {
    int received = 0;
    sigwait(&signals, &received);
    stopping = true;
    server.stop();
  });
  std::thread sweeper([&] {
    while (!stopping) {
      for (auto waited = std::chrono::milliseconds(0); waited < options.sweepEvery && !stopping;
           waited += std::chrono::milliseconds(100)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      sheets.Sweep();
    }
  });
  server.listen_after_bind();
  if (!stopping) {
    // The server ended on its own: wake the signal thread.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
  }
  signalWaiter.join();
  stopping = true;
  sweeper.join();
  sheets.CloseAll();
  return 0;
}

}  // namespace kestgagv::web
