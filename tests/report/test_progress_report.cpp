// The progress report: switch cost with its exclusions, rows that cannot be used, the page built
// from the CSV files, writing it, and the command-line program.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dual_task/constants.h"
#include "dual_task/report/progress_report.h"
#include "dual_task/report/progress_stats.h"
#include "report_sample.h"
#include "shared_session_logger.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using dual_task::AnsweredTrial;
using dual_task::Rule;
using dual_task::Transition;
using test_support::read_file;
using test_support::TempDir;

const char* const SESSION_HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";
const char* const TRIAL_HEADER =
    "session_started_at,trial_index,level,trial,schedule,rule,previous_rule,transition,"
    "run_position,size,color,shape,options,correct_option,chosen_option,correct,rt_ms,input,"
    "focus_lost,platform\r\n";
// The header of trial files begun since rows carry their session's id.
const char* const TRIAL_HEADER_WITH_ID =
    "session_started_at,trial_index,level,trial,schedule,rule,previous_rule,transition,"
    "run_position,size,color,shape,options,correct_option,chosen_option,correct,rt_ms,input,"
    "focus_lost,platform,session_id\r\n";

// One answered question of a fixture: F(irst), R(epeat) or S(witch), right or wrong, time,
// focus lost.
struct Step {
  char kind;
  bool correct;
  int rt;
  bool focus_lost = false;
};

// The session key the game writes for a session that began at `started_at`, told apart from
// others of the same second by `label` (a few letters, which become the process's tag).
std::string key_of(const std::string& started_at, const std::string& label) {
  char tag[9];
  unsigned value = 0;
  for (char c : label) value = value * 256 + static_cast<unsigned char>(c);
  std::snprintf(tag, sizeof tag, "%08x", value);
  return started_at + ".250+09:00-1-" + tag;
}

// Trial rows for the steps, six to a level; a switch alternates colour and shape. With a session
// id the rows carry it in a last column.
std::string trial_rows(const std::string& started_at, const std::vector<Step>& steps,
                       const std::string& session_id = "") {
  std::string out;
  std::string rule = "color", previous;
  int run = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (s.kind == 'F') previous.clear();
    if (s.kind == 'S') rule = rule == "color" ? "shape" : "color";
    run = s.kind == 'R' ? run + 1 : 1;
    const char* transition = s.kind == 'F' ? "first" : (s.kind == 'R' ? "repeat" : "switch");
    const std::string answer = rule == "color" ? "빨강" : "세모";
    const std::string options = rule == "color" ? "파랑|빨강|노랑|초록" : "세모|네모|별|동그라미";
    out += started_at + "," + std::to_string(i + 1) + "," + std::to_string(i / 6 + 1) + "," +
           std::to_string(i % 6 + 1) + ",alternating," + rule + "," + previous + "," + transition +
           "," + std::to_string(run) + ",큰,빨강,세모,\"" + options + "\"," + answer + "," +
           (s.correct ? answer : std::string("파랑")) + "," + (s.correct ? "1" : "0") + "," +
           std::to_string(s.rt) + ",mouse," + (s.focus_lost ? "1" : "0") + ",linux" +
           (session_id.empty() ? "" : "," + session_id) + "\r\n";
    previous = rule;
  }
  return out;
}

// A game's answers: `right` right ones, then `wrong` wrong ones, all taking `rt` ms.
std::vector<Step> answers(int right, int wrong, int rt = 900) {
  std::vector<Step> steps;
  for (int i = 0; i < right + wrong; ++i) {
    steps.push_back({i % 6 == 0 ? 'F' : (i % 2 ? 'S' : 'R'), i < right, rt});
  }
  return steps;
}

// A session row of this game.
std::string session_row(const std::string& started_at, long long correct, long long wrong,
                        long long duration = 60, const char* status = "completed") {
  return std::string("velmora_40_dual_task_switching,") + status + "," + started_at + "," +
         started_at + "," + std::to_string(duration) + ",ko,0," + std::to_string(correct) + "," +
         std::to_string(wrong) + ",0,0," + std::to_string(correct) + "\r\n";
}

std::vector<AnsweredTrial> trials_of(const std::vector<Step>& steps) {
  std::vector<AnsweredTrial> rows;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    AnsweredTrial t;
    t.trial_index = static_cast<int>(i + 1);
    t.transition = steps[i].kind == 'F'   ? Transition::First
                   : steps[i].kind == 'R' ? Transition::Repeat
                                          : Transition::Switch;
    t.correct = steps[i].correct;
    t.rt_ms = steps[i].rt;
    t.focus_lost = steps[i].focus_lost;
    rows.push_back(t);
  }
  return rows;
}

// Each excluded trial carries a time that would move a median if it were counted.
// Usable repeat times: 600 700 800 900 1000 200 -> median 750.
// Usable switch times: 1000 1100 1200 1300 1400 1500 -> median 1250.
const std::vector<Step> KNOWN_SESSION = {
    {'F', true, 9000},  {'R', true, 600},        {'R', true, 700},
    {'S', true, 1000},  {'S', false, 3000},  // a switch error
    {'S', true, 8000},                       // after an error
    {'F', true, 9500},  {'R', true, 800},        {'S', true, 1100},
    {'R', true, 150},                             // too fast
    {'R', true, 900},   {'S', true, 12000},       // too slow
    {'F', false, 2000},                           // first of its level, and wrong
    {'R', true, 7000},                            // after an error
    {'S', true, 1200},  {'S', true, 6000, true},  // focus lost
    {'R', true, 1000},                            // after a focus-lost trial that was right: usable
    {'S', true, 1300},  {'F', true, 500},        {'S', true, 1400},
    {'R', false, 2500},                      // a repeat error
    {'R', true, 9000},                       // after an error
    {'S', true, 1500},  {'R', true, 200},    // the lower bound counts
    {'F', true, 800},   {'S', false, 2000},  // a switch error
    {'S', true, 5000},                       // after an error
};

