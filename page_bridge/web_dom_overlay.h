// The browser build's bridge to its hosting page: the renderer's texts are captured instead of
// drawn, the page receives them as a JSON state whenever it changes, and the page's button
// presses come back as actions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/choice_engine.h"

namespace dual_task {

struct HudRecord {
  std::vector<std::string> left_lines;
  std::string center_line;
  std::vector<std::string> right_lines;
};

struct DialogRecord {
  std::string modalKicker, modalTitle, modalBody;
  std::vector<std::string> modalLines;
  std::string primaryAction, primaryLabel, secondaryAction, secondaryLabel;
};

struct CaptureRecord {
  std::optional<HudRecord> hud;
  std::string toast;
  std::optional<DialogRecord> modal;
};

struct Payload {
  bool menuVisible = false;
  bool hudVisible = false;
  bool modalVisible = false;
  bool blockPointer = false;
  std::vector<std::string> leftLines, rightLines;
  std::string centerLine;
  std::vector<ContentBlock> contentBlocks;
  std::string toastText;
  DialogRecord dialog;  // the ten dialog keys; all empty without a dialog
};

// One line of pure-ASCII JSON, keys in their fixed order.
std::string encode_payload(const Payload& payload);
std::string json_string(const std::string& utf8);
std::string json_number(double value);

class BrowserOverlayBridge {
 public:
  explicit BrowserOverlayBridge(WebPage* page) : page_(page) {}
  // The page object when the page has installed it, else nothing.
  WebPage* _bridge() const;
  void focus();
  std::string consume_action();
  void sync(const Payload& payload);

 private:
  WebPage* page_;
  std::optional<std::string> _cache;
};

// The dialogs' words come from the game's LanguageManager (family_texts.h unless the game says
// otherwise).
DialogRecord _capture_license(const ChoiceGame& game);
DialogRecord _capture_level_complete(const ChoiceGame& game, const std::vector<std::string>& lines,
                                     std::optional<bool> is_last_level);
DialogRecord _capture_game_complete(const ChoiceGame& game, const std::vector<std::string>& lines);
bool _safe_is_last(const ChoiceGame& game);
Payload _build_payload(const ChoiceGame& game, const CaptureRecord& capture);
void _handle_action(ChoiceGame& game, const std::string& action, BrowserOverlayBridge& bridge);

// The overlay installed on a game: the capturing screen operations, the frame's capture record
// and the bridge. The game owns it.
class WebOverlay : public ScreenOps, public EngineOverlay {
 public:
  WebOverlay(ChoiceGame& game, WebPage* page);
  CaptureRecord _nivra_overlay_capture;
  BrowserOverlayBridge bridge;

  void draw_menu() override {}
  void draw_top_bar(const std::vector<std::string>& left_lines, const std::string& center_line,
                    const std::vector<std::string>& right_lines) override;
  void draw_feedback(const std::string& text, Color color) override;
  void draw_level_complete(const std::vector<std::string>& summary_lines,
                           bool is_last_level) override;
  void draw_game_complete(const std::vector<std::string>& summary_lines) override;
  void draw_license(int scroll_offset) override;

  // Before the engine's update, one action from the page.
  void update(ChoiceGame& game) override;
  // The engine's drawing with the texts captured, then the payload handed to the page.
  void draw(ChoiceGame& game) override;
  ScreenOps& screen_ops() override { return *this; }

 private:
  ChoiceGame& game_;
};

// Installs the overlay in web mode; on the desktop the game is given back unchanged.
ChoiceGame& apply_web_dom_overlay(ChoiceGame& game, const std::string& bundle);
// The overlay installed on a game, if any.
WebOverlay* overlay_of(ChoiceGame& game);

// The header line and the row `logger`'s open session would be written with if it were stopped
// now, without closing the session or touching any file; empty without an open session. A page
// hidden into the back-forward cache leaves this row behind in case it is never shown again.
std::string stopped_row_preview(const SessionLogger& logger);

}  // namespace dual_task
