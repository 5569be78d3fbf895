// The check-up's part of the progress report: its records read back with the report's care
// (bad rows and look-alike files named, copies counted once), the figures of planned check-ups
// recovered within their ranges, the four weeks pooled and the arrows of the eight weeks, its
// words (seconds, ranges before one check-up's figure), and its parts of the person's page and
// of the care centre's index.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "checkup/report/checkup_report_text.h"
#include "checkup/report/checkup_section.h"
#include "checkup/trial_record.h"
#include "checkup_sample.h"
#include "dual_task/report/family_part.h"
#include "dual_task/report/report_text.h"
#include "report_sample.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using checkup::Cost;
using checkup::Direction;
using checkup::report::CheckupPart;
using test_support::TempDir;

const std::string SESSIONS = std::string(checkup::GAME_KEY) + "_sessions.csv";

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

const CheckupPart* part_of(const dual_task::ReportData& data) {
  return dynamic_cast<const CheckupPart*>(data.family_part.get());
}

// The check-up's section of a page, from its opening tag to its end.
std::string section_of(const std::string& page, const std::string& id = "checkup") {
  const std::size_t at = page.find("<section id=\"" + id + "\"");
  if (at == std::string::npos) return {};
  return page.substr(at, page.find("</section>", at) - at);
}

bool within(const checkup::CostFigure& f, double truth) {
  return f.range && f.range->low <= truth && truth <= f.range->high;
}

}  // namespace

// Four weekly check-ups of a person with known costs: each figure recovered within its range,
// the four weeks pooled over exactly those check-ups, and the page says so in seconds.
TEST(CheckupReport, PlannedCostsComeBackWithinTheirRanges) {
  TempDir dir;
  checkup_sample::Person person;
  person.mixing_ms = 250;
  person.switch_ms = 150;
  checkup_sample::write(dir.path(), person, 4, 2031);
  const dual_task::ReportData data = dual_task::load_report_data(dir.path());
  const CheckupPart* part = part_of(data);
  ASSERT_NE(part, nullptr);
  const checkup::report::CheckupSummary& s = part->summary();
  ASSERT_EQ(s.checkups.size(), 4u);
  EXPECT_EQ(s.pool.size(), 4u);
  int covered = 0;
  for (const checkup::report::CheckupResult& r : s.checkups) {
    EXPECT_TRUE(r.whole);
    EXPECT_EQ(r.figures.answered, 134);
    covered += within(r.figures.mixing, 250) + within(r.figures.switch_cost, 150);
    // Usual times near the planned ones (σ 0.25 over about 25 to 50 answers).
    EXPECT_NEAR(*r.figures.conditions[0].usual_ms, 1300, 130);
  }
  EXPECT_GE(covered, 7);  // 95 % ranges: eight of eight expected, one miss tolerated
  EXPECT_TRUE(within(s.mixing.pooled, 250));
  EXPECT_TRUE(within(s.switch_cost.pooled, 150));
  // Four check-ups' answers together: a narrower range than one check-up's.
  const auto width = [](const checkup::CostFigure& f) { return f.range->high - f.range->low; };
  EXPECT_LT(width(s.switch_cost.pooled), width(s.checkups.back().figures.switch_cost));
  EXPECT_EQ(s.switch_cost.pooled.slower_count, [&] {
    int n = 0;
    for (const auto& r : s.checkups) n += r.figures.switch_cost.slower_count;
    return n;
  }());
  ASSERT_TRUE(s.switch_cost.sem_ms);
  EXPECT_GT(*s.switch_cost.sem_ms, 40);
  EXPECT_LT(*s.switch_cost.sem_ms, 200);
  ASSERT_TRUE(s.mean_score);
  EXPECT_GT(*s.mean_score, 5);  // accuracy above 80 % adds a share for speed
  EXPECT_LT(*s.mean_score, 10);

  const std::string page = dual_task::render_progress_report(data);
  const std::string section = section_of(page);
  ASSERT_FALSE(section.empty());
  // After the practice game's figures, before the page's notes.
  EXPECT_LT(page.find("id=\"sessions\"") == std::string::npos ? 0 : page.find("id=\"sessions\""),
            page.find("id=\"checkup\""));
  EXPECT_LT(page.find("id=\"checkup\""), page.find("id=\"about\""));
  EXPECT_EQ(section.find("밀리초"), std::string::npos) << "times a person reads are in seconds";
  EXPECT_NE(section.find("지난 4주 평균"), std::string::npos);
  EXPECT_NE(section.find("0."), std::string::npos);
  // One check-up's figure comes after its range, never before.
  const std::size_t one = section.find("이번 한 번의 점검만 보면");
  ASSERT_NE(one, std::string::npos);
  const std::size_t range = section.find("95% 범위", one), value = section.find("그럴듯한", one);
  EXPECT_LT(range, value);
  EXPECT_NE(section.find("진단이 아니며"), std::string::npos);
  // The opening sentence for the page's first screen, also at the top of the section.
  const std::string opening = part->opening_sentence();
  EXPECT_NE(opening.find("4번"), std::string::npos);
  EXPECT_NE(section.find(opening), std::string::npos);
}