TEST(SwitchCost, MediansAndErrorRatesLeaveOutTheExcludedTrials) {
  const dual_task::SwitchCost c = dual_task::compute_switch_cost(trials_of(KNOWN_SESSION));
  EXPECT_EQ(c.repeat_rt_trials, 6);
  EXPECT_EQ(c.switch_rt_trials, 6);
  ASSERT_TRUE(c.repeat_median_ms && c.switch_median_ms && c.cost_ms);
  EXPECT_DOUBLE_EQ(*c.repeat_median_ms, 750);
  EXPECT_DOUBLE_EQ(*c.switch_median_ms, 1250);
  EXPECT_DOUBLE_EQ(*c.cost_ms, 500);
  // Errors count where the times do not: repeat 7 trials (1 wrong), switch 8 trials (2 wrong).
  EXPECT_EQ(c.repeat_error_trials, 7);
  EXPECT_EQ(c.repeat_errors, 1);
  EXPECT_EQ(c.switch_error_trials, 8);
  EXPECT_EQ(c.switch_errors, 2);
  ASSERT_TRUE(c.error_cost);
  EXPECT_DOUBLE_EQ(*c.error_cost, 2.0 / 8 - 1.0 / 7);
}

TEST(SwitchCost, BoundsOrderAndMissingPredecessors) {
  // Five repeats and five switches after a first trial, with the times given.
  auto session = [](int repeat_rt, int switch_rt) {
    std::vector<Step> steps{{'F', true, 1000}};
    for (int i = 0; i < 5; ++i) {
      steps.push_back({'R', true, repeat_rt});
      steps.push_back({'S', true, switch_rt});
    }
    return trials_of(steps);
  };
  struct Case {
    int repeat_rt, switch_rt;
    bool has_cost;
  };
  for (const Case& k : {Case{200, 10000, true}, Case{199, 1000, false}, Case{800, 10001, false}}) {
    const auto c = dual_task::compute_switch_cost(session(k.repeat_rt, k.switch_rt));
    EXPECT_EQ(c.cost_ms.has_value(), k.has_cost) << k.repeat_rt << " " << k.switch_rt;
    if (k.has_cost) {
      EXPECT_DOUBLE_EQ(*c.cost_ms, k.switch_rt - k.repeat_rt);
    }
  }

  // Order of the rows does not matter; a trial whose predecessor is missing is not used.
  auto rows = session(700, 900);
  std::reverse(rows.begin(), rows.end());
  EXPECT_DOUBLE_EQ(*dual_task::compute_switch_cost(rows).cost_ms, 200);
  rows.erase(std::find_if(rows.begin(), rows.end(),
                          [](const AnsweredTrial& t) { return t.trial_index == 4; }));
  const auto gap = dual_task::compute_switch_cost(rows);
  EXPECT_EQ(gap.repeat_rt_trials, 4);  // repeat 4 is gone
  EXPECT_EQ(gap.switch_rt_trials, 4);  // switch 5 lost its predecessor
  EXPECT_EQ(gap.switch_error_trials, 4);
  EXPECT_FALSE(gap.cost_ms);
  EXPECT_FALSE(gap.repeat_median_ms);
  EXPECT_FALSE(gap.switch_median_ms);
}

TEST(SwitchCost, FewerThanFiveUsableTrialsGivesNoNumber) {
  // Four usable switch trials, plenty of repeats, and errors on both sides.
  std::vector<Step> steps{{'F', true, 900}};
  for (int i = 0; i < 8; ++i) steps.push_back({'R', i != 3, 800});
  for (int i = 0; i < 4; ++i) steps.push_back({'S', true, 1200});
  const auto c = dual_task::compute_switch_cost(trials_of(steps));
  EXPECT_EQ(c.switch_rt_trials, 4);
  EXPECT_FALSE(c.cost_ms);
  EXPECT_FALSE(c.switch_median_ms);
  EXPECT_FALSE(c.error_cost);
  EXPECT_TRUE(c.repeat_median_ms);
  EXPECT_FALSE(dual_task::median({}));
}

class ReportFiles : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((dir_.path() / name).parent_path());
    std::ofstream(dir_.path() / name, std::ios::binary) << text;
  }
  const fs::path& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
};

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
  EXPECT_NE(html.find("1~7단계에서 규칙이 바뀐 문제에 보통 <strong>500밀리초</strong> 더 "
                      "걸렸습니다 (같은 규칙 750밀리초, 바뀐 규칙 1,250밀리초)."),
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

TEST_F(ReportFiles, NotEnoughDataIsSaidInWords) {
  const std::string started = "2026-03-05T11:00:00";
  std::vector<Step> steps{{'F', true, 900}};
  for (int i = 0; i < 4; ++i) steps.push_back({'R', true, 800});
  for (int i = 0; i < 4; ++i) steps.push_back({'S', true, 1300});
  write("velmora_40_dual_task_switching_sessions.csv",
        std::string(SESSION_HEADER) + "velmora_40_dual_task_switching,stopped," + started +
            ",2026-03-05T11:02:00,120,ko,0,9,0,0,0,9\r\n");
  write("velmora_40_dual_task_switching_trials.csv",
        std::string(TRIAL_HEADER) + trial_rows(started, steps));
  const std::string html = dual_task::make_progress_report_html(dir());
  EXPECT_NE(html.find("자료가 부족합니다"), std::string::npos);
  EXPECT_NE(html.find("(이번에는 4개와 4개)"), std::string::npos);
  EXPECT_EQ(html.find("더 걸렸습니다"), std::string::npos);
  EXPECT_NE(html.find("<strong id=\"malformed-count\">0</strong>"), std::string::npos);
}

TEST_F(ReportFiles, EmptyOrMissingDirectoryStillMakesAPage) {
  for (const fs::path& d : {dir(), dir() / "missing"}) {
    const std::string html = dual_task::make_progress_report_html(d);
    EXPECT_NE(html.find("아직 기록이 없습니다"), std::string::npos);
    EXPECT_NE(html.find("진단하지"), std::string::npos);
  }
}

TEST_F(ReportFiles, WritesTheReportWholeAndReportsAFailure) {
  write("velmora_40_dual_task_switching_sessions.csv",
        std::string(SESSION_HEADER) +
            "velmora_40_dual_task_switching,completed,2026-03-05T11:00:00,2026-03-05T11:10:00,600,"
            "ko,0,100,20,0,0,100\r\n");
  dual_task::write_progress_report(dir());
  const fs::path report = dir() / dual_task::REPORT_FILE_NAME;
  EXPECT_EQ(read_file(report), dual_task::make_progress_report_html(dir()));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir())) ++files;
  EXPECT_EQ(files, 2u) << "no temporary file left behind";

  EXPECT_THROW(dual_task::write_progress_report(dir() / "missing"), SessionLogError);
  if (::geteuid() != 0) {  // root writes anywhere
    fs::permissions(dir(), fs::perms::owner_write, fs::perm_options::remove);
    try {
      dual_task::write_progress_report(dir());
      ADD_FAILURE() << "no error from a read-only directory";
    } catch (const SessionLogError& e) {
      EXPECT_NE(e.path().find(dual_task::REPORT_FILE_NAME), std::string::npos);
      EXPECT_FALSE(e.reason().empty());
    }
  }
}

