// The report over a long history: the trial rows settled into each session's figures as their run
// ends give the sessions that holding every row until the end gives, whatever the files hold; the
// table gathers older sessions into rows of a week, a month or a year; a build overtaken by a
// later request for its folder writes nothing; and the kept ranges of a long history still follow
// every change to the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dual_task/report/long_history.h"
#include "dual_task/report/progress_report.h"
#include "dual_task/report/range_cache.h"
#include "dual_task/report/record_loader.h"
#include "dual_task/report/report_text.h"
#include "dual_task/report/report_worker.h"
#include "report_sample.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using dual_task::ReportData;
using dual_task::SessionSummary;
using test_support::lines_of;
using test_support::read_file;
using test_support::TempDir;
using test_support::text_of;
using test_support::write_text;

const std::string SESSIONS = "velmora_40_dual_task_switching_sessions.csv";
const std::string TRIALS = "velmora_40_dual_task_switching_trials.csv";
const std::string PAGE = "velmora_40_dual_task_switching_report.html";

// ---------------------------------------------------------------------------------------------
// Rows settled as they are read

// The sessions of the files, read in the order given, as load_report_data puts them together.
ReportData load(const std::vector<fs::path>& files, bool hold_rows, std::size_t* regathered) {
  // The loader keeps references into `data` and counts rows there as it reads, so the order
  // matters: read_file for the files in turn, then finish, which goes back to the files for
  // sessions whose rows came in several runs, and only then regathered and join_sessions. Joining
  // before finish would use figures that are not settled yet.
  ReportData data;
  dual_task::report::Loader loader(data, hold_rows);
  // Just the bare file name is passed on, so the copy at "b/" and the first trial file are read
  // under the same name. That does no harm here, because describe prints no file names.
  for (const fs::path& file : files) loader.read_file(file, file.filename().u8string());
  loader.finish();
  if (regathered) *regathered = loader.regathered();
  dual_task::report::join_sessions(loader.sessions, loader.groups, loader.figures, data);
  return data;
}

// Every figure of a session and what was counted, as one text: two loads agree when these do.
std::string describe(const ReportData& data) {
  // The row counts go in as well as the sessions, so a load that reaches the right figures but
  // miscounts a duplicate, a conflict or a malformed row still differs.
  std::string out = "rows " + std::to_string(data.session_rows) + "/" +
                    std::to_string(data.trial_rows) + " malformed " +
                    std::to_string(data.malformed_rows) + " duplicates " +
                    std::to_string(data.duplicate_rows) + " conflicting " +
                    std::to_string(data.conflicting_rows) + "\n";
  // std::to_string prints a double with six decimals, so two loads agree when their figures match
  // to that precision. An absent figure prints as "none", which keeps it apart from a real zero.
  auto opt = [](const std::optional<double>& v) {
    return v ? std::to_string(*v) : std::string("none");
  };
  // The times are printed in the order the view holds them, so the same times in another order
  // count as a difference. An empty view prints as nothing between its brackets.
  auto list = [](dual_task::TimeView v) {
    std::string s;
    for (int x : v) s += std::to_string(x) + ",";
    return s;
  };
  for (const SessionSummary& s : data.sessions) {
    const dual_task::SwitchCost& c = s.switch_cost;
    out += s.started_at + " " + (s.has_session_row ? s.status : "-") + " " +
           std::to_string(s.correct) + "/" + std::to_string(s.wrong) + " trials " +
           std::to_string(s.trial_rows) + " conflicting " + std::to_string(s.conflicting_rows) +
           " digest " + std::to_string(s.trials_digest) + " acc " + opt(s.accuracy) + " rt " +
           opt(s.median_rt_ms) + " [" + list(s.rts) + "] cost " + opt(c.cost_ms) + " [" +
           list(c.switch_rts) + "|" + list(c.repeat_rts) + "|" + list(c.alternating_rts) + "|" +
           list(c.three_rule_rts) + "] errors " + std::to_string(c.switch_errors) + "/" +
           std::to_string(c.switch_error_trials) + " " + std::to_string(c.repeat_errors) + "/" +
           std::to_string(c.repeat_error_trials) + " rules";
    for (int r = 0; r < 3; ++r) {
      out += " " + std::to_string(s.rule_right[r]) + "/" + std::to_string(s.rule_trials[r]);
    }
    out += "\n";
  }
  return out;
}

