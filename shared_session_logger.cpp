#include "shared_session_logger.h"

#include <SDL.h>

#include <algorithm>

namespace fs = std::filesystem;

const char* const SessionLogger::COUNTERS[6] = {
    "levels_cleared", "correct_actions", "wrong_actions", "hints_used", "restarts", "score"};

const char* const SessionLogger::HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";

std::string LogFileOps::create_directories(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return ec.message();
  if (!fs::is_directory(dir, ec)) return "not a directory";
  return {};
}

RecordWriter::RecordWriter(std::shared_ptr<LogFileOps> ops)
    : ops_(ops ? std::move(ops) : system_log_file_ops()) {}

namespace {

// What ends a line left without its end, so that the next row starts on a line of its own. A
// bare CR only lacks its LF; a bare LF already ends a line.
std::string line_end_after(const std::string& tail) {
  if (tail.empty() || tail.back() == '\n') return {};
  return tail.back() == '\r' ? "\n" : "\r\n";
}

}  // namespace

std::string RecordWriter::write_row(Pending& entry, bool& durable, std::string& durable_reason) {
  durable = true;
  if (std::string e = ops_->create_directories(entry.path.parent_path()); !e.empty()) return e;
  if (!ops_->exists(entry.path)) ops_->place_with_header(entry.path, entry.header);

  LogFileOps::Handle handle = 0;
  if (std::string e = ops_->open_append(entry.path, handle); !e.empty()) return e;
  // The lock keeps the header and rows of processes finishing together whole and in order.
  if (std::string e = ops_->lock(handle); !e.empty()) {
    (void)ops_->close(handle);
    return e;
  }
  std::int64_t before = 0;
  std::string failure = ops_->size(handle, before);
  if (failure.empty()) {
    // Bytes already in the file are never changed: a torn last line is ended, not removed.
    std::string text;
    if (before > 0) {
      std::string tail;
      if (ops_->read_tail(handle, before, 2, tail).empty()) text = line_end_after(tail);
      if (!text.empty()) {
        repairs_.push_back(entry.path.u8string() + ": the last line had no line end (" +
                           std::to_string(before) + " bytes); it was ended before the next row");
      }
    }
    // An empty file gets the header too (one left by a failed first write, or made by hand):
    // rows without it would be invisible to every reader that knows the file by its header.
    const bool header = before == 0 || entry.header_owed;
    if (header) text += entry.header;
    const std::size_t header_end = text.size();
    text += entry.row;
    failure = ops_->write(handle, text);
    if (!failure.empty()) {
      // A half-written row would corrupt the file for every later reader: take it back.
      if (std::string e = ops_->truncate(handle, before); !e.empty()) {
        failure += "; the partial row could not be removed: " + e;
        std::int64_t after = before;
        const bool measured = ops_->size(handle, after).empty();
        // The next attempt ends this fragment's line first; it still owes the header when the
        // fragment holds less than all of it.
        if (header) entry.header_owed = !measured || after - before < std::int64_t(header_end);
        repairs_.push_back(entry.path.u8string() + ": a partial row could not be removed (" + e +
                           "); its line is ended before the row is written again");
      }
    } else if (std::string e = ops_->sync(handle); !e.empty()) {
      durable = false;
      durable_reason = "written but not synced: " + e;
    }
  }
  ops_->unlock(handle);
  if (std::string e = ops_->close(handle); !e.empty() && failure.empty() && durable) {
    durable = false;
    durable_reason = "written but not closed cleanly: " + e;
  }
  return failure;
}

bool RecordWriter::flush(const fs::path& path) {
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->path != path) {
      ++it;
      continue;
    }
    bool durable = true;
    std::string durable_reason;
    const std::string failure = write_row(*it, durable, durable_reason);
    if (!failure.empty()) {
      it->reason = failure;
      return false;  // later rows of this file wait behind it
    }
    // On disk now, synced or not: never written a second time.
    if (!durable) {
      warnings_.push_back(it->path.u8string() + ": " + durable_reason);
      last_durable_reason_ = durable_reason;
    }
    const fs::path written = it->path;
    it = pending_.erase(it);
    if (on_written) on_written(written);
  }
  return true;
}

