#include "dual_task/report/record_loader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "dual_task/report/long_history.h"
#include "dual_task/report/range_cache.h"
#include "dual_task/report/report_text.h"
#include "shared_session_logger.h"

namespace dual_task::report {

namespace {

constexpr std::size_t SESSION_COLUMNS = std::size(SessionLogger::COLUMNS);
constexpr std::size_t MAX_SKIPPED_EXAMPLES = 20;
constexpr std::size_t MAX_LINE_BYTES = 16 * 1024;

}  // namespace

void Loader::read_file(const std::filesystem::path& path, const std::string& name) {
  LineReader reader(path);
  // The header is at the top; a torn copy of it may come first.
  const std::string_view head = reader.head(4096);
  if (!reader.error().empty()) {
    data_.unreadable_files.push_back(name + ": " + reader.error());
    return;
  }
  if (head.empty()) return;  // nothing in it yet
  std::size_t header_lines = 0;
  std::string_view header;
  shape_ = classify(head, header_lines, header);
  const FileKind kind = shape_.kind;
  if (kind == FileKind::Unknown) {
    const bool csv = parser_.parse(header.data(), header.size(), fields_);
    std::string reason =
        unreadable_header_reason(path.filename().u8string(), header, csv ? &fields_ : nullptr);
    if (reason.empty()) {
      data_.unknown_files.push_back(name);
    } else {
      name_unread(reader, name, std::move(reason), header_lines);
    }
    return;
  }
  (kind == FileKind::Sessions ? data_.session_files : data_.trial_files).push_back(name);
  read_rows(reader, name, header_lines, kind);
  end_run();  // a session's run of rows never goes on in another file
  if (kind == FileKind::Trials) {
    trial_files_.push_back({path, name, header_lines, shape_, header_has_id_, lines_read_});
  }
  // Rows read before a failure are kept; the file is named as one that could not be read.
  if (!reader.error().empty()) data_.unreadable_files.push_back(name + ": " + reader.error());
  // This file's session rows become the bar for the files after it: each digest as often as
  // it came in one file at most.
  std::vector<std::uint64_t>& mine = file_session_digests_;
  std::vector<std::uint64_t>& before = earlier_session_digests_;
  std::sort(mine.begin(), mine.end());
  if (before.empty()) {
    before.swap(mine);  // not a copy of a long history's rows
  } else if (!mine.empty()) {
    std::vector<std::uint64_t> merged;
    merged.reserve(std::max(before.size(), mine.size()));
    auto a = before.begin(), b = mine.begin();
    while (a != before.end() || b != mine.end()) {
      const std::uint64_t key = b == mine.end() || (a != before.end() && *a < *b) ? *a : *b;
      const auto a_end = std::upper_bound(a, before.end(), key);
      const auto b_end = std::upper_bound(b, mine.end(), key);
      merged.insert(merged.end(), static_cast<std::size_t>(std::max(a_end - a, b_end - b)), key);
      a = a_end;
      b = b_end;
    }
    before.swap(merged);
  }
  std::vector<std::uint64_t>().swap(mine);
  decltype(file_repeats_)().swap(file_repeats_);
}

HeaderShape Loader::header_kind(std::string_view line) {
  if (!parser_.parse(line.data(), line.size(), fields_)) return {};
  const HeaderShape shape = header_shape(fields_);
  header_has_id_ = shape.kind == FileKind::Trials && shape.named == TRIAL_COLUMN_COUNT;
  return shape;
}

HeaderShape Loader::classify(std::string_view head, std::size_t& header_lines,
                             std::string_view& header) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);  // a spreadsheet's mark
  bool ended = false;
  const std::string_view first = take_line(head, ended);
  // A header write that failed and could not be taken back leaves its start on a line of its
  // own; the writer then puts the whole header after it. The old trial header is itself the
  // start of the new one.
  if (ended) {
    const std::string_view second = take_line(head, ended);
    if (second.size() > first.size() && second.substr(0, first.size()) == first) {
      const HeaderShape shape = header_kind(second);
      if (shape.kind != FileKind::Unknown) {
        header_lines = 2;
        header = second;
        return shape;
      }
    }
  }
  header_lines = 1;
  header = first;
  return header_kind(first);
}