// What the rows the game itself writes look like is what the loader takes: a whole plan written
// by the game's own row writer reads back with no row left out.
TEST(CheckupReport, ReadsTheGamesOwnRows) {
  TempDir dir;
  std::mt19937 random(5);
  const checkup::CheckupPlan plan = checkup::make_checkup_plan(random);
  std::string trials = checkup::TRIAL_HEADER;
  for (std::size_t i = 0; i < plan.questions.size(); ++i) {
    checkup::TrialRecordRow row;
    row.session_started_at = "2026-12-16T15:41:21";
    row.trial_index = static_cast<int>(i) + 1;
    row.block = static_cast<int>(plan.questions[i].block) + 1;
    row.question = plan.questions[i];
    row.chosen_side = checkup::side_word(plan.questions[i].correct);
    row.correct = true;
    row.rt_ms = 1200 + static_cast<int>(i % 7) * 40;
    row.input = "key";
    row.platform = "linux";
    row.session_id = "2026-12-16T15:41:21.123+09:00-1-3f9a2c1e";
    trials += checkup::trial_csv_row(row);
  }
  write(dir.path() / checkup::TRIALS_FILE_NAME, trials);
  const checkup::report::CheckupRecords r = checkup::report::load_checkup_records(dir.path());
  EXPECT_EQ(r.malformed_rows, 0) << (r.skipped_examples.empty() ? ""
                                                                : r.skipped_examples[0].reason);
  EXPECT_EQ(r.trial_rows, static_cast<long long>(plan.questions.size()));
  ASSERT_EQ(r.sessions.size(), 1u);
  EXPECT_TRUE(checkup::report::is_whole(r.sessions[0]));  // every scored question is there
}

