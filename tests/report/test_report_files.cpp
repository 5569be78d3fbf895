// What the report reads of the record files: rows that cannot be used and why, the shapes of a
// header and a last line, files far larger than one read, files that are no files, folders and
// files it cannot open, and damage that never stops the page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "report_files.h"
#include "report_program.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using report_test::answers;
using report_test::key_of;
using report_test::KNOWN_SESSION;
using report_test::ProgramRun;
using report_test::ReportFiles;
using report_test::run_report_program;
using report_test::SESSION_HEADER;
using report_test::session_row;
using report_test::Step;
using report_test::TRIAL_HEADER;
using report_test::TRIAL_HEADER_WITH_ID;
using report_test::trial_rows;
using test_support::read_file;
using test_support::TempDir;

TEST_F(ReportFiles, ReportFromFilesWithMalformedAndForeignRows) {
  const std::string known = "2026-03-02T10:00:00", early = "2026-03-01T09:30:00",
                    old = "2026-02-20T15:00:00";
  std::vector<Step> short_session{{'F', true, 900}};
  for (int i = 0; i < 5; ++i) short_session.push_back({i % 2 ? 'S' : 'R', true, 1000});
  write(
      "velmora_40_dual_task_switching_sessions.csv",
      std::string(SESSION_HEADER) + "velmora_40_dual_task_switching,stopped," + early +
          ",2026-03-01T09:31:00,60,ko,0,6,1,0,0,6\r\n" +
          "velmora_40_dual_task_switching,completed," + old +
          ",2026-02-20T15:10:00,600,ko,0,90,30,0,0,90\r\n" +
          "velmora_40_dual_task_switching,completed,2026-02-21T15:00:00,2026-02-21T15:10:00\r\n" +  // cut short
          "velmora_40_dual_task_switching,completed,2026-13-01T15:00:00,2026-02-21T15:10:00,600,ko,"
          "0,1,1,0,0,1\r\n" +  // no month 13
          "velmora_40_dual_task_switching,\"completed,2026-02-22T15:00:00,2026-02-22T15:10:00,600,"
          "ko,0,1,1,0,0,1\r\n" +  // open quote
          "velmora_12_other_game,completed,2026-02-23T15:00:00,2026-02-23T15:10:00,600,ko,0,1,1,0,"
          "0,1\r\n" +
          "velmora_40_dual_task_switching,stopped," + known +
          ",2026-03-02T10:12:00,720,ko,0,23,5,0,0,23\r\n");
  // The same session file gathered a second time from another folder: nothing counts twice.
  write("tablet/sessions copy.csv",
        read_file(dir() / "velmora_40_dual_task_switching_sessions.csv"));
  write(
      "velmora_40_dual_task_switching_trials.csv",
      std::string(TRIAL_HEADER) + trial_rows(known, KNOWN_SESSION) +
          trial_rows(early, short_session) + known +
          ",99,1,1,alternating,color,,first,1,큰,빨강,세모,a|b,a,a,1,abc,key,0,linux\r\n" +  // rt
                                                                                             // not
                                                                                             // a
                                                                                             // number
          known +
          ",98,1,1,alternating,color,,switch,1,큰,빨강,세모,a|b,a,a,1,900,key,0,linux\r\n" +  // switch
                                                                                              // with
                                                                                              // no
                                                                                              // previous
                                                                                              // rule
          known +
          ",97,1,1,alternating,color,,first,1,큰,빨강,세모,a|b,a,a,1,900,key,0");  // being written
  write("notes<script>alert(1).csv", "name,comment\r\nx,y\r\n");
  write("empty.csv", "");  // nothing to read, nothing to list

  const dual_task::ReportData data = dual_task::load_report_data(dir());
  // The last line, cut off and without its line end, is a row still being written: no fault.
  EXPECT_EQ(data.malformed_rows, 2 * 3 + 2);
  EXPECT_EQ(data.foreign_rows, 2);
  EXPECT_EQ(data.duplicate_rows, 3);
  EXPECT_EQ(data.session_rows, 3);
  EXPECT_EQ(data.trial_rows, static_cast<long long>(KNOWN_SESSION.size() + short_session.size()));
  EXPECT_EQ(data.unknown_files, std::vector<std::string>{"notes<script>alert(1).csv"});
  ASSERT_EQ(data.sessions.size(), 3u);
  EXPECT_EQ(data.sessions[0].started_at, old);  // oldest first
  EXPECT_EQ(data.sessions[0].trial_rows, 0);    // a session from before trials were recorded
  EXPECT_NEAR(*data.sessions[0].accuracy, 0.75, 1e-9);
  EXPECT_FALSE(data.sessions[1].switch_cost.cost_ms);
  const dual_task::SessionSummary& last = data.sessions[2];
  EXPECT_EQ(last.trial_rows, static_cast<int>(KNOWN_SESSION.size()));
  EXPECT_DOUBLE_EQ(*last.switch_cost.cost_ms, 500);
  EXPECT_NEAR(*last.accuracy, 23.0 / 28, 1e-9);  // from the session row

  const std::string html = dual_task::render_progress_report(data);
  EXPECT_NE(html.find("<strong id=\"malformed-count\">8</strong>"), std::string::npos);
  // The parts in the unit of the difference, so that they add up to it.
  EXPECT_NE(html.find("1~7단계에서 규칙이 바뀐 문제에 보통 <strong>0.50초</strong> 더 "
                      "걸렸습니다 (같은 규칙 0.75초, 바뀐 규칙 1.25초)."),
            std::string::npos);
  EXPECT_NE(html.find("notes&lt;script&gt;alert(1).csv"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  for (const char* fetch : {"src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(html.find(fetch), std::string::npos) << "the page must fetch nothing: " << fetch;
  }
  for (const char* id :
       {"chart-accuracy", "chart-response-time", "chart-switch-cost", "chart-rule-accuracy"}) {
    EXPECT_NE(html.find(std::string("<svg class=\"chart\" id=\"") + id), std::string::npos) << id;
  }
  EXPECT_EQ(dual_task::make_progress_report_html(dir()), html);
}

// A .csv name on a FIFO or a device is named and skipped, never waited on or read forever.
TEST_F(ReportFiles, FilesThatAreNoFilesAreNamedNotWaitedOn) {
  TempDir scratch;
  write("velmora_40_dual_task_switching_sessions.csv",
        std::string(SESSION_HEADER) + session_row("2026-12-16T06:41:21", 5, 1));
  ASSERT_EQ(mkfifo((dir() / "pipe.csv").c_str(), 0644), 0);
  fs::create_symlink(dir() / "pipe.csv", dir() / "link to pipe.csv");
  fs::create_symlink("/dev/zero", dir() / "zero.csv");
  const ProgramRun run = run_report_program({dir().string()}, scratch.path(), false);
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* name : {"pipe.csv", "link to pipe.csv", "zero.csv"}) {
    EXPECT_NE(run.err.find(std::string("could not read ") + name + ": not a regular file"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(dual_task::load_report_data(dir()).session_rows, 1);
}

// What the first lines and the last line end of a file may look like.
TEST_F(ReportFiles, HeaderAndLastLineShapes) {
  const std::string started = "2026-12-16T06:41:21";
  const std::string session = session_row(started, 5, 1);
  const std::string session_unended = session.substr(0, session.size() - 2);
  const std::string trials = trial_rows(started, answers(5, 1));
  const std::string trials_with_id = trial_rows(started, answers(5, 1), key_of(started, "a"));
  const std::string trials_unended = trials.substr(0, trials.size() - 2);
  // A file by the game's name whose header cannot be read is named with the rows it holds.
  enum Kind { Sessions, Trials, Unread };
  struct Case {
    const char* what;
    std::string text;
    Kind kind;
    long long rows;
  };
  const std::string session_header = SESSION_HEADER;
  const std::vector<Case> cases = {
      {"a session row without a last line end", session_header + session_unended, Sessions, 1},
      {"trial rows without a last line end", TRIAL_HEADER + trials_unended, Trials, 6},
      {"a torn header above the whole one", "game,status,star\r\n" + session_header + session,
       Sessions, 1},
      {"an empty line above the header", "\r\n" + session_header + session, Sessions, 1},
      // The old trial header is the start of the new one.
      {"the old trial header above the new one",
       std::string(TRIAL_HEADER) + TRIAL_HEADER_WITH_ID + trials_with_id, Trials, 6},
      {"a first line that is not the start of the header",
       "game,stat,x\r\n" + session_header + session, Unread, 2},
      {"a torn header with no header after it", "game,status,star\r\n" + session, Unread, 1},
  };
  const std::string name = "velmora_40_dual_task_switching_sessions.csv";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(name, c.text);
    const dual_task::ReportData data = dual_task::load_report_data(dir());
    const std::vector<std::string> listed{name}, none;
    EXPECT_EQ(data.session_files, c.kind == Sessions ? listed : none);
    EXPECT_EQ(data.trial_files, c.kind == Trials ? listed : none);
    EXPECT_EQ(data.unknown_files, none);
    if (c.kind == Unread) {
      ASSERT_EQ(data.unread_record_files.size(), 1u);
      EXPECT_EQ(data.unread_record_files[0].file, name);
      EXPECT_EQ(data.unread_record_files[0].rows, c.rows);
      EXPECT_EQ(data.session_rows + data.trial_rows, 0);
      EXPECT_TRUE(data.sessions.empty());
    } else {
      EXPECT_TRUE(data.unread_record_files.empty());
      EXPECT_EQ(c.kind == Sessions ? data.session_rows : data.trial_rows, c.rows);
      EXPECT_EQ(data.sessions.size(), 1u);
    }
    EXPECT_EQ(data.malformed_rows, 0);
  }
}

// Files far larger than one read: rows that straddle the reads, rows with and without quoted
// fields and padded fields (read two ways), lines too long to be rows, and a last row without
// its line end, all with the right line numbers.
TEST_F(ReportFiles, LongFilesAreReadWholeWithTheirLineNumbers) {
  std::string sessions = SESSION_HEADER, trials = TRIAL_HEADER;
  long long line = 1;
  std::vector<std::pair<long long, std::string>> skipped;
  auto add_line = [&](std::string text, const char* reason) {
    trials += text;
    skipped.emplace_back(++line, reason);
  };
  const int games = 150;
  for (int g = 0; g < games; ++g) {
    char started[32];
    std::snprintf(started, sizeof started, "2026-%02d-%02dT10:00:00", g / 28 + 1, g % 28 + 1);
    sessions += session_row(started, 110, 10);
    std::string rows = trial_rows(started, answers(110, 10));
    if (g % 2) rows.erase(std::remove(rows.begin(), rows.end(), '"'), rows.end());
    if (g % 3 == 0) rows.replace(rows.find(",mouse,"), 7, ", mouse,");  // libcsv drops the space
    trials += rows;
    line += 120;
    if (g == 40) add_line(std::string(3 << 20, 'x') + "\r\n", "줄이 너무 깁니다");
    if (g == 80) add_line(std::string(16 * 1024 + 1, ',') + "\r\n", "줄이 너무 깁니다");
    if (g == 90)
      add_line(std::string(16 * 1024, ',') + "\r\n", "칸이 20개나 21개여야 하는데 16385개입니다");
    if (g == 100) add_line("x,\"y\r\n", "CSV 형식이 맞지 않습니다");
  }
  trials.resize(trials.size() - 2);    // the last row without its line end
  ASSERT_GT(trials.size(), 5u << 20);  // several reads
  write("velmora_40_dual_task_switching_sessions.csv", sessions);
  write("velmora_40_dual_task_switching_trials.csv", trials);

  const dual_task::ReportData data = dual_task::load_report_data(dir());
  EXPECT_EQ(data.session_rows, games);
  EXPECT_EQ(data.trial_rows, games * 120);
  EXPECT_EQ(data.malformed_rows, static_cast<long long>(skipped.size()));
  ASSERT_EQ(data.skipped_examples.size(), skipped.size());
  for (std::size_t i = 0; i < skipped.size(); ++i) {
    EXPECT_EQ(data.skipped_examples[i].line, skipped[i].first) << i;
    EXPECT_EQ(data.skipped_examples[i].reason, skipped[i].second) << i;
  }
  ASSERT_EQ(data.sessions.size(), static_cast<std::size_t>(games));
  for (const dual_task::SessionSummary& s : data.sessions) {
    EXPECT_EQ(s.trial_rows, 120) << s.started_at;
    EXPECT_EQ(s.conflicting_rows, 0) << s.started_at;
  }
}

// A folder or file the report cannot read is named with the system's reason: on the page and on
// standard error, also when nothing else was found.
TEST_F(ReportFiles, UnreadableFoldersAndFilesAreNamed) {
  TempDir scratch;
  fs::permissions(scratch.path(), fs::perms::all);  // the program may run as nobody
  fs::permissions(dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  const fs::path page = scratch.path() / "report.html";
  write("velmora_40_dual_task_switching_sessions.csv",
        std::string(SESSION_HEADER) + session_row("2026-12-16T06:41:21", 5, 1));
  fs::permissions(dir() / "velmora_40_dual_task_switching_sessions.csv",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read);
  write("locked/velmora_40_dual_task_switching_trials.csv", TRIAL_HEADER);
  write("device2/secret.csv", SESSION_HEADER);
  fs::create_symlink("loop.csv", dir() / "loop.csv");  // a link to itself hides what it is
  fs::permissions(dir() / "locked", fs::perms::none);
  fs::permissions(dir() / "device2/secret.csv", fs::perms::none);
  const std::string denied = std::strerror(EACCES), loop = std::strerror(ELOOP);
  const std::vector<std::string> everything = {
      "could not read device2/secret.csv: " + denied,
      "could not read locked: " + denied,
      "could not read loop.csv: " + loop,
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    int status;
    std::vector<std::string> named;
  };
  const std::vector<Case> cases = {
      {"beside a session file", [] {}, 0, everything},
      {"with nothing else found",
       [&] { fs::remove(dir() / "velmora_40_dual_task_switching_sessions.csv"); }, 3, everything},
      {"the folder itself",
       [&] { fs::permissions(dir(), fs::perms::none); },
       3,
       {"could not read " + dir().string() + ": " + denied}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    const ProgramRun run =
        run_report_program({dir().string(), page.string()}, scratch.path(), true);
    if (run.status == 77) GTEST_SKIP() << "running as root and cannot give up root for user 65534";
    EXPECT_EQ(run.status, c.status) << run.err;
    for (const std::string& line : c.named) {
      EXPECT_NE(run.err.find("dual_task_report: " + line + "\n"), std::string::npos) << line << "\n"
                                                                                     << run.err;
    }
    if (c.status == 0) {
      const std::string html = read_file(page);
      for (const std::string& line : c.named) {
        const std::string name = line.substr(std::strlen("could not read "));
        EXPECT_NE(html.find("<li><code>" + name + "</code></li>"), std::string::npos) << name;
      }
      EXPECT_NE(html.find("열 수 없었던 파일이나 폴더가 3개"), std::string::npos);
    }
  }
  fs::permissions(dir(), fs::perms::owner_all);
  fs::permissions(dir() / "locked", fs::perms::owner_all);
}

// Whether `text` is well-formed UTF-8.
bool valid_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) return false;
    for (int k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += len;
  }
  return true;
}

TEST_F(ReportFiles, DamagedFilesNeverStopThePage) {
  const std::string sessions = std::string(SESSION_HEADER) +
                               "velmora_40_dual_task_switching,completed,2026-03-05T11:00:00,"
                               "2026-03-05T11:10:00,600,ko,0,100,20,0,0,100\r\n";
  const std::string trials =
      std::string(TRIAL_HEADER) + trial_rows("2026-03-05T11:00:00", KNOWN_SESSION);
  const std::vector<std::string> damaged_trials = {
      "",
      TRIAL_HEADER,
      "\xEF\xBB\xBF" + trials,  // a spreadsheet's byte-order mark
      std::string(TRIAL_HEADER) + std::string(1 << 20, 'x') + "\r\n",
      std::string(TRIAL_HEADER) + "\r\n\r\n,,,,\r\n\"\"\"\r\n\xFF\xFE\x00\x01\r\n",
      [&] {  // lone CR line ends: one long line, which is not a row
        std::string t = trials;
        t.erase(std::remove(t.begin(), t.end(), '\n'), t.end());
        return t;
      }(),
  };
  for (const std::string& t : damaged_trials) {
    write("velmora_40_dual_task_switching_sessions.csv", sessions);
    write("velmora_40_dual_task_switching_trials.csv", t);
    std::string html;
    ASSERT_NO_THROW(html = dual_task::make_progress_report_html(dir()));
    EXPECT_NE(html.find("120문제 중 100문제를 맞혔습니다"), std::string::npos);
    EXPECT_TRUE(valid_utf8(html));
  }
  // Random damage: bytes changed, lines cut. Every line read is either used or counted.
  std::mt19937 rng(5);
  for (int round = 0; round < 40; ++round) {
    std::string t = trials, s = sessions;
    for (int k = 0; k < 30; ++k) {
      std::string& target = k % 3 ? t : s;
      const std::size_t at = rng() % target.size();
      if (k % 5 == 0) {
        target.erase(at, rng() % 40);
      } else {
        target[at] = static_cast<char>(rng() % 256);
      }
    }
    write("velmora_40_dual_task_switching_sessions.csv", s);
    write("velmora_40_dual_task_switching_trials.csv", t);
    dual_task::ReportData data;
    ASSERT_NO_THROW(data = dual_task::load_report_data(dir()));
    const std::string html = dual_task::render_progress_report(data);
    EXPECT_TRUE(valid_utf8(html));
    const auto lines = std::count(t.begin(), t.end(), '\n') + std::count(s.begin(), s.end(), '\n');
    EXPECT_LE(data.session_rows + data.trial_rows + data.malformed_rows + data.duplicate_rows +
                  data.foreign_rows,
              static_cast<long long>(lines) + 2);
  }
}

}  // namespace
