// The engine's flow on the real Game object, headless: states, input, timing, sessions.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "stop_requests.h"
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
  std::vector<std::vector<std::string>> rows() const { return read_csv(csv()); }
  void start() {
    key(SDLK_SPACE);
    frame(*game);
    ASSERT_EQ(game->state, GameState::Playing);
  }
  // Plays out the current level answering right except on the given question numbers.
  void play_level(std::initializer_list<int> wrong_on = {}) {
    for (int q = 1; game->state == GameState::Playing; ++q) {
      const bool wrong = std::find(wrong_on.begin(), wrong_on.end(), q) != wrong_on.end();
      const int n = static_cast<int>(game->option_rects.size());
      answer_with_space(*game, wrong ? (correct_index(*game) + 1) % n : correct_index(*game));
    }
  }
  TempDir dir;
  std::unique_ptr<Game> game;
};

TEST_F(EngineTest, ConstructionOpensResizableWindowInMenu) {
  EXPECT_EQ(game->state, GameState::Menu);
  EXPECT_FALSE(game->session_active);
  EXPECT_EQ(SDL_GetWindowTitle(game->window), std::string("키르담"));
  EXPECT_TRUE(SDL_GetWindowFlags(game->window) & SDL_WINDOW_RESIZABLE);
  EXPECT_EQ(game->session_logger->file_path(), csv());
  int w = 0, h = 0;
  SDL_GetWindowSize(game->window, &w, &h);
  EXPECT_EQ(w, 1440);
  EXPECT_EQ(h, 900);
}

TEST_F(EngineTest, WholeGameCompletesAndWritesOneRow) {
  start();
  int level_summaries = 0;
  int wrong_total = 0;
  while (game->state != GameState::GameComplete) {
    ASSERT_EQ(game->state, GameState::Playing);
    const int level = game->level_manager->current_level();
    // Two wrong answers in every fourth level.
    if (level % 4 == 0) {
      play_level({2, 5});
      wrong_total += 2;
    } else {
      play_level();
    }
    if (game->state == GameState::LevelComplete) {
      ++level_summaries;
      const std::string expected =
          "이번 단계 점수 " + std::to_string(level % 4 == 0 ? 4 : 6) + " / 6";
      EXPECT_EQ(game->summary_lines, std::vector<std::string>{expected});
      EXPECT_TRUE(game->session_active);
      key(SDLK_ESCAPE);  // ignored in the level summary
      frame(*game);
      EXPECT_EQ(game->state, GameState::LevelComplete);
      level_summaries % 2 ? click(5, 5) : key(SDLK_RETURN);
      frame(*game);
    }
  }
  EXPECT_EQ(level_summaries, 19);
  EXPECT_EQ(game->total_trials, 120);
  EXPECT_EQ(game->total_score, 120 - wrong_total);
  EXPECT_FALSE(game->session_active);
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
  EXPECT_EQ(game->state, GameState::Menu);
  key(SDLK_SPACE);
  frame(*game);
  EXPECT_EQ(game->state, GameState::Playing);
  EXPECT_EQ(game->total_trials, 0);
  EXPECT_EQ(game->total_score, 0);
  EXPECT_EQ(game->level_manager->current_level(), 0);
  EXPECT_TRUE(game->session_active);
}

TEST_F(EngineTest, FeedbackLastsSeventyTwoFramesOnDesktop) {
  start();
  answer_with_space(*game, correct_index(*game));  // settle into trial 2
  game->keyboard_focus_index = correct_index(*game);
  key(SDLK_SPACE);
  frame(*game);  // frame N: the answer
  EXPECT_EQ(game->state, GameState::Feedback);
  EXPECT_EQ(game->feedback_text, "맞았습니다.");
  EXPECT_EQ(game->feedback_color, COLORS.SUCCESS);
  EXPECT_EQ(game->feedback_timer, 71);
  for (int i = 1; i <= 70; ++i) {
    frame(*game);  // frames N+1 .. N+70 still show the line
    ASSERT_EQ(game->state, GameState::Feedback) << i;
    ASSERT_GT(game->feedback_timer, 0) << i;
  }
  frame(*game);  // frame N+71 advances
  EXPECT_EQ(game->state, GameState::Playing);
  EXPECT_EQ(game->feedback_timer, 0);
  EXPECT_EQ(game->level_manager->get_level_info().question, 3);
}