// Each kind of damage to a row is named with its file, line and the column at fault; the other
// rows still count, and nothing crashes.
TEST(CheckupReport, BadRowsAreNamed) {
  using C = checkup::TrialColumn;
  struct Case {
    const char* what;
    std::size_t column;
    const char* value;
    const char* named;  // in the reason
  };
  const Case cases[] = {
      {"the correct side against the rule", C::CorrectSide, "flip", "correct_side"},
      {"right although the other side was chosen", C::ChosenSide, "flip", "correct"},
      {"a colour the check-up has not", C::ObjectColor, "빨강", "object_color"},
      {"an option the check-up has not", C::LeftOption, "빨강 세모", "left_option"},
      {"a time that is no number", C::RtMs, "12x", "rt_ms"},
      {"a session key cut short", C::SessionId, "2026-11-04T10:00:00.250+09", "session_id"},
      {"a block kind unknown", C::BlockKind, "double", "block_kind"},
      {"a rule unknown", C::Rule, "size", "rule"},
      {"a flag that is no flag", C::Scored, "yes", "scored"},
      {"a date that is none", C::SessionStartedAt, "2026-13-01T10:00:00", "session_started_at"},
  };
  std::mt19937 random(3);
  const checkup_sample::Checkup c =
      checkup_sample::make_checkup(checkup_sample::timestamp(300), 1, {}, 250, 150, random);
  std::vector<std::string> rows;
  for (std::size_t at = 0, end; (end = c.trial_rows.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    rows.push_back(c.trial_rows.substr(at, end - at));
  }
  const auto split = [](const std::string& row) {
    std::vector<std::string> f;
    std::size_t at = 0;
    for (std::size_t comma; (comma = row.find(',', at)) != std::string::npos; at = comma + 1) {
      f.push_back(row.substr(at, comma - at));
    }
    f.push_back(row.substr(at));
    return f;
  };
  const auto join = [](const std::vector<std::string>& f) {
    std::string s;
    for (std::size_t i = 0; i < f.size(); ++i) s += (i > 0 ? "," : "") + f[i];
    return s;
  };
  // A scored question in the middle of the mixed block, so that each field matters.
  const std::size_t target = 60;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::string> f = split(rows[target]);
    if (std::string(k.value) == "flip") {
      std::string& side = f[k.column];
      side = side == "left" ? "right" : "left";
    } else {
      f[k.column] = k.value;
    }
    TempDir dir;
    std::string trials = checkup_sample::trial_header();
    for (std::size_t i = 0; i < rows.size(); ++i)
      trials += (i == target ? join(f) : rows[i]) + "\r\n";
    write(dir.path() / checkup::TRIALS_FILE_NAME, trials);
    write(dir.path() / SESSIONS, std::string(checkup_sample::SESSION_HEADER) + c.session_row);
    const dual_task::ReportData data = dual_task::load_report_data(dir.path());
    const CheckupPart* part = part_of(data);
    ASSERT_NE(part, nullptr);
    const checkup::report::CheckupRecords& r = part->records();
    EXPECT_EQ(r.malformed_rows, 1);
    EXPECT_EQ(r.trial_rows, static_cast<long long>(rows.size() - 1));
    ASSERT_EQ(r.skipped_examples.size(), 1u);
    EXPECT_EQ(r.skipped_examples[0].file, checkup::TRIALS_FILE_NAME);
    EXPECT_EQ(r.skipped_examples[0].line, static_cast<long long>(target) + 2);
    EXPECT_NE(r.skipped_examples[0].reason.find(k.named), std::string::npos)
        << r.skipped_examples[0].reason;
    // The page lists it under the check-up's files.
    const std::string section = section_of(dual_task::render_progress_report(data));
    EXPECT_NE(section.find(k.named), std::string::npos);
    EXPECT_NE(section.find("checkup-malformed-count\">1<"), std::string::npos);
  }

  // Whole lines that are no rows: a field too few, a quote left open, a session row whose score
  // is not its right answers. The last line without its line end is still being written: no
  // fault.
  TempDir dir;
  std::string trials = checkup_sample::trial_header();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i == 10)
      trials += rows[i].substr(0, rows[i].rfind(',')) + "\r\n";
    else if (i == 11)
      trials += "\"" + rows[i] + "\r\n";
    else
      trials += rows[i] + "\r\n";
  }
  trials += rows.back().substr(0, 30);
  write(dir.path() / checkup::TRIALS_FILE_NAME, trials);
  std::vector<std::string> session = split(c.session_row.substr(0, c.session_row.size() - 2));
  session.back() = "0";
  write(dir.path() / SESSIONS,
        std::string(checkup_sample::SESSION_HEADER) + join(session) + "\r\n");
  const checkup::report::CheckupRecords r = checkup::report::load_checkup_records(dir.path());
  EXPECT_EQ(r.malformed_rows, 3);
  ASSERT_EQ(r.skipped_examples.size(), 3u);
  std::vector<std::string> reasons;
  for (const auto& s : r.skipped_examples) reasons.push_back(s.file + ":" + std::to_string(s.line));
  EXPECT_NE(std::find(reasons.begin(), reasons.end(), SESSIONS + ":2"), reasons.end());
  EXPECT_NE(
      std::find(reasons.begin(), reasons.end(), std::string(checkup::TRIALS_FILE_NAME) + ":12"),
      reasons.end());
  EXPECT_NE(
      std::find(reasons.begin(), reasons.end(), std::string(checkup::TRIALS_FILE_NAME) + ":13"),
      reasons.end());
  // Without its session row the check-up stands on its trial rows.
  ASSERT_EQ(r.sessions.size(), 1u);
  EXPECT_FALSE(r.sessions[0].has_session_row);
}

