// The engine's flow on the real Game object, headless: states, input, timing, sessions.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "platform/stop_requests.h"
#include "engine_probe.h"
#include "test_support.h"

using namespace dual_task;
using namespace test_support;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_screen_size(1440, 900);
    game = make_game(dir.path());
    drain();
  }
  fs::path csv() const { return dir.path() / CSV_NAME; }
  // The session file once every record write asked for so far has been tried.
  std::vector<std::vector<std::string>> rows() {
    game->wait_for_records();
    return read_csv(csv());
  }
  void start() {
    key(SDLK_SPACE);
    frame(*game);
    ASSERT_EQ(game->state(), GameState::Playing);
  }
  // Plays out the current level answering right except on the given question numbers.
  void play_level(std::initializer_list<int> wrong_on = {}) {
    for (int q = 1; game->state() == GameState::Playing; ++q) {
      const bool wrong = std::find(wrong_on.begin(), wrong_on.end(), q) != wrong_on.end();
      const int n = static_cast<int>(game->option_rects().size());
      answer_with_space(*game, wrong ? (correct_index(*game) + 1) % n : correct_index(*game));
    }
  }
  TempDir dir;
  std::unique_ptr<Game> game;
};

TEST_F(EngineTest, ConstructionOpensResizableWindowInMenu) {
  EXPECT_EQ(game->state(), GameState::Menu);
  EXPECT_FALSE(game->session_active());
  EXPECT_EQ(SDL_GetWindowTitle(game->window()), std::string("키르담"));
  EXPECT_TRUE(SDL_GetWindowFlags(game->window()) & SDL_WINDOW_RESIZABLE);
  EXPECT_EQ(game->session_logger()->file_path(), csv());
  int w = 0, h = 0;
  SDL_GetWindowSize(game->window(), &w, &h);
  EXPECT_EQ(w, 1440);
  EXPECT_EQ(h, 900);
}

TEST_F(EngineTest, WholeGameCompletesAndWritesOneRow) {
  start();
  int level_summaries = 0;
  int wrong_total = 0;
  while (game->state() != GameState::GameComplete) {
    ASSERT_EQ(game->state(), GameState::Playing);
    const int level = game->level_manager()->current_level();
    // Two wrong answers in every fourth level.
    if (level % 4 == 0) {
      play_level({2, 5});
      wrong_total += 2;
    } else {
      play_level();
    }
    if (game->state() == GameState::LevelComplete) {
      ++level_summaries;
      const std::string expected =
          "이번 단계 점수 " + std::to_string(level % 4 == 0 ? 4 : 6) + " / 6";
      EXPECT_EQ(game->summary_lines(), std::vector<std::string>{expected});
      EXPECT_TRUE(game->session_active());
      key(SDLK_ESCAPE);  // ignored in the level summary
      frame(*game);
      EXPECT_EQ(game->state(), GameState::LevelComplete);
      level_summaries % 2 ? click(5, 5) : key(SDLK_RETURN);
      frame(*game);
    }
  }
  EXPECT_EQ(level_summaries, 19);
  EXPECT_EQ(game->total_trials(), 120);
  EXPECT_EQ(game->total_score(), 120 - wrong_total);
  EXPECT_FALSE(game->session_active());
  auto r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1][0], "velmora_40_dual_task_switching");
  EXPECT_EQ(r[1][1], "completed");
  EXPECT_EQ(r[1][5], "ko");
  EXPECT_EQ(r[1][6], "0");
  EXPECT_EQ(r[1][7], std::to_string(120 - wrong_total));
  EXPECT_EQ(r[1][8], std::to_string(wrong_total));
  EXPECT_EQ(r[1][11], r[1][7]);

  // A close request after completion writes nothing more.
  quit();
  EXPECT_FALSE(frame(*game));
  EXPECT_EQ(rows().size(), 2u);

  // Back to the menu and a new game: totals from zero, a new session, level 1.
  key(SDLK_SPACE);
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Menu);
  key(SDLK_SPACE);
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Playing);
  EXPECT_EQ(game->total_trials(), 0);
  EXPECT_EQ(game->total_score(), 0);
  EXPECT_EQ(game->level_manager()->current_level(), 0);
  EXPECT_TRUE(game->session_active());
}

