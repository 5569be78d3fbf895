// The browser bridge, natively: payloads handed to a fake page, actions taken from it, and the
// pointer mapping through its canvas metrics.
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "fake_page.h"
#include "test_support.h"
#include "page_bridge/web_dom_overlay.h"

using namespace dual_task;
using namespace test_support;
using json = nlohmann::json;

namespace {

// The exact text the page receives on the start screen. One test compares it byte for byte, so key
// order and the space after each colon and comma count there; another compares it parsed, where
// they do not.
const std::string MENU_PAYLOAD =
    "{\"menuVisible\": true, \"hudVisible\": false, \"modalVisible\": false, \"blockPointer\": "
    "true, \"leftLines\": [], \"rightLines\": [], \"centerLine\": \"\", \"contentBlocks\": [], "
    "\"toastText\": \"\", \"modalKicker\": \"\", \"modalTitle\": \"\", \"modalBody\": \"\", "
    "\"modalLines\": [], \"primaryAction\": \"\", \"primaryLabel\": \"\", \"secondaryAction\": "
    "\"\", \"secondaryLabel\": \"\"}";

// Just the length of this list, 17, is compared with the parsed payload. The byte comparison with
// MENU_PAYLOAD fixes spelling and order, so a new payload key has to be added in both places.
const std::vector<std::string> KEYS{
    "menuVisible",     "hudVisible",    "modalVisible",  "blockPointer",  "leftLines",
    "rightLines",      "centerLine",    "contentBlocks", "toastText",     "modalKicker",
    "modalTitle",      "modalBody",     "modalLines",    "primaryAction", "primaryLabel",
    "secondaryAction", "secondaryLabel"};

// Drives a web-mode game one frame at a time: a test queues an action or key, runs a frame, then
// reads what the fake page was handed. The screen is 1440 by 900, which the pixel values expected
// below depend on.
class WebTest : public ::testing::Test {
 protected:
  // The screen size is set before the game is made, so its layout starts from these dimensions.
  // The final drain empties the SDL event queue, so that start-up events do not reach the first
  // frame of a test.
  void SetUp() override {
    set_screen_size(1440, 900);
    game = make_game(dir.path(), 11, /*web=*/true, &page);
    apply_web_dom_overlay(*game, "velmora_40");
    drain();
  }
  // The newest payload, parsed. At least one must have been handed over, since back() on an empty
  // vector is undefined; tests therefore run a frame first.
  json last() const { return json::parse(page.states.back()); }
  // Runs frames until the page has received a new state, at most `limit` frames.
  void act(const std::string& action) {
    // Exactly one frame is run, and a frame takes one action off the queue, so the effect has to
    // show straight after this call. An action the current state does not accept is used up as
    // well.
    page.actions.push_back(action);
    frame(*game);
  }
  // Does nothing unless an answer is being shown. Afterwards the game may be at the next question
  // or at a summary, so callers look at the state again.
  void run_out_feedback() {
    while (game->state() == GameState::Feedback) frame(*game);
  }
  // Answers by keyboard: the focus is put on the option, Space is queued, and one frame turns it
  // into the answer. A question must be open. On return the feedback is over, so answers can
  // follow one another directly.
  void answer(int option) {
    game->focus_option(option);
    key(SDLK_SPACE);
    frame(*game);
    run_out_feedback();
  }
  // The correct index is looked up anew for each question. The loop ends when the state after an
  // answer is no longer Playing, which is how a level summary stops it.
  void play_level() {
    while (game->state() == GameState::Playing) answer(correct_index(*game));
  }
  TempDir dir;
  FakePage page;
  // Declared last, so it is destroyed first, while the page and the directory it was given still
  // exist.
  std::unique_ptr<Game> game;
};

}  // namespace

TEST_F(WebTest, FirstFrameHandsOverTheMenuAndASteadyScreenNothingMore) {
  frame(*game);
  ASSERT_EQ(page.states.size(), 1u);
  // Compared as text, not as parsed JSON, because parsing would hide a change in key order or
  // spacing.
  EXPECT_EQ(page.states[0], MENU_PAYLOAD);
  json j = json::parse(page.states[0]);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // nlohmann sorts keys; the byte comparison above fixes their order.
  EXPECT_EQ(j.size(), KEYS.size());
  // A payload is handed over when its text changes, not once per frame, so thirty idle frames add
  // nothing.
  frames(*game, 30);
  EXPECT_EQ(page.states.size(), 1u);
  EXPECT_TRUE(game->web_content_blocks().empty());
}

