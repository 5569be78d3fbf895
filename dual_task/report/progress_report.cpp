#include "progress_report.h"

#include <csv.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <climits>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "record_file.h"
#include "shared_session_logger.h"

namespace fs = std::filesystem;

namespace dual_task {

namespace {

const char* const* const SESSION_HEADER = SessionLogger::COLUMNS;
constexpr std::size_t SESSION_COLUMNS = std::size(SessionLogger::COLUMNS);
const char* const* const TRIAL_HEADER = TRIAL_COLUMNS;
constexpr std::size_t TRIAL_COLUMNS_WITH_ID = TRIAL_COLUMN_COUNT;
constexpr std::size_t TRIAL_COLUMNS_WITHOUT_ID = TRIAL_COLUMN_COUNT_WITHOUT_ID;
constexpr std::size_t MAX_SESSION_ID_BYTES = 100;
constexpr std::size_t MAX_SKIPPED_EXAMPLES = 20;
constexpr std::size_t MAX_LINE_BYTES = 16 * 1024;
// ---------------------------------------------------------------------------------------------
// Reading

// Splits single lines with libcsv in strict mode. One line is one row: these files never hold a
// line break inside a field, and reading line by line keeps one broken row from swallowing the
// rows after it.
class LineParser {
 public:
  LineParser() { init(); }
  ~LineParser() { csv_free(&parser_); }
  LineParser(const LineParser&) = delete;
  LineParser& operator=(const LineParser&) = delete;

  // The line's fields, or false when it is not one well-formed record. The fields stay valid
  // until the next call.
  bool parse(const char* data, std::size_t len, std::vector<std::string_view>& fields) {
    // No field is longer than the line, so the arena never moves while it fills.
    arena_.clear();
    if (arena_.capacity() < len) arena_.reserve(len);
    spans_.clear();
    rows_ = 0;
    const std::size_t used = csv_parse(&parser_, data, len, on_field, on_row, this);
    const bool parsed = used == len && csv_error(&parser_) == CSV_SUCCESS;
    if (!parsed || csv_fini(&parser_, on_field, on_row, this) != 0 || rows_ != 1) {
      // The parser keeps its error state: start afresh for the next line.
      csv_free(&parser_);
      init();
      return false;
    }
    fields.clear();
    for (const auto& [offset, size] : spans_) fields.emplace_back(arena_.data() + offset, size);
    return true;
  }

 private:
  static void on_field(void* s, std::size_t len, void* data) {
    auto* self = static_cast<LineParser*>(data);
    self->spans_.emplace_back(self->arena_.size(), len);
    if (s) self->arena_.append(static_cast<const char*>(s), len);
  }
  static void on_row(int, void* data) { ++static_cast<LineParser*>(data)->rows_; }
  void init() {
    csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
    // Spaces around an unquoted field are dropped (libcsv's default); these files have none.
    csv_set_space_func(&parser_, nullptr);
  }
  csv_parser parser_;
  std::string arena_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_;
  int rows_ = 0;
};

// The reason of the last failed call, for the list of what could not be read.
std::string system_reason(int error) {
  return error != 0 ? std::strerror(error) : "read failed";
}

// The first comma from `p` on, or `end`. Words of eight bytes without a comma are skipped whole
// (XOR with commas turns a comma into a zero byte, which the subtraction then shows in its top
// bit); fields are a few bytes long, too short for memchr to pay.
const char* next_comma(const char* p, const char* end) {
  constexpr std::uint64_t ONES = 0x0101010101010101ULL, HIGHS = 0x8080808080808080ULL;
  constexpr std::uint64_t COMMAS = ONES * static_cast<unsigned char>(',');
  for (; end - p >= 8; p += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, 8);
    const std::uint64_t x = word ^ COMMAS;
    if (((x - ONES) & ~x & HIGHS) != 0) break;
  }
  while (p != end && *p != ',') ++p;
  return p;
}

// Splits a line at its commas without copying, where that is exactly what the CSV rules give: no
// quote, no carriage return (a row end to libcsv) and no field starting or ending with a space or
// a tab (libcsv drops those). False for any other line, which then goes to libcsv. Nearly every
// row of these files takes this path.
bool split_plain(const char* data, std::size_t len, std::vector<std::string_view>& fields) {
  if (std::memchr(data, '"', len) || std::memchr(data, '\r', len)) return false;
  auto padded = [](const char* begin, const char* end) {
    auto space = [](char c) { return c == ' ' || c == '\t'; };
    return begin != end && (space(*begin) || space(end[-1]));
  };
  fields.clear();
  const char* const end = data + len;
  const char* start = data;
  for (;;) {
    const char* comma = next_comma(start, end);
    if (padded(start, comma)) return false;
    fields.emplace_back(start, static_cast<std::size_t>(comma - start));
    if (comma == end) return true;
    start = comma + 1;
  }
}

// The lines of a file, read in blocks so that a file of any size takes one block of memory.
class LineReader {
 public:
  explicit LineReader(const fs::path& path) : buffer_(BLOCK_BYTES) {
    in_ = open_record_file(path, error_);
    if (!in_ && error_.empty()) error_ = "read failed";
  }
  ~LineReader() {
    if (in_) std::fclose(in_);
  }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Empty when the file could be read so far; else the system's reason.
  const std::string& error() const { return error_; }

  // Up to `limit` bytes from the start of the file, before the first line is taken.
  std::string_view head(std::size_t limit) {
    if (end_ == 0 && !at_eof_) fill();
    return std::string_view(buffer_.data(), std::min(end_, limit));
  }

