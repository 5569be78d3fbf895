// The browser build has no threads: a requested report is built at once, on the caller's thread.
#include <utility>

#include "dual_task/report/progress_report.h"
#include "dual_task/report/report_worker.h"

namespace dual_task {

struct ReportWorker::State {
  Build build;
  bool has_result = false;
  std::optional<std::string> error;
};

ReportWorker::ReportWorker(Build build) : state_(std::make_unique<State>()) {
  state_->build = build
                      ? std::move(build)
                      : Build([](const std::filesystem::path& dir) { write_progress_report(dir); });
}

// Built at once, a build is never overtaken here.
ReportWorker::ReportWorker(AbandonableBuild build) : state_(std::make_unique<State>()) {
  state_->build = [build = std::move(build)](const std::filesystem::path& dir) {
    build(dir, [] { return false; });
  };
}

ReportWorker::~ReportWorker() = default;

void ReportWorker::request(const std::filesystem::path& dir) {
  state_->has_result = true;
  try {
    state_->build(dir);
    state_->error.reset();
  } catch (const std::exception& e) {
    state_->error = e.what();
  }
}

void ReportWorker::wait() {}

bool ReportWorker::take_result(std::optional<std::string>& error) {
  if (!state_->has_result) return false;
  state_->has_result = false;
  error = state_->error;
  return true;
}

}  // namespace dual_task
