#include "engine/choice_engine.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "keyboard_nav.h"
#include "platform/stop_requests.h"
#include "ui_kit/family_texts.h"

namespace dual_task {

std::map<std::pair<std::string, int>, SurfacePtr>& _IMAGE_CACHE() {
  static std::map<std::pair<std::string, int>, SurfacePtr> cache;
  return cache;
}

namespace {
std::map<std::string, PicturePainter>& picture_painters() {
  static std::map<std::string, PicturePainter> painters;
  return painters;
}
}  // namespace

void register_picture_painter(const std::string& name, PicturePainter painter) {
  picture_painters()[name] = std::move(painter);
  // Sizes drawn before belong to the painter replaced.
  auto& cache = _IMAGE_CACHE();
  for (auto it = cache.begin(); it != cache.end();) {
    it = it->first.first == name ? cache.erase(it) : std::next(it);
  }
}

SDL_Surface* load_icon(const std::string& name, int max_size) {
  auto& cache = _IMAGE_CACHE();
  const auto key = std::make_pair(name, max_size);
  if (const auto it = cache.find(key); it != cache.end()) return it->second.get();
  SurfacePtr& entry = cache[key];  // a null entry marks a failed load
  if (const auto painter = picture_painters().find(name); painter != picture_painters().end()) {
    if (max_size <= 0) return nullptr;
    SurfacePtr drawn = painter->second(max_size);
    if (!drawn || drawn->w <= 0 || drawn->h <= 0 || drawn->w > max_size || drawn->h > max_size) {
      return nullptr;
    }
    SDL_SetSurfaceBlendMode(drawn.get(), SDL_BLENDMODE_BLEND);
    entry = std::move(drawn);
    return entry.get();
  }
  const std::string path = get_resource_path(
      (std::filesystem::path("assets") / "icons" / std::filesystem::u8path(name)).u8string());
  SurfacePtr loaded(IMG_Load(path.c_str()));
  if (!loaded) return nullptr;
  // Per-pixel alpha in a format the window blits quickly.
  SurfacePtr image(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!image || image->w <= 0 || image->h <= 0 || max_size <= 0) return nullptr;
  const double scale = std::min(
      {static_cast<double>(max_size) / image->w, static_cast<double>(max_size) / image->h, 1.0});
  if (scale < 1.0) {
    const int w = std::max(1, static_cast<int>(image->w * scale));
    const int h = std::max(1, static_cast<int>(image->h * scale));
    SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    // Bilinear filtering keeps a scaled-down picture smooth.
    if (!scaled || SDL_SoftStretchLinear(image.get(), nullptr, scaled.get(), nullptr) != 0) {
      return nullptr;
    }
    image = std::move(scaled);
  }
  SDL_SetSurfaceBlendMode(image.get(), SDL_BLENDMODE_BLEND);
  entry = std::move(image);
  return entry.get();
}

const std::string& state_name(GameState state) {
  static const std::string names[] = {"menu",           "playing",       "feedback",
                                      "level_complete", "game_complete", "license"};
  return names[static_cast<int>(state)];
}

ChoiceGame::ChoiceGame(GameSettings own_settings, TextCatalogue texts, EngineOptions options)
    : settings_(std::move(own_settings)), web_(options.web), present_(std::move(options.present)) {
  if (!options.make_level_manager) throw std::invalid_argument("a game needs its content");
  if (!present_) {
    present_ = [band = settings_.COLORS.BACKGROUND](SDL_Window* w, SDL_Surface* picture) {
      return present_window(w, picture, band);
    };
  }
  page_ = options.page ? options.page : (web_ ? default_web_page() : nullptr);
  setup_platform_environment();
  // One touch is one press: keep finger events and never turn mouse input into touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Present the window surface directly: a GPU-backed copy of it falls back to software OpenGL
  // on machines without a GPU, which costs far more than the drawing itself.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("display: ") + SDL_GetError());
  }
  const ScreenSettings& s = settings_.screen;
  window_ =
      SDL_CreateWindow(settings_.CAPTION.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       s.SCREEN_WIDTH, s.SCREEN_HEIGHT, web_ ? 0 : SDL_WINDOW_RESIZABLE);
  if (!window_) throw std::runtime_error(std::string("window: ") + SDL_GetError());
  SDL_SetWindowTitle(window_, settings_.CAPTION.c_str());
  if (options.fit_window && !web_) _fit_window_to_display();
  screen_ = SDL_GetWindowSurface(window_);
  if (!web_) {
    // Drawn at the logical size whatever the window's size, in the window's own format when
    // that is a 32-bit one, so that an unscaled window takes a plain copy.
    const Uint32 xrgb = SDL_PIXELFORMAT_XRGB8888;
    const Uint32 window_format = screen_ ? screen_->format->format : xrgb;
    const bool plain_32_bit =
        SDL_BYTESPERPIXEL(window_format) == 4 && !SDL_ISPIXELFORMAT_ALPHA(window_format);
    const Uint32 format = plain_32_bit ? window_format : xrgb;
    picture_.reset(SDL_CreateRGBSurfaceWithFormat(0, s.SCREEN_WIDTH, s.SCREEN_HEIGHT, 32, format));
    if (!picture_) throw std::runtime_error(std::string("screen: ") + SDL_GetError());
    screen_ = picture_.get();
  }
  language_manager_ = std::make_unique<LanguageManager>(std::move(texts));
  level_manager_ = options.make_level_manager();
  if (!level_manager_) {
    // The destructor does not run for a game that was never made.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    throw std::invalid_argument("a game's content maker made nothing");
  }
  ui_renderer_ = std::make_unique<UIRenderer>(screen_, language_manager_.get(), settings_.screen,
                                              settings_.COLORS);
  text_sink_ = make_board_text_sink(*this, web_);
  session_logger_ = std::make_unique<SessionLogger>(settings_.SESSION_NAME, options.log_dir,
                                                    nullptr, std::move(options.log_file_ops));
  // No answer waits on the disk, or on another program holding a record file's lock.
  record_queue_ =
      std::make_unique<RecordQueue>(session_logger_->writer(), options.record_retry_every);
  session_logger_->send_to(record_queue_.get());
  _reset_web_content_blocks();
}

