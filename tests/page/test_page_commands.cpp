// The page's calls into the program, natively: what each does to a game on the dummy video
// driver, and the one list of their names that the browser build exports.
#include <nlohmann/json.hpp>

#include <climits>
#include <regex>
#include <set>

#include "fake_page.h"
#include "page_bridge/page_commands.h"
#include "test_support.h"
#include "page_bridge/web_dom_overlay.h"
#include "dual_task/web_game.h"

using namespace dual_task;
using namespace test_support;
using json = nlohmann::json;
namespace calls = dual_task::page_calls;

namespace {

class PageCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_screen_size(1440, 900);
    run.game = make_game(dir.path(), 11, /*web=*/true, &page);
    apply_web_dom_overlay(*run.game, "velmora_40");
    run.resume = [this] { ++resumed; };
    drain();
  }
  void TearDown() override { set_screen_size(1440, 900); }
  Game& game() { return static_cast<Game&>(*run.game); }
  void start() {
    frame(game());
    page.actions.push_back("start");
    frame(game());
    ASSERT_EQ(game().state(), GameState::Playing);
  }
  // The one event the last call queued.
  SDL_Event queued() {
    SDL_Event events[2];
    const int n = SDL_PeepEvents(events, 2, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_EQ(n, 1);
    return events[0];
  }
  TempDir dir;
  FakePage page;
  calls::PageRun run;
  int resumed = 0;
};

}  // namespace

TEST_F(PageCallsTest, WithoutAGameNothingHappensAndAnAwakeLoopIsNotResumed) {
  run.game.reset();
  drain();  // what closing the window queued
  calls::press(run, 10, 10, false, 0);
  calls::press(run, 10, 10, true, 0);
  calls::redraw(run);
  calls::focus_option(run, 1);
  calls::session_taken(run);
  EXPECT_FALSE(calls::page_closing(run));
  EXPECT_EQ(calls::stopped_row_preview(run), "");
  calls::wake(run);
  EXPECT_EQ(SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT), SDL_FALSE);
  EXPECT_EQ(resumed, 0);
  // A sleeping loop is resumed once, however often it is woken.
  run.sleeping = true;
  calls::wake(run);
  calls::wake(run);
  EXPECT_FALSE(run.sleeping);
  EXPECT_EQ(resumed, 1);
}

// A press on the page's option button answers as a press on the canvas does, by either kind of
// pointer, and wakes the sleeping loop.
TEST_F(PageCallsTest, PressAnswersTheOptionUnderIt) {
  for (const bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "touch" : "mouse");
    start();
    const int option = correct_index(game());
    const Rect r = game().option_rects()[static_cast<std::size_t>(option)];
    run.sleeping = true;
    const int before = resumed;
    calls::press(run, r.centerx(), r.centery(), touch, 0);
    EXPECT_EQ(resumed, before + 1);
    EXPECT_FALSE(run.sleeping);
    frame(game());
    ASSERT_EQ(game().state(), GameState::Feedback);
    EXPECT_EQ(game().total_score(), 1);
    const auto rows = read_records(game(), dir.path() / TRIALS_FILE_NAME);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back()[14], rows.back()[13]) << "the chosen option is the correct one";
    EXPECT_EQ(rows.back()[17], touch ? "touch" : "mouse");
    // Back to the start screen and a fresh record for the other kind.
    while (game().state() == GameState::Feedback) tick(game());
    key(SDLK_ESCAPE);
    frame(game());
    ASSERT_EQ(game().state(), GameState::Menu);
  }
}

// The press carries the moment it began, never one before the clock's start; a finger's place is
// a fraction of the screen, a mouse button's is in its pixels.
TEST_F(PageCallsTest, PressIsStampedWhenItBegan) {
  struct Case {
    bool touch;
    int age_ms;
  };
  for (const Case c : {Case{false, 0}, Case{true, 0}, Case{false, 250}, Case{true, 250},
                       Case{false, -40}, Case{true, INT_MAX}}) {
    SCOPED_TRACE(std::to_string(c.touch) + " " + std::to_string(c.age_ms));
    const Uint32 age = c.age_ms > 0 ? static_cast<Uint32>(c.age_ms) : 0;
    const Uint32 before = SDL_GetTicks();
    calls::press(run, 360, 450, c.touch, c.age_ms);
    const Uint32 after = SDL_GetTicks();
    const SDL_Event e = queued();
    EXPECT_GE(e.common.timestamp, before - std::min(age, before));
    EXPECT_LE(e.common.timestamp, after - std::min(age, after));
    if (c.touch) {
      EXPECT_EQ(e.type, SDL_FINGERDOWN);
      EXPECT_FLOAT_EQ(e.tfinger.x, 0.25f);
      EXPECT_FLOAT_EQ(e.tfinger.y, 0.5f);
      EXPECT_FLOAT_EQ(e.tfinger.pressure, 1.0f);
    } else {
      EXPECT_EQ(e.type, SDL_MOUSEBUTTONDOWN);
      EXPECT_EQ(e.button.button, SDL_BUTTON_LEFT);
      EXPECT_EQ(e.button.state, SDL_PRESSED);
      EXPECT_EQ(e.button.x, 360);
      EXPECT_EQ(e.button.y, 450);
    }
  }
}

