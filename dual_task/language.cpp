#include "dual_task/language.h"

#include "ui_kit/family_texts.h"
#include "ui_kit/text_catalogue.h"

namespace dual_task {

// One line each: the page's build, the installers and CMake read the title (the page also the
// subtitle and its PAGE_ words) from here (scripts/lib/catalogue.sh).
const std::string GAME_TITLE = "키르담";
const std::string GAME_SUBTITLE = "그때그때 묻는 것이 달라집니다. 잘 보고 답해 보세요.";
// Each a line of its own, for the page's build.
// clang-format off
const std::string PAGE_DESCRIPTION = "크기, 색, 모양 가운데 그때그때 묻는 것을 골라 답하는 큰 글씨 인지 훈련 게임";
const std::string PAGE_ABOUT = "화면에 도형 하나가 크기, 색, 모양과 함께 나옵니다. 문제마다 그중 무엇을 묻는지가 바뀝니다. 묻는 것을 골라 누르세요.";
const std::string PAGE_KEYS = "보기를 손가락이나 마우스로 누르세요. 키보드로는 화살표 키로 고르고 스페이스바로 답합니다.";
const std::string PAGE_LINK = "점검하기";
// clang-format on
const std::string PAPER_BASIS = "주의 분할·규칙 전환 훈련 · 관련 연구를 참고했습니다";
const std::string LICENSE_TEXT =
    "키르담 안내\n"
    "\n"
    "연구 힌트\n"
    "- 같은 규칙만 계속 쓰는 것보다, 규칙이 바뀔 때 따라가는 일이 훨씬 어렵습니다.\n"
    "  이때 드는 부담을 전환 비용이라고 합니다.\n"
    "- 걸으면서 이야기하기처럼 두 가지를 동시에 해야 하는 상황은 생활에서 자주 생깁니다.\n"
    "  이런 힘이 떨어지면 넘어질 위험도 커진다는 연구가 있습니다.\n"
    "\n"
    "조작 방법\n"
    "- 화면에 '큰 빨간 세모'처럼 여러 성질을 가진 것이 나옵니다.\n"
    "- 그때그때 묻는 것이 색깔인지, 모양인지, 크기인지 잘 보고 답하세요.\n"
    "- 앞 단계에서는 같은 것을 몇 번 묻다가, 뒤 단계에서는 매번 바뀝니다.\n"
    "- 급하지 않으니 질문을 한 번 더 읽어 보셔도 좋습니다.\n"
    "\n"
    "\n"
    "이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.\n"
    "특정 기관의 검사나 프로그램과는 관련이 없습니다.\n"
    "자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.\n";
const std::string REPORT_NOT_WRITTEN =
    "기록 보고서를 쓰지 못했습니다 (progress report not written)";

const std::vector<std::pair<std::string, std::string>>& TRANSLATIONS() {
  static const std::vector<std::pair<std::string, std::string>> catalogue{
      {"press_space", "화면을 눌러 시작하세요"},
      {"controls", GAME_SUBTITLE},
      {"level", "단계"},
      {"question", "문항"},
      {"score", "점수"},
      {"study_hint", "연구 힌트"},
      {"paper_basis", PAPER_BASIS},
      {"pick_answer", "무엇을 묻는지 잘 보고 고르세요."},
      {"study_now", "잠시 살펴보세요."},
      {"study_continue", "화면을 누르거나 스페이스를 누르세요."},
      {"correct", "맞았습니다."},
      {"wrong", "무엇을 물었는지 다시 읽어 보세요."},
      {"complete", "단계를 마쳤습니다."},
      {"all_complete", "모든 단계를 마쳤습니다."},
      {"next_level", "화면을 누르면 다음 단계로 갑니다."},
      {"menu", "화면을 누르면 처음 화면으로 돌아갑니다."},
      {"press_i", "I: 게임 안내"},
      {"license_title", "게임 안내"},
      {"press_esc", "ESC 또는 화면 터치로 처음 화면으로 돌아갑니다."},
  };
  return catalogue;
}

const std::vector<std::pair<std::string, std::string>>& GAME_WORDS() {
  static const std::vector<std::pair<std::string, std::string>> words{
      {"sessions_download", GAME_TITLE + "_" + family_text("sessions_download")},
      {"trials_download", GAME_TITLE + "_" + family_text("trials_download")},
  };
  return words;
}

const std::string QUESTION_PROMPT = "{}\n이것의 {}은 무엇인가요?";

const TextCatalogue& game_texts() {
  static const TextCatalogue texts = [] {
    TextCatalogue t{GAME_TITLE, GAME_SUBTITLE, LICENSE_TEXT, TRANSLATIONS()};
    t.messages.insert(t.messages.end(), GAME_WORDS().begin(), GAME_WORDS().end());
    return t;
  }();
  return texts;
}

}  // namespace dual_task