TEST_F(EngineTest, WrongAnswerFeedbackAndFocusDuringFeedback) {
  start();
  const int wrong = (correct_index(*game) + 1) % 4;
  game->keyboard_focus_index = 3;
  const Rect r = game->option_rects[static_cast<std::size_t>(wrong)];
  click(r.centerx(), r.centery());
  frame(*game);
  EXPECT_EQ(game->state, GameState::Feedback);
  EXPECT_EQ(game->feedback_text, "무엇을 물었는지 다시 읽어 보세요.");
  EXPECT_EQ(game->feedback_color, COLORS.ERROR);
  EXPECT_EQ(game->keyboard_focus_index, 3);  // the ring stays where it was
  key(SDLK_LEFT);
  key(SDLK_SPACE);
  click(r.centerx(), r.centery());
  frame(*game);
  EXPECT_EQ(game->keyboard_focus_index, 3);
  EXPECT_EQ(game->total_trials, 1);
  while (game->state == GameState::Feedback) frame(*game);
  EXPECT_EQ(game->keyboard_focus_index, 0);
  EXPECT_EQ(game->total_score, 0);
}

TEST_F(EngineTest, TwoSpacesInOneFrameStartAndAnswer) {
  key(SDLK_SPACE);
  key(SDLK_SPACE);
  frame(*game);
  EXPECT_EQ(game->state, GameState::Feedback);
  EXPECT_EQ(game->total_trials, 1);
  EXPECT_EQ(game->total_score, correct_index(*game) == 0 ? 1 : 0);
}

TEST_F(EngineTest, HeldKeyRepeatsAndKeypadEnterAreIgnored) {
  key(SDLK_SPACE, /*repeat=*/true);
  key(SDLK_KP_ENTER);
  frame(*game);
  EXPECT_EQ(game->state, GameState::Menu);
}

TEST_F(EngineTest, PressesOutsideOptionsDoNothing) {
  start();
  const Rect a = game->option_rects[0], b = game->option_rects[1];
  click(a.right() + 5, a.centery());                                // the gap between two buttons
  click(game->board_rect->centerx(), game->board_rect->centery());  // the board
  click(a.right() - 1, b.bottom());  // just below the first row, in the row gap
  click(a.centerx(), a.centery(), SDL_BUTTON_RIGHT);
  frame(*game);
  EXPECT_EQ(game->state, GameState::Playing);
  EXPECT_EQ(game->total_trials, 0);
  click(a.right() - 1, a.bottom() - 1);  // the last pixel inside option 0
  frame(*game);
  EXPECT_EQ(game->total_trials, 1);
}