TEST_F(PageCallsTest, RedrawAsksForThePictureAsAnExposedWindowDoes) {
  run.sleeping = true;
  calls::redraw(run);
  EXPECT_EQ(resumed, 1);
  const SDL_Event e = queued();
  EXPECT_EQ(e.type, SDL_WINDOWEVENT);
  EXPECT_EQ(e.window.event, SDL_WINDOWEVENT_EXPOSED);
  EXPECT_EQ(e.window.windowID, SDL_GetWindowID(game().window()));
}

TEST_F(PageCallsTest, FocusOptionMovesTheGamesFocusToAShownOption) {
  start();
  const int last = static_cast<int>(game().option_rects().size()) - 1;
  struct Case {
    int index, focus;
  };
  for (const Case c : {Case{last, last}, Case{1, 1}, Case{-1, 1}, Case{last + 1, 1}, Case{0, 0}}) {
    run.sleeping = true;
    const int before = resumed;
    calls::focus_option(run, c.index);
    EXPECT_EQ(game().keyboard_focus_index(), c.focus) << c.index;
    EXPECT_EQ(resumed, before + 1) << c.index;
  }
}

// The focus rule runs on the boxes where the page shows the buttons, which may be a column
// while the game's own options lie in a grid.
TEST(PageCalls, OptionTowardsFollowsThePagesBoxes) {
  const std::vector<Rect> grid{
      {0, 0, 100, 50}, {120, 0, 100, 50}, {0, 70, 100, 50}, {120, 70, 100, 50}};
  const std::vector<Rect> column{
      {0, 0, 300, 40}, {0, 50, 300, 40}, {0, 100, 300, 40}, {0, 150, 300, 40}};
  enum { LEFT, RIGHT, UP, DOWN };
  struct Case {
    const std::vector<Rect>* boxes;
    int from, key, to;
  };
  const std::vector<Rect> none;
  for (const Case& c : {Case{&grid, 0, RIGHT, 1}, Case{&grid, 1, LEFT, 0}, Case{&grid, 0, DOWN, 2},
                        Case{&grid, 3, UP, 1}, Case{&grid, 0, LEFT, 0}, Case{&grid, 3, DOWN, 3},
                        Case{&column, 0, DOWN, 1}, Case{&column, 2, UP, 1},
                        Case{&column, 1, RIGHT, 1}, Case{&column, 3, DOWN, 3}, Case{&grid, 2, 4, 2},
                        Case{&grid, 2, -1, 2}, Case{&none, 2, DOWN, 2}}) {
    EXPECT_EQ(calls::option_towards(*c.boxes, c.from, c.key), c.to)
        << c.boxes->size() << " boxes, from " << c.from << " key " << c.key;
  }
}

// The sizes the page lays out by come from the program, for whichever screen it has, and the
// option block's style matches what the board hands over.
TEST_F(PageCallsTest, PageSettingsGiveTheScreenTheSizesAndTheRecordFiles) {
  struct Case {
    int width, height, hud, font;
  };
  for (const Case c : {Case{1440, 900, 34, 49}, Case{1100, 830, 31, 45}}) {
    set_screen_size(c.width, c.height);
    const json s = json::parse(calls::settings_json(page_settings()));
    EXPECT_EQ(s["screenWidth"], c.width);
    EXPECT_EQ(s["screenHeight"], c.height);
    EXPECT_EQ(s["hudPx"], c.hud);
    EXPECT_EQ(s["fontPx"], c.font);
    EXPECT_EQ(s["optionPaddingX"], 14);
    EXPECT_EQ(s["optionLineHeight"], 1.15);
    EXPECT_EQ(s["sessionsFile"], "velmora_40_dual_task_switching_sessions.csv");
    EXPECT_EQ(s["trialsFile"], "velmora_40_dual_task_switching_trials.csv");
  }
  set_screen_size(1440, 900);
  const json s = json::parse(calls::settings_json(page_settings()));
  std::string guide;
  for (const auto& line : s["guideLines"]) guide += line.get<std::string>() + "\n";
  EXPECT_EQ(guide, LICENSE_TEXT.back() == '\n' ? LICENSE_TEXT : LICENSE_TEXT + "\n");

  start();
  const json blocks = json::parse(page.states.back())["contentBlocks"];
  ASSERT_EQ(blocks.size(), game().option_rects().size() + 1);
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i]["paddingX"], s["optionPaddingX"]);
    EXPECT_EQ(blocks[i]["lineHeight"], s["optionLineHeight"]);
    EXPECT_EQ(blocks[i]["fontSize"], s["fontPx"]);
  }
  // The question's block is not an option's.
  EXPECT_NE(blocks[0]["paddingX"], s["optionPaddingX"]);
}

