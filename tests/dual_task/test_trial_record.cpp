// The per-trial record: rule transitions, a whole game's rows against its session row, and
// response times from event timestamps.
#include <map>
#include <set>

#include "dual_task/entry.h"
#include "local_time.h"
#include "test_support.h"
#include "dual_task/trial_record.h"

using namespace dual_task;
using namespace test_support;

namespace {

const char* const TRIALS_NAME = "velmora_40_dual_task_switching_trials.csv";
using Row = std::vector<std::string>;

TEST(TrialRecord, RuleTransitionsAcrossSchedulesAndRuns) {
  struct Case {
    const char* name;
    std::vector<std::string> rules;
    std::vector<std::string> transitions;
    std::vector<int> runs;
    std::vector<std::string> previous;
  };
  const Case cases[] = {
      {"blocks of three",
       {"color", "color", "color", "shape", "shape", "shape"},
       {"first", "repeat", "repeat", "switch", "repeat", "repeat"},
       {1, 2, 3, 1, 2, 3},
       {"", "color", "color", "color", "shape", "shape"}},
      {"alternating",
       {"shape", "color", "shape", "color", "shape", "color"},
       {"first", "switch", "switch", "switch", "switch", "switch"},
       {1, 1, 1, 1, 1, 1},
       {"", "shape", "color", "shape", "color", "shape"}},
      {"three rules",
       {"size", "color", "shape", "size", "shape", "color"},
       {"first", "switch", "switch", "switch", "switch", "switch"},
       {1, 1, 1, 1, 1, 1},
       {"", "size", "color", "shape", "size", "shape"}},
      {"runs of uneven length",
       {"color", "color", "shape", "color", "color", "color"},
       {"first", "repeat", "switch", "switch", "repeat", "repeat"},
       {1, 2, 1, 1, 2, 3},
       {"", "color", "color", "shape", "color", "color"}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 6; ++i) {
      const RuleStep step = rule_step(c.rules, i);
      EXPECT_EQ(step.transition, c.transitions[i]) << c.name << " question " << i + 1;
      EXPECT_EQ(step.run_position, c.runs[i]) << c.name << " question " << i + 1;
      EXPECT_EQ(step.previous_rule, c.previous[i]) << c.name << " question " << i + 1;
    }
  }
  // Level boundaries of the schedules (0-based level indices).
  const std::map<int, std::string> schedules{{0, "blocks_of_3"}, {6, "blocks_of_3"},
                                             {7, "alternating"}, {13, "alternating"},
                                             {14, "random_3"},   {19, "random_3"}};
  for (const auto& [level, name] : schedules) EXPECT_EQ(schedule_name(level), name) << level;
}

class TrialRecordGame : public ::testing::Test {
 protected:
  void SetUp() override {
    set_screen_size(1440, 900);
    game = make_game(dir.path());
    drain();
  }
  // Answers the shown question through a real input event of the given kind.
  void answer(int option, const std::string& kind) {
    game->focus_option(option);
    const Rect r = game->option_rects()[static_cast<std::size_t>(option)];
    if (kind == "key") {
      key(SDLK_SPACE);
    } else if (kind == "mouse") {
      click(r.centerx(), r.centery());
    } else {
      finger(static_cast<float>(r.centerx()) / 1440.0f, static_cast<float>(r.centery()) / 900.0f);
    }
    frame(*game);
    ASSERT_EQ(game->state(), GameState::Feedback);
    while (game->state() == GameState::Feedback) tick(*game);
    if (game->state() == GameState::Playing) frame(*game);  // the next question is shown
  }
  TempDir dir;
  std::unique_ptr<Game> game;
};

TEST_F(TrialRecordGame, WholeGameGivesOneRowPerAnswerMatchingTheSessionRow) {
  key(SDLK_SPACE);
  frame(*game);
  const char* kinds[] = {"key", "mouse", "touch"};
  std::vector<bool> answered_right;
  while (game->state() != GameState::GameComplete) {
    ASSERT_EQ(game->state(), GameState::Playing);
    const auto n = static_cast<int>(game->option_rects().size());
    const bool right = answered_right.size() % 7 != 3;
    const int option = right ? correct_index(*game) : (correct_index(*game) + 1) % n;
    answer(option, kinds[answered_right.size() % 3]);
    answered_right.push_back(right);
    if (game->state() == GameState::LevelComplete) {
      key(SDLK_RETURN);
      frame(*game);
    }
  }
  const auto sessions = read_records(*game, dir.path() / CSV_NAME);
  ASSERT_EQ(sessions.size(), 2u);
  const auto rows = read_records(*game, dir.path() / TRIALS_NAME);
  ASSERT_EQ(rows.size(), 121u);
  EXPECT_EQ(rows[0], (Row{"session_started_at",
                          "trial_index",
                          "level",
                          "trial",
                          "schedule",
                          "rule",
                          "previous_rule",
                          "transition",
                          "run_position",
                          "size",
                          "color",
                          "shape",
                          "options",
                          "correct_option",
                          "chosen_option",
                          "correct",
                          "rt_ms",
                          "input",
                          "focus_lost",
                          "platform",
                          "session_id"}));
  int right = 0, wrong = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE("trial row " + std::to_string(i));
    ASSERT_EQ(r.size(), 21u);
    EXPECT_EQ(r[0], sessions[1][2]);  // the join key
    EXPECT_EQ(r[20], rows[1][20]) << "one key for the whole session";
    EXPECT_EQ(r[1], std::to_string(i));
    const int level = static_cast<int>((i - 1) / 6) + 1, trial = static_cast<int>((i - 1) % 6) + 1;
    EXPECT_EQ(r[2], std::to_string(level));
    EXPECT_EQ(r[3], std::to_string(trial));
    EXPECT_EQ(r[4], schedule_name(level - 1));
    EXPECT_EQ(r[7] == "first", trial == 1);
    EXPECT_EQ(r[6].empty(), trial == 1);
    EXPECT_EQ(r[5] == "size", r[13] == "큰" || r[13] == "작은");
    const std::string options = r[12];
    EXPECT_NE(options.find(r[13]), std::string::npos);
    EXPECT_NE(options.find(r[14]), std::string::npos);
    EXPECT_EQ(r[15], answered_right[i - 1] ? "1" : "0");
    EXPECT_EQ(r[13] == r[14], answered_right[i - 1]);
    EXPECT_EQ(r[17], kinds[(i - 1) % 3]);
    EXPECT_EQ(r[18], "0");
    EXPECT_EQ(r[19], "linux");
    (r[15] == "1" ? right : wrong) += 1;
  }
  EXPECT_EQ(std::to_string(right), sessions[1][7]);
  EXPECT_EQ(std::to_string(wrong), sessions[1][8]);
  EXPECT_EQ(rows[1][20].rfind(sessions[1][2] + ".", 0), 0u) << rows[1][20];

