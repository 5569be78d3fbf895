// macOS: the system's Korean font lies in the standard font folders; the environment is left
// as it is.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform_utils.h"

namespace dual_task {

std::string platform_identifier() {
  return "darwin";
}

void setup_platform_environment() {}

void prepare_standard_output() {}

std::optional<SystemFont> find_system_font(const std::string& family) {
  if (family != "applegothic") return std::nullopt;
  std::vector<std::string> dirs = {"/System/Library/Fonts/Supplemental", "/System/Library/Fonts",
                                   "/Library/Fonts"};
  if (const char* home = std::getenv("HOME")) dirs.push_back(std::string(home) + "/Library/Fonts");
  return find_font_file(dirs, {"AppleGothic.ttf"}, family);
}

WebPage* default_web_page() {
  return nullptr;
}

}  // namespace dual_task
