// The ranges kept beside the records from one build to the next: a page made with them is the
// page made without them, whatever happened to the records or to the kept file in between, and a
// change to the records draws again exactly the ranges of the sessions it touched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dual_task/report/chart_series.h"
#include "dual_task/report/progress_report.h"
#include "dual_task/report/range_cache.h"
#include "dual_task/report/session_join.h"
#include "report_sample.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::lines_of;
using test_support::read_file;
using test_support::TempDir;
using test_support::text_of;
using test_support::write_text;

const std::string SESSIONS = "velmora_40_dual_task_switching_sessions.csv";
const std::string TRIALS = "velmora_40_dual_task_switching_trials.csv";
const std::string CACHE = dual_task::RANGE_CACHE_FILE_NAME;
// More sessions than the charts have points, so a point stands for a week of them.
constexpr int SESSION_COUNT = 90;

// One game of a later day than any of the sample's, as a session row and its trial rows.
report_sample::Files later_game() {
  report_sample::Files game = report_sample::make(1, 5);
  for (std::string* text : {&game.sessions, &game.trials}) {
    std::vector<std::string> lines = lines_of(*text);
    lines.erase(lines.begin());  // the header
    for (std::string& line : lines) {
      for (std::size_t at; (at = line.find("2026-01-01T")) != std::string::npos;) {
        line.replace(at, 11, "2026-06-01T");
      }
    }
    *text = text_of(lines);
  }
  return game;
}

const std::string LATER_START = "2026-06-01T09:00:00";

// The start of the sample's session `n`, oldest first.
std::string start_of(const fs::path& dir, std::size_t n) {
  return dual_task::load_report_data(dir).sessions.at(n).started_at;
}

