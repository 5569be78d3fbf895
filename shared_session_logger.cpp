#include "shared_session_logger.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

const char* const SessionLogger::COUNTERS[6] = {
    "levels_cleared", "correct_actions", "wrong_actions", "hints_used", "restarts", "score"};

const std::string SessionLogger::HEADER = csv_header(COLUMNS, std::size(COLUMNS));

std::string LogFileOps::create_directories(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return ec.message();
  if (!fs::is_directory(dir, ec)) return "not a directory";
  return {};
}

std::string LogFileOps::lock_with_patience(const std::function<std::string()>& try_lock) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point give_up = Clock::now() + LOCK_PATIENCE;
  // Short pauses first: another game's append is over within a millisecond.
  std::chrono::milliseconds pause{1};
  for (;;) {
    std::string result = try_lock();
    if (result != LOCKED_BY_OTHER) return result;
    const Clock::time_point now = Clock::now();
    if (now >= give_up) return result;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, give_up - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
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

// A first line as a person can read it in a message: control bytes spelled out, cut short at a
// character's boundary.
std::string readable_line(const std::string& line) {
  constexpr std::size_t LONGEST = 100;
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (out.size() >= LONGEST && (c & 0xC0) != 0x80) return out + "...";
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      static const char* const HEX = "0123456789abcdef";
      out += std::string("\\x") + HEX[c >> 4] + HEX[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::vector<std::string> split_commas(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::string trimmed(const std::string& text) {
  const std::size_t from = text.find_first_not_of(" \t");
  if (from == std::string::npos) return {};
  return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string joined(const std::vector<std::string>& names, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < names.size(); ++i) out += (i > from ? ", " : "") + names[i];
  return out;
}

// How the first line of a file (its line end included, if any) differs from `header`: empty
// when it is `header` exactly, else a sentence for the note.
std::string header_difference(std::string line, const std::string& header) {
  if (line == header) return {};
  std::vector<std::string> kinds;
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) {
    line.erase(0, 3);
    kinds.push_back("a byte-order mark");
  }
  bool line_end = false;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  } else {
    line_end = true;
  }
  std::vector<std::string> theirs = split_commas(line);
  const std::vector<std::string> ours = split_commas(header.substr(0, header.size() - 2));
  bool spaces = false, trailing_comma = false, letter_case = false;
  for (std::string& name : theirs) {
    std::string plain = trimmed(name);
    spaces = spaces || plain != name;
    name = std::move(plain);
  }
  while (theirs.size() > ours.size() && theirs.back().empty()) {
    theirs.pop_back();
    trailing_comma = true;
  }
  std::vector<std::string> folded = theirs;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    folded[i] = lower_ascii(folded[i]);
    letter_case = letter_case || (i < ours.size() && folded[i] == ours[i] && theirs[i] != ours[i]);
  }
  if (letter_case) kinds.push_back("letter case");
  if (spaces) kinds.push_back("spaces");
  if (trailing_comma) kinds.push_back("a trailing comma");
  if (line_end) kinds.push_back("its line end");
  if (folded == ours) {
    std::string list;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      list += (i == 0 ? "" : i + 1 == kinds.size() ? " and " : ", ") + kinds[i];
    }
    return "it differs only in " + list;
  }
  if (folded.size() < ours.size() && std::equal(folded.begin(), folded.end(), ours.begin())) {
    return "it lacks the last column(s) " + joined(ours, folded.size());
  }
  if (folded.size() > ours.size() && std::equal(ours.begin(), ours.end(), folded.begin())) {
    return "it has column(s) after the last one: " + joined(folded, ours.size());
  }
  return "it is another header";
}

}  // namespace

bool RecordWriter::begins_with(LogFileOps::Handle handle, std::int64_t size,
                               const std::string& text) {
  if (size < static_cast<std::int64_t>(text.size())) return false;
  std::string head;
  return ops_->read_tail(handle, static_cast<std::int64_t>(text.size()), text.size(), head)
             .empty() &&
         head == text;
}

