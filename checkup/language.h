// Every text the check-up's screens show, as the catalogue the engine and the renderer take.
#pragma once

#include <string>
#include <vector>

#include "engine/content.h"
#include "ui_kit/text_catalogue.h"
#include "checkup/trial_plan.h"

namespace checkup {

extern const std::string CHECKUP_TITLE;
extern const std::string CHECKUP_SUBTITLE;
// The page's words before the program runs (scripts/build_web.sh writes them in): its
// description, the start screen's two lines on the check-up and its keys, and the button back to
// the first game's page (also in the page settings' texts, "page_link").
extern const std::string PAGE_DESCRIPTION;
extern const std::string PAGE_ABOUT;
extern const std::string PAGE_KEYS;
extern const std::string PAGE_LINK;

const dual_task::TextCatalogue& checkup_texts();

// A practice answer's feedback, which says what the rule looks at.
std::string practice_feedback(Rule rule, bool correct);

// The study screens shown before a block: the instructions before each practice, a word on the
// rule before each scored block (the first also says that counting begins), and the rest before
// the block that follows it.
std::vector<dual_task::StudyScreen> block_screens(const Block& block, bool first_scored);

}  // namespace checkup
