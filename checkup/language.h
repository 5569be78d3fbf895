// Every text the check-up's screens show, as the catalogue the engine and the renderer take.
#pragma once

#include <string>
#include <vector>

#include "engine/content.h"
#include "ui_kit/text_catalogue.h"
#include "trial_plan.h"

namespace checkup {

extern const std::string CHECKUP_TITLE;

const dual_task::TextCatalogue& checkup_texts();

// A practice answer's feedback, which says what the rule looks at.
std::string practice_feedback(Rule rule, bool correct);

// The study screens shown before a block: the instructions before each practice, a word on the
// rule before each scored block (the first also says that counting begins), and the rest before
// the block that follows it.
std::vector<dual_task::StudyScreen> block_screens(const Block& block, bool first_scored);

}  // namespace checkup
