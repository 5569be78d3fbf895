// What a game sets of how its screens look: the logical screen with the font sizes that follow
// from it, and the palette. The renderer and the engine are given them; neither knows a game's.
#pragma once

#include "senior_helpers.h"

namespace dual_task {

// The logical screen everything is laid out in, and the three font sizes.
struct ScreenSettings {
  int SCREEN_WIDTH = 1440;
  int SCREEN_HEIGHT = 900;
  int FONT_SIZE_LARGE = 67;
  int FONT_SIZE_MEDIUM = 49;
  int FONT_SIZE_SMALL = 34;
};

// The palette by its keys; each game gives its own colours.
struct Palette {
  Color WHITE;
  Color BLACK;
  Color DARK_GRAY;
  Color LIGHT_GRAY;
  Color BACKGROUND;
  Color PANEL;
  Color PANEL_BORDER;
  Color SUCCESS;
  Color ERROR;
  Color ACCENT;
  Color HEADER;
  Color SOFT_BLUE;
};

}  // namespace dual_task
