// A made-up player's check-ups, written as the check-up writes its session and trial files: the
// real plan of each check-up (checkup/trial_plan.h), answer times drawn around planned usual
// times per kind of question (a block of one rule, a repeat and a switch in the mixed block)
// with a log-normal spread, and a few wrong answers. The costs may move from one check-up to the
// next by a planned step. Deterministic for a seed on every standard library: only the
// generator's raw numbers are used.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "checkup/record_schema.h"
#include "checkup/trial_plan.h"

namespace checkup_sample {

struct Person {
  double single_ms = 1300;  // usual time in a block of one rule
  double mixing_ms = 250;   // repeats in the mixed block take this much longer
  double switch_ms = 150;   // switches take this much longer than repeats
  // Change of each cost from one check-up to the next.
  double mixing_step_ms = 0;
  double switch_step_ms = 0;
  double sigma = 0.25;  // log-normal spread within a person
  double error_rate = 0.04;
};

inline const char* const SESSION_HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";

inline std::string trial_header() {
  std::string h;
  for (std::size_t i = 0; i < checkup::TRIAL_COLUMN_COUNT; ++i) {
    h += (i > 0 ? "," : "") + std::string(checkup::TRIAL_COLUMNS[i]);
  }
  return h + "\r\n";
}

// A uniform number in (0, 1) from the generator's raw numbers.
inline double unit(std::mt19937& random) {
  return (static_cast<double>(random()) + 0.5) / 4294967296.0;
}

// A standard normal number (Box-Muller, one of the pair).
inline double normal(std::mt19937& random) {
  const double u = unit(random), v = unit(random);
  return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
}

// "YYYY-MM-DDTHH:MM:SS" of a day counted from 2026-01-01 (a non-leap year), at 10:00 plus
// `minutes`.
inline std::string timestamp(int day, int minutes = 0) {
  static const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = 2026 + day / 365;
  int d = day % 365, month = 0;
  while (d >= month_days[month]) d -= month_days[month++];
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:00", year, month + 1, d + 1,
                10 + minutes / 60, minutes % 60);
  return buffer;
}

struct Checkup {
  std::string session_row;
  std::string trial_rows;
};

// One check-up started at `started` (a timestamp()), the `number`th of its program, with the
// costs given. `stop_after` > 0 stops it after that many questions, as Esc does.
inline Checkup make_checkup(const std::string& started, int number, const Person& p,
                            double mixing_ms, double switch_ms, std::mt19937& random,
                            int stop_after = 0) {
  using namespace checkup;
  const CheckupPlan plan = make_checkup_plan(random);
  const std::string id = started + ".250+09:00-" + std::to_string(number) + "-5eedc0de";
  Checkup out;
  int right = 0, wrong = 0, index = 0;
  long long seconds = 0;
  for (const Question& q : plan.questions) {
    if (stop_after > 0 && index >= stop_after) break;
    ++index;
    double usual = p.single_ms;
    if (q.kind == BlockKind::Mixed) {
      usual += mixing_ms;
      if (q.transition == Transition::Switch) usual += switch_ms;
    }
    const int rt = static_cast<int>(std::lround(usual * std::exp(p.sigma * normal(random))));
    const bool is_right = unit(random) >= p.error_rate;
    (is_right ? right : wrong) += 1;
    seconds += rt / 1000 + 1;
    const Side chosen = is_right ? q.correct : (q.correct == Side::Left ? Side::Right : Side::Left);
    out.trial_rows += started + "," + std::to_string(index) + "," + std::to_string(q.block + 1) +
                      "," + block_kind_word(q.kind) + "," + rule_key(q.rule) + "," +
                      transition_word(q.transition) + "," + (q.first_of_block ? "1" : "0") + "," +
                      (q.scored ? "1" : "0") + "," + colour_name(q.object.colour) + "," +
                      shape_name(q.object.shape) + "," + accessible_name(q.options[0]) + "," +
                      accessible_name(q.options[1]) + "," + side_word(q.correct) + "," +
                      side_word(chosen) + "," + (is_right ? "1" : "0") + "," + std::to_string(rt) +
                      ",key,0,linux," + id + "\r\n";
  }
  const bool whole = stop_after <= 0 || stop_after >= static_cast<int>(plan.questions.size());
  out.session_row = std::string(GAME_KEY) + "," + (whole ? "completed" : "stopped") + "," +
                    started + "," + started + "," + std::to_string(seconds) + ",ko," +
                    std::to_string(whole ? plan.blocks.size() : 0) + "," + std::to_string(right) +
                    "," + std::to_string(wrong) + ",0,0," + std::to_string(right) + "\r\n";
  return out;
}

// `count` weekly check-ups from day `first_day` into `dir`'s check-up files (appended).
inline void write(const std::filesystem::path& dir, const Person& p, int count, unsigned seed,
                  int first_day = 300, int every_days = 7) {
  std::filesystem::create_directories(dir);
  std::mt19937 random(seed);
  std::string sessions = SESSION_HEADER, trials = trial_header();
  for (int k = 0; k < count; ++k) {
    const Checkup c = make_checkup(timestamp(first_day + k * every_days), k + 1, p,
                                   p.mixing_ms + k * p.mixing_step_ms,
                                   p.switch_ms + k * p.switch_step_ms, random);
    sessions += c.session_row;
    trials += c.trial_rows;
  }
  std::ofstream(dir / (std::string(checkup::GAME_KEY) + "_sessions.csv"), std::ios::binary)
      << sessions;
  std::ofstream(dir / checkup::TRIALS_FILE_NAME, std::ios::binary) << trials;
}

}  // namespace checkup_sample
