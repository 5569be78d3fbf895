// The words of the check-up's part of the report: every Korean text of its section, of its part
// of the care centre's index and of the reasons its rows are left out, as named texts and as
// sentences made from the figures. Times a person reads are in seconds; every range says what it
// is a range of; a figure of one check-up comes after its range, never before it.
#pragma once

#include <string>

#include "checkup/measures.h"
#include "checkup_summary.h"

namespace checkup::report::text {

// Rows and files left out
inline constexpr const char* NOT_CHECKUP_HEADER = "첫 줄이 규칙 점검 기록의 머리줄이 아닙니다";
std::string foreign_columns(const std::string& names);

// Times in seconds, two decimals: "0.25초".
std::string seconds(double ms);
// A cost as an amount: "0.25초 더", "0.05초 덜", "차이 없음".
std::string cost_amount(double ms);
// A cost's 95 % range, short: "0.18~0.32초 더", "0.05초 덜 ~ 0.30초 더".
std::string cost_range(const Range& r);
// The same as a sentence's end: "0.18초에서 0.32초 사이만큼 더 걸립니다" (걸렸습니다 when past).
std::string range_clause(const Range& r, bool past);
// A change's 95 % range: "0.05초에서 0.20초 사이만큼 줄어든 것".
std::string change_range(const Range& r);

// The section of the person's page
inline constexpr const char* SECTION_HEADING = "규칙 점검";
extern const char* const SECTION_LEAD;
// The one plain sentence about the check-ups, for the opening of the page; empty without any.
std::string opening_sentence(const CheckupSummary& s);
extern const char* const NO_WHOLE_CHECKUP;
inline constexpr const char* MIXING_NAME = "섞일 때 드는 시간";
inline constexpr const char* SWITCH_NAME = "바뀔 때 드는 시간";
extern const char* const MIXING_EXPLAINED;
extern const char* const SWITCH_EXPLAINED;
std::string pool_heading(std::size_t checkups);
// The pooled cost of the four weeks, range first.
std::string pooled_cost(Cost cost, const CostFigure& f);
// How the cost moved over the eight weeks' check-ups.
std::string cost_change(const Change& c, std::size_t checkups);
// How far one check-up's cost can be trusted.
std::string trust(const Reliability& r, const std::optional<double>& sem_ms);
std::string pooled_errors(const std::array<ErrorCount, 3>& errors);
std::string pooled_score(const std::optional<double>& mean, int scores);

// The last check-up
std::string last_heading(const std::string& started_at);
extern const char* const STOPPED_NOT_POOLED;
extern const char* const NO_ANSWER_ROWS;
// One check-up's cost, range first, with the warning that one check-up swings.
std::string one_checkup_cost(Cost cost, const CostFigure& f);
std::string one_checkup_score(const CheckupFigures& f);

// The table of every check-up
inline constexpr const char* TABLE_HEADING = "모든 점검";
inline constexpr const char* TABLE_NAME = "모든 점검 표";
extern const char* const TABLE_EXPLANATION;
inline constexpr const char* COLUMN_DATE = "날짜";
inline constexpr const char* COLUMN_SCORE = "종합 점수 (10점 만점)";
inline constexpr const char* COLUMN_ACCURACY = "정답률";
std::string status_words(const CheckupSession& s);
// A cost as a table cell's text: its range, then its value and counts.
std::string cost_cell(const CostFigure& f);
std::string score_text(double score);

// How the figures are made
inline constexpr const char* HOW_HEADING = "점검 수치는 어떻게 계산하나요";
extern const char* const HOW_COMPUTED;
extern const char* const NOT_DIAGNOSIS;

// The files read
inline constexpr const char* FILES_HEADING = "점검 기록 파일";
inline constexpr const char* CHECKUP_FILES = "읽은 점검 기록 파일:";
std::string rows_read(long long session_rows, long long trial_rows);
std::string left_out(long long malformed, long long duplicates, long long conflicting);
inline constexpr const char* SKIPPED_ROWS = "형식이 맞지 않아 뺀 점검 기록 줄 (처음 몇 개):";
inline constexpr const char* UNREAD_FILES =
    "규칙 점검 기록 같지만 머리줄이 맞지 않아 읽지 못한 파일과 그 까닭:";

// The care centre's index
inline constexpr const char* INDEX_HEADING = "규칙 점검 (사람별)";
extern const char* const INDEX_EXPLAINED;
inline constexpr const char* INDEX_TABLE_NAME = "사람별 규칙 점검 표";
inline constexpr const char* COLUMN_NAME = "이름";
inline constexpr const char* COLUMN_LAST = "마지막 점검 (횟수)";
inline constexpr const char* COLUMN_LAST_SCORE = "종합 점수 (마지막 점검)";
inline constexpr const char* COLUMN_MIXING = "섞일 때 드는 시간 (지난 4주)";
inline constexpr const char* COLUMN_SWITCH = "바뀔 때 드는 시간 (지난 4주)";
inline constexpr const char* NO_CHECKUPS = "점검 기록이 없습니다.";
// "점검 6번", under the last check-up's date.
std::string checkup_count(std::size_t n);
// The arrow of the eight weeks in words: "지난 8주: ↓ 줄었음".
std::string eight_weeks(const Change& c);
// The pooled cost as an index cell: the value with its range and the arrow.
std::string index_cost(const CostOverWeeks& w);

}  // namespace checkup::report::text
