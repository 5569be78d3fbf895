// Every screen of the game, drawn by the real game on the dummy video driver with the pinned
// font: the README's screenshots and the golden images that the tests compare against.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <functional>
#include <string>

#include "study_fixture.h"
#include "test_support.h"

namespace test_support {

// Called once per screen with its name and the window surface holding it.
using ScreenSink = std::function<void(const std::string& name, SDL_Surface* screen)>;

namespace screens_detail {

inline void show(dual_task::Game& game, const ScreenSink& sink, const std::string& name) {
  game.draw();
  sink(name, game.screen());
}

// Moves on until the current trial asks the given rule.
inline void find_rule(dual_task::Game& game, const std::string& rule) {
  for (int guard = 0; guard < 400; ++guard) {
    const auto& t =
        static_cast<const dual_task::SwitchTrial&>(game.level_manager()->get_current_trial());
    if (t.rule == rule) return;
    answer_with_space(game, t.correct_index);
    if (game.state() == dual_task::GameState::LevelComplete) {
      key(SDLK_SPACE);
      frame(game);
    }
  }
}

// A picture of a filled disc on a transparent background.
inline void write_disc(const fs::path& dir, const std::string& name, int size, Color c) {
  fs::create_directories(dir / "assets" / "icons");
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888));
  SDL_FillRect(s.get(), nullptr, 0);
  const double r = size / 2.0 - 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
      if (dx * dx + dy * dy <= r * r) {
        static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
            SDL_MapRGBA(s->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                        static_cast<Uint8>(c.b), 255);
      }
    }
  }
  IMG_SavePNG(s.get(), (dir / "assets" / "icons" / name).c_str());
}

// Study screens and picture trials from a content fixture, for the engine's other games.
inline void study_screens(const fs::path& logs, const ScreenSink& sink) {
  PinnedResources res(PINNED_FONT);
  write_disc(res.path(), "sun.png", 400, {248, 188, 96});
  write_disc(res.path(), "red.png", 300, {215, 95, 95});
  write_disc(res.path(), "blue.png", 300, {90, 130, 210});
  write_disc(res.path(), "green.png", 300, {73, 171, 112});
  StudyContent content;
  content.screens = {
      {"오늘 기억할 그림", "sun.png", {"노란 동그라미를 잘 보세요.", "다음 화면에서 물어봅니다."}}};
  content.trials = {
      dual_task::Trial{
          "방금 본 그림은 무엇이었나요?", {"노랑", "빨강"}, 0, "", "노란 동그라미", {}},
      dual_task::Trial{"빨간 것은 어느 것인가요?",
                       {"a", "b", "c"},
                       1,
                       "red.png",
                       "",
                       {"blue.png", "red.png", "green.png"}}};
  dual_task::EngineOptions options;
  options.log_dir = logs;
  options.make_level_manager = [content] { return std::make_unique<StudyContent>(content); };
  dual_task::Game game(std::move(options));
  drain();
  key(SDLK_SPACE);
  frame(game);
  show(game, sink, "study_screen");
  key(SDLK_SPACE);
  frame(game);
  show(game, sink, "study_line");
  key(SDLK_SPACE);
  frame(game);
  answer_with_space(game, 0);
  show(game, sink, "picture_trial");
}

}  // namespace screens_detail

// Plays through the game at the current logical screen size and hands every screen over.
inline void make_all_screens(const ScreenSink& sink) {
  using namespace screens_detail;
  using dual_task::GameState;
  TempDir logs;
  {
    PinnedResources res(PINNED_FONT);
    auto game = make_game(logs.path(), 2024);
    drain();
    show(*game, sink, "menu");
    key(SDLK_SPACE);
    frame(*game);
    find_rule(*game, "color");
    key(SDLK_RIGHT);
    frame(*game);
    show(*game, sink, "question_color");
    // A right answer, then a wrong one, each shown part-way through its feedback.
    answer_with_space(*game, correct_index(*game));
    game->focus_option(correct_index(*game));
    key(SDLK_SPACE);
    frames(*game, 10);
    show(*game, sink, "feedback_right");
    while (game->state() == GameState::Feedback) frame(*game);
    const int wrong = (correct_index(*game) + 1) % static_cast<int>(game->option_rects().size());
    game->focus_option(wrong);
    key(SDLK_SPACE);
    frames(*game, 10);
    show(*game, sink, "feedback_wrong");
    while (game->state() == GameState::Feedback) frame(*game);
    while (game->state() == GameState::Playing) answer_with_space(*game, correct_index(*game));
    show(*game, sink, "level_summary");
    key(SDLK_SPACE);
    frame(*game);
    // Level 15 on: size questions with two options.
    while (game->level_manager()->current_level() < 14) {
      while (game->state() == GameState::Playing) answer_with_space(*game, correct_index(*game));
      key(SDLK_SPACE);
      frame(*game);
    }
    find_rule(*game, "size");
    show(*game, sink, "question_size");
    find_rule(*game, "shape");
    show(*game, sink, "question_shape");
    while (game->state() != GameState::GameComplete) {
      if (game->state() == GameState::LevelComplete) {
        key(SDLK_SPACE);
        frame(*game);
      }
      answer_with_space(*game, correct_index(*game));
    }
    show(*game, sink, "game_summary");
    key(SDLK_SPACE);
    frame(*game);
    key(SDLK_i);
    frame(*game);
    show(*game, sink, "guide");
    for (int i = 0; i < 6; ++i) wheel(-1);
    frame(*game);
    show(*game, sink, "guide_scrolled");
  }
  study_screens(logs.path(), sink);
}

}  // namespace test_support
