/*
 * Draws the game's screens straight onto an SDL surface, working in the logical size given by the
 * settings. Positions are built from the line heights measured once in the constructor, so each
 * layout follows the loaded fonts. Words come from the language manager by key, or ready-made from
 * the caller, and go through the fonts' cached rendering before being blitted. Later drawing
 * covers earlier drawing, so panels come before their text, and the summary overlays expect the
 * frame beneath them to be drawn already.
 */
#include "ui_kit/ui.h"

#include <algorithm>

#include "platform/platform_utils.h"

namespace dual_task {

namespace {
int half(int v) {
  return Rect::floor_half(v);
}
}  // namespace

// The surface and the language manager are kept as plain pointers and must outlive their use here,
// while the settings and palette are copied. The line heights can be read only once the fonts are
// loaded.
UIRenderer::UIRenderer(SDL_Surface* screen_, const LanguageManager* lang_,
                       const ScreenSettings& settings_, const Palette& colors)
    : screen(screen_), lang(lang_), settings(settings_), COLORS(colors) {
  const ScreenSettings& s = settings;
  font_large = load_ui_font(s.FONT_SIZE_LARGE);
  font_medium = load_ui_font(s.FONT_SIZE_MEDIUM);
  font_small = load_ui_font(s.FONT_SIZE_SMALL);
  large_line = font_large.line_height();
  medium_line = font_medium.line_height();
  small_line = font_small.line_height();
}

// center_y is the middle of the text, not its top, which is why callers step by half of one line
// plus half of the next. The returned rectangle lets draw_license start its body below the title.
Rect UIRenderer::_center_text(const Font& font, const std::string& text, int center_y,
                              Color color) {
  auto image = font.render_cached(text, color);
  return blit_centered(screen, image.get(), half(settings.SCREEN_WIDTH), center_y);
}

void UIRenderer::draw_menu() {
  const int W = settings.SCREEN_WIDTH, H = settings.SCREEN_HEIGHT;
  const int L = large_line, M = medium_line, S = small_line;
  const int G = std::max(14, half(S));
  const int y1 = 90 + half(L);
  const int y2 = y1 + half(L) + G + half(M);
  // The lower lines are stacked upwards from the bottom edge, so b1 is the lowest. With H 900, S
  // 49 and M 71, G is 24 and the centres b1 to b4 are 836, 763, 680 and 573.
  const int b1 = H - 40 - half(S);
  const int b2 = b1 - (S + G);
  const int b3 = b2 - (half(S) + G + half(M));
  const int b4 = b3 - (half(M) + 2 * G + half(S));
  _center_text(font_large, lang->get_title(), y1, COLORS.BLACK);
  _center_text(font_medium, lang->get_subtitle(), y2, COLORS.DARK_GRAY);
  _center_text(font_small, lang->get_text("press_i"), b1, COLORS.DARK_GRAY);
  _center_text(font_small, lang->get_text("controls"), b2, COLORS.DARK_GRAY);
  _center_text(font_medium, lang->get_text("press_space"), b3, COLORS.BLACK);
  const std::string basis = lang->get_text("paper_basis");
  // get_text hands back the key itself when no text exists, so a result equal to the key means the
  // game has no such line. An empty text also leaves the badge out.
  if (!basis.empty() && basis != "paper_basis") {
    auto image = font_small.render_cached(basis, COLORS.HEADER);
    const int w = image ? image->w : 0, h = image ? image->h : 0;
    const Rect badge = Rect::centered_at(w, h, half(W), b4).inflate(48, 26);
    draw_rounded_rect(screen, COLORS.WHITE, badge, 0, 16);
    draw_rounded_rect(screen, COLORS.PANEL_BORDER, badge, 2, 16);
    blit_centered(screen, image.get(), half(W), b4);
  }
}

void UIRenderer::draw_top_bar(const std::vector<std::string>& left_lines,
                              const std::string& center_line,
                              const std::vector<std::string>& right_lines) {
  const int W = settings.SCREEN_WIDTH;
  const int M = medium_line, S = small_line;
  // The board starts at y 130, so the bar must end by 122 with the tallest Hangul fonts (a
  // line height of about 1.45 times the size): the lines follow one another at the small
  // font's own line height, which already leaves a gap between their glyphs, and the bar
  // keeps a thin margin around the taller of its line block and its centre line.
  const int step = S;
  const int margin = 3;
  // The longer side sets the height, and at least one row is counted so that two empty lists still
  // give a bar. With S 49, M 71 and two rows the height is 98 + 6 = 104, and the bar ends at 120.
  const int rows =
      std::max({static_cast<int>(left_lines.size()), static_cast<int>(right_lines.size()), 1});
  const int bar_height = std::max(M, step * rows) + 2 * margin;
  const Rect bar{20, 16, W - 40, bar_height};
  draw_rounded_rect(screen, COLORS.WHITE, bar, 0, 18);
  draw_rounded_rect(screen, COLORS.PANEL_BORDER, bar, 2, 18);
  // The left and right line blocks and the centre line share the bar's middle.
  const int first_top = bar.y + half(bar_height - step * rows);
  for (std::size_t i = 0; i < left_lines.size(); ++i) {
    auto image = font_small.render_cached(left_lines[i], COLORS.BLACK);
    blit(screen, image.get(), 44, first_top + static_cast<int>(i) * step);
  }
  for (std::size_t i = 0; i < right_lines.size(); ++i) {
    auto image = font_small.render_cached(right_lines[i], COLORS.BLACK);
    // Right alignment needs the image's width, so a failed render must be skipped before it is
    // read.
    if (image) {
      blit(screen, image.get(), W - 44 - image->w, first_top + static_cast<int>(i) * step);
    }
  }
  if (!center_line.empty()) {
    const int cy = bar.centery();
    auto image = font_medium.render_cached(center_line, COLORS.HEADER);
    // This leaves 210 pixels free on each side for the line blocks; at a width of 1440, a centre
    // line wider than 1020 drops to the small font.
    if (image && image->w > W - 420) image = font_small.render_cached(center_line, COLORS.HEADER);
    blit_centered(screen, image.get(), half(W), cy);
  }
  // Holds 0 until the first bar is drawn, and afterwards changes with the number of rows.
  header_bottom = bar.bottom();
}

void UIRenderer::draw_feedback(const std::string& text, Color color) {
  const int W = settings.SCREEN_WIDTH, H = settings.SCREEN_HEIGHT;
  auto image = font_medium.render_cached(text, color);
  const int w = image ? image->w : 0, h = image ? image->h : 0;
  // The text is centred on a fixed height, and the toast grows around it, so the text is blitted
  // at placed rather than at the toast's corner.
  const Rect placed = Rect::centered_at(w, h, half(W), H - half(medium_line) - 24);
  const Rect toast = placed.inflate(40, 24);
  draw_rounded_rect(screen, COLORS.WHITE, toast, 0, 14);
  draw_rounded_rect(screen, color, toast, 3, 14);
  blit(screen, image.get(), placed.x, placed.y);
}

void UIRenderer::_draw_overlay_summary(const std::string& title, Color title_color,
                                       const std::vector<std::string>& summary_lines,
                                       const std::string& footer_key) {
  const int W = settings.SCREEN_WIDTH, H = settings.SCREEN_HEIGHT;
  const int L = large_line, M = medium_line, S = small_line;
  // The sheet is kept between calls; if creating it fails, the pointer stays null and the next
  // call tries again.
  if (!whitening_ || whitening_->w != W || whitening_->h != H) {
    whitening_.reset(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888));
    if (whitening_) {
      // The fill writes the alpha value as it is; the blend mode then makes the blit mix, about
      // 87% white (222 of 255) over the frame.
      SDL_FillRect(whitening_.get(), nullptr, SDL_MapRGBA(whitening_->format, 255, 255, 255, 222));
      SDL_SetSurfaceBlendMode(whitening_.get(), SDL_BLENDMODE_BLEND);
    }
  }
  blit(screen, whitening_.get(), 0, 0);
  const int step = M + 12;
  // Only the title and summary lines are centred; the footer hangs below them. With L 97, M 71, H
  // 900 and three lines, the block is 366 high, the title's centre is 315 and the lines sit at
  // 418, 501 and 584.
  const int block_height = L + 20 + step * static_cast<int>(summary_lines.size());
  int y = half(H) - half(block_height) + half(L);
  _center_text(font_large, title, y, title_color);
  y = y + half(L) + 20 + half(M);
  for (const auto& line : summary_lines) {
    _center_text(font_medium, line, y, COLORS.BLACK);
    y += step;
  }
  // The loop has already moved y one step past the last line, so this adds a further gap before
  // the footer.
  y += S;
  _center_text(font_small, lang->get_text(footer_key), y, COLORS.DARK_GRAY);
}

