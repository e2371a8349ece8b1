// File-open prompts and directory listings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace kestgagv::ui {

// The file-open dialog, answered by the responder: the chosen path (field "file"), or nothing
// when cancelled. `filter` is "Text|*.ext|...||" as the string table gives it.
std::optional<std::string> FileOpenDialog(Window* owner, std::string_view title,
                                          std::string_view filter, std::string_view directory);

struct DirectoryListing {
  bool ok = false;                 // false: the directory cannot be read
  std::vector<std::string> names;  // file names (no path), sorted
};

// Regular files of the directory whose extension equals `extension` (".clo"; case ignored).
DirectoryListing ListDirectory(const std::string& directory, std::string_view extension);

// The folders the dialogs may list and read files in, for a host whose pages name files on a
// machine that is not theirs (the browser host: the dataset's folder and --files folders);
// nullopt, the default, for a host whose person names their own files (the command line).
void SetReadableFolders(std::optional<std::vector<std::string>> folders);

// Whether a file lies under the readable folders (or every folder is readable): a list of
// files a person may choose from offers only those.
bool MayRead(const std::string& path);

// A file the dialogs name, read whole: a regular file only (a FIFO would hang the reader, a
// device never end) of at most `maxBytes`, and under the readable folders. False with the
// reason in `why` ("is not under the folders this server may read: /data").
bool ReadNamedFile(const std::string& path, std::size_t maxBytes, std::string* text,
                   std::string* why);

}  // namespace kestgagv::ui
