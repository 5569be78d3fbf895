// The files a whole game writes, read back by the report.
#include <gtest/gtest.h>

#include "dual_task/constants.h"
#include "dual_task/report/progress_report.h"
#include "test_support.h"

namespace {

// The files a whole game writes, read back by the report: every row is understood and joined.
TEST(ReportFromTheGame, EveryRowOfAPlayedGameIsUsed) {
  using namespace test_support;
  TempDir dir;
  dual_task::set_screen_size(1440, 900);
  auto game = make_game(dir.path());
  drain();
  key(SDLK_SPACE);
  frame(*game);
  int answered = 0;
  while (game->state() != dual_task::GameState::GameComplete) {
    ASSERT_EQ(game->state(), dual_task::GameState::Playing);
    const auto n = static_cast<int>(game->level_manager()->get_current_trial().options.size());
    const bool right = answered % 5 != 2;
    answer_with_space(*game, right ? correct_index(*game) : (correct_index(*game) + 1) % n);
    ++answered;
    if (game->state() == dual_task::GameState::LevelComplete) {
      key(SDLK_RETURN);
      frame(*game);
    }
  }
  game->wait_for_records();  // the rows are written on a thread of their own
  const dual_task::ReportData data = dual_task::load_report_data(dir.path());
  EXPECT_EQ(data.malformed_rows, 0);
  EXPECT_EQ(data.trial_rows, 120);
  ASSERT_EQ(data.sessions.size(), 1u);
  const dual_task::SessionSummary& s = data.sessions[0];
  EXPECT_TRUE(s.has_session_row);
  EXPECT_EQ(s.status, "completed");
  EXPECT_EQ(s.trial_rows, 120);
  EXPECT_EQ(s.correct, 96);
  EXPECT_EQ(s.wrong, 24);
  EXPECT_EQ(s.rule_trials[0] + s.rule_trials[1] + s.rule_trials[2], 120);
  EXPECT_GT(s.rule_trials[2], 0) << "size questions from level 15 on";
  // The report the game rewrote after the finish holds every row.
  game->wait_for_report();
  EXPECT_EQ(read_file(dir.path() / dual_task::REPORT_FILE_NAME),
            dual_task::render_progress_report(data));
}

}  // namespace
