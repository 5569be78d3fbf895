// The check-up as the browser entry runs it: how it is made and ended, and what the page takes
// from it.
#pragma once

#include "page_bridge/page_commands.h"

namespace checkup {

// The page's settings for the check-up: its screen, its record files, its guide, its words and
// its answers by side.
dual_task::page_calls::PageSettings page_settings();
dual_task::page_calls::WebGame web_game();

}  // namespace checkup
