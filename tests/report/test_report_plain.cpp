// The report read by its players and their carers: a first screen in plain words and seconds,
// the carer's ranges named for what they are ranges of, one game's figure only after its range,
// seconds as the pages write them, and the care centre's legend and cards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "dual_task/report/progress_stats.h"
#include "dual_task/report/report_text.h"

namespace {

using dual_task::AnsweredTrial;
using dual_task::Direction;
using dual_task::SessionSummary;
using dual_task::Transition;
namespace text = dual_task::report::text;

// An older player's games, two a week: usual time 1.6 s, log-normal spread 0.3, the true switch
// cost moving from `cost_first` to `cost_last`; `levels` levels of each game played.
std::vector<SessionSummary> history(int games, double cost_first, double cost_last, int levels,
                                    std::uint64_t seed) {
  dual_task::Resampler random(seed);
  auto uniform = [&] {
    return (static_cast<double>(random.next() >> 11) + 0.5) / 9007199254740992.0;
  };
  auto normal = [&] {
    return std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
  };
  std::vector<SessionSummary> sessions;
  for (int g = 0; g < games; ++g) {
    const double f = games > 1 ? static_cast<double>(g) / (games - 1) : 0;
    const double cost = cost_first + f * (cost_last - cost_first);
    std::vector<AnsweredTrial> trials;
    for (int level = 1; level <= levels; ++level) {
      for (int q = 1; q <= 6; ++q) {
        AnsweredTrial t;
        t.trial_index = static_cast<int>(trials.size()) + 1;
        t.level = level;
        t.transition = q == 1                ? Transition::First
                       : level > 7 || q == 4 ? Transition::Switch
                                             : Transition::Repeat;
        t.correct = uniform() >= 0.08;
        t.rt_ms = static_cast<int>(std::lround(1600 * std::exp(0.3 * normal()) +
                                               (t.transition == Transition::Switch ? cost : 0)));
        trials.push_back(t);
      }
    }
    SessionSummary s;
    char at[32];
    std::snprintf(at, sizeof at, "2026-11-%02dT10:00:00", 1 + g * 7 / 2);
    s.started_at = at;
    s.has_session_row = true;
    s.status = levels == 20 ? "completed" : "stopped";
    for (const AnsweredTrial& t : trials) {
      (t.correct ? s.correct : s.wrong)++;
      if (t.correct) s.rts.push_back(t.rt_ms);
    }
    s.accuracy = static_cast<double>(s.correct) / static_cast<double>(s.correct + s.wrong);
    s.median_rt_ms = dual_task::median(std::vector<double>(s.rts.begin(), s.rts.end()));
    s.trial_rows = static_cast<int>(trials.size());
    s.switch_cost = dual_task::compute_switch_cost(trials);
    sessions.push_back(s);
  }
  return sessions;
}

// The text of the page's section `id`, empty when it has none.
std::string section(const std::string& page, const std::string& id) {
  const std::size_t at = page.find("<section id=\"" + id + "\"");
  if (at == std::string::npos) return {};
  return page.substr(at, page.find("</section>", at) - at);
}

TEST(PlainReport, FirstScreenLeadsAndEveryRangeSaysWhatItIsARangeOf) {
  struct Case {
    const char* name;
    std::vector<SessionSummary> sessions;
    bool pooled_cost;     // the four weeks give a switch cost
    bool last_game_cost;  // the last game does
    bool change_unknown;  // too few games to compare halves
  };
  const std::vector<Case> cases = {
      {"falling", history(8, 800, 100, 20, 13), true, true, false},
      {"unchanging", history(8, 150, 150, 20, 4), true, true, false},
      {"one game", history(1, 150, 150, 20, 5), true, true, true},
      {"no switch cost", history(4, 150, 150, 1, 6), false, false, false},
  };
  for (const Case& c : cases) {
    dual_task::ReportData data;
    data.sessions = c.sessions;
    // The fixture is what its case says.
    ASSERT_EQ(c.sessions.back().switch_cost.cost_ms.has_value(), c.last_game_cost) << c.name;
    const std::string page = dual_task::render_progress_report(data);
    const std::string first = section(page, "first");
    const std::string recent = section(page, "recent");
    const std::string last = section(page, "last");
    ASSERT_FALSE(first.empty()) << c.name;
    // The first screen comes before the carer's figures, and holds neither a range nor a count
    // of questions nor a millisecond: the weeks' accuracy and usual time, in seconds.
    EXPECT_LT(page.find("<section id=\"first\""), page.find("<section id=\"recent\"")) << c.name;
    EXPECT_EQ(first.find('~'), std::string::npos) << c.name << first;
    EXPECT_EQ(first.find("밀리초"), std::string::npos) << c.name;
    EXPECT_EQ(first.find("전환 비용"), std::string::npos) << c.name;
    EXPECT_TRUE(std::regex_search(
        first, std::regex("맞혔고, 답을 고르는 데 보통 <strong>[0-9]+\\.[0-9]초")))
        << c.name << first;
    EXPECT_NE(first.find(c.change_unknown ? "에 한 번 연습하면서" : "최근 4주(11월 1일부터"),
              std::string::npos)
        << c.name << first;

    if (c.pooled_cost) {
      // The range is the four weeks pooled, and says so before its figures.
      const std::size_t named = recent.find("이 지난 4주 평균의 범위는 대략 ");
      EXPECT_NE(named, std::string::npos) << c.name << recent;
      EXPECT_NE(recent.find("지난 4주 평균으로 보면"), std::string::npos) << c.name;
      EXPECT_NE(recent.find("지금의 값은 이 범위 밖일 수 있습니다"), std::string::npos) << c.name;
      EXPECT_TRUE(std::regex_search(
          recent, std::regex("대략 -?[0-9]+\\.[0-9]{2}~-?[0-9]+\\.[0-9]{2}초 사이")))
          << c.name;
    } else {
      EXPECT_NE(recent.find("자료가 부족합니다"), std::string::npos) << c.name;
      EXPECT_EQ(recent.find("평균의 범위는"), std::string::npos) << c.name;
    }
    if (c.last_game_cost) {
      // One game's figure only after its range and what the range allows one to say.
      const std::size_t range = last.find("이번 한 번의 연습으로 본 전환 비용의 범위는 대략 ");
      const std::size_t figure = last.find("이번 한 번의 연습만으로 계산하면");
      ASSERT_NE(range, std::string::npos) << c.name << last;
      ASSERT_NE(figure, std::string::npos) << c.name;
      EXPECT_LT(range, figure) << c.name;
      const std::size_t cannot_tell = last.find("이 게임으로는 알 수 없습니다", range);
      if (cannot_tell != std::string::npos && cannot_tell < last.find("</p>", range)) {
        EXPECT_LT(cannot_tell, figure) << c.name;
      }
    }
    EXPECT_EQ(page.find("우연히 생길 수 있는 정도"), std::string::npos) << c.name;
    EXPECT_EQ(page.find("밀리초</strong>"), std::string::npos) << c.name;
  }
}

// A true fall the four weeks are too few to show: the page says the game cannot tell, never that
// the difference is one chance gives.
TEST(PlainReport, ATrueFallTooNoisyToShowIsOneTheGameCannotTell) {
  const std::vector<SessionSummary> sessions = history(8, 350, 150, 20, 8);
  const auto window = dual_task::window_sessions(sessions, sessions.size() - 1);
  ASSERT_EQ(dual_task::switch_cost_change(window).direction, Direction::Steady)
      << "the fixture's fall is within the noise of eight games";
  dual_task::ReportData data;
  data.sessions = sessions;
  const std::string recent = section(dual_task::render_progress_report(data), "recent");
  const std::size_t change = recent.find("전환 비용의 변화:");
  ASSERT_NE(change, std::string::npos);
  const std::string words = recent.substr(change, recent.find("</p>", change) - change);
  EXPECT_NE(words.find("달라졌는지는 이 게임으로는 알 수 없습니다"), std::string::npos) << words;
  EXPECT_EQ(words.find("우연"), std::string::npos) << words;
}

TEST(PlainReport, SecondsAsThePagesWriteThem) {
  struct Case {
    double ms;
    int decimals;
    const char* shown;
  };
  for (const Case& k : {Case{1449, 1, "1.4초"},
                        {1450, 1, "1.5초"},  // a half away from zero
                        {999.5, 1, "1.0초"},
                        {276, 2, "0.28초"},
                        {-276, 2, "-0.28초"},
                        {-1005, 2, "-1.01초"},
                        {5, 2, "0.01초"},
                        {-5, 2, "-0.01초"},
                        {4, 2, "0.00초"},
                        {-3, 2, "0.00초"},  // never "-0.00초"
                        {0, 2, "0.00초"}}) {
    EXPECT_EQ(text::seconds(k.ms, k.decimals), k.shown) << k.ms;
  }
  EXPECT_EQ(text::seconds_range({-699, 943}, 2), "-0.70~0.94초");
  EXPECT_EQ(text::seconds_range({-4, 2}, 2), "0.00~0.00초");
  // A cost is the difference of its two times as shown beside it, so the parts add up: 1.25 and
  // 1.01 give 0.24, though 248 ms alone would read 0.25.
  EXPECT_EQ(text::cost_seconds(1254, 1006), "0.24초");
  EXPECT_EQ(text::cost_seconds(1004, 1000), "0.00초");
  EXPECT_EQ(text::cost_seconds(1000, 1276), "-0.28초");
}

// The index's legend says that no arrow is not no change; its cells and the person's table's
// carry their column's name and a class for the cards of a narrow screen.
TEST(PlainReport, IndexLegendAndCardsLabelledByClass) {
  dual_task::CentreData centre;
  dual_task::ReportData data;
  data.sessions = history(8, 150, 150, 20, 9);
  centre.people.push_back({"김영희", data});
  centre.people.push_back({"박철수", dual_task::ReportData{}});
  const std::string index = dual_task::render_centre_index(centre);
  EXPECT_NE(index.find("화살표가 없다고 달라지지 않은 것은 아닙니다"), std::string::npos);
  EXPECT_NE(index.find("실제로 좋아진 사람도 화살표 없이"), std::string::npos);
  EXPECT_NE(index.find(std::string("<th scope=\"col\">") + text::COLUMN_RECENT_COST),
            std::string::npos);
  EXPECT_NE(index.find("<table class=\"cards\">"), std::string::npos);
  EXPECT_TRUE(std::regex_search(
      index, std::regex("data-label=\"전환 비용 \\(최근 4주 평균\\)\">-?[0-9]+\\.[0-9]{2}초<br>")));

  const std::string page = dual_task::render_progress_report(data);
  EXPECT_NE(page.find("<table class=\"cards\">"), std::string::npos);
  for (const std::string& html : {index, page}) {
    // Every figure's cell names its column and what it holds: no style goes by position.
    const std::regex cell("<td([^>]*)>");
    int cells = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), cell);
         it != std::sregex_iterator(); ++it) {
      const std::string attributes = (*it)[1];
      ++cells;
      EXPECT_NE(attributes.find("class=\""), std::string::npos) << attributes;
      if (attributes.find("colspan") == std::string::npos) {
        EXPECT_NE(attributes.find("data-label=\""), std::string::npos) << attributes;
      }
    }
    EXPECT_GT(cells, 4);
  }
}

}  // namespace
