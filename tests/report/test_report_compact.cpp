// A long history held small: start times kept as numbers while the files are read and in place in
// each session, a group's trial rows behind one pointer, and the groups searched by halving until
// one comes out of order. Whatever order the records come in, the sessions and the page must be
// those of the same records in the order the game wrote them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "checkup_sample.h"
#include "dual_task/report/long_history.h"
#include "dual_task/report/progress_report.h"
#include "dual_task/report/progress_stats.h"
#include "dual_task/report/record_loader.h"
#include "dual_task/report/row_checks.h"
#include "dual_task/report/session_join.h"
#include "report_files.h"
#include "report_sample.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using dual_task::ReportData;
using dual_task::SessionSummary;
using dual_task::StartTime;
using test_support::lines_of;
using test_support::TempDir;
using test_support::text_of;
using test_support::write_text;

const std::string SESSIONS = "velmora_40_dual_task_switching_sessions.csv";
const std::string TRIALS = "velmora_40_dual_task_switching_trials.csv";

// ---------------------------------------------------------------------------------------------
// The pieces

TEST(CompactHistory, AStartTimeReadsAndComparesAsTheTextItHolds) {
  // Texts held in place, the longest that fits, and longer ones on the heap.
  const std::vector<std::string> texts{"",
                                       "2026-01-01T09:00:00",
                                       "2026-01-01T09:00:01",
                                       "2025-12-31T23:59:59",
                                       std::string(23, 'x'),
                                       std::string(24, 'y'),
                                       "2026-01-01T09:00:00" + std::string(60, 'z')};
  for (const std::string& a : texts) {
    SCOPED_TRACE(a);
    StartTime t(a);
    EXPECT_EQ(t.str(), a);
    EXPECT_EQ(std::string(t), a);
    EXPECT_EQ(t.size(), a.size());
    EXPECT_EQ(t.empty(), a.empty());
    EXPECT_EQ(t + "|", a + "|");
    EXPECT_EQ("|" + t, "|" + a);
    if (a.size() > 4) {
      EXPECT_EQ(t.substr(2, 3), a.substr(2, 3));
      EXPECT_EQ(t[4], a[4]);
    }
    StartTime copy(t);
    StartTime moved(std::move(copy));
    EXPECT_EQ(moved.str(), a);
    const StartTime& self = moved;
    moved = self;
    EXPECT_EQ(moved.str(), a);
    for (const std::string& b : texts) {
      // Each assignment over each other kind: in place over the heap, and back.
      StartTime other(b);
      other = t;
      EXPECT_EQ(other.str(), a);
      StartTime taken(b);
      taken = StartTime(a);
      EXPECT_EQ(taken.str(), a);
      EXPECT_EQ(StartTime(a) < StartTime(b), a < b) << b;
      EXPECT_EQ(StartTime(a) <= StartTime(b), a <= b) << b;
      EXPECT_EQ(StartTime(a) == b, a == b) << b;
      EXPECT_EQ(StartTime(a) != b, a != b) << b;
    }
  }
}

TEST(CompactHistory, AStartNumberSortsAsItsTextAndGivesItBack) {
  const std::vector<std::string> times{
      "0001-01-01T00:00:00", "1999-12-31T23:59:59", "2026-01-01T09:00:00", "2026-01-01T09:00:10",
      "2026-01-01T10:00:00", "2026-01-10T00:00:00", "2026-02-01T00:00:00", "2026-12-31T23:59:59",
      "2027-01-01T00:00:00", "9999-12-31T23:59:59"};
  for (const std::string& a : times) {
    SCOPED_TRACE(a);
    const dual_task::report::StartNumber n = dual_task::report::start_number(a);
    EXPECT_EQ(dual_task::report::start_text(n), a);
    EXPECT_EQ(dual_task::report::start_day(n), dual_task::day_number(a));
    for (const std::string& b : times) {
      EXPECT_EQ(n < dual_task::report::start_number(b), a < b) << b;
      EXPECT_EQ(n == dual_task::report::start_number(b), a == b) << b;
    }
  }
}