void ChoiceGame::_fit_window_to_display() {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  // The frame is known once the window is shown; where the system cannot say, there is none.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
    top = left = bottom = right = 0;
  }
  const WindowSize room{usable.w - left - right, usable.h - top - bottom};
  if (room.w <= 0 || room.h <= 0) return;
  const ScreenSettings& s = settings_.screen;
  const WindowSize size = window_size_within(s.SCREEN_WIDTH, s.SCREEN_HEIGHT, room);
  SDL_SetWindowSize(window_, size.w, size.h);
  SDL_SetWindowPosition(window_, usable.x + left + (room.w - size.w) / 2,
                        usable.y + top + (room.h - size.h) / 2);
}

WindowSize ChoiceGame::window_size() const {
  WindowSize size;
  SDL_GetWindowSize(window_, &size.w, &size.h);
  return size;
}

SDL_Surface* ChoiceGame::_frame_surface() {
  // The browser draws straight into its window surface, which SDL may hand out anew.
  if (web_) {
    if (SDL_Surface* current = SDL_GetWindowSurface(window_)) screen_ = current;
  }
  return screen_;
}

ChoiceGame::~ChoiceGame() {
  ui_renderer_.reset();
  if (window_) SDL_DestroyWindow(window_);
}

void ChoiceGame::run() {
  while (run_frame()) {
  }
  SDL_Quit();
}

bool ChoiceGame::run_frame() {
  const bool running = step_frame();
  wait_frame();
  return running;
}

bool ChoiceGame::step_frame() {
  const bool running = handle_events();
  update();
  // A still screen costs next to nothing: it stays on the window until its picture changes.
  // The browser overlay decides for itself, since the page needs its texts every frame.
  if (overlay_ || _picture_changed()) draw();
  return running;
}

bool ChoiceGame::PictureKey::operator==(const PictureKey& o) const {
  return state == o.state && trial == o.trial && info.level == o.info.level &&
         info.question == o.info.question && info.total_questions == o.info.total_questions &&
         info.score == o.info.score && study_phase == o.study_phase &&
         study_index == o.study_index && focus == o.focus && feedback_shown == o.feedback_shown &&
         blank == o.blank && feedback_text == o.feedback_text &&
         feedback_color == o.feedback_color && summary_lines == o.summary_lines &&
         total_score == o.total_score && total_trials == o.total_trials && scroll == o.scroll;
}

