#include "dual_task/report/record_folder.h"

#include "dual_task/report/progress_report.h"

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

// The folder's path with every link resolved, or, when the system cannot tell it, as given.
fs::path real_path(const fs::path& folder) {
  std::error_code ec;
  fs::path real = fs::canonical(folder, ec);
  if (ec) real = fs::absolute(folder, ec).lexically_normal();
  return real;
}

// One walk through a folder and those below it.
struct Walk {
  fs::path top;
  int max_level = 0;
  std::vector<fs::path>& files;
  std::vector<std::string>& unreadable;
  // The real paths of the folders entered on the way down to the one being read: a link that
  // leads back to any of them (or above them) would go round in a circle.
  std::vector<fs::path> real_folders;

  std::string name(const fs::path& p) const {
    return p == top ? top.u8string() : p.lexically_relative(top).generic_u8string();
  }

  // Adds the .csv files of `folder` to `files`, and those of the folders below it down to
  // `max_level` levels under the top. A folder or file the system will not show is listed with
  // the system's reason; so is a link that cannot be followed, whatever its name.
  void collect(const fs::path& folder, int level) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const fs::directory_entry& entry = *it;
      std::error_code link_ec, type_ec;
      const bool link = entry.is_symlink(link_ec);
      if (entry.is_directory(type_ec)) {
        if (level < max_level) enter(entry.path(), link, level + 1);
        continue;
      }
      if (link && type_ec) {
        // A link to nowhere (a stick not plugged in), a loop of links or a target the system
        // will not show: what it stood for cannot be known, so it is named.
        unreadable.push_back(name(entry.path()) + ": " + type_ec.message());
        continue;
      }
      // The report's own cache is neither a record nor a stranger to name, whatever it is.
      if (!has_csv_extension(entry.path()) || entry.path().filename() == RANGE_CACHE_FILE_NAME) {
        continue;
      }
      type_ec.clear();
      const bool regular = entry.is_regular_file(type_ec);
      // A link to nowhere is no file; any other failure (a loop of links, say) hides one.
      if (type_ec && type_ec != std::errc::no_such_file_or_directory) {
        unreadable.push_back(name(entry.path()) + ": " + type_ec.message());
      } else if (regular) {
        files.push_back(entry.path());
      } else if (!type_ec) {
        // A FIFO, a device or a socket by a .csv name is never read: reading it could wait
        // forever.
        unreadable.push_back(name(entry.path()) + ": not a regular file");
      }
    }
    // A missing top folder is no fault: nothing has been written yet.
    if (ec && !(level == 0 && ec == std::errc::no_such_file_or_directory)) {
      unreadable.push_back(name(folder) + ": " + ec.message());
    }
  }

  void enter(const fs::path& folder, bool link, int level) {
    fs::path real = real_folders.back() / folder.filename();
    if (link) {
      std::error_code ec;
      real = fs::canonical(folder, ec);
      if (ec) {
        unreadable.push_back(name(folder) + ": " + ec.message());
        return;
      }
      for (const fs::path& above : real_folders) {
        if (leads_back(real, above)) {
          unreadable.push_back(name(folder) + ": " + link_loop_reason());
          return;
        }
      }
    }
    real_folders.push_back(real);
    collect(folder, level);
    real_folders.pop_back();
  }
};

}  // namespace

bool leads_back(const fs::path& target, const fs::path& folder) {
  auto t = target.begin(), f = folder.begin();
  for (; t != target.end(); ++t, ++f) {
    if (f == folder.end() || *t != *f) return false;
  }
  return true;
}

std::string link_loop_reason() {
  return std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
}

std::vector<fs::path> csv_files(const fs::path& dir, int depth,
                                std::vector<std::string>& unreadable) {
  std::vector<fs::path> files;
  Walk walk{dir, depth, files, unreadable, {real_path(dir)}};
  walk.collect(dir, 0);
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace dual_task::report
