// Ways of being told to stop that SDL does not turn into its quit event. Per platform:
// stop_signals_posix.cpp and display_loss_x11.cpp where they exist, *_none.cpp elsewhere. Free
// of SDL and of the drawing types, so that a file may include it beside Xlib.
#pragma once

#include <functional>

namespace dual_task {

// Catches a hang-up (SIGHUP: a closed terminal, an ended SSH session, a logout). The handler only
// calls request_stop().
void watch_hangup();
// Calls `save` when the program's connection to the display is lost for good (the X server went
// away, or the connection was killed from outside), then ends the process with status 0: the
// windowing library cannot return to the frame loop then. Any other display error, which would
// otherwise end the program on the spot, calls request_stop(). `save` is never called from a
// signal handler.
void watch_display_loss(std::function<void()> save);
// Notes that the program is to close; safe inside a signal handler. The desktop frame loop asks
// stop_requested() each frame and closes as for a close request.
void request_stop();
bool stop_requested();

}  // namespace dual_task
