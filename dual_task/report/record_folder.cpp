#include "record_folder.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace fs = std::filesystem;

namespace dual_task::report {

namespace {

bool has_csv_extension(const fs::path& path) {
  std::string ext = path.extension().u8string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".csv";
}

// Adds the .csv files of `folder` to `files`, and those of the folders below it down to
// `max_level` levels under the top (folders gathered from several devices). Folders reached through
// a symbolic link are not entered. A folder or file the system will not show is listed with the
// system's reason.
void collect_csv_files(const fs::path& top, const fs::path& folder, int level, int max_level,
                       std::vector<fs::path>& files, std::vector<std::string>& unreadable) {
  auto name = [&](const fs::path& p) {
    return p == top ? top.u8string() : p.lexically_relative(top).generic_u8string();
  };
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code type_ec;
    const bool link = entry.is_symlink(type_ec);
    if (!link && entry.is_directory(type_ec)) {
      if (level < max_level)
        collect_csv_files(top, entry.path(), level + 1, max_level, files, unreadable);
      continue;
    }
    if (!has_csv_extension(entry.path())) continue;
    const bool regular = entry.is_regular_file(type_ec);
    // A link to nowhere is no file; any other failure (a loop of links, say) hides one.
    if (type_ec && type_ec != std::errc::no_such_file_or_directory) {
      unreadable.push_back(name(entry.path()) + ": " + type_ec.message());
    } else if (regular) {
      files.push_back(entry.path());
    } else if (!type_ec) {
      // A FIFO, a device or a socket by a .csv name is never read: reading it could wait forever.
      unreadable.push_back(name(entry.path()) + ": not a regular file");
    }
  }
  // A missing top folder is no fault: nothing has been written yet.
  if (ec && !(level == 0 && ec == std::errc::no_such_file_or_directory)) {
    unreadable.push_back(name(folder) + ": " + ec.message());
  }
}

}  // namespace

std::vector<fs::path> csv_files(const fs::path& dir, int depth,
                                std::vector<std::string>& unreadable) {
  std::vector<fs::path> files;
  collect_csv_files(dir, dir, 0, depth, files, unreadable);
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace dual_task::report
