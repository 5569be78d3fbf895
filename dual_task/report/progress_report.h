// The progress report: per-session summaries (accuracy, response times, switch cost) built from
// the session and trial CSV files, and the self-contained large-print HTML page that shows them.
// Plain C++17 and libcsv, so the same code serves the game, the browser build and the
// command-line program. The files of this folder each do one part: record_loader.h reads the
// rows, session_join.h puts the sessions together, figures.h and progress_stats.h compute, and
// report_page.cpp, centre_index.cpp and svg_chart.h draw, in the words of report_text.h.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dual_task/level_plan.h"
#include "dual_task/record_schema.h"
#include "dual_task/report/time_list.h"

namespace dual_task {

namespace report {
class RangeCache;
class FamilyPart;
}  // namespace report

// Response times outside these bounds (inclusive) are anticipations or lapses, not answers.
inline constexpr int MIN_RT_MS = 200;
inline constexpr int MAX_RT_MS = 10000;
// Fewest usable trials of a kind from which a median, a rate or a cost is reported.
inline constexpr int MIN_USABLE_TRIALS = 5;

enum class Rule : std::uint8_t { Color = 0, Shape = 1, Size = 2 };
enum class Transition : std::uint8_t { First, Repeat, Switch };

// One answered question, as far as the summaries need it. The report holds one for every row of
// every trial file read, so the small fields come last, packed: 16 bytes.
struct AnsweredTrial {
  int trial_index = 0;
  int level = 1;  // 1..20
  int rt_ms = 0;
  Rule rule = Rule::Color;
  Transition transition = Transition::First;
  bool correct = false;
  bool focus_lost = false;
};

// A figure that may be missing, in eight bytes where std::optional<double> takes sixteen: a
// history of a million sessions holds a dozen per session. "None" is a quiet NaN, which no figure
// of the report ever is (medians, rates and differences of whole numbers); it reads and compares
// as std::optional<double> does.
class Figure {
 public:
  constexpr Figure() = default;
  constexpr Figure(std::nullopt_t) {}    // NOLINT(google-explicit-constructor): as optional's
  constexpr Figure(double v) : v_(v) {}  // NOLINT(google-explicit-constructor)
  constexpr Figure(const std::optional<double>& v)  // NOLINT(google-explicit-constructor)
      : v_(v ? *v : NONE) {}
  constexpr operator std::optional<double>() const {  // NOLINT(google-explicit-constructor)
    return has_value() ? std::optional<double>(v_) : std::nullopt;
  }
  constexpr bool has_value() const { return v_ == v_; }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr double operator*() const { return v_; }
  double value() const { return has_value() ? v_ : std::optional<double>().value(); }
  constexpr double value_or(double other) const { return has_value() ? v_ : other; }
  constexpr void reset() { v_ = NONE; }

  friend constexpr bool operator==(Figure a, Figure b) {
    return a.has_value() == b.has_value() && (!a.has_value() || a.v_ == b.v_);
  }
  friend constexpr bool operator!=(Figure a, Figure b) { return !(a == b); }
  friend constexpr bool operator==(Figure a, std::nullopt_t) { return !a.has_value(); }
  friend constexpr bool operator==(std::nullopt_t, Figure a) { return !a.has_value(); }
  friend constexpr bool operator!=(Figure a, std::nullopt_t) { return a.has_value(); }
  friend constexpr bool operator!=(std::nullopt_t, Figure a) { return a.has_value(); }

