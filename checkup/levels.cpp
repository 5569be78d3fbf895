/*
 * Turns a plan of questions into the trials and levels that the engine plays. The constructor
 * makes the plan and converts each question once, so the plan's questions and trials_ share one
 * index. A block's first index plus question_ finds both the question being asked and its trial.
 * start_level sets that position and clears the score, check_answer counts right answers, and
 * next_trial moves on within the block.
 */
#include "checkup/levels.h"

#include <stdexcept>

#include "checkup/language.h"
#include "checkup/pictures.h"

namespace checkup {

namespace {
std::mt19937 seeded_from_system() {
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device()};
  return std::mt19937(seed);
}
}  // namespace

CheckupLevels::CheckupLevels() : CheckupLevels(seeded_from_system()) {}

CheckupLevels::CheckupLevels(std::mt19937 random, const Design& design)
    : plan_(make_checkup_plan(random, design)) {
  for (const Question& q : plan_.questions) trials_.push_back(trial_for(q));
}

dual_task::Trial CheckupLevels::trial_for(const Question& q) {
  dual_task::Trial t;
  // The words stand in for the picture where it cannot be drawn, and name it for a reader.
  t.prompt = std::string(rule_word(q.rule)) + ": " + accessible_name(q.object);
  t.options = {accessible_name(q.options[0]), accessible_name(q.options[1])};
  t.correct_index = q.correct == Side::Left ? 0 : 1;
  t.image = picture_key(q.object);
  t.option_images = {picture_key(q.options[0]), picture_key(q.options[1])};
  t.cue = rule_word(q.rule);
  t.cue_image = cue_sign_key(q.rule);
  if (!q.scored) {
    // Practice says why an answer is right, and gives the time to read it.
    t.correct_feedback = practice_feedback(q.rule, true);
    t.wrong_feedback = practice_feedback(q.rule, false);
    t.feedback_frames = PRACTICE_FEEDBACK_FRAMES;
  }
  return t;
}

// next_level raises level_ without a check, so the bound is tested here on each use; a negative
// level would become a huge index and throw too.
const Block& CheckupLevels::block() const {
  const auto at = static_cast<std::size_t>(level_);
  if (at >= plan_.blocks.size()) throw std::out_of_range("no such check-up block");
  return plan_.blocks[at];
}

// The index is checked before anything is assigned, so a refused level leaves the position and
// score as they were.
void CheckupLevels::start_level(int level_index) {
  if (level_index < 0 || level_index >= static_cast<int>(plan_.blocks.size())) {
    throw std::out_of_range("no such check-up block");
  }
  level_ = level_index;
  question_ = 0;
  score_ = 0;
}

std::size_t CheckupLevels::current_question_index() const {
  return block().first + static_cast<std::size_t>(question_);
}

const Question& CheckupLevels::current_question() const {
  return plan_.questions[current_question_index()];
}

const dual_task::Trial& CheckupLevels::get_current_trial() const {
  return trials_[current_question_index()];
}

// Each right call adds a point, so call it once per question and before next_trial, which changes
// the trial compared.
bool CheckupLevels::check_answer(int option_index) {
  const bool right = option_index == get_current_trial().correct_index;
  if (right) ++score_;
  return right;
}

bool CheckupLevels::next_trial() {
  // In a block of 12, question_ stops at 11, so the current trial stays valid after false is
  // returned.
  if (question_ + 1 >= static_cast<int>(block().count)) return false;
  ++question_;
  return true;
}

bool CheckupLevels::is_last_level() const {
  return level_ + 1 >= static_cast<int>(plan_.blocks.size());
}

dual_task::LevelInfo CheckupLevels::get_level_info() const {
  return {level_ + 1, question_ + 1, static_cast<int>(block().count), score_};
}

std::vector<dual_task::StudyScreen> CheckupLevels::study_screens() const {
  // The level_ > 0 test must come before the lookup of the block before, which would otherwise use
  // index -1.
  const bool first_scored = !block().practice && level_ > 0 &&
                            plan_.blocks[static_cast<std::size_t>(level_ - 1)].practice;
  return block_screens(block(), first_scored);
}

}  // namespace checkup
