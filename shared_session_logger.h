// Per-session record shared by the family of games: one CSV row per finished play session.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A log directory that cannot be created, or a record file that cannot be written. `written` is
// true when the row did reach the file but could not be made durable (a failed sync or close).
class SessionLogError : public std::runtime_error {
 public:
  SessionLogError(const std::string& path, const std::string& reason, bool written = false)
      : std::runtime_error(path + ": " + reason), path_(path), reason_(reason), written_(written) {}
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  bool written() const { return written_; }

 private:
  std::string path_;
  std::string reason_;
  bool written_;
};

// The file-system calls of the append path. The real ones are chosen per platform; tests wrap
// them to make any single call fail on demand. Every call that can fail gives an empty text on
// success and the reason otherwise.
class LogFileOps {
 public:
  using Handle = std::intptr_t;
  virtual ~LogFileOps() = default;
  // The same through std::filesystem on every platform.
  virtual std::string create_directories(const std::filesystem::path& dir);
  virtual bool exists(const std::filesystem::path& file) = 0;
  // Makes a missing file appear already holding `header`, atomically, so that another process
  // never sees it empty. Best effort: the append path checks the size under the lock anyway.
  virtual void place_with_header(const std::filesystem::path& file, const std::string& header) = 0;
  virtual std::string open_append(const std::filesystem::path& file, Handle& handle) = 0;
  // Takes the file's exclusive lock, trying for at most LOCK_PATIENCE: a lock that another
  // program holds (a sync or backup tool, a hung copy of a game) gives LOCKED_BY_OTHER, and the
  // row then waits as for a file that cannot be written.
  virtual std::string lock(Handle handle) = 0;
  virtual std::string size(Handle handle, std::int64_t& bytes) = 0;
  // The last `count` bytes before `end` (fewer when the file is shorter).
  virtual std::string read_tail(Handle handle, std::int64_t end, std::size_t count,
                                std::string& tail) = 0;
  // Writes all of `data` or reports why not; a part may have been written before the failure.
  virtual std::string write(Handle handle, const std::string& data) = 0;
  virtual std::string sync(Handle handle) = 0;
  virtual std::string truncate(Handle handle, std::int64_t bytes) = 0;
  virtual void unlock(Handle handle) = 0;
  virtual std::string close(Handle handle) = 0;

  // Another game's append holds the lock for well under a millisecond; this long is someone
  // else holding it.
  static constexpr std::chrono::milliseconds LOCK_PATIENCE{200};
  static constexpr const char* LOCKED_BY_OTHER = "locked by another program";

 protected:
  // Calls `try_lock` until it gives anything but LOCKED_BY_OTHER, or LOCK_PATIENCE has passed.
  static std::string lock_with_patience(const std::function<std::string()>& try_lock);
};

// The operating system's file calls (one implementation per platform).
std::shared_ptr<LogFileOps> system_log_file_ops();
// Local wall-clock date and time of `t` (one implementation per platform).
std::tm local_calendar_time(std::time_t t);

// Appends whole CSV rows to record files. A row that cannot be written waits, exactly as it was
// made, and is tried again before any later row of the same file, so rows land once and in order.
class RecordWriter {
 public:
  struct Pending {
    std::filesystem::path path;
    std::string header;  // written above the first row of a new or empty file
    std::string row;     // one whole line, CR LF included
    std::string reason;  // why the last attempt failed
    // An earlier attempt began the file and left part of the header behind it could not take
    // back: the header still has to go above this row.
    bool header_owed = false;
    // What an earlier attempt left in the file and could not take back: the next attempt
    // finishes it when it is still the file's tail.
    struct Fragment {
      std::int64_t at = 0;         // where the attempt's text began
      std::string text;            // the whole text it was writing
      std::size_t header_end = 0;  // the end of the header in `text`, 0 without one
      std::int64_t kept = -1;      // how much of `text` stayed in the file; -1 when unknown
    };
    std::optional<Fragment> fragment;
  };

  explicit RecordWriter(std::shared_ptr<LogFileOps> ops = nullptr);

  // Queues `row` behind the unwritten rows of its file and writes what it can. Throws
  // SessionLogError when this row or one before it is still waiting, or when it was written but
  // not made durable (`written()` is then true and the row is not kept).
  void append(const std::filesystem::path& path, const std::string& header, std::string row);
  // Tries every waiting row again, in order; gives true when none is left.
  bool retry();

  const std::deque<Pending>& pending() const { return pending_; }
  // Rows that reached their file but whose sync or close failed, as "path: reason".
  const std::vector<std::string>& warnings() const { return warnings_; }
  // Lines cut short that were ended so the next row starts on a line of its own, and partial
  // rows that could not be taken back, as "path: what was found".
  const std::vector<std::string>& repairs() const { return repairs_; }
  // Files appended to whose first line is not the header the writer would put there (changed by
  // hand or by a spreadsheet), once per file, as "path: how it differs". The rows still go
  // below it: the file stays where the records are looked for.
  const std::vector<std::string>& header_notes() const { return header_notes_; }
  // Every failed attempt to write a row, by its reason, also those a later try made good.
  const std::map<std::string, int>& failed_attempts() const { return failed_attempts_; }
  LogFileOps& ops() { return *ops_; }

  // Called after each row has reached its file (the browser build persists its storage then),
  // on the thread that wrote it.
  std::function<void(const std::filesystem::path&)> on_written;

