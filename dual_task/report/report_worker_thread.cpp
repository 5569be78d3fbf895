// The report built on a thread of its own, started at the first request and kept until the
// worker ends.
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "dual_task/report/progress_report.h"
#include "dual_task/report/report_worker.h"

namespace dual_task {

struct ReportWorker::State {
  AbandonableBuild build;
  std::mutex mutex;
  std::condition_variable wake;  // a request, or the end
  std::condition_variable idle;  // a build finished
  std::optional<std::filesystem::path> requested;
  bool building = false;
  bool stopping = false;
  bool has_result = false;
  std::optional<std::string> error;
  std::thread thread;

  // One build, its failure kept as text; runs without the lock.
  std::optional<std::string> run_build(const std::filesystem::path& dir) {
    // Asked by the build, without the lock held.
    const Superseded superseded = [this, &dir] {
      std::lock_guard<std::mutex> lock(mutex);
      return requested && *requested == dir;
    };
    try {
      build(dir, superseded);
      return std::nullopt;
    } catch (const std::exception& e) {
      return std::string(e.what());
    } catch (...) {
      return std::string("unknown failure");
    }
  }

  void finished(std::optional<std::string> result) {
    error = std::move(result);
    has_result = true;
    building = false;
    idle.notify_all();
  }

  void loop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return requested.has_value() || stopping; });
      // A request still open at the end is built before the thread ends.
      if (!requested) return;
      const std::filesystem::path dir = std::move(*requested);
      requested.reset();
      building = true;
      lock.unlock();
      std::optional<std::string> result = run_build(dir);
      lock.lock();
      finished(std::move(result));
    }
  }
};

ReportWorker::ReportWorker(Build build) : state_(std::make_unique<State>()) {
  if (build) {
    state_->build = [build = std::move(build)](const std::filesystem::path& dir,
                                               const Superseded&) { build(dir); };
  } else {
    state_->build = [](const std::filesystem::path& dir, const Superseded& superseded) {
      write_progress_report(dir, superseded);
    };
  }
}

ReportWorker::ReportWorker(AbandonableBuild build) : state_(std::make_unique<State>()) {
  state_->build = std::move(build);
}

ReportWorker::~ReportWorker() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_one();
  if (state_->thread.joinable()) state_->thread.join();
}

void ReportWorker::request(const std::filesystem::path& dir) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->requested = dir;
  if (!state_->thread.joinable()) {
    try {
      state_->thread = std::thread([s = state_.get()] { s->loop(); });
    } catch (const std::system_error&) {
      // No thread to be had: the report is still made, on this thread.
      state_->requested.reset();
      state_->building = true;
      lock.unlock();
      std::optional<std::string> result = state_->run_build(dir);
      lock.lock();
      state_->finished(std::move(result));
      return;
    }
  }
  lock.unlock();
  state_->wake.notify_one();
}

void ReportWorker::wait() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->idle.wait(lock, [this] { return !state_->requested && !state_->building; });
}

bool ReportWorker::take_result(std::optional<std::string>& error) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->has_result) return false;
  state_->has_result = false;
  error = state_->error;
  return true;
}

}  // namespace dual_task