TEST_F(ReportFiles, CommandLineProgram) {
  const std::string program = std::string(GAME_DIR) + "/dual_task_report";
  auto run = [&](const std::string& args) {
    const int status = std::system((program + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::string d = "'" + dir().string() + "'";
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run(d + "/missing"), 2);
  EXPECT_EQ(run(d), 3) << "nothing of this game to report";
  write("device1/velmora_40_dual_task_switching_sessions.csv",
        std::string(SESSION_HEADER) +
            "velmora_40_dual_task_switching,completed,2026-03-05T11:00:00,2026-03-05T11:10:00,600,"
            "ko,0,100,20,0,0,100\r\n");
  // Given an output file, the folders below make one report, whatever they hold.
  EXPECT_EQ(run(d + " " + d + "/out.html"), 0);
  EXPECT_NE(read_file(dir() / "out.html").find("120문제 중 100문제를 맞혔습니다"),
            std::string::npos);
  EXPECT_EQ(run(d + " " + d + "/no/such/dir/out.html"), 1);
  // Without one, a folder holding records only in its folders is a care centre's.
  EXPECT_EQ(run(d), 0);
  EXPECT_TRUE(fs::exists(dir() / "device1" / dual_task::REPORT_FILE_NAME));
  EXPECT_TRUE(fs::exists(dir() / dual_task::INDEX_FILE_NAME));
  EXPECT_FALSE(fs::exists(dir() / dual_task::REPORT_FILE_NAME));
  write("velmora_40_dual_task_switching_sessions.csv",
        read_file(dir() / "device1/velmora_40_dual_task_switching_sessions.csv"));
  EXPECT_EQ(run(d), 0);
  EXPECT_TRUE(fs::exists(dir() / dual_task::REPORT_FILE_NAME));
}

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs dual_task_report with `args`, its output going to files in `scratch`. Root reads past
// permission bits, so with `unprivileged` a run as root becomes user 65534 (nobody) first; status
// 77 when it cannot.
ProgramRun run_report_program(const std::vector<std::string>& args, const fs::path& scratch,
                              bool unprivileged) {
  const std::string program = std::string(GAME_DIR) + "/dual_task_report";
  const std::string out = (scratch / "stdout").string(), err = (scratch / "stderr").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(126);
    alarm(60);  // a program that hangs ends, and fails the test, instead of stopping the suite
    if (unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(77);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  run.out = read_file(out);
  run.err = read_file(err);
  return run;
}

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

}  // namespace

namespace {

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

namespace {

// The files a whole game writes, read back by the report: every row is understood and joined.
TEST(ReportFromTheGame, EveryRowOfAPlayedGameIsUsed) {
  using namespace test_support;
  TempDir dir;
  dual_task::set_screen_size(1440, 900);
  auto game = make_game(dir.path());
  drain();
  key(SDLK_SPACE);
  frame(*game);
  int answered = 0;
  while (game->state() != dual_task::GameState::GameComplete) {
    ASSERT_EQ(game->state(), dual_task::GameState::Playing);
    const auto n = static_cast<int>(game->level_manager()->get_current_trial().options.size());
    const bool right = answered % 5 != 2;
    answer_with_space(*game, right ? correct_index(*game) : (correct_index(*game) + 1) % n);
    ++answered;
    if (game->state() == dual_task::GameState::LevelComplete) {
      key(SDLK_RETURN);
      frame(*game);
    }
  }
  game->wait_for_records();  // the rows are written on a thread of their own
  const dual_task::ReportData data = dual_task::load_report_data(dir.path());
  EXPECT_EQ(data.malformed_rows, 0);
  EXPECT_EQ(data.trial_rows, 120);
  ASSERT_EQ(data.sessions.size(), 1u);
  const dual_task::SessionSummary& s = data.sessions[0];
  EXPECT_TRUE(s.has_session_row);
  EXPECT_EQ(s.status, "completed");
  EXPECT_EQ(s.trial_rows, 120);
  EXPECT_EQ(s.correct, 96);
  EXPECT_EQ(s.wrong, 24);
  EXPECT_EQ(s.rule_trials[0] + s.rule_trials[1] + s.rule_trials[2], 120);
  EXPECT_GT(s.rule_trials[2], 0) << "size questions from level 15 on";
  // The report the game rewrote after the finish holds every row.
  game->wait_for_report();
  EXPECT_EQ(read_file(dir.path() / dual_task::REPORT_FILE_NAME),
            dual_task::render_progress_report(data));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// Switch cost within the blocks-of-3 levels

// The trial rows of a whole game as the game writes them: levels 1-7 ask one rule for three
// questions and then the other, levels 8-14 alternate colour and shape, levels 15-20 go through
// colour, shape and size. Every answer is right and takes `rt(level, is_switch)` ms.
std::string game_rows(const std::string& started_at, int (*rt)(int level, bool is_switch)) {
  static const char* const RULE_KEYS[] = {"color", "shape", "size"};
  std::string out;
  int index = 0;
  for (int level = 1; level <= 20; ++level) {
    const char* schedule = level <= 7 ? "blocks_of_3" : level <= 14 ? "alternating" : "random_3";
    int run = 0;
    for (int trial = 1; trial <= 6; ++trial) {
      const int rule = level <= 7 ? (trial <= 3 ? 0 : 1) : (trial - 1) % (level <= 14 ? 2 : 3);
      const int previous = level <= 7 ? (trial <= 4 ? 0 : 1) : (trial - 2) % (level <= 14 ? 2 : 3);
      const bool is_switch = trial > 1 && rule != previous;
      run = trial == 1 || is_switch ? 1 : run + 1;
      const std::string answer = rule == 0 ? "빨강" : rule == 1 ? "세모" : "큰";
      const std::string options = rule == 0   ? "파랑|빨강|노랑|초록"
                                  : rule == 1 ? "세모|네모|별|동그라미"
                                              : "큰|작은";
      out += started_at + "," + std::to_string(++index) + "," + std::to_string(level) + "," +
             std::to_string(trial) + "," + schedule + "," + RULE_KEYS[rule] + "," +
             (trial == 1 ? "" : RULE_KEYS[previous]) + "," +
             (trial == 1  ? "first"
              : is_switch ? "switch"
                          : "repeat") +
             "," + std::to_string(run) + ",큰,빨강,세모,\"" + options + "\"," + answer + "," +
             answer + ",1," + std::to_string(rt(level, is_switch)) + ",key,0,linux\r\n";
    }
  }
  return out;
}

// Levels 8-20 are uniformly slower than levels 1-7, where switch and repeat questions take the
// same time. Compared across all levels, that difference would pass for a switch cost of 700 ms.
TEST_F(ReportFiles, SwitchCostComparesWithinTheBlocksOfThreeLevels) {
  const std::string started = "2026-03-05T11:00:00";
  write("velmora_40_dual_task_switching_sessions.csv",
        std::string(SESSION_HEADER) + session_row(started, 120, 0));
  write("velmora_40_dual_task_switching_trials.csv",
        std::string(TRIAL_HEADER) + game_rows(started, [](int level, bool) {
          return level <= 7 ? 700 + 10 * level : level <= 14 ? 1400 : 1700;
        }));
  const dual_task::ReportData data = dual_task::load_report_data(dir());
  ASSERT_EQ(data.malformed_rows, 0);
  ASSERT_EQ(data.sessions.size(), 1u);
  const dual_task::SwitchCost& c = data.sessions[0].switch_cost;
  EXPECT_EQ(c.switch_rt_trials, 7);  // question 4 of levels 1-7
  EXPECT_EQ(c.repeat_rt_trials, 28);
  ASSERT_TRUE(c.cost_ms);
  EXPECT_NEAR(*c.cost_ms, 0, 1e-9);
  EXPECT_DOUBLE_EQ(*c.repeat_median_ms, 740);
  ASSERT_TRUE(c.error_cost);
  EXPECT_DOUBLE_EQ(*c.error_cost, 0);
  // The other levels' usual times stand beside it: every question but the first of its level.
  EXPECT_EQ(c.alternating_rt_trials, 7 * 5);
  EXPECT_EQ(c.three_rule_rt_trials, 6 * 5);
  EXPECT_DOUBLE_EQ(*c.alternating_median_ms, 1400);
  EXPECT_DOUBLE_EQ(*c.three_rule_median_ms, 1700);

  const std::string html = dual_task::render_progress_report(data);
  EXPECT_NE(html.find("걸린 시간이 같았습니다 (같은 규칙 740밀리초, 바뀐 규칙 740밀리초)."),
            std::string::npos);
  EXPECT_NE(html.find("규칙이 번갈아 바뀌는 8~14단계에서는 보통 1.4초 (대략 1.4~1.4초 사이, "
                      "35문제), 세 가지를 묻는 15~20단계에서는 보통 1.7초 (대략 1.7~1.7초 사이, "
                      "30문제) 걸렸습니다."),
            std::string::npos);
}

// The exclusions of the switch trials hold for the other levels' usual times too, and each
// needs its own five usable trials.
TEST(SwitchCost, OtherLevelsTimesLeaveOutWhatTheSwitchTrialsLeaveOut) {
  std::vector<AnsweredTrial> trials;
  auto add = [&](int level, Transition transition, bool correct, int rt, bool focus_lost = false) {
    AnsweredTrial t;
    t.trial_index = static_cast<int>(trials.size()) + 1;
    t.level = level;
    t.transition = transition;
    t.correct = correct;
    t.rt_ms = rt;
    t.focus_lost = focus_lost;
    trials.push_back(t);
  };
  add(8, Transition::First, true, 9000);
  for (int rt : {1000, 1100, 1200, 1300, 1400}) add(8, Transition::Switch, true, rt);
  add(8, Transition::Switch, false, 9000);       // wrong
  add(8, Transition::Switch, true, 9000);        // after a wrong answer
  add(9, Transition::Switch, true, 9000, true);  // focus lost
  add(9, Transition::Switch, true, 150);         // too fast
  add(15, Transition::First, true, 9000);
  for (int rt : {2000, 2100, 2200, 2300}) add(15, Transition::Switch, true, rt);
  const dual_task::SwitchCost c = dual_task::compute_switch_cost(trials);
  EXPECT_EQ(c.alternating_rt_trials, 5);
  ASSERT_TRUE(c.alternating_median_ms);
  EXPECT_DOUBLE_EQ(*c.alternating_median_ms, 1200);
  EXPECT_EQ(c.three_rule_rt_trials, 4);
  EXPECT_FALSE(c.three_rule_median_ms);
  // None of them is a switch or a repeat of the blocks-of-3 levels.
  EXPECT_EQ(c.switch_error_trials + c.repeat_error_trials, 0);
  EXPECT_FALSE(c.cost_ms);
}

// ---------------------------------------------------------------------------------------------
// Figures that read true

TEST(Figures, HalvesRoundAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  for (const Case& k : {Case{0.65, 1, "0.7"},
                        {0.35, 1, "0.4"},
                        {12.5, 0, "13"},
                        {-12.5, 0, "-13"},
                        {0.145 * 100, 0, "15"},
                        {2.675, 2, "2.68"},
                        {1.25, 1, "1.3"},
                        {-0.04, 1, "0.0"},
                        {0.04, 1, "0.0"},
                        {739.5, 0, "740"},
                        {7, 2, "7.00"}}) {
    EXPECT_EQ(dual_task::fixed_text(k.value, k.decimals), k.text) << k.value;
  }
}

// The texts of the chart with this id, the lines of one text joined by a space.
std::vector<std::string> chart_texts(const std::string& html, const std::string& id) {
  std::vector<std::string> texts;
  const std::size_t start = html.find("<svg class=\"chart\" id=\"" + id + "\"");
  if (start == std::string::npos) return texts;
  const std::size_t end = html.find("</svg>", start);
  for (std::size_t at = html.find("<text", start); at < end; at = html.find("<text", at + 1)) {
    const std::size_t open = html.find('>', at) + 1;
    const std::string inner = html.substr(open, html.find("</text>", open) - open);
    std::string text;
    bool in_tag = false;
    for (const char c : inner) {
      if (c == '<' && !in_tag && !text.empty()) text += ' ';
      if (c == '<' || c == '>')
        in_tag = c == '<';
      else if (!in_tag)
        text += c;
    }
    // The closing tag of a line leaves a trailing space.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    texts.push_back(text);
  }
  return texts;
}

// A session whose switch cost compares the two times given, at a start time.
dual_task::SessionSummary session_with(const std::string& started_at, double repeat_ms,
                                       double switch_ms) {
  dual_task::SessionSummary s;
  s.started_at = started_at;
  s.has_session_row = true;
  s.status = "completed";
  s.correct = 7;
  s.wrong = 1;
  s.accuracy = 7.0 / 8;
  s.trial_rows = 8;
  s.median_rt_ms = repeat_ms;
  s.switch_cost.repeat_median_ms = repeat_ms;
  s.switch_cost.switch_median_ms = switch_ms;
  s.switch_cost.cost_ms = switch_ms - repeat_ms;
  return s;
}

TEST(Figures, SmallSwitchCostReadsInMilliseconds) {
  dual_task::ReportData data;
  for (const char* t : {"2026-03-02T10:00:00", "2026-03-03T10:00:00", "2026-03-04T10:00:00"}) {
    data.sessions.push_back(session_with(t, 700, 740));
  }
  const std::string html = dual_task::render_progress_report(data);
  const std::vector<std::string> axis = chart_texts(html, "chart-switch-cost");
  EXPECT_NE(std::find(axis.begin(), axis.end(), "40"), axis.end());
  EXPECT_NE(std::find(axis.begin(), axis.end(), "단위: 밀리초"), axis.end());
  EXPECT_NE(html.find("전환 비용: 처음 40밀리초 → 마지막 40밀리초"), std::string::npos);
  EXPECT_NE(html.find("보통 <strong>40밀리초</strong> 더 걸렸습니다 (같은 규칙 700밀리초, 바뀐 "
                      "규칙 740밀리초)."),
            std::string::npos);
  EXPECT_NE(html.find("<td class=\"num\">40밀리초</td>"), std::string::npos);
  EXPECT_NE(html.find("정답률은 <strong>88%</strong>"), std::string::npos);  // 87.5 %
  EXPECT_EQ(html.find("0.0초"), std::string::npos);
}

// Whatever the values, no grid label of a time axis reads like another, and there are enough of
// them to read the values against.
TEST(Figures, TimeAxisLabelsNeverRepeat) {
  struct Case {
    double low_cost, high_cost;
    const char* unit;
  };
  for (const Case& k : {Case{40, 40, "밀리초"},
                        {3, 7, "밀리초"},
                        {-30, 20, "밀리초"},
                        {0, 0, "밀리초"},
                        {1200, 1260, "초"},
                        {-1500, 900, "초"},
                        {2000, 9000, "초"},
                        {-999, 999, "밀리초"}}) {
    dual_task::ReportData data;
    data.sessions.push_back(session_with("2026-03-02T10:00:00", 700, 700 + k.low_cost));
    data.sessions.push_back(session_with("2026-03-03T10:00:00", 700, 700 + k.high_cost));
    std::vector<std::string> texts =
        chart_texts(dual_task::render_progress_report(data), "chart-switch-cost");
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("단위: ") + k.unit), texts.end())
        << k.low_cost << " " << k.high_cost;
    std::vector<std::string> grid;
    for (const std::string& t : texts) {
      if (t.find("월") == std::string::npos && t.find("단위") == std::string::npos)
        grid.push_back(t);
    }
    EXPECT_GE(grid.size(), 3u) << k.low_cost << " " << k.high_cost;
    std::sort(grid.begin(), grid.end());
    EXPECT_EQ(std::adjacent_find(grid.begin(), grid.end()), grid.end())
        << k.low_cost << " " << k.high_cost << ": " << testing::PrintToString(grid);
  }
}

// Sessions of one day get the time under them; of one minute, the seconds; of one second, a
// number.
TEST(Figures, DatesOfOneDayAreToldApart) {
  struct Case {
    std::vector<const char*> starts;
    std::vector<const char*> labels;  // every label shown, in order
  };
  const std::vector<Case> cases = {
      {{"2026-03-05T09:00:00", "2026-03-05T14:30:00", "2026-03-06T10:00:00"},
       {"3월 5일 09:00", "3월 5일 14:30", "3월 6일"}},
      {{"2026-03-05T09:00:10", "2026-03-05T09:00:40", "2026-03-06T10:00:00"},
       {"3월 5일 09:00:10", "3월 5일 09:00:40", "3월 6일"}},
      {{"2026-03-05T09:00:10", "2026-03-05T09:00:10", "2026-03-06T10:00:00"},
       {"3월 5일 09:00:10 (1)", "3월 5일 09:00:10 (2)", "3월 6일"}},
  };
  for (const Case& k : cases) {
    dual_task::ReportData data;
    for (const char* t : k.starts) data.sessions.push_back(session_with(t, 700, 900));
    std::vector<std::string> dates;
    for (const std::string& t :
         chart_texts(dual_task::render_progress_report(data), "chart-accuracy")) {
      if (t.find("월") != std::string::npos) dates.push_back(t);
    }
    EXPECT_EQ(dates, std::vector<std::string>(k.labels.begin(), k.labels.end()));
  }
  // Many sessions on one day: as many labels as fit, none the same.
  dual_task::ReportData day;
  for (int h = 10; h < 22; ++h) {
    day.sessions.push_back(session_with("2026-03-05T" + std::to_string(h) + ":00:00", 700, 900));
  }
  std::vector<std::string> dates;
  for (const std::string& t :
       chart_texts(dual_task::render_progress_report(day), "chart-accuracy")) {
    if (t.find("월") != std::string::npos) dates.push_back(t);
  }
  EXPECT_GE(dates.size(), 2u);
  std::sort(dates.begin(), dates.end());
  EXPECT_EQ(std::adjacent_find(dates.begin(), dates.end()), dates.end());
}

}  // namespace

namespace {

// In the browser the records lie in the browser's storage: the page names no folder or file
// there and points to the start screen's download instead.
TEST(ReportPage, TellsWhereTheRecordsLie) {
  dual_task::ReportData data;
  data.dir = "/session_logs";
  data.sessions.push_back(session_with("2026-03-02T10:00:00", 700, 900));
  data.store = dual_task::RecordStore::Browser;
  const std::string browser = dual_task::render_progress_report(data);
  EXPECT_NE(browser.find("이 브라우저 안에 저장되어 있으며, 시작 화면의 \"기록 내려받기\""),
            std::string::npos);
  for (const char* hidden : {"/session_logs", dual_task::REPORT_FILE_NAME, "폴더"}) {
    EXPECT_EQ(browser.find(hidden), std::string::npos) << hidden;
  }
  data.store = dual_task::RecordStore::Folder;
  const std::string desktop = dual_task::render_progress_report(data);
  EXPECT_NE(desktop.find("읽은 폴더: <code>/session_logs</code>"), std::string::npos);
  EXPECT_EQ(desktop.find("기록 내려받기"), std::string::npos);
  EXPECT_EQ(dual_task::load_report_data(data.dir).store, dual_task::this_build_record_store());
}

// The index line of the person `name`, up to the end of its table row.
std::string index_row(const std::string& html, const std::string& name) {
  const std::size_t at = html.find(">" + name + "</a>");
  if (at == std::string::npos) return "";
  return html.substr(at, html.find("</tr>", at) - at);
}

// A person with a known truth: 8 whole games over 4 weeks, the switch cost and the error rate
// moving in a straight line from the first game to the last. Answer times spread as an older
// adult's do (log-normal, a third of the usual time either way), from a fixed seed.
std::vector<dual_task::SessionSummary> known_person(double cost_first, double cost_last,
                                                    double errors_first, double errors_last,
                                                    std::uint64_t seed) {
  dual_task::Resampler random(seed);
  auto uniform = [&] {
    return (static_cast<double>(random.next() >> 11) + 0.5) / 9007199254740992.0;
  };
  auto normal = [&] {
    return std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
  };
  const int days[] = {0, 3, 7, 10, 14, 17, 21, 24};
  std::vector<dual_task::SessionSummary> sessions;
  for (int g = 0; g < 8; ++g) {
    const double f = g / 7.0;
    const double cost = cost_first + f * (cost_last - cost_first);
    const double errors = errors_first + f * (errors_last - errors_first);
    std::vector<AnsweredTrial> trials;
    for (int level = 1; level <= 20; ++level) {
      for (int q = 1; q <= 6; ++q) {
        AnsweredTrial t;
        t.trial_index = static_cast<int>(trials.size()) + 1;
        t.level = level;
        t.transition = q == 1                ? Transition::First
                       : level > 7 || q == 4 ? Transition::Switch
                                             : Transition::Repeat;
        t.correct = uniform() >= errors;
        t.rt_ms = static_cast<int>(std::lround(1100 * std::exp(0.35 * normal()) +
                                               (t.transition == Transition::Switch ? cost : 0)));
        trials.push_back(t);
      }
    }
    dual_task::SessionSummary s;
    char at[32];
    std::snprintf(at, sizeof at, "2026-11-%02dT10:00:00", days[g] + 1);
    s.started_at = at;
    s.has_session_row = true;
    s.status = "completed";
    for (const AnsweredTrial& t : trials) (t.correct ? s.correct : s.wrong)++;
    s.accuracy = static_cast<double>(s.correct) / static_cast<double>(s.correct + s.wrong);
    s.trial_rows = static_cast<int>(trials.size());
    s.switch_cost = dual_task::compute_switch_cost(trials);
    sessions.push_back(s);
  }
  return sessions;
}

// Directions over four weeks: shown only where the change is larger than chance would give, the
// same in the index and on the person's page; a session before the four weeks does not count.
TEST(KnownTruth, DirectionOnlyBeyondChance) {
  using dual_task::Direction;
  struct Case {
    const char* name;
    double cost_first, cost_last, errors_first, errors_last;
    Direction cost, accuracy;
    const char* cost_words;
    const char* accuracy_words;
  };
  const std::vector<Case> cases = {
      {"steady", 150, 150, 0.07, 0.07, Direction::Steady, Direction::Steady,
       "4주: → 뚜렷한 변화 없음", "4주: → 뚜렷한 변화 없음"},
      {"cost falls by 600 ms", 700, 100, 0.07, 0.07, Direction::Down, Direction::Steady,
       "4주: ↓ 줄어듦", "4주: → 뚜렷한 변화 없음"},
      {"cost rises by 600 ms", 100, 700, 0.07, 0.07, Direction::Up, Direction::Steady,
       "4주: ↑ 늘어남", "4주: → 뚜렷한 변화 없음"},
      {"errors 25 % to 3 %", 150, 150, 0.25, 0.03, Direction::Steady, Direction::Up,
       "4주: → 뚜렷한 변화 없음", "4주: ↑ 오름"},
      {"errors 3 % to 25 %", 150, 150, 0.03, 0.25, Direction::Steady, Direction::Down,
       "4주: → 뚜렷한 변화 없음", "4주: ↓ 내림"},
  };
  dual_task::CentreData centre;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    std::vector<dual_task::SessionSummary> sessions =
        known_person(c.cost_first, c.cost_last, c.errors_first, c.errors_last, 11 + k);
    // Long before the four weeks: a game that would tip every direction if it counted.
    dual_task::SessionSummary old = known_person(2000, 2000, 0.6, 0.6, 99)[0];
    old.started_at = "2026-08-01T10:00:00";
    sessions.insert(sessions.begin(), old);
    const auto window = dual_task::window_sessions(sessions, sessions.size() - 1);
    ASSERT_EQ(window.size(), 8u) << c.name;
    EXPECT_EQ(dual_task::switch_cost_change(window).direction, c.cost) << c.name;
    EXPECT_EQ(dual_task::accuracy_change(window).direction, c.accuracy) << c.name;
    dual_task::ReportData data;
    data.sessions = sessions;
    const std::string page = dual_task::render_progress_report(data);
    for (const char* words : {c.cost_words, c.accuracy_words}) {
      const std::string bare = std::string(words).substr(std::string("4주: ").size());
      EXPECT_NE(page.find("<strong>" + bare + "</strong>"), std::string::npos) << c.name << bare;
    }
    centre.people.push_back({c.name, data});
  }
  const std::string index = dual_task::render_centre_index(centre);
  for (const Case& c : cases) {
    const std::string row = index_row(index, c.name);
    ASSERT_FALSE(row.empty()) << c.name;
    const std::size_t accuracy_cell = row.find(c.accuracy_words);
    ASSERT_NE(accuracy_cell, std::string::npos) << c.name;
    EXPECT_NE(row.find(c.cost_words, accuracy_cell + 1), std::string::npos) << c.name;
  }
}

// One game's cost rests on a handful of switch questions, a month's on dozens: its range is wider,
// and the page says so; a range that takes in zero is said to tell nothing.
TEST(KnownTruth, OneGameRangeIsWiderThanAPooledMonth) {
  const std::vector<dual_task::SessionSummary> sessions = known_person(150, 150, 0.07, 0.07, 5);
  const dual_task::SwitchCost* few = nullptr;
  for (const auto& s : sessions) {
    if (s.switch_cost.switch_rts.size() == 5) few = &s.switch_cost;
  }
  ASSERT_NE(few, nullptr) << "a game of the fixture has 5 usable switch questions";
  const auto one = dual_task::cost_range(few->switch_rts, few->repeat_rts);
  const dual_task::PooledCost month =
      dual_task::pool_switch_cost(dual_task::window_sessions(sessions, sessions.size() - 1));
  const auto pooled = dual_task::cost_range(month.switch_rts, month.repeat_rts);
  ASSERT_TRUE(one && pooled);
  EXPECT_GT(month.switch_rts.size(), 40u);
  EXPECT_GT(one->high - one->low, 2 * (pooled->high - pooled->low));
  EXPECT_LE(pooled->low, *month.cost_ms);
  EXPECT_GE(pooled->high, *month.cost_ms);

  // The same person's page: the pooled headline with its counts, the last game as one game's.
  dual_task::ReportData data;
  data.sessions = sessions;
  const std::string page = dual_task::render_progress_report(data);
  EXPECT_NE(page.find("바뀐 규칙 " + std::to_string(month.switch_rts.size()) + "문제, 같은 규칙 " +
                      std::to_string(month.repeat_rts.size()) + "문제"),
            std::string::npos);
  EXPECT_NE(page.find("이번 한 번의 연습만 보면"), std::string::npos);
  EXPECT_EQ(page.find("컨디션"), std::string::npos);

  // A range that takes in zero: the game cannot tell.
  const std::vector<dual_task::SessionSummary> none = known_person(0, 0, 0.07, 0.07, 6);
  const dual_task::PooledCost flat =
      dual_task::pool_switch_cost(dual_task::window_sessions(none, none.size() - 1));
  const auto flat_range = dual_task::cost_range(flat.switch_rts, flat.repeat_rts);
  ASSERT_TRUE(flat_range);
  EXPECT_TRUE(flat_range->spans_zero());
  data.sessions = none;
  EXPECT_NE(dual_task::render_progress_report(data).find("이 게임으로는 알 수 없습니다"),
            std::string::npos);
}

// A page is the same every time it is built from the same records: ranges and all.
TEST(KnownTruth, RangesAreTheSameOnEveryBuild) {
  dual_task::ReportData data;
  data.sessions = known_person(300, 150, 0.1, 0.05, 8);
  const std::string first = dual_task::render_progress_report(data);
  EXPECT_NE(first.find("class=\"range\""), std::string::npos);
  EXPECT_EQ(dual_task::render_progress_report(data), first);
  dual_task::CentreData centre;
  centre.people.push_back({"한", data});
  EXPECT_EQ(dual_task::render_centre_index(centre), dual_task::render_centre_index(centre));
  // The resampling is the program's own arithmetic, not a library's distribution: these figures
  // are the same from every compiler and standard library the suite is built with.
  const std::vector<int> switch_rts{1480, 1210, 2050, 990, 1720, 1330};
  const std::vector<int> repeat_rts{1010, 930,  1250, 870, 1120, 1400, 980, 1060, 1190, 900,  1330,
                                    1005, 1150, 1220, 960, 1080, 1500, 940, 1030, 1110, 1270, 1000};
  const auto cost = dual_task::cost_range(switch_rts, repeat_rts);
  const auto usual = dual_task::median_range(repeat_rts);
  ASSERT_TRUE(cost && usual);
  EXPECT_NEAR(cost->low, 40, 1e-9);
  EXPECT_NEAR(cost->high, 755.0625, 1e-9);
  EXPECT_NEAR(usual->low, 999.875, 1e-9);
  EXPECT_NEAR(usual->high, 1170, 1e-9);
}

// A rate's range never shrinks to a point: all right or all wrong still leaves room either way.
TEST(KnownTruth, RatesOfAllOrNothingKeepARange) {
  struct Case {
    long long part, whole;
    double low_at_most, high_at_least;
  };
  for (const Case& c : std::vector<Case>{{0, 7, 0, 0.3}, {7, 7, 0.7, 1}, {0, 27, 0, 0.1}}) {
    const auto r = dual_task::rate_range(c.part, c.whole);
    ASSERT_TRUE(r);
    EXPECT_LE(r->low, c.low_at_most) << c.part << "/" << c.whole;
    EXPECT_GE(r->high, c.high_at_least) << c.part << "/" << c.whole;
    EXPECT_LT(r->high - r->low, 0.6) << c.part << "/" << c.whole;
  }
  EXPECT_FALSE(dual_task::rate_range(0, dual_task::MIN_USABLE_TRIALS - 1));
  // One error in 7 against none in 22: the difference cannot be told from nothing.
  const auto difference = dual_task::rate_difference_range(1, 7, 0, 22);
  ASSERT_TRUE(difference);
  EXPECT_TRUE(difference->spans_zero());
}

// The percent-decoded form of a link.
std::string decoded(const std::string& link) {
  std::string out;
  for (std::size_t i = 0; i < link.size(); ++i) {
    if (link[i] == '%' && i + 2 < link.size()) {
      out += static_cast<char>(std::stoi(link.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += link[i];
    }
  }
  return out;
}

// A care centre's folder: one folder per person, however deep their files lie within it.
TEST_F(ReportFiles, CentreFolderGetsAReportPerPersonAndAnIndex) {
  report_sample::write(dir() / "김영희" / "session_logs", 3, 1);
  report_sample::write(dir() / "박철수", 5, 2);
  report_sample::write(dir() / "Lee & Park" / "tablet", 8, 3);
  write("빈 폴더/notes.txt", "no records here");
  const ProgramRun run = run_report_program({dir().string()}, dir(), false);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(dir() / dual_task::REPORT_FILE_NAME));
  const std::string index = read_file(dir() / dual_task::INDEX_FILE_NAME);

  struct Person {
    std::string name, escaped;
    const char* sessions;
  };
  std::vector<std::string> linked;
  for (const Person& p : {Person{"Lee & Park", "Lee &amp; Park", "8번"},
                          {"김영희", "김영희", "3번"},
                          {"박철수", "박철수", "5번"}}) {
    const std::string report = read_file(dir() / p.name / dual_task::REPORT_FILE_NAME);
    EXPECT_NE(report.find("지금까지 연습한 기록이 " + std::string(p.sessions, 1) + "번"),
              std::string::npos)
        << p.name;
    EXPECT_NE(index_row(index, p.escaped).find(p.sessions), std::string::npos) << p.name;
  }
  // Every link leads to a report written, in the order of the names.
  for (std::size_t at = index.find("href=\""); at != std::string::npos;
       at = index.find("href=\"", at + 1)) {
    const std::size_t from = at + 6;
    const std::string link = decoded(index.substr(from, index.find('"', from) - from));
    EXPECT_TRUE(fs::is_regular_file(dir() / fs::u8path(link))) << link;
    linked.push_back(link);
  }
  EXPECT_EQ(linked,
            (std::vector<std::string>{std::string("Lee & Park/") + dual_task::REPORT_FILE_NAME,
                                      std::string("김영희/") + dual_task::REPORT_FILE_NAME,
                                      std::string("박철수/") + dual_task::REPORT_FILE_NAME}));
  EXPECT_EQ(index.find("빈 폴더"), std::string::npos);

  // Record files in the folder itself: one report of everything, as for one person.
  report_sample::write(dir(), 2, 4);
  fs::remove(dir() / dual_task::INDEX_FILE_NAME);
  ASSERT_EQ(run_report_program({dir().string()}, dir(), false).status, 0);
  EXPECT_NE(read_file(dir() / dual_task::REPORT_FILE_NAME).find("지금까지 연습한 기록이 18번"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir() / dual_task::INDEX_FILE_NAME));
}

}  // namespace
