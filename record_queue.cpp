// The jobs of the record queue, the same wherever they run (record_queue_thread.cpp,
// record_queue_inline.cpp).
#include <exception>
#include <utility>

#include "record_queue.h"

void RecordQueue::make_directory(const std::filesystem::path& dir) {
  Job job;
  job.kind = Outcome::Kind::Directory;
  job.path = dir;
  submit(std::move(job));
}

// Path and header are copied into the job because it may run on the worker after the caller has
// returned; the row is moved along instead.
void RecordQueue::append(const std::filesystem::path& path, const std::string& header,
                         std::string row) {
  Job job;
  job.kind = Outcome::Kind::Row;
  job.path = path;
  job.header = header;
  job.row = std::move(row);
  submit(std::move(job));
}

// Takes no lock itself: the threaded queue calls it holding writer_mutex. A Row job is spent
// afterwards, since its text is moved into the writer.
RecordQueue::Outcome RecordQueue::run(RecordWriter& writer, Job& job) {
  Outcome outcome;
  outcome.kind = job.kind;
  outcome.path = job.path;
  const std::size_t before = writer.pending().size();
  try {
    switch (job.kind) {
      case Outcome::Kind::Directory:
        // An empty string means success; a failure text is thrown so that the catch below reports
        // it like the writer's own errors.
        if (std::string e = writer.ops().create_directories(job.path); !e.empty()) {
          throw SessionLogError(job.path.u8string(), e);
        }
        break;
      case Outcome::Kind::Row:
        writer.append(job.path, job.header, std::move(job.row));
        break;
      case Outcome::Kind::Retry:
        writer.retry();
        break;
    }
  } catch (const SessionLogError& e) {
    outcome.error = e.what();
  } catch (const std::exception& e) {
    // Out of memory, say: the worker goes on, and the failure is told like any other.
    outcome.error = job.path.u8string() + ": " + e.what();
  }
  const std::size_t after = writer.pending().size();
  const std::size_t added = job.kind == Outcome::Kind::Row ? 1 : 0;
  // With 2 rows waiting before, a new row and 0 left, 3 were written; with 3 left, none. Comparing
  // first keeps the unsigned subtraction from wrapping.
  outcome.written = before + added > after ? before + added - after : 0;
  outcome.waiting = after;
  return outcome;
}

// Copies everything, so the caller can read the result while the worker changes the writer again.
RecordQueue::Account RecordQueue::account_of(const RecordWriter& writer) {
  Account account;
  account.pending = writer.pending();
  account.warnings = writer.warnings();
  account.repairs = writer.repairs();
  account.failed_attempts = writer.failed_attempts();
  return account;
}