TEST_F(WebTest, StartActionShowsTheTrialAsHudAndContentBlocks) {
  frame(*game);
  act("start");
  // An accepted action gives the focus back once; dropped ones do not, as the tests of refused
  // actions check.
  EXPECT_EQ(page.focus_calls, 1);
  EXPECT_EQ(game->state(), GameState::Playing);
  // One payload for the start screen and one for the question.
  ASSERT_EQ(page.states.size(), 2u);
  const std::string& text = page.states.back();
  for (unsigned char c : text) ASSERT_LT(c, 0x80) << "payload must be pure ASCII";
  EXPECT_NE(text.find("\\ub2e8\\uacc4 1"), std::string::npos);  // "단계 1"
  json j = json::parse(text);
  EXPECT_EQ(j["menuVisible"], false);
  EXPECT_EQ(j["hudVisible"], true);
  EXPECT_EQ(j["modalVisible"], false);
  EXPECT_EQ(j["blockPointer"], false);
  EXPECT_EQ(j["leftLines"], json({"단계 1", "문항 1 / 6"}));
  EXPECT_EQ(j["centerLine"], "무엇을 묻는지 잘 보고 고르세요.");
  EXPECT_EQ(j["rightLines"], json({"점수 0"}));
  EXPECT_EQ(j["toastText"], "");
  const Trial& trial = game->level_manager()->get_current_trial();
  const json& blocks = j["contentBlocks"];
  // Block 0 is the prompt, and option i is block i + 1.
  ASSERT_EQ(blocks.size(), trial.options.size() + 1);
  // The prompt block, byte for byte, with its line break escaped.
  const std::string prompt_block =
      "{\"x\": 188, \"y\": 158, \"w\": 1064, \"h\": 224, \"text\": " + json_string(trial.prompt) +
      ", \"fontSize\": 49, \"fontWeight\": 800, \"color\": \"#342e3a\", \"paddingX\": 16, "
      "\"paddingY\": 10, \"lineHeight\": 1.25}";
  // Searched for in the raw text so that key order and number formatting are covered too. Only the
  // prompt varies with the trial; the box, font size and colour are fixed for this screen size.
  EXPECT_NE(text.find(prompt_block), std::string::npos) << text;
  // Makes sure this trial's prompt really has a line break, without which the search above would
  // not exercise the escaping.
  EXPECT_NE(json_string(trial.prompt).find("\\n"), std::string::npos);
  for (std::size_t i = 0; i < trial.options.size(); ++i) {
    const json& b = blocks[i + 1];
    const Rect& r = game->option_rects()[i];
    EXPECT_EQ(b["x"], r.x);
    EXPECT_EQ(b["y"], r.y);
    EXPECT_EQ(b["w"], r.w);
    EXPECT_EQ(b["h"], r.h);
    EXPECT_EQ(b["text"], trial.options[i]);
    EXPECT_EQ(b["paddingX"], 14);
    EXPECT_EQ(b["paddingY"], 8);
    EXPECT_EQ(b["lineHeight"], 1.15);
  }
  // The parsed comparison would also accept 1.150. This one pins the short form, and the closing
  // brace pins lineHeight as the block's last key.
  EXPECT_NE(text.find("\"lineHeight\": 1.15}"), std::string::npos);

  // Moving the focus changes nothing the page sees.
  key(SDLK_RIGHT);
  // The focus is not part of the payload, so two moves leave the text as it was and nothing is
  // handed over.
  key(SDLK_DOWN);
  frames(*game, 5);
  EXPECT_EQ(page.states.size(), 2u);
}

TEST_F(WebTest, AnswerHandsOverOneToastForSixtyFrames) {
  frame(*game);
  act("start");
  const std::size_t before = page.states.size();
  game->focus_option(correct_index(*game));
  key(SDLK_SPACE);
  frame(*game);  // frame N
  ASSERT_EQ(page.states.size(), before + 1);
  EXPECT_EQ(last()["toastText"], "맞았습니다.");
  EXPECT_EQ(last()["rightLines"], json({"점수 1"}));
  // Frame N both shows the toast and counts, taking the timer from 60 to 59. The 58 frames below
  // bring it to 1, and one more ends the feedback: 60 frames in total.
  EXPECT_EQ(game->feedback_timer(), 59);
  for (int i = 1; i <= 58; ++i) {
    frame(*game);
    ASSERT_EQ(game->state(), GameState::Feedback) << i;
  }
  // The toast stays up without being sent again, since the payload text is the same throughout the
  // feedback.
  EXPECT_EQ(page.states.size(), before + 1);
  frame(*game);  // N + 59 advances
  EXPECT_EQ(game->state(), GameState::Playing);
  // Clearing the toast and showing question 2 arrive together in a single payload.
  EXPECT_EQ(page.states.size(), before + 2);
  EXPECT_EQ(last()["toastText"], "");
  EXPECT_EQ(last()["leftLines"][1], "문항 2 / 6");
}

