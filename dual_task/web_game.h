// This game as the browser entry runs it: how it is made and ended, and what the page takes
// from it.
#pragma once

#include "page_bridge/page_commands.h"

namespace dual_task {

// The page's settings for this game, with the logical screen as it stands now.
page_calls::PageSettings page_settings();
page_calls::WebGame web_game();

}  // namespace dual_task
