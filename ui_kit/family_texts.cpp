#include "ui_kit/family_texts.h"

#include <algorithm>

namespace dual_task {

const TextList& family_texts() {
  static const TextList texts{
      // The window caption of a game that names none of its own.
      {"caption", "인지 훈련"},
      // The start-up banner's last line.
      {"banner_platform", "현재 플랫폼: {}"},
      // The family's records folder where a platform keeps one per game (macOS): the first
      // game's title, so that every game's files lie side by side as on the other platforms.
      {"records_folder", "키르담"},
      // The lines on standard error that name, at the end of a run, the records that could not
      // be written; the English keeps them readable where the terminal has no Korean font.
      {"record_not_saved", "세션 기록을 저장하지 못했습니다 (session record not saved)"},
      {"record_not_synced", "세션 기록을 디스크에 확정하지 못했습니다 (session record not synced)"},
      {"record_write_retried",
       "기록을 쓰지 못해 다시 시도했습니다 (record write failed, tried again)"},
      {"record_file_repaired", "기록 파일을 손보았습니다 (record file repaired)"},
      {"record_header_unknown",
       "기록 파일의 첫 줄이 이 게임의 머리글과 다릅니다 (record file header not recognised)"},
      // The engine's summary lines: a level's score and the game's.
      {"level_score_line", "이번 단계 점수 {} / {}"},
      {"total_score_line", "전체 점수 {} / {}"},
      // The browser dialogs: titles carry no final full stop.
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
      // The page's question before a level summary's way to the menu ends a game under way.
      {"leave_title", "게임을 끝낼까요?"},
      {"leave_body", "지금 끝내면 이 게임은 여기까지만 기록되고 처음 화면으로 갑니다."},
      {"leave_stay", "계속하기"},
      {"leave_end", "게임 끝내기"},
      // Why the browser does not keep the records, and where this visit's rows are meanwhile.
      {"storage_blocked", "이 브라우저 설정이 기록 저장을 막고 있습니다."},
      {"storage_full", "저장 공간이 가득 차서 기록을 저장하지 못했습니다."},
      {"storage_passing", "기록을 잠시 저장하지 못했습니다. 곧 다시 저장합니다."},
      {"storage_in_stash", "기록은 이 브라우저에 임시로 보관합니다."},
      {"storage_in_tab", "기록은 이 탭에 남아 있습니다."},
      {"storage_only_in_tab", "기록은 이 탭에만 남아서, 탭을 닫으면 사라집니다."},
      {"storage_can_download", "\"기록 내려받기\"로 받아 둘 수도 있습니다."},
      {"storage_download_first", "탭을 닫기 전에 \"기록 내려받기\"로 받아 두세요."},
      // The record downloads: the files' names, the word for one row of each, what the page says.
      {"sessions_download", "게임별_기록.csv"},
      {"trials_download", "문항별_기록.csv"},
      {"sessions_row_word", "게임"},
      {"trials_row_word", "문항"},
      {"records_downloaded", "{} 파일을 내려받았습니다. ({} {}개)"},
      {"records_none", "아직 저장된 기록이 없습니다. 게임을 하고 나면 볼 수 있습니다."},
      {"records_unreadable", "기록을 읽지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요."},
      {"report_unshown", "기록을 보여 주지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요."},
  };
  return texts;
}

std::string family_text(const std::string& key) {
  const TextList& texts = family_texts();
  const auto it = std::find_if(texts.begin(), texts.end(),
                               [&](const auto& entry) { return entry.first == key; });
  return it == texts.end() ? key : it->second;
}

const std::vector<std::string>& page_text_keys() {
  static const std::vector<std::string> keys{
      "leave_title",        "leave_body",          "leave_stay",           "leave_end",
      "storage_blocked",    "storage_full",        "storage_passing",      "storage_in_stash",
      "storage_in_tab",     "storage_only_in_tab", "storage_can_download", "storage_download_first",
      "sessions_download",  "trials_download",     "sessions_row_word",    "trials_row_word",
      "records_downloaded", "records_none",        "records_unreadable",   "report_unshown",
  };
  return keys;
}

std::string fill_text(const std::string& pattern, std::initializer_list<std::string> values) {
  std::string out;
  std::size_t at = 0;
  for (const std::string& value : values) {
    const std::size_t hole = pattern.find("{}", at);
    if (hole == std::string::npos) break;
    out.append(pattern, at, hole - at).append(value);
    at = hole + 2;
  }
  return out.append(pattern, at, std::string::npos);
}

}  // namespace dual_task
