// `kestgagv serve`: the dialogs in a browser. A local HTTP server (cpp-httplib) hands out the
// page, opens one sheet per browser tab and plays the page's actions through the command-line
// host's script reader and the driver.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "session/session.h"

namespace kestgagv::web {

struct ServeOptions {
  session::SessionOptions session;  // dataset, settings file, scratch folder, geosets
  std::string bind = "127.0.0.1";
  int port = 8377;                     // 0: any free port
  std::size_t maxSheets = 32;          // open sheets at one time
  std::chrono::seconds idle{15 * 60};  // an untouched sheet is closed after this
  std::chrono::seconds heartbeat{60};  // a sheet whose page fell silent, after this
  // A sheet no page ever held (a script's) after this idle time; when every place is taken,
  // the least recently used of them gives its place to a new sheet.
  std::chrono::seconds unheld{120};
  std::chrono::seconds bodyTimeout{5};          // each read of a request waits at most this
  std::chrono::seconds bodyDeadline{10};        // a request body must arrive whole within this
  std::size_t maxBody = 64 * 1024;              // bytes of a request body
  std::chrono::milliseconds sweepEvery{10000};  // how often idle sheets are looked for
  // Where vega, vega-lite and vega-embed are installed (their node_modules); empty: beside the
  // sources (render/vega), or as KESTGAGV_VEGA_DIR says.
  std::string vegaDir;
  // Folders whose files the dialogs may list and read (a map's point table), beside the
  // dataset's own folder; no other file on the machine is read for a page.
  std::vector<std::string> files;
};

// Runs the server until SIGINT or SIGTERM; prints its address on `out`. The exit status.
int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestgagv::web