TEST_F(WebTest, StillQuestionLeavesTheCanvasAloneWhileThePageGetsEveryChange) {
  frame(*game);
  act("start");
  // Reads the canvas's first pixel. Writing a foreign value there shows whether the canvas is
  // repainted, because painting would restore the background.
  auto marker = [&] { return static_cast<Uint32*>(game->screen()->pixels)[0]; };
  const Uint32 background = marker();
  static_cast<Uint32*>(game->screen()->pixels)[0] = 0x123456;
  const auto painted = game->presented_frames();
  const std::size_t handed = page.states.size();
  frames(*game, 30);
  EXPECT_EQ(game->presented_frames(), painted);  // the canvas is not painted again
  EXPECT_EQ(marker(), 0x123456u);
  EXPECT_EQ(page.states.size(), handed);
  // A page that appears during a still question still gets the question.
  FakePage late;
  // This page reports itself absent while its game starts, so the question is already still by the
  // time it appears.
  late.present = false;
  auto other = make_game(dir.path(), 11, /*web=*/true, &late);
  apply_web_dom_overlay(*other, "velmora_40");
  late.actions.push_back("start");
  frames(*other, 5);
  late.present = true;
  frame(*other);
  // The late page gets one payload, the current question, and none of the screens it missed.
  ASSERT_EQ(late.states.size(), 1u);
  EXPECT_TRUE(json::parse(late.states[0])["hudVisible"].get<bool>());
  // The prompt and four options.
  EXPECT_EQ(json::parse(late.states[0])["contentBlocks"].size(), 5u);
  // An answer paints the canvas once and hands over its toast.
  key(SDLK_SPACE);
  // SDL has a single event queue for both games, so the key goes to whichever runs the next frame.
  // The focus was not set here, so the answer may be right or wrong; hence the toast is just
  // checked for being non-empty.
  frame(*game);
  EXPECT_EQ(game->presented_frames(), painted + 1);
  EXPECT_EQ(marker(), background);
  ASSERT_EQ(page.states.size(), handed + 1);
  EXPECT_FALSE(last()["toastText"].get<std::string>().empty());
  // With the answering frame these make 59, so the feedback is still up and the canvas untouched.
  // The 60th frame paints the next question.
  frames(*game, 58);
  EXPECT_EQ(game->presented_frames(), painted + 1);
  frame(*game);  // the next question
  EXPECT_EQ(game->presented_frames(), painted + 2);
  EXPECT_EQ(page.states.size(), handed + 2);
}

TEST_F(WebTest, ActionsAreHonouredOnlyInTheirStates) {
  frame(*game);
  // Names are matched with their case, so "Start" and "START" are refused even where "start" is
  // valid.
  for (const char* dropped : {"next", "menu", "restart", "Start", "START", "bogus"}) {
    act(dropped);
    EXPECT_EQ(game->state(), GameState::Menu) << dropped;
  }
  EXPECT_EQ(page.focus_calls, 0);
  // Two queued actions are carried out in two frames, the second in the state the first left.
  page.actions = {"start", "start"};
  // Takes the first "start" and leaves the second queued for the next frame.
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Playing);
  const int trials_before = game->total_trials();
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Playing);  // "start" outside the menu is dropped
  EXPECT_EQ(page.focus_calls, 1);
  EXPECT_EQ(game->total_trials(), trials_before);
  act("next");
  act("menu");
  EXPECT_EQ(game->state(), GameState::Playing);
  EXPECT_TRUE(page.actions.empty());  // dropped, not kept for later
}

