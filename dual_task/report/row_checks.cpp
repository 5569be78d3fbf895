#include "row_checks.h"

#include <initializer_list>
#include <iterator>

#include "report_text.h"
#include "shared_session_logger.h"

namespace dual_task::report {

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

std::string bad(const char* column) {
  return text::bad_value(column);
}

}  // namespace

std::string check_session_row(const Fields& f, SessionRowData& row, bool& foreign) {
  // Every field has its form before the row counts at all, a row of another game included: a
  // line cut short is no row of any game.
  if (!all_of_class(f[0], "abcdefghijklmnopqrstuvwxyz0123456789_")) return bad("game");
  if (!all_of_class(f[1], "abcdefghijklmnopqrstuvwxyz_")) return bad("status");
  if (!valid_timestamp(f[2])) return bad("started_at");
  if (!valid_timestamp(f[3])) return bad("ended_at");
  long long unused = 0, score = 0;
  if (!parse_int(f[4], row.duration)) return bad("duration_seconds");
  if (!all_of_class(f[5], "abcdefghijklmnopqrstuvwxyz-") || f[5].size() < 2) {
    return bad("language");
  }
  if (!parse_int_in(f[6], 0, 1000000, unused)) return bad("levels_cleared");
  if (!parse_int_in(f[7], 0, 1000000, row.correct)) return bad("correct_actions");
  if (!parse_int_in(f[8], 0, 1000000, row.wrong)) return bad("wrong_actions");
  for (int i : {9, 10}) {
    if (!parse_int(f[i], unused)) return bad(SessionLogger::COLUMNS[i]);
  }
  if (!parse_int(f[11], score)) return bad("score");
  if (f[0] != GAME_KEY) {
    foreign = true;
    return {};
  }
  // This game finishes its sessions in one of two ways, and its score is its right answers,
  // which also tells a row cut inside its last number.
  if (f[1] != "completed" && f[1] != "stopped") return bad("status");
  if (score != row.correct) return bad("score");
  row.started_at = std::string(f[2]);
  row.status = std::string(f[1]);
  return {};
}

std::string check_trial_row(const Fields& f, AnsweredTrial& t, std::string_view& session_id) {
  if (!valid_timestamp(f[0])) return bad("session_started_at");
  long long v = 0;
  if (!parse_int_in(f[1], 1, 1000000, v)) return bad("trial_index");
  t.trial_index = static_cast<int>(v);
  if (!parse_int_in(f[2], 1, 20, v)) return bad("level");
  t.level = static_cast<int>(v);
  if (!parse_int_in(f[3], 1, 6, v)) return bad("trial");
  if (!is_one_of(f[4], {"blocks_of_3", "alternating", "random_3"})) return bad("schedule");
  if (!parse_rule(f[5], t.rule)) return bad("rule");
  Rule previous = Rule::Color;
  const bool has_previous = !f[6].empty();
  if (has_previous && !parse_rule(f[6], previous)) return bad("previous_rule");
  if (f[7] == "first" && !has_previous) {
    t.transition = Transition::First;
  } else if (f[7] == "repeat" && has_previous && previous == t.rule) {
    t.transition = Transition::Repeat;
  } else if (f[7] == "switch" && has_previous && previous != t.rule) {
    t.transition = Transition::Switch;
  } else {
    return bad("transition");
  }
  if (!parse_int_in(f[8], 1, 1000000, v)) return bad("run_position");
  if (f[15] != "0" && f[15] != "1") return bad("correct");
  t.correct = f[15] == "1";
  if (!parse_int_in(f[16], 0, 86400000, v)) return bad("rt_ms");
  t.rt_ms = static_cast<int>(v);
  if (!is_one_of(f[17], {"key", "mouse", "touch"})) return bad("input");
  if (f[18] != "0" && f[18] != "1") return bad("focus_lost");
  t.focus_lost = f[18] == "1";
  if (!all_of_class(f[19], "abcdefghijklmnopqrstuvwxyz0123456789_")) return bad("platform");
  // The key must be whole: a line cut inside it would otherwise make a session of its own.
  session_id = {};
  if (f.size() == TRIAL_COLUMN_COUNT) {
    session_id = f[TRIAL_COLUMN_COUNT - 1];
    if (session_id.size() > MAX_SESSION_ID_BYTES || !valid_session_id(session_id, f[0])) {
      return bad("session_id");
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

}  // namespace dual_task::report