  // The next line without its line end; false after the last one or when reading failed. A
  // last line without a line end is a line, with `ended` false. A line longer than `longest`
  // comes back empty with `too_long` set: its bytes are dropped as they are read.
  bool next(std::string_view& line, bool& too_long, bool& ended, std::size_t longest) {
    for (;;) {
      const void* found = std::memchr(buffer_.data() + scan_, '\n', end_ - scan_);
      if (found || at_eof_) {
        const std::size_t stop =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data())
                  : end_;
        if (!found && begin_ == end_ && !dropping_) return false;
        line = std::string_view(buffer_.data() + begin_, stop - begin_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        too_long = dropping_;
        ended = found != nullptr;
        if (dropping_) line = {};
        dropping_ = false;
        begin_ = scan_ = found ? stop + 1 : end_;
        return true;
      }
      // The line goes on in the next block: keep its start, unless it is too long to be a row
      // whatever follows (one more byte may be the carriage return of its line end).
      std::size_t kept = end_ - begin_;
      if (kept > longest + 1) {
        dropping_ = true;
        kept = 0;
      }
      std::memmove(buffer_.data(), buffer_.data() + end_ - kept, kept);
      begin_ = 0;
      scan_ = end_ = kept;
      if (!fill()) return false;
    }
  }

 private:
  static constexpr std::size_t BLOCK_BYTES = 1 << 20;

  // Appends the next block after the bytes kept; false when reading failed.
  bool fill() {
    if (!error_.empty()) return false;
    errno = 0;
    end_ += std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, in_);
    if (std::ferror(in_)) {
      error_ = system_reason(errno);
      return false;
    }
    if (std::feof(in_)) at_eof_ = true;
    return true;
  }

  std::FILE* in_ = nullptr;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // start of the next line
  std::size_t scan_ = 0;   // where the search for its line end goes on
  std::size_t end_ = 0;    // bytes in the buffer
  bool at_eof_ = false;
  bool dropping_ = false;  // inside a line too long to keep
  std::string error_;
};

// The next line of `rest` without its line end, and whether it had one.
std::string_view take_line(std::string_view& rest, bool& ended) {
  const std::size_t end = rest.find('\n');
  ended = end != std::string_view::npos;
  std::string_view line = rest.substr(0, end);
  rest.remove_prefix(ended ? end + 1 : rest.size());
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool parse_int(std::string_view text, long long& value) {
  if (text.empty() || text.size() > 18) return false;
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) i = 1;
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return false;
    v = v * 10 + (text[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

bool parse_int_in(std::string_view text, long long low, long long high, long long& value) {
  return parse_int(text, value) && value >= low && value <= high;
}

// "YYYY-MM-DDTHH:MM:SS" with every part in its range.
bool valid_timestamp(std::string_view t) {
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
      t[16] != ':') {
    return false;
  }
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
    if (!is_digit(t[i])) return false;
  }
  auto two = [&](int at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
  return two(5) >= 1 && two(5) <= 12 && two(8) >= 1 && two(8) <= 31 && two(11) <= 23 &&
         two(14) <= 59 && two(17) <= 59;
}

bool all_of_class(std::string_view text, const char* chars) {
  return !text.empty() && text.find_first_not_of(chars) == std::string_view::npos;
}

constexpr const char* DIGITS = "0123456789";

// The session key of a trial row, whole, for the session that started at `started_at`: the start
// to the millisecond, then either the offset from UTC, the session's number and the process's
// tag ("2026-12-16T15:41:21.123+09:00-1-3f9a2c1e"), or, as written before the offset was added,
// the tag and the number ("2026-12-16T15:41:21.123-3f9a2c1e-1"). A key cut short fails: the
// new form ends in a tag of fixed width.
bool valid_session_id(std::string_view id, std::string_view started_at) {
  constexpr const char* HEX = "0123456789abcdef";
  if (id.size() < 24 || id.substr(0, 19) != started_at || id[19] != '.' ||
      !all_of_class(id.substr(20, 3), DIGITS)) {
    return false;
  }
  std::string_view rest = id.substr(23);
  auto number = [](std::string_view n) { return all_of_class(n, DIGITS) && n[0] != '0'; };
  if (rest[0] == '+' || rest[0] == '-') {
    if (rest.size() > 6 && rest[3] == ':' && all_of_class(rest.substr(1, 2), DIGITS) &&
        all_of_class(rest.substr(4, 2), DIGITS) && rest[6] == '-') {
      const std::string_view after = rest.substr(7);  // number-tag
      const std::size_t dash = after.find('-');
      if (dash != std::string_view::npos && number(after.substr(0, dash)) &&
          after.size() - dash - 1 == 8 && all_of_class(after.substr(dash + 1), HEX)) {
        return true;
      }
    }
    if (rest[0] == '+') return false;
  }
  // The older form: "-" tag "-" number.
  return rest.size() >= 11 && rest[0] == '-' && all_of_class(rest.substr(1, 8), HEX) &&
         rest[9] == '-' && number(rest.substr(10));
}

// The offset from UTC in minutes that a session key of the new form carries.
std::optional<int> session_id_offset(std::string_view id) {
  if (id.size() < 30 || (id[23] != '+' && id[23] != '-') || id[26] != ':' || id[29] != '-') {
    return std::nullopt;
  }
  const int hours = (id[24] - '0') * 10 + (id[25] - '0');
  const int minutes = (id[27] - '0') * 10 + (id[28] - '0');
  return (id[23] == '-' ? -1 : 1) * (hours * 60 + minutes);
}

bool parse_rule(std::string_view text, Rule& rule) {
  for (std::size_t i = 0; i < std::size(RULES); ++i) {
    if (text == RULES[i].key) {
      rule = static_cast<Rule>(i);
      return true;
    }
  }
  return false;
}

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (text == w) return true;
  }
  return false;
}

