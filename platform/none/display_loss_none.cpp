// Platforms whose windowing system reports a lost display through SDL's own events, or has none
// to lose (Windows, macOS, the browser): nothing to watch.
#include "platform/stop_requests.h"

namespace dual_task {

void watch_display_loss(std::function<void()> save) {
  (void)save;
}

}  // namespace dual_task
