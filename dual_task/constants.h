// Fixed settings of the game: screen size, frame rate, palette, font sizes, counts, timing,
// state names, and the attribute pools, rule words and level plan of the trial generator.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "senior_helpers.h"
#include "engine/content.h"
#include "dual_task/level_plan.h"

namespace dual_task {

constexpr int FPS = 60;
constexpr int TOTAL_LEVELS = 20;
constexpr int TRIALS_PER_LEVEL = 6;
constexpr int FEEDBACK_DURATION = 72;

// The logical sizes the desktop can choose. Since the window shows the screen scaled, the
// logical height need not shrink to the display's: its lowest value leaves the feedback line
// room below the options' lower row with every font of the chain.
constexpr int MIN_SCREEN_WIDTH = 1100;
constexpr int MAX_SCREEN_WIDTH = 1440;
constexpr int MIN_SCREEN_HEIGHT = 830;
constexpr int MAX_SCREEN_HEIGHT = 900;

const ScreenSettings& screen_settings();
// Sets the logical size and recomputes the font sizes from the height.
void set_screen_size(int width, int height);
// The logical size for a display of the given size: its width less 60 and its height less 90,
// each kept within the bounds above.
std::pair<int, int> screen_size_for_display(int display_w, int display_h);
// Chooses the logical size from the display (1440 x 900 in the browser build).
std::pair<int, int> get_optimal_screen_size(bool web);
// Fixes the settings from the display; called once before the banner.
void init_screen_settings(bool web);

// This game's palette.
inline constexpr Palette COLORS = [] {
  Palette p;
  p.WHITE = {255, 255, 255};
  p.BLACK = {52, 46, 58};  // a dark violet grey, not pure black
  p.DARK_GRAY = {112, 104, 120};
  p.LIGHT_GRAY = {240, 235, 243};
  p.BACKGROUND = {251, 248, 253};
  p.PANEL = {241, 234, 247};
  p.PANEL_BORDER = {180, 160, 198};
  p.SUCCESS = {73, 171, 112};
  p.ERROR = {215, 95, 95};
  p.ACCENT = {248, 188, 96};
  p.HEADER = {130, 100, 162};
  p.SOFT_BLUE = {236, 227, 248};
  return p;
}();

// State table: key -> state name, as the page bridge compares them.
const std::map<std::string, std::string>& GAME_STATES();

// Attribute pools, rule words and level plan of the rule-switching trials.
extern const std::vector<std::string> COLOR_NAMES;
extern const std::vector<std::string> SHAPE_NAMES;
extern const std::vector<std::string> SIZE_NAMES;
const std::vector<std::string>& pool_for(const std::string& rule);
const std::string& rule_word(const std::string& rule);

// The rules and how often they change in a level (numbered from 0 here), from the level plan.
struct LevelConfig {
  std::vector<std::string> rules;
  int switch_every = 1;
};
LevelConfig get_level_config(int level_index);

}  // namespace dual_task