bool fields_equal(const std::vector<std::string_view>& fields, bool parsed,
                  const char* const* names, std::size_t n) {
  if (!parsed || fields.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (fields[i] != names[i]) return false;
  }
  return true;
}

struct SessionRowData {
  std::string started_at;
  std::string status;
  long long duration = 0;
  long long correct = 0;
  long long wrong = 0;
};

enum class FileKind { Unknown, Sessions, Trials };

// The trial rows of one session as the rows name it: by its start time and, in rows written
// since the id was added, its session id. Rows without an id share the group of their second.
struct TrialGroup {
  std::string started_at;
  std::string session_id;
  // The rows as read, and a digest of all fields of each, which tells a copy of a row (the same
  // file gathered twice) from a different row with the same question number. Every row of every
  // file is held until the sessions are put together; settle_group() turns the rows into the
  // trials in the same memory.
  std::vector<AnsweredTrial> rows;
  std::vector<std::uint64_t> digests;
  // Filled in by settle_group().
  std::vector<AnsweredTrial> trials;  // one per question, by question number
  long long conflicting = 0;          // rows left out: one question with different rows
  long long right = 0;
  long long wrong = 0;
};

// The fields written out as one CSV line, each quoted only when it holds a comma or a quote: the
// same fields always give the same line, whatever quoting the file used, and a line read by
// split_plain is already its own. Different fields never give the same line.
std::string_view csv_line(const std::vector<std::string_view>& fields, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(',');
    const std::string_view f = fields[i];
    if (f.find_first_of(",\"") == std::string_view::npos) {
      out.append(f);
      continue;
    }
    out.push_back('"');
    for (char c : f) {
      if (c == '"') out.push_back('"');
      out.push_back(c);
    }
    out.push_back('"');
  }
  return out;
}

// A 64-bit digest of a row's line (csv_line), eight bytes at a time, then its length. Each step is
// one-to-one in the digest so far, so rows of the same length that differ in one place never
// share a digest; two other different rows of one question sharing one is too unlikely to matter.
std::uint64_t row_digest(std::string_view line) {
  std::uint64_t h = 0;
  auto mix = [&h](std::uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 32;
  };
  std::size_t i = 0;
  for (; i + 8 <= line.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, line.data() + i, 8);
    mix(word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, line.data() + i, line.size() - i);
  mix(tail);
  mix(line.size());
  return h;
}

// Collects rows from all files before the sessions are put together.
class Loader {
 public:
  explicit Loader(ReportData& data) : data_(data) {}

  void read_file(const fs::path& path, const std::string& name) {
    LineReader reader(path);
    // The header is at the top; a torn copy of it may come first.
    const std::string_view head = reader.head(4096);
    if (!reader.error().empty()) {
      data_.unreadable_files.push_back(name + ": " + reader.error());
      return;
    }
    if (head.empty()) return;  // nothing in it yet
    std::size_t header_lines = 0;
    const FileKind kind = classify(head, header_lines);
    if (kind == FileKind::Unknown) {
      data_.unknown_files.push_back(name);
      return;
    }
    const bool is_sessions = kind == FileKind::Sessions;
    (is_sessions ? data_.session_files : data_.trial_files).push_back(name);
    for_each_row(reader, name, header_lines, kind,
                 [&] { return is_sessions ? session_row() : trial_row(); });
    // Rows read before a failure are kept; the file is named as one that could not be read.
    if (!reader.error().empty()) data_.unreadable_files.push_back(name + ": " + reader.error());
    // Counts of this file's session rows become the bar for the files after it.
    for (const auto& [key, count] : file_session_counts_) {
      int& most = earlier_session_counts_[key];
      most = std::max(most, count);
    }
    file_session_counts_.clear();
  }

  std::vector<SessionRowData> sessions;
  std::vector<TrialGroup> groups;  // in order of their first row

 private:
  FileKind header_kind(std::string_view line) {
    if (!parser_.parse(line.data(), line.size(), fields_)) return FileKind::Unknown;
    if (fields_equal(fields_, true, SESSION_HEADER, SESSION_COLUMNS)) return FileKind::Sessions;
    if (fields_equal(fields_, true, TRIAL_HEADER, TRIAL_COLUMNS_WITH_ID)) {
      header_has_id_ = true;
      return FileKind::Trials;
    }
    if (fields_equal(fields_, true, TRIAL_HEADER, TRIAL_COLUMNS_WITHOUT_ID)) {
      header_has_id_ = false;
      return FileKind::Trials;
    }
    return FileKind::Unknown;
  }

