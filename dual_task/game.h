// This game's place in the family: its caption, session name and option columns, and the
// per-trial record it keeps beside the session file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "choice_engine.h"
#include "record_schema.h"
#include "trial_record.h"

namespace dual_task {

class Game : public ChoiceGame {
 public:
  static GameIdentity settings() { return {"키르담", GAME_KEY, 2}; }
  explicit Game(EngineOptions options = {});

  TrialRecorder trial_recorder;
  // Why the progress report could not be rewritten after the last finished session.
  std::optional<std::string> report_error;

 protected:
  void _on_trial_answered(const AnswerFacts& facts) override;
  void _on_session_finished() override;
};

}  // namespace dual_task
