#include "progress_report.h"

#include <csv.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string_view>
#include <unordered_map>

#include "shared_session_logger.h"

namespace fs = std::filesystem;

namespace dual_task {

namespace {

const char* const SESSION_HEADER[] = {"game",           "status",           "started_at",
                                      "ended_at",       "duration_seconds", "language",
                                      "levels_cleared", "correct_actions",  "wrong_actions",
                                      "hints_used",     "restarts",         "score"};
const char* const TRIAL_HEADER[] = {"session_started_at",
                                    "trial_index",
                                    "level",
                                    "trial",
                                    "schedule",
                                    "rule",
                                    "previous_rule",
                                    "transition",
                                    "run_position",
                                    "size",
                                    "color",
                                    "shape",
                                    "options",
                                    "correct_option",
                                    "chosen_option",
                                    "correct",
                                    "rt_ms",
                                    "input",
                                    "focus_lost",
                                    "platform"};
constexpr std::size_t SESSION_COLUMNS = std::size(SESSION_HEADER);
constexpr std::size_t TRIAL_COLUMNS = std::size(TRIAL_HEADER);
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

// Reads the whole file. False with a reason when it cannot be read.
bool read_whole(const fs::path& path, std::string& out, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = std::strerror(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0) out.resize(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(out.data(), size)) {
    reason = "read failed";
    return false;
  }
  out.resize(static_cast<std::size_t>(in.gcount() > 0 ? in.gcount() : 0));
  return true;
}

// The first line of the file, without a byte-order mark (a spreadsheet may add one).
bool read_first_line(const fs::path& path, std::string& line) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char buffer[4096];
  in.read(buffer, sizeof buffer);
  std::string head(buffer, static_cast<std::size_t>(in.gcount()));
  if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) head.erase(0, 3);
  const std::size_t end = head.find('\n');
  line = head.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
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

bool parse_rule(std::string_view text, Rule& rule) {
  if (text == "color") {
    rule = Rule::Color;
  } else if (text == "shape") {
    rule = Rule::Shape;
  } else if (text == "size") {
    rule = Rule::Size;
  } else {
    return false;
  }
  return true;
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

// Collects rows from all files before the sessions are put together.
class Loader {
 public:
  explicit Loader(ReportData& data) : data_(data) {}

  void read_file(const fs::path& path, const std::string& name) {
    std::string first;
    if (!read_first_line(path, first)) {
      data_.unreadable_files.push_back(name + ": " + std::strerror(errno));
      return;
    }
    std::error_code ec;
    if (first.empty() && fs::file_size(path, ec) == 0 && !ec) return;  // nothing in it yet
    const bool parsed = parser_.parse(first.data(), first.size(), fields_);
    const bool is_sessions = fields_equal(fields_, parsed, SESSION_HEADER, SESSION_COLUMNS);
    const bool is_trials = fields_equal(fields_, parsed, TRIAL_HEADER, TRIAL_COLUMNS);
    if (!is_sessions && !is_trials) {
      data_.unknown_files.push_back(name);
      return;
    }
    std::string text, reason;
    if (!read_whole(path, text, reason)) {
      data_.unreadable_files.push_back(name + ": " + reason);
      return;
    }
    (is_sessions ? data_.session_files : data_.trial_files).push_back(name);
    for_each_row(text, name, is_sessions ? SESSION_COLUMNS : TRIAL_COLUMNS,
                 [&] { return is_sessions ? session_row() : trial_row(); });
  }

  std::vector<SessionRowData> sessions;
  std::unordered_map<std::string, std::vector<AnsweredTrial>> trials;

 private:
  void skip(const std::string& file, long long line, std::string reason) {
    ++data_.malformed_rows;
    if (data_.skipped_examples.size() < MAX_SKIPPED_EXAMPLES) {
      data_.skipped_examples.push_back({file, line, std::move(reason)});
    }
  }

  // Runs `row` on every line after the header whose fields parse; `row` returns a reason when
  // it rejects the row.
  template <typename RowFn>
  void for_each_row(const std::string& text, const std::string& name, std::size_t columns,
                    RowFn row) {
    std::size_t pos = 0;
    long long line = 0;
    while (pos < text.size()) {
      const char* begin = text.data() + pos;
      const void* found = std::memchr(begin, '\n', text.size() - pos);
      const std::size_t end = found ? static_cast<const char*>(found) - text.data() : text.size();
      std::size_t len = end - pos;
      if (len > 0 && begin[len - 1] == '\r') --len;
      pos = found ? end + 1 : text.size();
      ++line;
      if (line == 1 || len == 0) continue;  // header, blank line
      if (!found) {
        // Every row is written with its line end; without one the file was cut short.
        skip(name, line, "줄이 끝나지 않았습니다 (파일이 중간에 잘렸을 수 있습니다)");
        continue;
      }
      if (len > MAX_LINE_BYTES) {
        // A row of these files is a few hundred bytes; libcsv grows its field buffer in small
        // steps, so a huge line would cost far more than it could be worth.
        skip(name, line, "줄이 너무 깁니다");
      } else if (!parser_.parse(begin, len, fields_)) {
        skip(name, line, "CSV 형식이 맞지 않습니다");
      } else if (fields_.size() != columns) {
        skip(name, line,
             "칸이 " + std::to_string(columns) + "개여야 하는데 " + std::to_string(fields_.size()) +
                 "개입니다");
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
    if (f[0] != REPORT_GAME_KEY) {
      ++data_.foreign_rows;
      return {};
    }
    if (f[1].empty()) return bad("status");
    if (!valid_timestamp(f[2])) return bad("started_at");
    if (!valid_timestamp(f[3])) return bad("ended_at");
    SessionRowData row;
    long long unused = 0;
    if (!parse_int(f[4], row.duration)) return bad("duration_seconds");
    if (!parse_int_in(f[6], 0, 1000000, unused)) return bad("levels_cleared");
    if (!parse_int_in(f[7], 0, 1000000, row.correct)) return bad("correct_actions");
    if (!parse_int_in(f[8], 0, 1000000, row.wrong)) return bad("wrong_actions");
    for (int i : {9, 10, 11}) {
      if (!parse_int(f[i], unused)) return bad(SESSION_HEADER[i]);
    }
    // Two copies of one file (gathered twice) must not count a session twice.
    std::string key;
    for (std::string_view field : f) key.append(field).push_back('\x1f');
    if (!seen_sessions_.insert(std::move(key)).second) {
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
    if (f[0] != last_key_ || !last_group_) {
      last_key_ = std::string(f[0]);
      last_group_ = &trials[last_key_];
    }
    last_group_->push_back(t);
    ++data_.trial_rows;
    return {};
  }

  ReportData& data_;
  LineParser parser_;
  std::vector<std::string_view> fields_;
  std::set<std::string> seen_sessions_;
  std::string last_key_;
  std::vector<AnsweredTrial>* last_group_ = nullptr;
};

bool has_csv_extension(const fs::path& path) {
  std::string ext = path.extension().u8string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".csv";
}

// The .csv files in `dir` and up to two levels below it (folders gathered from several
// devices), sorted so that the page does not depend on the directory order.
std::vector<fs::path> csv_files(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_directory(type_ec)) {
      if (it.depth() >= 2) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(type_ec) && has_csv_extension(it->path())) {
      files.push_back(it->path());
    }
  }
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

// Sorts one session's trials by index and drops a repeated index (a file gathered twice).
long long sort_and_dedupe(std::vector<AnsweredTrial>& trials) {
  std::stable_sort(
      trials.begin(), trials.end(),
      [](const AnsweredTrial& a, const AnsweredTrial& b) { return a.trial_index < b.trial_index; });
  const auto end =
      std::unique(trials.begin(), trials.end(), [](const AnsweredTrial& a, const AnsweredTrial& b) {
        return a.trial_index == b.trial_index;
      });
  const long long removed = std::distance(end, trials.end());
  trials.erase(end, trials.end());
  return removed;
}

void summarize_trials(std::vector<AnsweredTrial>& trials, SessionSummary& s) {
  s.trial_rows = static_cast<int>(trials.size());
  std::vector<double> rts;
  std::array<int, 3> right{};
  for (const AnsweredTrial& t : trials) {
    if (t.focus_lost) continue;
    const int r = static_cast<int>(t.rule);
    ++s.rule_trials[r];
    if (t.correct) ++right[r];
    if (t.correct && rt_in_bounds(t.rt_ms)) rts.push_back(t.rt_ms);
  }
  if (static_cast<int>(rts.size()) >= MIN_USABLE_TRIALS) s.median_rt_ms = median(std::move(rts));
  for (int r = 0; r < 3; ++r) {
    if (s.rule_trials[r] >= MIN_USABLE_TRIALS)
      s.rule_accuracy[r] = rate(right[r], s.rule_trials[r]);
  }
  s.switch_cost = compute_switch_cost(trials);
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
  std::vector<double> repeat_rts, switch_rts;
  for (std::size_t i = 0; i < trials.size(); ++i) {
    const AnsweredTrial& t = trials[i];
    if (t.transition == Transition::First || t.focus_lost || !rt_in_bounds(t.rt_ms)) continue;
    // The trial before must be known and right: slowing after an error is not switch cost.
    const bool after_right =
        i > 0 && trials[i - 1].trial_index == t.trial_index - 1 && trials[i - 1].correct;
    if (!after_right) continue;
    const bool is_switch = t.transition == Transition::Switch;
    (is_switch ? c.switch_error_trials : c.repeat_error_trials)++;
    if (!t.correct) {
      (is_switch ? c.switch_errors : c.repeat_errors)++;
      continue;
    }
    (is_switch ? switch_rts : repeat_rts).push_back(t.rt_ms);
  }
  c.repeat_rt_trials = static_cast<int>(repeat_rts.size());
  c.switch_rt_trials = static_cast<int>(switch_rts.size());
  if (c.repeat_rt_trials >= MIN_USABLE_TRIALS) c.repeat_median_ms = median(std::move(repeat_rts));
  if (c.switch_rt_trials >= MIN_USABLE_TRIALS) c.switch_median_ms = median(std::move(switch_rts));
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

ReportData load_report_data(const fs::path& dir) {
  ReportData data;
  data.dir = dir;
  Loader loader(data);
  for (const fs::path& file : csv_files(dir)) {
    loader.read_file(file, file.lexically_relative(dir).generic_u8string());
  }

  std::stable_sort(
      loader.sessions.begin(), loader.sessions.end(),
      [](const SessionRowData& a, const SessionRowData& b) { return a.started_at < b.started_at; });
  for (SessionRowData& row : loader.sessions) {
    SessionSummary s;
    s.started_at = row.started_at;
    s.has_session_row = true;
    s.status = std::move(row.status);
    s.duration_seconds = row.duration;
    s.correct = row.correct;
    s.wrong = row.wrong;
    s.accuracy = rate(row.correct, row.correct + row.wrong);
    // The trials join the first session row with their start time; the key is to the second,
    // so a second session row with the same start (another device) keeps only its totals.
    const auto group = loader.trials.find(s.started_at);
    if (group != loader.trials.end()) {
      data.duplicate_rows += sort_and_dedupe(group->second);
      summarize_trials(group->second, s);
      loader.trials.erase(group);
    }
    data.sessions.push_back(std::move(s));
  }
  // Trials whose session row is missing (lost, or not yet written) still make a session.
  for (auto& [started_at, trials] : loader.trials) {
    SessionSummary s;
    s.started_at = started_at;
    data.duplicate_rows += sort_and_dedupe(trials);
    for (const AnsweredTrial& t : trials) (t.correct ? s.correct : s.wrong)++;
    s.accuracy = rate(s.correct, s.correct + s.wrong);
    summarize_trials(trials, s);
    data.sessions.push_back(std::move(s));
  }
  std::stable_sort(
      data.sessions.begin(), data.sessions.end(),
      [](const SessionSummary& a, const SessionSummary& b) { return a.started_at < b.started_at; });
  return data;
}

// ---------------------------------------------------------------------------------------------
// Writing

void write_report_file(const fs::path& file, const std::string& html) {
  static unsigned counter = 0;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path temp = file;
  temp += ".tmp" + std::to_string(static_cast<unsigned long long>(now) ^ ++counter);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw SessionLogError(temp.u8string(), std::strerror(errno));
    out.write(html.data(), static_cast<std::streamsize>(html.size()));
    out.close();
    if (!out) {
      const std::string reason = std::strerror(errno);
      std::error_code ec;
      fs::remove(temp, ec);
      throw SessionLogError(temp.u8string(), "write failed: " + reason);
    }
  }
  std::error_code ec;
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