  // What the file is, from its header line, and how many lines the header takes.
  FileKind classify(std::string_view head, std::size_t& header_lines) {
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);  // a spreadsheet's mark
    bool ended = false;
    const std::string_view first = take_line(head, ended);
    // A header write that failed and could not be taken back leaves its start on a line of its
    // own; the writer then puts the whole header after it. The old trial header is itself the
    // start of the new one.
    if (ended) {
      const std::string_view second = take_line(head, ended);
      if (second.size() > first.size() && second.substr(0, first.size()) == first) {
        const FileKind kind = header_kind(second);
        if (kind != FileKind::Unknown) {
          header_lines = 2;
          return kind;
        }
      }
    }
    header_lines = 1;
    return header_kind(first);
  }

  void skip(const std::string& file, long long line, std::string reason) {
    if (skip_quietly_) return;
    ++data_.malformed_rows;
    if (data_.skipped_examples.size() < MAX_SKIPPED_EXAMPLES) {
      data_.skipped_examples.push_back({file, line, std::move(reason)});
    }
  }

  // Runs `row` on every line after the header whose fields parse; `row` returns a reason when
  // it rejects the row.
  template <typename RowFn>
  void for_each_row(LineReader& reader, const std::string& name, std::size_t header_lines,
                    FileKind kind, RowFn row) {
    long long line = 0;
    std::string_view text;
    bool too_long = false, ended = true;
    while (reader.next(text, too_long, ended, MAX_LINE_BYTES)) {
      const char* begin = text.data();
      const std::size_t len = text.size();
      line_ = text;
      ++line;
      if (line <= static_cast<long long>(header_lines) || (len == 0 && !too_long)) continue;
      // A last line without its line end is a row only when it is whole; otherwise it is a row
      // still being written (or one whose writer stopped, which the next write ends): neither a
      // row nor a fault.
      skip_quietly_ = !ended;
      if (too_long || len > MAX_LINE_BYTES) {
        // A row of these files is a few hundred bytes; libcsv grows its field buffer in small
        // steps, so a huge line would cost far more than it could be worth.
        skip(name, line, "줄이 너무 깁니다");
      } else if (!(plain_ = split_plain(begin, len, fields_)) &&
                 !parser_.parse(begin, len, fields_)) {
        skip(name, line, "CSV 형식이 맞지 않습니다");
      } else if (kind == FileKind::Sessions && fields_.size() != SESSION_COLUMNS) {
        skip(name, line,
             "칸이 " + std::to_string(SESSION_COLUMNS) + "개여야 하는데 " +
                 std::to_string(fields_.size()) + "개입니다");
      } else if (kind == FileKind::Trials && header_has_id_ &&
                 fields_.size() != TRIAL_COLUMNS_WITH_ID) {
        // A file begun with the id gets it in every row: a row without it was cut short.
        skip(name, line,
             "칸이 " + std::to_string(TRIAL_COLUMNS_WITH_ID) + "개여야 하는데 " +
                 std::to_string(fields_.size()) + "개입니다");
      } else if (kind == FileKind::Trials && fields_.size() != TRIAL_COLUMNS_WITH_ID &&
                 fields_.size() != TRIAL_COLUMNS_WITHOUT_ID) {
        skip(name, line,
             "칸이 " + std::to_string(TRIAL_COLUMNS_WITHOUT_ID) + "개나 " +
                 std::to_string(TRIAL_COLUMNS_WITH_ID) + "개여야 하는데 " +
                 std::to_string(fields_.size()) + "개입니다");
      } else {
        std::string reason = row();
        if (!reason.empty()) skip(name, line, std::move(reason));
      }
    }
  }

  static std::string bad(const char* column) {
    return std::string("값이 올바르지 않습니다: ") + column;
  }

  std::string session_row() {
    const auto& f = fields_;
    // Every field has its form before the row counts at all, a row of another game included: a
    // line cut short is no row of any game.
    if (!all_of_class(f[0], "abcdefghijklmnopqrstuvwxyz0123456789_")) return bad("game");
    if (!all_of_class(f[1], "abcdefghijklmnopqrstuvwxyz_")) return bad("status");
    if (!valid_timestamp(f[2])) return bad("started_at");
    if (!valid_timestamp(f[3])) return bad("ended_at");
    SessionRowData row;
    long long unused = 0, score = 0;
    if (!parse_int(f[4], row.duration)) return bad("duration_seconds");
    if (!all_of_class(f[5], "abcdefghijklmnopqrstuvwxyz-") || f[5].size() < 2) {
      return bad("language");
    }
    if (!parse_int_in(f[6], 0, 1000000, unused)) return bad("levels_cleared");
    if (!parse_int_in(f[7], 0, 1000000, row.correct)) return bad("correct_actions");
    if (!parse_int_in(f[8], 0, 1000000, row.wrong)) return bad("wrong_actions");
    for (int i : {9, 10}) {
      if (!parse_int(f[i], unused)) return bad(SESSION_HEADER[i]);
    }
    if (!parse_int(f[11], score)) return bad("score");
    if (f[0] != GAME_KEY) {
      ++data_.foreign_rows;
      return {};
    }
    // This game finishes its sessions in one of two ways, and its score is its right answers,
    // which also tells a row cut inside its last number.
    if (f[1] != "completed" && f[1] != "stopped") return bad("status");
    if (score != row.correct) return bad("score");
    // Two copies of one file (gathered twice) must not count a session twice. Within one file
    // a repeated row is another session: two games started and stopped in the same second
    // without an answer write the same row.
    std::string key;
    for (std::string_view field : f) key.append(field).push_back('\x1f');
    const int count = ++file_session_counts_[key];
    const auto earlier = earlier_session_counts_.find(key);
    if (earlier != earlier_session_counts_.end() && count <= earlier->second) {
      ++data_.duplicate_rows;
      return {};
    }
    row.started_at = std::string(f[2]);
    row.status = std::string(f[1]);
    sessions.push_back(std::move(row));
    ++data_.session_rows;
    return {};
  }

  std::string trial_row() {
    const auto& f = fields_;
    if (!valid_timestamp(f[0])) return bad("session_started_at");
    AnsweredTrial t;
    long long v = 0;
    if (!parse_int_in(f[1], 1, 1000000, v)) return bad("trial_index");
    t.trial_index = static_cast<int>(v);
    if (!parse_int_in(f[2], 1, 20, v)) return bad("level");
    t.level = static_cast<int>(v);
    if (!parse_int_in(f[3], 1, 6, v)) return bad("trial");
    if (!is_one_of(f[4], {"blocks_of_3", "alternating", "random_3"})) return bad("schedule");
    if (!parse_rule(f[5], t.rule)) return bad("rule");
    Rule previous = Rule::Color;
    const bool has_previous = !f[6].empty();
    if (has_previous && !parse_rule(f[6], previous)) return bad("previous_rule");
    if (f[7] == "first" && !has_previous) {
      t.transition = Transition::First;
    } else if (f[7] == "repeat" && has_previous && previous == t.rule) {
      t.transition = Transition::Repeat;
    } else if (f[7] == "switch" && has_previous && previous != t.rule) {
      t.transition = Transition::Switch;
    } else {
      return bad("transition");
    }
    if (!parse_int_in(f[8], 1, 1000000, v)) return bad("run_position");
    if (f[15] != "0" && f[15] != "1") return bad("correct");
    t.correct = f[15] == "1";
    if (!parse_int_in(f[16], 0, 86400000, v)) return bad("rt_ms");
    t.rt_ms = static_cast<int>(v);
    if (!is_one_of(f[17], {"key", "mouse", "touch"})) return bad("input");
    if (f[18] != "0" && f[18] != "1") return bad("focus_lost");
    t.focus_lost = f[18] == "1";
    if (!all_of_class(f[19], "abcdefghijklmnopqrstuvwxyz0123456789_")) return bad("platform");
    // The key must be whole: a line cut inside it would otherwise make a session of its own.
    std::string_view session_id;
    if (f.size() == TRIAL_COLUMNS_WITH_ID) {
      session_id = f[TRIAL_COLUMNS_WITH_ID - 1];
      if (session_id.size() > MAX_SESSION_ID_BYTES || !valid_session_id(session_id, f[0])) {
        return bad("session_id");
      }
    }
    TrialGroup& group = group_of(f[0], session_id);
    group.rows.push_back(t);
    group.digests.push_back(row_digest(plain_ ? line_ : csv_line(f, line_copy_)));
    ++data_.trial_rows;
    return {};
  }

  // Rows come in runs of one session, so the last group is nearly always the one.
  TrialGroup& group_of(std::string_view started_at, std::string_view session_id) {
    if (last_group_ < groups.size() && groups[last_group_].started_at == started_at &&
        groups[last_group_].session_id == session_id) {
      return groups[last_group_];
    }
    std::string key(started_at);
    key.push_back('\x1f');
    key.append(session_id);
    const auto [it, added] = group_index_.try_emplace(std::move(key), groups.size());
    if (added) {
      // Sessions are mostly alike in length: room for as many rows as the group before saves
      // growing each group step by step.
      const std::size_t hint =
          groups.empty() ? 0 : std::min<std::size_t>(groups.back().rows.size(), 1024);
      groups.emplace_back();
      groups.back().started_at = started_at;
      groups.back().session_id = session_id;
      groups.back().rows.reserve(hint);
      groups.back().digests.reserve(hint);
    }
    last_group_ = it->second;
    return groups[last_group_];
  }

  ReportData& data_;
  LineParser parser_;
  std::vector<std::string_view> fields_;
  std::string_view line_;       // the line the fields come from
  bool skip_quietly_ = false;   // the line is the file's last and has no line end
  bool header_has_id_ = false;  // the trial file being read began with the id column
  bool plain_ = false;          // whether the fields are slices of it between commas (split_plain)
  std::string line_copy_;       // the fields written out again when they are not
  std::unordered_map<std::string, int> file_session_counts_;     // rows of the file being read
  std::unordered_map<std::string, int> earlier_session_counts_;  // most of a row in one file
  std::unordered_map<std::string, std::size_t> group_index_;
  std::size_t last_group_ = static_cast<std::size_t>(-1);
};