TEST_F(EngineTest, OneTouchIsOnePress) {
  // SDL delivers a finger press and a synthesized left button for the same tap.
  const auto tap = [](int x, int y) {
    finger(x / 1440.0f, y / 900.0f);
    click(x, y, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  };
  tap(700, 500);  // menu: starts a game, and must not also answer the option under the finger
  frame(*game);
  EXPECT_EQ(game->state, GameState::Playing);
  EXPECT_EQ(game->total_trials, 0);
  const Rect r = game->option_rects[static_cast<std::size_t>(correct_index(*game))];
  tap(r.centerx(), r.centery());
  frame(*game);
  EXPECT_EQ(game->state, GameState::Feedback);
  EXPECT_EQ(game->total_trials, 1);
  EXPECT_EQ(game->total_score, 1);
}

TEST_F(EngineTest, EscDuringPlayStopsTheSessionOnce) {
  start();
  answer_with_space(*game, correct_index(*game));
  game->keyboard_focus_index = (correct_index(*game) + 1) % 4;
  key(SDLK_SPACE);
  frame(*game);
  key(SDLK_ESCAPE);  // from feedback
  frame(*game);
  EXPECT_EQ(game->state, GameState::Menu);
  EXPECT_FALSE(game->session_active);
  quit();
  EXPECT_FALSE(frame(*game));
  game->_finish_session("stopped");  // the entry's teardown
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
  EXPECT_EQ(game->state, GameState::Playing);
  EXPECT_FALSE(game->session_active);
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

// A hang-up (a closed terminal) is a close request too, and keeps the answers given. Run in a
// child, since the request, once made, stays for the whole process.
TEST_F(EngineTest, HangUpActsAsCloseRequest) {
  start();
  answer_with_space(*game, correct_index(*game));
  while (game->state == GameState::Feedback) tick(*game);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    watch_hangup();
    raise(SIGHUP);
    const bool closed = !frame(*game) && !game->session_active;
    _exit(closed ? 0 : 1);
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
  EXPECT_EQ(game->state, GameState::License);
  wheel(1);  // away from the user at offset 0 stays 0
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, 0);
  for (int i = 0; i < 3; ++i) wheel(-1);
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, 3);
  for (int i = 0; i < 40; ++i) wheel(-1);
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, 43);  // no upper bound
  key(SDLK_SPACE);
  frame(*game);
  EXPECT_EQ(game->state, GameState::License);
  key(SDLK_ESCAPE);
  frame(*game);
  EXPECT_EQ(game->state, GameState::Menu);
  key(SDLK_i);
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, 43);  // kept across visits
  finger(0.5f, 0.5f);
  frame(*game);
  EXPECT_EQ(game->state, GameState::Menu);
  wheel(-1);  // the wheel outside the guide does nothing
  frame(*game);
  EXPECT_EQ(game->license_scroll_offset, 43);
  EXPECT_FALSE(game->session_active);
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
    EXPECT_EQ(game->keyboard_focus_index, s.expected);
  }
}

TEST_F(EngineTest, ResizedWindowIsDrawnToItsNewSurface) {
  start();
  for (auto [w, h] : {std::pair{800, 500}, std::pair{1700, 1000}, std::pair{1, 1}}) {
    SDL_SetWindowSize(game->window, w, h);
    frames(*game, 2);
    ASSERT_NE(game->screen, nullptr);
    EXPECT_EQ(game->screen->w, w);
    EXPECT_EQ(game->screen->h, h);
  }
  // Layout stays logical: option rectangles are unchanged by the window size.
  EXPECT_EQ(game->option_rects[0], (Rect{160, 436, 548, 126}));
  play_level();
  frames(*game, 2);  // the summary overlay on a surface smaller than the logical screen
  EXPECT_EQ(game->state, GameState::LevelComplete);
}

TEST_F(EngineTest, StillScreensAreNotDrawnAgain) {
  auto marker = [&] { return static_cast<Uint32*>(game->screen->pixels)[0]; };
  auto mark = [&] { static_cast<Uint32*>(game->screen->pixels)[0] = 0x123456; };
  // Runs frames on a screen and gives how many of them were presented.
  auto presented_in = [&](int n) {
    const auto before = game->presented_frames;
    for (int i = 0; i < n; ++i) game->step_frame();
    return game->presented_frames - before;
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
         game->total_score = 97;
         game->total_trials = 120;
         game->state = GameState::GameComplete;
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
    const auto before = game->presented_frames;
    for (int i = 0; i < n; ++i) game->step_frame();
    return game->presented_frames - before;
  };
  EXPECT_EQ(presented_in(30), 0u);
  key(SDLK_RIGHT);  // the focus moves
  EXPECT_EQ(presented_in(1), 1u);
  key(SDLK_RIGHT);  // already at the edge: the ring stays
  EXPECT_EQ(presented_in(1), 0u);
  key(SDLK_LEFT);
  key(SDLK_SPACE);  // the answer in frame N
  EXPECT_EQ(presented_in(1), 1u);
  EXPECT_EQ(game->state, GameState::Feedback);
  EXPECT_EQ(presented_in(70), 0u);  // frames N+1 .. N+70 keep the line on screen
  EXPECT_EQ(game->state, GameState::Feedback);
  EXPECT_EQ(presented_in(1), 1u);  // frame N+71: the next question
  EXPECT_EQ(game->state, GameState::Playing);
  // A line left over from a game stopped by Esc goes away on its own over the new question.
  answer_with_space(*game, 0);
  key(SDLK_SPACE);
  game->step_frame();
  key(SDLK_ESCAPE);
  key(SDLK_SPACE);
  EXPECT_EQ(presented_in(1), 1u);
  ASSERT_EQ(game->state, GameState::Playing);
  ASSERT_GT(game->feedback_timer, 0);
  EXPECT_EQ(presented_in(game->feedback_timer - 1), 0u);
  EXPECT_EQ(presented_in(1), 1u);  // the line goes
  EXPECT_EQ(game->feedback_timer, 0);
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
    game->_layout(c.n);
    EXPECT_EQ(*game->board_rect, c.board) << c.w << "x" << c.h << " n=" << c.n;
    EXPECT_EQ(*game->prompt_rect, c.board.inflate(-56, -56));
    EXPECT_EQ(game->option_rects, c.options) << c.w << "x" << c.h << " n=" << c.n;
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
}

