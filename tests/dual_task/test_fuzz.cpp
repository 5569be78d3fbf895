// Long random streams of keys, presses, wheel turns, close requests and frames through every
// state, checking the engine's invariants after each frame. A close request ends the program
// as it would for real, and the stream goes on in a freshly started one.
#include <cstring>
#include <random>
#include <set>

#include "fake_page.h"
#include "engine_probe.h"
#include "test_support.h"
#include "page_bridge/web_dom_overlay.h"

using namespace dual_task;
using namespace test_support;

namespace {

// Hands a game's record work on to its queue, noting the game's totals at every session row
// made: the moment the session is finished, before anything can change them.
class TotalsAtFinish : public RecordSink {
 public:
  TotalsAtFinish(Game& game, std::vector<std::pair<int, int>>& totals)
      : game_(game), totals_(totals) {}
  void make_directory(const fs::path& dir) override {
    EngineProbe::record_queue(game_).make_directory(dir);
  }
  void append(const fs::path& path, const std::string& header, std::string row) override {
    if (path.filename() == CSV_NAME) {
      totals_.emplace_back(game_.total_score(), game_.total_trials() - game_.total_score());
    }
    EngineProbe::record_queue(game_).append(path, header, std::move(row));
  }

 private:
  Game& game_;
  std::vector<std::pair<int, int>>& totals_;
};

}  // namespace

TEST(RandomStreams, InvariantsHoldThroughEveryState) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    TempDir dir;
    const bool web = seed % 2 == 0;
    std::mt19937 rng(seed * 7919u);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_real_distribution<float> unit(-0.2f, 1.2f);
    const SDL_Keycode keys[] = {SDLK_SPACE, SDLK_RETURN, SDLK_ESCAPE, SDLK_i, SDLK_LEFT,
                                SDLK_RIGHT, SDLK_UP,     SDLK_DOWN,   SDLK_a, SDLK_KP_ENTER};
    std::set<GameState> seen;
    // The game's totals at every session row made; the file must hold exactly these rows.
    std::vector<std::pair<int, int>> finished;
    int programs = 0;
    for (int step = 0; step < 8000;) {
      auto game = make_game(dir.path(), seed + static_cast<unsigned>(programs), web);
      ++programs;
      drain();
      TotalsAtFinish totals(*game, finished);
      EngineProbe::session_logger(*game).send_to(&totals);
      bool running = true;
      for (; running && step < 8000; ++step) {
        const int events = pick(rng) % 4;
        for (int e = 0; e < events; ++e) {
          const int kind = pick(rng);
          if (kind < 45) {
            key(keys[pick(rng) % 10]);
          } else if (kind < 70) {
            click(pick(rng) * 15, pick(rng) * 9,
                  pick(rng) < 90 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT);
          } else if (kind < 85) {
            finger(unit(rng), unit(rng));
          } else if (kind < 99 || pick(rng) >= 15) {
            wheel(pick(rng) % 5 - 2);
          } else {
            quit();
          }
        }
        // Most frames skip drawing to cover more of the game; every tenth is drawn.
        running = step % 10 == 0 ? frame(*game) : tick(*game);
        // Random input would mostly wait out feedback periods: shorten some of them.
        if (pick(rng) < 30) {
          while (game->feedback_timer() > 1) game->update();
        }
        seen.insert(game->state());
        ASSERT_LE(static_cast<int>(game->state()), static_cast<int>(GameState::License));
        if (!game->option_rects().empty()) {
          ASSERT_GE(game->keyboard_focus_index(), 0);
          ASSERT_LT(game->keyboard_focus_index(), static_cast<int>(game->option_rects().size()));
        }
        ASSERT_LE(game->total_score(), game->total_trials());
        ASSERT_GE(game->license_scroll_offset(), 0);
        if (game->session_active()) {
          const auto& m = game->session_logger()->metrics();
          ASSERT_EQ(m.at("correct_actions") + m.at("wrong_actions"), game->total_trials());
          ASSERT_EQ(m.at("score"), game->total_score());
        }
        if (!running) {
          ASSERT_FALSE(game->session_active());
        }
      }
      game->finish_session("stopped");  // the entry's teardown
      ASSERT_FALSE(game->session_active());
    }
    ASSERT_GT(finished.size(), 0u);
    const auto r = read_csv(dir.path() / CSV_NAME);
    ASSERT_EQ(r.size(), finished.size() + 1);  // the header and one row per finish
    for (std::size_t i = 1; i < r.size(); ++i) {
      ASSERT_EQ(r[i].size(), 12u);
      EXPECT_TRUE(r[i][1] == "stopped" || r[i][1] == "completed");
      EXPECT_EQ(r[i][7], std::to_string(finished[i - 1].first));
      EXPECT_EQ(r[i][8], std::to_string(finished[i - 1].second));
      EXPECT_EQ(r[i][11], r[i][7]);  // score equals correct answers in this game
    }
    EXPECT_GE(seen.size(), 5u) << "seed " << seed;
    EXPECT_GT(programs, 1) << "seed " << seed;
  }
}

// The loop leaves a frame undrawn when its picture would not change. Whatever the input, the
// window must then hold exactly the pixels a full redraw gives, on the desktop and on the
// browser's canvas.
TEST(RandomStreams, FramesLeftUndrawnEqualAFullRedraw) {
  for (const bool web : {false, true}) {
    SCOPED_TRACE(web ? "browser" : "desktop");
    TempDir dir;
    FakePage page;
    auto game = make_game(dir.path(), 5, web, &page);
    apply_web_dom_overlay(*game, "velmora_40");
    drain();
    std::mt19937 rng(web ? 17u : 29u);
    std::uniform_int_distribution<int> pick(0, 99);
    const SDL_Keycode keys[] = {SDLK_SPACE, SDLK_RETURN, SDLK_ESCAPE, SDLK_i,
                                SDLK_LEFT,  SDLK_RIGHT,  SDLK_UP,     SDLK_DOWN};
    std::vector<Uint8> shown;
    int undrawn = 0, mismatches = 0;
    std::set<GameState> seen;
    for (int step = 0; step < 1500; ++step) {
      // Mostly quiet frames, as when a player reads; now and then a burst of input.
      if (pick(rng) < 12) {
        for (int e = pick(rng) % 3; e >= 0; --e) {
          const int kind = pick(rng);
          if (kind < 70) {
            key(keys[pick(rng) % 8]);
          } else if (kind < 90) {
            click(pick(rng) * 15, pick(rng) * 9);
          } else {
            wheel(pick(rng) % 5 - 2);
          }
        }
      }
      const auto before = game->presented_frames();
      ASSERT_TRUE(game->step_frame());
      if (game->presented_frames() == before) ++undrawn;
      if (pick(rng) < 20) {
        while (game->feedback_timer() > 1) game->update();
      }
      seen.insert(game->state());
      SDL_Surface* s = game->screen();
      const auto* pixels = static_cast<const Uint8*>(s->pixels);
      shown.assign(pixels, pixels + static_cast<std::size_t>(s->pitch) * s->h);
      game->draw();  // the whole frame drawn and presented again
      if (std::memcmp(shown.data(), s->pixels, shown.size()) != 0 && ++mismatches <= 3) {
        ADD_FAILURE() << "frame " << step << " in state " << state_name(game->state())
                      << " differs from a full redraw";
      }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(undrawn, 1000);  // most frames were left as they were
    EXPECT_GE(seen.size(), 4u);
  }
}