TEST_F(PageCallsTest, StoppedRowPreviewIsTheOpenSessionsRowAndLeavesItOpen) {
  frame(game());
  EXPECT_EQ(calls::stopped_row_preview(run), "");
  page.actions.push_back("start");
  frame(game());
  const std::string preview = calls::stopped_row_preview(run);
  EXPECT_EQ(preview, stopped_row_preview(*game().session_logger()));
  EXPECT_EQ(preview.rfind(SessionLogger::HEADER, 0), 0u) << preview;
  EXPECT_NE(preview.find(",stopped,"), std::string::npos) << preview;
  EXPECT_TRUE(game().session_active());
  game().wait_for_records();
  EXPECT_FALSE(fs::exists(dir.path() / SESSIONS_FILE_NAME));
}

// The page going away ends the open session: with its row when this page closes, without one
// when another page has stored it. Once ended, neither call does anything more.
TEST_F(PageCallsTest, SessionEndsOnceWhenThePageClosesOrAnotherTookIt) {
  struct Case {
    const char* name;
    bool closing;
    std::size_t rows;
  };
  for (const Case c : {Case{"closing", true, 2}, Case{"taken", false, 0}}) {
    SCOPED_TRACE(c.name);
    TempDir own;
    run.game = make_game(own.path(), 11, /*web=*/true, &page);
    apply_web_dom_overlay(game(), "velmora_40");
    start();
    answer_with_space(game(), correct_index(game()));
    for (int call = 0; call < 2; ++call) {
      if (c.closing) {
        EXPECT_EQ(calls::page_closing(run), call == 0) << call;
      } else {
        calls::session_taken(run);
      }
    }
    EXPECT_FALSE(game().session_active());
    EXPECT_FALSE(calls::page_closing(run));
    const fs::path file = own.path() / SESSIONS_FILE_NAME;
    game().wait_for_records();
    const std::vector<std::vector<std::string>> rows =
        fs::exists(file) ? read_csv(file) : std::vector<std::vector<std::string>>{};
    ASSERT_EQ(rows.size(), c.rows);
    if (c.closing) {
      EXPECT_EQ(rows[1][1], "stopped");
      EXPECT_EQ(rows[1][7], "1");
    }
  }
}

// ---- the one list of the program's calls ------------------------------------------------------

namespace {

std::string camel_to_snake(const std::string& key) {
  std::string out;
  for (char ch : key) {
    if (ch >= 'A' && ch <= 'Z') {
      out += '_';
      out += static_cast<char>(ch - 'A' + 'a');
    } else {
      out += ch;
    }
  }
  return out;
}

std::set<std::string> names_in(const std::string& text, const std::regex& pattern) {
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

}  // namespace

// program_calls.js is what the build exports (web_build.cmake reads its entry lines) and what
// the page imports; the scripts the build puts in front of the program cannot import it, and
// the entry defines the calls, so both are held to it here.
TEST(ProgramCalls, OneListNamesEveryCallTheScriptsUseAndTheEntryDefines) {
  const fs::path web = fs::path(PAGE_SOURCE_DIR);
  std::istringstream list(read_file(web / "program_calls.js"));
  const std::regex entry(R"re(^  ([a-z][A-Za-z]*): "(_dual_task_[a-z_]+)",$)re");
  std::set<std::string> listed;
  std::vector<std::string> lines;
  for (std::string line; std::getline(list, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "export const PROGRAM_CALLS = Object.freeze({");
  EXPECT_EQ(lines.back(), "});");
  for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, entry))
        << "not an entry the build reads: " << lines[i];
    EXPECT_EQ(m[2].str(), "_dual_task_" + camel_to_snake(m[1].str()));
    EXPECT_TRUE(listed.insert(m[2].str()).second) << "named twice: " << m[2];
  }
  for (const char* key :
       {"wake", "press", "redraw", "focusOption", "optionTowards", "pageSettings", "progressReport",
        "stoppedRowPreview", "sessionTaken", "pageClosing", "picture"}) {
    EXPECT_EQ(listed.count("_dual_task_" + camel_to_snake(key)), 1u) << key;
  }

  const std::regex used(R"(\b(_dual_task_[a-z_]+)\b)");
  const std::string entry_source = read_file(fs::path(PAGE_BRIDGE_DIR) / "web_entry.cpp");
  // Every script of the page and the program's --pre-js files, whichever module a call moves to.
  for (const fs::directory_entry& script : fs::directory_iterator(web)) {
    const fs::path& file = script.path();
    if (file.extension() != ".js" || file.filename() == "program_calls.js") continue;
    for (const std::string& name : names_in(read_file(file), used)) {
      EXPECT_EQ(listed.count(name), 1u) << name << " in " << file.filename() << " is not listed";
    }
  }
  for (const std::string& name : names_in(entry_source, used)) {
    EXPECT_EQ(listed.count(name), 1u) << name << " in web_entry.cpp is not listed";
  }

  const std::set<std::string> defined =
      names_in(entry_source, std::regex(R"(extern "C" EMSCRIPTEN_KEEPALIVE [a-z*]+ (\w+)\()"));
  std::set<std::string> expected;
  for (const std::string& name : listed) expected.insert(name.substr(1));
  EXPECT_EQ(defined, expected);
}
