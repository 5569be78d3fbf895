// Where the texts come from: the family's shared catalogue, a game's catalogue over it, the words
// the page takes from the program, and the page's markup held to the game's title.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sstream>

#include "dual_task/language.h"
#include "dual_task/web_game.h"
#include "page_bridge/page_commands.h"
#include "ui_kit/family_texts.h"

using namespace dual_task;
using json = nlohmann::json;

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

// Every key a screen, a dialog, the banner or the page reads gives the text the game has always
// shown, byte for byte, whether the family or the game holds it.
TEST(Texts, EveryLookupGivesTheGamesText) {
  const LanguageManager lang(game_texts());
  const std::pair<const char*, const char*> cases[] = {
      {"caption", "인지 훈련"},
      {"banner_platform", "현재 플랫폼: {}"},
      {"level_score_line", "이번 단계 점수 {} / {}"},
      {"total_score_line", "전체 점수 {} / {}"},
      {"dialog_guide_title", "게임 안내"},
      {"dialog_guide_body", "메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다."},
      {"dialog_level_title", "단계를 마쳤습니다"},
      {"dialog_level_body", "다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다."},
      {"dialog_last_level_title", "마지막 단계를 마쳤습니다"},
      {"dialog_last_level_body", "버튼이나 스페이스바로 마무리 화면으로 넘어갑니다."},
      {"dialog_game_title", "모든 단계를 마쳤습니다"},
      {"dialog_game_body", "메인으로 돌아가면 다시 처음부터 시작할 수 있습니다."},
      {"dialog_next_button", "다음 단계"},
      {"dialog_finish_button", "마무리 보기"},
      {"dialog_menu_button", "메인으로"},
      {"leave_title", "게임을 끝낼까요?"},
      {"leave_body", "지금 끝내면 이 게임은 여기까지만 기록되고 처음 화면으로 갑니다."},
      {"leave_stay", "계속하기"},
      {"leave_end", "게임 끝내기"},
      {"storage_blocked", "이 브라우저 설정이 기록 저장을 막고 있습니다."},
      {"storage_full", "저장 공간이 가득 차서 기록을 저장하지 못했습니다."},
      {"storage_passing", "기록을 잠시 저장하지 못했습니다. 곧 다시 저장합니다."},
      {"storage_in_stash", "기록은 이 브라우저에 임시로 보관합니다."},
      {"storage_in_tab", "기록은 이 탭에 남아 있습니다."},
      {"storage_only_in_tab", "기록은 이 탭에만 남아서, 탭을 닫으면 사라집니다."},
      {"storage_can_download", "\"기록 내려받기\"로 받아 둘 수도 있습니다."},
      {"storage_download_first", "탭을 닫기 전에 \"기록 내려받기\"로 받아 두세요."},
      {"sessions_download", "키르담_게임별_기록.csv"},
      {"trials_download", "키르담_문항별_기록.csv"},
      {"sessions_row_word", "게임"},
      {"trials_row_word", "문항"},
      {"records_downloaded", "{} 파일을 내려받았습니다. ({} {}개)"},
      {"records_none", "아직 저장된 기록이 없습니다. 게임을 하고 나면 볼 수 있습니다."},
      {"records_unreadable", "기록을 읽지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요."},
      {"report_unshown", "기록을 보여 주지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요."},
      // The game's own catalogue is untouched by the family's.
      {"correct", "맞았습니다."},
      {"menu", "화면을 누르면 처음 화면으로 돌아갑니다."},
      {"license_title", "게임 안내"},
      {"pairs_found", "pairs_found"},
  };
  for (const auto& [key, text] : cases) EXPECT_EQ(lang.get_text(key), text) << key;
  EXPECT_EQ(TRANSLATIONS().size(), 19u);
  EXPECT_EQ(fill_text(QUESTION_PROMPT, {"큰 빨강 세모", RULE_WORDS[0]}),
            "큰 빨강 세모\n이것의 색깔은 무엇인가요?");
}

// The family's words are the defaults: a game's own text for a family key wins, a key the game
// leaves alone keeps the family's, and a key nobody has shows as itself.
TEST(Texts, GameTextOverridesTheFamilys) {
  const LanguageManager lang(
      TextCatalogue{"둘째", "", "", {{"dialog_menu_button", "처음으로"}, {"correct", "좋아요."}}});
  EXPECT_EQ(lang.get_text("dialog_menu_button"), "처음으로");
  EXPECT_EQ(lang.get_text("dialog_next_button"), "다음 단계");
  EXPECT_EQ(lang.get_text("correct"), "좋아요.");
  EXPECT_EQ(lang.get_text("nobody_has_it"), "nobody_has_it");
  EXPECT_EQ(family_text("nobody_has_it"), "nobody_has_it");
  EXPECT_EQ(family_text("sessions_download"), "게임별_기록.csv");
}