// Gives one usable switch question of levels 1-7 of the session starting at `started` another
// time; its range then changes. False when the session has no such question.
bool change_switch_time(const fs::path& dir, const std::string& started) {
  std::vector<std::string> lines = lines_of(read_file(dir / TRIALS));
  bool changed = false;
  for (std::string& line : lines) {
    if (line.rfind(started + ",", 0) != 0) continue;
    std::vector<std::string> f;
    for (std::size_t at = 0;;) {
      const std::size_t comma = line.find(',', at);
      f.push_back(line.substr(at, comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    if (f[7] != "switch" || std::stoi(f[2]) > 7 || f[15] != "1") continue;
    f[16] = std::to_string(std::stoi(f[16]) + 2500);
    line.clear();
    for (const std::string& field : f) line += (line.empty() ? "" : ",") + field;
    changed = true;
    break;
  }
  write_text(dir / TRIALS, text_of(lines));
  return changed;
}

// Changes a switch time of the first session from the 40th on that has a switch cost (the sample's
// draws differ between standard libraries, so which sessions have one does too); gives its start.
std::string change_a_costed_session(const fs::path& dir) {
  const dual_task::ReportData data = dual_task::load_report_data(dir);
  for (std::size_t n = 40; n < data.sessions.size(); ++n) {
    const dual_task::SessionSummary& s = data.sessions[n];
    if (s.switch_cost.cost_ms && change_switch_time(dir, s.started_at)) return s.started_at;
  }
  ADD_FAILURE() << "no session of the sample has a switch cost to change";
  return {};
}

// The page of `dir` with no cache at all: the cache file is put aside while it is made, so that
// its being there cannot change what the folder shows either.
std::string page_without_cache(const fs::path& dir) {
  // Beside the folder under its own unique name: a shared name would collide with other runs.
  const fs::path aside = fs::path(dir.string() + ".aside.csv");
  const bool kept = fs::exists(dir / CACHE);
  if (kept) fs::rename(dir / CACHE, aside);
  std::string page = dual_task::render_progress_report(dual_task::load_report_data(dir));
  if (kept) fs::rename(aside, dir / CACHE);
  return page;
}

struct Build {
  std::string page;
  dual_task::ReportData data;
};

// What the program does: the records read, the kept ranges taken, the page made, the ranges kept.
Build build_with_cache(const fs::path& dir) {
  Build b;
  b.data = dual_task::load_report_data(dir);
  dual_task::use_range_cache(b.data);
  b.page = dual_task::render_progress_report(b.data);
  EXPECT_EQ(dual_task::keep_range_cache(b.data), "");
  return b;
}

// The slot starts of the charts holding the sessions that start at `starts`.
std::set<std::string> slot_starts(const dual_task::ReportData& data,
                                  const std::set<std::string>& starts) {
  const dual_task::report::Slots slots = dual_task::report::make_slots(data.sessions);
  std::set<std::string> out;
  for (std::size_t k = 0; k < slots.members.size(); ++k) {
    for (std::size_t i : slots.members[k]) {
      if (starts.count(data.sessions[i].started_at)) out.insert(slots.dates[k]);
    }
  }
  return out;
}

struct CacheCase {
  const char* name;
  // The folder before the first build, then what happens to it before the second; the second
  // gives the sessions whose ranges must be drawn again.
  void (*before)(const fs::path& dir);
  std::set<std::string> (*change)(const fs::path& dir);
  // Whether the last four weeks' sessions differ, so the headline's ranges are drawn again.
  bool window_changed;
  bool cache_rejected;  // the kept file is not to be trusted: every range is drawn again
};

void nothing(const fs::path&) {}
void with_tablet(const fs::path& dir) {
  const report_sample::Files game = later_game();
  write_text(dir / "tablet" / SESSIONS, report_sample::SESSION_HEADER + game.sessions);
  write_text(dir / "tablet" / TRIALS, report_sample::TRIAL_HEADER + game.trials);
}

// Changes the kept file's text with `edit`, keeping its checksum line as it was.
void edit_cache(const fs::path& dir, void (*edit)(std::string&)) {
  std::string text = read_file(dir / CACHE);
  edit(text);
  write_text(dir / CACHE, text);
}

const CacheCase CACHE_CASES[] = {
    {"nothing changed", nothing, [](const fs::path&) { return std::set<std::string>{}; }, false,
     false},
    {"a trial row changed", nothing,
     [](const fs::path& dir) { return std::set<std::string>{change_a_costed_session(dir)}; }, false,
     false},
    {"a session appended to the files", nothing,
     [](const fs::path& dir) {
       const report_sample::Files game = later_game();
       std::ofstream(dir / SESSIONS, std::ios::binary | std::ios::app) << game.sessions;
       std::ofstream(dir / TRIALS, std::ios::binary | std::ios::app) << game.trials;
       return std::set<std::string>{LATER_START};
     },
     true, false},
    {"a machine's files added", nothing,
     [](const fs::path& dir) {
       with_tablet(dir);
       return std::set<std::string>{LATER_START};
     },
     true, false},
    {"a machine's files taken away", with_tablet,
     [](const fs::path& dir) {
       fs::remove_all(dir / "tablet");
       return std::set<std::string>{};
     },
     true, false},
    {"the trial file cut within its last game", nothing,
     [](const fs::path& dir) {
       std::vector<std::string> lines = lines_of(read_file(dir / TRIALS));
       lines.resize(lines.size() - 40);  // its levels 14-20: levels 1-7 stay whole
       write_text(dir / TRIALS, text_of(lines));
       return std::set<std::string>{start_of(dir, SESSION_COUNT - 1)};
     },
     true, false},
    {"the kept file cut short", nothing,
     [](const fs::path& dir) {
       edit_cache(dir, [](std::string& t) { t.resize(t.size() / 2); });
       return std::set<std::string>{};
     },
     false, true},
    {"one figure of the kept file altered", nothing,
     [](const fs::path& dir) {
       edit_cache(dir, [](std::string& t) {
         const std::size_t at = t.find('\n', t.size() / 2) - 3;
         t[at] = t[at] == '0' ? '1' : '0';
       });
       return std::set<std::string>{};
     },
     false, true},
    {"a kept file of other resampling settings", nothing,
     [](const fs::path& dir) {
       // Whole and with a right checksum, but drawn with another number of resamples.
       std::string text = read_file(dir / CACHE);
       const std::string header = dual_task::report::RangeCache::header_line();
       std::string other = header;
       other.replace(other.find(",1000,"), 6, ",2000,");
       text.replace(0, header.size(), other);
       text.erase(text.rfind("checksum,"));
       char sum[32];
       std::snprintf(sum, sizeof sum, "%016llx",
                     static_cast<unsigned long long>(dual_task::report::row_digest(text)));
       text += "checksum," + std::string(sum) + "\n";
       write_text(dir / CACHE, text);
       return std::set<std::string>{};
     },
     false, true},
    {"a FIFO under the kept file's name", nothing,
     [](const fs::path& dir) {
       // Never waited on: no writer will ever come.
       fs::remove(dir / CACHE);
       EXPECT_EQ(::mkfifo((dir / CACHE).c_str(), 0644), 0);
       return std::set<std::string>{};
     },
     false, true},
    {"a foreign file under the kept file's name", nothing,
     [](const fs::path& dir) {
       write_text(dir / CACHE, report_sample::SESSION_HEADER + std::string("a,b,c\r\n"));
       return std::set<std::string>{};
     },
     false, true},
};

TEST(RangeCache, KeptRangesGiveTheFreshPageAndDrawAgainOnlyWhatChanged) {
  for (const CacheCase& c : CACHE_CASES) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    report_sample::write(dir.path(), SESSION_COUNT, 7);
    c.before(dir.path());
    const Build first = build_with_cache(dir.path());
    ASSERT_TRUE(fs::exists(dir.path() / CACHE));
    EXPECT_EQ(first.page, page_without_cache(dir.path()));
    EXPECT_EQ(first.data.ranges->reused(), 0u);

    const std::set<std::string> touched = c.change(dir.path());
    const Build second = build_with_cache(dir.path());
    EXPECT_EQ(second.page, page_without_cache(dir.path()));
    const dual_task::report::RangeCache& ranges = *second.data.ranges;
    EXPECT_EQ(ranges.rejected(), c.cache_rejected);
    if (c.cache_rejected) {
      EXPECT_EQ(ranges.reused(), 0u);
      EXPECT_EQ(ranges.computed().size(), first.data.ranges->computed().size());
    } else {
      // The table's range of each session touched, and the chart points holding them.
      std::set<std::string> costs, points;
      bool window_drawn = false;
      for (const dual_task::report::RangeKey& key : ranges.computed()) {
        if (key.kind == "cost") {
          costs.insert(key.started_at);
        } else if (key.kind.find(':') != std::string::npos) {
          points.insert(key.started_at);  // a chart's line
        } else {
          window_drawn = true;  // the headline's pooled cost and its change
        }
      }
      EXPECT_EQ(costs, touched);
      EXPECT_EQ(points, slot_starts(second.data, touched));
      EXPECT_EQ(window_drawn, c.window_changed);
      EXPECT_GT(ranges.reused(), 0u);
    }
    // What the second build kept is taken whole by a third, which draws nothing.
    const Build third = build_with_cache(dir.path());
    EXPECT_EQ(third.page, second.page);
    EXPECT_FALSE(third.data.ranges->rejected());
    EXPECT_TRUE(third.data.ranges->computed().empty());
    EXPECT_FALSE(third.data.ranges->changed());
  }
}

// The records' folder with its kept file: the file is neither a record file nor one the page
// warns of, wherever it lies, and a build that changes nothing writes nothing.
TEST(RangeCache, TheKeptFileIsNoRecordAndIsRewrittenOnlyWhenItChanges) {
  TempDir dir;
  report_sample::write(dir.path(), 12, 3);
  build_with_cache(dir.path());
  fs::create_directories(dir.path() / "machine");
  fs::copy_file(dir.path() / CACHE, dir.path() / "machine" / CACHE);
  const dual_task::ReportData data = dual_task::load_report_data(dir.path());
  EXPECT_EQ(data.session_files, std::vector<std::string>{SESSIONS});
  EXPECT_EQ(data.trial_files, std::vector<std::string>{TRIALS});
  EXPECT_TRUE(data.unknown_files.empty());
  EXPECT_TRUE(data.unread_record_files.empty());
  EXPECT_TRUE(data.unreadable_files.empty());

  const std::string kept = read_file(dir.path() / CACHE);
  const auto written = fs::last_write_time(dir.path() / CACHE);
  fs::last_write_time(dir.path() / CACHE, written - std::chrono::hours(2));
  const Build again = build_with_cache(dir.path());
  EXPECT_FALSE(again.data.ranges->changed());
  EXPECT_EQ(fs::last_write_time(dir.path() / CACHE), written - std::chrono::hours(2));
  EXPECT_EQ(read_file(dir.path() / CACHE), kept);
}

// Every cut and every changed byte of a kept file makes it one not to trust: nothing of it is
// taken, so no range of the page can come from a damaged file.
TEST(RangeCache, AnyDamageToTheKeptFileIsNeverTrusted) {
  TempDir dir;
  report_sample::write(dir.path(), 8, 3);
  const Build first = build_with_cache(dir.path());
  const std::string whole = read_file(dir.path() / CACHE);
  ASSERT_GT(first.data.ranges->computed().size(), 4u);
  const fs::path file = dir.path() / "damaged.csv";
  auto taken = [&](const std::string& text) {
    write_text(file, text);
    dual_task::report::RangeCache cache;
    cache.load(file);
    std::size_t found = 0;
    for (const dual_task::report::RangeKey& key : first.data.ranges->computed()) {
      cache.get(key, [&] { return std::optional<dual_task::Range>(dual_task::Range{-1, 1}); });
      found = cache.reused();
    }
    return std::make_pair(found, cache.rejected());
  };
  EXPECT_EQ(taken(whole), std::make_pair(first.data.ranges->computed().size(), false));
  for (std::size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE("cut to " + std::to_string(size));
    EXPECT_EQ(taken(whole.substr(0, size)), std::make_pair(std::size_t{0}, true));
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    SCOPED_TRACE("byte " + std::to_string(at) + " changed");
    std::string text = whole;
    text[at] = static_cast<char>(text[at] ^ 0x01);
    EXPECT_EQ(taken(text), std::make_pair(std::size_t{0}, true));
  }
}

}  // namespace

namespace {

// A care centre: each person's page and the index take the ranges kept in that person's folder,
// and give the pages made without any.
TEST(RangeCache, ACentresIndexAndPagesAreThoseMadeWithoutKeptRanges) {
  TempDir centre;
  report_sample::write(centre.path() / "a" / "session_logs", 70, 1);
  report_sample::write(centre.path() / "b", 20, 2);
  const dual_task::CentreData fresh = dual_task::load_centre_data(centre.path());
  ASSERT_EQ(fresh.people.size(), 2u);
  const std::string fresh_index = dual_task::render_centre_index(fresh);
  for (int build = 0; build < 2; ++build) {
    SCOPED_TRACE(build == 0 ? "nothing kept yet" : "ranges kept by the build before");
    dual_task::CentreData kept = dual_task::load_centre_data(centre.path());
    std::vector<std::size_t> drawn;
    for (std::size_t p = 0; p < kept.people.size(); ++p) {
      dual_task::ReportData& data = kept.people[p].data;
      dual_task::use_range_cache(data);
      EXPECT_EQ(dual_task::render_progress_report(data),
                dual_task::render_progress_report(fresh.people[p].data));
      EXPECT_EQ(data.ranges->reused() > 0, build == 1);
      EXPECT_EQ(data.ranges->computed().empty(), build == 1);
      drawn.push_back(data.ranges->computed().size());
      EXPECT_EQ(dual_task::keep_range_cache(data), "");
    }
    EXPECT_EQ(dual_task::render_centre_index(kept), fresh_index);
    for (std::size_t p = 0; p < kept.people.size(); ++p) {
      EXPECT_TRUE(fs::exists(kept.people[p].data.dir / CACHE));
      EXPECT_EQ(kept.people[p].data.ranges->computed().size(), drawn[p])
          << "the index drew a range its person's page had not";
    }
  }
}

}  // namespace