// The folder of both games: the first game's page neither counts the check-up's rows as its own
// nor lists its trial file as one it cannot tell; files that look like the check-up's but cannot
// be read are named with the reason; a folder gathered twice counts once; one question given by
// two different rows keeps neither.
TEST(CheckupReport, FilesOfBothGamesAndLookAlikes) {
  TempDir dir;
  report_sample::write(dir.path() / "a", 6, 11);
  checkup_sample::write(dir.path() / "a", {}, 3, 9);
  fs::create_directories(dir.path() / "b");
  for (const auto& e : fs::directory_iterator(dir.path() / "a")) {
    fs::copy_file(e.path(), dir.path() / "b" / e.path().filename());
  }
  // A re-saved copy with a column lost, and one with two columns swapped.
  std::string header = checkup_sample::trial_header();
  std::string lost = header;
  lost.erase(lost.find("focus_lost,"), std::string("focus_lost,").size());
  write(dir.path() / "velmora_41_rule_checkup_trials (2).csv", lost + "x\r\ny\r\n");
  std::string swapped = header;
  swapped.replace(swapped.find("rt_ms,input"), 11, "input,rt_ms");
  write(dir.path() / "other.csv", swapped + "x\r\n");
  // A file of neither game stays unknown.
  write(dir.path() / "notes.csv", "a,b\r\n1,2\r\n");

  const dual_task::ReportData data = dual_task::load_report_data(dir.path());
  EXPECT_EQ(data.sessions.size(), 6u);
  EXPECT_EQ(data.malformed_rows, 0);
  EXPECT_EQ(data.unknown_files, std::vector<std::string>{"notes.csv"});
  const CheckupPart* part = part_of(data);
  ASSERT_NE(part, nullptr);
  const checkup::report::CheckupRecords& r = part->records();
  EXPECT_EQ(r.sessions.size(), 3u);
  EXPECT_EQ(r.session_files.size(), 2u);
  EXPECT_EQ(r.trial_files.size(), 2u);
  EXPECT_EQ(r.duplicate_rows, 3 + 3 * 149);
  EXPECT_EQ(r.malformed_rows, 0);
  ASSERT_EQ(r.unread_record_files.size(), 2u);
  for (const dual_task::UnreadRecordFile& f : r.unread_record_files) {
    SCOPED_TRACE(f.file);
    if (f.file == "other.csv") {
      EXPECT_EQ(f.reason, dual_task::report::text::COLUMNS_OUT_OF_ORDER);
      EXPECT_EQ(f.rows, 1);
    } else {
      EXPECT_NE(f.reason.find("focus_lost"), std::string::npos);
      EXPECT_EQ(f.rows, 2);
    }
  }
  const std::string section = section_of(dual_task::render_progress_report(data));
  EXPECT_NE(section.find("other.csv"), std::string::npos);

  // One question given by two different rows: both left out, the rest kept.
  TempDir one;
  checkup_sample::write(one.path(), {}, 1, 4);
  std::string trials = read(one.path() / checkup::TRIALS_FILE_NAME);
  const std::size_t row = trials.find("\r\n", trials.find("\r\n") + 1) + 2;  // the 2nd row
  std::string changed = trials.substr(row, trials.find("\r\n", row) - row);
  changed.replace(changed.find(",key,"), 5, ",touch,");
  trials += changed + "\r\n";
  write(one.path() / checkup::TRIALS_FILE_NAME, trials);
  const checkup::report::CheckupRecords c = checkup::report::load_checkup_records(one.path());
  ASSERT_EQ(c.sessions.size(), 1u);
  EXPECT_EQ(c.conflicting_rows, 2);
  EXPECT_EQ(c.sessions[0].trial_rows, 148);
}

