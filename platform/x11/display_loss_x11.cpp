// A lost X display. Xlib reports it to a process-wide handler and ends the process when that
// handler returns, so the open session is saved inside the handler (a plain function call on the
// game's thread, not a signal handler) and the program ends there with status 0. Other X errors
// would end it through Xlib's default handler with status 1 and no record; they close it through
// the frame loop instead.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "platform/stop_requests.h"

namespace dual_task {

namespace {

std::function<void()>& saver() {
  static std::function<void()> save;
  return save;
}

int on_io_error(Display*) {
  static bool saving = false;
  if (!saving && saver()) {
    saving = true;  // a second loss from inside the save must not save twice
    try {
      saver()();
    } catch (...) {
    }
  }
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(0);
}

int on_error(Display*, XErrorEvent*) {
  request_stop();
  return 0;
}

}  // namespace

void watch_display_loss(std::function<void()> save) {
  saver() = std::move(save);
  XSetIOErrorHandler(on_io_error);
  XSetErrorHandler(on_error);
}

}  // namespace dual_task