TEST_F(EngineTest, FeedbackLastsSeventyTwoFramesOnDesktop) {
  start();
  answer_with_space(*game, correct_index(*game));  // settle into trial 2
  game->focus_option(correct_index(*game));
  key(SDLK_SPACE);
  frame(*game);  // frame N: the answer
  EXPECT_EQ(game->state(), GameState::Feedback);
  EXPECT_EQ(game->feedback_text(), "맞았습니다.");
  EXPECT_EQ(game->feedback_color(), COLORS.SUCCESS);
  EXPECT_EQ(game->feedback_timer(), 71);
  for (int i = 1; i <= 70; ++i) {
    frame(*game);  // frames N+1 .. N+70 still show the line
    ASSERT_EQ(game->state(), GameState::Feedback) << i;
    ASSERT_GT(game->feedback_timer(), 0) << i;
  }
  frame(*game);  // frame N+71 advances
  EXPECT_EQ(game->state(), GameState::Playing);
  EXPECT_EQ(game->feedback_timer(), 0);
  EXPECT_EQ(game->level_manager()->get_level_info().question, 3);
}

TEST_F(EngineTest, WrongAnswerFeedbackAndFocusDuringFeedback) {
  start();
  const int wrong = (correct_index(*game) + 1) % 4;
  game->focus_option(3);
  const Rect r = game->option_rects()[static_cast<std::size_t>(wrong)];
  click(r.centerx(), r.centery());
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Feedback);
  EXPECT_EQ(game->feedback_text(), "무엇을 물었는지 다시 읽어 보세요.");
  EXPECT_EQ(game->feedback_color(), COLORS.ERROR);
  EXPECT_EQ(game->keyboard_focus_index(), 3);  // the ring stays where it was
  key(SDLK_LEFT);
  key(SDLK_SPACE);
  click(r.centerx(), r.centery());
  frame(*game);
  EXPECT_EQ(game->keyboard_focus_index(), 3);
  EXPECT_EQ(game->total_trials(), 1);
  while (game->state() == GameState::Feedback) frame(*game);
  EXPECT_EQ(game->keyboard_focus_index(), 0);
  EXPECT_EQ(game->total_score(), 0);
}

TEST_F(EngineTest, TwoSpacesInOneFrameStartAndAnswer) {
  key(SDLK_SPACE);
  key(SDLK_SPACE);
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Feedback);
  EXPECT_EQ(game->total_trials(), 1);
  EXPECT_EQ(game->total_score(), correct_index(*game) == 0 ? 1 : 0);
}

TEST_F(EngineTest, HeldKeyRepeatsAndKeypadEnterAreIgnored) {
  key(SDLK_SPACE, /*repeat=*/true);
  key(SDLK_KP_ENTER);
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Menu);
}

TEST_F(EngineTest, PressesOutsideOptionsDoNothing) {
  start();
  const Rect a = game->option_rects()[0], b = game->option_rects()[1];
  click(a.right() + 5, a.centery());  // the gap between two buttons
  click(game->board_rect()->centerx(), game->board_rect()->centery());  // the board
  click(a.right() - 1, b.bottom());  // just below the first row, in the row gap
  click(a.centerx(), a.centery(), SDL_BUTTON_RIGHT);
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Playing);
  EXPECT_EQ(game->total_trials(), 0);
  click(a.right() - 1, a.bottom() - 1);  // the last pixel inside option 0
  frame(*game);
  EXPECT_EQ(game->total_trials(), 1);
}

TEST_F(EngineTest, OneTouchIsOnePress) {
  // SDL delivers a finger press and a synthesized left button for the same tap.
  const auto tap = [](int x, int y) {
    finger(x / 1440.0f, y / 900.0f);
    click(x, y, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  };
  tap(700, 500);  // menu: starts a game, and must not also answer the option under the finger
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Playing);
  EXPECT_EQ(game->total_trials(), 0);
  const Rect r = game->option_rects()[static_cast<std::size_t>(correct_index(*game))];
  tap(r.centerx(), r.centery());
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Feedback);
  EXPECT_EQ(game->total_trials(), 1);
  EXPECT_EQ(game->total_score(), 1);
}

