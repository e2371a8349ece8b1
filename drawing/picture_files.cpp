/*
 * Turns a Vega-Lite spec into the bytes of a file. Vega-Lite output is the spec's JSON text
 * itself; every other format runs `node` on the drawing script, writes the JSON to its standard
 * input and takes the picture from its standard output. Run drives that child through three pipes
 * with poll, writing and reading in turn so neither side blocks the other, and kills it at the
 * request's deadline. FormatNamed and FormatOfPath both match against kFormats, and SetPlotSize
 * walks vconcat and facet nesting to size the inner plot.
 */
#include "drawing/picture_files.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "host/text.h"
#include "render/json_text.h"

// Passed to posix_spawnp so the child gets this process's environment, PATH included.
extern char** environ;

namespace kestgagv::drawing {

namespace {

struct Named {
  std::string_view name;
  FileFormat format;
};
// Compared after lowering the case; "vl.json" and "json" both give kVegaLite, so for "x.vl.json"
// it does not matter which entry matches first.
constexpr std::array kFormats = {
    Named{"svg", FileFormat::kSvg},       Named{"png", FileFormat::kPng},
    Named{"pdf", FileFormat::kPdf},       Named{"html", FileFormat::kHtml},
    Named{"htm", FileFormat::kHtml},      Named{"vl.json", FileFormat::kVegaLite},
    Named{"json", FileFormat::kVegaLite}, Named{"vega-lite", FileFormat::kVegaLite}};

// The script that draws with the pinned packages: installed beside the program, or in the
// source tree the program was built from.
std::string ScriptPath() {
  // Any failure here sets `ec`, and the path under KESTGAGV_VEGA_SOURCE_DIR is used instead. For
  // /opt/k/bin/prog the installed script is /opt/k/share/kestgagv/vega/picture.mjs.
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto installed = exe.parent_path().parent_path() / "share/kestgagv/vega/picture.mjs";
    if (std::filesystem::exists(installed, ec)) return installed.string();
  }
  return std::string(KESTGAGV_VEGA_SOURCE_DIR) + "/picture.mjs";
}

struct Ran {
  int status = -1;    // the exit status; -1 when killed by a signal
  bool late = false;  // stopped at its deadline
  std::string out, err;
};

void CloseAll(std::initializer_list<int> fds) {
  for (int fd : fds) {
    if (fd >= 0) close(fd);
  }
}

// Runs `argv` (found on the PATH, no shell between), with `input` on its standard input. False
// with `error` when it cannot be started.
bool Run(const std::vector<std::string>& argv, std::string_view input, int seconds, Ran* ran,
         std::string* error) {
  // O_CLOEXEC keeps the parent's ends out of the child; the dup2 copies onto 0, 1 and 2 do not
  // carry the flag, so those survive the exec.
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    CloseAll({in[0], in[1], out[0], out[1], err[0], err[1]});
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop the child's ends: while it holds out[1] or err[1], its reads would never
  // see end of file.
  CloseAll({in[0], out[1], err[1]});
  if (spawned != 0) {
    CloseAll({in[1], out[0], err[0]});
    *error = argv[0] + ": " + std::strerror(spawned);
    errno = spawned;
    return false;
  }
  // A child that stops reading must not end this process with SIGPIPE.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  // The previous action is put back after the loop.
  sigaction(SIGPIPE, &ignore, &old);
  // A write then takes only what the pipe holds, so the loop can keep draining the child's output;
  // with a blocking write, a child stuck writing a full stdout would stall both processes.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  // With nothing to send, the child gets end of file at once; poll skips a descriptor of -1.
  if (input.empty()) CloseAll({std::exchange(in[1], -1)});
  std::array<char, 65536> buffer;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // Ends when both stdout and stderr have reached end of file; stdin, if still open, is closed
  // after the loop.
  while (out[0] >= 0 || err[0] >= 0) {
    std::array<pollfd, 3> fds = {pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0},
                                 pollfd{in[1], POLLOUT, 0}};
    // -1: poll waits without limit when no deadline is set (seconds <= 0).
    int wait = -1;
    if (seconds > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        // After the kill the loop is left and waitpid below reaps the child, whose status then
        // becomes -1.
        kill(pid, SIGKILL);
        ran->late = true;
        break;
      }
      wait = static_cast<int>(left.count());
    }
    if (poll(fds.data(), fds.size(), wait) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? out[0] : err[0];
      if (fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n > 0) {
        (i == 0 ? ran->out : ran->err).append(buffer.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of file or a read error other than EINTR closes that stream for good.
        CloseAll({std::exchange(fd, -1)});
      }
    }
    // POLLERR or POLLHUP also set revents; the write then fails with EPIPE, which ignoring SIGPIPE
    // turns into an error that closes the pipe.
    if (in[1] >= 0 && fds[2].revents != 0) {
      const ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // EAGAIN just waits for the next POLLOUT; closing once all is written gives the child end of
      // file.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        CloseAll({std::exchange(in[1], -1)});
      }
    }
  }
  CloseAll({in[1], out[0], err[0]});
  sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  // Retried on EINTR so the child is always reaped.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ran->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

