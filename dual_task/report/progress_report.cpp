#include "dual_task/report/progress_report.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "dual_task/report/family_part.h"
#include "dual_task/report/range_cache.h"
#include "dual_task/report/record_file.h"
#include "dual_task/report/record_folder.h"
#include "dual_task/report/record_loader.h"
#include "dual_task/report/session_join.h"
#include "shared_session_logger.h"

namespace fs = std::filesystem;

namespace dual_task {

ReportData load_report_data(const fs::path& dir, int folder_depth, QuestionTimes times) {
  ReportData data;
  data.dir = dir;
  data.store = this_build_record_store();
  report::Loader loader(data);
  if (times == QuestionTimes::KeepAll) loader.keep_all_question_times();
  const std::vector<fs::path> files = report::csv_files(dir, folder_depth, data.unreadable_files);
  std::uintmax_t bytes = 0;
  for (const fs::path& file : files) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (!error) bytes += size;
  }
  loader.expect_trial_bytes(bytes);
  for (const fs::path& file : files) {
    loader.read_file(file, file.lexically_relative(dir).generic_u8string());
  }
  loader.finish();
  std::sort(data.unreadable_files.begin(), data.unreadable_files.end());
  report::join_sessions(loader.sessions, loader.groups, loader.figures, data);
  report::attach_family_parts(data, files);
  return data;
}

bool holds_record_files(const fs::path& dir) {
  const ReportData top = load_report_data(dir, 0);
  return !top.session_files.empty() || !top.trial_files.empty();
}

CentreData load_centre_data(const fs::path& dir) {
  CentreData centre;
  centre.dir = dir;
  // The folder's own files hold no records of this game, or it would make one report of
  // everything; one that looks like them, or that cannot be opened, is named all the same.
  ReportData top = load_report_data(dir, 0);
  centre.unreadable_files = std::move(top.unreadable_files);
  centre.unread_record_files = std::move(top.unread_record_files);
  std::error_code ec;
  fs::path real_dir = fs::canonical(dir, ec);
  if (ec) real_dir = fs::absolute(dir, ec).lexically_normal();
  std::vector<fs::path> folders;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code link_ec, type_ec;
    const std::string name = it->path().filename().u8string();
    const bool folder = it->is_directory(type_ec);
    if (!it->is_symlink(link_ec)) {
      if (folder) folders.push_back(it->path());
      continue;
    }
    // A person's folder may be a link (to a USB stick, a network copy). One that cannot be
    // followed may have been a person's: it was named with the folder's own files.
    if (!folder) continue;
    std::error_code real_ec;
    const fs::path target = fs::canonical(it->path(), real_ec);
    if (real_ec) {
      centre.unreadable_files.push_back(name + ": " + real_ec.message());
    } else if (report::leads_back(target, real_dir)) {
      centre.unreadable_files.push_back(name + ": " + report::link_loop_reason());
    } else {
      folders.push_back(it->path());
    }
  }
  // Named already when the files of the folder itself were looked for.
  const std::string whole = dir.u8string() + ": " + ec.message();
  if (ec && std::find(centre.unreadable_files.begin(), centre.unreadable_files.end(), whole) ==
                centre.unreadable_files.end()) {
    centre.unreadable_files.push_back(whole);
  }
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    ReportData data = load_report_data(folder);
    const std::string person = folder.filename().u8string();
    if (!data.session_files.empty() || !data.trial_files.empty()) {
      centre.people.push_back({person, std::move(data)});
      continue;
    }
    // A folder without records is no person's, but one that could not be read may be.
    for (const std::string& f : data.unreadable_files) {
      const bool whole_folder = f.rfind(folder.u8string() + ": ", 0) == 0;
      centre.unreadable_files.push_back(whole_folder ? person + f.substr(folder.u8string().size())
                                                     : person + "/" + f);
    }
    for (UnreadRecordFile& f : data.unread_record_files) {
      f.file = person + "/" + f.file;
      centre.unread_record_files.push_back(std::move(f));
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

void use_range_cache(ReportData& data) {
  data.ranges = std::make_shared<report::RangeCache>();
  if (data.store == RecordStore::Folder) data.ranges->load(data.dir / RANGE_CACHE_FILE_NAME);
}

std::string keep_range_cache(const ReportData& data) {
  if (!data.ranges || data.store != RecordStore::Folder || !data.ranges->changed()) return {};
  try {
    write_report_file(data.dir / RANGE_CACHE_FILE_NAME, data.ranges->text());
  } catch (const SessionLogError& e) {
    return e.what();
  }
  return {};
}

std::string make_progress_report_html(const fs::path& dir) {
  return render_progress_report(load_report_data(dir));
}

bool write_progress_report(const fs::path& dir, const std::function<bool()>& superseded) {
  auto stale = [&superseded] { return superseded && superseded(); };
  std::string html;
  ReportData data;
  try {
    data = load_report_data(dir);
    if (stale()) return false;
    use_range_cache(data);
    html = render_progress_report(data);
  } catch (const std::exception& e) {
    throw SessionLogError(dir.u8string(), e.what());
  }
  if (stale()) return false;
  write_report_file(dir / REPORT_FILE_NAME, html);
  // A cache that cannot be kept costs the next build its time, never a figure: the page above is
  // whole either way.
  keep_range_cache(data);
  return true;
}

}  // namespace dual_task
