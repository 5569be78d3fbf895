/*
 * Turns CSV files into a list of check-ups, oldest first, with counts of what was left out and
 * why. load_checkup_records passes the files one by one to a Reader, which tells a file's kind
 * from its header, checks its rows and collects session rows and trial groups. Nothing is joined
 * until finish, which must run after the last file because a session's row and its answers come
 * from different files. There session rows are paired with trial groups by start time, copies and
 * conflicts are settled, and the result is sorted. Checks report through a returned reason: an
 * empty string means no complaint.
 */
#include "checkup_records.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "checkup/record_schema.h"
#include "checkup_report_text.h"
#include "dual_task/record_schema.h"
#include "dual_task/report/csv_fields.h"
#include "dual_task/report/record_folder.h"
#include "dual_task/report/record_lines.h"
#include "dual_task/report/report_text.h"
#include "dual_task/report/row_checks.h"
#include "shared_session_logger.h"
#include "shared_trial_records.h"

namespace fs = std::filesystem;

namespace checkup::report {

namespace {

using Fields = std::vector<std::string_view>;
namespace words = dual_task::report::text;

constexpr std::size_t SESSION_COLUMNS = std::size(SessionLogger::COLUMNS);
constexpr std::size_t MAX_SKIPPED_EXAMPLES = 20;
// 16384 bytes. A longer line is reported as too long and is not split into fields.
constexpr std::size_t MAX_LINE_BYTES = 16 * 1024;
constexpr std::string_view BOM = "\xEF\xBB\xBF";
constexpr const char* DIGITS = "0123456789";
constexpr const char* LOWER_WORD = "abcdefghijklmnopqrstuvwxyz0123456789_";

// What a header line says the file holds. Unknown covers both a header that is not CSV and one
// whose names fit neither list of columns.
enum class Kind { Unknown, Sessions, Trials };

// Changes A to Z and leaves other bytes as they are, whatever the locale, so the bytes of a UTF-8
// name pass through whole.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A header field as a name: without a byte-order mark, the spaces around it, in lower case.
std::string name_of(std::string_view field) {
  // The mark has to go first: it stands before any spaces, and would otherwise stop the trimming
  // below and make the first column's name unequal to its schema name.
  if (field.substr(0, BOM.size()) == BOM) field.remove_prefix(BOM.size());
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
  std::string name(field);
  std::transform(name.begin(), name.end(), name.begin(), lower);
  return name;
}

// False for an empty text, so callers need no separate check that a field is filled in.
bool all_of_class(std::string_view text, const char* chars) {
  return !text.empty() && text.find_first_not_of(chars) == std::string_view::npos;
}

// Reads a whole decimal number with an optional minus; spaces, a plus sign or trailing characters
// make it fail. When the number is well formed but out of range, `value` has already been
// overwritten, so a caller must look at the result before using it.
bool parse_int_in(std::string_view text, long long low, long long high, long long& value) {
  // At most 18 characters, so the largest value is 18 nines, which fits in a long long, and the
  // loop below cannot overflow.
  if (text.empty() || text.size() > 18) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  value = text[0] == '-' ? -v : v;
  return value >= low && value <= high;
}

// "YYYY-MM-DDTHH:MM:SS" with every part in its range.
bool valid_timestamp(std::string_view t) {
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
      t[16] != ':') {
    return false;
  }
  // The positions between the separators. They must be known to be digits before `two` does
  // arithmetic on them, and moment_of and local_day later rely on this check having passed.
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
    if (t[static_cast<std::size_t>(i)] < '0' || t[static_cast<std::size_t>(i)] > '9') return false;
  }
  auto two = [&](std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
  return two(5) >= 1 && two(5) <= 12 && two(8) >= 1 && two(8) <= 31 && two(11) <= 23 &&
         two(14) <= 59 && two(17) <= 59;
}

// The session key the family's trial rows carry: the start to the millisecond, the offset from
// UTC, the session's number and the process's tag ("2026-12-16T15:41:21.123+09:00-1-3f9a2c1e").
bool valid_session_id(std::string_view id, std::string_view started_at) {
  constexpr const char* HEX = "0123456789abcdef";
  // The length test comes first because the fixed positions up to 30 are read without further
  // checks. The first 19 characters must repeat the row's own start time, which ties the two
  // columns together: position 19 is the dot, 20 to 22 the milliseconds, 23 to 28 the offset and
  // 29 a dash.
  if (id.size() < 33 || id.size() > 100 || id.substr(0, 19) != started_at || id[19] != '.' ||
      !all_of_class(id.substr(20, 3), DIGITS) || (id[23] != '+' && id[23] != '-') ||
      id[26] != ':' || !all_of_class(id.substr(24, 2), DIGITS) ||
      !all_of_class(id.substr(27, 2), DIGITS) || id[29] != '-') {
    return false;
  }
  const std::string_view rest = id.substr(30);  // number-tag
  const std::size_t dash = rest.find('-');
  // For "1-3f9a2c1e" the dash is at 1 and the size is 10, so 10 - 1 - 1 = 8 characters are left
  // for the tag. A number with a leading zero is refused, as is a tag with capital letters or one
  // cut short.
  return dash != std::string_view::npos && dash > 0 && rest[0] != '0' &&
         all_of_class(rest.substr(0, dash), DIGITS) && rest.size() - dash - 1 == 8 &&
         all_of_class(rest.substr(dash + 1), HEX);
}

std::string bad_trial(std::size_t column) {
  return words::bad_value(TRIAL_COLUMNS[column]);
}
std::string bad_session(std::size_t column) {
  return words::bad_value(SessionLogger::COLUMNS[column]);
}

// Finds the value whose written word equals `text`. It goes through the same word functions that
// define the record's words, so there is no second table to keep in step; a new enum value must
// still be added to the array at the call.
template <typename E, std::size_t N>
std::optional<E> word_of(std::string_view text, const std::array<E, N>& values,
                         const char* (*word)(E)) {
  for (E v : values) {
    if (text == word(v)) return v;
  }
  return std::nullopt;
}

// The reverse of accessible_name, found by trying the four pictures. A colour or shape added to
// the game has to be added to these loops too, or rows naming it are refused as bad values.
std::optional<Picture> picture_named(std::string_view name) {
  for (Colour c : {Colour::Blue, Colour::Amber}) {
    for (Shape s : {Shape::Circle, Shape::Star}) {
      if (name == accessible_name({c, s})) return Picture{c, s};
    }
  }
  return std::nullopt;
}

// One checked answer row. `block` and `trial_index` are kept beside the answer because settle uses
// them to tell whether two rows are neighbours.
struct TrialRow {
  int trial_index = 0;
  int block = 0;
  AnswerRow answer;
  std::string line;  // the fields written out again: a copy of a row gives the same line
};

// Why a trial row is not one the check-up wrote whole, or empty when `row` holds it.
std::string check_trial_row(const Fields& f, TrialRow& row) {
  using C = TrialColumn;
  // From here the fields are checked one after another and the first bad one is named. `row` is
  // filled along the way, so after a refusal it is half filled and must be thrown away, as
  // trial_row does.
  if (!valid_timestamp(f[C::SessionStartedAt])) return bad_trial(C::SessionStartedAt);
  long long v = 0;
  if (!parse_int_in(f[C::TrialIndex], 1, 1000000, v)) return bad_trial(C::TrialIndex);
  row.trial_index = static_cast<int>(v);
  if (!parse_int_in(f[C::Block], 1, 1000, v)) return bad_trial(C::Block);
  row.block = static_cast<int>(v);
  AnswerRow& a = row.answer;
  const auto kind =
      word_of(f[C::BlockKind], std::array{BlockKind::Single, BlockKind::Mixed}, block_kind_word);
  if (!kind) return bad_trial(C::BlockKind);
  a.kind = *kind;
  const auto rule = word_of(f[C::Rule], std::array{Rule::Colour, Rule::Shape}, rule_key);
  if (!rule) return bad_trial(C::Rule);
  a.rule = *rule;
  for (std::size_t flag : {C::FirstOfBlock, C::Scored, C::Correct, C::FocusLost}) {
    if (f[flag] != "0" && f[flag] != "1") return bad_trial(flag);
  }
  a.first_of_block = f[C::FirstOfBlock] == "1";
  a.scored = f[C::Scored] == "1";
  a.correct = f[C::Correct] == "1";
  a.focus_lost = f[C::FocusLost] == "1";
  const auto transition = word_of(
      f[C::Transition], std::array{Transition::First, Transition::Repeat, Transition::Switch},
      transition_word);
  // A block's first question has no rule before it, and a block of one rule never switches.
  if (!transition || (*transition == Transition::First) != a.first_of_block ||
      (a.kind == BlockKind::Single && *transition == Transition::Switch)) {
    return bad_trial(C::Transition);
  }
  a.transition = *transition;
  const auto colour =
      word_of(f[C::ObjectColor], std::array{Colour::Blue, Colour::Amber}, colour_name);
  if (!colour) return bad_trial(C::ObjectColor);
  const auto shape = word_of(f[C::ObjectShape], std::array{Shape::Circle, Shape::Star}, shape_name);
  if (!shape) return bad_trial(C::ObjectShape);
  const Picture object{*colour, *shape};
  const std::optional<Picture> left = picture_named(f[C::LeftOption]);
  if (!left) return bad_trial(C::LeftOption);
  const std::optional<Picture> right = picture_named(f[C::RightOption]);
  if (!right || *right == *left) return bad_trial(C::RightOption);
  const auto correct_side =
      word_of(f[C::CorrectSide], std::array{Side::Left, Side::Right}, side_word);
  // The right answer is the one option that shares the rule's attribute with the object.
  const bool left_fits = matches(object, *left, a.rule),
             right_fits = matches(object, *right, a.rule);
  // With a blue star as the object and the colour rule, a blue circle on the left fits and an
  // amber star on the right does not, so the side must be "left". If both options fit, or neither
  // does, the question has no single answer and the row is refused.
  if (!correct_side || left_fits == right_fits || (*correct_side == Side::Left) != left_fits) {
    return bad_trial(C::CorrectSide);
  }
  const std::string_view chosen = f[C::ChosenSide];
  if (!chosen.empty() && chosen != side_word(Side::Left) && chosen != side_word(Side::Right)) {
    return bad_trial(C::ChosenSide);
  }
  // An empty chosen side is allowed for a question without an answer. It equals neither side word,
  // so such a row must have "0" under correct.
  if (a.correct != (chosen == side_word(*correct_side))) return bad_trial(C::Correct);
  if (!parse_int_in(f[C::RtMs], 0, 86400000, v)) return bad_trial(C::RtMs);
  a.rt_ms = static_cast<int>(v);
  if (f[C::Input] != "key" && f[C::Input] != "mouse" && f[C::Input] != "touch") {
    return bad_trial(C::Input);
  }
  if (!all_of_class(f[C::Platform], LOWER_WORD)) return bad_trial(C::Platform);
  if (!valid_session_id(f[C::SessionId], f[C::SessionStartedAt])) return bad_trial(C::SessionId);
  return {};
}

struct SessionRow {
  std::string started_at;
  std::string status;
  long long correct = 0, wrong = 0;
};

// Why a session row of the check-up is not one it wrote whole, or empty when `row` holds it.
// Rows of the other games of the family are no concern here: `ours` is false for them.
std::string check_session_row(const Fields& f, SessionRow& row, bool& ours) {
  using C = dual_task::SessionColumn;
  // Decided before the other checks, so another game's row comes back with no reason and is not
  // counted as malformed.
  ours = f[C::Game] == GAME_KEY;
  if (!ours) return {};
  if (f[C::Status] != "completed" && f[C::Status] != "stopped") return bad_session(C::Status);
  for (std::size_t time : {C::StartedAt, C::EndedAt}) {
    if (!valid_timestamp(f[time])) return bad_session(time);
  }
  long long v = 0, score = 0;
  if (!parse_int_in(f[C::DurationSeconds], 0, 100000000, v)) {
    return bad_session(C::DurationSeconds);
  }
  if (!all_of_class(f[C::Language], "abcdefghijklmnopqrstuvwxyz-") || f[C::Language].size() < 2) {
    return bad_session(C::Language);
  }
  if (!parse_int_in(f[C::LevelsCleared], 0, 1000000, v)) return bad_session(C::LevelsCleared);
  if (!parse_int_in(f[C::CorrectActions], 0, 1000000, row.correct)) {
    return bad_session(C::CorrectActions);
  }
  if (!parse_int_in(f[C::WrongActions], 0, 1000000, row.wrong)) {
    return bad_session(C::WrongActions);
  }
  for (std::size_t count : {C::HintsUsed, C::Restarts}) {
    if (!parse_int_in(f[count], 0, 1000000, v)) return bad_session(count);
  }
  // The score is the right answers, which also tells a row cut inside its last number.
  if (!parse_int_in(f[C::Score], 0, 1000000, score) || score != row.correct) {
    return bad_session(C::Score);
  }
  row.started_at = std::string(f[C::StartedAt]);
  row.status = std::string(f[C::Status]);
  return {};
}

struct Group {
  std::string started_at, session_id;
  std::vector<TrialRow> rows;
};

// Holds the state of one load. The members about the header and file_counts_ belong to the file
// being read, while session_rows_, groups_ and earlier_counts_ grow over the files until finish
// uses them.
class Reader {
 public:
  explicit Reader(CheckupRecords& out) : out_(out) {}

