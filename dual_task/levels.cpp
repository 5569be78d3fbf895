#include "dual_task/levels.h"

#include <algorithm>

#include "dual_task/constants.h"
#include "dual_task/language.h"
#include "ui_kit/family_texts.h"

namespace dual_task {

namespace {
const Trial& empty_trial() {
  static const Trial trial;
  return trial;
}
}  // namespace

LevelManager::LevelManager() : rng_(std::random_device{}()) {}

LevelManager::LevelManager(std::mt19937 rng) : rng_(rng) {}

template <typename T>
const T& LevelManager::choice(const std::vector<T>& values) {
  std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
  return values[pick(rng_)];
}

std::vector<std::string> LevelManager::plan_rules(int level_index) {
  const LevelConfig config = get_level_config(level_index);
  std::vector<std::string> rules;
  std::string current = choice(config.rules);
  for (int i = 0; i < TRIALS_PER_LEVEL; ++i) {
    if (i > 0 && i % config.switch_every == 0) {
      std::vector<std::string> others;
      for (const auto& r : config.rules) {
        if (r != current) others.push_back(r);
      }
      current = choice(others);
    }
    rules.push_back(current);
  }
  return rules;
}

SwitchTrial LevelManager::generate_trial(const std::string& rule) {
  SwitchTrial trial;
  trial.item.color = choice(COLOR_NAMES);
  trial.item.shape = choice(SHAPE_NAMES);
  trial.item.size = choice(SIZE_NAMES);
  trial.rule = rule;
  trial.answer = rule == "color"   ? trial.item.color
                 : rule == "shape" ? trial.item.shape
                                   : trial.item.size;
  std::vector<std::string> others;
  for (const auto& value : pool_for(rule)) {
    if (value != trial.answer) others.push_back(value);
  }
  const std::size_t wrong = std::min<std::size_t>(3, others.size());
  std::shuffle(others.begin(), others.end(), rng_);
  trial.options.assign(others.begin(), others.begin() + static_cast<long>(wrong));
  trial.options.push_back(trial.answer);
  std::shuffle(trial.options.begin(), trial.options.end(), rng_);
  trial.correct_index = static_cast<int>(
      std::find(trial.options.begin(), trial.options.end(), trial.answer) - trial.options.begin());
  trial.prompt = fill_text(
      QUESTION_PROMPT,
      {trial.item.size + " " + trial.item.color + " " + trial.item.shape, rule_word(rule)});
  return trial;
}

void LevelManager::start_level(int level_index) {
  current_level_ = level_index;
  current_trial_index_ = 0;
  score_ = 0;
  const std::vector<std::string> rules = plan_rules(level_index);
  trials_.clear();
  for (const auto& rule : rules) trials_.push_back(generate_trial(rule));
  current_ = trials_.empty() ? -1 : 0;
}

const Trial& LevelManager::get_current_trial() const {
  return current_ < 0 ? empty_trial() : trials_[static_cast<std::size_t>(current_)];
}

bool LevelManager::check_answer(int option_index) {
  if (current_ < 0) return false;
  const bool correct = option_index == trials_[static_cast<std::size_t>(current_)].correct_index;
  if (correct) ++score_;
  return correct;
}

bool LevelManager::next_trial() {
  ++current_trial_index_;
  if (current_trial_index_ < static_cast<int>(trials_.size())) {
    current_ = current_trial_index_;
    return true;
  }
  return false;
}

bool LevelManager::is_last_level() const {
  return current_level_ >= TOTAL_LEVELS - 1;
}

int LevelManager::get_total_levels() const {
  return TOTAL_LEVELS;
}

LevelInfo LevelManager::get_level_info() const {
  return {current_level_ + 1, current_trial_index_ + 1, static_cast<int>(trials_.size()), score_};
}

}  // namespace dual_task
