// Record files written away from the game's thread. A session logger hands its file work here
// (the log directory at a session's start, every row), and a worker does it in the order given,
// through the logger's writer with its locking, syncing, retries and repairs, so the frame loop
// never waits on the disk or on another program's lock. Rows that wait in the writer are tried
// again every so often, so a lock released or a disk with room again takes them without a later
// row. The game thread reads what came of each job when it likes. Where there are no threads
// (the browser build), every job runs at once on the caller's thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared_session_logger.h"

class RecordQueue : public RecordSink {
 public:
  // What one job came to.
  struct Outcome {
    enum class Kind { Directory, Row, Retry };
    Kind kind = Kind::Row;
    std::filesystem::path path;        // the directory, or the row's file; empty for a retry
    std::optional<std::string> error;  // the failure, as the logger would have thrown it
    std::size_t written = 0;           // rows that reached their files in this job
    std::size_t waiting = 0;           // rows left waiting in the writer after it
  };
  // A copy of the writer's account of itself.
  struct Account {
    std::deque<RecordWriter::Pending> pending;
    std::vector<std::string> warnings;
    std::vector<std::string> repairs;
    std::map<std::string, int> failed_attempts;
  };

  static constexpr std::chrono::milliseconds RETRY_EVERY{2000};

  // Works through `writer`, which nothing else may touch until stop() has returned.
  explicit RecordQueue(RecordWriter& writer, std::chrono::milliseconds retry_every = RETRY_EVERY);
  // Runs what is still queued first.
  ~RecordQueue() override;
  RecordQueue(const RecordQueue&) = delete;
  RecordQueue& operator=(const RecordQueue&) = delete;

  void make_directory(const std::filesystem::path& dir) override;
  void append(const std::filesystem::path& path, const std::string& header,
              std::string row) override;

  // Waits until every job handed over so far has run.
  void drain();
  // What came of the jobs run since the last call, in their order; a retry of its own that
  // wrote nothing is left out.
  std::vector<Outcome> take_outcomes();
  // The writer's account once every job handed over so far has run.
  Account account();
  // Runs what is queued, then ends the worker: from then on every job runs at once on the
  // caller's thread, and the writer is the caller's again.
  void stop();

 private:
  struct Job {
    Outcome::Kind kind = Outcome::Kind::Row;
    std::filesystem::path path;
    std::string header, row;
  };
  // Does one job on the writer; never throws.
  static Outcome run(RecordWriter& writer, Job& job);
  static Account account_of(const RecordWriter& writer);
  void submit(Job job);

  struct State;
  std::unique_ptr<State> state_;
};
