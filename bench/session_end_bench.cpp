// Time the game's main thread spends at the end of a session (Esc during a question: the session
// and trial rows written and synced, the progress report asked for) with 10, 1,000 and 10,000
// earlier sessions in the log folder. Target: at most 50 ms whatever the history.
//   SDL_VIDEODRIVER=dummy ./bench/session_end_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "dual_task/game.h"
#include "dual_task/levels.h"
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

SDL_Event escape_key() {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = SDLK_ESCAPE;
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
  const SDL_Event escape = escape_key();
  double worst_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game._start_new_game();
    game._handle_choice(0);  // one answered question: a trial row too
    game.state = GameState::Playing;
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

}  // namespace

BENCHMARK_MAIN();
