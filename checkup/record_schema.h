// The check-up's record files: its game key, the trial file's name and columns, and the words
// its fields are written with. Plain C++, for the game that writes them and whatever reads them.
#pragma once

#include <cstddef>
#include <iterator>

#include "checkup/trial_plan.h"

namespace checkup {

inline constexpr const char* GAME_KEY = "velmora_41_rule_checkup";
inline constexpr const char* TRIALS_FILE_NAME = "velmora_41_rule_checkup_trials.csv";

inline constexpr const char* TRIAL_COLUMNS[] = {"session_started_at",
                                                "trial_index",
                                                "block",
                                                "block_kind",
                                                "rule",
                                                "transition",
                                                "first_of_block",
                                                "scored",
                                                "object_color",
                                                "object_shape",
                                                "left_option",
                                                "right_option",
                                                "correct_side",
                                                "chosen_side",
                                                "correct",
                                                "rt_ms",
                                                "input",
                                                "focus_lost",
                                                "platform",
                                                "session_id"};
inline constexpr std::size_t TRIAL_COLUMN_COUNT = std::size(TRIAL_COLUMNS);

// The columns by name, in the order above: the writer puts each field by these.
struct TrialColumn {
  enum : std::size_t {
    SessionStartedAt,
    TrialIndex,
    Block,
    BlockKind,
    Rule,
    Transition,
    FirstOfBlock,
    Scored,
    ObjectColor,
    ObjectShape,
    LeftOption,
    RightOption,
    CorrectSide,
    ChosenSide,
    Correct,
    RtMs,
    Input,
    FocusLost,
    Platform,
    SessionId,
    Count
  };
};
static_assert(TrialColumn::Count == TRIAL_COLUMN_COUNT);

// Field words: "single"/"mixed", "color"/"shape" (the first game's rule keys),
// "first"/"repeat"/"switch", "left"/"right".
inline const char* block_kind_word(BlockKind k) {
  return k == BlockKind::Single ? "single" : "mixed";
}
inline const char* rule_key(Rule r) {
  return r == Rule::Colour ? "color" : "shape";
}
inline const char* transition_word(Transition t) {
  return t == Transition::First ? "first" : t == Transition::Repeat ? "repeat" : "switch";
}
inline const char* side_word(Side s) {
  return s == Side::Left ? "left" : "right";
}

}  // namespace checkup
