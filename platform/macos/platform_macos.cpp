// macOS: the system's Korean font lies in the standard font folders; the environment is left
// as it is. The records stay in the bundle unless it cannot be written.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform_utils.h"
#include "platform/records_folder.h"
#include "shared_session_logger.h"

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

// An app run from a disk image, or from the read-only copy that macOS makes of a quarantined
// download, cannot write inside its bundle: its records then go to the user's Application
// Support folder, which outlives the copy.
std::filesystem::path records_dir(const std::string& game_folder) {
  std::vector<std::filesystem::path> candidates = {SessionLogger::default_log_dir()};
  if (const char* home = std::getenv("HOME"); home && *home) {
    candidates.push_back(std::filesystem::u8path(home) / "Library" / "Application Support" /
                         std::filesystem::u8path(game_folder) / "session_logs");
  }
  return choose_records_dir(candidates, [](const std::filesystem::path& dir) {
    return access(dir.c_str(), W_OK | X_OK) == 0;
  });
}

WebPage* default_web_page() {
  return nullptr;
}

}  // namespace dual_task