  void read_file(const fs::path& path, const std::string& name);
  void finish();

 private:
  Kind classify(std::string_view head, std::string_view& header);
  void skip(const std::string& file, long long line, std::string reason);
  void read_rows(dual_task::report::LineReader& reader, const std::string& name, Kind kind);
  void name_unread(dual_task::report::LineReader& reader, const std::string& name,
                   std::string reason);
  std::string session_row(bool& ours);
  std::string trial_row(std::string line);

  CheckupRecords& out_;
  dual_task::report::LineParser parser_;
  // Views, not copies: they are refilled for each line that is split, so whatever outlives the row
  // is copied into strings first.
  Fields fields_;
  std::size_t named_ = 0, unnamed_tail_ = 0;
  bool skip_quietly_ = false;
  bool file_has_ours_ = false;
  std::string line_copy_;
  std::vector<SessionRow> session_rows_;
  // How often a session row, keyed by its joined fields, was met in the current file, and the most
  // times it was met in one earlier file.
  std::unordered_map<std::string, int> file_counts_, earlier_counts_;
  // Trial rows by start time and session id, gathered across files, so a session spread over
  // several files or copied into two of them ends up in one group.
  std::map<std::pair<std::string, std::string>, Group> groups_;
};

Kind Reader::classify(std::string_view head, std::string_view& header) {
  if (head.substr(0, BOM.size()) == BOM) head.remove_prefix(BOM.size());
  bool ended = false;
  header = dual_task::report::take_line(head, ended);
  named_ = unnamed_tail_ = 0;
  if (!parser_.parse(header.data(), header.size(), fields_)) return Kind::Unknown;
  std::vector<std::string> names;
  for (std::string_view f : fields_) names.push_back(name_of(f));
  // A spreadsheet may save extra empty columns at the end. They are dropped from the comparison
  // but counted, so read_rows can allow the same number of empty fields at the end of a row.
  while (!names.empty() && names.back().empty()) {
    names.pop_back();
    ++unnamed_tail_;
  }
  named_ = names.size();
  // Names must agree in number and in order, because fields are later picked by position.
  auto are = [&](const char* const* columns, std::size_t count) {
    if (names.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
      if (names[i] != columns[i]) return false;
    }
    return true;
  };
  if (are(SessionLogger::COLUMNS, SESSION_COLUMNS)) return Kind::Sessions;
  if (are(TRIAL_COLUMNS, TRIAL_COLUMN_COUNT)) return Kind::Trials;
  return Kind::Unknown;
}

// Why a header that is not the check-up's trial header still looks like one (the file carries
// the check-up's name, or most of its names are the check-up's columns); empty when it does not.
std::string look_alike_reason(const std::string& file_name, const Fields* fields) {
  const std::string key = GAME_KEY;
  // Compares just the start of the file name, without regard to case, so a renamed copy with
  // something added after the key is still recognised.
  const bool named_like = name_of(file_name.substr(0, key.size())) == key;
  if (!fields) return named_like ? words::HEADER_NOT_CSV : "";
  std::vector<std::string> names;
  for (std::string_view f : *fields) names.push_back(name_of(f));
  while (!names.empty() && names.back().empty()) names.pop_back();
  const auto has = [&](const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  std::vector<std::string> missing, foreign;
  for (const char* c : TRIAL_COLUMNS) {
    if (!has(c)) missing.push_back(c);
  }
  for (const std::string& n : names) {
    const bool ours =
        std::find_if(std::begin(TRIAL_COLUMNS), std::end(TRIAL_COLUMNS),
                     [&](const char* c) { return n == c; }) != std::end(TRIAL_COLUMNS);
    if (!ours) foreign.push_back(n.empty() ? words::UNNAMED_COLUMN : n);
  }
  // With 20 columns in the schema, a file under another name needs at least 11 of them, since 2 x
  // 10 is not more than 20. They must also be more than half of the file's own names: 12 found
  // among 25 is too few.
  const std::size_t found = TRIAL_COLUMN_COUNT - missing.size();
  // The first game's trial file shares half of these names and no more.
  const bool looks =
      named_like || (found >= 3 && 2 * found > names.size() && 2 * found > TRIAL_COLUMN_COUNT);
  if (!looks) return "";
  // Reached just for a file that carries the check-up's name, since a file judged by its columns
  // has some of them. Listing the whole schema as missing would tell the reader little.
  if (found == 0) return text::NOT_CHECKUP_HEADER;
  auto list = [](const std::vector<std::string>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size() && i < 5; ++i) s += (i > 0 ? ", " : "") + v[i];
    if (v.size() > 5) s += words::more_names(v.size() - 5);
    return s;
  };
  std::string reason;
  if (!missing.empty()) reason = words::missing_columns(list(missing));
  if (!foreign.empty()) {
    reason += (reason.empty() ? "" : "; ") + text::foreign_columns(list(foreign));
  }
  // Nothing is missing and nothing is foreign, yet classify refused the header, so the names stand
  // in another order or one is repeated.
  return reason.empty() ? words::COLUMNS_OUT_OF_ORDER : reason;
}

void Reader::read_file(const fs::path& path, const std::string& name) {
  dual_task::report::LineReader reader(path);
  const std::string_view head = reader.head(4096);
  if (!reader.error().empty()) {
    out_.unreadable_files.push_back(name + ": " + reader.error());
    return;
  }
  if (head.empty()) return;
  std::string_view header;
  const Kind kind = classify(head, header);
  if (kind == Kind::Unknown) {
    // classify answers Unknown both for a header that does not parse and for one with other names.
    // Parsing again tells the two apart, and a null pointer passes on the first case.
    const bool csv = parser_.parse(header.data(), header.size(), fields_);
    std::string reason = look_alike_reason(path.filename().u8string(), csv ? &fields_ : nullptr);
    if (!reason.empty()) name_unread(reader, name, std::move(reason));
    return;
  }
  file_has_ours_ = false;
  read_rows(reader, name, kind);
  // A session file counts as the check-up's only when it holds its rows: the first game's
  // session file has the same header.
  if (kind == Kind::Trials || file_has_ours_) {
    (kind == Kind::Sessions ? out_.session_files : out_.trial_files).push_back(name);
    if (kind == Kind::Trials) out_.read_files.push_back(name);
    if (!reader.error().empty()) out_.unreadable_files.push_back(name + ": " + reader.error());
  }
  // Done after the file's last row, so rows within a file are compared with earlier files and not
  // with each other. The larger count is kept: a row seen twice in one file and once in another
  // stays at two.
  for (const auto& [key, count] : file_counts_) {
    int& most = earlier_counts_[key];
    most = std::max(most, count);
  }
  file_counts_.clear();
}

void Reader::name_unread(dual_task::report::LineReader& reader, const std::string& name,
                         std::string reason) {
  long long line = 0, rows = 0;
  std::string_view text;
  bool too_long = false, ended = true;
  while (reader.next(text, too_long, ended, MAX_LINE_BYTES)) {
    // Counts the lines that would have held rows, leaving out the header and blank lines, so the
    // report can say how much was not read.
    if (++line > 1 && (too_long || !text.empty())) ++rows;
  }
  out_.unread_record_files.push_back({name, std::move(reason), rows});
  out_.read_files.push_back(name);
}

void Reader::skip(const std::string& file, long long line, std::string reason) {
  if (skip_quietly_) return;
  ++out_.malformed_rows;
  // The total above keeps counting; just the examples stop at the limit, so a badly damaged file
  // cannot fill the report.
  if (out_.skipped_examples.size() < MAX_SKIPPED_EXAMPLES) {
    out_.skipped_examples.push_back({file, line, std::move(reason)});
  }
}

void Reader::read_rows(dual_task::report::LineReader& reader, const std::string& name, Kind kind) {
  const std::size_t columns = kind == Kind::Sessions ? SESSION_COLUMNS : TRIAL_COLUMN_COUNT;
  // The first game's rows in a session file are passed over before they are split: the key
  // opens every row of the family.
  const std::string ours = std::string(GAME_KEY) + ",";
  long long line = 0;
  std::string_view text;
  bool too_long = false, ended = true;
  while (reader.next(text, too_long, ended, MAX_LINE_BYTES)) {
    ++line;
    if (line == 1 || (text.empty() && !too_long)) continue;
    // Looking for the key anywhere in the line keeps rows where it does not come first as plain
    // text, such as a quoted one; check_session_row then decides by the field itself. A line that
    // is too long is let through to be reported.
    if (kind == Kind::Sessions && !too_long && text.compare(0, ours.size(), ours) != 0 &&
        text.find(GAME_KEY) == std::string_view::npos) {
      continue;
    }
    // This silences the complaint alone. A last line without its line end that passes the checks
    // still counts as a row.
    skip_quietly_ = !ended;  // a last row still being written is no fault
    std::string reason;
    bool plain = false;
    if (too_long || text.size() > MAX_LINE_BYTES) {
      reason = words::LINE_TOO_LONG;
    } else if (!(plain = dual_task::report::split_plain(text.data(), text.size(), fields_)) &&
               !parser_.parse(text.data(), text.size(), fields_)) {
      reason = words::NOT_CSV;
    } else {
      // Empty fields under the header's empty trailing names (a spreadsheet's re-save).
      std::size_t n = fields_.size();
      while (n > columns && n <= named_ + unnamed_tail_ && fields_[n - 1].empty()) --n;
      if (n != fields_.size()) {
        fields_.resize(n);
        plain = false;
      }
      // The check functions index the fields by column without testing the size, so no row may
      // reach them with another count.
      if (fields_.size() != columns) {
        reason = words::wrong_field_count(columns, fields_.size());
      } else if (kind == Kind::Sessions) {
        bool row_is_ours = false;
        reason = session_row(row_is_ours);
        file_has_ours_ = file_has_ours_ || row_is_ours;
      } else {
        std::string copy;
        if (plain) {
          copy.assign(text);
        } else {
          // Rows that were quoted or had trailing fields removed are written out afresh, so a copy
          // re-saved by a spreadsheet can equal the plain line of the original in settle.
          copy.assign(dual_task::report::csv_line(fields_, line_copy_));
        }
        reason = trial_row(std::move(copy));
      }
    }
    if (!reason.empty()) skip(name, line, std::move(reason));
  }
}

std::string Reader::session_row(bool& ours) {
  SessionRow row;
  if (std::string reason = check_session_row(fields_, row, ours); !reason.empty() || !ours) {
    return reason;
  }
  // Two copies of one file (gathered twice) must not count a check-up twice; within one file a
  // repeated row is another session.
  std::string key;
  // The separator keeps field borders in the key: without it, "1" then "23" would give the same
  // key as "12" then "3".
  for (std::string_view field : fields_) key.append(field).push_back('\x1f');
  // If an earlier file held this row twice, the first two here are copies and a third is a new
  // session.
  const int count = ++file_counts_[key];
  const auto earlier = earlier_counts_.find(key);
  if (earlier != earlier_counts_.end() && count <= earlier->second) {
    ++out_.duplicate_rows;
    return {};
  }
  session_rows_.push_back(std::move(row));
  ++out_.session_rows;
  return {};
}

std::string Reader::trial_row(std::string line) {
  TrialRow row;
  if (std::string reason = check_trial_row(fields_, row); !reason.empty()) return reason;
  row.line = std::move(line);
  Group& g = groups_[{std::string(fields_[TrialColumn::SessionStartedAt]),
                      std::string(fields_[TrialColumn::SessionId])}];
  if (g.started_at.empty()) {
    g.started_at = std::string(fields_[TrialColumn::SessionStartedAt]);
    g.session_id = std::string(fields_[TrialColumn::SessionId]);
  }
  g.rows.push_back(std::move(row));
  ++out_.trial_rows;
  return {};
}

// The group's rows as answers by question number: copies of a row count once, a question
// given by rows that differ keeps none of them.
void settle(Group& g, CheckupSession& s, CheckupRecords& out) {
  // Brings the rows of one question together, in an order that does not depend on which file was
  // read first.
  std::stable_sort(g.rows.begin(), g.rows.end(), [](const TrialRow& a, const TrialRow& b) {
    return a.trial_index != b.trial_index ? a.trial_index < b.trial_index : a.line < b.line;
  });
  std::vector<const TrialRow*> kept;
  for (std::size_t i = 0; i < g.rows.size();) {
    std::size_t j = i;
    bool differ = false;
    for (; j < g.rows.size() && g.rows[j].trial_index == g.rows[i].trial_index; ++j) {
      differ = differ || g.rows[j].line != g.rows[i].line;
    }
    // Three equal rows for question 7 keep one and count two duplicates. If one of the three
    // differs, there is no telling which is right, so all three are left out and counted as
    // conflicting.
    if (differ) {
      s.conflicting_rows += static_cast<int>(j - i);
      out.conflicting_rows += static_cast<long long>(j - i);
    } else {
      kept.push_back(&g.rows[i]);
      out.duplicate_rows += static_cast<long long>(j - i - 1);
    }
    i = j;
  }
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const TrialRow& r = *kept[k];
    AnswerRow a = r.answer;
    if (!a.first_of_block) {
      // The question before in the block: wrong, or not there to tell.
      const bool before =
          k > 0 && kept[k - 1]->trial_index == r.trial_index - 1 && kept[k - 1]->block == r.block;
      a.after_error = !before || !kept[k - 1]->answer.correct;
    }
    s.answers.push_back(a);
    s.scored_answers += a.scored;
  }
  s.trial_rows = static_cast<int>(kept.size());
}