void Loader::name_unread(LineReader& reader, const std::string& name, std::string reason,
                         std::size_t header_lines) {
  long long line = 0, rows = 0;
  std::string_view text;
  bool too_long = false, ended = true;
  while (reader.next(text, too_long, ended, MAX_LINE_BYTES)) {
    if (++line > static_cast<long long>(header_lines) && (too_long || !text.empty())) ++rows;
  }
  data_.unread_record_files.push_back({name, std::move(reason), rows});
  if (!reader.error().empty()) data_.unreadable_files.push_back(name + ": " + reader.error());
}

void Loader::skip(const std::string& file, long long line, std::string reason) {
  if (skip_quietly_ || gathering_) return;  // a row left out is named when first read
  ++data_.malformed_rows;
  if (data_.skipped_examples.size() < MAX_SKIPPED_EXAMPLES) {
    data_.skipped_examples.push_back({file, line, std::move(reason)});
  }
}

bool Loader::drop_unnamed_tail() {
  if (shape_.unnamed_tail == 0) return true;
  // A trial file begun without the id gets it in the column after the last name, which a
  // spreadsheet's re-save leaves without one.
  std::size_t keep = shape_.named;
  if (!header_has_id_ && shape_.kind == FileKind::Trials && fields_.size() > keep &&
      !fields_[keep].empty()) {
    ++keep;
  }
  const std::size_t n = fields_.size();
  if (n <= keep || n > std::max(keep, shape_.named + shape_.unnamed_tail)) return true;
  for (std::size_t i = keep; i < n; ++i) {
    if (!fields_[i].empty()) return false;
  }
  fields_.resize(keep);
  plain_ = false;  // the line is no longer the fields: their digest is of the fields written out
  return true;
}

std::string Loader::wrong_count(FileKind kind) const {
  const std::size_t n = fields_.size();
  if (kind == FileKind::Sessions) {
    return n != SESSION_COLUMNS ? text::wrong_field_count(SESSION_COLUMNS, n) : std::string();
  }
  // A file begun with the id gets it in every row: a row without it was cut short.
  if (header_has_id_) {
    return n != TRIAL_COLUMN_COUNT ? text::wrong_field_count(TRIAL_COLUMN_COUNT, n) : std::string();
  }
  if (n != TRIAL_COLUMN_COUNT && n != TRIAL_COLUMN_COUNT_WITHOUT_ID) {
    return text::wrong_field_count(TRIAL_COLUMN_COUNT_WITHOUT_ID, TRIAL_COLUMN_COUNT, n);
  }
  return {};
}

// Checks every line after the header whose fields parse, as a row of the file's kind.
void Loader::read_rows(LineReader& reader, const std::string& name, std::size_t header_lines,
                       FileKind kind) {
  long long line = 0;
  std::string_view text;
  bool too_long = false, ended = true;
  while ((line_limit_ < 0 || line < line_limit_) &&
         reader.next(text, too_long, ended, MAX_LINE_BYTES)) {
    const char* begin = text.data();
    const std::size_t len = text.size();
    line_ = text;
    ++line;
    lines_read_ = line;
    if (line <= static_cast<long long>(header_lines) || (len == 0 && !too_long)) continue;
    // A last line without its line end is a row only when it is whole; otherwise it is a row
    // still being written (or one whose writer stopped, which the next write ends): neither a
    // row nor a fault.
    skip_quietly_ = !ended;
    std::string reason;
    if (too_long || len > MAX_LINE_BYTES) {
      // A row of these files is a few hundred bytes; libcsv grows its field buffer in small
      // steps, so a huge line would cost far more than it could be worth.
      reason = text::LINE_TOO_LONG;
    } else if (!(plain_ = split_plain(begin, len, fields_)) &&
               !parser_.parse(begin, len, fields_)) {
      reason = text::NOT_CSV;
    } else if (!drop_unnamed_tail()) {
      reason = text::VALUE_IN_UNNAMED_COLUMN;
    } else if (reason = wrong_count(kind); reason.empty()) {
      reason = kind == FileKind::Sessions ? session_row() : trial_row();
    }
    if (!reason.empty()) skip(name, line, std::move(reason));
  }
}