TEST_F(EngineTest, EscDuringPlayStopsTheSessionOnce) {
  start();
  answer_with_space(*game, correct_index(*game));
  game->focus_option((correct_index(*game) + 1) % 4);
  key(SDLK_SPACE);
  frame(*game);
  key(SDLK_ESCAPE);  // from feedback
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Menu);
  EXPECT_FALSE(game->session_active());
  quit();
  EXPECT_FALSE(frame(*game));
  game->finish_session("stopped");  // the entry's teardown
  auto r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1][1], "stopped");
  EXPECT_EQ(r[1][7], "1");
  EXPECT_EQ(r[1][8], "1");
  EXPECT_EQ(r[1][11], "1");
}

TEST_F(EngineTest, CloseRequestDropsLaterEventsAndStopsSession) {
  start();
  quit();
  key(SDLK_ESCAPE);  // behind the close request: never handled
  EXPECT_FALSE(game->handle_events());
  EXPECT_EQ(game->state(), GameState::Playing);
  EXPECT_FALSE(game->session_active());
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[1][1], "stopped");
  EXPECT_EQ(rows()[1][7], "0");
}

TEST_F(EngineTest, TerminationSignalActsAsCloseRequest) {
  start();
  raise(SIGTERM);
  EXPECT_FALSE(frame(*game));
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[1][1], "stopped");
}

// A hang-up (a closed terminal) is a close request too, and keeps the answers given. Played in a
// child, since the request, once made, stays for the whole process; the child ends as the
// program does, once its record writes have been tried (they have a thread of their own, which
// a fork does not copy: the child plays from the start).
TEST_F(EngineTest, HangUpActsAsCloseRequest) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    key(SDLK_SPACE);
    frame(*game);
    const bool playing = game->state() == GameState::Playing;
    answer_with_space(*game, correct_index(*game));
    while (game->state() == GameState::Feedback) tick(*game);
    watch_hangup();
    raise(SIGHUP);
    const bool closed = !frame(*game) && !game->session_active();
    game->settle_records();
    _exit(playing && closed ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[1][1], "stopped");
  EXPECT_EQ(rows()[1][7], "1");
}

TEST_F(EngineTest, GuideScreenScrollAndExits) {
  key(SDLK_i);
  frame(*game);
  EXPECT_EQ(game->state(), GameState::License);
  wheel(1);  // away from the user at offset 0 stays 0
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset(), 0);
  for (int i = 0; i < 3; ++i) wheel(-1);
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset(), 3);
  for (int i = 0; i < 40; ++i) wheel(-1);
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset(), 43);  // no upper bound
  key(SDLK_SPACE);
  frame(*game);
  EXPECT_EQ(game->state(), GameState::License);
  key(SDLK_ESCAPE);
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Menu);
  key(SDLK_i);
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset(), 43);  // kept across visits
  finger(0.5f, 0.5f);
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Menu);
  wheel(-1);  // the wheel outside the guide does nothing
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset(), 43);
  EXPECT_FALSE(game->session_active());
}

TEST_F(EngineTest, ArrowKeysMoveFocusByGeometry) {
  start();
  struct Step {
    SDL_Keycode key;
    int expected;
  };
  for (const Step& s : {Step{SDLK_RIGHT, 1}, Step{SDLK_DOWN, 3}, Step{SDLK_DOWN, 3},
                        Step{SDLK_LEFT, 2}, Step{SDLK_UP, 0}, Step{SDLK_LEFT, 0}}) {
    key(s.key);
    frame(*game);
    EXPECT_EQ(game->keyboard_focus_index(), s.expected);
  }
}