void UIRenderer::draw_level_complete(const std::vector<std::string>& summary_lines,
                                     bool is_last_level) {
  _draw_overlay_summary(lang->get_text("complete"), COLORS.SUCCESS, summary_lines,
                        is_last_level ? "press_space" : "next_level");
}

void UIRenderer::draw_game_complete(const std::vector<std::string>& summary_lines) {
  _draw_overlay_summary(lang->get_text("all_complete"), COLORS.SUCCESS, summary_lines, "menu");
}

std::vector<std::string> UIRenderer::license_display_lines(int wrap_width) const {
  std::vector<std::string> display;
  const std::string text = lang->get_license_text();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // Blank lines stay as empty entries to keep paragraph gaps. This also guarantees that the
    // search for the first visible character below finds one.
    if (line.find_first_not_of(" \t\r\f\v") == std::string::npos) {
      display.emplace_back();
      continue;
    }
    if (font_small.width(line) <= wrap_width) {
      display.push_back(line);
      continue;
    }
    const std::size_t first = line.find_first_not_of(" \t\r\f\v");
    // Continuations of a dash item are indented by two spaces, to sit under the text after "- ".
    const std::string indent = line[first] == '-' ? "  " : "";
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos <= line.size()) {
      std::size_t space = line.find(' ', pos);
      if (space == std::string::npos) space = line.size();
      // Runs of spaces yield no empty words. In "- ab  cd" the second space is found at pos itself
      // and skipped, leaving "-", "ab" and "cd".
      if (space > pos) words.push_back(line.substr(pos, space - pos));
      pos = space + 1;
    }
    std::string current;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i == 0) {
        current = words[i];
        continue;
      }
      std::string candidate = current + " " + words[i];
      // Words are added until the next would overflow. The first word is taken unmeasured, and
      // words are never split, so one wider than the limit keeps a line to itself.
      if (font_small.width(candidate) > wrap_width) {
        display.push_back(current);
        current = indent + words[i];
      } else {
        current = std::move(candidate);
      }
    }
    display.push_back(current);
  }
  return display;
}

void UIRenderer::draw_license(int scroll_offset) {
  const int W = settings.SCREEN_WIDTH, H = settings.SCREEN_HEIGHT;
  const int L = large_line, S = small_line;
  const Rect title =
      _center_text(font_large, lang->get_text("license_title"), 30 + half(L), COLORS.BLACK);
  const int step = S + 6;
  const int top = title.bottom() + 20;
  const int bottom_limit = H - 2 * S - 20;
  // The offset counts wrapped lines, not pixels: with S 49, an offset of 2 starts the text 110
  // pixels above top. Hidden lines still advance y, and an offset past the end leaves just the
  // title and footer.
  int y = top - scroll_offset * step;
  for (const auto& line : license_display_lines(W - 96)) {
    if (top <= y && y <= bottom_limit) {
      auto image = font_small.render_cached(line.empty() ? " " : line, COLORS.BLACK);
      blit(screen, image.get(), 48, y);
    }
    y += step;
  }
  _center_text(font_small, lang->get_text("press_esc"), H - half(S) - 16, COLORS.DARK_GRAY);
}

}  // namespace dual_task
