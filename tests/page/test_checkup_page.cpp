// The check-up in the family's page, natively: the pictures its payload hands over (each with
// its name for a screen reader, the options marked as options at their places), the pixels the
// page asks the program for, the settings that tell the page how the check-up answers and
// where its records are, and the words each game's page is built with from its catalogue.
#include <nlohmann/json.hpp>

#include <regex>

#include "checkup/game.h"
#include "checkup/language.h"
#include "checkup/levels.h"
#include "checkup/pictures.h"
#include "checkup/record_schema.h"
#include "checkup/web_game.h"
#include "dual_task/language.h"
#include "dual_task/web_game.h"
#include "fake_page.h"
#include "page_bridge/page_commands.h"
#include "page_bridge/web_dom_overlay.h"
#include "test_support.h"

using namespace dual_task;
using namespace test_support;
using json = nlohmann::json;
namespace calls = dual_task::page_calls;

namespace {

std::unique_ptr<checkup::CheckupGame> web_checkup(const fs::path& logs, FakePage& page) {
  EngineOptions options;
  options.web = true;
  options.page = &page;
  options.log_dir = logs;
  options.make_level_manager = [] {
    return std::make_unique<checkup::CheckupLevels>(std::mt19937(41));
  };
  auto game = std::make_unique<checkup::CheckupGame>(std::move(options));
  apply_web_dom_overlay(*game, "velmora_41");
  return game;
}

std::vector<json> pictured(const json& payload) {
  std::vector<json> out;
  for (const json& b : payload["contentBlocks"]) {
    if (b.contains("image")) out.push_back(b);
  }
  return out;
}

bool is_option_block(const json& b) {
  return b.value("paddingX", -1) == OPTION_BLOCK_PADDING_X &&
         b.value("lineHeight", -1.0) == OPTION_BLOCK_LINE_HEIGHT;
}

// The text of `const std::string NAME = "...";` on a line of its own in `catalogue`, as the
// page's build reads it.
std::string catalogue_line(const std::string& catalogue, const std::string& name) {
  std::smatch m;
  const std::regex line("(^|\n)const std::string " + name + " = \"([^\"\\\\]*)\";\n");
  return std::regex_search(catalogue, m, line) ? m[2].str() : std::string("(no such line)");
}

}  // namespace

// A study screen hands over its rule's sign, and a question its object, its cue's sign and its
// two options as pictures: the page draws them from the program (the canvas has them only on
// the board), names the object and the options as the game does, and presses an option's
// middle, which must be that option's place on the game's screen.
TEST(CheckupPage, PayloadCarriesEveryPictureWithItsName) {
  TempDir dir;
  FakePage page;
  auto game = web_checkup(dir.path(), page);
  frame(*game);
  page.actions.push_back("start");
  frame(*game);
  ASSERT_TRUE(game->level_study_active());
  {
    const json study = json::parse(page.states.back());
    const std::vector<json> pictures = pictured(study);
    ASSERT_EQ(pictures.size(), 1u) << study.dump();
    const checkup::Block& first = game->levels->plan().blocks.front();
    ASSERT_TRUE(first.rule.has_value());
    EXPECT_EQ(pictures[0]["image"], checkup::cue_sign_key(*first.rule));
    // A sign under a title only decorates: it has no words of its own.
    EXPECT_EQ(pictures[0]["text"], "");
    EXPECT_FALSE(is_option_block(pictures[0]));
  }
  while (game->level_study_active()) {
    key(SDLK_SPACE);
    frame(*game);
  }
  for (int i = 0; i < 200 && !game->options_shown(); ++i) frame(*game);
  ASSERT_TRUE(game->options_shown());
  frame(*game);

  const json question = json::parse(page.states.back());
  const checkup::Question& q = game->levels->current_question();
  const Trial& trial = game->levels->get_current_trial();
  std::map<std::string, json> by_image;
  std::vector<json> options;
  for (const json& b : pictured(question)) {
    if (is_option_block(b)) {
      options.push_back(b);
    } else {
      by_image[b["image"]] = b;
    }
  }
  ASSERT_EQ(by_image.count(checkup::picture_key(q.object)), 1u) << question.dump();
  EXPECT_EQ(by_image[checkup::picture_key(q.object)]["text"], trial.prompt);
  ASSERT_EQ(by_image.count(checkup::cue_sign_key(q.rule)), 1u) << question.dump();
  EXPECT_EQ(by_image[checkup::cue_sign_key(q.rule)]["text"], "");
  // The cue's word stays a text of its own, the question the page heads its screen with.
  bool cue_word = false;
  for (const json& b : question["contentBlocks"]) {
    cue_word = cue_word || (!b.contains("image") && b["text"] == checkup::rule_word(q.rule));
  }
  EXPECT_TRUE(cue_word) << question.dump();

  ASSERT_EQ(options.size(), 2u);
  ASSERT_EQ(game->option_rects().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(options[i]["image"], checkup::picture_key(q.options[i]));
    EXPECT_EQ(options[i]["text"], checkup::accessible_name(q.options[i]));
    const Rect& r = game->option_rects()[i];
    EXPECT_EQ(options[i]["x"], r.x);
    EXPECT_EQ(options[i]["y"], r.y);
    EXPECT_EQ(options[i]["w"], r.w);
    EXPECT_EQ(options[i]["h"], r.h);
    // Its card covers the canvas's button, border and all.
    EXPECT_TRUE(options[i].contains("borderColor"));
    EXPECT_TRUE(options[i].contains("bgColor"));
  }
}

