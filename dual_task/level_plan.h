// The level plan: how the asked rule changes in each level, in the words the trial file's
// `schedule` column writes. The game builds its levels from it and the report sorts questions by
// it. Levels are numbered from 1 here, as the trial file writes them. In levels
// 1..BLOCKS_LAST_LEVEL the rule stays for three questions (question 4 switches, 2, 3, 5 and 6
// repeat); up to ALTERNATING_LAST_LEVEL colour and shape alternate at every question; after it
// the three rules follow each other at random.
// Plain C++ without SDL, so the report program and the browser build share it as it is.
#pragma once

#include <cstdint>

namespace dual_task {

inline constexpr int BLOCKS_LAST_LEVEL = 7;
inline constexpr int ALTERNATING_LAST_LEVEL = 14;

enum class Schedule : std::uint8_t { BlocksOf3, Alternating, Random3 };

// Each schedule's word in the trial file, in the order of Schedule.
inline constexpr const char* SCHEDULE_WORDS[] = {"blocks_of_3", "alternating", "random_3"};

// The schedule of the level numbered `level` (from 1); levels past the last keep the last one's.
constexpr Schedule schedule_of_level(int level) {
  if (level <= BLOCKS_LAST_LEVEL) return Schedule::BlocksOf3;
  return level <= ALTERNATING_LAST_LEVEL ? Schedule::Alternating : Schedule::Random3;
}

constexpr const char* schedule_word(Schedule schedule) {
  return SCHEDULE_WORDS[static_cast<int>(schedule)];
}

}  // namespace dual_task
