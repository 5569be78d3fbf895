// The choice engine shared by the family of question-and-options games: states, input, answer
// judging, feedback timing, level progression, option layout, the frame loop and frame drawing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "record_queue.h"
#include "senior_helpers.h"
#include "shared_session_logger.h"
#include "engine/content.h"
#include "engine/frame_timing.h"
#include "platform/platform_utils.h"
#include "ui_kit/text_catalogue.h"
#include "ui_kit/ui.h"

namespace dual_task {

// Construction choices that the desktop program, the browser entry and tests make.
struct EngineOptions {
  bool web = IS_WEB_PLATFORM;
  WebPage* page = nullptr;  // the page in web mode; the real page when null in the browser build
  std::optional<std::filesystem::path> log_dir;
  // The record files' calls (the system's when null), and how often rows that could not be
  // written are tried again during play.
  std::shared_ptr<LogFileOps> log_file_ops;
  std::chrono::milliseconds record_retry_every = RecordQueue::RETRY_EVERY;
  // Makes the game's content; a game fills it in with its own, a test may give other content.
  std::function<std::unique_ptr<LevelManagerBase>()> make_level_manager;
  // The desktop program's window opens inside the display's usable area, scaled down if the
  // logical screen does not fit there; otherwise it opens at the logical size.
  bool fit_window = false;
  // Hands a drawn frame to the display: present_window with the game's background for the bands
  // when none is given; a test may stand in for the display.
  std::function<bool(SDL_Window*, SDL_Surface*)> present;
};

// How an answer came about, beyond the option chosen: what the per-trial record needs.
struct AnswerFacts {
  int chosen_index = 0;
  bool correct = false;
  long long rt_ms = 0;      // from the question's first shown frame to the input event
  std::string input;        // "key", "mouse" or "touch"
  bool focus_lost = false;  // the window lost focus or was hidden during the question
};

// A style entry of a content block: a whole number, a fraction or a text.
using StyleValue = std::variant<int, double, std::string, std::vector<int>>;
using StyleEntries = std::vector<std::pair<std::string, StyleValue>>;
// A positioned text handed to the page; entries in order.
using ContentBlock = StyleEntries;
// A colour given as numbers becomes its colour text ("#342e3a", from the first three); any
// other value is given back unchanged.
StyleValue css_color(const StyleValue& value);

// Pictures under assets/icons, cached for the whole process by (file name, maximum size);
// failures are cached too. Entries are never removed.
SDL_Surface* load_icon(const std::string& name, int max_size);
std::map<std::pair<std::string, int>, SurfacePtr>& _IMAGE_CACHE();

// A picture drawn by code at the size asked for (a square of `max_size` at most), so that it is
// as sharp at every size as the screen it lands on. A painter registered under a name answers
// load_icon for that name in place of a file; it gives null when it cannot draw.
using PicturePainter = std::function<SurfacePtr(int max_size)>;
void register_picture_painter(const std::string& name, PicturePainter painter);

// The board, the prompt area inside it and the option buttons for `option_count` options in
// `columns` columns on a logical screen, the board `board_height` tall and no button taller
// than `option_height_max`.
struct OptionLayout {
  Rect board, prompt;
  std::vector<Rect> options;
};
OptionLayout layout_options(int option_count, const ScreenSettings& screen, int columns,
                            int board_height = 280, int option_height_max = 126);

class ChoiceGame;

// The one place where a page plugs into a game (the browser overlay): it runs each frame's update
// and drawing around the engine's own, and takes the renderer's screen texts. The game owns it.
class EngineOverlay {
 public:
  virtual ~EngineOverlay() = default;
  // The frame's update; calls own_update(game) for the engine's part.
  virtual void update(ChoiceGame& game) = 0;
  // The frame's drawing; calls own_draw(game, ...) for the engine's part.
  virtual void draw(ChoiceGame& game) = 0;
  // Where the renderer's screen operations go while the overlay is installed.
  virtual ScreenOps& screen_ops() = 0;

