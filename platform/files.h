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

}  // namespace kestgagv::ui