// The moment a check-up began, in minutes, for their order: its local start less the offset
// from UTC its key carries.
long long moment_of(const CheckupSession& s) {
  const long long day = local_day(s.started_at);
  auto two = [&](std::size_t at) {
    return (s.started_at[at] - '0') * 10 + (s.started_at[at + 1] - '0');
  };
  long long minutes = day * 1440 + two(11) * 60 + two(14);
  // A start of 15:41 at +09:00 counts as 06:41, so check-ups played in different time zones sort
  // by when they happened. When the key gives no offset, the local time is used as it stands.
  if (const std::optional<int> offset = dual_task::report::session_id_offset(s.session_id)) {
    minutes -= *offset;
  }
  // The minutes become seconds here, so check-ups begun within the same minute still sort
  // correctly.
  return minutes * 60 + two(17);
}

void Reader::finish() {
  std::vector<Group*> groups;
  // The pointers stay good because nothing is added to or removed from groups_ from here on.
  // `taken` runs parallel to this list and keeps a group from being given to two session rows.
  for (auto& [key, g] : groups_) groups.push_back(&g);
  std::vector<bool> taken(groups.size(), false);
  std::vector<CheckupSession> sessions;
  for (const SessionRow& row : session_rows_) {
    CheckupSession s;
    s.started_at = row.started_at;
    s.has_session_row = true;
    s.status = row.status;
    s.correct = row.correct;
    s.wrong = row.wrong;
    // The trial group of the same second; of several (games started in one second), the one
    // whose right and wrong answers are the row's.
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (!taken[i] && groups[i]->started_at == row.started_at) candidates.push_back(i);
    }
    std::optional<std::size_t> pick;
    // A lone group of the same second is accepted without comparing its counts with the row's.
    // With several, the loop takes the first whose counts agree; if none does, the row stays
    // without answers.
    if (candidates.size() == 1) pick = candidates[0];
    for (std::size_t i : candidates) {
      if (pick && candidates.size() == 1) break;
      long long right = 0;
      for (const TrialRow& r : groups[i]->rows) right += r.answer.correct;
      const auto n = static_cast<long long>(groups[i]->rows.size());
      if (right == row.correct && n - right == row.wrong) {
        pick = i;
        break;
      }
    }
    if (pick) {
      taken[*pick] = true;
      s.session_id = groups[*pick]->session_id;
      settle(*groups[*pick], s, out_);
    }
    sessions.push_back(std::move(s));
  }
  // Trial groups no session row claimed become check-ups of their own, with has_session_row false
  // and no status. Their right and wrong totals are counted from the answers settle kept.
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (taken[i]) continue;
    CheckupSession s;
    s.started_at = groups[i]->started_at;
    s.session_id = groups[i]->session_id;
    settle(*groups[i], s, out_);
    for (const AnswerRow& a : s.answers) (a.correct ? s.correct : s.wrong) += 1;
    sessions.push_back(std::move(s));
  }
  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const CheckupSession& a, const CheckupSession& b) {
                     const long long ma = moment_of(a), mb = moment_of(b);
                     // Equal moments fall back on the session id, so the order of such check-ups
                     // does not hang on the order of the files.
                     return ma != mb ? ma < mb : a.session_id < b.session_id;
                   });
  out_.sessions = std::move(sessions);
}

}  // namespace

