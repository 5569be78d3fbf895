// Session rows joined with their trial rows: games started within one second, rows with and
// without the session id, the order across a clock change, conflicting answers to one question,
// and session rows met again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "report_files.h"
#include "report_program.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using dual_task::AnsweredTrial;
using report_test::answers;
using report_test::key_of;
using report_test::ProgramRun;
using report_test::ReportFiles;
using report_test::run_report_program;
using report_test::SESSION_HEADER;
using report_test::session_row;
using report_test::Step;
using report_test::TRIAL_HEADER;
using report_test::TRIAL_HEADER_WITH_ID;
using report_test::trial_rows;
using report_test::trials_of;
using test_support::read_file;
using test_support::TempDir;

// Games started within one second: each session row gets its own trials. Rows of one start time
// are in file order; groups are in the order their first row appears.
TEST_F(ReportFiles, SessionsOfOneSecondEachGetTheirOwnTrials) {
  const std::string second = "2026-12-16T06:41:21";
  struct Group {
    std::string session_id;  // empty: rows from before the id was written
    int right, wrong;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> rows;  // right and wrong answers of each session row
    std::vector<Group> groups;
    std::vector<int> paired;        // per session row: the group it gets, or -1
    bool says_no_trials_were_kept;  // the last session's note that it has no trial rows
  };
  const std::vector<Case> cases = {
      {"two games, each with its id",
       {{5, 1}, {20, 3}},
       {{"a", 5, 1}, {"b", 20, 3}},
       {0, 1},
       false},
      {"trials of the second game written first",
       {{5, 1}, {20, 3}},
       {{"b", 20, 3}, {"a", 5, 1}},
       {1, 0},
       false},
      {"Space, Esc, Space: the first game answered nothing",
       {{0, 0}, {10, 2}},
       {{"b", 10, 2}},
       {-1, 0},
       false},
      {"the same from a version that wrote no id",
       {{0, 0}, {10, 2}},
       {{"", 10, 2}},
       {-1, 0},
       false},
      // A lost row leaves the first game's group within the counts of both rows: the group
      // that matches a row exactly goes to it first.
      {"a trial row lost to a failed write",
       {{6, 1}, {4, 1}},
       {{"b", 4, 1}, {"a", 5, 1}},
       {1, 0},
       false},
      {"more answers than the row counts are another game's", {{2, 0}}, {{"a", 3, 0}}, {-1}, false},
      {"a game whose session row is missing", {{3, 0}}, {{"a", 3, 0}, {"b", 2, 2}}, {0}, false},
      {"a session row with no trials is still said so",
       {{3, 0}, {4, 0}},
       {{"a", 3, 0}},
       {0, -1},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A version that wrote no id began its file with the header of 20 columns.
    const bool ids = std::all_of(c.groups.begin(), c.groups.end(),
                                 [](const Group& g) { return !g.session_id.empty(); });
    std::string sessions = SESSION_HEADER, trials = ids ? TRIAL_HEADER_WITH_ID : TRIAL_HEADER;
    // The durations tell the session rows apart.
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      sessions += session_row(second, c.rows[r].first, c.rows[r].second, 60 * (r + 1));
    }
    for (const Group& g : c.groups) {
      trials += trial_rows(second, answers(g.right, g.wrong),
                           g.session_id.empty() ? "" : key_of(second, g.session_id));
    }
    write("velmora_40_dual_task_switching_sessions.csv", sessions);
    write("velmora_40_dual_task_switching_trials.csv", trials);

    const dual_task::ReportData data = dual_task::load_report_data(dir());
    EXPECT_EQ(data.malformed_rows, 0);
    // The session rows in file order, then each group no row took, in file order.
    std::vector<int> expected_trial_rows;
    std::vector<bool> taken(c.groups.size());
    for (int g : c.paired) {
      expected_trial_rows.push_back(g < 0 ? 0 : c.groups[g].right + c.groups[g].wrong);
      if (g >= 0) taken[g] = true;
    }
    for (std::size_t g = 0; g < c.groups.size(); ++g) {
      if (!taken[g]) {
        expected_trial_rows.push_back(c.groups[g].right + c.groups[g].wrong);
      }
    }
    ASSERT_EQ(data.sessions.size(), expected_trial_rows.size());
    for (std::size_t k = 0; k < data.sessions.size(); ++k) {
      const dual_task::SessionSummary& s = data.sessions[k];
      const bool row = k < c.rows.size();
      EXPECT_EQ(s.has_session_row, row) << k;
      if (row) {
        EXPECT_EQ(s.duration_seconds, 60 * static_cast<long long>(k + 1)) << k;
      }
      EXPECT_EQ(s.trial_rows, expected_trial_rows[k]) << k;
    }
    const std::string html = dual_task::render_progress_report(data);
    EXPECT_EQ(html.find("이전 판에서 한 연습") != std::string::npos, c.says_no_trials_were_kept);
  }
}