TEST_F(WebTest, LevelSummaryDialogNextAndMenu) {
  frame(*game);
  act("start");
  play_level();
  ASSERT_EQ(game->state(), GameState::LevelComplete);
  // The dialog replaces the question: the HUD and content blocks go away, and blockPointer is set.
  json j = last();
  EXPECT_EQ(j["modalVisible"], true);
  EXPECT_EQ(j["blockPointer"], true);
  EXPECT_EQ(j["hudVisible"], false);
  EXPECT_EQ(j["contentBlocks"], json::array());
  EXPECT_EQ(j["modalKicker"], "ROUND CLEAR");
  EXPECT_EQ(j["modalTitle"], "단계를 마쳤습니다");
  EXPECT_EQ(j["modalBody"], "다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.");
  EXPECT_EQ(j["modalLines"], json({"이번 단계 점수 6 / 6"}));
  EXPECT_EQ(j["primaryAction"], "next");
  EXPECT_EQ(j["primaryLabel"], "다음 단계");
  EXPECT_EQ(j["secondaryAction"], "menu");
  EXPECT_EQ(j["secondaryLabel"], "메인으로");
  act("next");
  EXPECT_EQ(game->state(), GameState::Playing);
  EXPECT_EQ(last()["leftLines"][0], "단계 2");
  play_level();
  act("menu");
  EXPECT_EQ(game->state(), GameState::Menu);
  // Compared parsed here; the byte form of this payload is checked on the first frame.
  EXPECT_EQ(last(), json::parse(MENU_PAYLOAD));
  const auto r = read_records(*game, dir.path() / CSV_NAME);
  // The header and one row: leaving from a summary ends the session as stopped.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1][1], "stopped");
  // Correct answers over both levels, 6 + 6.
  EXPECT_EQ(r[1][7], "12");
}

TEST_F(WebTest, GameSummaryMenuWritesNoSecondRowAndStartResetsTotals) {
  frame(*game);
  act("start");
  int wrong = 0;
  while (game->state() != GameState::GameComplete) {
    // A summary has to be left before answering, since Space there would not choose an option.
    if (game->state() == GameState::LevelComplete) act("next");
    // A wrong answer on the first question of every level but the last.
    const bool miss = game->level_manager()->get_level_info().question == 1 &&
                      game->level_manager()->current_level() < 19;
    // One past the correct option, wrapping round, is always a wrong one: with four options, 3
    // becomes 0.
    answer(miss ? (correct_index(*game) + 1) % static_cast<int>(game->option_rects().size())
                : correct_index(*game));
    wrong += miss;
  }
  json j = last();
  EXPECT_EQ(j["modalKicker"], "COMPLETE");
  EXPECT_EQ(j["modalTitle"], "모든 단계를 마쳤습니다");
  // Built from the misses counted in the loop; 19 of them, for example, would give 101 / 120.
  EXPECT_EQ(j["modalLines"], json({"전체 점수 " + std::to_string(120 - wrong) + " / 120"}));
  EXPECT_EQ(j["primaryAction"], "menu");
  // An empty action means the dialog offers no second button.
  EXPECT_EQ(j["secondaryAction"], "");
  act("menu");
  EXPECT_EQ(game->state(), GameState::Menu);
  auto r = read_records(*game, dir.path() / CSV_NAME);
  // The header plus one row: going to the menu after completion must not add a "stopped" row.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1][1], "completed");
  act("start");
  EXPECT_EQ(game->total_trials(), 0);
  EXPECT_EQ(game->total_score(), 0);
  EXPECT_TRUE(game->session_active());
}

TEST_F(WebTest, GuideDialogAndMenuAction) {
  frame(*game);
  key(SDLK_i);
  frame(*game);
  json j = last();
  EXPECT_EQ(j["modalKicker"], "GUIDE");
  EXPECT_EQ(j["modalTitle"], "게임 안내");
  EXPECT_EQ(j["modalBody"], "메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다.");
  EXPECT_EQ(j["modalLines"], json::array());
  EXPECT_EQ(j["primaryLabel"], "메인으로");
  wheel(-4);
  frame(*game);
  act("menu");
  EXPECT_EQ(game->state(), GameState::Menu);
  // Leaving the guide resets the scrolling the wheel did.
  EXPECT_EQ(game->license_scroll_offset(), 0);
  // Records have to be waited for before looking for the file; otherwise its absence could just
  // mean that a write was still pending.
  game->wait_for_records();
  EXPECT_FALSE(fs::exists(dir.path() / CSV_NAME));
}