  // The finished session is in the rewritten report once its build is done.
  game->wait_for_report();
  const std::string report = read_file(dir.path() / "velmora_40_dual_task_switching_report.html");
  EXPECT_NE(report.find("<svg"), std::string::npos);
  EXPECT_FALSE(game->report_error.has_value());
}

TEST_F(TrialRecordGame, ResponseTimeRunsFromTheShownFrameToTheEventTimestamp) {
  auto press_at = [&](Uint32 timestamp) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    e.key.timestamp = timestamp;
    game->focus_option(correct_index(*game));
    game->handle_event(e);
    while (game->state() == GameState::Feedback) tick(*game);
  };
  auto window_event = [&](SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    game->handle_event(e);
  };

  key(SDLK_SPACE);
  frame(*game);
  ASSERT_TRUE(game->trial_shown_at_ms().has_value());
  press_at(*game->trial_shown_at_ms() + 1234);  // 1: 1234 ms

  // 2: answered before its first frame was shown.
  press_at(SDL_GetTicks());

  frame(*game);  // 3: the window loses focus and gets it back during the question
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  press_at(*game->trial_shown_at_ms() + 850);

  frame(*game);  // 4: a question after that one is not flagged
  press_at(*game->trial_shown_at_ms() + 10001);

  window_event(SDL_WINDOWEVENT_HIDDEN);  // 5: prepared while the window is hidden
  frame(*game);
  press_at(*game->trial_shown_at_ms() + 400);

  const auto rows = read_records(*game, dir.path() / TRIALS_NAME);
  ASSERT_EQ(rows.size(), 6u);
  const std::vector<Row> expected{
      {"1234", "0"}, {"0", "0"}, {"850", "1"}, {"10001", "0"}, {"400", "1"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((Row{rows[i + 1][16], rows[i + 1][18]}), expected[i]) << "trial " << i + 1;
  }
}

