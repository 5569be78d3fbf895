// The report's words: every Korean text of the pages and of the reasons a row is left out, as
// named texts and as sentences made from the figures, so that the code building the pages holds
// markup and figures only. Texts that carry markup (<strong>, <code>) or figures from the files
// escape what they take from the files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "dual_task/report/progress_stats.h"

namespace dual_task::report::text {

// Rows left out
inline constexpr const char* LINE_TOO_LONG = "줄이 너무 깁니다";
inline constexpr const char* NOT_CSV = "CSV 형식이 맞지 않습니다";
std::string wrong_field_count(std::size_t expected, std::size_t found);
std::string wrong_field_count(std::size_t expected, std::size_t or_expected, std::size_t found);
std::string bad_value(const char* column);
inline constexpr const char* VALUE_IN_UNNAMED_COLUMN = "머리줄에 이름이 없는 칸에 값이 있습니다";

// Record files left out: why a header that looks like this game's cannot be read as one
inline constexpr const char* HEADER_NOT_CSV = "첫 줄(머리줄)이 CSV 형식이 아닙니다";
inline constexpr const char* NOT_THIS_GAMES_HEADER = "첫 줄이 이 게임 기록의 머리줄이 아닙니다";
inline constexpr const char* COLUMNS_OUT_OF_ORDER = "머리줄의 열 순서가 이 게임의 기록과 다릅니다";
inline constexpr const char* UNNAMED_COLUMN = "(이름 없는 열)";
// "머리줄에 빠진 열: score", with the names as given ("a, b 외 3개").
std::string missing_columns(const std::string& names);
std::string foreign_columns(const std::string& names);
std::string repeated_columns(const std::string& names);
std::string more_names(std::size_t n);
std::string other_separator(char separator);

// Units, dates and figures in words
inline constexpr const char* MILLISECONDS = "밀리초";
inline constexpr const char* SECONDS = "초";
inline constexpr const char* NO_FIGURE = "—";
// Seconds, the unit every reader knows: a usual time to a tenth ("1.4초"), a switch cost and the
// ends of its ranges to a hundredth ("0.28초"), where tenths would hide it. Never "-0.00초".
inline constexpr int TIME_DECIMALS = 1;
inline constexpr int COST_DECIMALS = 2;
std::string seconds(double ms, int decimals);
// "-0.70~0.94초"
std::string seconds_range(const Range& r, int decimals);
// A switch cost as the difference of its two usual times as shown, so the parts add up.
std::string cost_seconds(double switch_ms, double repeat_ms);
std::string percent_range(const Range& r);
// "대략 0.9~1.1초 사이": the words a range is given in.
std::string about(const std::string& range);
// "2026년 12월 15일 오후 2시 3분"
std::string long_date(const std::string& t);
// "12월 15일", or "2026.12.15" when the sessions span more than one year.
std::string axis_date(const std::string& t, bool with_year);
// How a session ended, as the table shows it (escaped).
std::string status_words(const SessionSummary& s);
// "바뀐 규칙 6문제, 같은 규칙 22문제": the questions behind a switch cost.
std::string question_counts(std::size_t switch_count, std::size_t repeat_count);
// The direction of a change in words: for accuracy up is good, for the switch cost down is.
std::string direction_words(Direction d, bool cost);

// The page's head and opening
inline constexpr const char* PAGE_TITLE = "키르담 연습 기록";
extern const char* const INTRO_LEAD;
extern const char* const NO_RECORDS_YET;
std::string sessions_so_far(const std::vector<SessionSummary>& sessions);
// Counts of what was left out, joined into the notice near the top.
std::string unread_rows(long long n);
std::string unreadable_files(std::size_t n);
std::string unread_record_files(std::size_t files, long long rows);
std::string conflicting_rows(long long n);
std::string left_out_notice(const std::string& counts);

// The first screen: how the player is doing, in what the game measures reliably over the weeks.
inline constexpr const char* FIRST_HEADING = "한눈에 보기";
struct RecentPractice {
  std::string first_started_at, last_started_at;
  std::size_t sessions = 0;
  long long right = 0, answered = 0;
  std::optional<double> usual_ms;  // the median of the weeks' usable answers
};
// One sentence: the period, the accuracy and the usual answer time in seconds.
std::string how_practice_went(const RecentPractice& recent);
// How the accuracy moved over the weeks in plain words; empty when it cannot be compared.
std::string how_accuracy_moved(Direction d);

// The last four weeks, for the carer
inline constexpr const char* RECENT_HEADING = "보호자분께: 최근 4주의 자세한 값";
extern const char* const RECENT_LEAD;
std::string recent_window(const std::string& first_started_at, std::size_t sessions);
// The pooled switch cost, or why there is none.
std::string pooled_cost(const PooledCost& pooled, const std::optional<Range>& range);
std::string cost_change(const Change& change);
std::string accuracy_change(const Change& change);

// The last session
inline constexpr const char* LAST_HEADING = "마지막 연습";
std::string played_at(const std::string& started_at);
extern const char* const NOTHING_ANSWERED;
std::string last_accuracy(const SessionSummary& s);
extern const char* const CONFLICTING_SESSION;
extern const char* const NO_TRIAL_ROWS;
// What the session's trial rows tell, one paragraph each: time taken, switch cost, the other
// levels' times, error rates, accuracy per rule (those without figures left out).
std::vector<std::string> trial_findings(const SessionSummary& s);

// The charts
inline constexpr const char* UNIT = "단위: ";
extern const char* const NOTHING_TO_DRAW;
// What a chart's point stands for, when not one session, and its count word ("14번").
inline constexpr const char* COUNT_SESSIONS = "번";
inline constexpr const char* COUNT_WEEKS = "주";
inline constexpr const char* COUNT_MONTHS = "달";
inline constexpr const char* COUNT_YEARS = "해";
extern const char* const POINT_IS_A_WEEK;
extern const char* const POINT_IS_A_MONTH;
extern const char* const POINT_IS_A_YEAR;
// A long history's chart: the range of a point's time is that of the mean of its sessions'.
extern const char* const POINT_RANGE_FROM_SESSIONS;
// A line's first and last value in the chart's note: ": 처음 … → 마지막 …" and the count.
std::string first_and_last(const std::string& first, const std::string& last);
std::string only_value(const std::string& value);
std::string points(int count, const char* count_word);
struct ChartText {
  const char* heading;
  const char* explanation;
  const char* title;
};
inline constexpr ChartText ACCURACY_CHART{
    "정답률",
    "연습마다 맞힌 문제의 비율입니다. 가로축은 연습한 날짜 순서이고, 세로 막대는 각 점의 대략의 "
    "범위입니다.",
    "연습마다의 정답률"};
inline constexpr ChartText RESPONSE_TIME_CHART{
    "걸린 시간",
    "답을 고르기까지 걸린 보통 시간입니다. 1~7단계에서는 같은 규칙이 이어진 문제와 규칙이 바뀐 "
    "문제를 따로 그렸고, 규칙이 번갈아 바뀌는 8~14단계와 세 가지를 묻는 15~20단계는 각각 따로 "
    "그렸습니다. 점이 없는 날은 자료가 모자라 계산하지 않은 날입니다.",
    "단계별로 걸린 보통 시간"};
inline constexpr ChartText SWITCH_COST_CHART{
    "전환 비용: 규칙이 바뀔 때 더 걸린 시간",
    "1~7단계에서 규칙이 바뀐 문제에 같은 규칙 문제보다 더 걸린 시간입니다. 0에 가까울수록 규칙이 "
    "바뀌어도 빨리 따라간 것입니다. 한 번의 연습에는 바뀐 규칙 문제가 몇 개뿐이라, 달라진 것이 "
    "없어도 점 하나가 0.3초쯤은 우연히 오르내립니다 (세로 막대가 그 범위입니다). 그래서 점 하나나 "
    "두 점의 차이는 읽지 마시고, 여러 주에 걸친 흐름과 위의 최근 4주 평균을 보세요.",
    "연습마다의 전환 비용"};
inline constexpr ChartText RULE_CHART{
    "물은 것별 정답률 (색깔 / 모양 / 크기)",
    "색깔, 모양, 크기를 물은 문제마다 맞힌 비율입니다. 크기는 15단계부터 나옵니다.",
    "물은 것별 정답률"};

inline constexpr const char* ACCURACY_LINE = "정답률";
inline constexpr const char* REPEAT_LINE = "1~7단계, 같은 규칙";
inline constexpr const char* SWITCH_LINE = "1~7단계, 바뀐 규칙";
inline constexpr const char* ALTERNATING_LINE = "8~14단계 (번갈아)";
inline constexpr const char* THREE_RULE_LINE = "15~20단계 (세 가지)";
inline constexpr const char* SWITCH_COST_LINE = "전환 비용";

// The table of every session
inline constexpr const char* TABLE_HEADING = "모든 연습";
extern const char* const TABLE_EXPLANATION;
// A long history's table: what its rows of a week, a month or a year show.
extern const char* const TABLE_PERIODS_EXPLANATION;
// "2026년 3월 2일부터 한 주 (5회)", "2026년 3월 (12회)", "2026년 (300회)": a row's period, from
// the start of its first session.
std::string week_row(const std::string& first_started_at, std::size_t sessions);
std::string month_row(const std::string& first_started_at, std::size_t sessions);
std::string year_row(const std::string& first_started_at, std::size_t sessions);
// How the period's sessions ended: "끝까지 함 10회<br>중간에 멈춤 2회".
std::string period_status(long long completed, long long stopped, long long other);
// "평균 1.2초": the mean of the sessions' usual times.
std::string mean_of(const std::string& figure);
// "전환 비용이 나온 연습 8회": the sessions behind a period's mean cost.
std::string cost_sessions(std::size_t sessions);
inline constexpr const char* TABLE_NAME = "모든 연습 표";
inline constexpr const char* COLUMN_DATE = "날짜";
inline constexpr const char* COLUMN_RESULT = "결과";
inline constexpr const char* COLUMN_ACCURACY = "정답률";
inline constexpr const char* COLUMN_TIME = "걸린 시간";
inline constexpr const char* COLUMN_COST = "전환 비용";

// About the records
inline constexpr const char* ABOUT_HEADING = "이 기록에 대해";
inline constexpr const char* WHERE_HEADING = "무엇을 어디에 기록하나요";
extern const char* const IN_THE_BROWSER;
std::string in_the_folder(const ReportData& data);
extern const char* const WHAT_IS_WRITTEN;
inline constexpr const char* SWITCH_COST_HEADING = "전환 비용이란";
extern const char* const SWITCH_COST_EXPLAINED;
inline constexpr const char* TRUST_HEADING = "얼마나 믿을 수 있나요";
extern const char* const RANGES_EXPLAINED;
extern const char* const CHANGE_EXPLAINED;
inline constexpr const char* HOW_HEADING = "어떻게 계산하나요";
std::string how_computed();
extern const char* const TIMING_NOTE;
inline constexpr const char* NOT_DIAGNOSIS_HEADING = "연습 기록입니다, 진단이 아닙니다";
extern const char* const NOT_DIAGNOSIS;

// The files read
inline constexpr const char* FILES_HEADING = "읽은 파일";
inline constexpr const char* FILES_AND_PROBLEMS_HEADING = "읽은 파일과 읽지 못한 기록";
inline constexpr const char* SESSION_FILES = "게임 기록 파일:";
inline constexpr const char* TRIAL_FILES = "문제 기록 파일:";
inline constexpr const char* UNKNOWN_FILES = "형식을 알 수 없어 읽지 않은 CSV 파일:";
inline constexpr const char* UNREADABLE_FILES = "열 수 없었던 파일이나 폴더와 그 까닭:";
inline constexpr const char* UNREAD_RECORD_FILES =
    "이 게임의 기록 같지만 머리줄이 맞지 않아 읽지 못한 파일과 그 까닭:";
// One of them as a list item's text: its name, why, and how many rows it holds (escaped).
std::string unread_record_file(const UnreadRecordFile& file);
std::string rows_read(long long session_rows, long long trial_rows);
std::string malformed_count(long long n);
std::string foreign_rows(long long n);
std::string duplicate_rows(long long n);
std::string conflicting_count(long long n);
// "뺀 줄 (처음 20개):", the first words of the list of rows left out.
std::string skipped_rows(std::size_t shown, long long all);
std::string line_number(long long line);

// A care centre's index
inline constexpr const char* INDEX_TITLE = "키르담 연습 기록 모음";
extern const char* const INDEX_LEAD;
std::string folder_read(const std::string& dir, std::size_t people);
inline constexpr const char* PEOPLE_HEADING = "사람별 기록";
extern const char* const PEOPLE_EXPLAINED;
inline constexpr const char* PEOPLE_TABLE_NAME = "사람별 기록 표";
inline constexpr const char* COLUMN_NAME = "이름";
inline constexpr const char* COLUMN_LAST = "마지막 연습";
inline constexpr const char* COLUMN_SESSIONS = "연습 횟수";
inline constexpr const char* COLUMN_RECENT_COST = "전환 비용 (최근 4주 평균)";
std::string unread_records(long long n);
inline constexpr const char* NO_RECORDS = "아직 기록이 없습니다.";
std::string session_count(std::size_t n);
std::string four_weeks(Direction d, bool cost);
// Folders that could not be listed, links that could not be followed, files that could not be
// opened.
inline constexpr const char* UNREADABLE_FOLDERS = "열 수 없었던 폴더와 파일";
inline constexpr const char* UNREAD_RECORD_FILES_HEADING = "읽지 못한 기록 파일";

}  // namespace dual_task::report::text
