// The per-trial record: one CSV row for every answered question, beside the session file, so
// that the cost of a rule change can be measured and followed over weeks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shared_session_logger.h"
#include "shared_trial_records.h"
#include "engine/choice_engine.h"
#include "dual_task/levels.h"
#include "dual_task/record_schema.h"

namespace dual_task {

extern const std::string TRIAL_HEADER;

// The rule schedule of a level (numbered from 0), in the words of SCHEDULE_WORDS.
std::string schedule_name(int level_index);

// Where a question stands among the rules of its level.
struct RuleStep {
  std::string previous_rule;  // empty on a level's first question
  std::string transition;     // "first", "repeat" or "switch"
  int run_position = 1;       // 1, 2, ... within a run of the same rule
};
RuleStep rule_step(const std::vector<std::string>& level_rules, int index);

struct TrialRecordRow {
  std::string session_started_at;
  int trial_index = 0;
  int level = 0;
  int trial = 0;
  std::string schedule, rule;
  RuleStep step;
  std::string size, color, shape;
  std::vector<std::string> options;
  std::string correct_option, chosen_option;
  bool correct = false;
  long long rt_ms = 0;
  std::string input;
  bool focus_lost = false;
  std::string platform;
  std::string session_id;
};

// One CR LF-terminated CSV line.
std::string trial_csv_row(const TrialRecordRow& row);

// Numbers the answered questions of each session and appends their rows through the session
// logger (its record queue in the game), so the file gets the same locking, syncing and fault
// handling, and the rows of a session stay in order before its session row.
class TrialRecorder {
 public:
  explicit TrialRecorder(SessionLogger& log) : log_(log) {}
  std::filesystem::path file_path() const;
  // Appends the row of the question just answered. Nothing happens without an open session.
  // Without a sink on the logger, throws SessionLogError when the row has to wait (it is tried
  // again before later rows).
  void record(const LevelManager& levels, const AnswerFacts& facts);

 private:
  SessionLogger& log_;
  TrialNumbering numbering_;
};

}  // namespace dual_task