// Rows with and without the id column, under the old header and under the new one. The id must be
// whole: a row cut inside it, and ended by the next write, is no session of its own.
TEST_F(ReportFiles, TrialRowsWithAndWithoutTheSessionId) {
  const std::string plain = "2026-12-16T06:40:00", with_id = "2026-12-16T06:41:21",
                    long_id = "2026-12-16T06:42:00";
  const std::string id = "2026-12-16T06:41:21.123-3f9a2c1e-1";  // as written before the offset
  const std::string longest = long_id + ".000+09:00-" + std::string(61, '1') + "-0000abcd";
  ASSERT_EQ(longest.size(), 100u);
  // One 21-field row to damage: its line without the line end.
  std::string one = trial_rows(with_id, answers(1, 0), id);
  one.resize(one.size() - 2);
  const std::string without_id_field = one.substr(0, one.rfind(','));
  const std::string new_id = key_of(with_id, "a");
  const std::vector<std::string> bad_rows = {
      without_id_field + ",\r\n",                                                // an empty id
      without_id_field + "," + long_id + ".000+09:00-" + std::string(62, '1') +  // too long
          "-0000abcd\r\n",
      without_id_field + ",2026-\r\n",                                        // cut inside the id
      without_id_field + "," + new_id.substr(0, new_id.size() - 2) + "\r\n",  // cut in its tag
      without_id_field + "," + new_id.substr(0, new_id.rfind('-')) + "\r\n",  // without its tag
      without_id_field + "," + key_of(plain, "a") + "\r\n",              // another session's id
      one + ",x\r\n",                                                    // a column too many
      without_id_field.substr(0, without_id_field.rfind(',')) + "\r\n",  // one too few
  };
  for (const char* header : {TRIAL_HEADER, TRIAL_HEADER_WITH_ID}) {
    SCOPED_TRACE(header);
    std::string trials = std::string(header) + trial_rows(plain, answers(3, 1)) +
                         trial_rows(with_id, answers(5, 0), id) +
                         trial_rows(long_id, answers(2, 0), longest);
    for (const std::string& row : bad_rows) trials += row;
    // A row still being written: no row, and no fault either.
    trials += without_id_field + "," + new_id.substr(0, 24);
    write("velmora_40_dual_task_switching_trials.csv", trials);

    // A file begun with the id column has it in every row: rows without it there were cut
    // short right before it.
    const bool begun_with_id = header == std::string(TRIAL_HEADER_WITH_ID);
    const dual_task::ReportData data = dual_task::load_report_data(dir());
    EXPECT_EQ(data.trial_files,
              std::vector<std::string>{"velmora_40_dual_task_switching_trials.csv"});
    EXPECT_EQ(data.trial_rows, (begun_with_id ? 0 : 4) + 5 + 2);
    const std::size_t cut = begun_with_id ? 4 : 0;
    EXPECT_EQ(data.malformed_rows, static_cast<long long>(cut + bad_rows.size()));
    ASSERT_EQ(data.skipped_examples.size(), cut + bad_rows.size());
    for (std::size_t k = cut; k < cut + 6; ++k) {
      EXPECT_NE(data.skipped_examples[k].reason.find("session_id"), std::string::npos) << k;
    }
    ASSERT_EQ(data.sessions.size(), begun_with_id ? 2u : 3u);
    if (!begun_with_id) {
      EXPECT_EQ(data.sessions[0].trial_rows, 4);
      EXPECT_EQ(data.sessions[0].wrong, 1);
    }
    EXPECT_EQ(data.sessions[begun_with_id ? 0 : 1].trial_rows, 5);
    EXPECT_EQ(data.sessions[begun_with_id ? 1 : 2].trial_rows, 2);
  }
}