TEST(Texts, FillTextFillsHolesInOrder) {
  const struct {
    const char* pattern;
    std::initializer_list<std::string> values;
    const char* want;
  } cases[] = {
      {"이번 단계 점수 {} / {}", {"4", "6"}, "이번 단계 점수 4 / 6"},
      {"{}{}", {"a", "b"}, "ab"},
      {"{} left", {}, "{} left"},            // no value: the hole stays
      {"{} and {}", {"one"}, "one and {}"},  // too few values
      {"no hole", {"spare"}, "no hole"},     // too many values
      {"{}", {"{}"}, "{}"},                  // a value is not filled again
      {"", {"x"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_text(c.pattern, c.values), c.want) << c.pattern;
}

// The page takes its words from the program's settings, one entry per page key, in the game's
// words; the page's unit tests read the same object from tests/web/page_texts.json.
TEST(Texts, PageSettingsCarryThePagesWords) {
  const json s = json::parse(page_calls::settings_json(page_settings()));
  ASSERT_TRUE(s.contains("texts"));
  const json& texts = s["texts"];
  ASSERT_EQ(texts.size(), page_text_keys().size());
  const LanguageManager lang(game_texts());
  for (const std::string& key : page_text_keys())
    EXPECT_EQ(texts.value(key, ""), lang.get_text(key)) << key;
  const json fixture = json::parse(read_file(WEB_TESTS_DIR "/page_texts.json"));
  EXPECT_EQ(fixture, texts) << "tests/web/page_texts.json differs from the program's page texts:\n"
                            << texts.dump(2);
}

// The start screen paints before the program runs, so the build writes the game's title and
// subtitle into the page's markup and the app manifest (scripts/build_web.sh): it finds them in
// the catalogue by their line, and the markup holds no copy of its own.
TEST(Texts, PageMarkupTakesTheTitleFromTheCatalogue) {
  const std::string catalogue = read_file(WEB_SOURCE_DIR "/language.cpp");
  const auto line_of = [&](const std::string& name) {
    std::smatch m;
    const std::regex line("(^|\n)const std::string " + name + " = \"([^\"\\\\]*)\";\n");
    return std::regex_search(catalogue, m, line) ? m[2].str() : std::string("(no such line)");
  };
  EXPECT_EQ(line_of("GAME_TITLE"), GAME_TITLE);
  EXPECT_EQ(line_of("GAME_SUBTITLE"), GAME_SUBTITLE);
  for (const char* ch : {"<", ">", "&", "|"}) {
    EXPECT_EQ((GAME_TITLE + GAME_SUBTITLE).find(ch), std::string::npos) << ch;
  }

  const std::string html = read_file(PAGE_SOURCE_DIR "/index.html");
  const std::string manifest = read_file(PAGE_SOURCE_DIR "/manifest.webmanifest");
  const auto one = [](const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string("(none)");
  };
  EXPECT_EQ(one(html, "<title>([^<]*)</title>"), "{{GAME_TITLE}}");
  EXPECT_EQ(one(html, "<h1 id=\"menu-title\">([^<]*)</h1>"), "{{GAME_TITLE}}");
  EXPECT_EQ(one(html, "<p class=\"menu-lead\">([^<]*)</p>"), "{{GAME_SUBTITLE}}");
  EXPECT_EQ(one(html, "<meta name=\"description\" content=\"([^:\"]*):"), "{{GAME_TITLE}}");
  const json m = json::parse(manifest);
  EXPECT_EQ(m.value("name", ""), "{{GAME_TITLE}}");
  EXPECT_EQ(m.value("short_name", ""), "{{GAME_TITLE}}");
  EXPECT_EQ(m.value("description", ""), "{{GAME_SUBTITLE}}");
  for (const std::string* text : {&html, &manifest}) {
    EXPECT_EQ(text->find(GAME_TITLE), std::string::npos) << "a copy of the title";
    EXPECT_EQ(text->find(GAME_SUBTITLE), std::string::npos) << "a copy of the subtitle";
  }
}
