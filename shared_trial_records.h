// What the trial records of every game of the family share: the key that joins a trial row to its
// session across processes and machines, the calendar arithmetic behind its offset from UTC, the
// numbering of a session's answered questions and the joining of a row's fields into one line.
// Each game keeps its own columns; only this frame is common.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "shared_session_logger.h"

namespace dual_task {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar: how local times written
// in the records (and the offsets from UTC beside them) are turned into moments.
constexpr long long days_from_civil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}
static_assert(days_from_civil(1970, 1, 1) == 0 && days_from_civil(2000, 3, 1) == 11017);

// A key for the session that no other session shares, even one started in the same second, in
// this process or another: its local start to the millisecond with the offset of local time from
// UTC (so sessions sort truly across a clock change and across machines), the session's number
// within the process and a random tag drawn once per process
// ("2026-12-16T15:41:21.123+09:00-1-3f9a2c1e"). The tag, of fixed width, comes last, so a key cut
// short never passes for a whole one. Keys written before the offset was added read
// "2026-12-16T06:41:21.123-3f9a2c1e-1".
std::string session_key(SessionLogger::TimePoint started_at, const std::string& process_tag,
                        std::uint64_t session_number);
// The offset of local time from UTC at `t`, as "+09:00" or "-05:00".
std::string utc_offset_text(std::time_t t);
// Eight lower-case hexadecimal digits from the system's random source, the same for the whole
// run of the program.
const std::string& process_tag();

// One CR LF-terminated CSV line of `count` fields, each already quoted where it needs it
// (SessionLogger::csv_field).
std::string csv_line(const std::string* fields, std::size_t count);
template <std::size_t N>
std::string csv_line(const std::array<std::string, N>& fields) {
  return csv_line(fields.data(), N);
}

// Numbers the answered questions of each session of one logger from 1, and keys the session,
// so that every game's rows join their session row alike.
class TrialNumbering {
 public:
  // Where the next answered question stands.
  struct Place {
    std::string session_started_at;  // as the session file writes it
    int trial_index = 0;             // 1, 2, ... within the session
    std::string session_id;          // session_key of the session
  };
  // The place of the next question of `log`'s open session; none without an open session. A
  // session the logger started since the last call numbers its questions from 1 again.
  std::optional<Place> next(const SessionLogger& log);

 private:
  std::uint64_t session_ = 0;  // the logger's number of the session being numbered
  std::string session_id_;
  int trial_index_ = 0;
};

}  // namespace dual_task
