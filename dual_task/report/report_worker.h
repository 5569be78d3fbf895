// The progress report rebuilt away from the game's main thread: the page is made from every
// record file, which takes seconds over a long history, and the player must not wait for it.
// The record files are written and synced on the main thread before a build is asked for; a
// build only reads them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dual_task {

class ReportWorker {
 public:
  // Makes the report for a folder; throws on failure (the message is kept as the error).
  using Build = std::function<void(const std::filesystem::path&)>;
  // Whether a request for the same folder came after the build under way began: its page would
  // be replaced by the next build at once, so the build may stop before it writes anything.
  using Superseded = std::function<bool()>;
  using AbandonableBuild = std::function<void(const std::filesystem::path&, const Superseded&)>;

  // By default the build rewrites the report page of the folder (write_progress_report), and
  // stops early when a later request makes it stale: closing the game then waits for the build
  // of the session just finished only, never for one before it.
  explicit ReportWorker(Build build = {});
  explicit ReportWorker(AbandonableBuild build);
  // Finishes the build asked for last before returning.
  ~ReportWorker();
  ReportWorker(const ReportWorker&) = delete;
  ReportWorker& operator=(const ReportWorker&) = delete;

  // Asks for a build of `dir` and returns at once. One build runs at a time; requests that
  // arrive during a build make one more build after it, of the folder asked for last.
  void request(const std::filesystem::path& dir);
  // Waits until every requested build has finished.
  void wait();
  // Whether a build finished since the last call; `error` then holds its failure, or nothing.
  bool take_result(std::optional<std::string>& error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dual_task
