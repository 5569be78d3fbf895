// The choice of the records folder, kept free of any platform call so that it is tested
// everywhere; the platforms supply the candidates and the probe.
#include "platform/records_folder.h"

#include <system_error>

namespace fs = std::filesystem;

namespace dual_task {

namespace {

// The folder that decides whether `dir` can be written: `dir` itself, or the nearest existing
// folder above it. Empty when something that is no folder stands in the way.
fs::path deciding_folder(const fs::path& dir) {
  std::error_code ec;
  for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
    const fs::file_status status = fs::status(p, ec);
    if (fs::exists(status)) return fs::is_directory(status) ? p : fs::path();
    if (p == p.parent_path()) break;
  }
  return {};
}

}  // namespace

fs::path choose_records_dir(const std::vector<fs::path>& candidates,
                            const WritableProbe& writable) {
  for (const fs::path& dir : candidates) {
    const fs::path folder = deciding_folder(dir);
    if (!folder.empty() && writable(folder)) return dir;
  }
  return candidates.empty() ? fs::path() : candidates.front();
}

}  // namespace dual_task
