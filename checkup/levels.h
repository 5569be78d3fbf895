// The check-up as the engine's levels: one level a block of the plan, its questions as picture
// trials with a cue, and study screens before each block.
#pragma once

#include <random>
#include <vector>

#include "engine/content.h"
#include "checkup/trial_plan.h"

namespace checkup {

// 1.5 s at 60 frames a second: a practice answer's feedback explains, so it stays longer.
inline constexpr int PRACTICE_FEEDBACK_FRAMES = 90;

class CheckupLevels : public dual_task::LevelManagerBase {
 public:
  // The game draws its plan from the system's random source; tests give a seeded engine.
  CheckupLevels();
  explicit CheckupLevels(std::mt19937 random, const Design& design = CHECKUP_DESIGN);

  void start_level(int level_index) override;
  const dual_task::Trial& get_current_trial() const override;
  bool check_answer(int option_index) override;
  bool next_trial() override;
  bool is_last_level() const override;
  void next_level() override { ++level_; }
  dual_task::LevelInfo get_level_info() const override;
  int current_level() const override { return level_; }
  std::vector<dual_task::StudyScreen> study_screens() const override;

  const CheckupPlan& plan() const { return plan_; }
  // The plan's question being asked now.
  const Question& current_question() const;
  std::size_t current_question_index() const;

  // The engine's trial for a question of the plan.
  static dual_task::Trial trial_for(const Question& q);

 private:
  const Block& block() const;
  CheckupPlan plan_;
  std::vector<dual_task::Trial> trials_;  // one per question of the plan
  int level_ = 0;
  int question_ = 0;  // within the level's block
  int score_ = 0;
};

}  // namespace checkup
