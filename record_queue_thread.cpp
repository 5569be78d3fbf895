// The record queue's worker: a thread of its own, started by the first job and kept until the
// queue stops. Where no thread can be had, the jobs run on the caller's thread, as in the browser.
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "record_queue.h"

struct RecordQueue::State {
  State(RecordWriter& w, std::chrono::milliseconds every) : writer(w), retry_every(every) {}

  RecordWriter& writer;
  const std::chrono::milliseconds retry_every;

  std::mutex mutex;              // everything below but the writer
  std::condition_variable wake;  // a job, or the end
  std::condition_variable idle;  // the queue ran empty
  std::deque<Job> jobs;
  std::vector<Outcome> outcomes;
  bool running = false;  // a job is under way on the worker
  bool stopping = false;
  bool stopped = false;     // no worker: jobs run on the caller's thread
  std::size_t waiting = 0;  // rows waiting in the writer after the last job
  // When waiting rows are tried again next, whatever other jobs come meanwhile (rows of the
  // other file, say, every few seconds).
  std::chrono::steady_clock::time_point next_retry;
  std::thread thread;

  // Held by whoever works on the writer or reads it. Never taken while `mutex` is held, so the
  // game thread, which takes only `mutex` during play, never waits for a write.
  std::mutex writer_mutex;

  // Runs `job` on the writer and keeps what came of it; called without `mutex`.
  Outcome work(Job& job) {
    std::lock_guard<std::mutex> hold(writer_mutex);
    return run(writer, job);
  }

  // Keeps `outcome` under `mutex`.
  void settle(Outcome outcome) {
    // The next try is a while after this one ended, or after the first row began to wait.
    if (outcome.kind == Outcome::Kind::Retry || (waiting == 0 && outcome.waiting > 0)) {
      next_retry = std::chrono::steady_clock::now() + retry_every;
    }
    waiting = outcome.waiting;
    // A retry of the worker's own that wrote nothing says nothing new.
    if (outcome.kind != Outcome::Kind::Retry || outcome.written > 0) {
      outcomes.push_back(std::move(outcome));
    }
  }

  void loop() {
    std::unique_lock<std::mutex> lock(mutex);
    const auto has_work = [this] { return !jobs.empty() || stopping; };
    for (;;) {
      // At the end the last try is the caller's, which then names what is left.
      if (waiting > 0 && !stopping && std::chrono::steady_clock::now() >= next_retry) {
        Job retry;
        retry.kind = Outcome::Kind::Retry;
        jobs.push_back(std::move(retry));
        next_retry = std::chrono::steady_clock::time_point::max();  // set again once it ran
      }
      if (jobs.empty()) {
        if (stopping) return;
        if (waiting == 0) {
          wake.wait(lock, has_work);
        } else {
          wake.wait_until(lock, next_retry, has_work);
        }
        continue;
      }
      Job job = std::move(jobs.front());
      jobs.pop_front();
      running = true;
      lock.unlock();
      Outcome outcome = work(job);
      lock.lock();
      running = false;
      settle(std::move(outcome));
      if (jobs.empty()) idle.notify_all();
    }
  }
};

RecordQueue::RecordQueue(RecordWriter& writer, std::chrono::milliseconds retry_every)
    : state_(std::make_unique<State>(writer, retry_every)) {}

RecordQueue::~RecordQueue() {
  stop();
}

void RecordQueue::submit(Job job) {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  if (!s.stopped && !s.thread.joinable()) {
    try {
      s.thread = std::thread([&s] { s.loop(); });
    } catch (const std::system_error&) {
      s.stopped = true;  // no thread to be had: the records are still written, here
    }
  }
  if (s.stopped) {
    lock.unlock();
    Outcome outcome = s.work(job);
    lock.lock();
    s.settle(std::move(outcome));
    return;
  }
  s.jobs.push_back(std::move(job));
  lock.unlock();
  s.wake.notify_one();
}

void RecordQueue::drain() {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.idle.wait(lock, [&s] { return s.jobs.empty() && !s.running; });
}

std::vector<RecordQueue::Outcome> RecordQueue::take_outcomes() {
  State& s = *state_;
  std::lock_guard<std::mutex> lock(s.mutex);
  return std::exchange(s.outcomes, {});
}

RecordQueue::Account RecordQueue::account() {
  drain();
  std::lock_guard<std::mutex> hold(state_->writer_mutex);
  return account_of(state_->writer);
}

void RecordQueue::stop() {
  State& s = *state_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.stopped) return;
    s.stopping = true;
  }
  s.wake.notify_all();
  if (s.thread.joinable()) s.thread.join();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.stopped = true;
}