namespace {

// The box of the pixels that are not the background colour.
std::optional<Rect> drawn_box(SDL_Surface* s) {
  const Uint32 bg =
      SDL_MapRGB(s->format, static_cast<Uint8>(COLORS.BACKGROUND.r),
                 static_cast<Uint8>(COLORS.BACKGROUND.g), static_cast<Uint8>(COLORS.BACKGROUND.b));
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                        static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if ((row[x] & 0xffffffu) != (bg & 0xffffffu)) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) return std::nullopt;
  return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

TEST_F(EngineTest, ResizedWindowShowsTheWholePictureScaledAndPressesMapBack) {
  // Larger and smaller than the logical 1440 x 900, in both directions of the bands.
  for (const WindowSize win : {WindowSize{2000, 1100}, WindowSize{1000, 700}}) {
    SCOPED_TRACE(::testing::Message() << win.w << "x" << win.h);
    key(SDLK_ESCAPE);
    start();
    game->step_frame();
    const auto before = game->presented_frames();
    game->step_frame();
    EXPECT_EQ(game->presented_frames(), before);  // a still question
    SDL_SetWindowSize(game->window(), win.w, win.h);
    game->step_frame();  // the window asks for its picture again
    EXPECT_EQ(game->presented_frames(), before + 1);
    // The layout and the picture stay logical; the window shows all of it, as large as fits.
    ASSERT_EQ(game->screen()->w, 1440);
    ASSERT_EQ(game->screen()->h, 900);
    EXPECT_EQ(game->option_rects()[0], (Rect{160, 436, 548, 126}));
    SDL_Surface* shown = SDL_GetWindowSurface(game->window());
    ASSERT_EQ(shown->w, win.w);
    ASSERT_EQ(shown->h, win.h);
    const Rect fit = fit_picture(1440, 900, win);
    EXPECT_TRUE(fit.w == win.w || fit.h == win.h);
    EXPECT_EQ(fit.w * 900 / 1440, fit.h);
    const auto picture = drawn_box(game->screen());
    const auto window = drawn_box(shown);
    ASSERT_TRUE(picture && window);
    auto scaled = [&](int v, int from, int to, int offset) { return offset + v * to / from; };
    EXPECT_NEAR(window->x, scaled(picture->x, 1440, fit.w, fit.x), 2);
    EXPECT_NEAR(window->y, scaled(picture->y, 900, fit.h, fit.y), 2);
    EXPECT_NEAR(window->right(), scaled(picture->right(), 1440, fit.w, fit.x), 2);
    EXPECT_NEAR(window->bottom(), scaled(picture->bottom(), 900, fit.h, fit.y), 2);
    // A click on the right option's scaled place answers it; a finger on a wrong one's, that.
    auto place = [&](int option) {
      const Rect& r = game->option_rects()[static_cast<std::size_t>(option)];
      return Point{scaled(r.centerx(), 1440, fit.w, fit.x), scaled(r.centery(), 900, fit.h, fit.y)};
    };
    const int right = correct_index(*game);
    const Point p = place(right);
    ASSERT_FALSE(game->option_rects()[static_cast<std::size_t>(right)].contains(p.x, p.y));
    click(p.x, p.y);
    game->step_frame();
    EXPECT_EQ(game->state(), GameState::Feedback);
    EXPECT_EQ(game->total_score(), 1);
    while (game->state() == GameState::Feedback) game->step_frame();
    const int wrong = (correct_index(*game) + 1) % static_cast<int>(game->option_rects().size());
    const Point q = place(wrong);
    finger(static_cast<float>(q.x) / static_cast<float>(win.w),
           static_cast<float>(q.y) / static_cast<float>(win.h));
    game->step_frame();
    EXPECT_EQ(game->state(), GameState::Feedback);
    EXPECT_EQ(game->total_trials(), 2);
    EXPECT_EQ(game->total_score(), 1);
    SDL_SetWindowSize(game->window(), 1440, 900);
  }
  // A window too small for one row of the picture still draws and the game goes on.
  SDL_SetWindowSize(game->window(), 1, 1);
  key(SDLK_ESCAPE);
  start();
  play_level();
  frames(*game, 2);
  EXPECT_EQ(game->state(), GameState::LevelComplete);
}

TEST(FittedWindow, OpensInsideTheDisplaysUsableAreaWithTheScreensProportions) {
  TempDir dir;
  set_screen_size(1440, 900);
  EngineOptions options;
  options.log_dir = dir.path();
  options.fit_window = true;
  Game game(std::move(options));
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  ASSERT_TRUE(usable.w < 1440 || usable.h < 900) << "the test display must be the smaller";
  int x = 0, y = 0;
  SDL_GetWindowPosition(game.window(), &x, &y);
  const WindowSize size = game.window_size();
  EXPECT_EQ(size.w == usable.w || size.h == usable.h, true);
  EXPECT_LE(size.w, usable.w);
  EXPECT_LE(size.h, usable.h);
  EXPECT_NEAR(static_cast<double>(size.w) / size.h, 1440.0 / 900.0, 0.01);
  EXPECT_GE(x, usable.x);
  EXPECT_GE(y, usable.y);
  EXPECT_LE(x + size.w, usable.x + usable.w);
  EXPECT_LE(y + size.h, usable.y + usable.h);
  // Drawn at the logical size all the same.
  EXPECT_EQ(game.screen()->w, 1440);
  EXPECT_EQ(game.screen()->h, 900);
}

TEST_F(EngineTest, StillScreensAreNotDrawnAgain) {
  auto marker = [&] { return static_cast<Uint32*>(game->screen()->pixels)[0]; };
  auto mark = [&] { static_cast<Uint32*>(game->screen()->pixels)[0] = 0x123456; };
  // Runs frames on a screen and gives how many of them were presented.
  auto presented_in = [&](int n) {
    const auto before = game->presented_frames();
    for (int i = 0; i < n; ++i) game->step_frame();
    return game->presented_frames() - before;
  };
  auto expose = [] {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    push(e);
  };
  struct Screen {
    const char* name;
    std::function<void()> enter;
  };
  const std::vector<Screen> screens{
      {"menu", [] {}},
      {"guide", [] { key(SDLK_i); }},
      {"question",
       [] {
         key(SDLK_ESCAPE);
         key(SDLK_SPACE);
       }},
      {"level summary", [&] { play_level(); }},
      {"game summary",
       [&] {
         // The rest of the game, level by level.
         while (game->state() != GameState::GameComplete) {
           key(SDLK_RETURN);
           frame(*game);
           play_level();
         }
       }},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    screen.enter();
    game->step_frame();
    const Uint32 drawn = marker();
    mark();
    EXPECT_EQ(presented_in(60), 0u);
    EXPECT_EQ(marker(), 0x123456u);
    expose();  // the window system asks for the picture
    EXPECT_EQ(presented_in(1), 1u);
    EXPECT_EQ(marker(), drawn);
  }
  // Scrolling the guide changes its picture.
  key(SDLK_SPACE);
  key(SDLK_i);
  EXPECT_EQ(presented_in(2), 1u);
  wheel(-1);
  EXPECT_EQ(presented_in(2), 1u);
  wheel(1);
  wheel(-1);  // back where it was within one frame: nothing to draw
  EXPECT_EQ(presented_in(2), 0u);
}

TEST_F(EngineTest, FeedbackIsDrawnWhenItsLineComesAndGoes) {
  start();
  auto presented_in = [&](int n) {
    const auto before = game->presented_frames();
    for (int i = 0; i < n; ++i) game->step_frame();
    return game->presented_frames() - before;
  };
  EXPECT_EQ(presented_in(30), 0u);
  key(SDLK_RIGHT);  // the focus moves
  EXPECT_EQ(presented_in(1), 1u);
  key(SDLK_RIGHT);  // already at the edge: the ring stays
  EXPECT_EQ(presented_in(1), 0u);
  key(SDLK_LEFT);
  key(SDLK_SPACE);  // the answer in frame N
  EXPECT_EQ(presented_in(1), 1u);
  EXPECT_EQ(game->state(), GameState::Feedback);
  EXPECT_EQ(presented_in(70), 0u);  // frames N+1 .. N+70 keep the line on screen
  EXPECT_EQ(game->state(), GameState::Feedback);
  EXPECT_EQ(presented_in(1), 1u);  // frame N+71: the next question
  EXPECT_EQ(game->state(), GameState::Playing);
  // A line left over from a game stopped by Esc goes away on its own over the new question.
  answer_with_space(*game, 0);
  key(SDLK_SPACE);
  game->step_frame();
  key(SDLK_ESCAPE);
  key(SDLK_SPACE);
  EXPECT_EQ(presented_in(1), 1u);
  ASSERT_EQ(game->state(), GameState::Playing);
  ASSERT_GT(game->feedback_timer(), 0);
  EXPECT_EQ(presented_in(game->feedback_timer() - 1), 0u);
  EXPECT_EQ(presented_in(1), 1u);  // the line goes
  EXPECT_EQ(game->feedback_timer(), 0);
}

// ---- option layout ------------------------------------------------------------------------

TEST(Layout, OptionGridAtBothExtremeSizes) {
  struct Case {
    int w, h, n;
    Rect board;
    std::vector<Rect> options;
  };
  const std::vector<Case> cases{
      {1440,
       900,
       4,
       {160, 130, 1120, 280},
       {{160, 436, 548, 126}, {732, 436, 548, 126}, {160, 586, 548, 126}, {732, 586, 548, 126}}},
      {1100,
       740,
       4,
       {40, 130, 1020, 280},
       {{40, 436, 498, 121}, {562, 436, 498, 121}, {40, 581, 498, 121}, {562, 581, 498, 121}}},
      {1100, 740, 2, {40, 130, 1020, 280}, {{40, 436, 498, 126}, {562, 436, 498, 126}}},
      {1440, 900, 2, {160, 130, 1120, 280}, {{160, 436, 548, 126}, {732, 436, 548, 126}}},
      // Three rows on a 740-high screen: 72 is raised to 88.
      {1100,
       740,
       5,
       {40, 130, 1020, 280},
       {{40, 436, 498, 88},
        {562, 436, 498, 88},
        {40, 548, 498, 88},
        {562, 548, 498, 88},
        {40, 660, 498, 88}}},
      // An odd board width loses the half pixel on the right.
      {1101, 740, 2, {40, 130, 1021, 280}, {{40, 436, 498, 126}, {562, 436, 498, 126}}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    set_screen_size(c.w, c.h);
    auto game = make_game(dir.path());
    EngineProbe::layout(*game, c.n);
    EXPECT_EQ(*game->board_rect(), c.board) << c.w << "x" << c.h << " n=" << c.n;
    EXPECT_EQ(*game->prompt_rect(), c.board.inflate(-56, -56));
    EXPECT_EQ(game->option_rects(), c.options) << c.w << "x" << c.h << " n=" << c.n;
  }
  set_screen_size(1440, 900);
}

// ---- press positions ------------------------------------------------------------------------

TEST(TouchPos, DesktopMapping) {
  SurfacePtr screen(SDL_CreateRGBSurfaceWithFormat(0, 1000, 600, 32, SDL_PIXELFORMAT_ARGB8888));
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.x = -5;
  e.button.y = 7000;  // the event's own position passes unchanged
  EXPECT_EQ(get_touch_pos(e, screen.get(), false, nullptr), (Point{-5, 7000}));
  struct Case {
    float x, y;
    Point expected;
  };
  for (const Case& c : {Case{1.0f, 1.0f, {1000, 600}}, Case{0.25f, 0.5f, {250, 300}},
                        Case{1.2f, -0.1f, {1000, 0}}, Case{0.0f, 0.0f, {0, 0}}}) {
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.x = c.x;
    f.tfinger.y = c.y;
    EXPECT_EQ(get_touch_pos(f, screen.get(), false, nullptr), c.expected) << c.x << "," << c.y;
  }
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  EXPECT_FALSE(get_touch_pos(k, screen.get(), false, nullptr).has_value());
  // A window showing the 1000 x 600 screen scaled: 2000 x 1600 leaves bands of 200 above and
  // below a picture twice as large. Window positions map back through that scale.
  const WindowSize window{2000, 1600};
  struct Scaled {
    SDL_EventType type;
    float x, y;
    Point expected;
  };
  for (const Scaled& c : {Scaled{SDL_MOUSEBUTTONDOWN, 1000, 800, {500, 300}},
                          Scaled{SDL_MOUSEBUTTONDOWN, 0, 200, {0, 0}},
                          Scaled{SDL_MOUSEBUTTONDOWN, 1999, 1399, {999, 599}},
                          Scaled{SDL_MOUSEBUTTONDOWN, 10, 100, {5, -50}},  // on the top band
                          Scaled{SDL_FINGERDOWN, 1.0f, 0.875f, {1000, 600}},
                          Scaled{SDL_FINGERDOWN, 0.5f, 0.5f, {500, 300}},
                          Scaled{SDL_FINGERDOWN, 0.25f, 0.0f, {250, -100}}}) {
    SDL_Event e2{};
    e2.type = c.type;
    if (c.type == SDL_MOUSEBUTTONDOWN) {
      e2.button.x = static_cast<int>(c.x);
      e2.button.y = static_cast<int>(c.y);
    } else {
      e2.tfinger.x = c.x;
      e2.tfinger.y = c.y;
    }
    EXPECT_EQ(get_touch_pos(e2, screen.get(), false, nullptr, window), c.expected)
        << c.x << "," << c.y;
  }
}

// ---- session log failures -----------------------------------------------------------------

TEST(SessionFailures, UncreatableLogDirectoryNeverStopsPlay) {
  TempDir dir;
  std::ofstream(dir.path() / "blocker") << "a file, not a directory";
  auto game = make_game(dir.path() / "blocker" / "logs");
  drain();
  key(SDLK_SPACE);
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Playing);
  EXPECT_TRUE(game->session_active()) << "the game is recorded in memory even so";
  game->wait_for_records();
  ASSERT_TRUE(game->session_log_error().has_value());
  EXPECT_NE(game->session_log_error()->find("blocker"), std::string::npos);
  answer_with_space(*game, correct_index(*game));
  key(SDLK_ESCAPE);
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Menu);
  EXPECT_FALSE(game->session_active());
  const auto waiting = game->record_account().pending;
  ASSERT_EQ(waiting.size(), 2u);  // the question's row, then the session's
  const auto& session_row = waiting[1];
  EXPECT_EQ(session_row.path, game->session_logger()->file_path());
  EXPECT_NE(session_row.row.find(",stopped,"), std::string::npos);
  EXPECT_NE(session_row.row.find(",1,0,0,0,1\r\n"), std::string::npos) << session_row.row;
}

