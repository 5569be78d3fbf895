// What the hosting page can ask of the program in the browser build, without the browser: the
// browser entry's exported calls are one-line trampolines into these, so that they run natively
// in the tests too.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "keyboard_nav.h"
#include "engine/choice_engine.h"

namespace dual_task::page_calls {

// What the page lays out by that comes from the game: its logical screen with the font sizes,
// its record files' names by the page's keys ("sessionsFile", ...), its guide text, and the
// words the page shows (message key and text, page_texts), and whether ← and → answer the
// leftmost and the rightmost option (GameSettings::ARROWS_ANSWER_BY_SIDE) rather than move the
// focus among the options.
struct PageSettings {
  ScreenSettings screen;
  std::vector<std::pair<std::string, std::string>> record_files;
  std::string guide_text;
  std::vector<std::pair<std::string, std::string>> texts;
  bool arrows_answer_by_side = false;
  // The words of the start screen's button to the family's other page.
  std::string page_link;
};

// The page's words as the game gives them: every key of page_text_keys() through `language`,
// so that the game's own text wins over the family's.
std::vector<std::pair<std::string, std::string>> page_texts(const LanguageManager& language);

// What the browser entry takes from the game it runs; the game's own entry gives it.
struct WebGame {
  std::string bundle;        // the bundle id the overlay is installed with
  std::string session_name;  // the game key, which names the record files the page stores
  std::function<std::unique_ptr<ChoiceGame>()> make;  // the game, before its overlay
  std::function<void(ChoiceGame&)> finish;            // the end of a run, however it came
  std::function<PageSettings()> page_settings;
  std::function<std::string()> progress_report;  // the report page from the stored files
};

// The browser run as the page's calls find it.
struct PageRun {
  std::unique_ptr<ChoiceGame> game;  // none before the first frame and after the last
  // The frame loop is paused: nothing on the page can change until the page wakes it.
  bool sleeping = false;
  std::function<void()> resume;  // restarts the paused frame loop
};

// Anything on the page that can change what the game shows (a key, a press, an action, the page
// hidden or shown) wakes the frame loop; without one it sleeps.
void wake(PageRun& run);

// A press on one of the page's option buttons, at the option's place on the game's screen: it
// reaches the game as the press on the canvas would, a finger (`touch`) or a mouse button, and
// takes the game's one way from a press to a choice. The page hands it over when the press ends
// (a press that turns into scrolling answers nothing); `age_ms` says how long ago it began, and
// the event carries that moment, as the canvas's own press event would.
void press(PageRun& run, int x, int y, bool touch, int age_ms);

// The page shows the canvas again after leaving it undisplayed, when the program painted nothing
// on it: the picture is asked for again, as when a window is exposed.
void redraw(PageRun& run);

// The page's option button at `index` took the keyboard focus.
void focus_option(PageRun& run, int index);

// An arrow key among the page's option buttons: the option the focus moves to from `from`, by
// the same rule as the game's own keyboard focus, run on the buttons where the page shows them
// (`boxes`, in the page's pixels; `key`: 0 left, 1 right, 2 up, 3 down). `from` when there is
// nowhere to go.
int option_towards(const std::vector<Rect>& boxes, int from, int key);

// What the page takes from the program rather than copying, as one JSON text: the logical screen
// that content block rectangles are given in, the sizes the page lays out by (the heads-up
// lines' and the board's text size, an option block's padding and line height, all in logical
// pixels), the record files' names, the guide's lines, the page's words (`texts`, an object
// by message key), how the arrows answer ("arrowsAnswerBySide") and the words of the button to
// the family's other page ("pageLink").
std::string settings_json(const PageSettings& settings);

// A picture of the game (a name its content blocks carry as "image") drawn for the page in a
// square of `size` pixels at most: width, height and the pixels row by row as R, G, B, A bytes.
// Empty (0 by 0) when there is no such picture or it cannot be drawn at that size.
struct PicturePixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};
PicturePixels picture_pixels(const std::string& name, int size);

// The session file's header line and the row the open session would be written with if it were
// stopped now; empty without an open session.
std::string stopped_row_preview(const PageRun& run);

// While this page was hidden another page stored the row it left for its open session: that
// session has ended with that row, so it is closed here without a second one.
void session_taken(PageRun& run);

// Leaving the page ends the open session as stopped. True when that wrote its row.
bool page_closing(PageRun& run);

}  // namespace dual_task::page_calls