ChoiceGame::PictureKey ChoiceGame::_picture_key() const {
  // Only what the current state's screen shows, so that nothing else forces a redraw.
  PictureKey key;
  key.state = state_;
  switch (state_) {
    case GameState::Menu:
      break;
    case GameState::Playing:
    case GameState::Feedback:
      key.trial = trial_serial_;
      key.info = level_manager_->get_level_info();
      key.study_phase = study_phase_;
      key.study_index = study_index_;
      key.focus = keyboard_focus_index_;
      key.feedback_shown = feedback_timer_ > 0;
      key.blank = blank_timer_ > 0;
      if (key.feedback_shown) {
        key.feedback_text = feedback_text_;
        key.feedback_color = feedback_color_;
      }
      break;
    case GameState::LevelComplete:
      key.summary_lines = summary_lines_;
      break;
    case GameState::GameComplete:
      key.total_score = total_score_;
      key.total_trials = total_trials_;
      break;
    case GameState::License:
      key.scroll = license_scroll_offset_;
      break;
  }
  return key;
}

bool ChoiceGame::_picture_changed() const {
  return redraw_.needed(_picture_key());
}

bool ChoiceGame::can_sleep() const {
  return feedback_timer_ <= 0 && blank_timer_ <= 0 && !_picture_changed() &&
         SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_FALSE;
}

void ChoiceGame::focus_option(int index) {
  if (options_shown() && index >= 0 && index < static_cast<int>(option_rects_.size())) {
    keyboard_focus_index_ = index;
  }
}

void ChoiceGame::wait_frame() {
  const std::uint64_t ticks = pacer_.wait_ticks(SDL_GetPerformanceCounter());
  if (ticks > 0) SDL_Delay(static_cast<Uint32>(ticks * 1000 / pacer_.ticks_per_second()));
}

bool ChoiceGame::handle_events() {
  SDL_Event event;
  if (!web_ && stop_requested()) {
    // A hang-up or a failing display closes the program as the close button does.
    event.type = SDL_QUIT;
    handle_event(event);
    return false;
  }
  while (SDL_PollEvent(&event)) {
    if (!handle_event(event)) {
      // Events behind a close request are dropped, not left for a later frame.
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
      return false;
    }
  }
  return true;
}

bool ChoiceGame::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      _finish_session("stopped");
      return false;
    case SDL_KEYDOWN:
      _key_pressed(event.key);
      break;
    case SDL_WINDOWEVENT:
      _note_window_event(event.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // A finger also arrives as a synthesized left button; the finger event alone counts.
      if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
        _press(event, event.button.timestamp, "mouse");
      }
      break;
    case SDL_FINGERDOWN:
      if (event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
        _press(event, event.tfinger.timestamp, "touch");
      }
      break;
    case SDL_MOUSEWHEEL:
      if (state_ == GameState::License) _scroll_guide(event.wheel);
      break;
    default:
      break;
  }
  return true;
}

namespace {
std::optional<Direction> arrow_direction(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
      return Direction::Left;
    case SDLK_RIGHT:
      return Direction::Right;
    case SDLK_UP:
      return Direction::Up;
    case SDLK_DOWN:
      return Direction::Down;
    default:
      return std::nullopt;
  }
}
}  // namespace

void ChoiceGame::_key_pressed(const SDL_KeyboardEvent& event) {
  if (event.repeat) return;  // a held key is one press
  input_timestamp_ = event.timestamp;
  input_kind_ = "key";
  const SDL_Keycode key = event.keysym.sym;
  if (key == SDLK_ESCAPE) {
    _escape();
  } else if (key == SDLK_i && state_ == GameState::Menu) {
    state_ = GameState::License;
  } else if (const auto direction = arrow_direction(key)) {
    const bool sideways = *direction == Direction::Left || *direction == Direction::Right;
    if (options_shown() && settings_.ARROWS_ANSWER_BY_SIDE && sideways) {
      if (!option_rects_.empty()) {
        _activate(*direction == Direction::Left ? 0 : static_cast<int>(option_rects_.size()) - 1);
      }
    } else if (options_shown()) {
      keyboard_focus_index_ = move_rect_focus(option_rects_, keyboard_focus_index_, *direction);
    }
  } else if (key == SDLK_SPACE || key == SDLK_RETURN) {
    // Where the arrows answer, no option holds the focus: Space would answer one side unasked.
    if (!(settings_.ARROWS_ANSWER_BY_SIDE && options_shown())) _activate(keyboard_focus_index_);
  }
}

