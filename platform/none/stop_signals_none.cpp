// Platforms without hang-up signals (Windows, the browser): nothing to watch.
#include "platform/stop_requests.h"

namespace dual_task {

void watch_hangup() {}

}  // namespace dual_task