long local_day(const std::string& started_at) {
  // Too short to hold a date, so the result is day 0. The characters themselves are not checked
  // here: callers pass times that valid_timestamp has accepted.
  if (started_at.size() < 10) return 0;
  auto number = [&](std::size_t at, std::size_t len) {
    long v = 0;
    for (std::size_t i = at; i < at + len; ++i) v = v * 10 + (started_at[i] - '0');
    return v;
  };
  return static_cast<long>(dual_task::days_from_civil(
      number(0, 4), static_cast<unsigned>(number(5, 2)), static_cast<unsigned>(number(8, 2))));
}

CheckupRecords load_checkup_records(const fs::path& dir, const std::vector<fs::path>& files) {
  CheckupRecords out;
  Reader reader(out);
  for (const fs::path& file : files) {
    reader.read_file(file, file.lexically_relative(dir).generic_u8string());
  }
  reader.finish();
  std::sort(out.unreadable_files.begin(), out.unreadable_files.end());
  return out;
}

CheckupRecords load_checkup_records(const fs::path& dir, int depth) {
  std::vector<std::string> unreadable;
  CheckupRecords out =
      load_checkup_records(dir, dual_task::report::csv_files(dir, depth, unreadable));
  // Adds what could not be read while listing the folders to what could not be read as files. The
  // inner call sorted its own part, so the joined list is sorted once more.
  out.unreadable_files.insert(out.unreadable_files.end(), unreadable.begin(), unreadable.end());
  std::sort(out.unreadable_files.begin(), out.unreadable_files.end());
  return out;
}

}  // namespace checkup::report