// The first game shows no pictures: its payload carries no picture key, so its page and its
// payload stay as they were.
TEST(CheckupPage, FirstGamePayloadHasNoPictures) {
  TempDir dir;
  FakePage page;
  set_screen_size(1440, 900);
  auto game = make_game(dir.path(), 11, /*web=*/true, &page);
  apply_web_dom_overlay(*game, "velmora_40");
  frame(*game);
  page.actions.push_back("start");
  frames(*game, 3);
  ASSERT_EQ(game->state(), GameState::Playing);
  for (const std::string& state : page.states) {
    EXPECT_EQ(state.find("\"image\""), std::string::npos) << state;
  }
}

// The page asks for a picture at the size it shows it; it gets that picture's pixels as R, G,
// B, A bytes row by row, the same pixels the check-up draws, and nothing for a name no painter
// knows or a size no screen has.
TEST(CheckupPage, PicturePixelsAreThePictureInTheCanvasOrder) {
  checkup::register_pictures();
  const checkup::Picture amber_star{checkup::Colour::Amber, checkup::Shape::Star};
  for (const int size : {9, 96, 301}) {
    SCOPED_TRACE(size);
    const calls::PicturePixels got = calls::picture_pixels(checkup::picture_key(amber_star), size);
    SurfacePtr want = checkup::draw_picture(amber_star, size);
    ASSERT_TRUE(want);
    ASSERT_EQ(got.width, want->w);
    ASSERT_EQ(got.height, want->h);
    ASSERT_EQ(got.rgba.size(), static_cast<std::size_t>(want->w * want->h * 4));
    SurfacePtr argb(SDL_ConvertSurfaceFormat(want.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    ASSERT_TRUE(argb);
    int mismatched = 0;
    for (int y = 0; y < argb->h; ++y) {
      for (int x = 0; x < argb->w; ++x) {
        const Uint32 v = static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x];
        const unsigned char* p = &got.rgba[static_cast<std::size_t>((y * argb->w + x) * 4)];
        const bool same = p[0] == (v >> 16 & 255) && p[1] == (v >> 8 & 255) && p[2] == (v & 255) &&
                          p[3] == (v >> 24 & 255);
        mismatched += same ? 0 : 1;
      }
    }
    EXPECT_EQ(mismatched, 0);
    // The amber fills the middle: red high and blue low, so R and B are not swapped.
    const auto middle =
        static_cast<std::size_t>(((got.height / 2) * got.width + got.width / 2) * 4);
    const checkup::Rgb amber = checkup::colour_rgb(checkup::Colour::Amber);
    if (size > 20) {
      EXPECT_EQ(got.rgba[middle + 0], amber.r);
      EXPECT_EQ(got.rgba[middle + 2], amber.b);
      EXPECT_EQ(got.rgba[middle + 3], 255);
    }
  }
  for (const auto& [name, size] :
       std::vector<std::pair<std::string, int>>{{"no_such_picture", 64},
                                                {"", 64},
                                                {checkup::picture_key(amber_star), 0},
                                                {checkup::picture_key(amber_star), -3},
                                                {checkup::picture_key(amber_star), 1 << 20}}) {
    SCOPED_TRACE(name + " " + std::to_string(size));
    const calls::PicturePixels none = calls::picture_pixels(name, size);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_TRUE(none.rgba.empty());
  }
}

// What each game's page takes from its program: the check-up's arrows answer by side and the
// first game's move the focus; each names its own record files (those its logger writes) and
// downloads them under names of its own, so that both games' files can be kept side by side;
// each gives its button to the other page and its guide.
TEST(CheckupPage, SettingsTellEachPageItsGame) {
  const json mine = json::parse(calls::settings_json(checkup::page_settings()));
  const json first = json::parse(calls::settings_json(dual_task::page_settings()));
  EXPECT_EQ(mine.value("arrowsAnswerBySide", false), true);
  EXPECT_EQ(first.value("arrowsAnswerBySide", true), false);
  EXPECT_EQ(mine.value("pageLink", ""), checkup::PAGE_LINK);
  EXPECT_EQ(first.value("pageLink", ""), dual_task::PAGE_LINK);

  const SessionLogger logger(checkup::GAME_KEY, fs::path("/records"));
  EXPECT_EQ(mine.value("sessionsFile", ""), logger.file_path().filename().string());
  EXPECT_EQ(mine.value("trialsFile", ""), checkup::TRIALS_FILE_NAME);
  for (const char* key : {"sessionsFile", "trialsFile"}) {
    EXPECT_NE(mine.value(key, ""), first.value(key, "")) << key;
  }
  for (const char* key : {"sessions_download", "trials_download"}) {
    EXPECT_NE(mine["texts"].value(key, ""), first["texts"].value(key, "")) << key;
    EXPECT_NE(mine["texts"].value(key, ""), key) << "a text the catalogue lacks";
  }
  ASSERT_FALSE(mine["guideLines"].empty());
  EXPECT_EQ(mine["guideLines"][0], "규칙 점검 안내");
  EXPECT_EQ(mine.value("screenWidth", 0), checkup::checkup_settings().screen.SCREEN_WIDTH);
}

// The page's words before its program runs are written into the one shared markup from each
// game's catalogue, where each is a line of its own that the build finds; the markup keeps
// their places and no copy of either game's words.
TEST(CheckupPage, EachGamesPageWordsComeFromItsCatalogue) {
  const std::string html = read_file(PAGE_SOURCE_DIR "/index.html");
  struct Game {
    std::string file;
    std::vector<std::pair<std::string, std::string>> words;
  };
  const std::vector<Game> games{
      {WEB_SOURCE_DIR "/language.cpp",
       {{"GAME_TITLE", dual_task::GAME_TITLE},
        {"GAME_SUBTITLE", dual_task::GAME_SUBTITLE},
        {"PAGE_DESCRIPTION", dual_task::PAGE_DESCRIPTION},
        {"PAGE_ABOUT", dual_task::PAGE_ABOUT},
        {"PAGE_KEYS", dual_task::PAGE_KEYS},
        {"PAGE_LINK", dual_task::PAGE_LINK}}},
      {CHECKUP_SOURCE_DIR "/language.cpp",
       {{"CHECKUP_TITLE", checkup::CHECKUP_TITLE},
        {"CHECKUP_SUBTITLE", checkup::CHECKUP_SUBTITLE},
        {"PAGE_DESCRIPTION", checkup::PAGE_DESCRIPTION},
        {"PAGE_ABOUT", checkup::PAGE_ABOUT},
        {"PAGE_KEYS", checkup::PAGE_KEYS},
        {"PAGE_LINK", checkup::PAGE_LINK}}},
  };
  for (const Game& game : games) {
    const std::string catalogue = read_file(game.file);
    for (const auto& [name, text] : game.words) {
      SCOPED_TRACE(game.file + " " + name);
      EXPECT_EQ(catalogue_line(catalogue, name), text);
      EXPECT_FALSE(text.empty());
      for (const char* ch : {"<", ">", "&", "|"}) EXPECT_EQ(text.find(ch), std::string::npos) << ch;
      EXPECT_EQ(html.find(text), std::string::npos) << "a copy in the markup";
    }
  }
  for (const char* slot :
       {"{{PAGE_DESCRIPTION}}", "{{PAGE_ABOUT}}", "{{PAGE_KEYS}}", "{{PAGE_LINK}}",
        "{{PAGE_LINK_HREF}}", "{{PROGRAM}}.wasm", "{{PROGRAM}}.js"}) {
    EXPECT_NE(html.find(slot), std::string::npos) << slot;
  }
}
