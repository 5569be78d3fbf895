// The browser build: the page draws every text, so no system font is looked up, and the page
// object comes from the browser entry.
#include "platform/platform_utils.h"

namespace dual_task {

std::string platform_identifier() {
  return "emscripten";
}

void setup_platform_environment() {}

void prepare_standard_output() {}

std::optional<SystemFont> find_system_font(const std::string&) {
  return std::nullopt;
}

}  // namespace dual_task