// The four weeks pooled and the eight weeks' arrows over people who change and who do not: an
// arrow only where the planned change is large, none for the unchanging, none from one check-up.
TEST(CheckupReport, PoolingAndArrows) {
  struct Case {
    const char* who;
    int checkups;
    double mixing_step, switch_step;
    Direction mixing, switch_cost;
    std::size_t pooled, compared;
  };
  const Case cases[] = {
      {"unchanging", 8, 0, 0, Direction::Steady, Direction::Steady, 4, 8},
      {"switch cost falling by 80 ms a week", 8, 0, -80, Direction::Steady, Direction::Down, 4, 8},
      {"mixing cost rising by 80 ms a week", 8, 80, 0, Direction::Up, Direction::Steady, 4, 8},
      {"twelve weeks, unchanging", 12, 0, 0, Direction::Steady, Direction::Steady, 4, 8},
      {"one check-up", 1, 0, 0, Direction::Unknown, Direction::Unknown, 1, 1},
  };
  int held = 0, ranges = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.who);
    TempDir dir;
    checkup_sample::Person p;
    p.mixing_ms = 300;
    p.switch_ms = 400;
    p.mixing_step_ms = k.mixing_step;
    p.switch_step_ms = k.switch_step;
    checkup_sample::write(dir.path(), p, k.checkups, 77);
    const checkup::report::CheckupRecords r = checkup::report::load_checkup_records(dir.path());
    const checkup::report::CheckupSummary s = checkup::report::summarise(r);
    EXPECT_EQ(s.pool.size(), k.pooled);
    EXPECT_EQ(s.changes.size(), k.compared);
    EXPECT_EQ(s.mixing.change.direction, k.mixing);
    EXPECT_EQ(s.switch_cost.change.direction, k.switch_cost);
    // The pooled figure is that of the last four weeks: its range holds the truth of those weeks.
    const double last = k.checkups - 1, weeks = static_cast<double>(k.pooled);
    const double mean_step = last - (weeks - 1) / 2;
    held += within(s.switch_cost.pooled, 400 + k.switch_step * mean_step);
    held += within(s.mixing.pooled, 300 + k.mixing_step * mean_step);
    ranges += 2;
    const std::string opening = checkup::report::text::opening_sentence(s);
    const bool fell = k.switch_cost == Direction::Down, rose = k.mixing == Direction::Up;
    EXPECT_EQ(opening.find("바뀔 때 드는 시간이 줄었습니다") != std::string::npos, fell);
    EXPECT_EQ(opening.find("섞일 때 드는 시간이 늘었습니다") != std::string::npos, rose);
  }
  EXPECT_GE(held, ranges - 1);  // 95 % ranges: one miss in ten tolerated

  // A check-up stopped early is shown but neither pooled nor compared.
  TempDir dir;
  checkup_sample::write(dir.path(), {}, 4, 12);
  std::mt19937 random(8);
  const checkup_sample::Checkup stopped = checkup_sample::make_checkup(
      checkup_sample::timestamp(300 + 28), 5, {}, 250, 150, random, 40);
  std::ofstream(dir.path() / SESSIONS, std::ios::binary | std::ios::app) << stopped.session_row;
  std::ofstream(dir.path() / checkup::TRIALS_FILE_NAME, std::ios::binary | std::ios::app)
      << stopped.trial_rows;
  const dual_task::ReportData data = dual_task::load_report_data(dir.path());
  const checkup::report::CheckupSummary& s = part_of(data)->summary();
  ASSERT_EQ(s.checkups.size(), 5u);
  EXPECT_FALSE(s.checkups.back().whole);
  EXPECT_EQ(s.pool.size(), 4u);
  const std::string section = section_of(dual_task::render_progress_report(data));
  EXPECT_NE(section.find(checkup::report::text::STOPPED_NOT_POOLED), std::string::npos);
  EXPECT_NE(section.find("중간에 멈춤"), std::string::npos);
}

