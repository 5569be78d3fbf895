// The engine's own timing, apart from any window, so that each part is tested by itself: the
// pacing of the frame loop, the response time of an answer, and the record of the picture on
// screen that decides whether a frame needs drawing.
#pragma once

#include <cstdint>
#include <optional>

namespace dual_task {

// Keeps the loop at a steady rate, counted in a high-resolution counter's ticks so that 60 per
// second is 60 and not 62.5.
class FramePacer {
 public:
  FramePacer(std::uint64_t ticks_per_second, int frames_per_second);
  // How long to wait, in counter ticks, when the frame ends at `now`; 0 when it is late. After a
  // long stall the count starts afresh rather than rushing frames to catch up.
  std::uint64_t wait_ticks(std::uint64_t now);
  std::uint64_t ticks_per_second() const { return ticks_per_second_; }

 private:
  std::uint64_t ticks_per_second_;
  std::uint64_t frame_ticks_;
  std::uint64_t next_ = 0;
};

// Milliseconds from the question's first shown frame to the input event, both read from the
// same 32-bit millisecond clock (which wraps after 49 days). An answer that came before the
// question was ever shown counts 0.
long long response_time_ms(std::optional<std::uint32_t> shown_at, std::uint32_t event_time);

// What is on screen, as a key of everything it was drawn from: a frame is drawn only when the
// key changed or the window system asked for the picture again.
template <typename Key>
class RedrawRecord {
 public:
  bool needed(const Key& now) const { return window_asked_ || !shown_ || !(*shown_ == now); }
  void presented(Key key) {
    shown_ = std::move(key);
    window_asked_ = false;
  }
  // The window was exposed, resized or moved.
  void window_asked() { window_asked_ = true; }

 private:
  std::optional<Key> shown_;
  bool window_asked_ = false;
};

}  // namespace dual_task
