#include "dual_task/constants.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

#include "dual_task/language.h"
#include "dual_task/record_schema.h"

namespace dual_task {

namespace {
ScreenSettings g_settings;
}

const ScreenSettings& screen_settings() {
  return g_settings;
}

void set_screen_size(int width, int height) {
  g_settings.SCREEN_WIDTH = width;
  g_settings.SCREEN_HEIGHT = height;
  const double h = static_cast<double>(height);
  g_settings.FONT_SIZE_LARGE = std::max(52, static_cast<int>(h * 0.075));
  g_settings.FONT_SIZE_MEDIUM = std::max(38, static_cast<int>(h * 0.055));
  g_settings.FONT_SIZE_SMALL = std::max(28, static_cast<int>(h * 0.038));
}

std::pair<int, int> screen_size_for_display(int display_w, int display_h) {
  return {std::clamp(display_w - 60, MIN_SCREEN_WIDTH, MAX_SCREEN_WIDTH),
          std::clamp(display_h - 90, MIN_SCREEN_HEIGHT, MAX_SCREEN_HEIGHT)};
}

std::pair<int, int> get_optimal_screen_size(bool web) {
  const std::pair<int, int> fallback{1440, 900};
  if (web) return fallback;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_Init(SDL_INIT_VIDEO) != 0) return fallback;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return fallback;
  return screen_size_for_display(mode.w, mode.h);
}

void init_screen_settings(bool web) {
  const auto [w, h] = get_optimal_screen_size(web);
  set_screen_size(w, h);
}

const std::map<std::string, std::string>& GAME_STATES() {
  static const std::map<std::string, std::string> table{
      {"MENU", "menu"},
      {"PLAYING", "playing"},
      {"FEEDBACK", "feedback"},
      {"LEVEL_COMPLETE", "level_complete"},
      {"GAME_COMPLETE", "game_complete"},
      {"LICENSE", "license"},
  };
  return table;
}

const std::vector<std::string> COLOR_NAMES(std::begin(COLOR_WORDS), std::end(COLOR_WORDS));
const std::vector<std::string> SHAPE_NAMES(std::begin(SHAPE_WORDS), std::end(SHAPE_WORDS));
const std::vector<std::string> SIZE_NAMES(std::begin(SIZE_WORDS), std::end(SIZE_WORDS));

const std::vector<std::string>& pool_for(const std::string& rule) {
  if (rule == "color") return COLOR_NAMES;
  if (rule == "shape") return SHAPE_NAMES;
  return SIZE_NAMES;
}

const std::string& rule_word(const std::string& rule) {
  static const std::string color = RULES[0].word, shape = RULES[1].word, size = RULES[2].word;
  if (rule == RULES[0].key) return color;
  if (rule == RULES[1].key) return shape;
  return size;
}

LevelConfig get_level_config(int level_index) {
  switch (schedule_of_level(level_index + 1)) {
    case Schedule::BlocksOf3:
      return {{"color", "shape"}, 3};
    case Schedule::Alternating:
      return {{"color", "shape"}, 1};
    case Schedule::Random3:
      break;
  }
  return {{"color", "shape", "size"}, 1};
}

}  // namespace dual_task