// The first argument to the script and the word in messages; kVegaLite falls out of the switch to
// "vl.json".
const char* Extension(FileFormat format) {
  switch (format) {
    case FileFormat::kSvg:
      return "svg";
    case FileFormat::kPng:
      return "png";
    case FileFormat::kPdf:
      return "pdf";
    case FileFormat::kHtml:
      return "html";
    case FileFormat::kVegaLite:
      break;
  }
  return "vl.json";
}

}  // namespace

// Case-insensitive whole-name match: "PNG" gives kPng, "png2" nothing.
std::optional<FileFormat> FormatNamed(std::string_view name) {
  const std::string lower = ToLowerAscii(name);
  for (const Named& f : kFormats) {
    if (lower == f.name) return f.format;
  }
  return std::nullopt;
}

std::optional<FileFormat> FormatOfPath(std::string_view path) {
  const std::string name = ToLowerAscii(std::filesystem::path(path).filename().string());
  for (const Named& f : kFormats) {
    const std::string dotted = "." + std::string(f.name);
    // The name must be longer than the dotted extension, so a file named just ".svg" (4 characters
    // against 4) has no format.
    if (name.size() > dotted.size() && name.ends_with(dotted)) return f.format;
  }
  return std::nullopt;
}

const char* FormatNames() {
  return "svg, png, pdf, html or vl.json";
}

bool PictureFile(const nlohmann::json& spec, const FileRequest& request, std::string* bytes,
                 std::string* error) {
  // The Vega-Lite text ends in a newline both as a file and as the script's input.
  const std::string text = render::JsonText(spec) + "\n";
  if (request.format == FileFormat::kVegaLite) {
    *bytes = text;
    return true;
  }
  const std::string script = ScriptPath();
  const char* extension = Extension(request.format);
  Ran ran;
  char scale[32];
  // %g writes 2 as "2" and 1.5 as "1.5".
  std::snprintf(scale, sizeof scale, "%g", request.scale);
  if (!Run({"node", script, extension, scale}, text, request.seconds, &ran, error)) {
    // errno is ENOENT when `node` is not on the PATH; other start failures keep Run's message.
    if (errno == ENOENT) {
      *error = std::string("drawing a .") + extension +
               " needs Node.js 20 (`node` on the PATH) and the npm packages of " +
               std::filesystem::path(script).parent_path().string() +
               " (the README's `make demo` installs both); Vega-Lite JSON needs neither";
    }
    return false;
  }
  if (ran.late) {
    *error = std::string("drawing the .") + extension + " took longer than " +
             std::to_string(request.seconds) + " s";
    return false;
  }
  // An empty standard output counts as failure even with exit status 0; stderr, trimmed of
  // trailing line ends, is the reason given.
  if (ran.status != 0 || ran.out.empty()) {
    std::string why = ran.err;
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
    if (why.empty()) why = "the drawing ended without a picture";
    *error = std::string("cannot draw the .") + extension + ": " + why;
    return false;
  }
  *bytes = std::move(ran.out);
  return true;
}

// Nothing to do when neither size is positive.
void SetPlotSize(nlohmann::json& spec, double width, double height) {
  if (width <= 0 && height <= 0) return;
  if (spec.contains("vconcat") && spec["vconcat"].is_array() && !spec["vconcat"].empty()) {
    // The chart above, its caption below as wide as the chart.
    nlohmann::json& rows = spec["vconcat"];
    SetPlotSize(rows[0], width, height);
    // Rows after the first get height 0, which leaves their own height alone.
    for (std::size_t i = 1; i < rows.size(); ++i) SetPlotSize(rows[i], width, 0);
    return;
  }
  if (spec.contains("facet") && spec.contains("spec")) {
    // In a facet the size goes on the inner spec, the cell that repeats.
    SetPlotSize(spec["spec"], width, height);
    return;
  }
  if (width > 0) spec["width"] = width;
  if (height > 0) spec["height"] = height;
}

}  // namespace kestgagv::drawing
