// Every row of a folder's record files, read: files told apart by their header line, each line
// split and checked, a row left out named with its reason, session rows of one file kept apart
// from copies of them in another, and trial rows grouped by the session they name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "csv_fields.h"
#include "progress_report.h"
#include "record_header.h"
#include "record_lines.h"
#include "row_checks.h"
#include "session_join.h"

namespace dual_task::report {

// Collects rows from all files before the sessions are put together.
class Loader {
 public:
  explicit Loader(ReportData& data) : data_(data) {}

  // Reads one file; `name` is how the page names it.
  void read_file(const std::filesystem::path& path, const std::string& name);

  std::vector<SessionRowData> sessions;
  std::vector<TrialGroup> groups;  // in order of their first row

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

  ReportData& data_;
  LineParser parser_;
  std::vector<std::string_view> fields_;
  std::string_view line_;       // the line the fields come from
  bool skip_quietly_ = false;   // the line is the file's last and has no line end
  bool header_has_id_ = false;  // the trial file being read began with the id column
  HeaderShape shape_;           // the header of the file being read
  bool plain_ = false;          // whether the fields are slices of it between commas (split_plain)
  std::string line_copy_;       // the fields written out again when they are not
  std::unordered_map<std::string, int> file_session_counts_;     // rows of the file being read
  std::unordered_map<std::string, int> earlier_session_counts_;  // most of a row in one file
  std::unordered_map<std::string, std::size_t> group_index_;
  std::size_t last_group_ = static_cast<std::size_t>(-1);
};

}  // namespace dual_task::report
