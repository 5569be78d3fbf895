/*
 * Turns the check-up's figures into Korean text, as sentences for a person's page and short
 * fragments for table cells. Costs arrive in milliseconds, and a few small helpers print them as
 * seconds for the longer sentences to combine with names and counts. Where an optional figure is
 * empty, the functions choose another wording rather than print a number. Many results carry their
 * own markup, so a caller that escaped them would show the tags as text.
 */
#include "checkup_report_text.h"

#include <cmath>

#include "dual_task/report/html_format.h"
#include "dual_task/report/report_text.h"

namespace checkup::report::text {

namespace {

using dual_task::report::fixed;
using dual_task::report::percent;

std::string count(long long n) {
  return std::to_string(n);
}

// Seconds of a magnitude, to the hundredth as shown.
std::string magnitude(double ms) {
  return fixed(std::abs(ms) / 1000.0, 2) + "초";
}

// Whether a cost shows as no difference at the hundredth of a second.
bool shows_as_zero(double ms) {
  // The formatter itself is asked, not a threshold, so this test and the printed amount cannot
  // disagree: 3 ms or -3 ms gives 0.00 and counts as zero.
  return fixed(std::abs(ms) / 1000.0, 2) == "0.00";
}

// The two kinds of answer a cost compares.
std::string counts_of(Cost cost, const CostFigure& f) {
  // slower_count and faster_count name expected roles, not what was measured. Same-rule questions
  // of the mixed block are the slower kind for Mixing but the faster kind for Switch, and the
  // wording stays when a cost is negative.
  if (cost == Cost::Mixing) {
    return "섞인 묶음의 같은 규칙 문항 " + count(f.slower_count) + "개, 한 가지 규칙 문항 " +
           count(f.faster_count) + "개";
  }
  return "규칙이 바뀐 문항 " + count(f.slower_count) + "개, 같은 규칙 문항 " +
         count(f.faster_count) + "개";
}

const char* name_of(Cost cost) {
  return cost == Cost::Mixing ? MIXING_NAME : SWITCH_NAME;
}

std::string too_few(Cost cost, const CostFigure& f) {
  return std::string("<strong>") + name_of(cost) +
         "</strong>: 자료가 모자라 계산하지 않았습니다. 두 가지 문항을 각각 " + count(MIN_USABLE) +
         "개 이상 바르게 맞혀야 계산합니다 (이번에는 " + counts_of(cost, f) + ").";
}

}  // namespace

std::string foreign_columns(const std::string& names) {
  return "규칙 점검 기록에 없는 열: " + names;
}

std::string seconds(double ms) {
  // -250 gives -0.25초, while -3 gives 0.00초 without a minus, since the amount shown is zero.
  return (ms < 0 && !shows_as_zero(ms) ? "-" : "") + magnitude(ms);
}

std::string cost_amount(double ms) {
  if (shows_as_zero(ms)) return "차이 없음";
  return magnitude(ms) + (ms > 0 ? " 더" : " 덜");
}

std::string cost_range(const Range& r) {
  // Bounds that print as zero become exactly 0 before a form is chosen. A range from -3 to 250 ms
  // then takes the first form, 0.00~0.25초 더, instead of claiming a decrease of 0.00초. The forms
  // rely on low not being above high.
  const double low = shows_as_zero(r.low) ? 0 : r.low, high = shows_as_zero(r.high) ? 0 : r.high;
  if (low >= 0) return fixed(low / 1000.0, 2) + "~" + magnitude(high) + " 더";
  // Below zero the bound nearer to zero is high, so it goes first: -320 to -180 ms gives
  // 0.18~0.32초 덜.
  if (high <= 0) return fixed(-high / 1000.0, 2) + "~" + magnitude(low) + " 덜";
  return magnitude(low) + " 덜 ~ " + magnitude(high) + " 더";
}

std::string range_clause(const Range& r, bool past) {
  const double low = shows_as_zero(r.low) ? 0 : r.low, high = shows_as_zero(r.high) ? 0 : r.high;
  if (low >= 0) {
    return magnitude(low) + "에서 " + magnitude(high) + " 사이만큼 더 " +
           (past ? "걸렸습니다" : "걸립니다");
  }
  if (high <= 0) {
    return magnitude(high) + "에서 " + magnitude(low) + " 사이만큼 덜 " +
           (past ? "걸렸습니다" : "걸립니다");
  }
  // Zero lies inside the range, so each bound needs its own direction: -50 to 300 ms runs from
  // 0.05초 less to 0.30초 more.
  return magnitude(low) + " 덜 걸리는 것에서 " + magnitude(high) + " 더 걸리는 것 사이" +
         (past ? "였습니다" : "입니다");
}

std::string change_range(const Range& r) {
  // Negative values are worded as a decrease. The result ends without a verb, because cost_change
  // attaches 이어서 or 이고 straight to it.
  const double low = shows_as_zero(r.low) ? 0 : r.low, high = shows_as_zero(r.high) ? 0 : r.high;
  if (low >= 0) return magnitude(low) + "에서 " + magnitude(high) + " 사이만큼 늘어난 것";
  if (high <= 0) return magnitude(high) + "에서 " + magnitude(low) + " 사이만큼 줄어든 것";
  return magnitude(low) + " 줄어든 것에서 " + magnitude(high) + " 늘어난 것 사이";
}

const char* const SECTION_LEAD =
    "일주일에 한 번쯤 하는 7분 남짓의 점검입니다. 색깔로만 고르는 묶음, 모양으로만 고르는 묶음, "
    "두 규칙이 섞인 묶음을 견주어, 규칙을 바꿔 가며 생각하는 데 드는 시간을 잽니다. 위의 연습 "
    "게임과는 따로 계산합니다.";

std::string opening_sentence(const CheckupSummary& s) {
  const CheckupResult* last = s.last();
  if (!last) return {};
  std::string words =
      "규칙 점검은 지금까지 " + count(static_cast<long long>(s.checkups.size())) + "번 했습니다.";
  // This is the last check-up even if it was stopped early, since last() does not look at whole.
  if (last->figures.score) {
    words += " 마지막 점검(" + dual_task::report::text::axis_date(last->session->started_at, true) +
             ")의 종합 점수는 10점 만점에 " + score_text(*last->figures.score) + "입니다.";
  }
  for (const auto& [cost, w] :
       {std::make_pair(Cost::Mixing, &s.mixing), std::make_pair(Cost::Switch, &s.switch_cost)}) {
    const Direction d = w->change.direction;
    // Steady and Unknown add nothing, so the opening speaks of a trend only when the arrow has a
    // direction.
    if (d != Direction::Down && d != Direction::Up) continue;
    words += std::string(" 지난 8주 동안 ") +
             (cost == Cost::Mixing ? "규칙이 섞일 때" : "규칙이 바뀔 때") + " 드는 시간이 " +
             (d == Direction::Down ? "줄었습니다." : "늘었습니다.");
  }
  return words;
}

const char* const NO_WHOLE_CHECKUP =
    "아직 끝까지 마친 점검이 없어서, 여러 번의 점검을 모은 수치는 없습니다.";

const char* const MIXING_EXPLAINED =
    "<strong>섞일 때 드는 시간</strong>은 두 규칙이 섞인 묶음에서 앞 문항과 같은 규칙이 이어진 "
    "문항이, 한 가지 규칙만 나오는 묶음의 문항보다 더 걸린 시간입니다. 두 규칙을 함께 마음에 "
    "두는 데 드는 품입니다.";
const char* const SWITCH_EXPLAINED =
    "<strong>바뀔 때 드는 시간</strong>은 섞인 묶음에서 규칙이 바뀐 문항이, 같은 규칙이 이어진 "
    "문항보다 더 걸린 시간입니다. 둘 다 0에 가까울수록 규칙이 바뀌어도 빨리 따라간 것입니다.";

std::string pool_heading(std::size_t checkups) {
  return "지난 4주 평균 (끝까지 마친 점검 " + count(static_cast<long long>(checkups)) + "번)";
}

std::string pooled_cost(Cost cost, const CostFigure& f) {
  // The sentence leads with the range, so a value without one is not enough; the reader then gets
  // the counts and the minimum instead.
  if (!f.cost_ms || !f.range) return too_few(cost, f);
  return std::string("<strong>") + name_of(cost) + "</strong>: 지난 4주 평균으로 " +
         range_clause(*f.range, false) + " (95% 범위; 가장 그럴듯한 값 " + cost_amount(*f.cost_ms) +
         "; " + counts_of(cost, f) + ").";
}

std::string cost_change(const Change& c, std::size_t checkups) {
  // The sentences below dereference all three figures, so an empty one is treated like Unknown.
  if (c.direction == Direction::Unknown || !c.earlier || !c.later || !c.difference) {
    return "달라졌는지 견주려면 지난 8주에 끝까지 마친 점검이 2번 이상 있어야 합니다 (지금 " +
           count(static_cast<long long>(checkups)) + "번).";
  }
  // seconds keeps the sign, because the cost of a half can be negative. The sentence stays open
  // here for one of the two endings below.
  std::string words = "지난 8주의 점검 " + count(static_cast<long long>(checkups)) +
                      "번을 앞뒤 절반으로 나누면 앞쪽 " + seconds(*c.earlier) + ", 뒤쪽 " +
                      seconds(*c.later) + "입니다. 그 차이는 95% 범위로 " +
                      change_range(*c.difference);
  if (c.direction == Direction::Steady) {
    return words + "이어서, 달라졌는지는 이 점검으로 아직 알 수 없습니다.";
  }
  return std::string("<strong>") +
         (c.direction == Direction::Down ? "↓ 줄었습니다" : "↑ 늘었습니다") + ".</strong> " +
         words + "이고, 이 범위에 0이 들지 않아 우연으로 보기 어렵습니다.";
}

std::string trust(const Reliability& r, const std::optional<double>& sem_ms) {
  std::string words;
  // The error of measurement is told whether or not there is a coefficient, so it goes first and
  // stays in front of each of the endings.
  if (sem_ms) {
    words = "한 번의 점검 값은 실제 값에서 보통 ±" + magnitude(*sem_ms) +
            "쯤 벗어납니다 (측정의 표준오차). ";
  }
  if (!r.coefficient) {
    return words + "주마다의 차이를 얼마나 믿을 만한지는 지난 8주에 끝까지 마친 점검이 " +
           "3번 이상 쌓이면 계산합니다.";
  }
  const double v = *r.coefficient;
  // A split-half estimate can fall below zero, which says no more than zero does, so -0.2 is shown
  // as 0 이하.
  const std::string figure = " (신뢰도 " + (v < 0 ? std::string("0 이하") : fixed(v, 2)) +
                             ", 1에 가까울수록 믿을 만함; 점검 " + count(r.units) +
                             "번의 답을 반씩 나누어 계산)";
  // The limits are inclusive and tested from the top: 0.7 gets the strongest wording, 0.55 the
  // middle one, and 0.3 or a negative value the last.
  if (v >= 0.7) {
    return words +
           "이 수치는 주마다 달라진 만큼이 대부분 실제 변화로 볼 수 있을 만큼 믿을 만합니다" +
           figure + ".";
  }
  if (v >= 0.4) {
    return words +
           "이 수치는 주마다 달라진 만큼 가운데 일부만 실제 변화이고, 나머지는 측정의 "
           "흔들림입니다. 한 번의 값보다 4주 평균을 보세요" +
           figure + ".";
  }
  return words +
         "이 수치는 주마다 달라진 만큼이 대부분 측정의 흔들림이라, 한 주의 값만 보고 나아졌다거나 "
         "나빠졌다고 여길 만큼 믿을 수는 없습니다" +
         figure + ".";
}

std::string pooled_errors(const std::array<ErrorCount, 3>& errors) {
  // Indexed together with errors, so the names must keep the order of the conditions that
  // summarise adds up, and their number must match the array.
  static const char* const NAMES[] = {"한 가지 규칙 묶음", "섞인 묶음의 같은 규칙",
                                      "섞인 묶음의 바뀐 규칙"};
  std::string words = "<strong>틀린 비율</strong> (지난 4주): ";
  for (std::size_t c = 0; c < errors.size(); ++c) {
    const ErrorCount& e = errors[c];
    words += std::string(c > 0 ? ", " : "") + NAMES[c] + " ";
    words += e.rate ? percent(*e.rate) + "%" : dual_task::report::text::NO_FIGURE;
    words += " (" + count(e.answered) + "문항 중 " + count(e.wrong) + "개)";
  }
  return words + ".";
}

std::string pooled_score(const std::optional<double>& mean, int scores) {
  if (!mean) return "<strong>종합 점수</strong>: 계산할 자료가 모자랍니다.";
  return "<strong>종합 점수</strong> (10점 만점): 지난 4주 평균 " + score_text(*mean) + " (점검 " +
         count(scores) + "번).";
}

std::string last_heading(const std::string& started_at) {
  return "마지막 점검: " + dual_task::report::text::long_date(started_at);
}

const char* const STOPPED_NOT_POOLED =
    "중간에 멈춘 점검이라, 여러 번의 점검을 모은 수치에는 넣지 않았습니다.";
const char* const NO_ANSWER_ROWS = "이 점검의 문항 기록이 없어 수치를 계산할 수 없습니다.";

std::string one_checkup_cost(Cost cost, const CostFigure& f) {
  if (!f.cost_ms || !f.range) return too_few(cost, f);
  return std::string("이번 한 번의 점검만 보면 <strong>") + name_of(cost) + "</strong>은 " +
         range_clause(*f.range, true) + " (95% 범위; 가장 그럴듯한 값 " + cost_amount(*f.cost_ms) +
         "; " + counts_of(cost, f) + "). 한 번의 점검은 흔들림이 커서 4주 평균이 더 믿을 만합니다.";
}

std::string one_checkup_score(const CheckupFigures& f) {
  std::string words;
  if (f.accuracy) {
    words = "정답 " + percent(*f.accuracy) + "% (" + count(f.answered) + "문항 중 " +
            count(f.correct) + "개). ";
  }
  if (!f.score) return words + "종합 점수는 계산할 자료가 모자랍니다.";
  words += "종합 점수 10점 만점에 " + score_text(*f.score);
  if (f.mixed_median_ms) {
    words += " (섞인 묶음에서 맞힌 답에 보통 " + seconds(*f.mixed_median_ms) + ")";
  }
  return words + ".";
}

const char* const TABLE_EXPLANATION =
    "한 번의 점검마다의 수치입니다. 시간은 95% 범위를 먼저, 그 아래에 가장 그럴듯한 값과 문항 "
    "수를 적었습니다. 한 번의 점검은 흔들림이 커서 범위가 넓습니다.";

std::string status_words(const CheckupSession& s) {
  // This words the session row, not CheckupResult::whole: a check-up without a row can still count
  // as whole through its number of scored answers.
  if (!s.has_session_row) return "점검 줄 없음";
  return s.status == "completed" ? "마침" : "중간에 멈춤";
}

std::string cost_cell(const CostFigure& f) {
  if (!f.cost_ms || !f.range) return dual_task::report::text::NO_FIGURE;
  return cost_range(*f.range) + "<br><span class=\"trend\">가장 그럴듯한 값 " +
         cost_amount(*f.cost_ms) + ", 문항 " + count(f.slower_count) + "·" + count(f.faster_count) +
         "개</span>";
}

std::string score_text(double score) {
  return fixed(score, 1) + "점";
}

// The numbers are plain text, so a change to the calculation has to be repeated here. As the
// formula is stated, an accuracy of 0.9 with T at 1 second gives 4.5 points, plus 5 × 1.099 ÷
// 1.792 = 3.07 for speed, 7.57 in all, which score_text would show to one decimal.
const char* const HOW_COMPUTED =
    "시간은 바르게 맞힌 답만 셉니다. 0.2초보다 짧거나 10초보다 긴 답, 묶음의 첫 문항, 틀린 "
    "문항 바로 다음 문항, 창이 가려졌던 문항은 뺍니다. 문항마다의 보통 시간은 가장 빠른 10%와 "
    "가장 느린 10%를 뺀 나머지의 로그 평균(기하 평균)이고, 두 보통 시간의 차이가 위의 두 "
    "수치입니다. 95% 범위는 답을 1000번 다시 뽑아 얻습니다. 종합 점수는 0점에서 10점 사이로, "
    "정답률 A에 먼저 5×A점을 주고, 정답률이 80%를 넘을 때에만 빠르기로 5점까지 더합니다: 섞인 "
    "묶음에서 맞힌 답의 가운데 시간 T(0.5초에서 3초 사이로 자름)로 5×(ln 3 − ln T)÷(ln 3 − ln "
    "0.5)점(T는 초). 신뢰도는 점검마다 답을 무작위로 반씩 나누어 두 절반의 수치가 점검 사이에서 "
    "얼마나 같이 움직이는지를 500번 보고 스피어먼–브라운 식으로 고친 값입니다. 주마다 실제로 "
    "달라진 것이 없으면 0에 가깝게 나오는 것이 맞습니다.";
const char* const NOT_DIAGNOSIS =
    "이 점검은 진단이 아니며, 견줄 기준 점수(규준)가 없습니다. 같은 사람의 주마다의 변화를 "
    "살펴보는 데에만 쓰세요.";

std::string rows_read(long long session_rows, long long trial_rows) {
  return "점검 기록 " + count(session_rows) + "줄, 문항 기록 " + count(trial_rows) +
         "줄을 읽었습니다.";
}

std::string left_out(long long malformed, long long duplicates, long long conflicting) {
  // The malformed count is printed even when it is 0, while the other two sentences appear only
  // above 0.
  std::string words = "형식이 맞지 않아 뺀 점검 기록 줄: <strong id=\"checkup-malformed-count\">" +
                      count(malformed) + "</strong>개.";
  if (duplicates > 0)
    words += " 두 번 모인 같은 줄 " + count(duplicates) + "개는 한 번만 셌습니다.";
  if (conflicting > 0) {
    words += " 한 문항을 서로 다르게 적은 줄 " + count(conflicting) + "개는 모두 뺐습니다.";
  }
  return words;
}

const char* const INDEX_EXPLAINED =
    "사람마다 마지막 점검의 종합 점수와, 지난 4주 동안 끝까지 마친 점검을 모은 두 수치입니다. "
    "화살표는 지난 8주의 점검을 앞뒤 절반으로 나눈 차이가 우연으로 보기 어려울 때에만 붙습니다. "
    "점검이 몇 번뿐이면 실제로 달라졌어도 화살표가 없을 수 있습니다.";

std::string checkup_count(std::size_t n) {
  return "점검 " + count(static_cast<long long>(n)) + "번";
}

std::string eight_weeks(const Change& c) {
  switch (c.direction) {
    case Direction::Down:
      return "지난 8주: ↓ 줄었음";
    case Direction::Up:
      return "지난 8주: ↑ 늘었음";
    case Direction::Steady:
      return "지난 8주: 달라졌는지 알 수 없음";
    case Direction::Unknown:
      // Unknown leaves the switch for the last return. Having no default label lets a compiler
      // that checks enum switches point out a new Direction.
      break;
  }
  return "지난 8주: 견줄 점검이 모자람";
}

std::string index_cost(const CostOverWeeks& w) {
  const CostFigure& f = w.pooled;
  if (!f.cost_ms || !f.range) {
    // The eight weeks' words stay even without a pooled cost, since they come from the wider
    // window and have their own wording for too few check-ups.
    return std::string(dual_task::report::text::NO_FIGURE) + "<br><span class=\"trend\">" +
           eight_weeks(w.change) + "</span>";
  }
  return cost_amount(*f.cost_ms) + "<br><span class=\"trend\">95% 범위 " + cost_range(*f.range) +
         "<br>" + eight_weeks(w.change) + "</span>";
}

}  // namespace checkup::report::text