void RecordWriter::append(const fs::path& path, const std::string& header, std::string row) {
  pending_.push_back({path, header, std::move(row), {}});
  const std::size_t warnings_before = warnings_.size();
  if (!flush(path)) {
    const auto waiting = std::find_if(pending_.begin(), pending_.end(),
                                      [&](const Pending& p) { return p.path == path; });
    throw SessionLogError(path.u8string(), waiting->reason);
  }
  if (warnings_.size() > warnings_before) {
    throw SessionLogError(path.u8string(), last_durable_reason_, true);
  }
}

bool RecordWriter::retry() {
  std::vector<fs::path> files;
  for (const Pending& p : pending_) {
    if (std::find(files.begin(), files.end(), p.path) == files.end()) files.push_back(p.path);
  }
  for (const fs::path& f : files) flush(f);
  return pending_.empty();
}

SessionLogger::SessionLogger(std::string game_key, std::optional<fs::path> log_dir, Clock clock,
                             std::shared_ptr<LogFileOps> ops)
    : game_key_(std::move(game_key)),
      log_dir_(log_dir ? *log_dir : default_log_dir()),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      writer_(std::move(ops)) {}

fs::path SessionLogger::default_log_dir() {
  fs::path game_dir;
  if (char* base = SDL_GetBasePath()) {
    game_dir = fs::u8path(base);
    SDL_free(base);
  } else {
    game_dir = fs::current_path();
  }
  std::error_code ec;
  fs::path dir = game_dir.lexically_normal();
  if (dir.filename().empty()) dir = dir.parent_path();  // drop the trailing separator
  fs::path parent = dir.has_parent_path() ? dir.parent_path() : dir;
  fs::path resolved = fs::weakly_canonical(parent / "session_logs", ec);
  return ec ? parent / "session_logs" : resolved;
}

fs::path SessionLogger::file_path() const {
  return log_dir_ / (game_key_ + "_sessions.csv");
}

void SessionLogger::start(const std::string& language) {
  // Play is recorded even when the directory cannot be made now: the row waits for it.
  active_ = true;
  ++session_number_;
  started_at_ = clock_();
  metrics_.clear();
  for (const char* key : COUNTERS) metrics_[key] = 0;
  metadata_ = {{"language", language}};
  if (std::string e = writer_.ops().create_directories(log_dir_); !e.empty()) {
    throw SessionLogError(log_dir_.u8string(), e);
  }
}

void SessionLogger::increment(const std::string& key, long long amount) {
  if (active_) metrics_[key] += amount;
}

void SessionLogger::set_metric(const std::string& key, long long value) {
  if (active_) metrics_[key] = value;
}

void SessionLogger::set_metadata(const std::string& key, const std::string& value) {
  if (active_) metadata_[key] = value;
}

std::string SessionLogger::format_time(TimePoint t) {
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
  const std::tm local = local_calendar_time(seconds);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
  return buffer;
}

std::string SessionLogger::csv_field(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string SessionLogger::row_for(const std::string& status) const {
  if (!active_ || !started_at_) return {};
  const TimePoint ended = clock_();
  const auto exact = std::chrono::duration<double>(ended - *started_at_).count();
  const long long duration = static_cast<long long>(exact);  // truncates toward zero

  auto counter = [&](const char* key) {
    const auto it = metrics_.find(key);
    return std::to_string(it == metrics_.end() ? 0 : it->second);
  };
  const auto lang = metadata_.find("language");
  std::string row = csv_field(game_key_) + "," + csv_field(status) + "," +
                    format_time(*started_at_) + "," + format_time(ended) + "," +
                    std::to_string(duration) + "," +
                    csv_field(lang == metadata_.end() ? "ko" : lang->second);
  for (const char* key : COUNTERS) row += "," + counter(key);
  return row + "\r\n";
}

void SessionLogger::abandon() {
  close_session();
}

void SessionLogger::close_session() {
  active_ = false;
  started_at_.reset();
  metrics_.clear();
  metadata_.clear();
}

void SessionLogger::finish(const std::string& status) {
  if (!active_ || !started_at_) return;
  std::string row = row_for(status);
  // The row is fixed now: whatever happens to the file, this session is over and a new game
  // opens a new one.
  close_session();
  writer_.append(file_path(), HEADER, std::move(row));
}
