#include "page_bridge/web_dom_overlay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ui_kit/family_texts.h"

namespace dual_task {

// ---- JSON text form -------------------------------------------------------------------------

namespace {

// The code point that starts at s[i], and how many bytes it takes. A stray byte, or a sequence
// cut short by the end of the text, travels as the replacement character.
unsigned decode_utf8(const std::string& s, std::size_t i, std::size_t& len) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]) & 0x3fu; };
  const unsigned char c = static_cast<unsigned char>(s[i]);
  len = 1;
  if (c < 0x80) return c;
  if ((c & 0xe0) == 0xc0 && i + 1 < s.size()) {
    len = 2;
    return ((c & 0x1fu) << 6) | byte(1);
  }
  if ((c & 0xf0) == 0xe0 && i + 2 < s.size()) {
    len = 3;
    return ((c & 0x0fu) << 12) | (byte(1) << 6) | byte(2);
  }
  if ((c & 0xf8) == 0xf0 && i + 3 < s.size()) {
    len = 4;
    return ((c & 0x07u) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
  }
  return 0xfffd;
}

// The two-character escape of a code point, or null when it has none.
const char* short_escape(unsigned cp) {
  switch (cp) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return nullptr;
  }
}

void append_unit(std::string& out, unsigned unit) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04x", unit & 0xffff);
  out += buf;
}

}  // namespace

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (std::size_t i = 0, len = 1; i < s.size(); i += len) {
    unsigned cp = decode_utf8(s, i, len);
    if (const char* escape = short_escape(cp)) {
      out += escape;
    } else if (cp >= 0x20 && cp <= 0x7e) {
      out += static_cast<char>(cp);
    } else if (cp > 0xffff) {
      cp -= 0x10000;
      append_unit(out, 0xd800 + (cp >> 10));
      append_unit(out, 0xdc00 + (cp & 0x3ff));
    } else {
      append_unit(out, cp);
    }
  }
  return out + "\"";
}