// One arrangement of the record files. `files` builds the list of names and texts, and the order
// of that list is the order in which they are read, which matters where a copy contradicts the
// first file.
struct Input {
  const char* what;
  // The files of a folder, from a sample's session and trial rows (each with its header).
  std::function<std::vector<std::pair<std::string, std::string>>(const report_sample::Files&)>
      files;
  bool regathers;  // whether some session's rows come in more than one run
};

TEST(RowsSettledAsRead, GiveTheSessionsOfHoldingEveryRow) {
  const report_sample::Files sample = report_sample::make(12, 9);
  const std::vector<std::string> trials = lines_of(sample.trials);
  // trials[0] is the header; then 120 rows per game.
  auto rows = [&](std::size_t from, std::size_t to) {
    return std::vector<std::string>(trials.begin() + static_cast<long>(from),
                                    trials.begin() + static_cast<long>(to));
  };
  auto with_header = [&](std::vector<std::string> lines) {
    lines.insert(lines.begin(), trials[0]);
    return text_of(lines);
  };
  const std::size_t n = trials.size();
  const std::vector<Input> inputs{
      {"the game's own order",
       [&](const report_sample::Files& f) {
         return std::vector<std::pair<std::string, std::string>>{{SESSIONS, f.sessions},
                                                                 {TRIALS, f.trials}};
       },
       false},
      {"every row shuffled",
       [&](const report_sample::Files& f) {
         std::vector<std::string> lines = rows(1, n);
         // The generator has a fixed seed, so a failure can be repeated with the same order.
         // Shuffling spreads the rows of a session over many runs, the hardest case for settling
         // figures at the end of a run.
         std::shuffle(lines.begin(), lines.end(), std::mt19937(4));
         return std::vector<std::pair<std::string, std::string>>{{SESSIONS, f.sessions},
                                                                 {TRIALS, with_header(lines)}};
       },
       true},
      {"the folder gathered twice",
       [&](const report_sample::Files& f) {
         return std::vector<std::pair<std::string, std::string>>{
             {SESSIONS, f.sessions}, {TRIALS, f.trials}, {"b/" + TRIALS, f.trials}};
       },
       true},
      {"a copy taken halfway through a game, and a row it gives differently",
       [&](const report_sample::Files&) {
         std::vector<std::string> part = rows(1, 120 * 5 + 60);
         // Question 7 of the first game answered otherwise in the copy: a conflict.
         std::string& changed = part[6];
         // `at` is the comma before "key", and the rfind from at - 1 gives the comma that opens
         // the field before it. What lies between the two commas is that field's value, which
         // becomes 4321 while the rest of the row stays the same.
         const std::size_t at = changed.find(",key,");
         changed.replace(changed.rfind(',', at - 1) + 1, at - changed.rfind(',', at - 1) - 1,
                         "4321");
         return std::vector<std::pair<std::string, std::string>>{
             {SESSIONS, sample.sessions},
             {TRIALS, sample.trials},
             {"b/" + TRIALS, with_header(part)}};
       },
       true},
      {"rows copied within a file, a damaged row, and a game in two runs",
       [&](const report_sample::Files&) {
         std::vector<std::string> lines = rows(1, n);
         // The extra row moves everything after it by one: the first game now fills indices 0 to
         // 120, the second 121 to 240 and the third 241 to 360. The numbers below count on this,
         // so adding or removing a row here means changing them too.
         lines.insert(lines.begin() + 30, lines[29]);               // the same row twice
         lines[200] = lines[200].substr(0, lines[200].size() / 2);  // cut short
         // The second game's last ten rows after the third game.
         std::vector<std::string> tail(lines.begin() + 231, lines.begin() + 241);
         // With indices 231 to 240 taken out, the third game moves down to 231 to 350. Inserting
         // at 351 therefore puts the ten rows right behind it and before the fourth game, which
         // splits the second game into two runs.
         lines.erase(lines.begin() + 231, lines.begin() + 241);
         lines.insert(lines.begin() + 351, tail.begin(), tail.end());
         return std::vector<std::pair<std::string, std::string>>{{SESSIONS, sample.sessions},
                                                                 {TRIALS, with_header(lines)}};
       },
       true},
      {"trial rows without session rows, and a file that ends inside a row",
       [&](const report_sample::Files&) {
         std::string cut = sample.trials;
         // Taking 40 bytes off the end removes the last CR LF and part of the last row. Each
         // session's rows still come in a single run, so nothing has to be gathered again.
         cut.resize(cut.size() - 40);
         return std::vector<std::pair<std::string, std::string>>{{TRIALS, cut}};
       },
       false},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.what);
    TempDir dir;
    std::vector<fs::path> files;
    for (const auto& [name, text] : input.files(sample)) {
      write_text(dir.path() / name, text);
      files.push_back(dir.path() / name);
    }
    std::size_t regathered = 0;
    // The load that holds every row is the reference, and the streamed load of the same files in
    // the same order has to describe itself identically. The check that sessions exist keeps two
    // empty loads from passing as equal.
    const ReportData held = load(files, true, nullptr);
    const ReportData streamed = load(files, false, &regathered);
    ASSERT_FALSE(held.sessions.empty());
    EXPECT_EQ(describe(streamed), describe(held));
    // This ties each input to the path it is meant to exercise. Without it, an input that no
    // longer split a session's rows would still pass while testing nothing of the second
    // gathering.
    EXPECT_EQ(regathered > 0, input.regathers) << regathered << " sessions gathered again";
  }
}

