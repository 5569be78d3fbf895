#include "dual_task/report/row_checks.h"

#include <initializer_list>
#include <iterator>

#include "dual_task/report/progress_stats.h"
#include "dual_task/report/report_text.h"
#include "shared_session_logger.h"

namespace dual_task::report {

static_assert(SessionColumn::Count == std::size(SessionLogger::COLUMNS));

namespace {

constexpr std::size_t MAX_SESSION_ID_BYTES = 100;
constexpr const char* DIGITS = "0123456789";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool parse_int(std::string_view text, long long& value) {
  if (text.empty() || text.size() > 18) return false;
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) i = 1;
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return false;
    v = v * 10 + (text[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

bool parse_int_in(std::string_view text, long long low, long long high, long long& value) {
  return parse_int(text, value) && value >= low && value <= high;
}

// "YYYY-MM-DDTHH:MM:SS" with every part in its range.
bool valid_timestamp(std::string_view t) {
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
      t[16] != ':') {
    return false;
  }
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
    if (!is_digit(t[i])) return false;
  }
  auto two = [&](int at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
  return two(5) >= 1 && two(5) <= 12 && two(8) >= 1 && two(8) <= 31 && two(11) <= 23 &&
         two(14) <= 59 && two(17) <= 59;
}

bool all_of_class(std::string_view text, const char* chars) {
  return !text.empty() && text.find_first_not_of(chars) == std::string_view::npos;
}

// The session key of a trial row, whole, for the session that started at `started_at`: the start
// to the millisecond, then either the offset from UTC, the session's number and the process's
// tag ("2026-12-16T15:41:21.123+09:00-1-3f9a2c1e"), or, as written before the offset was added,
// the tag and the number ("2026-12-16T15:41:21.123-3f9a2c1e-1"). A key cut short fails: the
// new form ends in a tag of fixed width.
bool valid_session_id(std::string_view id, std::string_view started_at) {
  constexpr const char* HEX = "0123456789abcdef";
  if (id.size() < 24 || id.substr(0, 19) != started_at || id[19] != '.' ||
      !all_of_class(id.substr(20, 3), DIGITS)) {
    return false;
  }
  std::string_view rest = id.substr(23);
  auto number = [](std::string_view n) { return all_of_class(n, DIGITS) && n[0] != '0'; };
  if (rest[0] == '+' || rest[0] == '-') {
    if (rest.size() > 6 && rest[3] == ':' && all_of_class(rest.substr(1, 2), DIGITS) &&
        all_of_class(rest.substr(4, 2), DIGITS) && rest[6] == '-') {
      const std::string_view after = rest.substr(7);  // number-tag
      const std::size_t dash = after.find('-');
      if (dash != std::string_view::npos && number(after.substr(0, dash)) &&
          after.size() - dash - 1 == 8 && all_of_class(after.substr(dash + 1), HEX)) {
        return true;
      }
    }
    if (rest[0] == '+') return false;
  }
  // The older form: "-" tag "-" number.
  return rest.size() >= 11 && rest[0] == '-' && all_of_class(rest.substr(1, 8), HEX) &&
         rest[9] == '-' && number(rest.substr(10));
}

bool parse_rule(std::string_view text, Rule& rule) {
  for (std::size_t i = 0; i < std::size(RULES); ++i) {
    if (text == RULES[i].key) {
      rule = static_cast<Rule>(i);
      return true;
    }
  }
  return false;
}

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (text == w) return true;
  }
  return false;
}

// One of the level plan's schedules, in the trial file's words.
bool is_schedule_word(std::string_view text) {
  for (const char* word : SCHEDULE_WORDS) {
    if (text == word) return true;
  }
  return false;
}

// Why a row is not one: the column whose value is wrong.
std::string bad_session(std::size_t column) {
  return text::bad_value(SessionLogger::COLUMNS[column]);
}
std::string bad_trial(std::size_t column) {
  return text::bad_value(TRIAL_COLUMNS[column]);
}

constexpr const char* LOWER_WORD = "abcdefghijklmnopqrstuvwxyz0123456789_";

}  // namespace

