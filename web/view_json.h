// The sheet's view and prompts as the browser page reads them.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/driver.h"
#include "platform/prompt.h"

namespace kestgagv::web {

nlohmann::json ViewJson(const ui::SheetView& view);
nlohmann::json PromptJson(const ui::Prompt& prompt);

}  // namespace kestgagv::web