 protected:
  // The engine's own part of a frame, which an overlay runs inside its update and drawing.
  static void own_update(ChoiceGame& game);
  static void own_draw(ChoiceGame& game, bool paint);
  static bool picture_changed(const ChoiceGame& game);
};

// Where the board's texts go: drawn on the canvas on the desktop; handed to the page as content
// blocks in the browser, whose canvas carries shapes only.
class BoardTextSink {
 public:
  virtual ~BoardTextSink() = default;
  // A text centred in `rect`: the prompt, the study screens' lines.
  virtual void center_text(const Rect& rect, const std::string& text, const Font& font,
                           int font_size, int weight) = 0;
  // An option button and its label.
  virtual void option_button(const Rect& rect, const std::string& label) = 0;
  // The prompt in words, when its picture could not be loaded.
  virtual void prompt_without_picture(const Rect& rect, const std::string& prompt) = 0;
  // A picture drawn by code at `rect` (an option button's when `option`), which a screen reader
  // names `name` (empty: it only decorates). The canvas has it already; the page draws it again
  // from the program at the size it shows it, as sharp as its screen. An option whose picture
  // could not be drawn comes with an empty `image`: the page shows its words instead.
  virtual void picture(const Rect& rect, const std::string& image, const std::string& name,
                       bool option) = 0;
};

// An option's content block: its padding and line height, which the page also recognises an
// option's block by (it reads them from the page settings).
inline constexpr int OPTION_BLOCK_PADDING_X = 14;
inline constexpr int OPTION_BLOCK_PADDING_Y = 8;
inline constexpr double OPTION_BLOCK_LINE_HEIGHT = 1.15;

// The board text sink of a game: on the canvas, or to the page in web mode.
std::unique_ptr<BoardTextSink> make_board_text_sink(ChoiceGame& game, bool web);

class EngineProbe;

class ChoiceGame {
 public:
  // The game's settings and texts, and its content through options.make_level_manager.
  ChoiceGame(GameSettings settings, TextCatalogue texts, EngineOptions options);
  virtual ~ChoiceGame();
  ChoiceGame(const ChoiceGame&) = delete;
  ChoiceGame& operator=(const ChoiceGame&) = delete;

  // What the game holds, to read: the page bridge, the entries and tests see the engine's state
  // through these; only the engine's own operations change it.
  const GameSettings& settings() const { return settings_; }
  bool web() const { return web_; }
  SDL_Window* window() const { return window_; }
  // The logical screen everything is drawn on. On the desktop a surface of its own, shown
  // scaled to the window; in the browser the window surface itself.
  SDL_Surface* screen() const { return screen_; }
  const LanguageManager* language_manager() const { return language_manager_.get(); }
  const LevelManagerBase* level_manager() const { return level_manager_.get(); }
  const UIRenderer* ui_renderer() const { return ui_renderer_.get(); }
  const SessionLogger* session_logger() const { return session_logger_.get(); }

  GameState state() const { return state_; }
  int feedback_timer() const { return feedback_timer_; }
  // Frames left of the empty board before the current question shows (BLANK_DURATION).
  int blank_timer() const { return blank_timer_; }
  const std::string& feedback_text() const { return feedback_text_; }
  Color feedback_color() const { return feedback_color_; }
  const std::vector<Rect>& option_rects() const { return option_rects_; }
  int keyboard_focus_index() const { return keyboard_focus_index_; }
  const std::vector<std::string>& summary_lines() const { return summary_lines_; }
  int license_scroll_offset() const { return license_scroll_offset_; }
  int total_score() const { return total_score_; }
  int total_trials() const { return total_trials_; }
  bool pending_advance() const { return pending_advance_; }
  bool study_phase() const { return study_phase_; }
  const std::vector<StudyScreen>& study_screens() const { return study_screens_; }
  int study_index() const { return study_index_; }
  bool session_active() const { return session_active_; }
  const std::optional<Rect>& board_rect() const { return board_rect_; }
  const std::optional<Rect>& prompt_rect() const { return prompt_rect_; }
  // The last failure to record a session, kept until a record is written again. Known once the
  // record queue has tried the write (collected each update).
  const std::optional<std::string>& session_log_error() const { return session_log_error_; }
  // SDL ticks just before the current question's first frame was handed to the display: the
  // response time counts from there.
  std::optional<Uint32> trial_shown_at_ms() const { return trial_shown_at_ms_; }
  // Frames presented so far.
  std::uint64_t presented_frames() const { return presented_frames_; }
  // A copy of this frame's content blocks, in drawing order; empty on the desktop.
  std::vector<ContentBlock> web_content_blocks() const { return _build_web_content_blocks(); }

  // Installs the overlay for the rest of the game's life.
  void set_overlay(std::unique_ptr<EngineOverlay> overlay);
  EngineOverlay* overlay() const { return overlay_.get(); }
  WebPage* page() const { return page_; }

