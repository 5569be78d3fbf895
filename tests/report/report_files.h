// Record files of made-up games for the report's tests: the two headers, trial rows built from a
// list of answers, session rows, session keys, and a fixture that writes files into a folder of
// its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "test_files.h"

namespace report_test {

namespace fs = std::filesystem;
using dual_task::AnsweredTrial;
using dual_task::Transition;
using test_support::TempDir;

inline const char* const SESSION_HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";
inline const char* const TRIAL_HEADER =
    "session_started_at,trial_index,level,trial,schedule,rule,previous_rule,transition,"
    "run_position,size,color,shape,options,correct_option,chosen_option,correct,rt_ms,input,"
    "focus_lost,platform\r\n";
// The header of trial files begun since rows carry their session's id.
inline const char* const TRIAL_HEADER_WITH_ID =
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
inline std::string key_of(const std::string& started_at, const std::string& label) {
  char tag[9];
  unsigned value = 0;
  for (char c : label) value = value * 256 + static_cast<unsigned char>(c);
  std::snprintf(tag, sizeof tag, "%08x", value);
  return started_at + ".250+09:00-1-" + tag;
}

// Trial rows for the steps, six to a level; a switch alternates colour and shape. With a session
// id the rows carry it in a last column.
inline std::string trial_rows(const std::string& started_at, const std::vector<Step>& steps,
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
inline std::vector<Step> answers(int right, int wrong, int rt = 900) {
  std::vector<Step> steps;
  for (int i = 0; i < right + wrong; ++i) {
    steps.push_back({i % 6 == 0 ? 'F' : (i % 2 ? 'S' : 'R'), i < right, rt});
  }
  return steps;
}

// A session row of this game.
inline std::string session_row(const std::string& started_at, long long correct, long long wrong,
                               long long duration = 60, const char* status = "completed") {
  return std::string("velmora_40_dual_task_switching,") + status + "," + started_at + "," +
         started_at + "," + std::to_string(duration) + ",ko,0," + std::to_string(correct) + "," +
         std::to_string(wrong) + ",0,0," + std::to_string(correct) + "\r\n";
}

inline std::vector<AnsweredTrial> trials_of(const std::vector<Step>& steps) {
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
inline const std::vector<Step> KNOWN_SESSION = {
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

}  // namespace report_test