void ChoiceGame::_escape() {
  if (state_ == GameState::Playing || state_ == GameState::Feedback) {
    _finish_session("stopped");
    state_ = GameState::Menu;
  } else if (state_ == GameState::License) {
    state_ = GameState::Menu;
  }
}

namespace {
// An input stamped before the question was shown began before the player could see it (a press
// held over from the feedback, an event queued behind the frame): it answers nothing, so no
// answer is timed from before its question.
bool stamped_before(std::optional<Uint32> shown_at, Uint32 stamp) {
  return shown_at && static_cast<std::int32_t>(stamp - *shown_at) < 0;
}
}  // namespace

void ChoiceGame::_activate(std::optional<int> option) {
  switch (state_) {
    case GameState::Menu:
      _start_new_game();
      break;
    case GameState::Playing:
      if (level_study_active()) {
        _advance_study();
      } else if (study_phase_) {
        study_phase_ = false;
      } else if (blank_timer_ > 0) {
        // Nothing to answer until the question shows.
      } else if (option && !stamped_before(trial_shown_at_ms_, input_timestamp_)) {
        _handle_choice(*option);
      }
      break;
    case GameState::LevelComplete:
      _go_next_level();
      break;
    case GameState::GameComplete:
      state_ = GameState::Menu;
      break;
    case GameState::Feedback:
    case GameState::License:
      break;
  }
}

void ChoiceGame::_scroll_guide(const SDL_MouseWheelEvent& wheel) {
  const int amount = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  license_scroll_offset_ = std::max(0, license_scroll_offset_ - amount);
}

void ChoiceGame::_note_window_event(const SDL_WindowEvent& event) {
  redraw_.window_asked();  // exposed, resized or moved: present the picture again
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
      window_away_ = true;
      trial_focus_lost_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      window_away_ = false;
      break;
    default:
      break;
  }
}

void ChoiceGame::_frame_presented(Uint32 handed_at_ms) {
  ++presented_frames_;
  // The question counts as shown from when its options went to the screen. Taken before the
  // present, not after it: a present that stalls would otherwise shorten the recorded time.
  if (options_shown() && !trial_shown_at_ms_) {
    trial_shown_at_ms_ = handed_at_ms;
  }
}

void ChoiceGame::_press(const SDL_Event& event, Uint32 timestamp, const char* kind) {
  input_timestamp_ = timestamp;
  input_kind_ = kind;
  const auto window_now = web_ ? std::nullopt : std::optional<WindowSize>(window_size());
  const auto pos = get_touch_pos(event, screen_, web_, page_, window_now);
  if (pos) _pointer_pressed(pos->x, pos->y);
}

void ChoiceGame::_pointer_pressed(int x, int y) {
  // A press anywhere leaves the guide, which has no button of its own on the desktop.
  if (state_ == GameState::License) {
    state_ = GameState::Menu;
    return;
  }
  std::optional<int> hit;
  for (std::size_t i = 0; i < option_rects_.size() && !hit; ++i) {
    if (option_rects_[i].contains(x, y)) hit = static_cast<int>(i);
  }
  _activate(hit);
}

void ChoiceGame::set_overlay(std::unique_ptr<EngineOverlay> overlay) {
  overlay_ = std::move(overlay);
}

void EngineOverlay::own_update(ChoiceGame& game) {
  game._own_update();
}

void EngineOverlay::own_draw(ChoiceGame& game, bool paint) {
  game._own_draw(paint);
}

bool EngineOverlay::picture_changed(const ChoiceGame& game) {
  return game._picture_changed();
}

void ChoiceGame::update() {
  if (overlay_) {
    overlay_->update(*this);
  } else {
    _own_update();
  }
}

void ChoiceGame::_own_update() {
  _collect_record_outcomes();
  // Counted before the feedback, so that a blank begun this frame lasts its whole length.
  if (blank_timer_ > 0) --blank_timer_;
  if (feedback_timer_ > 0) {
    --feedback_timer_;
    if (feedback_timer_ == 0 && state_ == GameState::Feedback) _advance_after_feedback();
  }
}

