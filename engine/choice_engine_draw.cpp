// Frame drawing of the choice engine: the gameplay screen, study screens, picture trials and
// the content blocks that carry the board's texts to the page in the browser build.
#include <algorithm>
#include <cstdio>

#include "keyboard_nav.h"
#include "engine/choice_engine.h"
#include "ui_kit/family_texts.h"

namespace dual_task {

namespace {
int half(int v) {
  return Rect::floor_half(v);
}
}  // namespace

// The desktop's board texts: drawn on the canvas like everything else.
class CanvasTextSink : public BoardTextSink {
 public:
  // Both members are references into the game, so a sink must not outlive it. canvas_ is read
  // through game_ at each call rather than stored, because _own_draw points it at the screen or at
  // null for every pass.
  explicit CanvasTextSink(ChoiceGame& game) : game_(game), colors_(game.settings_.COLORS) {}
  // The two unnamed numbers are the size and weight meant for the page; here the Font passed in
  // already settles how the text looks.
  void center_text(const Rect& rect, const std::string& text, const Font& font, int, int) override {
    draw_wrapped_text(game_.canvas_, text, font, colors_.BLACK, rect);
  }
  void option_button(const Rect& rect, const std::string& label) override {
    draw_button(game_.canvas_, rect, label, game_.ui_renderer_->font_medium, colors_.WHITE,
                colors_.PANEL_BORDER, colors_.BLACK);
  }
  void prompt_without_picture(const Rect& rect, const std::string& prompt) override {
    draw_wrapped_text(game_.canvas_, prompt, game_.ui_renderer_->font_medium, colors_.BLACK, rect);
  }
  // Nothing is left to do here: the drawing methods blit the picture onto the canvas themselves
  // before they call the sink.
  void picture(const Rect&, const std::string&, const std::string&, bool) override {}

 private:
  ChoiceGame& game_;
  const Palette& colors_;
};

// The browser's board texts: content blocks for the page, over a canvas that shows only the
// shapes.
class PageTextSink : public BoardTextSink {
 public:
  explicit PageTextSink(ChoiceGame& game) : game_(game), colors_(game.settings_.COLORS) {}
  void center_text(const Rect& rect, const std::string& text, const Font&, int font_size,
                   int weight) override {
    game_._add_web_content_block(rect, text,
                                 {{"fontSize", font_size},
                                  {"fontWeight", weight},
                                  {"color", black()},
                                  {"paddingX", 16},
                                  {"paddingY", 10},
                                  {"lineHeight", 1.25}});
  }
  void option_button(const Rect& rect, const std::string& label) override {
    // The label is passed as an empty string so the canvas gives only the button's shape. The
    // words go to the page in the block below and would otherwise appear twice.
    draw_button(game_.canvas_, rect, std::string(), game_.ui_renderer_->font_medium, colors_.WHITE,
                colors_.PANEL_BORDER, colors_.BLACK);
    game_._add_web_content_block(rect, label,
                                 {{"fontSize", game_.settings_.screen.FONT_SIZE_MEDIUM},
                                  {"fontWeight", 800},
                                  {"color", black()},
                                  {"paddingX", OPTION_BLOCK_PADDING_X},
                                  {"paddingY", OPTION_BLOCK_PADDING_Y},
                                  {"lineHeight", OPTION_BLOCK_LINE_HEIGHT}});
  }
  // The page shows no words in place of a missing picture.
  void prompt_without_picture(const Rect&, const std::string&) override {}
  void picture(const Rect& rect, const std::string& image, const std::string& name,
               bool option) override {
    // An empty image is the caller's signal that the picture could not be loaded. For an option
    // the name takes its place; for any other picture no block is added.
    if (image.empty()) {
      // An option whose picture could not be drawn is a button of words, as on the desktop's
      // text options; the canvas keeps its empty panel.
      if (option) {
        game_._add_web_content_block(rect, name,
                                     {{"fontSize", game_.settings_.screen.FONT_SIZE_MEDIUM},
                                      {"fontWeight", 800},
                                      {"color", black()},
                                      {"paddingX", OPTION_BLOCK_PADDING_X},
                                      {"paddingY", OPTION_BLOCK_PADDING_Y},
                                      {"lineHeight", OPTION_BLOCK_LINE_HEIGHT}});
      }
      return;
    }
    // The "image" entry also lets a block with an empty name through _add_web_content_block, which
    // drops wordless blocks that carry no picture. The cue's sign and the study pictures rely on
    // this.
    StyleEntries style{{"image", image}, {"bgColor", white()}};
    if (option) {
      // Its card covers the canvas's own button, so it has the button's border too.
      const Color& border = colors_.PANEL_BORDER;
      style.emplace_back("borderColor", std::vector<int>{border.r, border.g, border.b});
      // Marked as an option's block, as option_button's are.
      style.emplace_back("paddingX", OPTION_BLOCK_PADDING_X);
      style.emplace_back("paddingY", OPTION_BLOCK_PADDING_Y);
      style.emplace_back("lineHeight", OPTION_BLOCK_LINE_HEIGHT);
    }
    game_._add_web_content_block(rect, name, style);
  }