void RecordWriter::note_header(const Pending& entry, LogFileOps::Handle handle, std::int64_t size) {
  if (entry.header.empty() ||
      std::find(header_noted_.begin(), header_noted_.end(), entry.path) != header_noted_.end()) {
    return;
  }
  // Enough for the header and a little more; a first line longer than that is another one.
  const auto want = static_cast<std::size_t>(
      std::min<std::int64_t>(size, static_cast<std::int64_t>(entry.header.size()) + 256));
  std::string head;
  // A file that cannot be read is not named: what it begins with is unknown.
  if (!ops_->read_tail(handle, static_cast<std::int64_t>(want), want, head).empty() ||
      head.size() != want) {
    return;
  }
  const std::size_t end = head.find('\n');
  const std::string line = end == std::string::npos ? head : head.substr(0, end + 1);
  const bool cut = end == std::string::npos && head.size() < static_cast<std::size_t>(size);
  const std::string difference =
      cut ? "its first line is longer than any header" : header_difference(line, entry.header);
  if (difference.empty()) return;
  header_noted_.push_back(entry.path);
  header_notes_.push_back(entry.path.u8string() +
                          ": its first line is not the header this program writes (" + difference +
                          "); rows are added below it all the same. First line: '" +
                          readable_line(line) + "'");
}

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
  if (failure.empty()) failure = append_locked(entry, handle, before, durable, durable_reason);
  ops_->unlock(handle);
  if (std::string e = ops_->close(handle); !e.empty() && failure.empty() && durable) {
    durable = false;
    durable_reason = "written but not closed cleanly: " + e;
  }
  return failure;
}

bool RecordWriter::fragment_is_tail(const Pending& entry, LogFileOps::Handle handle,
                                    std::int64_t size, std::size_t& done) {
  if (!entry.fragment || size <= entry.fragment->at) return false;
  const std::int64_t have = size - entry.fragment->at;
  if (have >= static_cast<std::int64_t>(entry.fragment->text.size())) return false;
  std::string tail;
  const auto count = static_cast<std::size_t>(have);
  if (!ops_->read_tail(handle, size, count, tail).empty() || tail.size() != count) {
    // Unreadable: the file is still just as the attempt left it when nothing was added since
    // (others only append, and take back only what they added themselves).
    if (entry.fragment->kept != have) return false;
  } else if (entry.fragment->text.compare(0, count, tail) != 0) {
    return false;
  }
  done = count;
  return true;
}

RecordWriter::Fragment RecordWriter::fresh_text(const Pending& entry, LogFileOps::Handle handle,
                                                std::int64_t size) {
  Fragment text;
  text.at = size;
  const std::string& header = entry.header;
  // A file holding nothing but the start of its header (a first write that stopped there, in
  // this run or an earlier one) gets the rest of it where it stands: rows below a torn header
  // would be invisible to every reader that knows the file by its header.
  // Unreadable, such a file is taken for one all the same: every writer puts the whole header
  // first, so a file shorter than the header holds nothing else.
  if (size > 0 && size < static_cast<std::int64_t>(header.size())) {
    std::string head;
    const auto count = static_cast<std::size_t>(size);
    const std::string unread = ops_->read_tail(handle, size, count, head);
    if (!unread.empty() || (head.size() == count && header.compare(0, count, head) == 0)) {
      text.text = header.substr(count);
      text.header_end = text.text.size();
      text.text += entry.row;
      repairs_.push_back(
          entry.path.u8string() + ": the header was cut short (" + std::to_string(size) + " bytes" +
          (unread.empty() ? "" : ", unreadable: " + unread) + "); it was finished before the row");
      return text;
    }
  }
  if (size > 0 && !entry.header_owed) note_header(entry, handle, size);
  // Bytes already in the file are never changed: a torn last line is ended, not removed. When
  // the end cannot be read (a file open for writing only, a failed read), a line end goes first
  // all the same: an empty line is skipped by every reader, a row glued to a torn one is lost.
  if (size > 0) {
    std::string tail;
    std::string unread = ops_->read_tail(handle, size, 2, tail);
    if (unread.empty() && tail.empty()) unread = "nothing read";
    if (!unread.empty()) {
      const auto known = known_ends_.find(entry.path);
      if (known != known_ends_.end() && known->second.first == size) {
        repairs_.push_back(entry.path.u8string() + ": the file's end could not be read (" + unread +
                           "); this program wrote it last, so its end was known");
        tail = known->second.second;
        unread.clear();
      }
    }
    // Unknown, the end gets a bare LF: it finishes a CR left without its LF, ends a torn line,
    // and after a whole line makes an empty one. A CR here could meet a lone CR already there
    // and leave "\r\r\n", a stray CR inside a line.
    text.text = unread.empty() ? line_end_after(tail) : "\n";
    if (!unread.empty()) {
      repairs_.push_back(entry.path.u8string() + ": the file's end could not be read (" + unread +
                         "); a line feed went first, so the row was put on a line of its own");
    } else if (!text.text.empty()) {
      repairs_.push_back(entry.path.u8string() + ": the last line had no line end (" +
                         std::to_string(size) + " bytes); it was ended before the next row");
    }
  }
  // An empty file gets the header too (one left by a failed first write, or made by hand):
  // rows without it would be invisible to every reader that knows the file by its header.
  // A header this writer began and could not finish is owed, unless another writer has finished
  // it meanwhile (every writer completes a header it finds cut short): a second header line
  // would stand among the rows.
  if (size == 0 || (entry.header_owed && !begins_with(handle, size, header))) {
    text.text += header;
    text.header_end = text.text.size();
  }
  text.text += entry.row;
  return text;
}

