// Cost of one frame (update plus draw, without the frame wait) in each state at 1440 x 900, and
// the CPU share of the real paced loop while it sits on a still screen.
//   SDL_VIDEODRIVER=dummy ./bench/frame_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "dual_task/game.h"
#include "dual_task/levels.h"
#include "engine_probe.h"

using namespace dual_task;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<Game> make_game() {
  EngineOptions options;
  options.log_dir = fs::temp_directory_path() / "dual_task_bench_logs";
  options.make_level_manager = [] { return std::make_unique<LevelManager>(std::mt19937(1)); };
  auto game = std::make_unique<Game>(std::move(options));
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  return game;
}

void press_key(Game& game, SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  game.handle_event(event);
}

void put_in_state(Game& game, GameState state) {
  if (state == GameState::Menu) return;
  if (state == GameState::License) {
    press_key(game, SDLK_i);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;  // two lines down the guide
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    game.handle_event(wheel);
    return;
  }
  press_key(game, SDLK_SPACE);  // a new game
  if (state == GameState::Feedback) {
    press_key(game, SDLK_SPACE);       // answers option 0
    EngineProbe::hold_feedback(game);  // keep the toast up for the whole run
  }
  if (state == GameState::LevelComplete) {
    EngineProbe::show_level_summary(game, {"이번 단계 점수 4 / 6"});
  }
  if (state == GameState::GameComplete) EngineProbe::show_game_summary(game, 97, 120);
}

void BM_Frame(benchmark::State& st) {
  set_screen_size(1440, 900);
  auto game = make_game();
  put_in_state(*game, static_cast<GameState>(st.range(0)));
  for (auto _ : st) {
    game->handle_events();
    game->update();
    game->draw();
  }
  st.SetLabel(state_name(game->state()));
  game->finish_session("stopped");
}
BENCHMARK(BM_Frame)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The real desktop loop, frame wait included, for three seconds on a still screen: the menu,
// a question waiting for its answer, the two summaries and the guide.
void BM_StillScreenCpuShare(benchmark::State& st) {
  set_screen_size(1440, 900);
  auto game = make_game();
  put_in_state(*game, static_cast<GameState>(st.range(0)));
  for (int i = 0; i < 30; ++i) game->run_frame();  // the screen's first drawing is not idling
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    int frames = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
      game->run_frame();
      ++frames;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    st.counters["cpu_share_percent"] = 100.0 * (cpu_seconds() - cpu_start) / wall;
    st.counters["fps"] = frames / wall;
  }
  st.SetLabel(state_name(game->state()));
  game->finish_session("stopped");
}
BENCHMARK(BM_StillScreenCpuShare)
    ->Arg(static_cast<int>(GameState::Menu))
    ->Arg(static_cast<int>(GameState::Playing))
    ->Arg(static_cast<int>(GameState::LevelComplete))
    ->Arg(static_cast<int>(GameState::GameComplete))
    ->Arg(static_cast<int>(GameState::License))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  set_resource_base_dir(GAME_DIR);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