// Summer time ends at 02:00: a game begun at 01:59:45 EDT comes before one begun at 01:00:02 EST,
// although its local time is later; the offsets in the trial rows tell, wherever the page is made.
// Records written before the offset was, with nothing to tell, keep the order of local time.
TEST_F(ReportFiles, SessionsKeepTheirOrderAcrossAClockChange) {
  const std::string edt = "2026-11-01T01:59:45", est = "2026-11-01T01:00:02";
  struct Case {
    const char* what;
    std::string edt_id, est_id;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"keys with their offsets",
       edt + ".100-04:00-1-0000abcd",
       est + ".200-05:00-2-0000abcd",
       {edt, est}},
      {"keys from before the offset", edt + ".100-0000abcd-1", est + ".200-0000abcd-2", {est, edt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("velmora_40_dual_task_switching_sessions.csv",
          std::string(SESSION_HEADER) + session_row(edt, 5, 1) + session_row(est, 4, 2));
    write("velmora_40_dual_task_switching_trials.csv",
          std::string(TRIAL_HEADER_WITH_ID) + trial_rows(edt, answers(5, 1), c.edt_id) +
              trial_rows(est, answers(4, 2), c.est_id));
    for (const char* zone : {"UTC0", "KST-9"}) {
      test_support::ScopedTimeZone tz(zone);
      const dual_task::ReportData data = dual_task::load_report_data(dir());
      EXPECT_EQ(data.malformed_rows, 0);
      ASSERT_EQ(data.sessions.size(), 2u);
      EXPECT_EQ(data.sessions[0].started_at, c.order[0]) << zone;
      EXPECT_EQ(data.sessions[1].started_at, c.order[1]) << zone;
      EXPECT_EQ(data.sessions[1].correct, c.order[1] == est ? 4 : 5) << "the row's own counts";
    }
  }
}

// One question of one session written twice with different answers: neither answer is used.
TEST_F(ReportFiles, ConflictingTrialRowsAreLeftOutAndCounted) {
  const std::string first = "2026-12-16T06:41:21", later = "2026-12-17T09:00:00";
  const std::vector<Step> steps = answers(10, 2);
  const std::string rows = trial_rows(first, steps, key_of(first, "a"));
  // The third question again, answered wrong and slower.
  std::vector<Step> other = steps;
  other[2] = {other[2].kind, false, 4321};
  const std::string other_rows = trial_rows(first, other, key_of(first, "a"));
  std::size_t at = 0;
  for (int line = 0; line < 2; ++line) at = other_rows.find('\n', at) + 1;
  const std::string other_third = other_rows.substr(at, other_rows.find('\n', at) + 1 - at);
  write("a/velmora_40_dual_task_switching_trials.csv",
        std::string(TRIAL_HEADER_WITH_ID) + rows + other_third);
  // The same file gathered again: its copies are duplicates, not more conflicts.
  write("b/velmora_40_dual_task_switching_trials.csv",
        read_file(dir() / "a/velmora_40_dual_task_switching_trials.csv"));
  // Two devices of the old version started in the same second and asked the same two questions;
  // only one device's session row was gathered.
  write("c/velmora_40_dual_task_switching_trials.csv", std::string(TRIAL_HEADER) +
                                                           trial_rows(later, answers(2, 0, 800)) +
                                                           trial_rows(later, answers(2, 0, 1700)));
  write("velmora_40_dual_task_switching_sessions.csv",
        std::string(SESSION_HEADER) + session_row(first, 10, 2) + session_row(later, 2, 0));

  const dual_task::ReportData data = dual_task::load_report_data(dir());
  EXPECT_EQ(data.malformed_rows, 0);
  EXPECT_EQ(data.conflicting_rows, 2 + 4);
  EXPECT_EQ(data.duplicate_rows, static_cast<long long>(steps.size()) + 1);
  ASSERT_EQ(data.sessions.size(), 2u);
  const dual_task::SessionSummary& s = data.sessions[0];
  EXPECT_EQ(s.trial_rows, static_cast<int>(steps.size()) - 1);
  EXPECT_EQ(s.conflicting_rows, 2);
  // The summaries are those of the other questions alone.
  std::vector<AnsweredTrial> kept = trials_of(steps);
  kept.erase(kept.begin() + 2);
  const dual_task::SwitchCost expected = dual_task::compute_switch_cost(kept);
  EXPECT_EQ(s.switch_cost.repeat_error_trials, expected.repeat_error_trials);
  EXPECT_EQ(s.switch_cost.switch_error_trials, expected.switch_error_trials);
  EXPECT_EQ(s.switch_cost.repeat_rt_trials, expected.repeat_rt_trials);
  EXPECT_EQ(s.switch_cost.switch_rt_trials, expected.switch_rt_trials);
  EXPECT_EQ(s.rule_trials[0] + s.rule_trials[1] + s.rule_trials[2], s.trial_rows);
  // Every row of the later session conflicts: the page says why it has no times.
  EXPECT_EQ(data.sessions[1].trial_rows, 0);
  EXPECT_EQ(data.sessions[1].conflicting_rows, 4);

  const std::string html = dual_task::render_progress_report(data);
  EXPECT_NE(html.find("<strong id=\"conflicting-count\">6</strong>"), std::string::npos);
  EXPECT_NE(html.find("같은 문제에 서로 다른 기록이 있어 쓰지 않은 줄이 6개 있습니다"),
            std::string::npos);
  EXPECT_NE(html.find("같은 문제에 서로 다른 기록이 남아 있어서"), std::string::npos);
  EXPECT_EQ(html.find("이전 판에서 한 연습"), std::string::npos);

  TempDir scratch;
  const ProgramRun run = run_report_program(
      {dir().string(), (scratch.path() / "report.html").string()}, scratch.path(), false);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("6 conflicting trial rows left out"), std::string::npos) << run.out;
}

