#include "engine/frame_timing.h"

#include <algorithm>

namespace dual_task {

FramePacer::FramePacer(std::uint64_t ticks_per_second, int frames_per_second)
    : ticks_per_second_(ticks_per_second),
      frame_ticks_(ticks_per_second / static_cast<std::uint64_t>(std::max(1, frames_per_second))) {}

std::uint64_t FramePacer::wait_ticks(std::uint64_t now) {
  if (next_ == 0) next_ = now;
  next_ += frame_ticks_;
  if (next_ > now) return next_ - now;
  if (now - next_ > 4 * frame_ticks_) next_ = now;
  return 0;
}

long long response_time_ms(std::optional<std::uint32_t> shown_at, std::uint32_t event_time) {
  if (!shown_at) return 0;
  const auto elapsed = static_cast<std::int32_t>(event_time - *shown_at);
  return std::max<std::int32_t>(0, elapsed);
}

}  // namespace dual_task
