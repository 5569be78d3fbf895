// The record files' schema in one place, for the game that writes them and the report that reads
// them: the game key, the file names, the trial file's columns and the rules with their words.
// Plain C++ without SDL, so the report program and the browser build share it as it is. The
// session file's columns belong to the family's logger (SessionLogger::COLUMNS), which also
// makes header lines of such lists (SessionLogger::csv_header).
#pragma once

#include <cstddef>
#include <iterator>

#include "dual_task/language.h"

namespace dual_task {

inline constexpr const char* GAME_KEY = "velmora_40_dual_task_switching";
inline constexpr const char* SESSIONS_FILE_NAME = "velmora_40_dual_task_switching_sessions.csv";
inline constexpr const char* TRIALS_FILE_NAME = "velmora_40_dual_task_switching_trials.csv";
inline constexpr const char* REPORT_FILE_NAME = "velmora_40_dual_task_switching_report.html";

// The trial file's columns. Files begun before `session_id` was added keep the header of the
// first 20 for good, and get rows of all 21 below it.
inline constexpr const char* TRIAL_COLUMNS[] = {"session_started_at",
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
                                                "session_id"};
inline constexpr std::size_t TRIAL_COLUMN_COUNT = std::size(TRIAL_COLUMNS);
inline constexpr std::size_t TRIAL_COLUMN_COUNT_WITHOUT_ID = TRIAL_COLUMN_COUNT - 1;

// The trial file's columns by name, in the order of TRIAL_COLUMNS: the writer puts each field
// and the report reads it by these, never by a bare position.
struct TrialColumn {
  enum : std::size_t {
    SessionStartedAt,
    TrialIndex,
    Level,
    Trial,
    Schedule,
    Rule,
    PreviousRule,
    Transition,
    RunPosition,
    Size,
    Color,
    Shape,
    Options,
    CorrectOption,
    ChosenOption,
    Correct,
    RtMs,
    Input,
    FocusLost,
    Platform,
    SessionId,
    Count
  };
};
static_assert(TrialColumn::Count == TRIAL_COLUMN_COUNT &&
              TrialColumn::SessionId == TRIAL_COLUMN_COUNT_WITHOUT_ID);

// The session file's columns by name, in the order of SessionLogger::COLUMNS.
struct SessionColumn {
  enum : std::size_t {
    Game,
    Status,
    StartedAt,
    EndedAt,
    DurationSeconds,
    Language,
    LevelsCleared,
    CorrectActions,
    WrongActions,
    HintsUsed,
    Restarts,
    Score,
    Count
  };
};

// What a question asks about, as the trial file writes it, and the word the game shows for it;
// in the order of the report's Rule.
struct RuleName {
  const char* key;
  const char* word;
};
inline constexpr RuleName RULES[] = {
    {"color", RULE_WORDS[0]}, {"shape", RULE_WORDS[1]}, {"size", RULE_WORDS[2]}};

}  // namespace dual_task