 private:
  // The colour travels as three ints and becomes a hex string only in _add_web_content_block,
  // which converts values by their key.
  StyleValue black() const {
    const Color& c = colors_.BLACK;
    return std::vector<int>{c.r, c.g, c.b};
  }
  StyleValue white() const {
    const Color& c = colors_.WHITE;
    return std::vector<int>{c.r, c.g, c.b};
  }
  ChoiceGame& game_;
  const Palette& colors_;
};

// The choice is made once, when the sink is built, so the drawing code calls the same methods in
// both builds. The caller owns the sink and must drop it no later than the game.
std::unique_ptr<BoardTextSink> make_board_text_sink(ChoiceGame& game, bool web_) {
  if (web_) return std::make_unique<PageTextSink>(game);
  return std::make_unique<CanvasTextSink>(game);
}

// An overlay replaces the whole frame and receives the game itself, so it decides whether the
// game's own picture is drawn as well.
void ChoiceGame::draw() {
  if (overlay_) {
    overlay_->draw(*this);
  } else {
    _own_draw();
  }
}

// With paint false the same drawing code runs with a null canvas_, which rebuilds the content
// blocks without filling or presenting a frame. Every helper called from here with canvas_ must
// therefore accept null. The blocks are reset first because each pass appends to them.
void ChoiceGame::_own_draw(bool paint) {
  _reset_web_content_blocks();
  if (paint && !_frame_surface()) return;
  // screen_ is read only after _frame_surface has succeeded. The renderer holds its own copy of
  // the pointer, so it has to be updated together with canvas_ on each pass.
  canvas_ = paint ? screen_ : nullptr;
  ui_renderer_->screen = canvas_;
  if (canvas_) {
    const Color bg = settings_.COLORS.BACKGROUND;
    // A null rectangle fills the whole surface, so nothing of the previous frame shows between the
    // shapes drawn next.
    SDL_FillRect(canvas_, nullptr,
                 SDL_MapRGB(canvas_->format, static_cast<Uint8>(bg.r), static_cast<Uint8>(bg.g),
                            static_cast<Uint8>(bg.b)));
  }
  switch (state_) {
    case GameState::Menu:
      screen_ops().draw_menu();
      break;
    case GameState::Playing:
    case GameState::Feedback:
      _draw_gameplay();
      // The feedback goes on after the board, so it lies on top. It depends on the timer and not
      // on the state, so it shows in either of the two states while frames remain.
      if (feedback_timer_ > 0) screen_ops().draw_feedback(feedback_text_, feedback_color_);
      break;
    case GameState::LevelComplete:
      screen_ops().draw_level_complete(summary_lines_, false);
      break;
    case GameState::GameComplete:
      screen_ops().draw_game_complete(
          {fill_text(language_manager_->get_text("total_score_line"),
                     {std::to_string(total_score_), std::to_string(total_trials_)})});
      break;
    case GameState::License:
      screen_ops().draw_license(license_scroll_offset_);
      break;
  }
  // A pass without painting ends here: nothing was drawn to show, and redraw_ must not be told
  // that a new picture is on the screen.
  if (!paint) return;
  // The time is taken before present_, so time spent inside that call does not shift the moment
  // reported to _frame_presented.
  const Uint32 handed_at_ms = SDL_GetTicks();
  present_(window_, screen_);
  redraw_.presented(_picture_key());
  _frame_presented(handed_at_ms);
}

void ChoiceGame::_draw_gameplay() {
  if (level_study_active()) {
    _draw_study_screen();
    return;
  }
  // Both rectangles are dereferenced below and in _draw_study_prompt, which does not test them
  // again, so this check has to stay ahead of them.
  if (!board_rect_ || !prompt_rect_) return;
  const Trial& trial = level_manager_->get_current_trial();
  const LevelInfo info = level_manager_->get_level_info();
  const LanguageManager& lang = *language_manager_;
  screen_ops().draw_top_bar({lang.get_text("level") + " " + std::to_string(info.level),
                             lang.get_text("question") + " " + std::to_string(info.question) +
                                 " / " + std::to_string(info.total_questions)},
                            lang.get_text(study_phase_ ? "study_now" : "pick_answer"),
                            {lang.get_text("score") + " " + std::to_string(info.score)});
  draw_panel(canvas_, *board_rect_, settings_.COLORS.WHITE, settings_.COLORS.PANEL_BORDER, 24, 2);
  // The return comes before any call to text_sink_, so neither the prompt nor the option labels
  // reach the canvas or the page during the blank.
  if (blank_timer_ > 0) {
    // Between two questions the board and the option buttons stay, empty: the layout holds still
    // while the change of question shows.
    for (const Rect& r : option_rects_) {
      draw_panel(canvas_, r, settings_.COLORS.WHITE, settings_.COLORS.PANEL_BORDER, 18, 3);
    }
    return;
  }

  const ScreenSettings& s = settings_.screen;
  const UIRenderer& ui = *ui_renderer_;
  if (!trial.image.empty()) {
    // A cue takes the board's top; the picture is centred in what is left below it.
    Rect picture_area = *board_rect_;
    if (!trial.cue.empty()) {
      // With a large font of 40, the cue is 52 high and starts 10 below the board's top. On a
      // board 280 high that leaves 218 for the picture, whose size limit is then 194, the smaller
      // of 300 and 218 - 24.
      const int cue_h = static_cast<int>(s.FONT_SIZE_LARGE * 1.3);
      const Rect cue{board_rect_->x, board_rect_->y + 10, board_rect_->w, cue_h};
      const int word_w = s.FONT_SIZE_LARGE * 3;
      // The word's box has a fixed width of three font sizes, centred on the board. The sign
      // stands against its left edge, so neither moves with the length of the word.
      const Rect word{cue.centerx() - half(word_w), cue.y, word_w, cue.h};
      if (!trial.cue_image.empty()) {
        // When the sign cannot be loaded, the word is still drawn alone, in the same place.
        if (SDL_Surface* sign = load_icon(trial.cue_image, cue_h - 8)) {
          const Rect at{word.x - sign->w, cue.centery() - half(sign->h), sign->w, sign->h};
          blit(canvas_, sign, at.x, at.y);
          text_sink_->picture(at, trial.cue_image, std::string(), false);
        }
      }
      _draw_center_text(word, trial.cue, ui.font_large, s.FONT_SIZE_LARGE, 800);
      picture_area =
          Rect{board_rect_->x, cue.bottom(), board_rect_->w, board_rect_->bottom() - cue.bottom()};
    }
    SDL_Surface* picture = load_icon(trial.image, std::min(300, picture_area.h - 24));
    if (picture) {
      blit_centered(canvas_, picture, picture_area.centerx(), picture_area.centery());
      // This rectangle has to match where blit_centered puts the picture, because the page lays
      // its own copy there.
      const Rect at{picture_area.centerx() - half(picture->w),
                    picture_area.centery() - half(picture->h), picture->w, picture->h};
      text_sink_->picture(at, trial.image, trial.prompt, false);
    } else {
      // The words stand in for the picture on the canvas only; the page's sink ignores this call.
      text_sink_->prompt_without_picture(*prompt_rect_, trial.prompt);
    }
  } else {
    _draw_center_text(*prompt_rect_, trial.prompt, ui.font_medium, s.FONT_SIZE_MEDIUM, 800);
  }

  // The options are held back while study_phase_ is set, so the study line is read before there is
  // anything to choose.
  if (study_phase_) {
    _draw_study_prompt(trial);
  } else {
    _draw_options(trial);
  }
}

void ChoiceGame::_draw_study_prompt(const Trial& trial) {
  const ScreenSettings& s = settings_.screen;
  const UIRenderer& ui = *ui_renderer_;
  const Rect study{board_rect_->x, board_rect_->bottom() + 26, board_rect_->w,
                   static_cast<int>(s.FONT_SIZE_MEDIUM * 2.2)};
  draw_panel(canvas_, study, settings_.COLORS.SOFT_BLUE, settings_.COLORS.PANEL_BORDER, 18, 2);
  _draw_center_text(study, trial.study_text, ui.font_medium, s.FONT_SIZE_MEDIUM, 800);
  const Rect hint{board_rect_->x, study.bottom() + 18, board_rect_->w,
                  static_cast<int>(s.FONT_SIZE_SMALL * 1.8)};
  _draw_center_text(hint, language_manager_->get_text("study_continue"), ui.font_small,
                    s.FONT_SIZE_SMALL, 700);
}

void ChoiceGame::_draw_options(const Trial& trial) {
  for (std::size_t i = 0; i < option_rects_.size(); ++i) {
    const Rect& r = option_rects_[i];
    // The loop follows the rectangles of the layout, not the trial's options, so a rectangle with
    // no matching option gets an empty label instead of a read past the end.
    const std::string label = i < trial.options.size() ? trial.options[i] : std::string();
    if (!trial.option_images.empty()) {
      draw_panel(canvas_, r, settings_.COLORS.WHITE, settings_.COLORS.PANEL_BORDER, 18, 3);
      SDL_Surface* picture = nullptr;
      if (i < trial.option_images.size() && !trial.option_images[i].empty()) {
        // The shorter side sets the size: a button of 300 by 100 gives a limit of 84, which leaves
        // 8 on either side of a picture that high.
        picture = load_icon(trial.option_images[i], std::min(r.w, r.h) - 16);
        if (picture) blit_centered(canvas_, picture, r.centerx(), r.centery());
      }
      // Without its picture the page shows the option's words.
      text_sink_->picture(r, picture ? trial.option_images[i] : std::string(), label, true);
      continue;
    }
    text_sink_->option_button(r, label);
  }
  // Where the arrows answer by side there is no focus to move, so none is shown.
  if (!option_rects_.empty() && !settings_.ARROWS_ANSWER_BY_SIDE) {
    // The index is brought into range for this trial: with two options, a focus of 3 is shown on
    // index 1. The test for an empty list above is needed too, since clamp requires its upper
    // bound not to be below its lower one.
    const int focus =
        std::clamp(keyboard_focus_index_, 0, static_cast<int>(option_rects_.size()) - 1);
    draw_rect_focus(canvas_, option_rects_[static_cast<std::size_t>(focus)],
                    settings_.COLORS.ACCENT);
  }
}

void ChoiceGame::_draw_study_screen() {
  if (!board_rect_) return;
  const ScreenSettings& s = settings_.screen;
  const UIRenderer& ui = *ui_renderer_;
  const LanguageManager& lang = *language_manager_;
  const int text_line = static_cast<int>(s.FONT_SIZE_MEDIUM * 1.6);
  const int small_line = static_cast<int>(s.FONT_SIZE_SMALL * 1.8);
  const LevelInfo info = level_manager_->get_level_info();
  screen_ops().draw_top_bar(
      {lang.get_text("level") + " " + std::to_string(info.level)}, lang.get_text("study_now"),
      {std::to_string(study_index_ + 1) + " / " + std::to_string(study_screens_.size())});
  const Rect& base = *board_rect_;  // set when the level started
  // The panel keeps the board's top and width but stretches to 110 above the screen's bottom. With
  // a top of 100 on a screen 720 high it is 510 high and ends at 610, and the hint starts at 626
  // in the strip below.
  const Rect board{base.x, base.y, base.w, s.SCREEN_HEIGHT - base.y - 110};
  draw_panel(canvas_, board, settings_.COLORS.WHITE, settings_.COLORS.PANEL_BORDER, 24, 2);
  // The index is used as it stands, so study_index_ must point into study_screens_ whenever this
  // runs.
  const StudyScreen& record = study_screens_[static_cast<std::size_t>(study_index_)];
  SDL_Surface* picture = record.image.empty() ? nullptr : load_icon(record.image, 260);
  // The 52 is twice the top margin of 26 used for y below. Title and picture are added only when
  // present, and what remains is the room for the lines.
  int used = 52;
  if (!record.title.empty()) used += text_line;
  if (picture) used += picture->h + 14;
  const int room = board.h - used;
  int line_size = s.FONT_SIZE_MEDIUM;
  int line_step = text_line + 4;
  const int count = static_cast<int>(record.lines.size());
  // Lines are squeezed only when they do not fit. With fonts of 30 and 20, ten lines need 520; in
  // a room of 300 the step drops from 52 to 30 and the size to 20. The small font sets a floor for
  // both, and that floor wins over fitting.
  if (count > 0 && line_step * count > room) {
    line_step = std::max(static_cast<int>(s.FONT_SIZE_SMALL * 1.25), room / std::max(1, count));
    line_size = std::max(s.FONT_SIZE_SMALL, static_cast<int>(line_step / 1.5));
  }
  int y = board.y + 26;
  if (!record.title.empty()) {
    const Rect title{board.x + 24, y, board.w - 48, text_line};
    _draw_center_text(title, record.title, ui.font_medium, s.FONT_SIZE_MEDIUM, 800);
    y = title.bottom() + 10;
  }
  if (picture) {
    blit(canvas_, picture, board.centerx() - half(picture->w), y);
    text_sink_->picture({board.centerx() - half(picture->w), y, picture->w, picture->h},
                        record.image, std::string(), false);
    y += picture->h + 14;
  }
  if (count > 0) {
    // line_size can fall between the renderer's ready fonts, so a font of that size is loaded. The
    // sink receives the same number, which keeps the page's text in step with the canvas.
    const Font line_font = load_ui_font(line_size);
    for (const auto& line : record.lines) {
      _draw_center_text({board.x + 30, y, board.w - 60, line_step}, line, line_font, line_size,
                        800);
      y += line_step;
    }
  }
  _draw_center_text({board.x, board.bottom() + 16, board.w, small_line},
                    lang.get_text("study_continue"), ui.font_small, s.FONT_SIZE_SMALL, 700);
}

void ChoiceGame::_draw_center_text(const Rect& rect, const std::string& text, const Font& font,
                                   int font_size, int weight) {
  // Font and plain numbers are both passed because each sink uses only its half: the canvas needs
  // the font, the page the size and weight.
  text_sink_->center_text(rect, text, font, font_size, weight);
}

StyleValue ChoiceGame::_css_color(const StyleValue& value) {
  return css_color(value);
}

StyleValue css_color(const StyleValue& value) {
  const auto* components = std::get_if<std::vector<int>>(&value);
  // A value that is not a list of ints, or has fewer than three, comes back unchanged, so strings
  // and plain numbers pass through. Components after the third are ignored.
  if (!components || components->size() < 3) return value;
  char text[8];
  // {255, 128, 0} becomes "#ff8000". The mask keeps each component to two digits, so the text is
  // always seven characters and fills the eight bytes with its terminator; a component of 256
  // wraps to 00.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", (*components)[0] & 0xff,
                (*components)[1] & 0xff, (*components)[2] & 0xff);
  return std::string(text);
}

void ChoiceGame::_add_web_content_block(const Rect& rect, const std::string& text,
                                        const StyleEntries& style) {
  // A block without words is handed over only when it carries a picture.
  const auto pictured = [&style] {
    for (const auto& entry : style) {
      if (entry.first == "image") return true;
    }
    return false;
  };
  // web_ is tested first, so a desktop build returns without searching the style.
  if (!web_ || (text.empty() && !pictured())) return;
  ContentBlock block{{"x", rect.x}, {"y", rect.y}, {"w", rect.w}, {"h", rect.h}, {"text", text}};
  for (const auto& [key, value] : style) {
    // Conversion goes by key: only these three names are treated as colours. A new colour entry
    // under another key would reach the page as a bare list of ints until it is added here.
    const bool colour = key == "color" || key == "bgColor" || key == "borderColor";
    block.emplace_back(key, colour ? _css_color(value) : value);
  }
  // Blocks are kept in the order they were drawn, after whatever this pass has already added.
  web_content_blocks_.push_back(std::move(block));
}

}  // namespace dual_task