  // Nothing can change until an event arrives: none is waiting, no feedback is counting down and
  // the picture shown is the current one. The browser's frame loop sleeps then.
  bool can_sleep() const;
  // The page's own option buttons took the keyboard focus: the engine's focus follows, so that
  // Space or Return answers the option the player sees focused. Ignored unless options show.
  void focus_option(int index);
  // The screen operations the frame is drawn with: the overlay's, else the renderer's.
  ScreenOps& screen_ops() { return overlay_ ? overlay_->screen_ops() : *ui_renderer_; }

  // The current question's options are on screen and can be answered.
  bool options_shown() const {
    return state_ == GameState::Playing && !level_study_active() && !study_phase_ &&
           blank_timer_ <= 0;
  }

  bool level_study_active() const {
    return !study_screens_.empty() && study_index_ < static_cast<int>(study_screens_.size());
  }

  void run();
  // One turn of the desktop loop: step_frame, then the frame wait. Gives false once the
  // program is to close.
  bool run_frame();
  // Events, update, and drawing only when the picture differs from the one on screen.
  bool step_frame();
  bool handle_events();
  bool handle_event(const SDL_Event& event);  // false for a close request
  void update();
  // Draws and presents the frame for the current state. The desktop draws whether or not the
  // picture changed; the browser overlay paints its canvas only when it did.
  void draw();
  void wait_frame();

  void start_level(int level_index);
  // Finishes the open session with `status` ("stopped" at an entry's teardown or when the page
  // closes); nothing when none is open.
  void finish_session(const std::string& status) { _finish_session(status); }
  // Waits until every record write asked for so far has been tried, and takes what came of it.
  void wait_for_records();
  // The same, then the record queue's worker ends: later writes happen on this thread, and the
  // logger's writer is this thread's again (the end of a run).
  void settle_records();
  // The record writer's account once every write asked for so far has run: the rows waiting
  // among them.
  RecordQueue::Account record_account();
  // Tries the rows that wait once more, on this thread; true when none waits afterwards. Only
  // after settle_records(), when the writer is this thread's.
  bool retry_waiting_records();
  // Called with a record file's path each time rows were written to it (the page hears of it).
  // Set before play begins: the record queue's worker calls it.
  void on_records_written(std::function<void(const std::filesystem::path&)> written);

  // What the page's actions do, as engine operations: only the engine writes its own fields.
  // Clears the running totals and what the summaries, the feedback and the guide leave behind.
  void reset_start_fields();
  // The guide, from its top.
  void open_guide_from_top();
  // After a level summary: the next level, or after the last the game summary ("completed").
  void continue_after_level();
  // Back to the start screen, clearing what the summaries, the feedback and the guide leave;
  // an open session is first finished with `finish_status` when one is given.
  void return_to_menu(const std::optional<std::string>& finish_status);
  // The open session was recorded elsewhere (another page stored its row): it is closed without
  // a row of its own, and the game goes back to the start screen.
  void abandon_session();

  // The window's current size, in the units of its mouse events.
  WindowSize window_size() const;

 protected:
  // What a game's own records need: its content as it made it, the session logger its rows go
  // through, and a failure to record them, which is shown like the engine's own.
  LevelManagerBase& _content() { return *level_manager_; }
  SessionLogger& _session_log() { return *session_logger_; }
  void _note_record_error(const std::string& error) { session_log_error_ = error; }
  // What a game of the family adds at an answer, and after a session's end once its row has
  // been tried (written, or left waiting) or rows that had waited were written; nothing by
  // default.
  virtual void _on_trial_answered(const AnswerFacts& facts) { (void)facts; }
  virtual void _on_session_finished() {}

 private:
  friend class CanvasTextSink;
  friend class PageTextSink;
  // The overlay runs the engine's own update and drawing around its own (its protected helpers).
  friend class EngineOverlay;
  // Tests' and benchmarks' way in, defined by them alone: situations a player would take long to
  // reach, and the collaborators a test stands in for.
  friend class EngineProbe;

  void _own_update();
  // Composes the frame; with `paint` false nothing touches the window (the browser overlay
  // still collects the frame's texts and blocks).
  void _own_draw(bool paint = true);
  // Whether the picture for the current fields differs from the one last presented, or the
  // window system asked for the picture again.
  bool _picture_changed() const;

