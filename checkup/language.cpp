/*
 * Holds the check-up's Korean wording and composes the text that depends on a rule or a block.
 * Fixed strings are gathered in one catalogue, while the feedback and the screen before a block
 * are built on each call. The feedback and the scored single-rule screens take the rule's word
 * from rule_word, but the guide and the practice screens spell it out, so a changed word has to be
 * changed in both places.
 */
#include "checkup/language.h"

#include "checkup/attributes.h"
#include "checkup/pictures.h"

namespace checkup {

// One line each: the page's build and the installers read them from here.
const std::string CHECKUP_TITLE = "규칙 점검";
const std::string CHECKUP_SUBTITLE = "위에 적힌 낱말이 색깔인지 모양인지 보고 고르세요.";
// Each a line of its own, for the page's build.
// clang-format off
const std::string PAGE_DESCRIPTION = "위에 적힌 규칙대로 색깔이나 모양이 같은 그림을 고르는, 일주일에 한 번쯤 하는 점검";
const std::string PAGE_ABOUT = "가운데 그림 하나와 아래 그림 두 개가 나옵니다. 위에 '색깔'이 나오면 색깔이 같은 쪽을, '모양'이 나오면 모양이 같은 쪽을 고르세요.";
const std::string PAGE_KEYS = "그림을 손가락이나 마우스로 누르세요. 키보드로는 왼쪽 그림은 ← 키, 오른쪽 그림은 → 키입니다.";
const std::string PAGE_LINK = "돌아가기";
// clang-format on

namespace {

const std::string GUIDE =
    "규칙 점검 안내\n"
    "\n"
    "무엇을 하나요\n"
    "- 가운데 그림 하나와 아래 그림 두 개가 나옵니다.\n"
    "- 위에 '색깔'이 나오면 색깔이 같은 쪽을, '모양'이 나오면 모양이 같은 쪽을 고르세요.\n"
    "- 아래 두 그림은 점검이 끝날 때까지 자리가 바뀌지 않습니다.\n"
    "\n"
    "조작 방법\n"
    "- 왼쪽 그림은 ← 키, 오른쪽 그림은 → 키를 누르세요. 그림을 눌러도 됩니다.\n"
    "- 되도록 빠르고 정확하게 고르세요.\n"
    "- 처음에 연습이 있고, 중간에 한 번 쉬어 갑니다. 7분쯤 걸립니다.\n"
    "\n"
    "일주일에 한 번쯤 하시면 규칙이 바뀔 때 드는 시간을 주마다 비교할 수 있습니다.\n"
    "\n"
    "이 점검은 진단이 아니며, 기준 점수와 비교하지 않습니다.\n"
    "특정 기관의 검사나 프로그램과는 관련이 없습니다.\n";

dual_task::StudyScreen screen(std::string title, std::string image,
                              std::vector<std::string> lines) {
  return {std::move(title), std::move(image), std::move(lines)};
}

}  // namespace

// Built on the first call and shared by reference afterwards. It reads this file's namespace-scope
// strings, so that call must not come from another file's static initialiser, which may run before
// they are constructed.
const dual_task::TextCatalogue& checkup_texts() {
  static const dual_task::TextCatalogue texts{
      CHECKUP_TITLE,
      CHECKUP_SUBTITLE,
      GUIDE,
      {
          {"press_space", "화면을 눌러 시작하세요"},
          {"controls", "← 왼쪽 그림   → 오른쪽 그림"},
          {"level", "묶음"},
          {"level_score_line", "이번 묶음 맞힘 {} / {}"},
          {"total_score_line", "모두 맞힘 {} / {}"},
          {"question", "문항"},
          {"score", "맞힘"},
          {"paper_basis", "규칙 전환 점검 · 진단이 아닙니다"},
          {"pick_answer", "위의 낱말대로 고르세요."},
          {"study_now", "잠시 읽어 보세요."},
          {"study_continue", "화면을 누르거나 스페이스를 누르세요."},
          {"correct", "맞았습니다."},
          {"wrong", "다른 쪽입니다."},
          {"complete", "이 묶음을 마쳤습니다."},
          {"all_complete", "점검을 모두 마쳤습니다."},
          {"next_level", "화면을 누르면 다음 묶음으로 갑니다."},
          {"menu", "화면을 누르면 처음 화면으로 돌아갑니다."},
          {"press_i", "I: 점검 안내"},
          {"license_title", "점검 안내"},
          {"press_esc", "ESC 또는 화면 터치로 처음 화면으로 돌아갑니다."},
          // The page's downloads, apart from the first game's files of the same store.
          {"sessions_download", "규칙점검_점검별_기록.csv"},
          {"trials_download", "규칙점검_문항별_기록.csv"},
          {"sessions_row_word", "점검"},
      }};
  return texts;
}

// The particles after the word are fixed, which fits because both 색깔 and 모양 end in a consonant; a
// word ending in a vowel would need 가 and 면 instead. A wrong answer under the colour rule gives
// "'색깔'이면 색깔이 같은 쪽입니다."
std::string practice_feedback(Rule rule, bool correct) {
  const std::string word = rule_word(rule);
  if (correct) return "맞았습니다. " + word + "이 같은 쪽입니다.";
  return "'" + word + "'이면 " + word + "이 같은 쪽입니다.";
}

// Returns one screen for any block. A scored block that is not mixed must have its rule set, since
// the rule is dereferenced below; for a mixed block the kind is tested first and the rule is not
// read.
std::vector<dual_task::StudyScreen> block_screens(const Block& block, bool first_scored) {
  const std::string keys = "왼쪽은 ← 키, 오른쪽은 → 키. 그림을 눌러도 됩니다.";
  std::vector<dual_task::StudyScreen> screens;
  if (block.practice) {
    if (block.kind == BlockKind::Mixed) {
      screens.push_back(
          screen("섞어서 연습하기", "",
                 {"이제 '색깔'과 '모양'이 섞여 나옵니다.", "문항마다 위의 낱말을 보고 고르세요.",
                  "연습은 점수에 넣지 않습니다."}));
    } else if (block.rule == Rule::Colour) {
      screens.push_back(screen("색깔로 고르기", cue_sign_key(Rule::Colour),
                               {"위에 '색깔'이 나오면", "가운데 그림과 색깔이 같은 쪽을 고르세요.",
                                "모양은 상관없습니다.", keys}));
    } else {
      screens.push_back(screen("모양으로 고르기", cue_sign_key(Rule::Shape),
                               {"위에 '모양'이 나오면", "가운데 그림과 모양이 같은 쪽을 고르세요.",
                                "색깔은 상관없습니다.", keys}));
    }
    return screens;
  }
  // The rest is the same screen as the block's own, so that the pause is one press.
  std::vector<std::string> lines;
  // This assignment replaces the whole list, so it has to come before the lines appended below.
  if (block.rest_before) {
    lines = {"절반을 마쳤습니다.", "눈을 잠시 감고 어깨를 펴 보세요.", "준비되면 이어서 합니다."};
  }
  if (first_scored) lines.push_back("연습을 마쳤습니다. 이제부터 셉니다.");
  if (block.kind == BlockKind::Mixed) {
    lines.push_back("'색깔'과 '모양'이 섞여 나옵니다.");
  } else {
    lines.push_back(std::string("이번에는 '") + rule_word(*block.rule) + "'만 나옵니다.");
  }
  lines.push_back("되도록 빠르고 정확하게 고르세요.");
  // The rest title wins over the block's own, yet the picture still follows the block: a colour
  // block after the rest is headed "잠시 쉬어 가세요" and shows the colour cue sign.
  screens.push_back(screen(block.rest_before                ? "잠시 쉬어 가세요"
                           : block.kind == BlockKind::Mixed ? "섞어서 고르기"
                           : block.rule == Rule::Colour     ? "색깔로 고르기"
                                                            : "모양으로 고르기",
                           block.kind == BlockKind::Mixed ? "" : cue_sign_key(*block.rule),
                           std::move(lines)));
  return screens;
}

}  // namespace checkup