TEST(CompactHistory, AGroupsRowsKeepEveryRowThroughGrowthAndMoves) {
  using Rows = dual_task::report::TrialGroup::Rows;
  auto row = [](int i) {
    dual_task::report::TrialGroup::Row r;
    r.trial.trial_index = i;
    r.trial.rt_ms = 1000 + i;
    r.trial.correct = i % 3 == 0;
    r.digest = 77u * static_cast<unsigned>(i);
    return r;
  };
  for (std::size_t room : {0u, 1u, 8u, 500u}) {
    SCOPED_TRACE(room);
    Rows rows;
    rows.reserve(room);
    for (int i = 0; i < 300; ++i) rows.push_back(row(i));
    rows.reserve(10);  // less than it holds: nothing is lost
    Rows moved(std::move(rows));
    EXPECT_EQ(rows.size(), 0u);  // NOLINT(bugprone-use-after-move): a moved list is empty
    Rows other;
    other.push_back(row(999));
    other = std::move(moved);
    ASSERT_EQ(other.size(), 300u);
    for (int i = 0; i < 300; ++i) {
      const auto& r = other[static_cast<std::size_t>(i)];
      ASSERT_EQ(r.trial.trial_index, i);
      ASSERT_EQ(r.trial.rt_ms, 1000 + i);
      ASSERT_EQ(r.trial.correct, i % 3 == 0);
      ASSERT_EQ(r.digest, 77u * static_cast<unsigned>(i));
    }
    other.clear();
    EXPECT_EQ(other.size(), 0u);
  }
}

// ---------------------------------------------------------------------------------------------
// Records in any order

// The games of a sample: each game's trial rows (without the header) and its session row.
struct Game {
  std::string start;
  std::vector<std::string> rows;
  std::string session;
};

std::vector<Game> games_of(const report_sample::Files& files) {
  std::vector<Game> games;
  const std::vector<std::string> trials = lines_of(files.trials);
  for (std::size_t i = 1; i < trials.size(); ++i) {
    if (trials[i].empty()) continue;
    const std::string start = trials[i].substr(0, 19);
    if (games.empty() || games.back().start != start) games.push_back({start, {}, {}});
    games.back().rows.push_back(trials[i]);
  }
  const std::vector<std::string> sessions = lines_of(files.sessions);
  for (std::size_t i = 1; i < sessions.size(); ++i) {
    for (Game& g : games) {
      if (!sessions[i].empty() && sessions[i].find("," + g.start + ",") != std::string::npos) {
        g.session = sessions[i];
      }
    }
  }
  return games;
}

// Each game's rows with its session id in a last column: games told apart by their id alone.
std::vector<Game> with_ids(std::vector<Game> games) {
  for (std::size_t k = 0; k < games.size(); ++k) {
    const std::string id = report_test::key_of(games[k].start, "g" + std::to_string(k));
    for (std::string& row : games[k].rows) row += "," + id;
  }
  return games;
}

// Game `k` moved into the second of game 0, its session row with it: two games begun in one
// second, told apart by their ids.
std::vector<Game> same_second(std::vector<Game> games, std::size_t k) {
  const std::string from = games[k].start, to = games[0].start;
  for (std::string& row : games[k].rows) row.replace(0, 19, to);
  const std::size_t at = games[k].session.find("," + from + ",");
  games[k].session.replace(at + 1, 19, to);
  games[k].start = to;
  return games;
}

// The rows of the games in the order of `order`, a game given as -(k + 1) coming as its first
// half there and its second half after the whole list.
std::vector<std::string> rows_in(const std::vector<Game>& games, const std::vector<int>& order) {
  std::vector<std::string> rows, tails;
  for (int k : order) {
    const Game& g = games[static_cast<std::size_t>(k < 0 ? -k - 1 : k)];
    const std::size_t half = k < 0 ? g.rows.size() / 2 : g.rows.size();
    rows.insert(rows.end(), g.rows.begin(), g.rows.begin() + static_cast<long>(half));
    tails.insert(tails.end(), g.rows.begin() + static_cast<long>(half), g.rows.end());
  }
  rows.insert(rows.end(), tails.begin(), tails.end());
  return rows;
}

std::string sessions_text(const std::vector<Game>& games) {
  std::vector<std::string> lines{report_sample::SESSION_HEADER};
  lines[0].resize(lines[0].size() - 2);
  for (const Game& g : games) lines.push_back(g.session);
  return text_of(lines);
}

std::string trials_text(const std::vector<std::string>& rows, bool ids) {
  std::string header = ids ? report_test::TRIAL_HEADER_WITH_ID : report_sample::TRIAL_HEADER;
  std::vector<std::string> lines{header.substr(0, header.size() - 2)};
  lines.insert(lines.end(), rows.begin(), rows.end());
  return text_of(lines);
}