// A present that stalls (a busy machine, a compositor catching up) must not eat into the
// answer's time: the question counts as shown from when its picture went to the display.
TEST(TrialRecordStall, PresentStalledForASecondDoesNotShortenTheTime) {
  set_screen_size(1440, 900);
  TempDir dir;
  bool stall = false;
  EngineOptions options;
  options.web = false;
  options.log_dir = dir.path();
  options.make_level_manager = [] { return std::make_unique<LevelManager>(std::mt19937(7)); };
  options.present = [&stall](SDL_Window* window, SDL_Surface* picture) {
    if (stall) SDL_Delay(1000);
    return present_window(window, picture, COLORS.BACKGROUND);
  };
  auto game = std::make_unique<Game>(std::move(options));
  drain();

  key(SDLK_SPACE);
  stall = true;
  const Uint32 before_frame = SDL_GetTicks();
  frame(*game);  // the first question's frame, handed over at once and shown a second later
  stall = false;
  ASSERT_TRUE(game->trial_shown_at_ms().has_value());
  EXPECT_LT(*game->trial_shown_at_ms(), before_frame + 500);

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_SPACE;
  e.key.timestamp = SDL_GetTicks();  // a press the moment the present returned
  game->focus_option(correct_index(*game));
  game->handle_event(e);
  while (game->state() == GameState::Feedback) tick(*game);

  const auto rows = read_records(*game, dir.path() / TRIALS_NAME);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_GE(std::stoll(rows[1][16]), 1000) << "the stall counts as time the question was shown";
}

// A key or a press stamped before its question was shown (held over from the feedback, or
// queued behind the frame) answers nothing; the first one after it is timed from the shown frame.
TEST_F(TrialRecordGame, InputStampedBeforeTheQuestionWasShownAnswersNothing) {
  key(SDLK_SPACE);
  frame(*game);
  ASSERT_TRUE(game->trial_shown_at_ms().has_value());
  const Uint32 shown = *game->trial_shown_at_ms();
  const Rect r = game->option_rects()[0];
  struct Case {
    Uint32 type;
    Uint32 before_ms;
  };
  for (const Case& c : {Case{SDL_KEYDOWN, 1}, Case{SDL_MOUSEBUTTONDOWN, 1}, Case{SDL_FINGERDOWN, 1},
                        Case{SDL_FINGERDOWN, 700}}) {
    SDL_Event e{};
    e.type = c.type;
    if (c.type == SDL_KEYDOWN) {
      e.key.keysym.sym = SDLK_SPACE;
    } else if (c.type == SDL_MOUSEBUTTONDOWN) {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = r.centerx();
      e.button.y = r.centery();
    } else {
      e.tfinger.touchId = 1;
      e.tfinger.x = static_cast<float>(r.centerx()) / 1440.0f;
      e.tfinger.y = static_cast<float>(r.centery()) / 900.0f;
    }
    e.common.timestamp = shown - c.before_ms;
    game->handle_event(e);
    EXPECT_EQ(game->state(), GameState::Playing) << c.type << " " << c.before_ms;
    EXPECT_EQ(game->total_trials(), 0) << c.type << " " << c.before_ms;
  }
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_SPACE;
  e.key.timestamp = shown + 1;
  game->handle_event(e);
  EXPECT_EQ(game->state(), GameState::Feedback);
  const auto rows = read_records(*game, dir.path() / TRIALS_NAME);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][16], "1");
}