TEST_F(WebTest, GuideActionOpensTheGuideFromTheStartScreenOnly) {
  frame(*game);
  const std::string menu = page.states.back();
  act("guide");
  EXPECT_EQ(game->state(), GameState::License);
  EXPECT_EQ(last()["modalTitle"], "게임 안내");
  EXPECT_EQ(page.focus_calls, 1);
  act("menu");
  // Returning from the guide restores the start screen's payload to the byte.
  EXPECT_EQ(page.states.back(), menu);
  // Anywhere but the start screen it is dropped, and nothing is focused for it.
  act("start");
  // Taken after "start" has added its own focus call, so that the later comparison counts refused
  // "guide" actions alone.
  const int focused = page.focus_calls;
  for (const char* name : {"guide", "Guide"}) {
    act(name);
    EXPECT_EQ(game->state(), GameState::Playing) << name;
  }
  play_level();
  act("guide");
  EXPECT_EQ(game->state(), GameState::LevelComplete);
  EXPECT_EQ(page.focus_calls, focused);
}

// A session whose row another page stored is closed here without a row of its own, in the
// logger too, so the next game starts a session of its own.
TEST_F(WebTest, SessionTakenElsewhereClosesWithoutARow) {
  frame(*game);
  act("start");
  answer(correct_index(*game));
  game->abandon_session();
  EXPECT_FALSE(game->session_active());
  EXPECT_FALSE(game->session_logger()->active());
  EXPECT_EQ(game->state(), GameState::Menu);
  // With nothing open this must do nothing; a row written here would make the file exist in the
  // check below.
  game->finish_session("stopped");  // the entry's teardown finds nothing open
  game->wait_for_records();
  EXPECT_FALSE(fs::exists(dir.path() / CSV_NAME));
  act("start");
  key(SDLK_ESCAPE);
  frame(*game);
  const auto rows = read_records(*game, dir.path() / CSV_NAME);
  // The header and the second session's row, so the abandoned one left none.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][7], "0") << "the abandoned session's answer leaked into the next row";
}