// Times in seconds as a reader of 80 reads them, and ranges that say which way they go.
TEST(CheckupReport, SecondsAndRangesInWords) {
  namespace text = checkup::report::text;
  const std::pair<double, const char*> amounts[] = {
      {250, "0.25초 더"}, {-50, "0.05초 덜"},    {-4, "차이 없음"},   {4.9, "차이 없음"},
      {5, "0.01초 더"},   {1234.5, "1.23초 더"}, {-1000, "1.00초 덜"}};
  for (const auto& [ms, words] : amounts) EXPECT_EQ(text::cost_amount(ms), words) << ms;
  const std::pair<checkup::Range, const char*> ranges[] = {
      {{120, 480}, "0.12~0.48초 더"},
      {{-4, 320}, "0.00~0.32초 더"},  // a bound shown as 0.00 has no direction
      {{-200, -50}, "0.05~0.20초 덜"},
      {{-130, 220}, "0.13초 덜 ~ 0.22초 더"}};
  for (const auto& [r, words] : ranges) EXPECT_EQ(text::cost_range(r), words);
  EXPECT_EQ(text::range_clause({-130, 220}, false),
            "0.13초 덜 걸리는 것에서 0.22초 더 걸리는 것 사이입니다");
  EXPECT_EQ(text::range_clause({120, 480}, true), "0.12초에서 0.48초 사이만큼 더 걸렸습니다");
  EXPECT_EQ(text::seconds(1534), "1.53초");
  EXPECT_EQ(text::seconds(-3), "0.00초");
  // Reliability in words that match its figure.
  checkup::Reliability r;
  r.units = 6;
  for (const auto& [v, says] :
       {std::make_pair(0.82, "대부분 실제 변화"), std::make_pair(0.5, "일부만 실제 변화"),
        std::make_pair(0.1, "대부분 측정의 흔들림"), std::make_pair(-0.6, "0 이하")}) {
    r.coefficient = v;
    EXPECT_NE(text::trust(r, 120.0).find(says), std::string::npos) << v;
    EXPECT_NE(text::trust(r, 120.0).find("±0.12초"), std::string::npos);
  }
  r.coefficient.reset();
  EXPECT_NE(text::trust(r, std::nullopt).find("3번 이상"), std::string::npos);
}

// The care centre's index: a part for the check-up with a line per person, the last check-up's
// score and the four weeks' costs with their arrows; a person without check-ups says so; an
// index of people without any check-up has no such part.
TEST(CheckupReport, IndexShowsTheCheckups) {
  TempDir centre;
  report_sample::write(centre.path() / "김영희" / "session_logs", 5, 3);
  checkup_sample::write(centre.path() / "김영희" / "session_logs", {}, 6, 21);
  report_sample::write(centre.path() / "박철수", 7, 4);
  const dual_task::CentreData data = dual_task::load_centre_data(centre.path());
  ASSERT_EQ(data.people.size(), 2u);
  const std::string index = dual_task::render_centre_index(data);
  const std::string part = section_of(index, "checkup-people");
  ASSERT_FALSE(part.empty());
  EXPECT_LT(index.find("id=\"people\""), index.find("id=\"checkup-people\""));
  const std::size_t kim = part.find("김영희"), park = part.find("박철수");
  ASSERT_NE(kim, std::string::npos);
  ASSERT_NE(park, std::string::npos);
  const std::string kim_row = part.substr(kim, part.find("</tr>", kim) - kim);
  const checkup::report::CheckupSummary& s = part_of(data.people[0].data)->summary();
  EXPECT_NE(kim_row.find("6번"), std::string::npos);
  EXPECT_NE(kim_row.find(checkup::report::text::score_text(*s.last()->figures.score)),
            std::string::npos);
  EXPECT_NE(kim_row.find(checkup::report::text::cost_range(*s.switch_cost.pooled.range)),
            std::string::npos);
  EXPECT_NE(kim_row.find("지난 8주:"), std::string::npos);
  EXPECT_NE(part.substr(park).find(checkup::report::text::NO_CHECKUPS), std::string::npos);

  TempDir plain;
  report_sample::write(plain.path() / "이순자", 4, 5);
  const std::string without =
      dual_task::render_centre_index(dual_task::load_centre_data(plain.path()));
  EXPECT_EQ(without.find("checkup-people"), std::string::npos);
}