// The copy is removed after it was read and before finish, the moment at which the loader has to
// open it again. All three sessions still count as gathered again, yet the lost file is named once
// and not once per session.
TEST(RowsSettledAsRead, AFileGoneBeforeItsRowsAreGatheredAgainIsNamed) {
  const report_sample::Files sample = report_sample::make(3, 2);
  TempDir dir;
  write_text(dir.path() / SESSIONS, sample.sessions);
  write_text(dir.path() / TRIALS, sample.trials);
  write_text(dir.path() / "copy" / TRIALS, sample.trials);  // every session's rows come twice
  ReportData data;
  dual_task::report::Loader loader(data);
  loader.read_file(dir.path() / SESSIONS, SESSIONS);
  loader.read_file(dir.path() / TRIALS, TRIALS);
  loader.read_file(dir.path() / "copy" / TRIALS, "copy/" + TRIALS);
  fs::remove(dir.path() / "copy" / TRIALS);
  loader.finish();
  EXPECT_EQ(loader.regathered(), 3u);
  ASSERT_EQ(data.unreadable_files.size(), 1u);
  // rfind with position 0 asks whether the text starts with the name. The reason after the colon
  // is left open, since its wording comes from the system.
  EXPECT_EQ(data.unreadable_files[0].rfind("copy/" + TRIALS + ": ", 0), 0u)
      << data.unreadable_files[0];
}

// ---------------------------------------------------------------------------------------------
// A long history's table

SessionSummary session_at(const std::string& started_at, long long correct = 10,
                          long long wrong = 0) {
  // A session with its counts but no trial rows, enough for the table. `correct` and `wrong` must
  // not both be zero, or the accuracy becomes 0/0, which is not a number.
  SessionSummary s;
  s.started_at = started_at;
  s.has_session_row = true;
  s.status = "completed";
  s.correct = correct;
  s.wrong = wrong;
  s.accuracy = static_cast<double>(correct) / static_cast<double>(correct + wrong);
  return s;
}

// The fixed width with leading zeros makes the order of the texts the order of the times, which
// the sorts and the comparison with "2030-06-01" below depend on. The date itself is not checked.
std::string day_text(int year, int month, int day, int hour = 9) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:00:00", year, month, day, hour);
  return buffer;
}

using dual_task::report::Period;
struct Row {
  Period period;
  std::string first;  // the start of its first session
  std::size_t count;
  bool operator==(const Row& o) const {
    return period == o.period && first == o.first && count == o.count;
  }
};

