// The check-up as a game of the family: its settings, texts and levels on the choice engine, and
// its trial record beside the session file.
#pragma once

#include <optional>
#include <string>

#include "engine/choice_engine.h"
#include "checkup/levels.h"
#include "checkup/trial_record.h"

namespace checkup {

// 0.5 s of brief feedback and 0.3 s of an empty board at 60 frames a second, then the next
// question: the same calm interval after every answer.
inline constexpr int CHECKUP_FPS = 60;
inline constexpr int CHECKUP_FEEDBACK_FRAMES = 30;
inline constexpr int CHECKUP_BLANK_FRAMES = 18;

dual_task::GameSettings checkup_settings();

class CheckupGame : public dual_task::ChoiceGame {
 public:
  // Plays a check-up drawn from the system unless `options` gives other content.
  explicit CheckupGame(dual_task::EngineOptions options = {});

  // The content as the check-up's levels, which the trial record reads; null for other content.
  CheckupLevels* const levels;
  TrialRecorder trial_recorder;

 protected:
  void _on_trial_answered(const dual_task::AnswerFacts& facts) override;
};

}  // namespace checkup
