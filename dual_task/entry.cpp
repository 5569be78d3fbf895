// The start-up banner and the end of a run, shared by the desktop and browser entries.
#include "dual_task/entry.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "dual_task/constants.h"
#include "dual_task/game.h"
#include "dual_task/language.h"
#include "platform/platform_utils.h"
#include "ui_kit/family_texts.h"

namespace dual_task {

void print_banner() {
  const std::string rule(60, '=');
  std::cout << rule << "\n"
            << GAME_TITLE << "\n"
            << GAME_SUBTITLE << "\n"
            << rule << "\n"
            << fill_text(family_text("banner_platform"), {get_platform()}) << std::endl;
}

// A record that could not be written is never lost silently: each file with rows still
// unwritten is named with the reason (a record file that is a link says where it points), and so
// is every row that was written but not synced.
void report_lost_record(ChoiceGame& game) {
  game.retry_waiting_records();
  const RecordWriter& writer = game.session_logger()->writer();
  std::vector<std::pair<std::string, std::pair<std::string, int>>> lost;  // path, reason, rows
  for (const RecordWriter::Pending& p : writer.pending()) {
    auto it = std::find_if(lost.begin(), lost.end(),
                           [&](const auto& l) { return l.first == p.path.u8string(); });
    if (it == lost.end()) {
      lost.push_back({p.path.u8string(), {p.reason, 1}});
    } else {
      ++it->second.second;
    }
  }
  for (const auto& [path, why] : lost) {
    std::cerr << "세션 기록을 저장하지 못했습니다 (session record not saved): " << path << ": "
              << why.first << " (" << why.second << (why.second == 1 ? " row)" : " rows)")
              << std::endl;
  }
  for (const std::string& warning : writer.warnings()) {
    std::cerr << "세션 기록을 디스크에 확정하지 못했습니다 (session record not synced): " << warning
              << std::endl;
  }
  for (const auto& [reason, times] : writer.failed_attempts()) {
    std::cerr << "기록을 쓰지 못해 다시 시도했습니다 (record write failed, tried again): " << reason
              << " (" << times << (times == 1 ? " time)" : " times)") << std::endl;
  }
  for (const std::string& repair : writer.repairs()) {
    std::cerr << "기록 파일을 손보았습니다 (record file repaired): " << repair << std::endl;
  }
  // Rows below a header that a reader may not know are kept, but never without a word.
  for (const std::string& note : writer.header_notes()) {
    std::cerr << "기록 파일의 첫 줄이 이 게임의 머리글과 다릅니다 (record file header not "
                 "recognised): "
              << note << std::endl;
  }
}

void finish_and_report(Game& game) {
  game.finish_session("stopped");
  // Every row made so far is tried on the record queue, which then ends: from here on this
  // thread alone touches the writer.
  game.settle_records();
  const std::size_t waiting = game.session_logger()->writer().pending().size();
  report_lost_record(game);
  // Rows that only this last try wrote were not in the build asked for at their session's end:
  // one more build, so that the page on disk agrees with the files once the game has closed.
  if (game.session_logger()->writer().pending().size() < waiting) game.request_report();
  // The page on disk shows this run's last session before the program ends, and a failure to
  // write it is named below.
  game.wait_for_report();
  if (game.report_error) {
    std::cerr << "기록 보고서를 쓰지 못했습니다 (progress report not written): "
              << *game.report_error << std::endl;
  }
}

}  // namespace dual_task