std::string Loader::session_row() {
  SessionRowData row;
  bool foreign = false;
  if (std::string reason = check_session_row(fields_, row, foreign); !reason.empty()) {
    return reason;
  }
  if (foreign) {
    ++data_.foreign_rows;
    return {};
  }
  // Two copies of one file (gathered twice) must not count a session twice. Within one file
  // a repeated row is another session: two games started and stopped in the same second
  // without an answer write the same row. Rows are told apart by a digest of their fields (see
  // row_digest), which a long history holds far more cheaply than the rows.
  std::uint64_t key = 0;
  for (std::string_view field : fields_) key = mix_digest(key, row_digest(field));
  file_session_digests_.push_back(key);
  const auto [first, last] =
      std::equal_range(earlier_session_digests_.begin(), earlier_session_digests_.end(), key);
  if (first != last && ++file_repeats_[key] <= last - first) {
    ++data_.duplicate_rows;
    return {};
  }
  sessions.push_back(std::move(row));
  ++data_.session_rows;
  return {};
}

std::string Loader::trial_row() {
  AnsweredTrial t;
  std::string_view session_id;
  if (std::string reason = check_trial_row(fields_, t, session_id); !reason.empty()) {
    return reason;
  }
  if (gathering_) {
    // Only the groups being gathered again take rows; the rest are settled.
    TrialGroup* group = known_group(fields_[TrialColumn::SessionStartedAt], session_id);
    if (group && group->reopened) {
      group->rows.push_back({t, row_digest(plain_ ? line_ : csv_line(fields_, line_copy_))});
    }
    return {};
  }
  TrialGroup& group = group_of(fields_[TrialColumn::SessionStartedAt], session_id);
  ++data_.trial_rows;
  const std::size_t index = static_cast<std::size_t>(&group - groups.data());
  if (index != open_run_) {
    end_run();
    open_run_ = index;
  }
  if (group.settled) {
    // Rows of a session settled already: all its rows are gathered again at the end.
    group.reopened = true;
    return {};
  }
  group.rows.push_back({t, row_digest(plain_ ? line_ : csv_line(fields_, line_copy_))});
  return {};
}

void Loader::end_run() {
  if (open_run_ == NO_RUN) return;
  TrialGroup& g = groups[open_run_];
  open_run_ = NO_RUN;
  if (hold_rows_ || g.settled) return;
  const std::size_t index = static_cast<std::size_t>(&g - groups.data());
  settle_group(g, figures[index], data_);
  if (g.trial_count > 0) ++groups_with_trials_;
  if (g.started_at > latest_) latest_ = g.started_at;
  // Groups come mostly in the order they were played: the oldest holding times come first.
  holding_times_.push_back(index);
  while (!holding_times_.empty() && drop_old_times(holding_times_.front())) {
    holding_times_.pop_front();
  }
}

bool Loader::drop_old_times(std::size_t group) {
  // Each group with a question makes a session of its own, so the history is long already.
  if (keep_all_times_) return false;
  if (!long_history(groups_with_trials_) || !groups[group].settled) return false;
  if (start_day(latest_) - start_day(groups[group].started_at) <= KEEP_TIMES_DAYS) return false;
  drop_question_times(figures[group]);
  return true;
}

void Loader::expect_trial_bytes(std::uintmax_t bytes) {
  const std::uintmax_t games = bytes / (120 * 100) + 16;
  // Only a guess: never more than memory could hold for a file of a few gigabytes.
  const std::size_t room = static_cast<std::size_t>(std::min<std::uintmax_t>(games, 1u << 20));
  try {
    groups.reserve(room);
    figures.reserve(room);
  } catch (const std::bad_alloc&) {
    // Room is only saved time: the lists grow as they are filled.
  }
}

void Loader::finish() {
  end_run();
  std::vector<std::size_t> again;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    TrialGroup& g = groups[i];
    if (!g.reopened) continue;
    again.push_back(i);
    // What its first settling counted is counted again from all its rows.
    data_.duplicate_rows -= g.duplicates;
    data_.conflicting_rows -= g.conflicting;
    const StartNumber started_at = g.started_at;
    std::string session_id = std::move(g.session_id);
    g = TrialGroup();
    figures[i] = SessionSummary();
    g.started_at = started_at;
    g.session_id = std::move(session_id);
    g.reopened = true;
  }
  if (!again.empty()) {
    gathering_ = true;
    for (const TrialFile& file : trial_files_) {
      LineReader reader(file.path);
      shape_ = file.shape;
      header_has_id_ = file.has_id;
      line_limit_ = file.lines;
      if (reader.error().empty()) read_rows(reader, file.name, file.header_lines, FileKind::Trials);
      // A file that went away, or failed, since it was read first: its sessions' rows are missing
      // from what is gathered again, which the page must say.
      if (!reader.error().empty())
        data_.unreadable_files.push_back(file.name + ": " + reader.error());
    }
    gathering_ = false;
    line_limit_ = -1;
  }
  for (std::size_t i : again) {
    settle_group(groups[i], figures[i], data_);
    groups[i].reopened = false;
  }
  regathered_ = again.size();
  groups_with_trials_ = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    TrialGroup& g = groups[i];
    if (!g.settled) settle_group(g, figures[i], data_);
    if (g.trial_count > 0) ++groups_with_trials_;
    if (g.started_at > latest_) latest_ = g.started_at;
  }
  for (std::size_t i = 0; i < groups.size(); ++i) drop_old_times(i);
  // What only the reading needed goes before the sessions are put together: swapped with empty
  // ones, as clearing a map keeps its buckets.
  std::deque<std::size_t>().swap(holding_times_);
  decltype(group_index_)().swap(group_index_);
  std::vector<std::uint64_t>().swap(file_session_digests_);
  decltype(file_repeats_)().swap(file_repeats_);
  std::vector<std::uint64_t>().swap(earlier_session_digests_);
  std::vector<TrialFile>().swap(trial_files_);
}