bool has_csv_extension(const fs::path& path) {
  std::string ext = path.extension().u8string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".csv";
}

// Adds the .csv files of `folder` to `files`, and those of the folders below it down to
// `max_level` levels under the top (folders gathered from several devices). Folders reached through
// a symbolic link are not entered. A folder or file the system will not show is listed with the
// system's reason.
void collect_csv_files(const fs::path& top, const fs::path& folder, int level, int max_level,
                       std::vector<fs::path>& files, std::vector<std::string>& unreadable) {
  auto name = [&](const fs::path& p) {
    return p == top ? top.u8string() : p.lexically_relative(top).generic_u8string();
  };
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code type_ec;
    const bool link = entry.is_symlink(type_ec);
    if (!link && entry.is_directory(type_ec)) {
      if (level < max_level)
        collect_csv_files(top, entry.path(), level + 1, max_level, files, unreadable);
      continue;
    }
    if (!has_csv_extension(entry.path())) continue;
    const bool regular = entry.is_regular_file(type_ec);
    // A link to nowhere is no file; any other failure (a loop of links, say) hides one.
    if (type_ec && type_ec != std::errc::no_such_file_or_directory) {
      unreadable.push_back(name(entry.path()) + ": " + type_ec.message());
    } else if (regular) {
      files.push_back(entry.path());
    } else if (!type_ec) {
      // A FIFO, a device or a socket by a .csv name is never read: reading it could wait forever.
      unreadable.push_back(name(entry.path()) + ": not a regular file");
    }
  }
  // A missing top folder is no fault: nothing has been written yet.
  if (ec && !(level == 0 && ec == std::errc::no_such_file_or_directory)) {
    unreadable.push_back(name(folder) + ": " + ec.message());
  }
}