 private:
  static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
  double v_ = NONE;
};

// The levels by how the asked rule changes are the game's level plan (level_plan.h): the switch
// cost compares questions of levels 1..BLOCKS_LAST_LEVEL only.

// Switch cost of one session. Switch and repeat questions are compared only within the
// blocks-of-3 levels, the only levels where both occur under the same conditions; the usual
// times of the other two kinds of level stand beside it as figures of their own. A value is
// present only when it rests on at least MIN_USABLE_TRIALS trials of each kind it compares.
struct SwitchCost {
  // Response times: correct trials that survive the exclusions.
  int repeat_rt_trials = 0;
  int switch_rt_trials = 0;
  Figure repeat_median_ms;
  Figure switch_median_ms;
  Figure cost_ms;  // switch median - repeat median
  // Error rates: correct and wrong trials that survive the same exclusions (the error itself
  // is what is counted, so only "correct" is not required).
  int repeat_error_trials = 0;
  int switch_error_trials = 0;
  int repeat_errors = 0;
  int switch_errors = 0;
  Figure repeat_error_rate;  // 0..1
  Figure switch_error_rate;
  Figure error_cost;  // switch rate - repeat rate
  // Usual time in the alternating and in the three-rule levels: the trials that the exclusions
  // of the switch trials leave, correct ones only.
  int alternating_rt_trials = 0;
  int three_rule_rt_trials = 0;
  Figure alternating_median_ms;
  Figure three_rule_median_ms;
  // The usable times behind each median, for the ranges of progress_stats.h.
  TimeList repeat_rts, switch_rts, alternating_rts, three_rule_rts;
};

// Trials of one session, in any order. Leaves out each level's first trial, a trial whose
// predecessor was wrong or is missing, a trial during which focus was lost, and a response
// time under MIN_RT_MS or over MAX_RT_MS.
SwitchCost compute_switch_cost(std::vector<AnsweredTrial> trials);

// Median of the values (mean of the middle two for an even count); none for no values.
std::optional<double> median(std::vector<double> values);

// A session's start time held in place: "YYYY-MM-DDTHH:MM:SS" is longer than the text a
// std::string keeps without a heap block, and a history of a million sessions holds one per
// session. Reads and compares as the std::string it stands for; a longer text (none of this
// game's records) takes a heap block of its own, so nothing is cut.
class StartTime {
 public:
  StartTime() = default;
  StartTime(std::string_view t) { assign(t); }    // NOLINT(google-explicit-constructor)
  StartTime(const std::string& t) { assign(t); }  // NOLINT(google-explicit-constructor)
  StartTime(const char* t) { assign(t); }         // NOLINT(google-explicit-constructor)
  StartTime(const StartTime& o) { assign(o.view()); }
  StartTime& operator=(const StartTime& o) {
    if (this != &o) {
      StartTime copy(o);
      swap(copy);
    }
    return *this;
  }
  StartTime(StartTime&& o) noexcept { swap(o); }
  StartTime& operator=(StartTime&& o) noexcept {
    StartTime gone(std::move(o));
    swap(gone);
    return *this;
  }
  ~StartTime() { release(); }

  operator std::string() const { return std::string(view()); }  // NOLINT
  std::string str() const { return std::string(view()); }
  std::string_view view() const {
    return on_heap() ? std::string_view(heap_text(), heap_size()) : std::string_view(b_, tag());
  }
  std::size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }
  char operator[](std::size_t i) const { return view()[i]; }
  std::string substr(std::size_t at, std::size_t n = std::string::npos) const {
    return std::string(view().substr(at, n));
  }

  friend bool operator==(const StartTime& a, const StartTime& b) { return a.view() == b.view(); }
  friend bool operator!=(const StartTime& a, const StartTime& b) { return a.view() != b.view(); }
  friend bool operator<(const StartTime& a, const StartTime& b) { return a.view() < b.view(); }
  friend bool operator<=(const StartTime& a, const StartTime& b) { return a.view() <= b.view(); }
  friend bool operator>(const StartTime& a, const StartTime& b) { return a.view() > b.view(); }
  friend bool operator>=(const StartTime& a, const StartTime& b) { return a.view() >= b.view(); }
  friend std::string operator+(const StartTime& a, std::string_view b) { return a.str().append(b); }
  friend std::string operator+(std::string a, const StartTime& b) { return a.append(b.view()); }
  friend std::ostream& operator<<(std::ostream& out, const StartTime& t) { return out << t.view(); }

 private:
  // b_ holds the text and, in its last byte, its length; or, for a longer text, a pointer to its
  // heap block and the length, with HEAP in the last byte.
  static constexpr std::size_t ROOM = 23;
  static constexpr unsigned char HEAP = 0xFF;

