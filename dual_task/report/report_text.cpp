#include "dual_task/report/report_text.h"

#include <cmath>

#include "dual_task/report/html_format.h"

namespace dual_task::report::text {

namespace {

constexpr const char* RULE_WORDS[] = {RULES[0].word, RULES[1].word, RULES[2].word};  // by Rule

std::string number(long long n) {
  return std::to_string(n);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows left out

std::string wrong_field_count(std::size_t expected, std::size_t found) {
  return "칸이 " + std::to_string(expected) + "개여야 하는데 " + std::to_string(found) + "개입니다";
}

std::string wrong_field_count(std::size_t expected, std::size_t or_expected, std::size_t found) {
  return "칸이 " + std::to_string(expected) + "개나 " + std::to_string(or_expected) +
         "개여야 하는데 " + std::to_string(found) + "개입니다";
}

std::string bad_value(const char* column) {
  return std::string("값이 올바르지 않습니다: ") + column;
}

// ---------------------------------------------------------------------------------------------
// Record files left out

std::string missing_columns(const std::string& names) {
  return "머리줄에 빠진 열: " + names;
}

std::string foreign_columns(const std::string& names) {
  return "이 게임의 기록에 없는 열: " + names;
}

std::string repeated_columns(const std::string& names) {
  return "두 번 나오는 열: " + names;
}

std::string more_names(std::size_t n) {
  return " 외 " + std::to_string(n) + "개";
}

std::string other_separator(char separator) {
  return std::string("칸이 쉼표(,)가 아니라 ") + (separator == '\t' ? "탭" : "세미콜론(;)") +
         "으로 나뉘어 있습니다";
}

// ---------------------------------------------------------------------------------------------
// Units, dates and figures

std::string seconds(double ms, int decimals) {
  return fixed(ms / 1000.0, decimals) + SECONDS;
}

std::string seconds_range(const Range& r, int decimals) {
  return fixed(r.low / 1000.0, decimals) + "~" + fixed(r.high / 1000.0, decimals) + SECONDS;
}

std::string cost_seconds(double switch_ms, double repeat_ms) {
  // In hundredths of a second, each time rounded as it is shown beside the cost.
  const double hundredths = round_half_away(switch_ms / 10.0) - round_half_away(repeat_ms / 10.0);
  return fixed(hundredths / 100.0, COST_DECIMALS) + SECONDS;
}

std::string percent_range(const Range& r) {
  return percent(r.low) + "~" + percent(r.high) + "%";
}

std::string about(const std::string& range) {
  return "대략 " + range + " 사이";
}

std::string long_date(const std::string& t) {
  const int hour = part(t, 11, 2);
  const int h12 = hour % 12 == 0 ? 12 : hour % 12;
  return std::to_string(part(t, 0, 4)) + "년 " + std::to_string(part(t, 5, 2)) + "월 " +
         std::to_string(part(t, 8, 2)) + "일 " + (hour < 12 ? "오전 " : "오후 ") +
         std::to_string(h12) + "시" +
         (part(t, 14, 2) == 0 ? std::string() : " " + std::to_string(part(t, 14, 2)) + "분");
}

std::string axis_date(const std::string& t, bool with_year) {
  if (with_year) return t.substr(0, 4) + "." + t.substr(5, 2) + "." + t.substr(8, 2);
  return std::to_string(part(t, 5, 2)) + "월 " + std::to_string(part(t, 8, 2)) + "일";
}

std::string status_words(const SessionSummary& s) {
  if (!s.has_session_row) return "알 수 없음";  // trials without their session row
  if (s.status == "completed") return "끝까지 함";
  if (s.status == "stopped") return "중간에 멈춤";
  return esc(s.status);
}

std::string question_counts(std::size_t switch_count, std::size_t repeat_count) {
  return "바뀐 규칙 " + std::to_string(switch_count) + "문제, 같은 규칙 " +
         std::to_string(repeat_count) + "문제";
}

// Up and down only where the change is larger than chance would give.
std::string direction_words(Direction d, bool cost) {
  switch (d) {
    case Direction::Up:
      return cost ? "↑ 늘어남" : "↑ 오름";
    case Direction::Down:
      return cost ? "↓ 줄어듦" : "↓ 내림";
    case Direction::Steady:
      return "→ 뚜렷한 변화 없음";
    case Direction::Unknown:
      break;
  }
  return "비교할 기록 없음";
}

// ---------------------------------------------------------------------------------------------
// The page's opening

const char* const INTRO_LEAD =
    "키르담으로 연습한 기록입니다. 이 기록은 연습을 돌아보기 위한 것이며, 치매나 다른 병을 "
    "진단하지 않습니다.";
const char* const NO_RECORDS_YET =
    "아직 기록이 없습니다. 게임을 한 번 하고 나면 여기에 기록이 나타납니다.";

std::string sessions_so_far(const std::vector<SessionSummary>& sessions) {
  return "지금까지 연습한 기록이 " + std::to_string(sessions.size()) + "번 있습니다 (" +
         esc(long_date(sessions.front().started_at)) + "부터 " +
         esc(long_date(sessions.back().started_at)) + "까지).";
}

std::string unread_rows(long long n) {
  return "형식이 맞지 않아 읽지 못한 줄이 " + number(n) + "개";
}

std::string unreadable_files(std::size_t n) {
  return "열 수 없었던 파일이나 폴더가 " + std::to_string(n) + "개";
}

std::string unread_record_files(std::size_t files, long long rows) {
  return "머리줄이 맞지 않아 읽지 못한 기록 파일이 " + std::to_string(files) + "개(" +
         number(rows) + "줄)";
}

std::string conflicting_rows(long long n) {
  return "같은 문제에 서로 다른 기록이 있어 쓰지 않은 줄이 " + number(n) + "개";
}

std::string left_out_notice(const std::string& counts) {
  return counts + " 있습니다. 그 줄은 빼고 계산했습니다. 자세한 것은 맨 아래에 있습니다.";
}

// ---------------------------------------------------------------------------------------------
// The switch cost, the times and the rates of a session or of four weeks

namespace {

// A switch cost in words with the two usual times it compares, all in hundredths of a second
// so that the parts shown add up to the difference shown.
std::string cost_sentence(const std::string& lead, double switch_ms, double repeat_ms) {
  const double shown_switch = round_half_away(switch_ms / 10.0);
  const double shown_repeat = round_half_away(repeat_ms / 10.0);
  const double cost = shown_switch - shown_repeat;
  auto s = [](double hundredths) { return fixed(hundredths / 100.0, COST_DECIMALS) + SECONDS; };
  std::string words;
  if (cost == 0) {
    words = lead + "규칙이 바뀐 문제와 같은 규칙이 이어진 문제에 걸린 시간이 같았습니다";
  } else if (cost > 0) {
    words = lead + "규칙이 바뀐 문제에 보통 <strong>" + s(cost) + "</strong> 더 걸렸습니다";
  } else {
    words = lead + "규칙이 바뀐 문제에 오히려 보통 <strong>" + s(-cost) + "</strong> 덜 걸렸습니다";
  }
  return words + " (같은 규칙 " + s(shown_repeat) + ", 바뀐 규칙 " + s(shown_switch) + ").";
}

// A cost's range, named for what it is a range of, and what it allows one to say.
std::string cost_range_words(const char* of_what, const Range& r, std::size_t switch_count,
                             std::size_t repeat_count) {
  std::string words = std::string(of_what) + "의 범위는 " + about(seconds_range(r, COST_DECIMALS)) +
                      "입니다 (" + question_counts(switch_count, repeat_count) + ").";
  if (r.spans_zero()) {
    words +=
        " 이 범위에 0이 들어 있어서, 규칙이 바뀔 때 시간이 더 걸리는지 덜 걸리는지는 이 "
        "게임으로는 알 수 없습니다.";
  }
  return words;
}

// The switch cost of one session in words: its wide range first, then the one game's figure as
// no more than one game's.
std::string switch_cost_words(const SwitchCost& c) {
  const std::string figure = cost_sentence("이번 한 번의 연습만으로 계산하면 1~7단계에서 ",
                                           *c.switch_median_ms, *c.repeat_median_ms);
  const std::optional<Range> r = cost_range(c.switch_rts, c.repeat_rts);
  if (!r) return figure;
  return cost_range_words("이번 한 번의 연습으로 본 전환 비용", *r, c.switch_rts.size(),
                          c.repeat_rts.size()) +
         " 한 번의 연습에는 바뀐 규칙 문제가 많아야 7개여서 이 값은 크게 흔들립니다. " + figure;
}

// A usual time with its range and the number of questions behind it.
std::string usual_time(double ms, TimeView rts) {
  std::string words = seconds(ms, TIME_DECIMALS);
  if (const std::optional<Range> r = median_range(rts)) {
    words += " (" + about(seconds_range(*r, TIME_DECIMALS)) + ", " + std::to_string(rts.size()) +
             "문제)";
  }
  return words;
}

// The usual times of the levels where the rule changes at every question, when known.
std::string other_levels_words(const SwitchCost& c) {
  std::string words;
  if (c.alternating_median_ms) {
    words = "규칙이 번갈아 바뀌는 8~14단계에서는 보통 " +
            usual_time(*c.alternating_median_ms, c.alternating_rts);
  }
  if (c.three_rule_median_ms) {
    words += words.empty() ? "" : ", ";
    words += "세 가지를 묻는 15~20단계에서는 보통 " +
             usual_time(*c.three_rule_median_ms, c.three_rule_rts);
  }
  return words.empty() ? words : words + " 걸렸습니다.";
}

// A rate with the count it comes from and its range: "14% (7문제 중 1문제, 대략 0~43% 사이)".
std::string rate_words(long long part, long long whole, const char* what) {
  std::string words = percent(static_cast<double>(part) / static_cast<double>(whole)) + "% (" +
                      std::to_string(whole) + "문제 중 " + std::to_string(part) + "문제" + what;
  if (const std::optional<Range> r = rate_range(part, whole)) {
    words += ", " + about(percent_range(*r));
  }
  return words + ")";
}

// The error rates of the blocks-of-3 levels, their difference and what it allows one to say.
std::string error_words(const SwitchCost& c) {
  std::string words = "1~7단계에서 틀린 비율은 같은 규칙이 이어진 문제에서 " +
                      rate_words(c.repeat_errors, c.repeat_error_trials, " 틀림") +
                      ", 규칙이 바뀐 문제에서 " +
                      rate_words(c.switch_errors, c.switch_error_trials, " 틀림") + "였습니다.";
  const std::optional<Range> r = rate_difference_range(c.switch_errors, c.switch_error_trials,
                                                       c.repeat_errors, c.repeat_error_trials);
  if (!r) return words;
  words += " 두 비율의 차이는 " + about(percent(r->low) + "~" + percent(r->high) + "%포인트");
  if (r->spans_zero()) {
    return words + "여서, 규칙이 바뀔 때 더 자주 틀리는지는 이 게임으로는 알 수 없습니다.";
  }
  return words + "입니다.";
}

// The usual time of a session's answers, with its range.
std::string usual_answer_time(const SessionSummary& s) {
  const std::optional<Range> r = median_range(s.rts);  // drawn once: a thousand resamples
  return "답을 고르는 데 보통 <strong>" + seconds(*s.median_rt_ms, TIME_DECIMALS) +
         "</strong> 걸렸습니다" +
         (r ? " (" + about(seconds_range(*r, TIME_DECIMALS)) + ", 맞힌 문제 " +
                  std::to_string(s.rts.size()) + "개)"
            : std::string()) +
         ".";
}

std::string too_few_for_session_cost(const SwitchCost& c) {
  return "이번 연습만으로는 규칙이 바뀔 때 얼마나 더 걸리는지 알기에 자료가 부족합니다. "
         "1~7단계에서 같은 규칙이 이어진 문제와 규칙이 바뀐 문제를 각각 " +
         std::to_string(MIN_USABLE_TRIALS) + "개 이상 맞혀야 계산합니다 (이번에는 " +
         std::to_string(c.repeat_rt_trials) + "개와 " + std::to_string(c.switch_rt_trials) + "개).";
}

// Accuracy per rule, for the rules with enough questions; empty without any.
std::string rule_accuracy(const SessionSummary& s) {
  std::string rules;
  for (int r = 0; r < 3; ++r) {
    if (!s.rule_accuracy[r]) continue;
    if (!rules.empty()) rules += ", ";
    rules +=
        std::string(RULE_WORDS[r]) + " " + rate_words(s.rule_right[r], s.rule_trials[r], " 맞힘");
  }
  return rules.empty() ? rules : "물은 것에 따라 맞힌 비율: " + rules + ".";
}

// A change over the window in words: both halves, the range of their difference, the direction.
// A range that takes in zero says that the game cannot tell, not that nothing changed.
std::string change_words(const Change& change, bool cost) {
  if (change.direction == Direction::Unknown) {
    return cost
               ? "4주 동안의 변화는 알 수 없습니다: 4주 안의 연습이 한 번뿐이거나, 앞뒤 "
                 "절반 가운데 한쪽에 바뀐 규칙이나 같은 규칙 문제가 " +
                     std::to_string(MIN_USABLE_TRIALS) + "개보다 적습니다."
               : "4주 동안의 변화는 알 수 없습니다: 앞뒤로 나누어 비교할 만큼 연습이나 답한 문제가 "
                 "없습니다.";
  }
  auto figure = [&](double v) { return cost ? seconds(v, COST_DECIMALS) : percent(v) + "%"; };
  auto amount = [&](const Range& r) {
    return cost ? seconds_range(r, COST_DECIMALS)
                : percent(r.low) + "~" + percent(r.high) + "%포인트";
  };
  const Range& r = *change.difference;
  std::string words = "<strong>" + direction_words(change.direction, cost) +
                      "</strong>. 4주 안의 연습을 앞뒤 절반으로 나누면 앞쪽 " +
                      figure(*change.earlier) + ", 뒤쪽 " + figure(*change.later) + "입니다. ";
  if (change.direction == Direction::Steady) {
    return words + "그 차이(뒤쪽 빼기 앞쪽)의 범위는 " + about(amount(r)) +
           "여서, 달라졌는지는 이 게임으로는 알 수 없습니다. 문제 수가 적어 실제로 달라졌어도 "
           "이렇게 나오는 일이 많습니다.";
  }
  const bool down = change.direction == Direction::Down;
  const char* comparison =
      cost ? (down ? " 적습니다" : " 많습니다") : (down ? " 낮습니다" : " 높습니다");
  return words + "뒤쪽이 앞쪽보다 대략 " + amount(down ? Range{-r.high, -r.low} : r) + comparison +
         ". 이만한 차이는 우연으로 보기 어렵습니다.";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The last four weeks

std::string how_practice_went(const RecentPractice& recent) {
  const bool other_year =
      recent.first_started_at.substr(0, 4) != recent.last_started_at.substr(0, 4);
  std::string words = recent.sessions == 1
                          ? esc(axis_date(recent.last_started_at, false)) + "에 한 번 연습하면서 "
                          : "최근 4주(" + esc(axis_date(recent.first_started_at, other_year)) +
                                "부터 " + esc(axis_date(recent.last_started_at, other_year)) +
                                "까지) " + std::to_string(recent.sessions) + "번 연습하면서 ";
  if (recent.answered == 0) return words + "답한 문제가 없습니다.";
  words += "문제의 <strong>" +
           percent(static_cast<double>(recent.right) / static_cast<double>(recent.answered)) +
           "%</strong>를 맞혔";
  if (!recent.usual_ms) return words + "습니다.";
  return words + "고, 답을 고르는 데 보통 <strong>" + seconds(*recent.usual_ms, TIME_DECIMALS) +
         "</strong> 걸렸습니다.";
}

std::string how_accuracy_moved(Direction d) {
  switch (d) {
    case Direction::Up:
      return "4주 동안 맞히는 비율이 올랐습니다.";
    case Direction::Down:
      return "4주 동안 맞히는 비율이 내렸습니다.";
    case Direction::Steady:
      return "4주 동안 맞히는 비율에 뚜렷한 변화는 보이지 않습니다.";
    case Direction::Unknown:
      break;
  }
  return std::string();
}

const char* const RECENT_LEAD =
    "여기부터는 보호자를 위한 자세한 값입니다. 시간은 초로 적고, 전환 비용처럼 작은 차이는 "
    "0.01초(100분의 1초)까지 적습니다. \"대략 … 사이\"는 값의 범위입니다: 같은 사람이 같은 만큼 "
    "다시 연습해도 계산한 값이 대개(100번에 95번) 이 안에 듭니다.";

std::string recent_window(const std::string& first_started_at, std::size_t sessions) {
  return esc(long_date(first_started_at)) + "부터 마지막 연습까지 4주 안에 한 연습 " +
         std::to_string(sessions) + "번의 문제를 모두 모아 계산했습니다.";
}

std::string pooled_cost(const PooledCost& pooled, const std::optional<Range>& range) {
  if (!pooled.cost_ms) {
    return "전환 비용을 계산하기에는 자료가 부족합니다. 바뀐 규칙 문제와 같은 규칙 문제가 각각 " +
           std::to_string(MIN_USABLE_TRIALS) + "개 이상 있어야 합니다 (지금은 " +
           question_counts(pooled.switch_rts.size(), pooled.repeat_rts.size()) + ").";
  }
  std::string words = cost_sentence("지난 4주 평균으로 보면 1~7단계에서 ", *pooled.switch_median_ms,
                                    *pooled.repeat_median_ms);
  if (range) {
    words += " " +
             cost_range_words("이 지난 4주 평균", *range, pooled.switch_rts.size(),
                              pooled.repeat_rts.size()) +
             " 4주 사이에 달라졌다면 지금의 값은 이 범위 밖일 수 있습니다.";
  }
  return words;
}

std::string cost_change(const Change& change) {
  return "전환 비용의 변화: " + change_words(change, true);
}

std::string accuracy_change(const Change& change) {
  return "정답률의 변화: " + change_words(change, false);
}

// ---------------------------------------------------------------------------------------------
// The last session

std::string played_at(const std::string& started_at) {
  return esc(long_date(started_at)) + "에 한 연습입니다.";
}

const char* const NOTHING_ANSWERED = "이 연습에서는 답한 문제가 없습니다.";

std::string last_accuracy(const SessionSummary& s) {
  const std::optional<Range> r = rate_range(s.correct, s.correct + s.wrong);
  return std::to_string(s.correct + s.wrong) + "문제 중 " + std::to_string(s.correct) +
         "문제를 맞혔습니다. 정답률은 <strong>" + percent(*s.accuracy) + "%</strong>입니다" +
         (r ? " (" + about(percent_range(*r)) + ")" : std::string()) + ".";
}

const char* const CONFLICTING_SESSION =
    "이 연습은 같은 문제에 서로 다른 기록이 남아 있어서 걸린 시간과 전환 비용은 알 수 없습니다.";
const char* const NO_TRIAL_ROWS =
    "이 연습은 문제마다 남긴 기록이 없어서 (이전 판에서 한 연습) 걸린 시간과 전환 비용은 알 수 "
    "없습니다.";

std::vector<std::string> trial_findings(const SessionSummary& s) {
  std::vector<std::string> paragraphs;
  if (s.median_rt_ms) paragraphs.push_back(usual_answer_time(s));
  const SwitchCost& c = s.switch_cost;
  paragraphs.push_back(c.cost_ms ? switch_cost_words(c) : too_few_for_session_cost(c));
  if (std::string other = other_levels_words(c); !other.empty()) {
    paragraphs.push_back(std::move(other));
  }
  if (c.error_cost) paragraphs.push_back(error_words(c));
  if (std::string rules = rule_accuracy(s); !rules.empty()) paragraphs.push_back(std::move(rules));
  return paragraphs;
}

// ---------------------------------------------------------------------------------------------
// The charts

const char* const NOTHING_TO_DRAW = "아직 그릴 자료가 없습니다.";
const char* const POINT_IS_A_WEEK =
    "점 하나는 한 주 동안 한 연습입니다: 걸린 시간은 연습마다의 값의 평균이고, 정답률은 그 주의 "
    "문제를 모두 모아 계산했습니다.";
const char* const POINT_IS_A_MONTH =
    "점 하나는 한 달 동안 한 연습입니다: 걸린 시간은 연습마다의 값의 평균이고, 정답률은 그 달의 "
    "문제를 모두 모아 계산했습니다.";

const char* const POINT_IS_A_YEAR =
    "점 하나는 한 해 동안 한 연습입니다: 걸린 시간은 연습마다의 값의 평균이고, 정답률은 그 해의 "
    "문제를 모두 모아 계산했습니다.";
const char* const POINT_RANGE_FROM_SESSIONS =
    "연습 기록이 아주 많아서, 걸린 시간의 범위는 점마다 그 안의 연습 값들이 흩어진 정도로 "
    "구했습니다 (평균의 95% 범위). 연습이 3번보다 적은 점에는 범위가 없습니다.";

std::string first_and_last(const std::string& first, const std::string& last) {
  return ": 처음 " + first + " → 마지막 " + last;
}

std::string only_value(const std::string& value) {
  return ": " + value;
}

std::string points(int count, const char* count_word) {
  return " (" + std::to_string(count) + count_word + "). ";
}

// ---------------------------------------------------------------------------------------------
// The table of every session

const char* const TABLE_EXPLANATION =
    "최근 연습이 위에 있습니다. 시간은 보통 값이며, \"—\"는 자료가 모자라 계산하지 않은 칸입니다. "
    "전환 비용은 그 한 번의 연습의 값과 그 한 번의 값의 대략의 범위, 그리고 바뀐 규칙과 같은 "
    "규칙 문제의 수입니다. 한 번의 값은 크게 흔들리므로 한 줄만 보고 판단하지 마세요.";
const char* const TABLE_PERIODS_EXPLANATION =
    "기록이 많아서 최근 석 달의 연습만 한 줄에 하나씩 적고, 그 전의 연습은 한 주, 한 달 또는 한 "
    "해마다 한 줄로 모았습니다. 모은 줄의 정답률은 그 기간의 문제를 모두 모아 계산했고, 시간과 "
    "전환 비용은 연습마다의 값의 평균입니다. 모든 연습의 기록은 CSV 파일에 그대로 있습니다.";

namespace {

std::string times(std::size_t sessions) {
  return " (" + std::to_string(sessions) + "회)";
}

}  // namespace

std::string week_row(const std::string& t, std::size_t sessions) {
  // The Monday of the week: weeks start on Monday, and 1970-01-01 was a Thursday.
  const long day = day_number(t);
  const long monday = day - (day + 3) % 7;
  // Days to a civil date (the inverse of days_from_civil).
  const long z = monday + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  const long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return std::to_string(y) + "년 " + std::to_string(m) + "월 " + std::to_string(d) +
         "일부터 한 주" + times(sessions);
}

std::string month_row(const std::string& t, std::size_t sessions) {
  return std::to_string(part(t, 0, 4)) + "년 " + std::to_string(part(t, 5, 2)) + "월" +
         times(sessions);
}

std::string year_row(const std::string& t, std::size_t sessions) {
  return std::to_string(part(t, 0, 4)) + "년" + times(sessions);
}

std::string period_status(long long completed, long long stopped, long long other) {
  std::string out;
  auto add = [&out](const char* words, long long n) {
    if (n <= 0) return;
    if (!out.empty()) out += "<br>";
    out += std::string(words) + " " + std::to_string(n) + "회";
  };
  add("끝까지 함", completed);
  add("중간에 멈춤", stopped);
  add("그 밖", other);
  return out;
}

std::string mean_of(const std::string& figure) {
  return "평균 " + figure;
}

std::string cost_sessions(std::size_t sessions) {
  return "전환 비용이 나온 연습 " + std::to_string(sessions) + "회";
}

// ---------------------------------------------------------------------------------------------
// About the records

// The browser's storage is no folder the player can open: the records leave it only as a
// download from the start screen.
const char* const IN_THE_BROWSER =
    "게임을 한 번 할 때마다 한 줄이 게임별 기록에, 문제 하나에 답할 때마다 한 줄이 문항별 기록에 "
    "쌓입니다. 두 기록은 이 브라우저 안에 저장되어 있으며, 시작 화면의 \"기록 내려받기\" 단추로 "
    "두 파일(CSV)을 내려받을 수 있습니다. 지금 보시는 이 보고서는 \"기록 보기\"를 누를 때마다 "
    "저장된 기록으로 새로 만들어집니다.";

std::string in_the_folder(const ReportData& data) {
  return "게임을 한 번 할 때마다 한 줄이 <code>" + esc(SESSIONS_FILE_NAME) +
         "</code> 파일에, 문제 하나에 답할 때마다 한 줄이 <code>" + esc(TRIALS_FILE_NAME) +
         "</code> 파일에 쌓입니다. 지금 보시는 이 보고서는 같은 곳에 있는 <code>" +
         esc(REPORT_FILE_NAME) +
         "</code> 파일이며, 게임을 마칠 때마다 새로 만들어집니다. 읽은 폴더: <code>" +
         esc(data.dir.u8string()) + "</code>";
}

const char* const WHAT_IS_WRITTEN =
    "문제마다 적는 것: 날짜와 시각, 단계와 문항, 물은 것(색깔·모양·크기)과 그 앞 문제에서 물은 "
    "것, 화면의 보기와 고른 답, 맞았는지, 답하기까지 걸린 시간, 키보드·마우스·터치 가운데 "
    "무엇으로 답했는지, 답하는 동안 다른 창으로 옮겨 갔는지. 이름 같은 개인 정보는 적지 않으며, "
    "파일은 이 기기 안에만 있고 어디로도 보내지 않습니다. 표 계산 프로그램으로 열어 볼 수 "
    "있습니다 (CSV, UTF-8).";

const char* const SWITCH_COST_EXPLAINED =
    "같은 것을 계속 묻다가 묻는 것이 바뀌면 (예를 들어 색깔을 묻다가 모양을 물으면) 누구나 조금 "
    "더 오래 걸리고 조금 더 자주 틀립니다. 이렇게 규칙이 바뀔 때 드는 부담을 전환 비용이라고 "
    "합니다. 이 보고서에서는 1~7단계에서 규칙이 바뀐 문제에 걸린 보통 시간에서 같은 규칙이 이어진 "
    "문제에 걸린 보통 시간을 뺀 값입니다. 1~7단계에서는 같은 것을 세 번 묻고 바꾸므로 (4번째 "
    "문제는 바뀐 규칙, 2·3·5·6번째 문제는 같은 규칙) 두 가지 문제가 같은 단계, 같은 조건에서 "
    "나옵니다. 8~14단계는 문제마다 규칙이 번갈아 바뀌고, 15~20단계는 크기까지 세 가지를 물어 보기 "
    "수도 다르므로, 이 단계들과 비교하면 규칙이 바뀌는 부담과 단계의 차이가 섞입니다. 그래서 이 "
    "단계들의 보통 시간은 따로 보여 줍니다. 한 번의 연습에는 바뀐 규칙 문제가 많아야 7개뿐이어서 "
    "한 번의 값은 크게 흔들립니다: 어르신의 답하는 속도를 본뜬 모의 실험에서, 실제 값이 같아도 한 "
    "번의 값은 보통 0.3초쯤(표준오차) 벗어났고, 열 번에 한 번쯤은 문제가 모자라 값이 나오지 "
    "않았습니다. 4주 동안 8번의 문제를 모으면 그 흔들림이 0.11초쯤으로 줄어듭니다. 그래서 보호자를 "
    "위한 값은 최근 4주 동안 한 연습의 문제를 모두 모아 계산합니다. 다만 그 값은 4주의 평균이어서, "
    "4주 사이에 달라진 사람의 지금 값과는 다를 수 있습니다.";

const char* const RANGES_EXPLAINED =
    "숫자마다 \"대략 … 사이\"로 범위를 함께 적었습니다. 같은 사람이 같은 날 다시 해도 문제마다 "
    "걸린 시간이 조금씩 달라서, 계산한 값도 달라집니다. 그래서 쓰인 문제들 가운데서 같은 수만큼 "
    "다시 뽑아 (같은 문제가 여러 번 뽑힐 수 있습니다) 같은 계산을 1000번 해 보고, 그 결과의 "
    "가운데 95%가 들어가는 범위를 적었습니다 (부트스트랩). 뽑는 순서는 늘 같게 정해 두어서 "
    "보고서를 다시 만들어도 같은 범위가 나옵니다. 맞힌 비율과 틀린 비율의 범위는 윌슨 방법으로 "
    "구합니다: 모두 맞혔어도 다음에 틀릴 수 있으므로, 범위가 한 점으로 줄지 않습니다. 범위에 "
    "0이 들어 있으면 그 차이가 있는지 이 게임으로는 알 수 없다는 뜻입니다. 그래프의 세로 막대가 "
    "각 점의 범위입니다.";

const char* const CHANGE_EXPLAINED =
    "4주 동안의 변화는 마지막 연습까지 4주 안의 연습을 앞뒤 절반으로 나누어 (가운데 하나는 빼고) "
    "각각의 문제를 모아 비교합니다. 두 절반의 차이도 같은 방법으로 범위를 구해, 그 범위에 0이 "
    "들어 있지 않을 때에만 ↑ 또는 ↓로 적고, 들어 있으면 \"→ 뚜렷한 변화 없음\"으로 적습니다. "
    "정답률도 같은 규칙을 따릅니다. 달라지지 않은 사람에게도 스무 명에 한 명 꼴로는 우연히 "
    "화살표가 나올 수 있고, 거꾸로 실제로 달라졌어도 4주의 연습으로는 화살표가 나오지 않는 일이 "
    "많습니다: 같은 모의 실험에서 4주 동안 전환 비용이 0.45초에서 0.1초로 줄어든 사람은 열 명에 "
    "한 명쯤만, 0.8초에서 0.1초로 줄어든 사람도 열 명에 네 명쯤만 ↓가 붙었습니다. 화살표가 없다고 "
    "달라지지 않았다는 뜻은 아닙니다.";

std::string how_computed() {
  const std::string fewest = std::to_string(MIN_USABLE_TRIALS);
  return "\"보통\" 시간은 걸린 시간을 차례로 늘어놓았을 때 한가운데 값(중앙값)입니다. 걸린 시간과 "
         "전환 비용에는 맞힌 문제만 씁니다. 다음 문제는 빼고 계산합니다: 각 단계의 첫 문제, 틀린 "
         "문제 바로 다음 문제, 답하는 동안 다른 창으로 옮겨 가거나 화면이 가려진 문제, 0.2초보다 "
         "빠르거나 10초보다 오래 걸린 문제. 틀린 비율에는 맞힌 문제와 틀린 문제를 모두 쓰되, 같은 "
         "문제들을 뺍니다. 같은 규칙 문제나 바뀐 규칙 문제가 " +
         fewest +
         "개보다 적으면 숫자를 내지 않습니다. 8~14단계와 15~20단계의 보통 시간도 같은 문제들을 "
         "빼고 맞힌 문제로 계산하며, 그런 문제가 " +
         fewest +
         "개보다 적으면 내지 않습니다. 시간은 초로 적습니다: 보통 걸린 시간은 0.1초까지, 전환 "
         "비용과 그 범위는 0.01초(100분의 1초)까지 적습니다. 그래프의 세로축만은, 값이 모두 "
         "1초보다 "
         "짧으면 밀리초(1000분의 1초)로 적습니다. "
         "정답률은 게임마다 남긴 한 줄의 맞힌 수와 틀린 수로 셉니다. 물은 것별 정답률은 다른 "
         "창으로 옮겨 간 문제를 빼고 세며, 그런 문제가 " +
         fewest + "개보다 적으면 내지 않습니다.";
}

const char* const TIMING_NOTE =
    "걸린 시간은 문제가 화면에 나온 때부터 답을 누른 때까지입니다. 화면이 한 번 바뀌는 시간(약 "
    "17밀리초)과 기기의 입력 지연만큼 차이가 날 수 있으니, 같은 기기에서 한 기록끼리 비교하는 "
    "것이 좋습니다.";

const char* const NOT_DIAGNOSIS =
    "이 게임과 이 기록은 연습을 돕는 도구입니다. 치매나 다른 병을 진단하거나 치료하지 않으며, "
    "의학적인 검사를 대신하지 않습니다. 기억력이나 주의력이 걱정되면 의사와 상의하세요.";

// ---------------------------------------------------------------------------------------------
// The files read

std::string rows_read(long long session_rows, long long trial_rows) {
  return "게임 기록 " + number(session_rows) + "줄, 문제 기록 " + number(trial_rows) +
         "줄을 읽었습니다.";
}

std::string unread_record_file(const UnreadRecordFile& file) {
  return "<code>" + esc(file.file) + "</code>: " + esc(file.reason) + " (읽지 않은 줄 " +
         number(file.rows) + "개)";
}

std::string malformed_count(long long n) {
  return "형식이 맞지 않아 뺀 줄: <strong id=\"malformed-count\">" + number(n) + "</strong>개.";
}

std::string foreign_rows(long long n) {
  return "같은 폴더에 있는 다른 게임의 기록 " + number(n) + "줄은 이 보고서에 넣지 않았습니다.";
}

std::string duplicate_rows(long long n) {
  return "두 번 들어 있는 기록 " + number(n) +
         "줄은 한 번만 셌습니다 (같은 파일을 두 번 모은 경우).";
}

std::string conflicting_count(long long n) {
  return "같은 연습의 같은 문제에 서로 다른 기록이 있어 뺀 줄: <strong id=\"conflicting-count\">" +
         number(n) + "</strong>개 (어느 쪽이 맞는지 알 수 없습니다).";
}

std::string skipped_rows(std::size_t shown, long long all) {
  std::string words = "뺀 줄";
  if (all > static_cast<long long>(shown)) words += " (처음 " + std::to_string(shown) + "개)";
  return words + ":";
}

std::string line_number(long long line) {
  return number(line) + "번째 줄";
}

// ---------------------------------------------------------------------------------------------
// A care centre's index

const char* const INDEX_LEAD =
    "한 사람의 기록이 든 폴더마다 한 줄입니다. 이름을 누르면 그 사람의 보고서가 열립니다. 이 "
    "기록은 연습을 돌아보기 위한 것이며, 치매나 다른 병을 진단하지 않습니다.";

std::string folder_read(const std::string& dir, std::size_t people) {
  return "읽은 폴더: <code>" + esc(dir) + "</code> (" + std::to_string(people) + "명)";
}

const char* const PEOPLE_EXPLAINED =
    "정답률은 마지막 연습의 값과 그 대략의 범위(95%)입니다. 전환 비용은 마지막 연습까지 4주 동안 "
    "한 연습의 문제를 모두 모아 계산한 값(최근 4주 평균)과 그 대략의 범위(95%)이며, 초로 "
    "적습니다. \"4주\"는 그 4주의 연습을 앞뒤 절반으로 나누어 비교한 방향으로, 그 차이가 우연으로 "
    "보기 어려울 때에만 ↑ 또는 ↓로 적고, 그렇지 않으면 \"뚜렷한 변화 없음\"으로 적습니다. 전환 "
    "비용은 줄어드는 쪽이 좋아지는 것입니다. <strong>화살표가 없다고 달라지지 않은 것은 "
    "아닙니다:</strong> "
    "4주의 연습은 문제 수가 적어서, 실제로 좋아진 사람도 화살표 없이 \"뚜렷한 변화 없음\"으로 "
    "나오는 일이 많습니다.";

std::string unread_records(long long n) {
  return "읽지 못한 기록 " + number(n) + "개";
}

std::string session_count(std::size_t n) {
  return std::to_string(n) + "번";
}

std::string four_weeks(Direction d, bool cost) {
  return "4주: " + direction_words(d, cost);
}

}  // namespace dual_task::report::text
