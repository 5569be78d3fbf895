// A made-up player's session and trial files, written in the game's CSV format: whole games of
// 20 levels of 6 questions on consecutive days, getting a little faster and surer, with the
// switch cost shrinking. The alternating and the three-rule levels are slower throughout, as
// they are for real players. Deterministic for a given seed. Used by the report benchmark and for
// the sample report rendered in headless Chromium.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace report_sample {

inline const char* const SESSION_HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";
inline const char* const TRIAL_HEADER =
    "session_started_at,trial_index,level,trial,schedule,rule,previous_rule,transition,"
    "run_position,size,color,shape,options,correct_option,chosen_option,correct,rt_ms,input,"
    "focus_lost,platform\r\n";

// "YYYY-MM-DDTHH:MM:SS" of a day counted from 2026-01-01 (non-leap year), at a time of day.
inline std::string timestamp(int day, int seconds_of_day) {
  static const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = 2026 + day / 365;
  int d = day % 365, month = 0;
  while (d >= month_days[month]) d -= month_days[month++];
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month + 1, d + 1,
                (seconds_of_day / 3600) % 24, seconds_of_day / 60 % 60, seconds_of_day % 60);
  return buffer;
}

struct Files {
  std::string sessions;
  std::string trials;
};

// Makes the games one by one, handing each game's rows to `take(session_row, trial_rows)`, so that
// a history of a million games can be written without holding it.
template <typename Take>
void each_game(int session_count, unsigned seed, Take take) {
  static const std::vector<std::string> colors{"빨강", "파랑", "노랑", "초록"};
  static const std::vector<std::string> shapes{"동그라미", "네모", "세모", "별"};
  static const std::vector<std::string> sizes{"큰", "작은"};
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> noise(0.0, 0.15);
  Files files;
  for (int s = 0; s < session_count; ++s) {
    files.sessions.clear();
    files.trials.clear();
    const double progress = session_count > 1 ? static_cast<double>(s) / (session_count - 1) : 1;
    const int start = 9 * 3600 + (s % 4) * 3 * 3600 + (s * 7 % 60) * 60;
    const std::string started = timestamp(s + s / 5, start);  // a day off now and then
    const double base_ms = 1900 - 500 * progress;
    const double switch_ms = 450 - 370 * progress;
    const double p_wrong = 0.12 - 0.07 * progress;
    int index = 0, correct = 0, wrong = 0;
    double elapsed = 0;
    for (int level = 1; level <= 20; ++level) {
      const std::vector<std::string> rules =
          level <= 14 ? std::vector<std::string>{"color", "shape"}
                      : std::vector<std::string>{"color", "shape", "size"};
      const int every = level <= 7 ? 3 : 1;
      const char* schedule =
          level <= 7 ? "blocks_of_3" : (level <= 14 ? "alternating" : "random_3");
      std::string rule = rules[rng() % rules.size()], previous;
      int run = 0;
      for (int trial = 1; trial <= 6; ++trial) {
        if (trial > 1 && (trial - 1) % every == 0) {
          std::vector<std::string> others;
          for (const auto& r : rules) {
            if (r != rule) others.push_back(r);
          }
          rule = others[rng() % others.size()];
        }
        const char* transition = trial == 1 ? "first" : (rule == previous ? "repeat" : "switch");
        run = trial == 1 || rule != previous ? 1 : run + 1;
        const std::string& color = colors[rng() % 4];
        const std::string& shape = shapes[rng() % 4];
        const std::string& size = sizes[rng() % 2];
        const auto& pool = rule == "color" ? colors : (rule == "shape" ? shapes : sizes);
        const std::string& answer = rule == "color" ? color : (rule == "shape" ? shape : size);
        std::vector<std::string> options = pool;
        std::shuffle(options.begin(), options.end(), rng);
        std::string joined;
        for (const auto& o : options) joined += (joined.empty() ? "" : "|") + o;
        const bool is_switch = std::string(transition) == "switch";
        // The blocks-of-3 levels are the easiest.
        const bool right = unit(rng) >= p_wrong * (is_switch ? 1.6 : 0.8) * (level <= 7 ? 0.5 : 1);
        std::string chosen = answer;
        if (!right) {
          for (const auto& o : options) {
            if (o != answer) {
              chosen = o;
              break;
            }
          }
        }
        const double level_ms = level <= 7 ? 0 : (level <= 14 ? 150 : 350);
        const double rt = (base_ms + level_ms + (is_switch ? switch_ms : 0)) * std::exp(noise(rng));
        const bool focus_lost = unit(rng) < 0.01;
        ++index;
        (right ? correct : wrong)++;
        elapsed += rt / 1000 + 1.6;
        files.trials += started + "," + std::to_string(index) + "," + std::to_string(level) + "," +
                        std::to_string(trial) + "," + schedule + "," + rule + "," + previous + "," +
                        transition + "," + std::to_string(run) + "," + size + "," + color + "," +
                        shape + "," + joined + "," + answer + "," + chosen + "," +
                        (right ? "1" : "0") + "," + std::to_string(static_cast<int>(rt)) + ",key," +
                        (focus_lost ? "1" : "0") + ",linux\r\n";
        previous = rule;
      }
      elapsed += 3;
    }
    const int duration = static_cast<int>(elapsed);
    files.sessions += std::string("velmora_40_dual_task_switching,completed,") + started + "," +
                      timestamp(s + s / 5, start + duration) + "," + std::to_string(duration) +
                      ",ko,0," + std::to_string(correct) + "," + std::to_string(wrong) + ",0,0," +
                      std::to_string(correct) + "\r\n";
    take(files.sessions, files.trials);
  }
}

inline Files make(int session_count, unsigned seed = 11) {
  Files files{SESSION_HEADER, TRIAL_HEADER};
  files.sessions.reserve(static_cast<std::size_t>(session_count) * 110);
  files.trials.reserve(static_cast<std::size_t>(session_count) * 120 * 150);
  each_game(session_count, seed, [&files](const std::string& session, const std::string& trials) {
    files.sessions += session;
    files.trials += trials;
  });
  return files;
}

inline void write(const std::filesystem::path& dir, int session_count, unsigned seed = 11) {
  std::filesystem::create_directories(dir);
  std::ofstream sessions(dir / "velmora_40_dual_task_switching_sessions.csv", std::ios::binary);
  std::ofstream trials(dir / "velmora_40_dual_task_switching_trials.csv", std::ios::binary);
  sessions << SESSION_HEADER;
  trials << TRIAL_HEADER;
  each_game(session_count, seed, [&](const std::string& session, const std::string& rows) {
    sessions << session;
    trials << rows;
  });
}

}  // namespace report_sample
