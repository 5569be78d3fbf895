// Hang-up on POSIX systems: SIGHUP only raises a flag that the frame loop reads, since no file
// work may happen inside a signal handler.
#include <signal.h>

#include "platform/stop_requests.h"

namespace dual_task {

namespace {

void on_hangup(int) {
  request_stop();
}

}  // namespace

void watch_hangup() {
  struct sigaction action {};
  action.sa_handler = on_hangup;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace dual_task
