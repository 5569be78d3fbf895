// Figures that read true: halves rounded away from zero, a small switch cost in milliseconds,
// time axes whose labels never repeat, and dates of one day told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "report_pages.h"

namespace {

using report_test::session_with;

TEST(Figures, HalvesRoundAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  for (const Case& k : {Case{0.65, 1, "0.7"},
                        {0.35, 1, "0.4"},
                        {12.5, 0, "13"},
                        {-12.5, 0, "-13"},
                        {0.145 * 100, 0, "15"},
                        {2.675, 2, "2.68"},
                        {1.25, 1, "1.3"},
                        {-0.04, 1, "0.0"},
                        {0.04, 1, "0.0"},
                        {739.5, 0, "740"},
                        {7, 2, "7.00"}}) {
    EXPECT_EQ(dual_task::fixed_text(k.value, k.decimals), k.text) << k.value;
  }
}

// The texts of the chart with this id, the lines of one text joined by a space.
std::vector<std::string> chart_texts(const std::string& html, const std::string& id) {
  std::vector<std::string> texts;
  const std::size_t start = html.find("<svg class=\"chart\" id=\"" + id + "\"");
  if (start == std::string::npos) return texts;
  const std::size_t end = html.find("</svg>", start);
  for (std::size_t at = html.find("<text", start); at < end; at = html.find("<text", at + 1)) {
    const std::size_t open = html.find('>', at) + 1;
    const std::string inner = html.substr(open, html.find("</text>", open) - open);
    std::string text;
    bool in_tag = false;
    for (const char c : inner) {
      if (c == '<' && !in_tag && !text.empty()) text += ' ';
      if (c == '<' || c == '>')
        in_tag = c == '<';
      else if (!in_tag)
        text += c;
    }
    // The closing tag of a line leaves a trailing space.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    texts.push_back(text);
  }
  return texts;
}

// A small cost's axis is in milliseconds, where steps of a thousandth of a second would read
// badly; every sentence gives it in seconds.
TEST(Figures, SmallSwitchCostAxisInMillisecondsItsWordsInSeconds) {
  dual_task::ReportData data;
  for (const char* t : {"2026-03-02T10:00:00", "2026-03-03T10:00:00", "2026-03-04T10:00:00"}) {
    data.sessions.push_back(session_with(t, 700, 740));
  }
  const std::string html = dual_task::render_progress_report(data);
  const std::vector<std::string> axis = chart_texts(html, "chart-switch-cost");
  EXPECT_NE(std::find(axis.begin(), axis.end(), "40"), axis.end());
  EXPECT_NE(std::find(axis.begin(), axis.end(), "단위: 밀리초"), axis.end());
  EXPECT_NE(html.find("전환 비용: 처음 0.04초 → 마지막 0.04초"), std::string::npos);
  // Outside the charts, milliseconds appear only where the page explains its units.
  std::string words = html;
  for (std::size_t at; (at = words.find("<svg")) != std::string::npos;) {
    words.erase(at, words.find("</svg>", at) + 6 - at);
  }
  words.erase(words.find("<section id=\"about\""));
  EXPECT_EQ(words.find("밀리초"), std::string::npos);
  EXPECT_NE(html.find("보통 <strong>0.04초</strong> 더 걸렸습니다 (같은 규칙 0.70초, 바뀐 "
                      "규칙 0.74초)."),
            std::string::npos);
  EXPECT_NE(html.find("data-label=\"전환 비용\">0.04초</td>"), std::string::npos);
  EXPECT_NE(html.find("정답률은 <strong>88%</strong>"), std::string::npos);  // 87.5 %
  EXPECT_EQ(html.find("0.0초"), std::string::npos);
}

// Whatever the values, no grid label of a time axis reads like another, and there are enough of
// them to read the values against.
TEST(Figures, TimeAxisLabelsNeverRepeat) {
  struct Case {
    double low_cost, high_cost;
    const char* unit;
  };
  for (const Case& k : {Case{40, 40, "밀리초"},
                        {3, 7, "밀리초"},
                        {-30, 20, "밀리초"},
                        {0, 0, "밀리초"},
                        {1200, 1260, "초"},
                        {-1500, 900, "초"},
                        {2000, 9000, "초"},
                        {-999, 999, "밀리초"}}) {
    dual_task::ReportData data;
    data.sessions.push_back(session_with("2026-03-02T10:00:00", 700, 700 + k.low_cost));
    data.sessions.push_back(session_with("2026-03-03T10:00:00", 700, 700 + k.high_cost));
    std::vector<std::string> texts =
        chart_texts(dual_task::render_progress_report(data), "chart-switch-cost");
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("단위: ") + k.unit), texts.end())
        << k.low_cost << " " << k.high_cost;
    std::vector<std::string> grid;
    for (const std::string& t : texts) {
      if (t.find("월") == std::string::npos && t.find("단위") == std::string::npos)
        grid.push_back(t);
    }
    EXPECT_GE(grid.size(), 3u) << k.low_cost << " " << k.high_cost;
    std::sort(grid.begin(), grid.end());
    EXPECT_EQ(std::adjacent_find(grid.begin(), grid.end()), grid.end())
        << k.low_cost << " " << k.high_cost << ": " << testing::PrintToString(grid);
  }
}

// Sessions of one day get the time under them; of one minute, the seconds; of one second, a
// number.
TEST(Figures, DatesOfOneDayAreToldApart) {
  struct Case {
    std::vector<const char*> starts;
    std::vector<const char*> labels;  // every label shown, in order
  };
  const std::vector<Case> cases = {
      {{"2026-03-05T09:00:00", "2026-03-05T14:30:00", "2026-03-06T10:00:00"},
       {"3월 5일 09:00", "3월 5일 14:30", "3월 6일"}},
      {{"2026-03-05T09:00:10", "2026-03-05T09:00:40", "2026-03-06T10:00:00"},
       {"3월 5일 09:00:10", "3월 5일 09:00:40", "3월 6일"}},
      {{"2026-03-05T09:00:10", "2026-03-05T09:00:10", "2026-03-06T10:00:00"},
       {"3월 5일 09:00:10 (1)", "3월 5일 09:00:10 (2)", "3월 6일"}},
  };
  for (const Case& k : cases) {
    dual_task::ReportData data;
    for (const char* t : k.starts) data.sessions.push_back(session_with(t, 700, 900));
    std::vector<std::string> dates;
    for (const std::string& t :
         chart_texts(dual_task::render_progress_report(data), "chart-accuracy")) {
      if (t.find("월") != std::string::npos) dates.push_back(t);
    }
    EXPECT_EQ(dates, std::vector<std::string>(k.labels.begin(), k.labels.end()));
  }
  // Many sessions on one day: as many labels as fit, none the same.
  dual_task::ReportData day;
  for (int h = 10; h < 22; ++h) {
    day.sessions.push_back(session_with("2026-03-05T" + std::to_string(h) + ":00:00", 700, 900));
  }
  std::vector<std::string> dates;
  for (const std::string& t :
       chart_texts(dual_task::render_progress_report(day), "chart-accuracy")) {
    if (t.find("월") != std::string::npos) dates.push_back(t);
  }
  EXPECT_GE(dates.size(), 2u);
  std::sort(dates.begin(), dates.end());
  EXPECT_EQ(std::adjacent_find(dates.begin(), dates.end()), dates.end());
}

}  // namespace
