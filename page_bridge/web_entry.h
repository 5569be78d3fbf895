// The browser entry: builds the game it is given, installs the overlay and runs one frame per
// browser frame. Defined in the browser build only.
#pragma once

#include "page_bridge/page_commands.h"

namespace dual_task {

void run_web(page_calls::WebGame game);

}  // namespace dual_task