// table_rows gives half-open index ranges into `sessions`, so the count is last - first. With
// sessions ordered oldest first, sessions[r.first] is the earliest of its row.
std::vector<Row> rows_of(const std::vector<SessionSummary>& sessions) {
  std::vector<Row> rows;
  for (const auto& r : dual_task::report::table_rows(sessions)) {
    rows.push_back({r.period, sessions[r.first].started_at, r.last - r.first});
  }
  return rows;
}

// GoogleTest finds this through the namespace of Row and uses it to print rows when a comparison
// fails; it has to stay in the same namespace as the type.
void PrintTo(const Row& r, std::ostream* os) {
  *os << static_cast<int>(r.period) << " " << r.first << " x" << r.count;
}

// Oldest first: 100 games in 2015, 7 in March 2028 over two weeks, 4 in the week that begins on
// Monday 2029-12-31 and ends in 2030, 5 in the week of 2030-01-07, and `recent` games on the 30
// days before 2030-06-30.
std::vector<SessionSummary> long_history(int recent) {
  std::vector<SessionSummary> sessions;
  for (int k = 0; k < 100; ++k)
    sessions.push_back(session_at(day_text(2015, 1 + k % 12, 1 + k / 12)));
  // The loop above steps through the months first: k = 0 is 1 January, k = 11 is 1 December and k
  // = 12 is 2 January. The games must be put in order of time before later years are added behind
  // them.
  std::sort(sessions.begin(), sessions.end(), [](const SessionSummary& a, const SessionSummary& b) {
    return a.started_at < b.started_at;
  });
  for (int d = 1; d <= 7; ++d)
    sessions.push_back(session_at(day_text(2028, 3, d * 3), 9, d == 1 ? 1 : 0));
  sessions.push_back(session_at(day_text(2029, 12, 31)));
  sessions.push_back(session_at(day_text(2029, 12, 31, 15)));
  sessions.push_back(session_at(day_text(2030, 1, 3)));
  sessions.push_back(session_at(day_text(2030, 1, 6)));
  for (int d = 7; d <= 11; ++d) sessions.push_back(session_at(day_text(2030, 1, d)));
  for (int k = 0; k < recent; ++k) {
    // k * 30 / recent runs from 0 to 29, so the day stays within June for any positive `recent`.
    // With 900 games there are 30 a day, and their hours run from 0 to 23 and then from 0 to 5
    // again, which leaves a day out of order until the sort below. That sort starts at 116 = 100 +
    // 7 + 4 + 5, the number of games before June.
    sessions.push_back(session_at(day_text(2030, 6, 1 + k * 30 / recent, k % 24)));
  }
  std::stable_sort(
      sessions.begin() + 116, sessions.end(),
      [](const SessionSummary& a, const SessionSummary& b) { return a.started_at < b.started_at; });
  return sessions;
}

TEST(LongHistoryTable, RecentGamesOnePerRowOlderOnesByWeekMonthAndYear) {
  {
    SCOPED_TRACE("recent games under the limit");
    const std::vector<SessionSummary> sessions = long_history(900);
    const std::vector<Row> rows = rows_of(sessions);
    ASSERT_EQ(rows.size(), 900u + 4u);
    for (std::size_t i = 0; i < 900; ++i) {
      ASSERT_EQ(rows[i].period, Period::Session) << i;
      // The table runs from the newest game to the oldest, the reverse of the sessions, so row i
      // stands for the session i places from the end.
      ASSERT_EQ(rows[i].first, sessions[sessions.size() - 1 - i].started_at) << i;
    }
    // The week that crosses the new year stays one row and is not split between 2029 and 2030. Its
    // start is its earliest game, although the rows themselves run newest first.
    EXPECT_EQ(std::vector<Row>(rows.begin() + 900, rows.end()),
              (std::vector<Row>{{Period::Week, "2030-01-07T09:00:00", 5},
                                {Period::Week, "2029-12-31T09:00:00", 4},
                                {Period::Month, "2028-03-03T09:00:00", 7},
                                {Period::Year, "2015-01-01T09:00:00", 100}}));
  }
  {
    SCOPED_TRACE("more recent games than the limit: the oldest of them by week");
    const std::vector<SessionSummary> sessions = long_history(1200);
    const std::vector<Row> rows = rows_of(sessions);
    std::size_t singles = 0, recent_in_weeks = 0;
    for (const Row& r : rows) {
      if (r.period == Period::Session) ++singles;
      // The comparison is of texts, and a start such as "2030-06-01T00:00:00" sorts after its own
      // prefix, so the first day is included. 1200 games in June less the single rows leave 200,
      // those of 1 to 5 June at 40 a day.
      if (r.period == Period::Week && r.first >= "2030-06-01") recent_in_weeks += r.count;
    }
    EXPECT_EQ(singles, dual_task::report::LONG_HISTORY_SESSIONS);
    EXPECT_EQ(recent_in_weeks, 200u);
  }
  {
    SCOPED_TRACE("a history no longer than the limit: every game on its own row");
    std::vector<SessionSummary> sessions = long_history(900);
    // Dropping the 100 games of 2015 leaves 916. The games of 2028 and January 2030, gathered into
    // periods above, then get single rows as well, so age alone does not gather them.
    sessions.erase(sessions.begin(), sessions.begin() + 100);
    const std::vector<Row> rows = rows_of(sessions);
    ASSERT_EQ(rows.size(), sessions.size());
    EXPECT_TRUE(std::all_of(rows.begin(), rows.end(),
                            [](const Row& r) { return r.period == Period::Session; }));
  }
}

