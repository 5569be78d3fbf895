/*
 * Builds the key that ties trial rows to their session, and the rows' line format.
 * TrialNumbering::next asks the logger for its open session, builds the key when the session
 * number changes, and counts up from there. The key joins the start time, its UTC offset, the
 * session number and the per-process tag.
 */
#include "shared_trial_records.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <random>

namespace dual_task {

std::string utc_offset_text(std::time_t t) {
  const std::tm local = local_calendar_time(t);
  // Counts the local calendar fields as if they were UTC, so subtracting t leaves the offset: t =
  // 0 at nine hours ahead gives 32400 seconds, 540 minutes, "+09:00".
  const long long local_seconds =
      days_from_civil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) *
          86400 +
      local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  const long long minutes = (local_seconds - static_cast<long long>(t)) / 60;
  // Splitting the magnitude keeps the sign out of both parts: -330 gives 5 and 30, "-05:30".
  const long long size = minutes < 0 ? -minutes : minutes;
  char text[8];
  std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+',
                static_cast<int>(size / 60 % 100), static_cast<int>(size % 60));
  return text;
}

std::string session_key(SessionLogger::TimePoint started_at, const std::string& tag,
                        std::uint64_t session_number) {
  const auto since_epoch = started_at.time_since_epoch();
  // Floor, not truncation, keeps the milliseconds within 0 to 999 even before 1970: -1 ms becomes
  // second -1 and ".999".
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch - seconds);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(ms.count()));
  const auto t = static_cast<std::time_t>(seconds.count());
  return SessionLogger::format_time(started_at) + fraction + utc_offset_text(t) + "-" +
         std::to_string(session_number) + "-" + tag;
}

const std::string& process_tag() {
  static const std::string tag = [] {
    std::uint32_t value = 0;
    try {
      value = std::random_device()();
    } catch (const std::exception&) {
      // No system random source: the clock still tells two processes apart in practice.
      value = static_cast<std::uint32_t>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return std::string(text);
  }();
  return tag;
}

std::string csv_line(const std::string* fields, std::size_t count) {
  std::string line;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) line += ',';
    line += fields[i];
  }
  return line + "\r\n";
}

std::optional<TrialNumbering::Place> TrialNumbering::next(const SessionLogger& log) {
  const auto started = log.started_at();
  if (!log.active() || !started) return std::nullopt;
  // Only the number is compared, so one object must serve one logger.
  if (session_ != log.session_number()) {
    session_ = log.session_number();
    session_id_ = session_key(*started, process_tag(), session_);
    trial_index_ = 0;
  }
  // Each successful call uses up an index, so call once per answered question.
  return Place{SessionLogger::format_time(*started), ++trial_index_, session_id_};
}

}  // namespace dual_task