// Games begun within one second (Space, Esc, Space) share their start time to the second, so
// each session's rows carry a key of their own, and each numbers its questions from 1.
TEST_F(TrialRecordGame, GamesStartedInOneSecondHaveTheirOwnKeys) {
  for (int game_number = 0; game_number < 3; ++game_number) {
    key(SDLK_SPACE);
    frame(*game);
    for (int i = 0; i <= game_number; ++i) answer(correct_index(*game), "key");
    key(SDLK_ESCAPE);
    frame(*game);
  }
  const auto rows = read_records(*game, dir.path() / TRIALS_NAME);
  ASSERT_EQ(rows.size(), 7u);
  const std::vector<int> game_of_row{0, 1, 1, 2, 2, 2};
  const std::vector<std::string> index_of_row{"1", "1", "2", "1", "2", "3"};
  std::vector<std::string> keys;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 21u);
    EXPECT_EQ(rows[i][1], index_of_row[i - 1]) << "row " << i;
    const auto g = static_cast<std::size_t>(game_of_row[i - 1]);
    if (keys.size() <= g) keys.push_back(rows[i][20]);
    EXPECT_EQ(rows[i][20], keys[g]) << "row " << i;
  }
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 3u);

  // The key: the local start to the millisecond with its offset from UTC, the session's
  // number, the process's tag.
  {
    test_support::ScopedTimeZone kst("KST-9");
    EXPECT_EQ(session_key(local_time(14, 3, 0, 900), "0000abcd", 12),
              "2024-03-05T14:03:00.900+09:00-12-0000abcd");
    EXPECT_EQ(session_key(local_time(23, 59, 59, 5), "0000abcd", 1),
              "2024-03-05T23:59:59.005+09:00-1-0000abcd");
  }
  {
    // Summer time ends at 02:00 on 2026-11-01: the hour from 01:00 comes twice.
    test_support::ScopedTimeZone new_york("EST5EDT,M3.2.0,M11.1.0");
    const auto edt = std::chrono::system_clock::from_time_t(1793512785);  // 05:59:45 UTC
    const auto est = std::chrono::system_clock::from_time_t(1793512802);  // 06:00:02 UTC
    EXPECT_EQ(session_key(edt, "0000abcd", 1), "2026-11-01T01:59:45.000-04:00-1-0000abcd");
    EXPECT_EQ(session_key(est, "0000abcd", 2), "2026-11-01T01:00:02.000-05:00-2-0000abcd");
  }
  EXPECT_EQ(process_tag().size(), 8u);
  EXPECT_EQ(process_tag().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(keys[0].substr(keys[0].size() - 8), process_tag());
}

// A trial file that cannot be written leaves play and the session row alone; its rows wait and
// land in order once the file can be written.
TEST_F(TrialRecordGame, UnwritableTrialFileNeverTouchesTheSessionRow) {
  fs::create_directories(dir.path() / TRIALS_NAME);
  key(SDLK_SPACE);
  frame(*game);
  answer(correct_index(*game), "key");
  answer(correct_index(*game), "key");
  EXPECT_EQ(game->state(), GameState::Playing);
  EXPECT_EQ(game->record_account().pending.size(), 2u);
  key(SDLK_ESCAPE);
  frame(*game);
  auto sessions = read_records(*game, dir.path() / CSV_NAME);
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[1][7], "2");

  fs::remove(dir.path() / TRIALS_NAME);
  game->settle_records();  // the writer is this thread's from here on
  EXPECT_TRUE(game->retry_waiting_records());
  const auto rows = read_records(*game, dir.path() / TRIALS_NAME);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ((Row{rows[1][1], rows[2][1]}), (Row{"1", "2"}));
}

// A trial file that is a symbolic link is never written through: the answers' rows wait, the
// file it points to stays as it was, and the run's end names the link and where it points. A
// session file whose header a spreadsheet changed still gets its row, and is named at the end,
// once however many rows went below it.
TEST_F(TrialRecordGame, ALinkedTrialFileAndAChangedHeaderAreNamedAtTheEnd) {
  const fs::path diary = dir.path() / "diary.txt", trials = dir.path() / TRIALS_NAME;
  const std::string diary_text = "a file of the user's";
  std::ofstream(diary, std::ios::binary) << diary_text;
  fs::create_symlink(diary, trials);
  const std::string changed = "Game" + SessionLogger::HEADER.substr(4);
  std::ofstream(dir.path() / CSV_NAME, std::ios::binary) << changed;
  for (int session = 0; session < 2; ++session) {
    key(SDLK_SPACE);
    frame(*game);
    answer(correct_index(*game), "key");
    key(SDLK_ESCAPE);
    frame(*game);
  }
  // As at the end of a run: the record queue's work done and its thread ended before the
  // writer's account is read.
  game->settle_records();
  EXPECT_EQ(read_file(diary), diary_text);
  EXPECT_TRUE(fs::is_symlink(trials));
  EXPECT_EQ(game->session_logger()->writer().pending().size(), 2u);
  const auto sessions = read_csv(dir.path() / CSV_NAME);
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[0][0], "Game");

  testing::internal::CaptureStderr();
  report_lost_record(*game);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(diary), diary_text);
  EXPECT_NE(err.find("(session record not saved): " + trials.u8string() + ": a symbolic link to '" +
                     diary.u8string() + "'"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("(2 rows)"), std::string::npos) << err;
  const std::string note =
      "(record file header not recognised): " + (dir.path() / CSV_NAME).u8string() +
      ": its first line is not the header this program writes (it differs "
      "only in letter case)";
  const std::size_t at = err.find(note);
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find("header not recognised", at + note.size()), std::string::npos)
      << "named more than once: " << err;
}

}  // namespace