TEST_F(WebTest, StoppedRowPreviewIsTheRowEscWritesAndLeavesTheSessionOpen) {
  frame(*game);
  EXPECT_EQ(stopped_row_preview(*game->session_logger()), "");
  act("start");
  answer(correct_index(*game));
  // One right and one wrong answer, so the two counts in the row are both non-zero.
  answer((correct_index(*game) + 1) % static_cast<int>(game->option_rects().size()));
  const std::string preview = stopped_row_preview(*game->session_logger());
  game->wait_for_records();
  EXPECT_FALSE(fs::exists(dir.path() / CSV_NAME));  // nothing written
  EXPECT_TRUE(game->session_logger()->active());
  EXPECT_TRUE(game->session_active());
  const std::string header = SessionLogger::HEADER;
  ASSERT_EQ(preview.compare(0, header.size(), header), 0) << preview;
  key(SDLK_ESCAPE);
  frame(*game);
  game->wait_for_records();
  // Opened as binary so that the row's "\r\n" reaches the comparison unchanged on each platform.
  std::ifstream in(dir.path() / CSV_NAME, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The same row but for the end time and duration, which follow the clock.
  auto fields = [](const std::string& csv) {
    std::vector<std::string> f;
    // Skips the header line. The split is at commas alone, so the last cell keeps its "\r\n", and
    // a quoted cell containing a comma would be cut in two.
    std::stringstream rows(csv.substr(csv.find("\r\n") + 2));
    for (std::string cell; std::getline(rows, cell, ',');) f.push_back(cell);
    // Removes cells 3 and 4, the end of the range being exclusive; later cells move down by two,
    // so column 7 of the file is index 5 here.
    f.erase(f.begin() + 3, f.begin() + 5);
    return f;
  };
  EXPECT_EQ(fields(preview), fields(written));
  // Cell 2 is taken from the written row because it differs from run to run; the comparison above
  // has already shown that the preview agrees with it.
  EXPECT_EQ(fields(preview),
            (std::vector<std::string>{"velmora_40_dual_task_switching", "stopped",
                                      fields(written)[2], "ko", "0", "1", "1", "0", "0", "1\r\n"}));
}

TEST_F(WebTest, PageInstalledLateGetsTheCurrentPayload) {
  page.present = false;
  frames(*game, 5);
  EXPECT_TRUE(page.states.empty());
  page.present = true;
  frame(*game);
  ASSERT_EQ(page.states.size(), 1u);
  EXPECT_EQ(page.states[0], MENU_PAYLOAD);
}

TEST_F(WebTest, FailingPageIsIgnoredAndNotRetried) {
  // A failed hand-over still counts as done for that text, so a broken page is not called again
  // each frame. The next different payload, here the first question, goes through.
  page.failing = true;
  frames(*game, 3);
  EXPECT_EQ(game->state(), GameState::Menu);
  page.failing = false;
  frames(*game, 3);
  EXPECT_TRUE(page.states.empty());  // the same text is not handed over again
  act("start");
  EXPECT_EQ(page.states.size(), 1u);
}

TEST(WebOverlay, DesktopGameIsLeftUnchanged) {
  TempDir dir;
  FakePage page;
  auto game = make_game(dir.path(), 3, /*web=*/false, &page);
  apply_web_dom_overlay(*game, "velmora_40");
  // The game still draws through its own renderer, so the overlay was not put in between.
  EXPECT_EQ(&game->screen_ops(), static_cast<const ScreenOps*>(game->ui_renderer()));
  EXPECT_EQ(game->overlay(), nullptr);
  drain();
  frames(*game, 3);
  key(SDLK_SPACE);
  frames(*game, 3);
  EXPECT_TRUE(page.states.empty());
  EXPECT_TRUE(game->web_content_blocks().empty());
}

TEST(PayloadText, EscapesAndNumbers) {
  EXPECT_EQ(json_string("a\"b\\c\b\f\n\r\t"), "\"a\\\"b\\\\c\\b\\f\\n\\r\\t\"");
  EXPECT_EQ(json_string("단계"), "\"\\ub2e8\\uacc4\"");
  EXPECT_EQ(json_string("\x01\x7f"), "\"\\u0001\\u007f\"");
  // U+1F600 less 0x10000 is 0xF600: its upper ten bits give 0xD800 + 0x3D = d83d, its lower ten
  // 0xDC00 + 0x200 = de00.
  EXPECT_EQ(json_string("\xF0\x9F\x98\x80"), "\"\\ud83d\\ude00\"");  // beyond U+FFFF
  EXPECT_EQ(json_string("<b>x</b>"), "\"<b>x</b>\"");
  EXPECT_EQ(json_number(1.25), "1.25");
  EXPECT_EQ(json_number(1.15), "1.15");
  EXPECT_EQ(json_number(0.1), "0.1");
  // A whole number keeps its ".0".
  EXPECT_EQ(json_number(2.0), "2.0");
  for (const char* s : {"\"\\ud83d\\ude00 \\n\"", "\"\\u0001\""}) {
    // Checks the escaped form against the JSON library: parsed and dumped as ASCII, the text comes
    // back identical, with lower-case hex digits.
    EXPECT_EQ(json::parse(s).dump(-1, ' ', true), s);
  }
}

TEST(ContentBlocks, ColourTextAndPassThrough) {
  // 52, 46 and 58 are 34, 2e and 3a in hex. A fourth component is ignored, while a string or a
  // list that is too short is passed through unchanged.
  EXPECT_EQ(std::get<std::string>(css_color(std::vector<int>{52, 46, 58})), "#342e3a");
  EXPECT_EQ(std::get<std::string>(css_color(std::vector<int>{255, 0, 16, 9})), "#ff0010");
  EXPECT_EQ(std::get<std::string>(css_color(std::string("red"))), "red");
  EXPECT_EQ(std::get<std::vector<int>>(css_color(std::vector<int>{1, 2})),
            (std::vector<int>{1, 2}));
}

// ---- pointer mapping through the page's canvas metrics -----------------------------------------

namespace {
SDL_Event finger_event(float x, float y) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
}  // namespace

TEST(PointerMapping, ClientPointsThroughTheCanvasRectangle) {
  SurfacePtr screen(SDL_CreateRGBSurfaceWithFormat(0, 1440, 900, 32, SDL_PIXELFORMAT_ARGB8888));
  FakePage page;
  // The canvas sits at (100, 50) and is shown at half the surface's size, so a client point has
  // that corner subtracted and is then doubled.
  page.metrics = CanvasMetrics{100.0,        50.0,         720.0,        450.0,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  struct Case {
    double x, y;
    Point expected;
  };
  // 460 gives (460 - 100) * 2 = 720. 213.3 gives 326.6, cut to 326. Points outside are clamped,
  // and the far edge maps to 1440, 900, one past the last pixel.
  for (const Case& c :
       {Case{460, 275, {720, 450}}, Case{340, 213.3, {480, 326}}, Case{90, 40, {0, 0}},
        Case{820, 500, {1440, 900}}, Case{819.9, 499.9, {1439, 899}}}) {
    EXPECT_EQ(map_web_client_to_screen(&page, screen.get(), c.x, c.y), c.expected)
        << c.x << "," << c.y;
    // The same point as the page's last pointer position, for a touch.
    page.metrics->clientX = c.x;
    page.metrics->clientY = c.y;
    // The finger's own 0.9, 0.9 would land at (1296, 810), so a match proves that the page's
    // pointer position was used.
    EXPECT_EQ(get_touch_pos(finger_event(0.9f, 0.9f), screen.get(), true, &page), c.expected);
  }
}

TEST(PointerMapping, OrderOfTries) {
  SurfacePtr screen(SDL_CreateRGBSurfaceWithFormat(0, 1440, 900, 32, SDL_PIXELFORMAT_ARGB8888));
  FakePage page;
  // A mouse press keeps its own position even when the page publishes metrics.
  page.metrics = CanvasMetrics{0.0, 0.0, 720.0, 450.0, 10.0, 10.0, 960.0, 600.0};
  SDL_Event click_event{};
  click_event.type = SDL_MOUSEBUTTONDOWN;
  click_event.button.x = 33;
  click_event.button.y = 44;
  EXPECT_EQ(get_touch_pos(click_event, screen.get(), true, &page), (Point{33, 44}));

  // A pointer at (0, 0) is a position, not an absent one.
  page.metrics = CanvasMetrics{0.0, 0.0, 960.0, 600.0, 0.0, 0.0, 960.0, 600.0};
  EXPECT_EQ(get_touch_pos(finger_event(0.5f, 0.5f), screen.get(), true, &page), (Point{0, 0}));

  // No pointer position: the touch is read as a fraction of the viewport.
  page.metrics = CanvasMetrics{0.0, 0.0, 960.0, 600.0, std::nullopt, std::nullopt, 960.0, 600.0};
  // 0.25 of the 960 viewport is client x 240, and 240 / 960 * 1440 = 360.
  EXPECT_EQ(get_touch_pos(finger_event(0.25f, 0.5f), screen.get(), true, &page), (Point{360, 450}));
  page.metrics = CanvasMetrics{120.0, 0.0, 480.0, 300.0, std::nullopt, std::nullopt, 960.0, 600.0};
  // With the canvas starting at 120 and 480 wide, client x 240 gives 120 / 480 * 1440 = 360;
  // client y 300 is the bottom edge of a canvas 300 high, so 900.
  EXPECT_EQ(get_touch_pos(finger_event(0.25f, 0.5f), screen.get(), true, &page), (Point{360, 900}));

  // A zero canvas width or viewport falls through to the plain normalised mapping.
  page.metrics = CanvasMetrics{0.0, 0.0, 0.0, 600.0, 5.0, 5.0, 960.0, 600.0};
  // 0.25 * 1440 and 0.5 * 900. The pointer position at (5, 5) is passed over, as a zero width
  // cannot be divided by.
  EXPECT_EQ(get_touch_pos(finger_event(0.25f, 0.5f), screen.get(), true, &page), (Point{360, 450}));
  page.metrics = CanvasMetrics{0.0, 0.0, 960.0, 600.0, std::nullopt, std::nullopt, 0.0, 600.0};
  // The plain mapping clamps as well: 1.2 becomes the full width and -0.1 becomes 0.
  EXPECT_EQ(get_touch_pos(finger_event(1.2f, -0.1f), screen.get(), true, &page), (Point{1440, 0}));
  // No page object at all.
  page.metrics.reset();
  EXPECT_EQ(get_touch_pos(finger_event(0.25f, 0.5f), screen.get(), true, &page), (Point{360, 450}));
  // On the desktop the page is never asked.
  page.metrics = CanvasMetrics{0.0, 0.0, 960.0, 600.0, 0.0, 0.0, 960.0, 600.0};
  // Had these metrics been used, their pointer position would have given (0, 0).
  EXPECT_EQ(get_touch_pos(finger_event(0.25f, 0.5f), screen.get(), false, &page),
            (Point{360, 450}));
}