// The .csv files in `dir` and below it, sorted so that the page does not depend on the
// directory order.
std::vector<fs::path> csv_files(const fs::path& dir, int depth,
                                std::vector<std::string>& unreadable) {
  std::vector<fs::path> files;
  collect_csv_files(dir, dir, 0, depth, files, unreadable);
  std::sort(files.begin(), files.end());
  return files;
}

// ---------------------------------------------------------------------------------------------
// Summaries

bool rt_in_bounds(int rt) {
  return rt >= MIN_RT_MS && rt <= MAX_RT_MS;
}

std::optional<double> rate(long long part, long long whole) {
  if (whole <= 0) return std::nullopt;
  return static_cast<double>(part) / static_cast<double>(whole);
}

// Sorts the group's rows by question number. Of rows repeating a question with the same fields
// one is kept (the rest are copies: a file gathered twice). A question with rows that differ
// keeps none of them: which one is right cannot be told, and a mix would be neither.
void settle_group(TrialGroup& g, ReportData& data) {
  struct Key {
    int trial_index;
    std::uint64_t digest;
    std::size_t row;
  };
  std::vector<Key> keys;
  keys.reserve(g.rows.size());
  for (std::size_t r = 0; r < g.rows.size(); ++r) {
    keys.push_back({g.rows[r].trial_index, g.digests[r], r});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.trial_index != b.trial_index ? a.trial_index < b.trial_index : a.digest < b.digest;
  });
  const std::vector<AnsweredTrial> read = g.rows;
  g.digests = {};
  std::vector<AnsweredTrial>& trials = g.rows;  // the rows' memory holds no more than they did
  trials.clear();
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t j = i, versions = 0;
    for (; j < keys.size() && keys[j].trial_index == keys[i].trial_index; ++j) {
      if (j == i || keys[j].digest != keys[j - 1].digest) ++versions;
    }
    data.duplicate_rows += static_cast<long long>(j - i - versions);
    if (versions == 1) {
      const AnsweredTrial& t = read[keys[i].row];
      trials.push_back(t);
      (t.correct ? g.right : g.wrong)++;
    } else {
      g.conflicting += static_cast<long long>(versions);
    }
    i = j;
  }
  data.conflicting_rows += g.conflicting;
  g.trials = std::move(trials);
  g.rows = {};
}

// For the session rows of one start time, in the order they were read, the trial group each
// one gets (an index into `groups`), from `candidates`: the groups with that start time in order
// of their first row. A row first takes a group whose right and wrong answers match its own
// counts; then one with no more of either (a trial row can be lost to a failed write, never
// added); a group with no usable row left comes last.
std::vector<std::optional<std::size_t>> pair_groups(const std::vector<const SessionRowData*>& rows,
                                                    const std::vector<std::size_t>& candidates,
                                                    const std::vector<TrialGroup>& groups,
                                                    std::vector<bool>& taken) {
  std::vector<std::optional<std::size_t>> match(rows.size());
  auto pass = [&](auto fits) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (match[r]) continue;
      for (std::size_t g : candidates) {
        if (!taken[g] && fits(*rows[r], groups[g])) {
          match[r] = g;
          taken[g] = true;
          break;
        }
      }
    }
  };
  pass([](const SessionRowData& row, const TrialGroup& g) {
    return !g.trials.empty() && g.right == row.correct && g.wrong == row.wrong;
  });
  pass([](const SessionRowData& row, const TrialGroup& g) {
    return !g.trials.empty() && g.right <= row.correct && g.wrong <= row.wrong;
  });
  pass([](const SessionRowData&, const TrialGroup& g) { return g.trials.empty(); });
  return match;
}

void summarize_trials(std::vector<AnsweredTrial>& trials, SessionSummary& s) {
  s.trial_rows = static_cast<int>(trials.size());
  std::array<int, 3>& right = s.rule_right;
  for (const AnsweredTrial& t : trials) {
    if (t.focus_lost) continue;
    const int r = static_cast<int>(t.rule);
    ++s.rule_trials[r];
    if (t.correct) ++right[r];
    if (t.correct && rt_in_bounds(t.rt_ms)) s.rts.push_back(t.rt_ms);
  }
  if (static_cast<int>(s.rts.size()) >= MIN_USABLE_TRIALS) {
    s.median_rt_ms = median(std::vector<double>(s.rts.begin(), s.rts.end()));
  }
  for (int r = 0; r < 3; ++r) {
    if (s.rule_trials[r] >= MIN_USABLE_TRIALS)
      s.rule_accuracy[r] = rate(right[r], s.rule_trials[r]);
  }
  s.switch_cost = compute_switch_cost(trials);
}

// A session from its row, with the trials of the group paired with it, if any.
SessionSummary session_of_row(const SessionRowData& row, TrialGroup* group) {
  SessionSummary s;
  s.started_at = row.started_at;
  s.has_session_row = true;
  s.status = row.status;
  s.duration_seconds = row.duration;
  s.correct = row.correct;
  s.wrong = row.wrong;
  s.accuracy = rate(row.correct, row.correct + row.wrong);
  if (group) {
    s.utc_offset_minutes = session_id_offset(group->session_id);
    summarize_trials(group->trials, s);
    s.conflicting_rows = static_cast<int>(group->conflicting);
  }
  return s;
}

