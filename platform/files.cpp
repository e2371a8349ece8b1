#include "platform/files.h"

#include <algorithm>
#include <filesystem>

#include "host/text.h"
#include "platform/desktop.h"
#include "platform/prompt.h"

namespace kestgagv::ui {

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
    if (bar == std::string_view::npos || bar == pos) break;
    std::size_t end = filter.find('|', bar + 1);
    if (end == std::string_view::npos) end = filter.size();
    prompt.fileTypes.emplace_back(filter.substr(pos, bar - pos),
                                  filter.substr(bar + 1, end - bar - 1));
    pos = end + 1;
  }
  const int answer = RunModalPrompt(prompt, {kIdOk, kIdCancel});
  const std::string& file = prompt.fields["file"];
  if (answer != kIdOk || file.empty()) return std::nullopt;
  return file;
}

DirectoryListing ListDirectory(const std::string& directory, std::string_view extension) {
  namespace fs = std::filesystem;
  DirectoryListing out;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return DirectoryListing{};
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    const std::string ext = it->path().extension().string();
    if (extension.empty() || EqualsNoCase(ext, extension)) {
      out.names.push_back(it->path().filename().string());
    }
  }
  std::sort(out.names.begin(), out.names.end());
  out.ok = true;
  return out;
}

}  // namespace kestgagv::ui
