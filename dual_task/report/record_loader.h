// Every row of a folder's record files, read: files told apart by their header line, each line
// split and checked, a row left out named with its reason, session rows of one file kept apart
// from copies of them in another, and trial rows grouped by the session they name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dual_task/report/csv_fields.h"
#include "dual_task/report/progress_report.h"
#include "dual_task/report/record_header.h"
#include "dual_task/report/record_lines.h"
#include "dual_task/report/row_checks.h"
#include "dual_task/report/session_join.h"

namespace dual_task::report {

// Collects rows from all files before the sessions are put together. A session's trial rows are
// settled into its figures as soon as their run ends, so a long history keeps one summary per
// session rather than every row.
class Loader {
 public:
  // With `hold_rows` every trial row is kept until finish(), as one shuffled file needs: the
  // same sessions, only more memory.
  explicit Loader(ReportData& data, bool hold_rows = false) : data_(data), hold_rows_(hold_rows) {}

  // Every session keeps its question times, however long the history.
  void keep_all_question_times() { keep_all_times_ = true; }

  // Reads one file; `name` is how the page names it.
  void read_file(const std::filesystem::path& path, const std::string& name);
  // Settles every group once all files are read: a group whose rows came in more than one run
  // (a file gathered twice, rows out of order) is gathered whole from the trial files again, as
  // far as they were read, and settled from all its rows.
  void finish();

  // Room for the groups of trial files of this many bytes in all, told before they are read: a
  // long history then never grows its lists by copying them (a guess: a game of 120 rows of
  // 100 bytes; more games than that only cost a copy).
  void expect_trial_bytes(std::uintmax_t bytes);

  std::vector<SessionRowData> sessions;
  std::vector<TrialGroup> groups;       // in order of their first row
  std::vector<SessionSummary> figures;  // of each group, by its place in `groups`
  // Groups that were gathered again by finish(): a measure of what the input cost.
  std::size_t regathered() const { return regathered_; }

 private:
  HeaderShape header_kind(std::string_view line);
  // What the file is, from its header line, and how many lines the header takes. `header` is
  // the line judged.
  HeaderShape classify(std::string_view head, std::size_t& header_lines, std::string_view& header);
  // Names a file that looks like this game's records but cannot be read as such, with its rows.
  void name_unread(LineReader& reader, const std::string& name, std::string reason,
                   std::size_t header_lines);
  void skip(const std::string& file, long long line, std::string reason);
  // Drops the empty fields a row carries under the header's empty trailing names; false when
  // one of them holds a value.
  bool drop_unnamed_tail();
  // Why the fields of a line cannot be a row of a file of this kind, or empty.
  std::string wrong_count(FileKind kind) const;
  void read_rows(LineReader& reader, const std::string& name, std::size_t header_lines,
                 FileKind kind);
  std::string session_row();
  std::string trial_row();
  TrialGroup& group_of(std::string_view started_at, std::string_view session_id);
  TrialGroup* find_group(std::string_view started_at, std::string_view session_id);
  // The group of the last row if it is this one, else find_group's; none for a group not met.
  TrialGroup* known_group(std::string_view started_at, std::string_view session_id);
  // The number of a checked start time ("YYYY-MM-DDTHH:MM:SS").
  StartNumber start_of(std::string_view started_at);
  // Settles the run of rows being read, if any.
  void end_run();
  // In a long history, lets go of the question times of a settled group that is too old to need
  // them; whether it did.
  bool drop_old_times(std::size_t group);

  // A trial file as it was read, for gathering groups again.
  struct TrialFile {
    std::filesystem::path path;
    std::string name;
    std::size_t header_lines = 0;
    HeaderShape shape;
    bool has_id = false;
    long long lines = 0;  // lines read, the header's included
  };

  ReportData& data_;
  LineParser parser_;
  std::vector<std::string_view> fields_;
  std::string_view line_;       // the line the fields come from
  bool skip_quietly_ = false;   // the line is the file's last and has no line end
  bool header_has_id_ = false;  // the trial file being read began with the id column
  HeaderShape shape_;           // the header of the file being read
  bool plain_ = false;          // whether the fields are slices of it between commas (split_plain)
  std::string line_copy_;       // the fields written out again when they are not
  // Session rows by a digest of their fields: those of the file being read, and, sorted, those
  // of the earlier files, each as often as it came in one of them at most. As a file is read only
  // a digest met in an earlier file is counted (`file_repeats_`): a history in one file holds
  // eight bytes a row, where a map would hold a node and a bucket.
  std::vector<std::uint64_t> file_session_digests_;
  std::unordered_map<std::uint64_t, std::ptrdiff_t> file_repeats_;
  std::vector<std::uint64_t> earlier_session_digests_;
  // Groups by a digest of their start time and id (a shared digest is told apart by the names),
  // kept only once a group came out of order (`indexed_`): until then `groups` is in order of
  // start and id, and searched by halving.
  std::unordered_multimap<std::uint64_t, std::size_t> group_index_;
  bool indexed_ = false;
  std::size_t last_group_ = static_cast<std::size_t>(-1);
  char last_start_text_[19] = {};  // the start time start_of() was last given, and its number
  StartNumber last_start_ = 0;
  static constexpr std::size_t NO_RUN = static_cast<std::size_t>(-1);
  std::size_t open_run_ = NO_RUN;  // the group whose rows are being read
  bool hold_rows_ = false;
  bool keep_all_times_ = false;
  bool gathering_ = false;  // finish() reading the trial files again
  long long lines_read_ = 0;
  long long line_limit_ = -1;  // when gathering: the lines of the file read the first time
  std::size_t regathered_ = 0;
  std::size_t groups_with_trials_ = 0;     // settled with at least one question
  StartNumber latest_ = 0;                 // the latest start of a settled group
  std::deque<std::size_t> holding_times_;  // settled groups still holding their question times
  std::vector<TrialFile> trial_files_;
};

}  // namespace dual_task::report