// A game whose row could not be written and the next game are two rows, never one merged row.
TEST_F(EngineTest, UnwritableLogThenNewGameGivesTwoRowsWithTheirOwnCounts) {
  fs::create_directories(csv());  // a directory where the file should be: it cannot be written
  start();
  int wrong_total = 0;
  while (game->state() != GameState::GameComplete) {
    const bool some_wrong = game->level_manager()->current_level() % 5 == 0;
    play_level(some_wrong ? std::initializer_list<int>{3} : std::initializer_list<int>{});
    wrong_total += some_wrong ? 1 : 0;
    if (game->state() == GameState::LevelComplete) {
      key(SDLK_RETURN);
      frame(*game);
    }
  }
  EXPECT_FALSE(game->session_active());
  game->wait_for_records();
  ASSERT_TRUE(game->session_log_error().has_value());
  EXPECT_EQ(game->record_account().pending.size(), 1u);

  fs::remove(csv());  // writable again
  key(SDLK_SPACE);    // to the menu
  frame(*game);
  start();  // a new game opens a new session
  EXPECT_TRUE(game->session_active());
  const int n = static_cast<int>(game->option_rects().size());
  answer_with_space(*game, (correct_index(*game) + 1) % n);
  key(SDLK_ESCAPE);
  frame(*game);

  game->wait_for_records();
  EXPECT_TRUE(game->record_account().pending.empty());
  EXPECT_FALSE(game->session_log_error().has_value());
  const auto r = rows();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(
      (std::vector<std::string>{r[1][1], r[1][7], r[1][8], r[1][11]}),
      (std::vector<std::string>{"completed", std::to_string(120 - wrong_total),
                                std::to_string(wrong_total), std::to_string(120 - wrong_total)}));
  EXPECT_EQ((std::vector<std::string>{r[2][1], r[2][7], r[2][8], r[2][11]}),
            (std::vector<std::string>{"stopped", "0", "1", "0"}));
}