// A session whose row is missing (lost, or not yet written), from its trials alone.
SessionSummary session_of_trials(TrialGroup& group) {
  SessionSummary s;
  s.started_at = group.started_at;
  s.utc_offset_minutes = session_id_offset(group.session_id);
  s.correct = group.right;
  s.wrong = group.wrong;
  s.accuracy = rate(s.correct, s.correct + s.wrong);
  summarize_trials(group.trials, s);
  s.conflicting_rows = static_cast<int>(group.conflicting);
  return s;
}

// Adds a session for each session row, oldest first, each paired with one of the trial groups of
// its start time where one fits. Returns which groups were paired.
std::vector<bool> add_row_sessions(std::vector<SessionRowData>& rows,
                                   std::vector<TrialGroup>& groups, ReportData& data) {
  std::vector<bool> taken(groups.size());
  std::unordered_map<std::string, std::vector<std::size_t>> groups_at;  // by start time
  for (std::size_t g = 0; g < groups.size(); ++g) groups_at[groups[g].started_at].push_back(g);
  // Sorting keeps the rows of one start time in the order they were read.
  std::stable_sort(rows.begin(), rows.end(), [](const SessionRowData& a, const SessionRowData& b) {
    return a.started_at < b.started_at;
  });
  for (std::size_t first = 0; first < rows.size();) {
    // Several rows may share a start time: games started within one second, or on two devices.
    std::vector<const SessionRowData*> same;
    for (std::size_t r = first; r < rows.size() && rows[r].started_at == rows[first].started_at;
         ++r) {
      same.push_back(&rows[r]);
    }
    const auto candidates = groups_at.find(rows[first].started_at);
    const std::vector<std::optional<std::size_t>> match =
        candidates == groups_at.end() ? std::vector<std::optional<std::size_t>>(same.size())
                                      : pair_groups(same, candidates->second, groups, taken);
    for (std::size_t k = 0; k < same.size(); ++k) {
      data.sessions.push_back(session_of_row(*same[k], match[k] ? &groups[*match[k]] : nullptr));
    }
    first += same.size();
  }
  return taken;
}

// A session's local start time as seconds since 1970 on the local calendar.
long long local_seconds(const SessionSummary& s) {
  const std::string& t = s.started_at;  // checked: "YYYY-MM-DDTHH:MM:SS"
  auto num = [&](std::size_t at, std::size_t n) { return std::stoi(t.substr(at, n)); };
  return days_from_civil(num(0, 4), static_cast<unsigned>(num(5, 2)),
                         static_cast<unsigned>(num(8, 2))) *
             86400 +
         num(11, 2) * 3600LL + num(14, 2) * 60LL + num(17, 2);
}

// The order of the sessions by the moment each began: local start less the offset from UTC its
// trial rows carry. A session without one (no answer given, or records written before the
// offset was) takes the offset of the session nearest to it in local time, and with none known
// anywhere local time is taken as it stands. Nothing depends on the zone of the computer that
// makes the page.
std::vector<std::size_t> order_by_moment(const std::vector<SessionSummary>& sessions) {
  std::vector<long long> local(sessions.size());
  std::vector<std::pair<long long, int>> known;  // local start, offset in minutes
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    local[i] = local_seconds(sessions[i]);
    if (sessions[i].utc_offset_minutes)
      known.emplace_back(local[i], *sessions[i].utc_offset_minutes);
  }
  std::sort(known.begin(), known.end());
  std::vector<std::pair<long long, std::size_t>> keys;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    int offset = 0;
    if (sessions[i].utc_offset_minutes) {
      offset = *sessions[i].utc_offset_minutes;
    } else if (!known.empty()) {
      auto after = std::lower_bound(known.begin(), known.end(), std::make_pair(local[i], INT_MIN));
      if (after == known.end() || (after != known.begin() &&
                                   local[i] - std::prev(after)->first <= after->first - local[i])) {
        --after;
      }
      offset = after->second;
    }
    keys.emplace_back(local[i] - offset * 60LL, i);
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> order;
  for (const auto& key : keys) order.push_back(key.second);
  return order;
}

}  // namespace

std::optional<double> median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + mid, values.end());
  const double upper = values[mid];
  if (values.size() % 2 == 1) return upper;
  const double lower = *std::max_element(values.begin(), values.begin() + mid);
  return (lower + upper) / 2.0;
}

