// The rule-switching trial generator and keeper of level progress.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/content.h"

namespace dual_task {

struct Item {
  std::string color;
  std::string shape;
  std::string size;
};

struct SwitchTrial : Trial {
  Item item;
  std::string rule;
  std::string answer;
};

class LevelManager : public LevelManagerBase {
 public:
  // The game seeds from the system; tests inject a seeded engine.
  LevelManager();
  explicit LevelManager(std::mt19937 rng);

  void start_level(int level_index) override;
  const Trial& get_current_trial() const override;
  bool check_answer(int option_index) override;
  bool next_trial() override;
  bool is_last_level() const override;
  void next_level() override { ++current_level_; }
  LevelInfo get_level_info() const override;
  int current_level() const override { return current_level_; }
  // Correct answers in the current level.
  int score() const { return score_; }
  int get_total_levels() const;

  const std::vector<SwitchTrial>& trials() const { return trials_; }
  int current_trial_index() const { return current_trial_index_; }

  // The rule of each question of a level, drawn before any question is generated.
  std::vector<std::string> plan_rules(int level_index);
  SwitchTrial generate_trial(const std::string& rule);

 private:
  template <typename T>
  const T& choice(const std::vector<T>& values);

  std::mt19937 rng_;
  int current_level_ = 0;
  int current_trial_index_ = 0;
  int score_ = 0;
  std::vector<SwitchTrial> trials_;
  int current_ = -1;  // index of current_trial in trials_, -1 when absent
};

}  // namespace dual_task
