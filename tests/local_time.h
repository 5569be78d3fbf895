// A fixed local wall-clock day for the session log's exact bytes, shared by the Linux tests and
// the Windows checks so that both expect the same rows.
#pragma once

#include <chrono>
#include <ctime>

#include "shared_session_logger.h"

namespace test_support {

// Local wall-clock time on 2024-03-05.
inline SessionLogger::TimePoint local_time(int hour, int minute, int second, int millis = 0) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm)) +
         std::chrono::milliseconds(millis);
}

}  // namespace test_support