void ChoiceGame::start_level(int level_index) {
  _ensure_session_started();
  level_manager_->start_level(level_index);
  study_screens_ = level_manager_->study_screens();
  study_index_ = 0;
  _prepare_trial();
}

void ChoiceGame::_start_new_game() {
  total_score_ = 0;
  total_trials_ = 0;
  start_level(0);
}

void ChoiceGame::_go_next_level() {
  level_manager_->next_level();
  start_level(level_manager_->current_level());
}

void ChoiceGame::_prepare_trial() {
  const Trial& trial = level_manager_->get_current_trial();
  ++trial_serial_;
  _layout(static_cast<int>(trial.options.size()));
  keyboard_focus_index_ = 0;
  pending_advance_ = false;
  study_phase_ = !trial.study_text.empty();
  trial_shown_at_ms_.reset();
  trial_focus_lost_ = window_away_;
  blank_timer_ = 0;
  state_ = GameState::Playing;
}

OptionLayout layout_options(int n, const ScreenSettings& screen, int option_columns,
                            int board_height, int option_height_max) {
  const int W = screen.SCREEN_WIDTH, H = screen.SCREEN_HEIGHT;
  const int board_width = std::min(1120, W - 80);
  const int board_x = (W - board_width) / 2;
  OptionLayout layout;
  layout.board = Rect{board_x, 130, board_width, board_height};
  layout.prompt = layout.board.inflate(-56, -56);
  const int columns = std::max(1, option_columns);
  const int rows = std::max(1, (n + columns - 1) / columns);
  const int gap = 24;
  const int button_width = (board_width - gap * (columns - 1)) / columns;
  const int available = H - layout.board.bottom() - 64;
  const int button_height =
      std::max(88, std::min(option_height_max, (available - gap * (rows - 1)) / rows));
  const int top = layout.board.bottom() + 26;
  for (int i = 0; i < n; ++i) {
    const int row = i / columns, column = i % columns;
    layout.options.push_back({board_x + column * (button_width + gap),
                              top + row * (button_height + gap), button_width, button_height});
  }
  return layout;
}

void ChoiceGame::_layout(int n) {
  OptionLayout layout = layout_options(n, settings_.screen, settings_.OPTION_COLUMNS,
                                       settings_.BOARD_HEIGHT, settings_.OPTION_HEIGHT_MAX);
  board_rect_ = layout.board;
  prompt_rect_ = layout.prompt;
  option_rects_ = std::move(layout.options);
}

void ChoiceGame::_handle_choice(int index) {
  if (!options_shown()) return;
  if (index < 0 || index >= static_cast<int>(option_rects_.size())) return;
  const bool correct = level_manager_->check_answer(index);
  ++total_trials_;
  if (correct) {
    ++total_score_;
    session_logger_->increment("correct_actions");
    _set_feedback("correct", settings_.COLORS.SUCCESS);
  } else {
    session_logger_->increment("wrong_actions");
    _set_feedback("wrong", settings_.COLORS.ERROR);
  }
  session_logger_->set_metric("score", total_score_);
  const Trial& trial = level_manager_->get_current_trial();
  const std::string& own_text = correct ? trial.correct_feedback : trial.wrong_feedback;
  if (!own_text.empty()) feedback_text_ = own_text;
  if (trial.feedback_frames > 0) {
    feedback_timer_ = web_ ? std::min(trial.feedback_frames, settings_.FPS) : trial.feedback_frames;
  }

  AnswerFacts facts;
  facts.chosen_index = index;
  facts.correct = correct;
  facts.rt_ms = response_time_ms(trial_shown_at_ms_, input_timestamp_);
  facts.input = input_kind_;
  facts.focus_lost = trial_focus_lost_;
  _on_trial_answered(facts);
  pending_advance_ = true;
  state_ = GameState::Feedback;
}

void ChoiceGame::_set_feedback(const std::string& key, Color color) {
  feedback_text_ = language_manager_->get_text(key);
  feedback_color_ = color;
  feedback_timer_ =
      web_ ? std::min(settings_.FEEDBACK_DURATION, settings_.FPS) : settings_.FEEDBACK_DURATION;
}

