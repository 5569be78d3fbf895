#include "progress_report.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "record_file.h"
#include "record_folder.h"
#include "record_loader.h"
#include "session_join.h"
#include "shared_session_logger.h"

namespace fs = std::filesystem;

namespace dual_task {

ReportData load_report_data(const fs::path& dir, int folder_depth) {
  ReportData data;
  data.dir = dir;
  data.store = this_build_record_store();
  report::Loader loader(data);
  for (const fs::path& file : report::csv_files(dir, folder_depth, data.unreadable_files)) {
    loader.read_file(file, file.lexically_relative(dir).generic_u8string());
  }
  std::sort(data.unreadable_files.begin(), data.unreadable_files.end());
  report::join_sessions(loader.sessions, loader.groups, data);
  return data;
}

bool holds_record_files(const fs::path& dir) {
  const ReportData top = load_report_data(dir, 0);
  return !top.session_files.empty() || !top.trial_files.empty();
}

CentreData load_centre_data(const fs::path& dir) {
  CentreData centre;
  centre.dir = dir;
  std::vector<fs::path> folders;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    // As when reading one person's records, a folder reached through a link is not entered.
    if (!it->is_symlink(type_ec) && it->is_directory(type_ec)) folders.push_back(it->path());
  }
  if (ec) centre.unreadable_files.push_back(dir.u8string() + ": " + ec.message());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    ReportData data = load_report_data(folder);
    if (!data.session_files.empty() || !data.trial_files.empty()) {
      centre.people.push_back({folder.filename().u8string(), std::move(data)});
    } else {
      // A folder without records is no person's, but one that could not be read may be.
      for (const std::string& f : data.unreadable_files) {
        const bool whole = f.rfind(folder.u8string() + ": ", 0) == 0;
        centre.unreadable_files.push_back(whole ? folder.filename().u8string() +
                                                      f.substr(folder.u8string().size())
                                                : folder.filename().u8string() + "/" + f);
      }
    }
  }
  return centre;
}

// ---------------------------------------------------------------------------------------------
// Writing

void write_report_file(const fs::path& file, const std::string& html) {
  static unsigned counter = 0;
  const std::string temp_prefix = file.filename().u8string() + ".tmp";
  // Temporary pages of a build that was killed before its rename: old enough that no build can
  // still be writing them.
  std::error_code ec;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const auto now_on_disk = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().u8string();
    std::error_code age_ec;
    const auto written = it->last_write_time(age_ec);
    if (name.rfind(temp_prefix, 0) == 0 && !age_ec &&
        now_on_disk - written > std::chrono::hours(1)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path temp = file;
  temp += ".tmp" + std::to_string(static_cast<unsigned long long>(now) ^ ++counter);
  // On the disk before it takes the page's name, so a power loss leaves the old page or the new
  // one, never an empty file.
  if (const std::string reason = write_durable_file(temp, html); !reason.empty()) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw SessionLogError(temp.u8string(), reason);
  }
  fs::rename(temp, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw SessionLogError(file.u8string(), ec.message());
  }
}

std::string make_progress_report_html(const fs::path& dir) {
  return render_progress_report(load_report_data(dir));
}

void write_progress_report(const fs::path& dir) {
  std::string html;
  try {
    html = make_progress_report_html(dir);
  } catch (const std::exception& e) {
    throw SessionLogError(dir.u8string(), e.what());
  }
  write_report_file(dir / REPORT_FILE_NAME, html);
}

}  // namespace dual_task