TEST(LongHistoryTable, APeriodRowHasTheCellsOfASessionRowWithTheFiguresOfItsGames) {
  ReportData data;
  data.sessions = long_history(900);
  const std::string page = dual_task::render_progress_report(data);
  // March 2028: 7 games, one with 9 of 10 right, the others 9 of 9; each cell under its column's
  // name, as a session row's are, so that a phone shows a period as a card too.
  namespace text = dual_task::report::text;
  const auto cell = [](const std::string& cls, const char* column, const std::string& value) {
    return "<td class=\"" + cls + "\" data-label=\"" + column + "\">" + value + "</td>";
  };
  // The accuracy is taken over all the answers together: 63 of 64 is 98.4%, shown as 98%. The mean
  // of the seven games' own accuracies would be 98.6% and show as 99%, so this row tells the two
  // ways apart.
  const std::string month_row = "<tr class=\"period\">" +
                                cell("date", text::COLUMN_DATE, "2028년 3월 (7회)") +
                                cell("result", text::COLUMN_RESULT, "끝까지 함 7회") +
                                cell("num accuracy", text::COLUMN_ACCURACY, "98% (63/64)");
  EXPECT_NE(page.find(month_row), std::string::npos);
  EXPECT_NE(page.find("<tr class=\"period\">" +
                      cell("date", text::COLUMN_DATE, "2029년 12월 31일부터 한 주 (4회)")),
            std::string::npos);
  EXPECT_NE(page.find("<tr class=\"period\">" + cell("date", text::COLUMN_DATE, "2015년 (100회)")),
            std::string::npos);
  // Each row, a session's or a period's, has the same five cells, three of them figures.
  std::size_t rows = 0, figures = 0;
  for (const char* kind : {"<tr class=\"session\">", "<tr class=\"period\">"}) {
    // Counting starts at the table body, and ++at steps past the start of the last match so that
    // it is not found again. If the page had no table body, the search would find nothing and the
    // count of 904 would fail.
    for (std::size_t at = page.find("<tbody>"); (at = page.find(kind, at)) != std::string::npos;
         ++at)
      ++rows;
  }
  for (std::size_t at = page.find("<tbody>");
       (at = page.find("<td class=\"num ", at)) != std::string::npos; ++at)
    ++figures;
  EXPECT_EQ(rows, 904u);
  EXPECT_EQ(figures, 3 * rows);
}

// ---------------------------------------------------------------------------------------------
// A build overtaken by a later request

