/*
 * Builds the file-open prompt and hands it to the responder through RunModalPrompt, taking the
 * path from the "file" field the answer fills. A process-wide optional list of readable folders,
 * set by SetReadableFolders, is checked by Outside for both MayRead and ReadNamedFile; nullopt
 * lets every path pass, while an empty list lets none pass. ReadNamedFile opens the file first and
 * then judges the open descriptor by type and size before reading it whole. ListDirectory gives
 * the sorted regular files of one folder, optionally filtered by extension.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/text.h"
#include "platform/desktop.h"
#include "platform/prompt.h"

namespace kestgagv::ui {

// The owner is ignored; the raw filter also goes into prompt.text, and is split into fileTypes
// below.
std::optional<std::string> FileOpenDialog(Window*, std::string_view title, std::string_view filter,
                                          std::string_view directory) {
  Prompt prompt;
  prompt.kind = PromptKind::kFileOpen;
  prompt.caption = title;
  prompt.text = filter;
  prompt.buttons = {"打开", "取消"};
  // Nothing chosen unless the responder fills the field, so the default is to cancel.
  prompt.defaultButton = 1;
  prompt.fields["file"] = "";
  prompt.fields["directory"] = std::string(directory);
  prompt.fieldLabels = {{"directory", "查找范围(&I):"}, {"file", "文件名(&N):"}};
  // "text|pattern|text|pattern||": the types a person chooses among.
  for (std::size_t pos = 0; pos < filter.size();) {
    const std::size_t bar = filter.find('|', pos);
    // A missing bar or an empty text ends the parse: "Text|*.txt|All|*.*||" gives (Text, *.txt)
    // and (All, *.*), then pos lands on the second bar of "||", where bar == pos.
    if (bar == std::string_view::npos || bar == pos) break;
    std::size_t end = filter.find('|', bar + 1);
    // A last pattern with no closing bar runs to the end of the string.
    if (end == std::string_view::npos) end = filter.size();
    prompt.fileTypes.emplace_back(filter.substr(pos, bar - pos),
                                  filter.substr(bar + 1, end - bar - 1));
    pos = end + 1;
  }
  // Index 0 maps to kIdOk and 1 to kIdCancel; an out-of-range answer falls back to defaultButton
  // 1, which is cancel.
  const int answer = RunModalPrompt(prompt, {kIdOk, kIdCancel});
  const std::string& file = prompt.fields["file"];
  // OK with an empty file field counts as a cancel.
  if (answer != kIdOk || file.empty()) return std::nullopt;
  return file;
}

namespace {

// A function-local static, so every caller in the process shares the one setting.
std::optional<std::vector<std::string>>& Readable() {
  static std::optional<std::vector<std::string>> folders;
  return folders;
}

// Why the path (followed to what it names) may not be read: "" when it lies under a readable
// folder or every folder is.
std::string Outside(const std::string& path) {
  namespace fs = std::filesystem;
  const auto& folders = Readable();
  if (!folders) return {};
  std::error_code ec;
  // weakly_canonical resolves links along the part that exists, so a link under a folder that
  // points elsewhere is judged by its target.
  const fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
  std::string list;
  for (const std::string& folder : *folders) {
    fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    // A root such as "/data/" ends in an empty component; dropping it ("/data") lets the component
    // compare below match.
    if (root.has_relative_path() && root.filename().empty()) root = root.parent_path();
    // The comparison is by path component, so "/data" covers "/data/x" but not "/database/x".
    const auto [rootEnd, realAt] =
        std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    // The whole root matched as a prefix of the real path.
    if (rootEnd == root.end()) return {};
    list += (list.empty() ? "" : ", ") + root.string();
  }
  // An empty list here means the folders were set to an empty vector.
  return "is not under the folders this server may read" +
         (list.empty() ? std::string(" (none: start it with --files DIR)") : ": " + list);
}

}  // namespace

void SetReadableFolders(std::optional<std::vector<std::string>> folders) {
  Readable() = std::move(folders);
}

bool MayRead(const std::string& path) {
  return Outside(path).empty();
}

bool ReadNamedFile(const std::string& path, std::size_t maxBytes, std::string* text,
                   std::string* why) {
  if (std::string outside = Outside(path); !outside.empty()) {
    *why = std::move(outside);
    return false;
  }
  // Opened without waiting, then judged by what was opened: a FIFO swapped in after a look at
  // the name cannot hang the reader.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = std::string("cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  struct stat st {};
  // fstat looks at the descriptor that was opened, not the name, so a swap after open cannot
  // change the verdict.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *why = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file (a pipe or a device)";
    return false;
  }
  // The size is checked before reading, so a file that is already too large is refused without
  // reading any of it.
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    ::close(fd);
    *why = "is larger than " + std::to_string(maxBytes >> 20) + " MB";
    return false;
  }
  text->clear();
  char buf[65536];
  // Reading stops once the text passes maxBytes, so at most one buffer beyond the limit is ever
  // held.
  while (text->size() <= maxBytes) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A read interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::string("cannot be read (") + std::strerror(errno) + ")";
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text->append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (text->size() > maxBytes) {  // it grew while read
    *why = "is larger than " + std::to_string(maxBytes >> 20) + " MB";
    return false;
  }
  return true;
}

// Any error, whether opening the folder or in the middle of iterating it, gives ok = false with no
// names rather than a partial list.
DirectoryListing ListDirectory(const std::string& directory, std::string_view extension) {
  namespace fs = std::filesystem;
  DirectoryListing out;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return DirectoryListing{};
    std::error_code typeEc;
    // is_regular_file follows links, so a link to a regular file is listed; entries whose type
    // cannot be read are skipped.
    if (!it->is_regular_file(typeEc)) continue;
    const std::string ext = it->path().extension().string();
    // The extension includes its dot and is compared without case: "a.CLO" matches ".clo"; an
    // empty extension accepts every file.
    if (extension.empty() || EqualsNoCase(ext, extension)) {
      out.names.push_back(it->path().filename().string());
    }
  }
  std::sort(out.names.begin(), out.names.end());
  out.ok = true;
  return out;
}

}  // namespace kestgagv::ui