SwitchCost compute_switch_cost(std::vector<AnsweredTrial> trials) {
  std::stable_sort(
      trials.begin(), trials.end(),
      [](const AnsweredTrial& a, const AnsweredTrial& b) { return a.trial_index < b.trial_index; });
  SwitchCost c;
  std::vector<int>& repeat_rts = c.repeat_rts;
  std::vector<int>& switch_rts = c.switch_rts;
  std::vector<int>& alternating_rts = c.alternating_rts;
  std::vector<int>& three_rule_rts = c.three_rule_rts;
  for (std::size_t i = 0; i < trials.size(); ++i) {
    const AnsweredTrial& t = trials[i];
    if (t.transition == Transition::First || t.focus_lost || !rt_in_bounds(t.rt_ms)) continue;
    // The trial before must be known and right: slowing after an error is not switch cost.
    const bool after_right =
        i > 0 && trials[i - 1].trial_index == t.trial_index - 1 && trials[i - 1].correct;
    if (!after_right) continue;
    if (t.level > BLOCKS_LAST_LEVEL) {
      if (t.correct) {
        (t.level > ALTERNATING_LAST_LEVEL ? three_rule_rts : alternating_rts).push_back(t.rt_ms);
      }
      continue;
    }
    const bool is_switch = t.transition == Transition::Switch;
    (is_switch ? c.switch_error_trials : c.repeat_error_trials)++;
    if (!t.correct) {
      (is_switch ? c.switch_errors : c.repeat_errors)++;
      continue;
    }
    (is_switch ? switch_rts : repeat_rts).push_back(t.rt_ms);
  }
  // The median of `rts` when there are enough of them; `count` takes their number.
  auto usual = [](const std::vector<int>& rts, int& count) {
    count = static_cast<int>(rts.size());
    return count >= MIN_USABLE_TRIALS ? median(std::vector<double>(rts.begin(), rts.end()))
                                      : std::nullopt;
  };
  c.repeat_median_ms = usual(repeat_rts, c.repeat_rt_trials);
  c.switch_median_ms = usual(switch_rts, c.switch_rt_trials);
  c.alternating_median_ms = usual(alternating_rts, c.alternating_rt_trials);
  c.three_rule_median_ms = usual(three_rule_rts, c.three_rule_rt_trials);
  if (c.repeat_median_ms && c.switch_median_ms) {
    c.cost_ms = *c.switch_median_ms - *c.repeat_median_ms;
  }
  if (c.repeat_error_trials >= MIN_USABLE_TRIALS) {
    c.repeat_error_rate = rate(c.repeat_errors, c.repeat_error_trials);
  }
  if (c.switch_error_trials >= MIN_USABLE_TRIALS) {
    c.switch_error_rate = rate(c.switch_errors, c.switch_error_trials);
  }
  if (c.repeat_error_rate && c.switch_error_rate) {
    c.error_cost = *c.switch_error_rate - *c.repeat_error_rate;
  }
  return c;
}

ReportData load_report_data(const fs::path& dir, int folder_depth) {
  ReportData data;
  data.dir = dir;
  data.store = this_build_record_store();
  Loader loader(data);
  for (const fs::path& file : csv_files(dir, folder_depth, data.unreadable_files)) {
    loader.read_file(file, file.lexically_relative(dir).generic_u8string());
  }
  std::sort(data.unreadable_files.begin(), data.unreadable_files.end());

  std::vector<TrialGroup>& groups = loader.groups;
  for (TrialGroup& g : groups) settle_group(g, data);
  const std::vector<bool> taken = add_row_sessions(loader.sessions, groups, data);
  // Trials whose session row is missing still make a session.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!taken[g] && !groups[g].trials.empty())
      data.sessions.push_back(session_of_trials(groups[g]));
  }
  std::vector<SessionSummary> sorted;
  sorted.reserve(data.sessions.size());
  for (std::size_t i : order_by_moment(data.sessions))
    sorted.push_back(std::move(data.sessions[i]));
  data.sessions = std::move(sorted);
  return data;
}

bool holds_record_files(const fs::path& dir) {
  const ReportData top = load_report_data(dir, 0);
  return !top.session_files.empty() || !top.trial_files.empty();
}

CentreData load_centre_data(const fs::path& dir) {
  CentreData centre;
  centre.dir = dir;
  std::vector<fs::path> folders;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    // As when reading one person's records, a folder reached through a link is not entered.
    if (!it->is_symlink(type_ec) && it->is_directory(type_ec)) folders.push_back(it->path());
  }
  if (ec) centre.unreadable_files.push_back(dir.u8string() + ": " + ec.message());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    ReportData data = load_report_data(folder);
    if (!data.session_files.empty() || !data.trial_files.empty()) {
      centre.people.push_back({folder.filename().u8string(), std::move(data)});
    } else {
      // A folder without records is no person's, but one that could not be read may be.
      for (const std::string& f : data.unreadable_files) {
        const bool whole = f.rfind(folder.u8string() + ": ", 0) == 0;
        centre.unreadable_files.push_back(whole ? folder.filename().u8string() +
                                                      f.substr(folder.u8string().size())
                                                : folder.filename().u8string() + "/" + f);
      }
    }
  }
  return centre;
}

// ---------------------------------------------------------------------------------------------
// Writing

void write_report_file(const fs::path& file, const std::string& html) {
  static unsigned counter = 0;
  const std::string temp_prefix = file.filename().u8string() + ".tmp";
  // Temporary pages of a build that was killed before its rename: old enough that no build can
  // still be writing them.
  std::error_code ec;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const auto now_on_disk = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().u8string();
    std::error_code age_ec;
    const auto written = it->last_write_time(age_ec);
    if (name.rfind(temp_prefix, 0) == 0 && !age_ec &&
        now_on_disk - written > std::chrono::hours(1)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path temp = file;
  temp += ".tmp" + std::to_string(static_cast<unsigned long long>(now) ^ ++counter);
  // On the disk before it takes the page's name, so a power loss leaves the old page or the new
  // one, never an empty file.
  if (const std::string reason = write_durable_file(temp, html); !reason.empty()) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw SessionLogError(temp.u8string(), reason);
  }
  fs::rename(temp, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw SessionLogError(file.u8string(), ec.message());
  }
}

std::string make_progress_report_html(const fs::path& dir) {
  return render_progress_report(load_report_data(dir));
}

void write_progress_report(const fs::path& dir) {
  std::string html;
  try {
    html = make_progress_report_html(dir);
  } catch (const std::exception& e) {
    throw SessionLogError(dir.u8string(), e.what());
  }
  write_report_file(dir / REPORT_FILE_NAME, html);
}

}  // namespace dual_task
