// The page the installers put where the report will be, before the first game: its words are the
// report's own (PAGE_TITLE, INTRO_LEAD, NO_RECORDS_YET), so the two never tell a person different
// things. The page is a file of its own because the installers copy it from the source tree.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dual_task/report/report_text.h"

namespace {

namespace text = dual_task::report::text;

std::string read_page() {
  std::ifstream in(std::string(PACKAGING_DIR) + "/no_records.html", std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(NoRecordsPage, SaysWhatTheReportSaysInItsWords) {
  std::string page = read_page();
  ASSERT_FALSE(page.empty());
  const std::string pieces[] = {
      std::string("<title>") + text::PAGE_TITLE + "</title>",
      std::string("<h1>") + text::PAGE_TITLE + "</h1>",
      std::string("<p class=\"lead\">") + text::INTRO_LEAD + "</p>",
      std::string("<p class=\"big\">") + text::NO_RECORDS_YET + "</p>",
  };
  for (const std::string& piece : pieces) {
    const auto at = page.find(piece);
    ASSERT_NE(at, std::string::npos) << piece;
    page.erase(at, piece.size());
  }
  // No other Korean word: anything the page says comes from the report's catalogue. (Hangul
  // syllables are U+AC00..U+D7A3, lead bytes 0xEA..0xED in UTF-8.)
  const auto hangul = page.find_first_of("\xEA\xEB\xEC\xED");
  EXPECT_EQ(hangul, std::string::npos) << page.substr(hangul == std::string::npos ? 0 : hangul, 60);
}

}  // namespace