  void _start_new_game();
  void _go_next_level();
  void _prepare_trial();
  void _layout(int option_count);
  void _handle_choice(int index);
  void _set_feedback(const std::string& key, Color color);
  void _advance_after_feedback();
  void _pointer_pressed(int x, int y);
  void _advance_study();
  void _ensure_session_started();
  void _finish_session(const std::string& status);
  // Takes what the record queue did since the last look: a failure into session_log_error_, and
  // _on_session_finished once a finished session's row, or rows that had waited, were tried.
  void _collect_record_outcomes();
  // Called once a frame has been handed to the screen.
  void _frame_presented(Uint32 handed_at_ms);

  // Drawing of the gameplay screen and its parts.
  void _draw_gameplay();
  void _draw_study_prompt(const Trial& trial);
  void _draw_options(const Trial& trial);
  void _draw_study_screen();
  void _draw_center_text(const Rect& rect, const std::string& text, const Font& font, int font_size,
                         int weight = 800);
  static StyleValue _css_color(const StyleValue& value);
  void _reset_web_content_blocks() { web_content_blocks_.clear(); }
  void _add_web_content_block(const Rect& rect, const std::string& text, const StyleEntries& style);
  std::vector<ContentBlock> _build_web_content_blocks() const { return web_content_blocks_; }

  // Fits the window inside its display's usable area, less the window frame.
  void _fit_window_to_display();
  // The surface this frame is drawn on; null when there is none.
  SDL_Surface* _frame_surface();

  // Everything the picture of a frame is drawn from; equal keys draw equal pixels.
  struct PictureKey {
    GameState state = GameState::Menu;
    std::uint64_t trial = 0;
    LevelInfo info;
    bool study_phase = false;
    int study_index = 0;
    int focus = 0;
    bool feedback_shown = false;
    bool blank = false;
    std::string feedback_text;
    Color feedback_color;
    std::vector<std::string> summary_lines;
    int total_score = 0, total_trials = 0;
    int scroll = 0;
    bool operator==(const PictureKey& o) const;
  };
  PictureKey _picture_key() const;
  // One path from a key or a press to what it does: the option is the focused one for a key,
  // the one under a press (none when it hit none).
  void _activate(std::optional<int> option);
  void _key_pressed(const SDL_KeyboardEvent& event);
  void _escape();
  void _scroll_guide(const SDL_MouseWheelEvent& wheel);
  void _press(const SDL_Event& event, Uint32 timestamp, const char* kind);
  void _note_window_event(const SDL_WindowEvent& event);

  const GameSettings settings_;
  const bool web_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* screen_ = nullptr;
  std::unique_ptr<LanguageManager> language_manager_;
  std::unique_ptr<LevelManagerBase> level_manager_;
  std::unique_ptr<UIRenderer> ui_renderer_;

  GameState state_ = GameState::Menu;
  int feedback_timer_ = 0;
  int blank_timer_ = 0;
  std::string feedback_text_;
  Color feedback_color_ = settings_.COLORS.SUCCESS;
  std::vector<Rect> option_rects_;
  int keyboard_focus_index_ = 0;
  std::vector<std::string> summary_lines_;
  int license_scroll_offset_ = 0;
  int total_score_ = 0;
  int total_trials_ = 0;
  bool pending_advance_ = false;
  bool study_phase_ = false;
  std::vector<StudyScreen> study_screens_;
  int study_index_ = 0;
  std::unique_ptr<SessionLogger> session_logger_;
  // Where the logger's file work is done: away from the frame loop. Only it touches the
  // logger's writer until settle_records().
  std::unique_ptr<RecordQueue> record_queue_;
  bool session_active_ = false;
  std::vector<ContentBlock> web_content_blocks_;
  std::optional<Rect> board_rect_, prompt_rect_;
  std::optional<std::string> session_log_error_;
  std::optional<Uint32> trial_shown_at_ms_;
  // Whether the window was away at any moment of the current question.
  bool trial_focus_lost_ = false;
  std::uint64_t presented_frames_ = 0;

  WebPage* page_ = nullptr;
  std::function<bool(SDL_Window*, SDL_Surface*)> present_;
  SurfacePtr picture_;  // the desktop's logical screen
  std::unique_ptr<EngineOverlay> overlay_;
  std::unique_ptr<BoardTextSink> text_sink_;
  // The input event being handled: its timestamp and kind.
  Uint32 input_timestamp_ = 0;
  const char* input_kind_ = "key";
  bool window_away_ = false;
  SDL_Surface* canvas_ = nullptr;  // where this frame paints; null while only composing
  std::uint64_t trial_serial_ = 0;
  RedrawRecord<PictureKey> redraw_;
  FramePacer pacer_{SDL_GetPerformanceFrequency(), settings_.FPS};
};

}  // namespace dual_task