std::string check_session_row(const Fields& f, SessionRowData& row, bool& foreign) {
  using C = SessionColumn;
  // Every field has its form before the row counts at all, a row of another game included: a
  // line cut short is no row of any game.
  if (!all_of_class(f[C::Game], LOWER_WORD)) return bad_session(C::Game);
  if (!all_of_class(f[C::Status], "abcdefghijklmnopqrstuvwxyz_")) return bad_session(C::Status);
  for (std::size_t time : {C::StartedAt, C::EndedAt}) {
    if (!valid_timestamp(f[time])) return bad_session(time);
  }
  long long unused = 0, score = 0;
  if (!parse_int(f[C::DurationSeconds], row.duration)) return bad_session(C::DurationSeconds);
  if (!all_of_class(f[C::Language], "abcdefghijklmnopqrstuvwxyz-") || f[C::Language].size() < 2) {
    return bad_session(C::Language);
  }
  if (!parse_int_in(f[C::LevelsCleared], 0, 1000000, unused)) return bad_session(C::LevelsCleared);
  long long correct = 0, wrong = 0;
  if (!parse_int_in(f[C::CorrectActions], 0, 1000000, correct)) {
    return bad_session(C::CorrectActions);
  }
  if (!parse_int_in(f[C::WrongActions], 0, 1000000, wrong)) return bad_session(C::WrongActions);
  row.correct = static_cast<std::int32_t>(correct);
  row.wrong = static_cast<std::int32_t>(wrong);
  for (std::size_t count : {C::HintsUsed, C::Restarts}) {
    if (!parse_int(f[count], unused)) return bad_session(count);
  }
  if (!parse_int(f[C::Score], score)) return bad_session(C::Score);
  if (f[C::Game] != GAME_KEY) {
    foreign = true;
    return {};
  }
  // This game finishes its sessions in one of two ways, and its score is its right answers,
  // which also tells a row cut inside its last number.
  if (f[C::Status] != "completed" && f[C::Status] != "stopped") return bad_session(C::Status);
  if (score != correct) return bad_session(C::Score);
  row.started_at = start_number(f[C::StartedAt]);
  row.stopped = f[C::Status] == "stopped";
  return {};
}

namespace {

// The question's rule and how it follows the one before, or the column that is wrong.
std::optional<std::size_t> read_transition(const Fields& f, AnsweredTrial& t) {
  using C = TrialColumn;
  if (!parse_rule(f[C::Rule], t.rule)) return C::Rule;
  Rule previous = Rule::Color;
  const bool has_previous = !f[C::PreviousRule].empty();
  if (has_previous && !parse_rule(f[C::PreviousRule], previous)) return C::PreviousRule;
  const std::string_view transition = f[C::Transition];
  if (transition == "first" && !has_previous) {
    t.transition = Transition::First;
  } else if (transition == "repeat" && has_previous && previous == t.rule) {
    t.transition = Transition::Repeat;
  } else if (transition == "switch" && has_previous && previous != t.rule) {
    t.transition = Transition::Switch;
  } else {
    return C::Transition;
  }
  return std::nullopt;
}

}  // namespace

std::string check_trial_row(const Fields& f, AnsweredTrial& t, std::string_view& session_id) {
  using C = TrialColumn;
  if (!valid_timestamp(f[C::SessionStartedAt])) return bad_trial(C::SessionStartedAt);
  long long v = 0;
  if (!parse_int_in(f[C::TrialIndex], 1, 1000000, v)) return bad_trial(C::TrialIndex);
  t.trial_index = static_cast<int>(v);
  if (!parse_int_in(f[C::Level], 1, 20, v)) return bad_trial(C::Level);
  t.level = static_cast<int>(v);
  if (!parse_int_in(f[C::Trial], 1, 6, v)) return bad_trial(C::Trial);
  if (!is_schedule_word(f[C::Schedule])) return bad_trial(C::Schedule);
  if (const std::optional<std::size_t> wrong = read_transition(f, t)) return bad_trial(*wrong);
  if (!parse_int_in(f[C::RunPosition], 1, 1000000, v)) return bad_trial(C::RunPosition);
  if (f[C::Correct] != "0" && f[C::Correct] != "1") return bad_trial(C::Correct);
  t.correct = f[C::Correct] == "1";
  if (!parse_int_in(f[C::RtMs], 0, 86400000, v)) return bad_trial(C::RtMs);
  t.rt_ms = static_cast<int>(v);
  if (!is_one_of(f[C::Input], {"key", "mouse", "touch"})) return bad_trial(C::Input);
  if (f[C::FocusLost] != "0" && f[C::FocusLost] != "1") return bad_trial(C::FocusLost);
  t.focus_lost = f[C::FocusLost] == "1";
  if (!all_of_class(f[C::Platform], LOWER_WORD)) return bad_trial(C::Platform);
  // The key must be whole: a line cut inside it would otherwise make a session of its own.
  session_id = {};
  if (f.size() == TRIAL_COLUMN_COUNT) {
    session_id = f[C::SessionId];
    if (session_id.size() > MAX_SESSION_ID_BYTES ||
        !valid_session_id(session_id, f[C::SessionStartedAt])) {
      return bad_trial(C::SessionId);
    }
  }
  return {};
}

std::optional<int> session_id_offset(std::string_view id) {
  if (id.size() < 30 || (id[23] != '+' && id[23] != '-') || id[26] != ':' || id[29] != '-') {
    return std::nullopt;
  }
  const int hours = (id[24] - '0') * 10 + (id[25] - '0');
  const int minutes = (id[27] - '0') * 10 + (id[28] - '0');
  return (id[23] == '-' ? -1 : 1) * (hours * 60 + minutes);
}

StartNumber start_number(std::string_view t) {
  StartNumber n = 0;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) n = n * 10 + (t[i] - '0');
  return n;
}

std::string start_text(StartNumber n) {
  std::string t = "0000-00-00T00:00:00";
  for (int i : {18, 17, 15, 14, 12, 11, 9, 8, 6, 5, 3, 2, 1, 0}) {
    t[static_cast<std::size_t>(i)] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return t;
}

long start_day(StartNumber n) {
  return day_number(start_text(n));
}

}  // namespace dual_task::report