void ChoiceGame::_advance_after_feedback() {
  if (!pending_advance_) {
    state_ = GameState::Playing;
    return;
  }
  if (level_manager_->next_trial()) {
    _prepare_trial();
    blank_timer_ =
        web_ ? std::min(settings_.BLANK_DURATION, settings_.FPS) : settings_.BLANK_DURATION;
    return;
  }
  const LevelInfo info = level_manager_->get_level_info();
  summary_lines_ = {fill_text(language_manager_->get_text("level_score_line"),
                              {std::to_string(info.score), std::to_string(info.total_questions)})};
  if (level_manager_->is_last_level()) {
    state_ = GameState::GameComplete;
    _finish_session("completed");
  } else if (settings_.LEVEL_SUMMARY) {
    state_ = GameState::LevelComplete;
  } else {
    _go_next_level();
  }
}

void ChoiceGame::_advance_study() {
  ++study_index_;
}

void ChoiceGame::_ensure_session_started() {
  if (session_active_) return;
  // The session opens even when its directory cannot be made yet; its row then waits in memory.
  // The directory is made sure of on the record queue.
  session_active_ = true;
  try {
    session_logger_->start(language_manager_->get_current_language());
  } catch (const SessionLogError& e) {
    session_log_error_ = e.what();  // a logger that writes on this thread throws instead
  }
}

void ChoiceGame::_finish_session(const std::string& status) {
  if (!session_active_) return;
  // Whatever happens to the file, this session is over: a new game opens a new one. Its row is
  // fixed now and written on the record queue; an unwritten row waits in the writer and is tried
  // again before any later row.
  session_active_ = false;
  try {
    session_logger_->finish(status);
  } catch (const SessionLogError& e) {
    session_log_error_ = e.what();  // a logger that writes on this thread throws instead
  }
  _collect_record_outcomes();  // at once where the queue has no thread of its own
}

void ChoiceGame::_collect_record_outcomes() {
  const std::vector<RecordQueue::Outcome> outcomes = record_queue_->take_outcomes();
  if (outcomes.empty()) return;
  const std::filesystem::path session_file = session_logger_->file_path();
  for (const RecordQueue::Outcome& outcome : outcomes) {
    if (outcome.error) {
      session_log_error_ = outcome.error;
    } else if (outcome.written > 0 && outcome.waiting == 0) {
      session_log_error_.reset();
    }
    const bool session_row =
        outcome.kind == RecordQueue::Outcome::Kind::Row && outcome.path == session_file;
    const bool written_late = outcome.kind == RecordQueue::Outcome::Kind::Retry;
    if (session_row || written_late) _on_session_finished();
  }
}

void ChoiceGame::wait_for_records() {
  record_queue_->drain();
  _collect_record_outcomes();
}

void ChoiceGame::settle_records() {
  record_queue_->stop();
  _collect_record_outcomes();
}

RecordQueue::Account ChoiceGame::record_account() {
  return record_queue_->account();
}

bool ChoiceGame::retry_waiting_records() {
  return session_logger_->writer().retry();
}

void ChoiceGame::on_records_written(std::function<void(const std::filesystem::path&)> written) {
  session_logger_->writer().on_written = std::move(written);
}

void ChoiceGame::reset_start_fields() {
  total_score_ = 0;
  total_trials_ = 0;
  license_scroll_offset_ = 0;
  summary_lines_.clear();
  feedback_text_.clear();
  feedback_timer_ = 0;
  blank_timer_ = 0;
}

void ChoiceGame::open_guide_from_top() {
  license_scroll_offset_ = 0;
  state_ = GameState::License;
}

void ChoiceGame::continue_after_level() {
  if (!level_manager_) return;
  if (level_manager_->is_last_level()) {
    state_ = GameState::GameComplete;
    _finish_session("completed");
    return;
  }
  _go_next_level();
}

void ChoiceGame::return_to_menu(const std::optional<std::string>& finish_status) {
  if (finish_status) _finish_session(*finish_status);
  license_scroll_offset_ = 0;
  feedback_text_.clear();
  feedback_timer_ = 0;
  blank_timer_ = 0;
  summary_lines_.clear();
  state_ = GameState::Menu;
}

void ChoiceGame::abandon_session() {
  if (!session_active_) return;
  session_active_ = false;
  session_logger_->abandon();
  feedback_text_.clear();
  feedback_timer_ = 0;
  blank_timer_ = 0;
  state_ = GameState::Menu;
}

}  // namespace dual_task