// Every figure of each session as a line, the lines sorted: games begun in one second may come
// in either order.
std::vector<std::string> session_lines(const ReportData& data) {
  auto opt = [](dual_task::Figure v) { return v ? std::to_string(*v) : std::string("none"); };
  auto list = [](dual_task::TimeView v) {
    std::string s;
    for (int x : v) s += std::to_string(x) + ",";
    return s;
  };
  std::vector<std::string> lines;
  for (const SessionSummary& s : data.sessions) {
    const dual_task::SwitchCost& c = s.switch_cost;
    std::string line =
        s.started_at + " " + (s.has_session_row ? s.status : std::string("-")) + " " +
        std::to_string(s.correct) + "/" + std::to_string(s.wrong) + " " +
        std::to_string(s.duration_seconds) + "s trials " + std::to_string(s.trial_rows) +
        " conflicting " + std::to_string(s.conflicting_rows) + " digest " +
        std::to_string(s.trials_digest) + " offset " +
        std::to_string(s.utc_offset_minutes.value_or(-9999)) + " acc " + opt(s.accuracy) + " rt " +
        opt(s.median_rt_ms) + " [" + list(s.rts) + "] cost " + opt(c.cost_ms) + " [" +
        list(c.switch_rts) + "|" + list(c.repeat_rts) + "|" + list(c.alternating_rts) + "|" +
        list(c.three_rule_rts) + "] errors " + opt(c.error_cost) + " rules";
    for (int r = 0; r < 3; ++r) {
      line += " " + std::to_string(s.rule_right[r]) + "/" + std::to_string(s.rule_trials[r]);
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(CompactHistory, RecordsInAnyOrderGiveTheSessionsOfTheGamesOwnOrder) {
  const std::vector<Game> plain = games_of(report_sample::make(12, 4));
  ASSERT_EQ(plain.size(), 12u);
  const std::vector<Game> ids = with_ids(plain);
  // Games 3 and 7 begun in game 0's second: the groups are told apart by id, which sorts after
  // the start (game 7's id, "g7", after game 0's and game 3's).
  const std::vector<Game> shared = with_ids(same_second(same_second(plain, 3), 7));
  const std::vector<int> own{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  struct History {
    const char* what;
    const std::vector<Game>* games;
    bool ids;
    std::vector<int> order;  // -(k + 1): game k in two runs, its second half at the end
    bool twice;              // the trial file again in a folder of its own
  };
  const std::vector<History> histories{
      {"newest first", &plain, false, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, false},
      {"in order, a game's last rows after the others",
       &plain,
       false,
       {0, 1, -3, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       false},
      {"in order until one game comes late, then a game in two runs",
       &plain,
       false,
       {0, 1, 2, 4, 5, 3, 6, -8, 8, 9, 10, 11},
       false},
      {"newest first with two games in two runs",
       &plain,
       false,
       {11, -11, 9, 8, 7, 6, 5, 4, 3, -3, 1, 0},
       false},
      {"the folder gathered twice", &plain, false, own, true},
      {"ids, in order with a game in two runs",
       &ids,
       true,
       {0, 1, 2, 3, -5, 5, 6, 7, 8, 9, 10, 11},
       false},
      {"ids, newest first", &ids, true, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, false},
      {"ids, three games of one second in the order of their ids",
       &shared,
       true,
       {0, 3, 7, 1, 2, 4, 5, 6, 8, 9, 10, 11},
       false},
      {"ids, three games of one second against the order of their ids, two in two runs",
       &shared,
       true,
       {7, -4, -1, 1, 2, 4, 5, 6, 8, 9, 10, 11},
       false},
      {"ids, games of one second gathered twice",
       &shared,
       true,
       {1, 2, 0, 3, 7, 4, 5, 6, 8, 9, 10, 11},
       true},
  };
  for (const History& h : histories) {
    SCOPED_TRACE(h.what);
    std::vector<int> each;  // every game once
    for (int k : h.order) each.push_back(k < 0 ? -k - 1 : k);
    std::sort(each.begin(), each.end());
    ASSERT_EQ(each, own);
    TempDir reference_dir, dir;
    write_text(reference_dir.path() / SESSIONS, sessions_text(*h.games));
    write_text(reference_dir.path() / TRIALS, trials_text(rows_in(*h.games, own), h.ids));
    const ReportData reference = dual_task::load_report_data(reference_dir.path());
    ASSERT_EQ(reference.sessions.size(), 12u);
    ASSERT_EQ(reference.conflicting_rows, 0);

    write_text(dir.path() / SESSIONS, sessions_text(*h.games));
    const std::string trials = trials_text(rows_in(*h.games, h.order), h.ids);
    write_text(dir.path() / TRIALS, trials);
    if (h.twice) write_text(dir.path() / "b" / TRIALS, trials);
    const ReportData data = dual_task::load_report_data(dir.path());
    EXPECT_EQ(session_lines(data), session_lines(reference));
    EXPECT_EQ(data.trial_rows, reference.trial_rows * (h.twice ? 2 : 1));
    EXPECT_EQ(data.duplicate_rows, h.twice ? reference.trial_rows : 0);
    EXPECT_EQ(data.conflicting_rows, 0);
  }
}

TEST(CompactHistory, ASessionRowInSeveralFilesCountsAsOftenAsInTheFileThatHoldsItMost) {
  // Within one file a repeated row is another session (two games stopped in the same second);
  // across files it is a copy. Whatever the order of the files, a row makes as many sessions as
  // the one file holding it most often, and the rest are copies.
  const std::string shared = report_test::session_row("2026-03-01T10:00:00", 0, 0, 0, "stopped");
  struct Case {
    std::vector<int> counts;  // of the shared row in folders a, b, c, ...
  };
  const std::vector<Case> cases{{{2, 1, 3}}, {{3, 1, 2}}, {{1, 2}}, {{2, 2}}, {{0, 3, 0, 1}}};
  for (const Case& c : cases) {
    TempDir dir;
    int most = 0, all = 0;
    for (std::size_t f = 0; f < c.counts.size(); ++f) {
      // Each file also holds rows of its own, before and after the shared ones.
      std::string text =
          report_test::SESSION_HEADER +
          report_test::session_row("2026-02-0" + std::to_string(f + 1) + "T09:00:00", 10, 2);
      for (int k = 0; k < c.counts[f]; ++k) text += shared;
      text += report_test::session_row("2026-04-0" + std::to_string(f + 1) + "T09:00:00", 8, 4);
      write_text(dir.path() / std::string(1, static_cast<char>('a' + f)) / SESSIONS, text);
      most = std::max(most, c.counts[f]);
      all += c.counts[f];
    }
    const ReportData data = dual_task::load_report_data(dir.path());
    const long long own = 2 * static_cast<long long>(c.counts.size());
    EXPECT_EQ(data.session_rows, own + most) << c.counts.size();
    EXPECT_EQ(data.duplicate_rows, all - most) << c.counts.size();
    EXPECT_EQ(std::count_if(
                  data.sessions.begin(), data.sessions.end(),
                  [](const SessionSummary& s) { return s.started_at == "2026-03-01T10:00:00"; }),
              most);
  }
}

TEST(CompactHistory, PuttingTheSessionsTogetherLetsGoOfTheRowsAndGroupsRead) {
  // The sessions are ordered after the rows and groups are done with; a list emptied but keeping
  // its room would hold them through the ordering (a million sessions: over 100 MB).
  TempDir dir;
  const report_sample::Files sample = report_sample::make(30, 2);
  write_text(dir.path() / SESSIONS, sample.sessions);
  write_text(dir.path() / TRIALS, sample.trials);
  ReportData data;
  dual_task::report::Loader loader(data);
  loader.read_file(dir.path() / SESSIONS, SESSIONS);
  loader.read_file(dir.path() / TRIALS, TRIALS);
  loader.finish();
  ASSERT_EQ(loader.groups.size(), 30u);
  ASSERT_EQ(loader.sessions.size(), 30u);
  dual_task::report::join_sessions(loader.sessions, loader.groups, loader.figures, data);
  EXPECT_EQ(data.sessions.size(), 30u);
  EXPECT_EQ(loader.sessions.capacity(), 0u);
  EXPECT_EQ(loader.groups.capacity(), 0u);
  EXPECT_EQ(loader.figures.capacity(), 0u);
}

TEST(CompactHistory, ALongHistoryInAnyOrderGivesThePageOfItsOwnOrder) {
  // Beyond a thousand games the table gathers older ones by week, month and year, and only the
  // recent ones keep their question times; the check-up's records stand beside them.
  const std::vector<Game> games = games_of(report_sample::make(1300, 6));
  ASSERT_GT(games.size(), dual_task::report::LONG_HISTORY_SESSIONS);
  const int n = static_cast<int>(games.size());
  std::vector<int> own(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) own[static_cast<std::size_t>(k)] = k;
  // Blocks of a hundred games newest first, each in its own order; an old game and a recent one
  // in two runs.
  std::vector<int> blocks;
  for (int end = n; end > 0; end -= 100) {
    for (int k = std::max(0, end - 100); k < end; ++k) blocks.push_back(k);
  }
  for (int& k : blocks) {
    if (k == 40 || k == n - 3) k = -k - 1;
  }
  TempDir dir;
  checkup_sample::write(dir.path() / "checkup", checkup_sample::Person{}, 6, 3, 1200);
  write_text(dir.path() / SESSIONS, sessions_text(games));
  write_text(dir.path() / TRIALS, trials_text(rows_in(games, own), false));
  const ReportData reference = dual_task::load_report_data(dir.path());
  ASSERT_EQ(reference.sessions.size(), games.size());
  const std::string page = dual_task::render_progress_report(reference);
  ASSERT_NE(page.find("<section id=\"checkup\""), std::string::npos);

  write_text(dir.path() / TRIALS, trials_text(rows_in(games, blocks), false));
  const ReportData data = dual_task::load_report_data(dir.path());
  EXPECT_EQ(session_lines(data), session_lines(reference));
  // The same page, byte for byte (not printed: it is long).
  EXPECT_TRUE(dual_task::render_progress_report(data) == page);
}

}  // namespace