std::string json_number(double value) {
  if (!std::isfinite(value)) return "null";
  char buf[32];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  std::string text = buf;
  // Whole-valued fractions keep a fractional part so they read back as fractions.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

namespace {

std::string json_value(const StyleValue& value) {
  if (const auto* i = std::get_if<int>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) return json_number(*d);
  if (const auto* s = std::get_if<std::string>(&value)) return json_string(*s);
  const auto& list = std::get<std::vector<int>>(value);
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + std::to_string(list[i]);
  return out + "]";
}

std::string json_strings(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + json_string(items[i]);
  return out + "]";
}

std::string json_block(const ContentBlock& block) {
  std::string out = "{";
  for (std::size_t i = 0; i < block.size(); ++i) {
    out += (i ? ", " : "") + json_string(block[i].first) + ": " + json_value(block[i].second);
  }
  return out + "}";
}

const char* json_bool(bool b) {
  return b ? "true" : "false";
}

}  // namespace

std::string encode_payload(const Payload& p) {
  std::string out = "{";
  out += "\"menuVisible\": " + std::string(json_bool(p.menuVisible));
  out += ", \"hudVisible\": " + std::string(json_bool(p.hudVisible));
  out += ", \"modalVisible\": " + std::string(json_bool(p.modalVisible));
  out += ", \"blockPointer\": " + std::string(json_bool(p.blockPointer));
  out += ", \"leftLines\": " + json_strings(p.leftLines);
  out += ", \"rightLines\": " + json_strings(p.rightLines);
  out += ", \"centerLine\": " + json_string(p.centerLine);
  out += ", \"contentBlocks\": [";
  for (std::size_t i = 0; i < p.contentBlocks.size(); ++i) {
    out += (i ? ", " : "") + json_block(p.contentBlocks[i]);
  }
  out += "]";
  out += ", \"toastText\": " + json_string(p.toastText);
  const DialogRecord& d = p.dialog;
  out += ", \"modalKicker\": " + json_string(d.modalKicker);
  out += ", \"modalTitle\": " + json_string(d.modalTitle);
  out += ", \"modalBody\": " + json_string(d.modalBody);
  out += ", \"modalLines\": " + json_strings(d.modalLines);
  out += ", \"primaryAction\": " + json_string(d.primaryAction);
  out += ", \"primaryLabel\": " + json_string(d.primaryLabel);
  out += ", \"secondaryAction\": " + json_string(d.secondaryAction);
  out += ", \"secondaryLabel\": " + json_string(d.secondaryLabel);
  return out + "}";
}

// ---- bridge to the page ---------------------------------------------------------------------

// A page that fails in any way is treated as absent for that call; nothing is retried.
WebPage* BrowserOverlayBridge::_bridge() const {
  try {
    return page_ && page_->has_game_ui() ? page_ : nullptr;
  } catch (...) {
    return nullptr;
  }
}

void BrowserOverlayBridge::focus() {
  if (WebPage* page = _bridge()) {
    try {
      page->focus_canvas();
    } catch (...) {
    }
  }
}

std::string BrowserOverlayBridge::consume_action() {
  WebPage* page = _bridge();
  if (!page) return {};
  try {
    return page->consume_action();
  } catch (...) {
    return {};
  }
}

void BrowserOverlayBridge::sync(const Payload& payload) {
  WebPage* page = _bridge();
  if (!page) return;
  std::string text = encode_payload(payload);
  if (_cache && *_cache == text) return;
  _cache = text;
  try {
    page->set_state(text);
  } catch (...) {
  }
}

// ---- dialogs --------------------------------------------------------------------------------

namespace {

// A dialog's words: the game's own where it has them, else the family's.
std::string dialog_text(const ChoiceGame& game, const std::string& key) {
  return game.language_manager() ? game.language_manager()->get_text(key) : family_text(key);
}

}  // namespace

DialogRecord _capture_license(const ChoiceGame& game) {
  return {"GUIDE",
          dialog_text(game, "dialog_guide_title"),
          dialog_text(game, "dialog_guide_body"),
          {},
          "menu",
          dialog_text(game, "dialog_menu_button"),
          "",
          ""};
}

bool _safe_is_last(const ChoiceGame& game) {
  return game.level_manager() ? game.level_manager()->is_last_level() : false;
}

DialogRecord _capture_level_complete(const ChoiceGame& game, const std::vector<std::string>& lines,
                                     std::optional<bool> is_last_level) {
  const bool last = is_last_level ? *is_last_level : _safe_is_last(game);
  if (last) {
    return {"ROUND CLEAR",
            dialog_text(game, "dialog_last_level_title"),
            dialog_text(game, "dialog_last_level_body"),
            lines,
            "next",
            dialog_text(game, "dialog_finish_button"),
            "menu",
            dialog_text(game, "dialog_menu_button")};
  }
  return {"ROUND CLEAR",
          dialog_text(game, "dialog_level_title"),
          dialog_text(game, "dialog_level_body"),
          lines,
          "next",
          dialog_text(game, "dialog_next_button"),
          "menu",
          dialog_text(game, "dialog_menu_button")};
}

DialogRecord _capture_game_complete(const ChoiceGame& game, const std::vector<std::string>& lines) {
  return {"COMPLETE",
          dialog_text(game, "dialog_game_title"),
          dialog_text(game, "dialog_game_body"),
          lines,
          "menu",
          dialog_text(game, "dialog_menu_button"),
          "",
          ""};
}

// ---- payload --------------------------------------------------------------------------------

Payload _build_payload(const ChoiceGame& game, const CaptureRecord& capture) {
  const GameState state = game.state();
  const bool active = state == GameState::Playing || state == GameState::Feedback;
  std::optional<DialogRecord> dialog = capture.modal;
  if (!dialog) {
    if (state == GameState::License) dialog = _capture_license(game);
    if (state == GameState::GameComplete) dialog = _capture_game_complete(game, {});
    if (state == GameState::LevelComplete) dialog = _capture_level_complete(game, {}, std::nullopt);
  }
  Payload p;
  p.menuVisible = state == GameState::Menu;
  p.hudVisible = active;
  p.modalVisible = dialog.has_value();
  p.blockPointer = state == GameState::Menu || dialog.has_value();
  if (capture.hud) {
    p.leftLines = capture.hud->left_lines;
    p.rightLines = capture.hud->right_lines;
    p.centerLine = capture.hud->center_line;
  }
  if (active) {
    p.contentBlocks = game.web_content_blocks();
    p.toastText = capture.toast;
  }
  if (dialog) p.dialog = *dialog;
  return p;
}

// ---- actions --------------------------------------------------------------------------------

namespace {

void _reset_start_fields(ChoiceGame& game) {
  game.reset_start_fields();
}

void _advance_level(ChoiceGame& game) {
  game.continue_after_level();
}

// A finished game's session was written when its summary was shown.
void _go_menu(ChoiceGame& game) {
  const bool finished = game.state() == GameState::GameComplete;
  game.return_to_menu(finished ? std::nullopt : std::optional<std::string>("stopped"));
}

}  // namespace

void _handle_action(ChoiceGame& game, const std::string& action, BrowserOverlayBridge& bridge) {
  if (action.empty()) return;
  const GameState state = game.state();
  if (action == "start" && state == GameState::Menu) {
    _reset_start_fields(game);
    game.start_level(0);
  } else if (action == "guide" && state == GameState::Menu) {
    // The page's own button for what the I key does on the start screen.
    game.open_guide_from_top();
  } else if (action == "next" && state == GameState::LevelComplete) {
    _advance_level(game);
  } else if (action == "menu" &&
             (state == GameState::LevelComplete || state == GameState::GameComplete ||
              state == GameState::License)) {
    _go_menu(game);
  } else {
    // "restart" is honoured only in a game-over state, which this engine never enters; every
    // other action, or one in the wrong state, is dropped.
    return;
  }
  bridge.focus();
}

// ---- overlay --------------------------------------------------------------------------------

WebOverlay::WebOverlay(ChoiceGame& game, WebPage* page) : bridge(page), game_(game) {}

void WebOverlay::draw_top_bar(const std::vector<std::string>& left_lines,
                              const std::string& center_line,
                              const std::vector<std::string>& right_lines) {
  _nivra_overlay_capture.hud = HudRecord{left_lines, center_line, right_lines};
}

void WebOverlay::draw_feedback(const std::string& text, Color) {
  _nivra_overlay_capture.toast = text;
}

void WebOverlay::draw_level_complete(const std::vector<std::string>& summary_lines,
                                     bool is_last_level) {
  _nivra_overlay_capture.modal = _capture_level_complete(game_, summary_lines, is_last_level);
}

void WebOverlay::draw_game_complete(const std::vector<std::string>& summary_lines) {
  _nivra_overlay_capture.modal = _capture_game_complete(game_, summary_lines);
}

void WebOverlay::draw_license(int) {
  _nivra_overlay_capture.modal = _capture_license(game_);
}

void WebOverlay::update(ChoiceGame& game) {
  _handle_action(game, bridge.consume_action(), bridge);
  own_update(game);
}

void WebOverlay::draw(ChoiceGame& game) {
  _nivra_overlay_capture = CaptureRecord();
  // The page gets the frame's texts every frame (it may have appeared only now); the canvas is
  // painted again only when its picture changes. The engine's drawing starts from no blocks.
  own_draw(game, picture_changed(game));
  bridge.sync(_build_payload(game, _nivra_overlay_capture));
}

ChoiceGame& apply_web_dom_overlay(ChoiceGame& game, const std::string& bundle) {
  (void)bundle;  // no game-info capture is registered for this game's bundle
  if (!game.web()) return game;
  game.set_overlay(std::make_unique<WebOverlay>(game, game.page()));
  return game;
}

std::string stopped_row_preview(const SessionLogger& logger) {
  const std::string row = logger.row_for("stopped");
  return row.empty() ? std::string() : SessionLogger::HEADER + row;
}

WebOverlay* overlay_of(ChoiceGame& game) {
  return dynamic_cast<WebOverlay*>(game.overlay());
}

}  // namespace dual_task
