// Time the game's main thread spends at the end of a session (Esc during a question: the session
// and trial rows handed to the record queue, the progress report asked for) with 10, 1,000 and
// 10,000 earlier sessions in the log folder. Target: at most 50 ms whatever the history.
// And the longest frame that takes an answer or ends a session while the record files stall
// (each sync slowed to 500 ms, or both files' locks held by another process), with the records
// written on the record queue or, as before it, on the game's thread.
//   SDL_VIDEODRIVER=dummy ./bench/session_end_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "dual_task/game.h"
#include "dual_task/levels.h"
#include "engine_probe.h"
#include "lock_holder.h"
#include "report_sample.h"

using namespace dual_task;
namespace fs = std::filesystem;

namespace {

fs::path history_dir(int sessions) {
  const fs::path dir =
      fs::temp_directory_path() / ("dual_task_session_end_bench_" + std::to_string(sessions));
  fs::remove_all(dir);
  report_sample::write(dir, sessions);
  return dir;
}

SDL_Event key_down(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  return event;
}

void BM_SessionEndOnMainThread(benchmark::State& state) {
  set_screen_size(1440, 900);
  const fs::path dir = history_dir(static_cast<int>(state.range(0)));
  EngineOptions options;
  options.log_dir = dir;
  options.make_level_manager = [] { return std::make_unique<LevelManager>(std::mt19937(1)); };
  Game game(std::move(options));
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  const SDL_Event escape = key_down(SDLK_ESCAPE);
  const SDL_Event space = key_down(SDLK_SPACE);
  double worst_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game.handle_event(space);  // a new game
    game.handle_event(space);  // one answered question: a trial row too
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    game.handle_event(escape);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    worst_ms = std::max(worst_ms, took.count());
    // Each end is measured alone, not queued behind the report of the one before.
    game.wait_for_report();
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worst_ms;
  benchmark::DoNotOptimize(game.report_error);
  fs::remove_all(dir);
}
BENCHMARK(BM_SessionEndOnMainThread)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The system's file calls with every sync made slow, as on a tablet's flash or a network home.
class SlowSyncOps : public LogFileOps {
 public:
  explicit SlowSyncOps(std::chrono::milliseconds delay) : delay_(delay) {}
  bool exists(const fs::path& f) override { return real_->exists(f); }
  void place_with_header(const fs::path& f, const std::string& h) override {
    real_->place_with_header(f, h);
  }
  std::string open_append(const fs::path& f, Handle& h) override {
    return real_->open_append(f, h);
  }
  std::string lock(Handle h) override { return real_->lock(h); }
  std::string size(Handle h, std::int64_t& n) override { return real_->size(h, n); }
  std::string read_tail(Handle h, std::int64_t end, std::size_t n, std::string& t) override {
    return real_->read_tail(h, end, n, t);
  }
  std::string write(Handle h, const std::string& d) override { return real_->write(h, d); }
  std::string sync(Handle h) override {
    std::this_thread::sleep_for(delay_);
    return real_->sync(h);
  }
  std::string truncate(Handle h, std::int64_t n) override { return real_->truncate(h, n); }
  void unlock(Handle h) override { real_->unlock(h); }
  std::string close(Handle h) override { return real_->close(h); }

 private:
  std::chrono::milliseconds delay_;
  std::shared_ptr<LogFileOps> real_ = system_log_file_ops();
};

// Rows below the header line.
double rows_in(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const auto lines = std::count(std::istreambuf_iterator<char>(in), {}, '\n');
  return lines > 0 ? static_cast<double>(lines - 1) : 0.0;
}

enum Stall { NONE, SLOW_SYNC, HELD_LOCK };
const char* const STALL_NAMES[] = {"no stall", "sync 500 ms", "lock held elsewhere"};

// Ten games of one answer each; range(0) the stall, range(1) 1 for the record queue, 0 for the
// records written on the game's thread as before it. Counters: the longest answer frame and
// session-end frame (handle_events, update, draw), and the rows on disk once the stall is over.
void BM_AnswerFrameWhileRecordsStall(benchmark::State& state) {
  set_screen_size(1440, 900);
  const auto stall = static_cast<Stall>(state.range(0));
  const bool queued = state.range(1) != 0;
  const fs::path dir = fs::temp_directory_path() / "dual_task_record_stall_bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  EngineOptions options;
  options.log_dir = dir;
  options.make_level_manager = [] { return std::make_unique<LevelManager>(std::mt19937(1)); };
  if (stall == SLOW_SYNC)
    options.log_file_ops = std::make_shared<SlowSyncOps>(std::chrono::milliseconds(500));
  auto game = std::make_unique<Game>(std::move(options));
  if (!queued) EngineProbe::session_logger(*game).send_to(nullptr);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  std::optional<test_support::LockHolder> other;
  if (stall == HELD_LOCK) {
    other.emplace(std::vector<fs::path>{dir / SESSIONS_FILE_NAME, dir / TRIALS_FILE_NAME},
                  std::chrono::minutes(5));
  }
  auto timed_frame = [&game](SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
    const auto start = std::chrono::steady_clock::now();
    game->handle_events();
    game->update();
    game->draw();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  double answer_ms = 0, end_ms = 0;
  for (auto _ : state) {
    timed_frame(SDLK_SPACE);  // a new game
    answer_ms = std::max(answer_ms, timed_frame(SDLK_SPACE));
    end_ms = std::max(end_ms, timed_frame(SDLK_ESCAPE));
  }
  if (other) other->release();
  game->settle_records();
  game->retry_waiting_records();
  state.counters["worst_answer_ms"] = answer_ms;
  state.counters["worst_end_ms"] = end_ms;
  state.counters["session_rows"] = rows_in(dir / SESSIONS_FILE_NAME);
  state.counters["trial_rows"] = rows_in(dir / TRIALS_FILE_NAME);
  state.SetLabel(std::string(STALL_NAMES[stall]) + (queued ? ", record queue" : ", game thread"));
  game.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_AnswerFrameWhileRecordsStall)
    ->ArgsProduct({{NONE, SLOW_SYNC, HELD_LOCK}, {1, 0}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