 private:
  using Fragment = Pending::Fragment;
  // Writes one row; empty on success, else the reason. A failed attempt leaves the file as it
  // was, unless the part written cannot be taken back (that is then noted in repairs_).
  std::string write_row(Pending& entry, bool& durable, std::string& durable_reason);
  // The same with the file open and locked, `before` bytes long.
  std::string append_locked(Pending& entry, LogFileOps::Handle handle, std::int64_t before,
                            bool& durable, std::string& durable_reason);
  // Whether the file ends with the start of the text of `entry`'s earlier failed attempt, and
  // how much of it is there.
  bool fragment_is_tail(const Pending& entry, LogFileOps::Handle handle, std::int64_t size,
                        std::size_t& done);
  // The text that appends `entry`'s row to a file of `size` bytes: the end of a torn last line,
  // the header when the file needs one, and the row.
  Fragment fresh_text(const Pending& entry, LogFileOps::Handle handle, std::int64_t size);
  bool flush(const std::filesystem::path& path);
  // Whether the file, `size` bytes long, is known to begin with `text` (false when unreadable).
  bool begins_with(LogFileOps::Handle handle, std::int64_t size, const std::string& text);
  // Notes, once per file, a first line that is not `entry`'s header; an unreadable file is not
  // noted.
  void note_header(const Pending& entry, LogFileOps::Handle handle, std::int64_t size);

  std::shared_ptr<LogFileOps> ops_;
  std::deque<Pending> pending_;
  std::vector<std::string> warnings_;
  std::vector<std::string> repairs_;
  std::map<std::string, int> failed_attempts_;
  std::vector<std::string> header_notes_;
  std::vector<std::filesystem::path> header_noted_;
  // What each file was last seen to end with (its size, and its last bytes), after this writer's
  // own writes: how a file that cannot be read ends, while nobody else has written to it.
  std::map<std::filesystem::path, std::pair<std::int64_t, std::string>> known_ends_;
  std::string last_durable_reason_;
};

// Where a logger's file work can go instead of being done on the caller's thread: a queue that a
// worker empties in order (record_queue.h). It accounts for failures itself; nothing is thrown.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Makes sure that a log directory exists, after everything handed over before.
  virtual void make_directory(const std::filesystem::path& dir) = 0;
  // Appends one whole row through the writer, after everything handed over before.
  virtual void append(const std::filesystem::path& path, const std::string& header,
                      std::string row) = 0;
};

class SessionLogger {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  using Clock = std::function<TimePoint()>;

  static const char* const COUNTERS[6];
  // The session file's columns, and its header line made of them. Inline, so that a reader of
  // the file needs nothing else of the logger.
  static constexpr const char* COLUMNS[12] = {"game",           "status",           "started_at",
                                              "ended_at",       "duration_seconds", "language",
                                              "levels_cleared", "correct_actions",  "wrong_actions",
                                              "hints_used",     "restarts",         "score"};
  static const std::string HEADER;

  explicit SessionLogger(std::string game_key,
                         std::optional<std::filesystem::path> log_dir = std::nullopt,
                         Clock clock = nullptr, std::shared_ptr<LogFileOps> ops = nullptr);

  // Opens a new session, replacing any open one. The session opens even when the log directory
  // cannot be created; that failure is then thrown as SessionLogError (with a sink, the sink
  // makes sure of the directory instead).
  void start(const std::string& language = "ko");
  void increment(const std::string& key, long long amount = 1);
  void set_metric(const std::string& key, long long value);
  void set_metadata(const std::string& key, const std::string& value);
  // Fixes the session's row, closes the session and appends the row through the writer. A row
  // that cannot be written waits in the writer and is tried again at the next write and at
  // retry(); the failure is thrown as SessionLogError after the session has been closed. With a
  // sink, the row goes to the sink.
  void finish(const std::string& status);
  // Appends `row` to a record file of the family: through the sink when there is one, else
  // through the writer, throwing as RecordWriter::append does.
  void append(const std::filesystem::path& path, const std::string& header, std::string row);
  // Hands the file work of start, finish and append to `sink` from now on; null does it on the
  // caller's thread again. The sink must outlive its use here.
  void send_to(RecordSink* sink) { sink_ = sink; }
  // Closes the open session without a row: another writer has recorded it.
  void abandon();
  // The row, CR LF included, that finish(status) would write at this moment; empty when no
  // session is open.
  std::string row_for(const std::string& status) const;

  bool active() const { return active_; }
  // Counts the sessions started by this logger, so that two sessions are told apart even when
  // their start times are equal.
  std::uint64_t session_number() const { return session_number_; }
  const std::string& game_key() const { return game_key_; }
  std::optional<TimePoint> started_at() const { return started_at_; }
  const std::filesystem::path& log_dir() const { return log_dir_; }
  std::filesystem::path file_path() const;
  const std::map<std::string, long long>& metrics() const { return metrics_; }
  const std::map<std::string, std::string>& metadata() const { return metadata_; }
  RecordWriter& writer() { return writer_; }
  const RecordWriter& writer() const { return writer_; }

  // The shared directory beside the family's code: session_logs in the parent of the game's
  // directory (the directory that holds the executable).
  static std::filesystem::path default_log_dir();
  static std::string format_time(TimePoint t);
  static std::string csv_field(const std::string& value);
  // A header line of column names: joined by commas, ended by CR LF.
  static std::string csv_header(const char* const* names, std::size_t count);

 private:
  void close_session();

  std::string game_key_;
  std::filesystem::path log_dir_;
  Clock clock_;
  RecordWriter writer_;
  RecordSink* sink_ = nullptr;
  bool active_ = false;
  std::uint64_t session_number_ = 0;
  std::optional<TimePoint> started_at_;
  std::map<std::string, long long> metrics_;
  std::map<std::string, std::string> metadata_;
};
