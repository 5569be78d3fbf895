// The browser build has no threads, and its record files live in the page's memory: every job
// runs at once, on the caller's thread.
#include <utility>

#include "record_queue.h"

struct RecordQueue::State {
  explicit State(RecordWriter& w) : writer(w) {}
  RecordWriter& writer;
  std::vector<Outcome> outcomes;
};

RecordQueue::RecordQueue(RecordWriter& writer, std::chrono::milliseconds)
    : state_(std::make_unique<State>(writer)) {}

RecordQueue::~RecordQueue() = default;

void RecordQueue::submit(Job job) {
  state_->outcomes.push_back(run(state_->writer, job));
}

void RecordQueue::drain() {}

std::vector<RecordQueue::Outcome> RecordQueue::take_outcomes() {
  return std::exchange(state_->outcomes, {});
}

RecordQueue::Account RecordQueue::account() {
  return account_of(state_->writer);
}

void RecordQueue::stop() {}