  unsigned char tag() const { return static_cast<unsigned char>(b_[ROOM]); }
  bool on_heap() const { return tag() == HEAP; }
  const char* heap_text() const {
    const char* p = nullptr;
    std::memcpy(&p, b_, sizeof p);
    return p;
  }
  std::size_t heap_size() const {
    std::size_t n = 0;
    std::memcpy(&n, b_ + sizeof(char*), sizeof n);
    return n;
  }
  void assign(std::string_view t) {
    release();
    if (t.size() <= ROOM) {
      if (!t.empty()) std::memcpy(b_, t.data(), t.size());
      b_[ROOM] = static_cast<char>(t.size());
      return;
    }
    char* p = new char[t.size()];
    std::memcpy(p, t.data(), t.size());
    const std::size_t n = t.size();
    std::memcpy(b_, &p, sizeof p);
    std::memcpy(b_ + sizeof p, &n, sizeof n);
    b_[ROOM] = static_cast<char>(HEAP);
  }
  void release() {
    if (on_heap()) delete[] heap_text();
    b_[ROOM] = 0;
  }
  void swap(StartTime& o) noexcept {
    char t[sizeof b_];
    std::memcpy(t, b_, sizeof b_);
    std::memcpy(b_, o.b_, sizeof b_);
    std::memcpy(o.b_, t, sizeof b_);
  }

  alignas(8) char b_[ROOM + 1] = {};
};

struct SessionSummary {
  StartTime started_at;  // "YYYY-MM-DDTHH:MM:SS", local time, the join key
  // The offset of that local time from UTC, in minutes, when the session's trial rows carry it.
  std::optional<int> utc_offset_minutes;
  bool has_session_row = false;
  std::string status;  // from the session row; empty without one
  long long duration_seconds = 0;
  long long correct = 0;  // from the session row, or counted from the trials without one
  long long wrong = 0;
  int trial_rows = 0;        // trial rows joined to this session
  int conflicting_rows = 0;  // its trial rows left out: one question, different rows
  Figure accuracy;           // 0..1; none when nothing was answered
  Figure median_rt_ms;       // correct, unflagged trials within the bounds
  TimeList rts;              // the times behind median_rt_ms
  SwitchCost switch_cost;
  std::array<int, 3> rule_trials{};     // unflagged trials per Rule
  std::array<int, 3> rule_right{};      // of them right
  std::array<Figure, 3> rule_accuracy;  // per Rule, 0..1
  // A digest of the trial rows behind every figure above but the session row's: what the ranges
  // kept from an earlier build are keyed on.
  std::uint64_t trials_digest = 0;
};

// One row left out, for the page's list of what could not be read.
struct SkippedRow {
  std::string file;
  long long line = 0;
  std::string reason;  // Korean, for the page
};

// A file that looks like one of this game's record files (it carries the game's name, or most of
// its header's names are those of one of them) but whose header is neither of the game's: none of
// its rows is read, so it is named with the reason and the rows it holds.
struct UnreadRecordFile {
  std::string file;
  std::string reason;  // Korean, for the page
  long long rows = 0;  // lines after the header that are not empty
};

// Where the records lie, which decides what the page tells about them: files in a folder (the
// desktop game and the command-line program) or the storage of the browser the page runs in.
enum class RecordStore { Folder, Browser };

// The store of this build, chosen per platform when it is built.
RecordStore this_build_record_store();

struct ReportData {
  std::filesystem::path dir;
  RecordStore store = RecordStore::Folder;
  // Oldest first, by the moment each began: local start times less the offset from UTC that the
  // session's trial rows carry (or, without one, that of the session nearest in time), so that a
  // clock change (summer time) or records of machines in several zones never swap sessions.
  std::vector<SessionSummary> sessions;
  std::vector<std::string> session_files;  // names relative to dir
  std::vector<std::string> trial_files;
  std::vector<std::string> unknown_files;  // .csv files with neither header, nor like them
  std::vector<UnreadRecordFile> unread_record_files;
  std::vector<std::string> unreadable_files;  // files and folders, "name: system's reason"
  long long session_rows = 0;                 // rows used
  long long trial_rows = 0;
  long long malformed_rows = 0;
  long long foreign_rows = 0;      // session rows of other games of the family
  long long duplicate_rows = 0;    // the same row met again (a file gathered twice)
  long long conflicting_rows = 0;  // trial rows giving one question of a session differently
  std::vector<SkippedRow> skipped_examples;  // the first few malformed rows
  // The ranges of earlier builds (use_range_cache), or none: then every range is drawn anew.
  std::shared_ptr<report::RangeCache> ranges;
  // What the other games of the family recorded in the same folder (family_part.h), or none.
  std::shared_ptr<const report::FamilyPart> family_part;
};

