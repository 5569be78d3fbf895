// The screen renderer: menu, top bar, feedback toast, summary overlays and the guide screen.
#pragma once

#include <string>
#include <vector>

#include "senior_helpers.h"
#include "ui_kit/screen_style.h"
#include "ui_kit/text_catalogue.h"

namespace dual_task {

// The renderer's screen operations, which the browser overlay replaces by capturing ones.
class ScreenOps {
 public:
  virtual ~ScreenOps() = default;
  virtual void draw_menu() = 0;
  virtual void draw_top_bar(const std::vector<std::string>& left_lines,
                            const std::string& center_line,
                            const std::vector<std::string>& right_lines) = 0;
  virtual void draw_feedback(const std::string& text, Color color) = 0;
  virtual void draw_level_complete(const std::vector<std::string>& summary_lines,
                                   bool is_last_level) = 0;
  virtual void draw_game_complete(const std::vector<std::string>& summary_lines) = 0;
  virtual void draw_license(int scroll_offset = 0) = 0;
};

class UIRenderer : public ScreenOps {
 public:
  // Draws in the given logical screen and palette, with the fonts sized for it.
  UIRenderer(SDL_Surface* screen, const LanguageManager* lang, const ScreenSettings& settings,
             const Palette& colors);

  // The window surface; the engine points this at the current surface every frame.
  SDL_Surface* screen;
  const LanguageManager* lang;
  const ScreenSettings settings;
  const Palette COLORS;
  Font font_large, font_medium, font_small;
  int large_line = 0, medium_line = 0, small_line = 0;
  int header_bottom = 0;

  Rect _center_text(const Font& font, const std::string& text, int center_y, Color color);
  void draw_menu() override;
  void draw_top_bar(const std::vector<std::string>& left_lines, const std::string& center_line,
                    const std::vector<std::string>& right_lines) override;
  void draw_feedback(const std::string& text, Color color) override;
  void _draw_overlay_summary(const std::string& title, Color title_color,
                             const std::vector<std::string>& summary_lines,
                             const std::string& footer_key);
  void draw_level_complete(const std::vector<std::string>& summary_lines,
                           bool is_last_level) override;
  void draw_game_complete(const std::vector<std::string>& summary_lines) override;
  void draw_license(int scroll_offset = 0) override;

  // The guide text as display lines, wrapped at the given width in the small font.
  std::vector<std::string> license_display_lines(int wrap_width) const;

 private:
  SurfacePtr whitening_;  // the summary overlay's translucent white sheet, made once per size
};

}  // namespace dual_task