namespace {

std::uint64_t group_key(StartNumber started_at, std::string_view session_id) {
  return mix_digest(static_cast<std::uint64_t>(started_at), row_digest(session_id));
}

// The order groups are told apart in: by start, then by id.
bool before(const TrialGroup& g, StartNumber started_at, std::string_view session_id) {
  return g.started_at != started_at ? g.started_at < started_at
                                    : std::string_view(g.session_id) < session_id;
}

}  // namespace

// A file's rows come in runs of one start time: the number of the last is kept with its text.
StartNumber Loader::start_of(std::string_view started_at) {
  if (started_at != std::string_view(last_start_text_, sizeof last_start_text_)) {
    last_start_ = start_number(started_at);
    std::memcpy(last_start_text_, started_at.data(), sizeof last_start_text_);
  }
  return last_start_;
}

TrialGroup* Loader::find_group(std::string_view started_at, std::string_view session_id) {
  const StartNumber start = start_of(started_at);
  if (!indexed_) {
    // The groups so far came in order: found by halving, with no index held.
    const auto at = std::lower_bound(
        groups.begin(), groups.end(), start,
        [&](const TrialGroup& g, StartNumber t) { return before(g, t, session_id); });
    return at != groups.end() && at->started_at == start && at->session_id == session_id ? &*at
                                                                                         : nullptr;
  }
  const auto [first, last] = group_index_.equal_range(group_key(start, session_id));
  for (auto it = first; it != last; ++it) {
    TrialGroup& g = groups[it->second];
    if (g.started_at == start && g.session_id == session_id) return &g;
  }
  return nullptr;
}

// Rows come in runs of one session, so the last group is nearly always the one.
TrialGroup* Loader::known_group(std::string_view started_at, std::string_view session_id) {
  const StartNumber start = start_of(started_at);
  if (last_group_ < groups.size() && groups[last_group_].started_at == start &&
      groups[last_group_].session_id == session_id) {
    return &groups[last_group_];
  }
  TrialGroup* g = find_group(started_at, session_id);
  if (g) last_group_ = static_cast<std::size_t>(g - groups.data());
  return g;
}

TrialGroup& Loader::group_of(std::string_view started_at, std::string_view session_id) {
  if (TrialGroup* g = known_group(started_at, session_id)) return *g;
  const StartNumber start = start_of(started_at);
  // A history read in the order it was played needs no index: the first group out of order
  // starts one, of every group so far.
  if (!indexed_ && !groups.empty() && !before(groups.back(), start, session_id)) {
    indexed_ = true;
    group_index_.reserve(groups.size() + 1);
    for (std::size_t i = 0; i < groups.size(); ++i) {
      group_index_.emplace(group_key(groups[i].started_at, groups[i].session_id), i);
    }
  }
  if (indexed_) group_index_.emplace(group_key(start, session_id), groups.size());
  // Sessions are mostly alike in length: room for as many rows as the group before saves
  // growing each group step by step.
  const std::size_t hint =
      groups.empty()
          ? 0
          : std::min<std::size_t>(
                std::max<std::size_t>(groups.back().trial_count, groups.back().rows.size()), 1024);
  groups.emplace_back();
  figures.emplace_back();
  groups.back().started_at = start;
  groups.back().session_id = session_id;
  groups.back().rows.reserve(hint);
  last_group_ = groups.size() - 1;
  return groups.back();
}

}  // namespace dual_task::report