// How many folders deep below the given folder the record files are looked for (copies gathered
// from several devices, one folder each).
inline constexpr int RECORD_FOLDER_DEPTH = 2;

// Reads every session and trial CSV file in `dir` and down to `folder_depth` folders below it,
// telling the files apart by their header line. Never throws for what the files contain; a file
// or folder that cannot be read is listed with the system's reason. The store is this build's.
// Beyond a long history's recent part the page needs no question times, so they are let go;
// a tool that works out every session's four weeks (report_figures) keeps them all.
enum class QuestionTimes { DropOld, KeepAll };
ReportData load_report_data(const std::filesystem::path& dir,
                            int folder_depth = RECORD_FOLDER_DEPTH,
                            QuestionTimes times = QuestionTimes::DropOld);

std::string render_progress_report(const ReportData& data);

// A care centre's folder: one folder per person (named for them), each holding that person's
// record files, and an index page beside them.
inline constexpr const char* INDEX_FILE_NAME = "index.html";

struct PersonRecords {
  std::string name;  // the folder's name
  ReportData data;
};

struct CentreData {
  std::filesystem::path dir;
  std::vector<PersonRecords> people;  // folders holding records, by name
  // Folders that could not be listed and links that could not be followed, with the reason.
  std::vector<std::string> unreadable_files;
  // Files like this game's records that could not be read, beside the folders or in a folder
  // holding nothing else of this game, named from `dir`.
  std::vector<UnreadRecordFile> unread_record_files;
};

// Whether `dir` itself, not a folder below it, holds a session or trial file of this game.
bool holds_record_files(const std::filesystem::path& dir);

// Each folder of `dir` that holds session or trial files of this game (in it or down to
// RECORD_FOLDER_DEPTH folders below it), read as load_report_data reads a folder. A folder reached
// through a link is read too, unless the link leads back to `dir` or a folder above it.
CentreData load_centre_data(const std::filesystem::path& dir);

// The index page of a care centre's folder: a line per person, linking to the report in that
// person's folder.
std::string render_centre_index(const CentreData& centre);

// `value` with `decimals` digits after the point, a half rounded away from zero: the one rule
// for every number the pages show.
std::string fixed_text(double value, int decimals);

// The report page built from every session and trial CSV file in `dir` (files are told apart by
// their header line, so files gathered from several devices can sit side by side).
std::string make_progress_report_html(const std::filesystem::path& dir);

// Writes `html` to `file` whole: a temporary file beside it, then a rename.
// Throws SessionLogError with the path and the reason.
void write_report_file(const std::filesystem::path& file, const std::string& html);

// Beside the records: the ranges of finished sessions and of a week's or a month's chart point
// from earlier builds, which only the records' own folder keeps (a page of the browser build
// draws its ranges anew).
inline constexpr const char* RANGE_CACHE_FILE_NAME =
    "velmora_40_dual_task_switching_report_cache.csv";

// Reads <data.dir>/RANGE_CACHE_FILE_NAME into `data.ranges`, for render_progress_report to take
// the ranges it holds and to keep those it draws. A cache that is cut, altered or another's is
// ignored, and rebuilt by keep_range_cache.
void use_range_cache(ReportData& data);

// Writes the ranges the last render used back to the file, whole, when they differ from the
// file's. Empty on success (also when there is nothing to write), otherwise the path and reason:
// the page is right all the same, only the next build draws again.
std::string keep_range_cache(const ReportData& data);

// Rewrites <dir>/velmora_40_dual_task_switching_report.html whole.
// Throws SessionLogError (from shared_session_logger.h) with path and reason on failure.
// `superseded`, when given, is asked between the steps: once it says yes the build stops and
// writes nothing (the page on disk stays the last whole one), and false comes back.
bool write_progress_report(const std::filesystem::path& dir,
                           const std::function<bool()>& superseded = {});

}  // namespace dual_task