std::string RecordWriter::append_locked(Pending& entry, LogFileOps::Handle handle,
                                        std::int64_t before, bool& durable,
                                        std::string& durable_reason) {
  // A part of this row that an earlier attempt could not take back is finished where it stands,
  // so the row is whole and on disk once; anything else gets the row afresh.
  std::size_t done = 0;
  const Fragment text = fragment_is_tail(entry, handle, before, done)
                            ? *entry.fragment
                            : fresh_text(entry, handle, before);
  auto remember_end = [&](std::int64_t file_size, std::size_t text_end) {
    known_ends_[entry.path] = {file_size, text.text.substr(text_end < 2 ? 0 : text_end - 2,
                                                           std::min<std::size_t>(text_end, 2))};
  };
  std::string failure = ops_->write(handle, text.text.substr(done));
  if (failure.empty()) {
    remember_end(text.at + static_cast<std::int64_t>(text.text.size()), text.text.size());
    entry.fragment.reset();
    if (std::string e = ops_->sync(handle); !e.empty()) {
      durable = false;
      durable_reason = "written but not synced: " + e;
    }
    return failure;
  }
  // A half-written row would corrupt the file for every later reader: take it back.
  if (std::string e = ops_->truncate(handle, before); !e.empty()) {
    std::int64_t after = before + 1;  // unknown: assume something stayed
    const bool sized = ops_->size(handle, after).empty();
    const std::int64_t kept = sized ? after - text.at : -1;
    // All of the row but its line end: the row is whole in the file, and the next write ends
    // its line. Naming it lost would be untrue, and writing it again would make it two.
    if (sized && kept >= static_cast<std::int64_t>(text.text.size()) - 2 &&
        kept < static_cast<std::int64_t>(text.text.size())) {
      remember_end(after, static_cast<std::size_t>(kept));
      entry.fragment.reset();
      durable = false;
      durable_reason = "written without its line end: " + failure;
      return {};
    }
    if (after > before) {
      failure += "; the partial row could not be removed: " + e;
      entry.fragment = text;
      entry.fragment->kept = kept;
      // Should the fragment not be finishable later (another writer appended after it), the
      // row that follows its ended line still needs the header if the fragment lacks it.
      entry.header_owed = text.header_end > 0 && after - text.at < std::int64_t(text.header_end);
      repairs_.push_back(entry.path.u8string() + ": a partial row could not be removed (" + e +
                         "); the next attempt finishes it where it stands");
    }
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
      ++failed_attempts_[failure];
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
  Pending entry;
  entry.path = path;
  entry.header = header;
  entry.row = std::move(row);
  pending_.push_back(std::move(entry));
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
  if (sink_) {
    sink_->make_directory(log_dir_);
  } else if (std::string e = writer_.ops().create_directories(log_dir_); !e.empty()) {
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

std::string SessionLogger::csv_header(const char* const* names, std::size_t count) {
  std::string line;
  for (std::size_t i = 0; i < count; ++i) line += (i ? "," : "") + csv_field(names[i]);
  return line + "\r\n";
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
  append(file_path(), HEADER, std::move(row));
}

void SessionLogger::append(const fs::path& path, const std::string& header, std::string row) {
  if (sink_) {
    sink_->append(path, header, std::move(row));
  } else {
    writer_.append(path, header, std::move(row));
  }
}
