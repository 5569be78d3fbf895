// The check-up's per-trial record: one CSV row for every answered question, beside its session
// file, written through the session logger's writer (the same locking, syncing and handling of a
// failed write as the first game's record).
#pragma once

#include <filesystem>
#include <string>

#include "shared_session_logger.h"
#include "shared_trial_records.h"
#include "engine/choice_engine.h"
#include "checkup/levels.h"
#include "checkup/record_schema.h"

namespace checkup {

extern const std::string TRIAL_HEADER;

struct TrialRecordRow {
  std::string session_started_at;
  int trial_index = 0;
  int block = 0;  // from 1, practice blocks included
  Question question;
  std::string chosen_side;  // empty when the choice named no option
  bool correct = false;
  long long rt_ms = 0;
  std::string input;
  bool focus_lost = false;
  std::string platform;
  std::string session_id;
};

// One CR LF-terminated CSV line in the order of TRIAL_COLUMNS.
std::string trial_csv_row(const TrialRecordRow& row);

class TrialRecorder {
 public:
  explicit TrialRecorder(SessionLogger& log) : log_(log) {}
  std::filesystem::path file_path() const;
  // Appends the row of the question just answered through the logger (its record queue in the
  // game); nothing without an open session. Without a sink on the logger, throws SessionLogError
  // when the row has to wait (it is tried again before later rows).
  void record(const CheckupLevels& levels, const dual_task::AnswerFacts& facts);

 private:
  SessionLogger& log_;
  dual_task::TrialNumbering numbering_;
};

}  // namespace checkup