// A time taken while the window had lost the focus is not the player's: it leaves the times
// (not the error counts); and a folder holding only check-ups still gets the check-up's section,
// the practice game's figures saying there are none yet.
TEST(CheckupReport, FocusLostTimesAndCheckupsAlone) {
  TempDir dir;
  checkup_sample::write(dir.path(), {}, 1, 6);
  const checkup::report::CheckupRecords before = checkup::report::load_checkup_records(dir.path());
  const checkup::CheckupFigures f0 = checkup::checkup_figures(before.sessions.at(0).answers);
  // Every switch answer's window lost: no switch time is left, the errors stay counted.
  std::string trials = read(dir.path() / checkup::TRIALS_FILE_NAME), out;
  for (std::size_t at = 0, end; (end = trials.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    std::string row = trials.substr(at, end - at);
    if (row.find(",mixed,") != std::string::npos && row.find(",switch,") != std::string::npos) {
      row.replace(row.find(",key,0,"), 7, ",key,1,");
    }
    out += row + "\r\n";
  }
  write(dir.path() / checkup::TRIALS_FILE_NAME, out);
  const checkup::report::CheckupRecords after = checkup::report::load_checkup_records(dir.path());
  EXPECT_EQ(after.malformed_rows, 0);
  const checkup::CheckupFigures f1 = checkup::checkup_figures(after.sessions.at(0).answers);
  const auto sw = static_cast<std::size_t>(checkup::Condition::Switch);
  EXPECT_GT(f0.conditions[sw].usable, 30);
  EXPECT_EQ(f1.conditions[sw].usable, 0);
  EXPECT_FALSE(f1.switch_cost.cost_ms);
  EXPECT_EQ(f1.conditions[sw].answered, f0.conditions[sw].answered);
  EXPECT_EQ(f1.conditions[sw].wrong, f0.conditions[sw].wrong);
  EXPECT_EQ(f1.mixing.cost_ms, f0.mixing.cost_ms);

  const dual_task::ReportData data = dual_task::load_report_data(dir.path());
  EXPECT_TRUE(data.sessions.empty());
  const std::string page = dual_task::render_progress_report(data);
  EXPECT_NE(page.find(dual_task::report::text::NO_RECORDS_YET), std::string::npos);
  const std::string section = section_of(page);
  EXPECT_NE(section.find("자료가 모자라 계산하지 않았습니다"),
            std::string::npos);  // the switch cost
}

// With both games' records in the folder, the check-up's plain sentence joins the practice game's
// on the first screen, before the carer's section; without check-ups the first screen has none.
TEST(CheckupReport, FirstScreenTellsOfTheCheckups) {
  TempDir both;
  report_sample::write(both.path(), 6, 11);
  checkup_sample::write(both.path(), {}, 3, 9);
  const dual_task::ReportData data = dual_task::load_report_data(both.path());
  const CheckupPart* part = part_of(data);
  ASSERT_NE(part, nullptr);
  const std::string sentence = part->opening_sentence();
  ASSERT_FALSE(sentence.empty());
  const std::string page = dual_task::render_progress_report(data);
  const std::string first = section_of(page, "first");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.find(sentence), std::string::npos);
  EXPECT_LT(page.find(sentence), page.find("<section id=\"recent\""));

  TempDir practice_only;
  report_sample::write(practice_only.path(), 6, 11);
  const std::string plain = section_of(
      dual_task::render_progress_report(dual_task::load_report_data(practice_only.path())),
      "first");
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.find("규칙 점검"), std::string::npos);
}