TEST(OvertakenBuild, StopsBeforeWritingAndTheLatestBuildRuns) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> finished;  // folder and how the build ended
  bool first_started = false;
  // Runs on the worker's thread, so `finished` and `first_started` are touched under the mutex.
  // The lock is released while the first build polls; otherwise the test could not wake to send
  // the second request, and the build would run to its 20-second limit.
  auto build = [&](const fs::path& dir, const std::function<bool()>& superseded) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!first_started) {
      first_started = true;
      changed.notify_all();
      // The first build goes on until it is overtaken (or gives up, which the test tells).
      lock.unlock();
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      bool overtaken = false;
      while (!(overtaken = superseded()) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      lock.lock();
      finished.push_back(dir.string() + (overtaken ? " abandoned" : " gave up"));
      return;
    }
    finished.push_back(dir.string() + (superseded() ? " overtaken" : " written"));
  };
  {
    dual_task::ReportWorker worker{dual_task::ReportWorker::AbandonableBuild(build)};
    worker.request("folder");
    {
      std::unique_lock<std::mutex> lock(mutex);
      // The second request must arrive while the first build is running, or there would be no
      // build to overtake. The predicate also covers a build that started, and notified, before
      // this wait began.
      ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return first_started; }));
    }
    worker.request("folder");
    worker.wait();
  }
  // Reading `finished` without the lock is possible because the worker has been waited for and
  // destroyed by the end of the block above.
  EXPECT_EQ(finished, (std::vector<std::string>{"folder abandoned", "folder written"}));
}

TEST(OvertakenBuild, ARequestForAnotherFolderDoesNotOvertakeIt) {
  std::atomic<bool> release{false};
  std::vector<std::string> seen;
  std::mutex mutex;
  auto build = [&](const fs::path& dir, const std::function<bool()>& superseded) {
    // The build is held until `release` is set, which happens after "b" is requested, so
    // superseded() is asked with the other folder's request already made. The deadline keeps a
    // failing test from hanging.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!release && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back(dir.string() + (superseded() ? " overtaken" : " written"));
  };
  {
    dual_task::ReportWorker worker{dual_task::ReportWorker::AbandonableBuild(build)};
    worker.request("a");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    worker.request("b");  // during a's build, or before it began: a is built either way
    release = true;
    worker.wait();
  }
  // This must stop the test when nothing was built, since back() on an empty vector is undefined.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "b written");
  for (const std::string& s : seen) EXPECT_EQ(s.find("overtaken"), std::string::npos) << s;
}

TEST(OvertakenBuild, TheReportBuildWritesNothingOnceOvertaken) {
  TempDir dir;
  report_sample::write(dir.path(), 3, 2);
  write_text(dir.path() / PAGE, "the page before");
  int asked = 0;
  // The predicate says yes the first time it is asked, and the count shows that it was asked at
  // all. A false result, the old page still in place and no range cache together show that the
  // folder was left as it was.
  EXPECT_FALSE(dual_task::write_progress_report(dir.path(), [&] { return ++asked >= 1; }));
  EXPECT_GE(asked, 1);
  EXPECT_EQ(read_file(dir.path() / PAGE), "the page before");
  EXPECT_FALSE(fs::exists(dir.path() / dual_task::RANGE_CACHE_FILE_NAME));
  // Overtaken only after the page is made: still nothing written.
  asked = 0;
  // Here the first answer is no and the second is yes, so the build must ask at least twice to
  // pass. `asked` has to be set back to zero first, or the first answer would already be yes.
  EXPECT_FALSE(dual_task::write_progress_report(dir.path(), [&] { return ++asked >= 2; }));
  EXPECT_EQ(read_file(dir.path() / PAGE), "the page before");
  EXPECT_TRUE(dual_task::write_progress_report(dir.path(), [] { return false; }));
  EXPECT_EQ(read_file(dir.path() / PAGE), dual_task::make_progress_report_html(dir.path()));
}

// ---------------------------------------------------------------------------------------------
// Kept ranges of a long history

// The keys drawn again by a build of `dir` with the ranges kept by the build before.
std::vector<dual_task::report::RangeKey> drawn_again(const fs::path& dir, std::string* page) {
  // The kept ranges have to be taken up before the page is rendered, as rendering is what draws
  // the missing ones, and kept again afterwards. Each call thus changes the folder: the next call
  // is measured against this one, so the order of the calls in the test below matters.
  ReportData data = dual_task::load_report_data(dir);
  dual_task::use_range_cache(data);
  *page = dual_task::render_progress_report(data);
  EXPECT_EQ(dual_task::keep_range_cache(data), "");
  return data.ranges->computed();
}

