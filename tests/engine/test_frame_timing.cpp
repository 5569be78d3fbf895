// The engine's timing parts on their own: frame pacing, response times across the clock's wrap,
// and when a frame needs drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "engine/frame_timing.h"

using namespace dual_task;

TEST(FramePacer, KeepsTheRateAndStartsAfreshAfterAStall) {
  FramePacer pacer(600, 60);  // 10 ticks a frame
  struct Step {
    std::uint64_t now, wait;
  };
  const Step steps[] = {
      {1000, 10},  // the first frame sets the count going
      {1012, 8},   // a frame that ended 2 ticks late waits 2 less
      {1019, 11},  // one that ended early waits the rest
      {2000, 0},   // a long stall: no wait, and no rush of frames afterwards
      {2001, 9},
  };
  for (const Step& s : steps) EXPECT_EQ(pacer.wait_ticks(s.now), s.wait) << "at " << s.now;
}

TEST(ResponseTime, FromTheShownFrameAcrossTheClocksWrap) {
  struct Case {
    std::optional<std::uint32_t> shown;
    std::uint32_t event;
    long long ms;
  };
  const Case cases[] = {
      {std::nullopt, 5000, 0},      // answered before the question was shown
      {100, 1334, 1234},            //
      {5000, 4990, 0},              // an event stamped before the frame
      {0xFFFFFF00u, 0x64u, 0x164},  // the 32-bit millisecond clock wrapped in between
  };
  for (const Case& c : cases) EXPECT_EQ(response_time_ms(c.shown, c.event), c.ms) << c.event;
}

TEST(RedrawRecord, DrawsOnlyForANewPictureOrWhenTheWindowAsks) {
  RedrawRecord<int> record;
  EXPECT_TRUE(record.needed(1)) << "nothing is on screen yet";
  record.presented(1);
  EXPECT_FALSE(record.needed(1));
  EXPECT_TRUE(record.needed(2));
  record.window_asked();
  EXPECT_TRUE(record.needed(1));
  record.presented(1);
  EXPECT_FALSE(record.needed(1));
}