// ---- session log failures -----------------------------------------------------------------

TEST(SessionFailures, UncreatableLogDirectoryNeverStopsPlay) {
  TempDir dir;
  std::ofstream(dir.path() / "blocker") << "a file, not a directory";
  auto game = make_game(dir.path() / "blocker" / "logs");
  drain();
  key(SDLK_SPACE);
  frame(*game);
  EXPECT_EQ(game->state, GameState::Playing);
  EXPECT_TRUE(game->session_active) << "the game is recorded in memory even so";
  ASSERT_TRUE(game->session_log_error.has_value());
  EXPECT_NE(game->session_log_error->find("blocker"), std::string::npos);
  answer_with_space(*game, correct_index(*game));
  key(SDLK_ESCAPE);
  frame(*game);
  EXPECT_EQ(game->state, GameState::Menu);
  EXPECT_FALSE(game->session_active);
  const auto& waiting = game->session_logger->writer().pending();
  ASSERT_EQ(waiting.size(), 2u);  // the question's row, then the session's
  const auto& session_row = waiting[1];
  EXPECT_EQ(session_row.path, game->session_logger->file_path());
  EXPECT_NE(session_row.row.find(",stopped,"), std::string::npos);
  EXPECT_NE(session_row.row.find(",1,0,0,0,1\r\n"), std::string::npos) << session_row.row;
}

// A game whose row could not be written and the next game are two rows, never one merged row.
TEST_F(EngineTest, UnwritableLogThenNewGameGivesTwoRowsWithTheirOwnCounts) {
  fs::create_directories(csv());  // a directory where the file should be: it cannot be written
  start();
  int wrong_total = 0;
  while (game->state != GameState::GameComplete) {
    const bool some_wrong = game->level_manager->current_level() % 5 == 0;
    play_level(some_wrong ? std::initializer_list<int>{3} : std::initializer_list<int>{});
    wrong_total += some_wrong ? 1 : 0;
    if (game->state == GameState::LevelComplete) {
      key(SDLK_RETURN);
      frame(*game);
    }
  }
  EXPECT_FALSE(game->session_active);
  ASSERT_TRUE(game->session_log_error.has_value());
  EXPECT_EQ(game->session_logger->writer().pending().size(), 1u);

  fs::remove(csv());  // writable again
  key(SDLK_SPACE);    // to the menu
  frame(*game);
  start();  // a new game opens a new session
  EXPECT_TRUE(game->session_active);
  const int n = static_cast<int>(game->option_rects.size());
  answer_with_space(*game, (correct_index(*game) + 1) % n);
  key(SDLK_ESCAPE);
  frame(*game);

  EXPECT_TRUE(game->session_logger->writer().pending().empty());
  EXPECT_FALSE(game->session_log_error.has_value());
  const auto r = rows();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(
      (std::vector<std::string>{r[1][1], r[1][7], r[1][8], r[1][11]}),
      (std::vector<std::string>{"completed", std::to_string(120 - wrong_total),
                                std::to_string(wrong_total), std::to_string(120 - wrong_total)}));
  EXPECT_EQ((std::vector<std::string>{r[2][1], r[2][7], r[2][8], r[2][11]}),
            (std::vector<std::string>{"stopped", "0", "1", "0"}));
}