TEST(LongHistoryRanges, AChangedAddedOrCutFileDrawsAgainWhatItTouched) {
  TempDir dir;
  // Twenty games over the limit, so that the table gathers older games into periods and the kept
  // ranges are tested on a long history.
  const int games = static_cast<int>(dual_task::report::LONG_HISTORY_SESSIONS) + 20;
  report_sample::write(dir.path(), games, 6);
  std::string page;
  ASSERT_FALSE(drawn_again(dir.path(), &page).empty());
  EXPECT_TRUE(drawn_again(dir.path(), &page).empty()) << "nothing changed";

  const std::vector<std::string> trials = lines_of(read_file(dir.path() / TRIALS));
  const std::string last_start = trials.back().substr(0, 19);
  {
    SCOPED_TRACE("a time of the last game changed");
    std::vector<std::string> lines = trials;
    std::string& row = lines[lines.size() - 60];
    const std::size_t at = row.find(",key,");
    const std::size_t from = row.rfind(',', at - 1) + 1;
    row.replace(from, at - from, std::to_string(std::stoi(row.substr(from, at - from)) + 37));
    write_text(dir.path() / TRIALS, text_of(lines));
    const auto keys = drawn_again(dir.path(), &page);
    ASSERT_FALSE(keys.empty());
    for (const auto& k : keys) {
      // The game's own cost in the table, and the headline's four weeks, which hold it.
      EXPECT_TRUE(k.started_at == last_start || k.kind != "cost") << k.kind << " " << k.started_at;
    }
    // This load does not take up the kept ranges, so its page is drawn entirely anew. Equality
    // shows that no stale range was used for the changed game.
    ReportData fresh = dual_task::load_report_data(dir.path());
    EXPECT_EQ(page, dual_task::render_progress_report(fresh)) << "kept ranges give the fresh page";
  }
  {
    SCOPED_TRACE("a file added: the game of the day after");
    report_sample::Files more = report_sample::make(1, 8);
    const std::string next_day = "2099-01-01T";
    auto moved = [&](const std::string& text) {
      std::vector<std::string> lines = lines_of(text);
      lines.erase(lines.begin());
      for (std::string& l : lines) {
        // The loop ends because the replacement does not contain the text searched for; both are
        // 11 characters long. Every occurrence in a row is moved, so a session row and its trial
        // rows still agree on the start.
        for (std::size_t at; (at = l.find("2026-01-01T")) != std::string::npos;)
          l.replace(at, 11, next_day);
      }
      return lines;
    };
    write_text(dir.path() / "tablet" / SESSIONS,
               report_sample::SESSION_HEADER + text_of(moved(more.sessions)));
    write_text(dir.path() / "tablet" / TRIALS,
               report_sample::TRIAL_HEADER + text_of(moved(more.trials)));
    const auto keys = drawn_again(dir.path(), &page);
    EXPECT_FALSE(keys.empty()) << "the headline's four weeks are the new game's alone";
    for (const auto& k : keys) {
      // Ranges of other kinds may be drawn again too. A cost belongs to one game, so a key for any
      // earlier game would mean that adding a file had thrown away ranges it did not touch.
      if (k.kind == "cost") {
        EXPECT_EQ(k.started_at.substr(0, 11), next_day) << "only the new game's cost is drawn";
      }
    }
    ReportData fresh = dual_task::load_report_data(dir.path());
    EXPECT_EQ(page, dual_task::render_progress_report(fresh));
  }
  {
    SCOPED_TRACE("the added file cut in the middle of its game");
    const std::string text = read_file(dir.path() / "tablet" / TRIALS);
    write_text(dir.path() / "tablet" / TRIALS, text.substr(0, text.size() / 2));
    // What is drawn here is not checked, since half the bytes may end anywhere in a row; what
    // counts is that the page equals a fresh one. The call also keeps the ranges of the cut file,
    // which the last check needs.
    drawn_again(dir.path(), &page);
    ReportData fresh = dual_task::load_report_data(dir.path());
    EXPECT_EQ(page, dual_task::render_progress_report(fresh));
    EXPECT_TRUE(drawn_again(dir.path(), &page).empty()) << "the cut file, once drawn, is kept";
  }
}

}  // namespace