// A session row met again counts once only when another file holds it as often: two games
// started and stopped in the same second without an answer write the same row to one file.
TEST_F(ReportFiles, SameSessionRowsInOneFileAreSessionsAndAcrossFilesCopies) {
  struct Case {
    const char* what;
    std::vector<int> copies;  // of the one row, in each file in reading order
    long long rows, duplicates;
  };
  const std::vector<Case> cases = {
      {"twice in one file", {2}, 2, 0},
      {"a file gathered twice", {1, 1}, 1, 1},
      {"a file of two such rows gathered twice", {2, 2}, 2, 2},
      {"a later file with one more", {1, 2}, 2, 1},
      {"a later file with one fewer", {2, 1}, 2, 1},
      {"three copies of one file", {1, 1, 1}, 1, 2},
  };
  const std::string row = session_row("2026-12-16T06:41:21", 0, 0, 0, "stopped");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir());
    for (std::size_t f = 0; f < c.copies.size(); ++f) {
      std::string text = SESSION_HEADER;
      for (int k = 0; k < c.copies[f]; ++k) text += row;
      write("f" + std::to_string(f) + "/sessions.csv", text);
    }
    const dual_task::ReportData data = dual_task::load_report_data(dir());
    EXPECT_EQ(data.session_rows, c.rows);
    EXPECT_EQ(data.duplicate_rows, c.duplicates);
    EXPECT_EQ(data.sessions.size(), static_cast<std::size_t>(c.rows));
  }
}

}  // namespace
