// The report page: one self-contained large-print Korean HTML page with inline SVG charts.
// No scripts, no external files; everything read from the CSV files is escaped.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "progress_report.h"
#include "progress_stats.h"

namespace dual_task {

namespace {

// ---------------------------------------------------------------------------------------------
// Text

// One ASCII character as HTML text: markup characters escaped, tab and newline made spaces, other
// control characters dropped.
void append_ascii(std::string& out, unsigned char c) {
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      if (c >= 0x20 && c != 0x7F)
        out += static_cast<char>(c);
      else if (c == '\t' || c == '\n')
        out += ' ';
  }
}

// Length of the well-formed multi-byte UTF-8 sequence at s[i] (no overlong forms, no
// surrogates), or 0 when there is none.
std::size_t utf8_length(const unsigned char* s, std::size_t i, std::size_t n) {
  const unsigned char c = s[i];
  std::size_t len = 0;
  unsigned lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  }
  if (len == 0 || i + len > n) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned b = s[i + k];
    if (!(k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF))) return 0;
  }
  return len;
}

// Appends `text` as HTML text: markup characters escaped, control characters dropped and
// invalid UTF-8 replaced, so no file content can break out of its place on the page.
void append_escaped(std::string& out, const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      append_ascii(out, s[i]);
      ++i;
    } else if (const std::size_t len = utf8_length(s, i, n)) {
      out.append(text, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
    }
  }
}

std::string esc(const std::string& text) {
  std::string out;
  append_escaped(out, text);
  return out;
}

// `value` rounded to a whole number, a half away from zero. The value is first snapped to a
// millionth, so that a half that a binary fraction cannot hold exactly (0.145 × 100 is
// 14.4999...) still counts as a half.
double round_half_away(double value) {
  return std::round(std::round(value * 1e6) / 1e6);
}

std::string fixed(double value, int decimals) {
  return fixed_text(value, decimals);
}

// A time or a difference of times: in milliseconds below a second, where a tenth of a second
// would hide it (switch costs of practised players are often 20 to 100 ms), else in seconds.
std::string duration(double ms) {
  if (std::abs(round_half_away(ms)) < 1000) return fixed(ms, 0) + "밀리초";
  return fixed(ms / 1000.0, 1) + "초";
}
std::string percent(double fraction) {
  return fixed(fraction * 100.0, 0);
}

// Whole milliseconds with a comma every three digits ("1,209"), for sentences whose times must
// add up to the difference beside them.
std::string ms_digits(double ms) {
  std::string digits = fixed(ms, 0);
  const std::size_t first = digits[0] == '-' ? 1 : 0;
  for (std::size_t at = digits.size(); at > first + 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}
std::string ms_text(double ms) {
  return ms_digits(ms) + "밀리초";
}

// A 95 % range in the unit its figure is shown in: "-114~567밀리초", "0.9~1.1초", "3~25%".
std::string duration_range(double figure, const Range& r) {
  if (std::abs(round_half_away(figure)) < 1000) {
    return ms_digits(r.low) + "~" + ms_digits(r.high) + "밀리초";
  }
  return fixed(r.low / 1000.0, 1) + "~" + fixed(r.high / 1000.0, 1) + "초";
}
std::string percent_range(const Range& r) {
  return percent(r.low) + "~" + percent(r.high) + "%";
}
// "대략 0.9~1.1초 사이": the words a range is given in.
std::string about(const std::string& range) {
  return "대략 " + range + " 사이";
}

int part(const std::string& t, int at, int len) {
  return std::stoi(t.substr(at, len));
}

// "2026년 12월 15일 오후 2시 3분"
std::string long_date(const std::string& t) {
  const int hour = part(t, 11, 2);
  const int h12 = hour % 12 == 0 ? 12 : hour % 12;
  return std::to_string(part(t, 0, 4)) + "년 " + std::to_string(part(t, 5, 2)) + "월 " +
         std::to_string(part(t, 8, 2)) + "일 " + (hour < 12 ? "오전 " : "오후 ") +
         std::to_string(h12) + "시" +
         (part(t, 14, 2) == 0 ? std::string() : " " + std::to_string(part(t, 14, 2)) + "분");
}

// "2026.12.15 14:03"
std::string table_date(const std::string& t) {
  return t.substr(0, 4) + "." + t.substr(5, 2) + "." + t.substr(8, 2) + " " + t.substr(11, 5);
}

// "12월 15일", or "2026.12.15" when the sessions span more than one year.
std::string axis_date(const std::string& t, bool with_year) {
  if (with_year) return t.substr(0, 4) + "." + t.substr(5, 2) + "." + t.substr(8, 2);
  return std::to_string(part(t, 5, 2)) + "월 " + std::to_string(part(t, 8, 2)) + "일";
}

constexpr const char* RULE_WORDS[] = {RULES[0].word, RULES[1].word, RULES[2].word};  // by Rule

std::string status_words(const SessionSummary& s) {
  if (!s.has_session_row) return "알 수 없음";  // trials without their session row
  if (s.status == "completed") return "끝까지 함";
  if (s.status == "stopped") return "중간에 멈춤";
  return esc(s.status);
}

// ---------------------------------------------------------------------------------------------
// Charts

// The points along a chart's date axis: one per session, or with many sessions one per week
// or month (the mean of its sessions), so that years of practice still read as a line.
struct Slots {
  std::vector<std::string> dates;                 // started_at of each slot's first session
  std::vector<std::vector<std::size_t>> members;  // session indexes
  const char* count_word = "번";                  // "14번", "30주", "12달"
  const char* per_point = nullptr;  // the words for what one point is, when not one session
};

constexpr std::size_t MAX_POINTS = 60;

long days_of(const std::string& t) {
  return day_number(t);
}

Slots make_slots(const std::vector<SessionSummary>& sessions) {
  auto group = [&](auto key) {
    Slots slots;
    long last = 0;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
      const long k = key(sessions[i].started_at);
      if (i == 0 || k != last) {
        slots.dates.push_back(sessions[i].started_at);
        slots.members.emplace_back();
      }
      slots.members.back().push_back(i);
      last = k;
    }
    return slots;
  };
  Slots slots;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    slots.dates.push_back(sessions[i].started_at);
    slots.members.push_back({i});
  }
  if (sessions.size() <= MAX_POINTS) return slots;
  // Weeks start on Monday; 1970-01-01 was a Thursday.
  slots = group([](const std::string& t) { return (days_of(t) + 3) / 7; });
  if (slots.dates.size() <= MAX_POINTS) {
    slots.count_word = "주";
    slots.per_point =
        "점 하나는 한 주 동안 한 연습입니다: 걸린 시간은 연습마다의 값의 평균이고, 정답률은 그 "
        "주의 문제를 모두 모아 계산했습니다.";
    return slots;
  }
  slots = group([](const std::string& t) { return part(t, 0, 4) * 12L + part(t, 5, 2); });
  slots.count_word = "달";
  slots.per_point =
      "점 하나는 한 달 동안 한 연습입니다: 걸린 시간은 연습마다의 값의 평균이고, 정답률은 그 "
      "달의 문제를 모두 모아 계산했습니다.";
  return slots;
}

enum class Marker { Circle, Square, Triangle, Diamond };

// What a chart's value axis measures, which sets its labels and its range.
enum class Axis {
  Percent,         // 0 to 100
  Time,            // milliseconds, from zero to a little above the largest value
  TimeDifference,  // milliseconds that may fall below zero, so zero gets its own line
};

// A rate's counts: how many of how many.
struct Counts {
  long long part = 0, whole = 0;
};

// One line of a chart: what it shows of each session (percent, or milliseconds on a time axis),
// what its range comes from (a time's value in each resample of the session's questions, or a
// rate's counts; nothing where there is no value), and how it is drawn.
struct Line {
  const char* name;
  std::optional<double> (*value)(const SessionSummary&);
  std::vector<double> (*replicates)(const SessionSummary&, Resampler&, int resamples);  // times
  std::optional<Counts> (*counts)(const SessionSummary&);                               // rates
  const char* color;
  const char* dash;  // stroke-dasharray, empty for a solid line
  Marker marker;
};

// One chart and the page section around it.
struct Chart {
  const char* section_id;
  const char* heading;
  const char* explanation;
  const char* id;
  const char* title;
  Axis axis;
  std::vector<Line> lines;
};

// A line's values along the date axis, with their 95 % ranges.
struct Series {
  const Line& line;
  std::vector<std::optional<double>> values;  // one per slot
  std::vector<std::optional<Range>> ranges;
  double dodge = 0;  // drawn this far right of the slot, so the ranges of lines stay apart
};

// Colours from the game's palette, darkened where a thin line on white needs more contrast.
constexpr const char* INK = "#342E3A";
constexpr const char* GRID = "#E4DAEE";
constexpr const char* VIOLET = "#6E5290";
constexpr const char* RED = "#B5444A";
constexpr const char* GREEN = "#2E7D4F";
constexpr const char* BLUE = "#2B5C8A";
constexpr const char* DASHED = "16 9";
constexpr const char* DOTTED = "3 9";
constexpr const char* DASH_DOT = "16 8 3 8";

// The drawing's own units; the page scales it to its width (about 700 px on A4), so the labels'
// size is chosen to stay near 24 px on paper.
constexpr double W = 900, H = 560, LEFT = 150, RIGHT = 870, TOP = 68, BOTTOM = 470;
// The second line of a date label, and the room the drawing grows by when a label has one.
constexpr double TIME_LINE = 38;

// Width of a label at a font size, near enough to keep labels apart: Hangul is square, digits and
// punctuation about half as wide.
double text_width(const std::string& text, double size) {
  double width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xE0) {
      width += size;
      i += 3;
    } else {
      width += c == ' ' ? size * 0.3 : size * 0.58;
      i += c >= 0x80 ? 2 : 1;
    }
  }
  return width;
}

// Scale

// Where a slot and a value fall in the drawing. A time axis shows milliseconds while every value
// is under a second, else seconds; its grid labels carry as many decimals as the step needs, so
// no two of them read the same.
struct Scale {
  std::size_t slots;
  double y_min, y_max, step;  // the value axis and its grid step, in the shown unit
  double factor = 1;          // shown unit per value unit
  int decimals = 0;           // of the grid labels
  const char* unit = "";      // a time axis' unit, named once above it

  double x(std::size_t i) const {
    return LEFT + (RIGHT - LEFT) * (i + 0.5) / static_cast<double>(slots);
  }
  double y(double v) const { return at(v * factor); }
  // Where a value in the shown unit falls.
  double at(double shown) const {
    return BOTTOM - (BOTTOM - TOP) * (shown - y_min) / (y_max - y_min);
  }
  // The label of a grid line at `v`, in the shown unit.
  std::string label(double v) const { return fixed(v, decimals) + (*unit ? "" : "%"); }
};

double nice_step(double span) {
  const double raw = span / 5.0;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (f * mag >= raw) return f * mag;
  }
  return 10.0 * mag;
}

// The lowest and the highest value of all the lines; none when no line has a value.
std::optional<std::pair<double, double>> value_range(const std::vector<Series>& series) {
  std::optional<std::pair<double, double>> range;
  for (const Series& s : series) {
    for (const auto& v : s.values) {
      if (!v) continue;
      range = range ? std::make_pair(std::min(range->first, *v), std::max(range->second, *v))
                    : std::make_pair(*v, *v);
    }
    for (const auto& r : s.ranges) {
      if (!r || !range) continue;
      range = std::make_pair(std::min(range->first, r->low), std::max(range->second, r->high));
    }
  }
  return range;
}

// Digits after the point that `step` and its multiples need.
int decimals_of(double step) {
  int d = 0;
  for (double scaled = step; d < 6 && std::abs(scaled - std::round(scaled)) > 1e-6 * scaled; ++d) {
    scaled *= 10;
  }
  return d;
}

// Percentages always run from 0 to 100; times get round steps that take in zero, so a line's
// height compares with its distance from nothing.
Scale make_scale(Axis axis, std::pair<double, double> range, std::size_t slots) {
  if (axis == Axis::Percent) return {slots, 0, 100, 20};
  const bool in_ms = std::max(std::abs(range.first), std::abs(range.second)) < 999.5;
  Scale scale{slots, 0, 0, 0, in_ms ? 1.0 : 0.001, 0, in_ms ? "밀리초" : "초"};
  const double lo = std::min(range.first * scale.factor, 0.0);
  double hi = std::max(range.second * scale.factor, 0.0);
  // Steps of less than a millisecond would be finer than the times are measured.
  if (in_ms && hi - lo < 5) hi = lo + 5;
  if (hi - lo < 1e-9) hi = lo + 1;
  scale.step = nice_step(hi - lo);
  scale.decimals = decimals_of(scale.step);
  scale.y_min = std::floor(lo / scale.step) * scale.step;
  scale.y_max = std::ceil(hi / scale.step) * scale.step;
  if (scale.y_max - scale.y_min < scale.step) scale.y_max = scale.y_min + scale.step;
  return scale;
}

// Grid

// Horizontal lines with their value labels, the zero line where values may fall below zero, and
// the two axes.
void append_grid(std::string& out, Axis axis, const Scale& scale) {
  char buffer[512];
  const long lines = std::lround((scale.y_max - scale.y_min) / scale.step);
  for (long k = 0; k <= lines; ++k) {
    const double v = scale.y_min + static_cast<double>(k) * scale.step;
    std::snprintf(buffer, sizeof buffer,
                  "<path d=\"M%.1f,%.1fH%.1f\" stroke=\"%s\" stroke-width=\"2\"/>"
                  "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\" fill=\"%s\">",
                  LEFT, scale.at(v), RIGHT, GRID, LEFT - 14, scale.at(v) + 11, INK);
    out += buffer;
    append_escaped(out, scale.label(v));
    out += "</text>";
  }
  if (*scale.unit) {
    std::snprintf(buffer, sizeof buffer,
                  "<text class=\"unit\" x=\"%.1f\" y=\"%.1f\" fill=\"%s\">단위: ", 12.0, TOP - 30,
                  INK);
    out += buffer;
    out += scale.unit;
    out += "</text>";
  }
  if (axis == Axis::TimeDifference) {
    std::snprintf(buffer, sizeof buffer,
                  "<path d=\"M%.1f,%.1fH%.1f\" stroke=\"%s\" stroke-width=\"3\"/>", LEFT,
                  scale.y(0), RIGHT, INK);
    out += buffer;
  }
  std::snprintf(buffer, sizeof buffer,
                "<path d=\"M%.1f,%.1fV%.1fH%.1f\" stroke=\"%s\" stroke-width=\"3\" fill=\"none\"/>",
                LEFT, TOP, BOTTOM, RIGHT, INK);
  out += buffer;
}

// Labels

// A date under the axis, with a second line for the time where the date alone is not enough.
struct DateText {
  std::string date, time;
};

struct DateLabel {
  std::size_t i;  // slot
  DateText text;
  double x0, x1;  // the ink's extent
  const char* anchor;
};

// Every slot's label, told apart from the others: the date, with the time where several sessions
// fall on one day, the seconds where they share a minute, and a number where they share a second.
std::vector<DateText> date_texts(const Slots& slots) {
  const std::size_t n = slots.dates.size();
  const bool with_year =
      n > 0 && slots.dates.front().substr(0, 4) != slots.dates.back().substr(0, 4);
  std::vector<DateText> texts;
  for (const std::string& t : slots.dates) texts.push_back({axis_date(t, with_year), ""});
  // Slots are in time order, so equal labels stand next to each other.
  auto shared = [&](std::size_t i) {
    auto same = [&](std::size_t j) {
      return texts[j].date == texts[i].date && texts[j].time == texts[i].time;
    };
    return (i > 0 && same(i - 1)) || (i + 1 < n && same(i + 1));
  };
  for (const auto& [from, length] : {std::pair<int, int>{11, 5}, {16, 3}}) {
    std::vector<bool> add(n);
    for (std::size_t i = 0; i < n; ++i) add[i] = shared(i);
    for (std::size_t i = 0; i < n; ++i) {
      if (add[i]) texts[i].time += slots.dates[i].substr(from, length);
    }
  }
  std::vector<bool> same_second(n);
  for (std::size_t i = 0; i < n; ++i) same_second[i] = shared(i);
  for (std::size_t i = 0, run = 1; i < n; ++i) {
    run = i > 0 && slots.dates[i - 1] == slots.dates[i] ? run + 1 : 1;
    if (same_second[i]) texts[i].time += " (" + std::to_string(run) + ")";
  }
  return texts;
}

// A date centred under its slot, or starting or ending there where centred would run off the
// drawing.
DateLabel make_date_label(const Scale& scale, std::size_t i, DateText text) {
  DateLabel l{i, std::move(text), 0, 0, "middle"};
  const double width = std::max(text_width(l.text.date, 32), text_width(l.text.time, 32));
  const double x = scale.x(i);
  l.x0 = x - width / 2;
  l.x1 = x + width / 2;
  if (l.x0 < LEFT - 20) {
    l.anchor = "start";
    l.x0 = x;
    l.x1 = x + width;
  }
  if (l.x1 > W - 4) {
    l.anchor = "end";
    l.x0 = x - width;
    l.x1 = x;
  }
  return l;
}

// The most evenly spread labels, first and last included, that fit without touching.
std::vector<DateLabel> place_date_labels(const Slots& slots, const Scale& scale) {
  const std::size_t n = slots.dates.size();
  const std::vector<DateText> texts = date_texts(slots);
  for (std::size_t wanted = std::min<std::size_t>(n, 6); wanted >= 1; --wanted) {
    std::vector<DateLabel> labels;
    bool fit = true;
    for (std::size_t k = 0; k < wanted && fit; ++k) {
      const std::size_t i = wanted == 1 ? n - 1 : k * (n - 1) / (wanted - 1);
      labels.push_back(make_date_label(scale, i, texts[i]));
      fit = labels.size() < 2 || labels[labels.size() - 2].x1 + 24 <= labels.back().x0;
    }
    if (fit) return labels;
  }
  return {};
}

// Dates under the axis, each with a tick.
void append_date_labels(std::string& out, const std::vector<DateLabel>& labels,
                        const Scale& scale) {
  char buffer[512];
  for (const DateLabel& l : labels) {
    const double x = scale.x(l.i);
    std::snprintf(buffer, sizeof buffer,
                  "<path d=\"M%.1f,%.1fV%.1f\" stroke=\"%s\" stroke-width=\"3\"/>"
                  "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\" fill=\"%s\">",
                  x, BOTTOM, BOTTOM + 12, INK, x, BOTTOM + 52, l.anchor, INK);
    out += buffer;
    append_escaped(out, l.text.date);
    if (!l.text.time.empty()) {
      std::snprintf(buffer, sizeof buffer, "<tspan x=\"%.1f\" dy=\"%.1f\">", x, TIME_LINE);
      out += buffer;
      append_escaped(out, l.text.time);
      out += "</tspan>";
    }
    out += "</text>";
  }
}

// Series

void append_marker(std::string& out, Marker m, double x, double y, double r, const char* color) {
  char buffer[256];
  switch (m) {
    case Marker::Circle:
      std::snprintf(buffer, sizeof buffer,
                    "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"%s\"/>", x, y, r, color);
      break;
    case Marker::Square:  // hollow, so it differs from the filled shapes on a grey printout
      std::snprintf(buffer, sizeof buffer,
                    "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#fff\" "
                    "stroke=\"%s\" stroke-width=\"%.1f\"/>",
                    x - r, y - r, 2 * r, 2 * r, color, std::max(2.0, r / 3));
      break;
    case Marker::Triangle:
      std::snprintf(buffer, sizeof buffer,
                    "<path d=\"M%.1f,%.1fL%.1f,%.1fL%.1f,%.1fZ\" fill=\"%s\"/>", x, y - 1.2 * r,
                    x + 1.1 * r, y + 0.8 * r, x - 1.1 * r, y + 0.8 * r, color);
      break;
    case Marker::Diamond:  // hollow, like the square, but standing on a corner
      std::snprintf(buffer, sizeof buffer,
                    "<path d=\"M%.1f,%.1fL%.1f,%.1fL%.1f,%.1fL%.1f,%.1fZ\" fill=\"#fff\" "
                    "stroke=\"%s\" stroke-width=\"%.1f\"/>",
                    x, y - 1.3 * r, x + 1.3 * r, y, x, y + 1.3 * r, x - 1.3 * r, y, color,
                    std::max(2.0, r / 3));
      break;
  }
  out += buffer;
}

void append_legend(std::string& out, const std::vector<Line>& lines) {
  out += "<ul class=\"legend\">";
  for (const Line& line : lines) {
    out += "<li><svg width=\"100\" height=\"40\" viewBox=\"0 0 100 40\" aria-hidden=\"true\">";
    out += "<path d=\"M4,20H96\" stroke=\"";
    out += line.color;
    out += "\" stroke-width=\"5\" stroke-linecap=\"round\" fill=\"none\"";
    if (*line.dash) out += std::string(" stroke-dasharray=\"") + line.dash + "\"";
    out += "/>";
    append_marker(out, line.marker, 50, 20, 10, line.color);
    out += "</svg>";
    append_escaped(out, line.name);
    out += "</li>";
  }
  out += "</ul>";
}

// A line with a marker at each value; thinner lines and smaller markers as the slots crowd.
void append_series(std::string& out, const Series& s, const Scale& scale) {
  const std::size_t n = scale.slots;
  const double r = n <= 20 ? 10 : n <= 60 ? 8 : n <= 200 ? 5 : 3.5;
  const double line_width = n <= 60 ? 5 : 3;
  // The line breaks where a slot has no value, so nothing is drawn that was not measured.
  char buffer[512];
  std::string d;
  bool pen_down = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!s.values[i]) {
      pen_down = false;
      continue;
    }
    std::snprintf(buffer, sizeof buffer, "%c%.1f,%.1f", pen_down ? 'L' : 'M', scale.x(i) + s.dodge,
                  scale.y(*s.values[i]));
    d += buffer;
    pen_down = true;
  }
  out += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + s.line.color + "\" stroke-width=\"" +
         fixed(line_width, 0) + "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
  if (*s.line.dash) out += std::string(" stroke-dasharray=\"") + s.line.dash + "\"";
  out += "/>";
  // Each point's range: a bar with a cap at either end, under the marker.
  std::string whiskers;
  const double cap = std::max(3.0, r * 0.7);
  for (std::size_t i = 0; i < n; ++i) {
    if (!s.values[i] || !s.ranges[i]) continue;
    const double x = scale.x(i) + s.dodge;
    const double low = scale.y(s.ranges[i]->low), high = scale.y(s.ranges[i]->high);
    std::snprintf(buffer, sizeof buffer, "M%.1f,%.1fV%.1fM%.1f,%.1fh%.1fM%.1f,%.1fh%.1f", x, low,
                  high, x - cap, low, 2 * cap, x - cap, high, 2 * cap);
    whiskers += buffer;
  }
  if (!whiskers.empty()) {
    out += "<path class=\"range\" d=\"" + whiskers + "\" fill=\"none\" stroke=\"" + s.line.color +
           "\" stroke-width=\"" + (n <= 60 ? "3" : "2") + "\"/>";
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (s.values[i])
      append_marker(out, s.line.marker, scale.x(i) + s.dodge, scale.y(*s.values[i]), r,
                    s.line.color);
  }
}

// Notes

// A value of a line in words: a percentage, or a time in the unit that shows it.
std::string value_text(Axis axis, double v) {
  return axis == Axis::Percent ? fixed(v, 0) + "%" : duration(v);
}

// The same in words: first and last value of each line.
void append_chart_note(std::string& out, Axis axis, const std::vector<Series>& series,
                       const Slots& slots) {
  out += "<p class=\"chart-note\">";
  for (const Series& s : series) {
    std::optional<std::size_t> first, last;
    int count = 0;
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      if (!s.values[i]) continue;
      if (!first) first = i;
      last = i;
      ++count;
    }
    if (!first) continue;
    // A value with its range, in the value's unit.
    auto shown = [&](std::size_t i) {
      const double v = *s.values[i];
      std::string text = value_text(axis, v);
      if (s.ranges[i]) {
        text += " (" +
                about(axis == Axis::Percent
                          ? percent_range({s.ranges[i]->low / 100, s.ranges[i]->high / 100})
                          : duration_range(v, *s.ranges[i])) +
                ")";
      }
      return text;
    };
    append_escaped(out, s.line.name);
    out +=
        count == 1 ? ": " + shown(*first) : ": 처음 " + shown(*first) + " → 마지막 " + shown(*last);
    out += " (" + std::to_string(count) + slots.count_word + "). ";
  }
  out += "</p>";
}

// The whole chart: legend, drawing and note, or a line saying there is nothing to draw yet.
void append_chart(std::string& out, const Chart& chart, const std::vector<Series>& series,
                  const Slots& slots) {
  const auto range = value_range(series);
  if (!range) {
    out += "<p class=\"empty\">아직 그릴 자료가 없습니다.</p>";
    return;
  }
  append_legend(out, chart.lines);
  const Scale scale = make_scale(chart.axis, *range, slots.dates.size());
  const std::vector<DateLabel> dates = place_date_labels(slots, scale);
  const bool with_times = std::any_of(dates.begin(), dates.end(),
                                      [](const DateLabel& l) { return !l.text.time.empty(); });
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "<svg class=\"chart\" id=\"%s\" viewBox=\"0 0 %.0f %.0f\" role=\"img\" "
                "aria-label=\"",
                chart.id, W, H + (with_times ? TIME_LINE : 0));
  out += buffer;
  append_escaped(out, chart.title);
  out += "\" font-size=\"32\" font-family=\"inherit\"><title>";
  append_escaped(out, chart.title);
  out += "</title>";
  append_grid(out, chart.axis, scale);
  append_date_labels(out, dates, scale);
  for (const Series& s : series) append_series(out, s, scale);
  out += "</svg>";
  append_chart_note(out, chart.axis, series, slots);
}

// The charts' lines

// A rate line's slot: the rate of its sessions' questions taken together, and its range.
void add_rate_slot(Series& series, const std::vector<SessionSummary>& sessions,
                   const std::vector<std::size_t>& members) {
  Counts sum;
  for (std::size_t i : members) {
    if (const std::optional<Counts> c = series.line.counts(sessions[i])) {
      sum.part += c->part;
      sum.whole += c->whole;
    }
  }
  if (sum.whole == 0) {
    series.values.emplace_back();
    series.ranges.emplace_back();
    return;
  }
  series.values.push_back(100.0 * static_cast<double>(sum.part) / static_cast<double>(sum.whole));
  std::optional<Range> range = rate_range(sum.part, sum.whole);
  if (range) range = Range{range->low * 100, range->high * 100};
  series.ranges.push_back(range);
}

// Each slot's value: for a time, the mean of its sessions' values, none when no session has one,
// with its range from the same mean taken over each resample of those sessions' questions; for a
// rate, the sessions' questions taken together.
Series series_of(const Line& line, const std::vector<SessionSummary>& sessions,
                 const Slots& slots) {
  Series series{line, {}, {}};
  series.values.reserve(slots.members.size());
  series.ranges.reserve(slots.members.size());
  for (const auto& members : slots.members) {
    if (line.counts) {
      add_rate_slot(series, sessions, members);
      continue;
    }
    double sum = 0;
    int count = 0;
    std::vector<double> replicate_sums;
    bool every_range = true;
    Resampler random;
    for (std::size_t i : members) {
      const std::optional<double> v = line.value(sessions[i]);
      if (!v) continue;
      sum += *v;
      ++count;
      // A session's own point has the range its sentences give; the sessions of a week or a
      // month draw on from one stream, so that their resamples are independent.
      if (members.size() == 1) random = Resampler();
      const std::vector<double> r = line.replicates(
          sessions[i], random, members.size() == 1 ? BOOTSTRAP_RESAMPLES : SLOT_RESAMPLES);
      if (r.empty()) {
        every_range = false;
        continue;
      }
      if (replicate_sums.empty()) replicate_sums.assign(r.size(), 0.0);
      for (std::size_t k = 0; k < r.size(); ++k) replicate_sums[k] += r[k];
    }
    series.values.push_back(count ? std::optional<double>(sum / count) : std::nullopt);
    std::optional<Range> range;
    if (count && every_range) {
      for (double& v : replicate_sums) v /= count;
      range = percentile_range(std::move(replicate_sums));
    }
    series.ranges.push_back(range);
  }
  return series;
}

std::optional<double> scaled(const std::optional<double>& v, double factor) {
  if (!v) return std::nullopt;
  return *v * factor;
}

std::optional<double> accuracy_percent(const SessionSummary& s) {
  return scaled(s.accuracy, 100);
}
std::optional<double> repeat_ms(const SessionSummary& s) {
  return s.switch_cost.repeat_median_ms;
}
std::optional<double> switch_ms(const SessionSummary& s) {
  return s.switch_cost.switch_median_ms;
}
std::optional<double> alternating_ms(const SessionSummary& s) {
  return s.switch_cost.alternating_median_ms;
}
std::optional<double> three_rule_ms(const SessionSummary& s) {
  return s.switch_cost.three_rule_median_ms;
}
std::optional<double> switch_cost_ms(const SessionSummary& s) {
  return s.switch_cost.cost_ms;
}
template <Rule R>
std::optional<double> rule_percent(const SessionSummary& s) {
  return scaled(s.rule_accuracy[static_cast<int>(R)], 100);
}

// The resampled medians of `rts`, where the figure has a value.
std::vector<double> medians_if(const std::optional<double>& value, const std::vector<int>& rts,
                               Resampler& random, int resamples) {
  return value ? median_replicates(rts, random, resamples) : std::vector<double>();
}

std::optional<Counts> accuracy_counts(const SessionSummary& s) {
  if (!s.accuracy) return std::nullopt;
  return Counts{s.correct, s.correct + s.wrong};
}
std::vector<double> repeat_replicates(const SessionSummary& s, Resampler& random, int resamples) {
  return medians_if(s.switch_cost.repeat_median_ms, s.switch_cost.repeat_rts, random, resamples);
}
std::vector<double> switch_replicates(const SessionSummary& s, Resampler& random, int resamples) {
  return medians_if(s.switch_cost.switch_median_ms, s.switch_cost.switch_rts, random, resamples);
}
std::vector<double> alternating_replicates(const SessionSummary& s, Resampler& random,
                                           int resamples) {
  return medians_if(s.switch_cost.alternating_median_ms, s.switch_cost.alternating_rts, random,
                    resamples);
}
std::vector<double> three_rule_replicates(const SessionSummary& s, Resampler& random,
                                          int resamples) {
  return medians_if(s.switch_cost.three_rule_median_ms, s.switch_cost.three_rule_rts, random,
                    resamples);
}
// Switch resamples first, then repeat ones, as cost_range draws them.
std::vector<double> cost_replicates(const SessionSummary& s, Resampler& random, int resamples) {
  const SwitchCost& c = s.switch_cost;
  if (!c.cost_ms || c.switch_rts.empty() || c.repeat_rts.empty()) return {};
  std::vector<double> cost = median_replicates(c.switch_rts, random, resamples);
  const std::vector<double> repeat = median_replicates(c.repeat_rts, random, resamples);
  for (std::size_t k = 0; k < cost.size(); ++k) cost[k] -= repeat[k];
  return cost;
}
template <Rule R>
std::optional<Counts> rule_counts(const SessionSummary& s) {
  const int r = static_cast<int>(R);
  if (!s.rule_accuracy[r]) return std::nullopt;
  return Counts{s.rule_right[r], s.rule_trials[r]};
}

const Chart CHARTS[] = {
    {"accuracy",
     "정답률",
     "연습마다 맞힌 문제의 비율입니다. 가로축은 연습한 날짜 순서이고, 세로 막대는 각 점의 대략의 "
     "범위입니다.",
     "chart-accuracy",
     "연습마다의 정답률",
     Axis::Percent,
     {{"정답률", accuracy_percent, nullptr, accuracy_counts, VIOLET, "", Marker::Circle}}},
    {"response-time",
     "걸린 시간",
     "답을 고르기까지 걸린 보통 시간입니다. 1~7단계에서는 같은 규칙이 이어진 문제와 규칙이 "
     "바뀐 문제를 따로 그렸고, 규칙이 번갈아 바뀌는 8~14단계와 세 가지를 묻는 15~20단계는 "
     "각각 따로 그렸습니다. 점이 없는 날은 자료가 모자라 계산하지 않은 날입니다.",
     "chart-response-time",
     "단계별로 걸린 보통 시간",
     Axis::Time,
     {{"1~7단계, 같은 규칙", repeat_ms, repeat_replicates, nullptr, VIOLET, "", Marker::Circle},
      {"1~7단계, 바뀐 규칙", switch_ms, switch_replicates, nullptr, RED, DASHED, Marker::Square},
      {"8~14단계 (번갈아)", alternating_ms, alternating_replicates, nullptr, BLUE, DASH_DOT,
       Marker::Diamond},
      {"15~20단계 (세 가지)", three_rule_ms, three_rule_replicates, nullptr, GREEN, DOTTED,
       Marker::Triangle}}},
    {"switch-cost",
     "전환 비용: 규칙이 바뀔 때 더 걸린 시간",
     "1~7단계에서 규칙이 바뀐 문제에 같은 규칙 문제보다 더 걸린 시간입니다. 0에 가까울수록 "
     "규칙이 바뀌어도 빨리 따라간 것입니다. 세로 막대는 각 점의 대략의 범위입니다. 한 번의 "
     "연습에는 바뀐 규칙 문제가 몇 개뿐이라 막대가 깁니다.",
     "chart-switch-cost",
     "연습마다의 전환 비용",
     Axis::TimeDifference,
     {{"전환 비용", switch_cost_ms, cost_replicates, nullptr, GREEN, "", Marker::Triangle}}},
    {"rule-accuracy",
     "물은 것별 정답률 (색깔 / 모양 / 크기)",
     "색깔, 모양, 크기를 물은 문제마다 맞힌 비율입니다. 크기는 15단계부터 나옵니다.",
     "chart-rule-accuracy",
     "물은 것별 정답률",
     Axis::Percent,
     {{RULE_WORDS[0], rule_percent<Rule::Color>, nullptr, rule_counts<Rule::Color>, VIOLET, "",
       Marker::Circle},
      {RULE_WORDS[1], rule_percent<Rule::Shape>, nullptr, rule_counts<Rule::Shape>, RED, DASHED,
       Marker::Square},
      {RULE_WORDS[2], rule_percent<Rule::Size>, nullptr, rule_counts<Rule::Size>, GREEN, DOTTED,
       Marker::Triangle}}},
};

// ---------------------------------------------------------------------------------------------
// Page

const char* const STYLE = R"css(
@page { size: A4; margin: 14mm 12mm; }
* { box-sizing: border-box; }
html { font-size: 26px; -webkit-text-size-adjust: 100%; }
body { margin: 0; background: #FBF8FD; color: #342E3A; font-size: 26px; line-height: 1.6;
  word-break: keep-all; overflow-wrap: break-word;
  font-family: "Noto Sans CJK KR", "Noto Sans KR", "NanumGothic", "Malgun Gothic",
  "Apple SD Gothic Neo", sans-serif; }
main { max-width: 1100px; margin: 0 auto; padding: 24px 20px 48px; }
h1 { font-size: 48px; line-height: 1.3; margin: 16px 0 12px; color: #5A4178; }
h2 { font-size: 36px; line-height: 1.3; margin: 0 0 12px; color: #5A4178; }
h3 { font-size: 30px; line-height: 1.3; margin: 24px 0 8px; }
p, li, td, th, caption { font-size: 26px; }
p { margin: 10px 0; }
section { background: #fff; border: 2px solid #B4A0C6; border-radius: 16px; padding: 18px 26px;
  margin: 26px 0; }
.lead { font-size: 30px; }
.notice { background: #FFF4E0; border-left: 8px solid #F8BC60; padding: 10px 16px; }
.big { font-size: 32px; font-weight: bold; }
.summary p { font-size: 30px; }
.chart { display: block; width: 100%; height: auto; margin: 8px 0; }
.legend { list-style: none; padding: 0; margin: 8px 0; display: flex; flex-wrap: wrap; gap: 8px 36px; }
.legend li { display: flex; align-items: center; gap: 12px; }
.chart-note, .empty { color: #4A4352; }
table { border-collapse: collapse; width: 100%; }
.table-scroll { overflow-x: auto; }
th, td { border: 2px solid #B4A0C6; padding: 8px 10px; text-align: left; vertical-align: top; }
th { background: #F1EAF7; }
td.num { text-align: right; white-space: nowrap; }
code { font-size: 24px; word-break: break-all; }
.trend { font-size: 24px; color: #4A4352; }
td.num .trend { white-space: normal; }
a { color: #5A4178; font-weight: bold; }
@media print {
  body { background: #fff; }
  main { max-width: none; padding: 0; }
  section { border: 1px solid #888; break-inside: avoid; page-break-inside: avoid; }
  section.long { break-inside: auto; page-break-inside: auto; }
  h2, h3 { break-after: avoid; page-break-after: avoid; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  .table-scroll { overflow: visible; }
  td.num { white-space: normal; }
  thead { display: table-header-group; }
  .notice { border: 2px solid #888; }
}
)css";

void para(std::string& out, const std::string& html_text, const char* cls = nullptr) {
  out += cls ? std::string("<p class=\"") + cls + "\">" : std::string("<p>");
  out += html_text;
  out += "</p>";
}

// "바뀐 규칙 6문제, 같은 규칙 22문제": the questions behind a switch cost.
std::string question_counts(std::size_t switch_count, std::size_t repeat_count) {
  return "바뀐 규칙 " + std::to_string(switch_count) + "문제, 같은 규칙 " +
         std::to_string(repeat_count) + "문제";
}

// A switch cost in words with the two usual times it compares, all in whole milliseconds so that
// the parts shown add up to the difference shown.
std::string cost_sentence(const std::string& lead, double switch_ms, double repeat_ms) {
  const double shown_switch = round_half_away(switch_ms), shown_repeat = round_half_away(repeat_ms);
  const double cost = shown_switch - shown_repeat;
  std::string words;
  if (cost == 0) {
    words = lead + "규칙이 바뀐 문제와 같은 규칙이 이어진 문제에 걸린 시간이 같았습니다";
  } else if (cost > 0) {
    words = lead + "규칙이 바뀐 문제에 보통 <strong>" + ms_text(cost) + "</strong> 더 걸렸습니다";
  } else {
    words = lead + "규칙이 바뀐 문제에 오히려 보통 <strong>" + ms_text(-cost) +
            "</strong> 덜 걸렸습니다";
  }
  return words + " (같은 규칙 " + ms_text(shown_repeat) + ", 바뀐 규칙 " + ms_text(shown_switch) +
         ").";
}

// What a cost's range allows one to say.
std::string cost_range_words(const Range& r, std::size_t switch_count, std::size_t repeat_count) {
  std::string words = "실제 값은 " + about(duration_range(0, r)) + "일 것입니다 (" +
                      question_counts(switch_count, repeat_count) + ").";
  if (r.spans_zero()) {
    words +=
        " 이 범위에 0이 들어 있어서, 규칙이 바뀔 때 시간이 더 걸리는지 덜 걸리는지는 이 "
        "게임으로는 알 수 없습니다.";
  }
  return words;
}

// The switch cost of one session in words: one game's figure, with its wide range.
std::string switch_cost_words(const SwitchCost& c) {
  std::string words = cost_sentence("이번 한 번의 연습만 보면 1~7단계에서 ", *c.switch_median_ms,
                                    *c.repeat_median_ms);
  if (const std::optional<Range> r = cost_range(c.switch_rts, c.repeat_rts)) {
    words += " 한 번의 연습에는 바뀐 규칙 문제가 많아야 7개여서 이 값은 크게 흔들립니다. " +
             cost_range_words(*r, c.switch_rts.size(), c.repeat_rts.size());
  }
  return words;
}

// A usual time with its range and the number of questions behind it.
std::string usual_time(double ms, const std::vector<int>& rts) {
  std::string words = duration(ms);
  if (const std::optional<Range> r = median_range(rts)) {
    words += " (" + about(duration_range(ms, *r)) + ", " + std::to_string(rts.size()) + "문제)";
  }
  return words;
}

// The usual times of the levels where the rule changes at every question, when known.
std::string other_levels_words(const SwitchCost& c) {
  std::string words;
  if (c.alternating_median_ms) {
    words = "규칙이 번갈아 바뀌는 8~14단계에서는 보통 " +
            usual_time(*c.alternating_median_ms, c.alternating_rts);
  }
  if (c.three_rule_median_ms) {
    words += words.empty() ? "" : ", ";
    words += "세 가지를 묻는 15~20단계에서는 보통 " +
             usual_time(*c.three_rule_median_ms, c.three_rule_rts);
  }
  return words.empty() ? words : words + " 걸렸습니다.";
}

// A rate with the count it comes from and its range: "14% (7문제 중 1문제, 대략 0~43% 사이)".
std::string rate_words(long long part, long long whole, const char* what) {
  std::string words = percent(static_cast<double>(part) / static_cast<double>(whole)) + "% (" +
                      std::to_string(whole) + "문제 중 " + std::to_string(part) + "문제" + what;
  if (const std::optional<Range> r = rate_range(part, whole)) {
    words += ", " + about(percent_range(*r));
  }
  return words + ")";
}

// The error rates of the blocks-of-3 levels, their difference and what it allows one to say.
std::string error_words(const SwitchCost& c) {
  std::string words = "1~7단계에서 틀린 비율은 같은 규칙이 이어진 문제에서 " +
                      rate_words(c.repeat_errors, c.repeat_error_trials, " 틀림") +
                      ", 규칙이 바뀐 문제에서 " +
                      rate_words(c.switch_errors, c.switch_error_trials, " 틀림") + "였습니다.";
  const std::optional<Range> r = rate_difference_range(c.switch_errors, c.switch_error_trials,
                                                       c.repeat_errors, c.repeat_error_trials);
  if (!r) return words;
  words += " 두 비율의 차이는 " + about(percent(r->low) + "~" + percent(r->high) + "%포인트");
  if (r->spans_zero()) {
    return words + "여서, 규칙이 바뀔 때 더 자주 틀리는지는 이 게임으로는 알 수 없습니다.";
  }
  return words + "입니다.";
}

// What the session's trial rows tell: time taken, switch cost, error rates, accuracy per rule.
void append_trial_findings(std::string& out, const SessionSummary& s) {
  if (s.median_rt_ms) {
    para(out, "답을 고르는 데 보통 <strong>" + duration(*s.median_rt_ms) + "</strong> 걸렸습니다" +
                  (median_range(s.rts)
                       ? " (" + about(duration_range(*s.median_rt_ms, *median_range(s.rts))) +
                             ", 맞힌 문제 " + std::to_string(s.rts.size()) + "개)"
                       : std::string()) +
                  ".");
  }
  const SwitchCost& c = s.switch_cost;
  if (c.cost_ms) {
    para(out, switch_cost_words(c));
  } else {
    para(
        out,
        "이번 연습만으로는 규칙이 바뀔 때 얼마나 더 걸리는지 알기에 자료가 부족합니다. 1~7단계에서 "
        "같은 규칙이 이어진 문제와 규칙이 바뀐 문제를 각각 " +
            std::to_string(MIN_USABLE_TRIALS) + "개 이상 맞혀야 계산합니다 (이번에는 " +
            std::to_string(c.repeat_rt_trials) + "개와 " + std::to_string(c.switch_rt_trials) +
            "개).");
  }
  if (const std::string other = other_levels_words(c); !other.empty()) para(out, other);
  if (c.error_cost) para(out, error_words(c));
  std::string rules;
  for (int r = 0; r < 3; ++r) {
    if (!s.rule_accuracy[r]) continue;
    if (!rules.empty()) rules += ", ";
    rules +=
        std::string(RULE_WORDS[r]) + " " + rate_words(s.rule_right[r], s.rule_trials[r], " 맞힘");
  }
  if (!rules.empty()) para(out, "물은 것에 따라 맞힌 비율: " + rules + ".");
}

// The direction of a change in words: for accuracy up is good, for the switch cost down is. Up and
// down only where the change is larger than chance would give.
std::string direction_words(Direction d, bool cost) {
  switch (d) {
    case Direction::Up:
      return cost ? "↑ 늘어남" : "↑ 오름";
    case Direction::Down:
      return cost ? "↓ 줄어듦" : "↓ 내림";
    case Direction::Steady:
      return "→ 뚜렷한 변화 없음";
    case Direction::Unknown:
      break;
  }
  return "비교할 기록 없음";
}

// A change over the window in words: both halves, the range of their difference, the direction.
std::string change_words(const Change& change, bool cost) {
  if (change.direction == Direction::Unknown) {
    return cost
               ? "4주 동안의 변화는 알 수 없습니다: 4주 안의 연습이 한 번뿐이거나, 앞뒤 "
                 "절반 가운데 한쪽에 바뀐 규칙이나 같은 규칙 문제가 " +
                     std::to_string(MIN_USABLE_TRIALS) + "개보다 적습니다."
               : "4주 동안의 변화는 알 수 없습니다: 앞뒤로 나누어 비교할 만큼 연습이나 답한 문제가 "
                 "없습니다.";
  }
  auto figure = [&](double v) { return cost ? ms_text(v) : percent(v) + "%"; };
  auto amount = [&](const Range& r) {
    return cost ? duration_range(0, r) : percent(r.low) + "~" + percent(r.high) + "%포인트";
  };
  const Range& r = *change.difference;
  std::string words = "<strong>" + direction_words(change.direction, cost) +
                      "</strong>. 4주 안의 연습을 앞뒤 절반으로 나누면 앞쪽 " +
                      figure(*change.earlier) + ", 뒤쪽 " + figure(*change.later) + "입니다. ";
  if (change.direction == Direction::Steady) {
    return words + "그 차이(뒤쪽 빼기 앞쪽)는 " + about(amount(r)) +
           "여서 우연히 생길 수 있는 정도입니다.";
  }
  const bool down = change.direction == Direction::Down;
  const char* comparison =
      cost ? (down ? " 적습니다" : " 많습니다") : (down ? " 낮습니다" : " 높습니다");
  return words + "뒤쪽이 앞쪽보다 대략 " + amount(down ? Range{-r.high, -r.low} : r) + comparison +
         ". 이만한 차이는 우연으로 보기 어렵습니다.";
}

// The headline: the switch cost of the last four weeks' games taken together, and how it and the
// accuracy moved over those weeks.
void append_recent(std::string& out, const std::vector<SessionSummary>& sessions) {
  const std::vector<const SessionSummary*> window = window_sessions(sessions, sessions.size() - 1);
  const PooledCost pooled = pool_switch_cost(window);
  out += "<section id=\"recent\" class=\"summary\"><h2>최근 4주</h2>";
  para(out, esc(long_date(window.front()->started_at)) + "부터 마지막 연습까지 4주 안에 한 연습 " +
                std::to_string(window.size()) + "번의 문제를 모두 모아 계산했습니다.");
  if (pooled.cost_ms) {
    std::string words =
        cost_sentence("1~7단계에서 ", *pooled.switch_median_ms, *pooled.repeat_median_ms);
    if (const std::optional<Range> r = cost_range(pooled.switch_rts, pooled.repeat_rts)) {
      words += " " + cost_range_words(*r, pooled.switch_rts.size(), pooled.repeat_rts.size());
    }
    para(out, words, "big");
  } else {
    para(out,
         "전환 비용을 계산하기에는 자료가 부족합니다. 바뀐 규칙 문제와 같은 규칙 문제가 각각 " +
             std::to_string(MIN_USABLE_TRIALS) + "개 이상 있어야 합니다 (지금은 " +
             question_counts(pooled.switch_rts.size(), pooled.repeat_rts.size()) + ").");
  }
  para(out, "전환 비용의 변화: " + change_words(switch_cost_change(window), true));
  para(out, "정답률의 변화: " + change_words(accuracy_change(window), false));
  out += "</section>";
}

// " (대략 90~98% 사이)": the range of a session's accuracy, where it has one.
std::string accuracy_range_words(const SessionSummary& s) {
  const std::optional<Range> r = rate_range(s.correct, s.correct + s.wrong);
  return r ? " (" + about(percent_range(*r)) + ")" : std::string();
}

void append_last_session(std::string& out, const SessionSummary& s) {
  out += "<section id=\"last\" class=\"summary\"><h2>마지막 연습</h2>";
  para(out, esc(long_date(s.started_at)) + "에 한 연습입니다.");
  const long long answered = s.correct + s.wrong;
  if (answered == 0) {
    para(out, "이 연습에서는 답한 문제가 없습니다.");
  } else {
    para(out,
         std::to_string(answered) + "문제 중 " + std::to_string(s.correct) +
             "문제를 맞혔습니다. 정답률은 <strong>" + percent(*s.accuracy) + "%</strong>입니다" +
             accuracy_range_words(s) + ".",
         "big");
    if (s.trial_rows > 0) {
      append_trial_findings(out, s);
    } else if (s.conflicting_rows > 0) {
      para(out,
           "이 연습은 같은 문제에 서로 다른 기록이 남아 있어서 걸린 시간과 전환 비용은 알 수 "
           "없습니다.");
    } else {
      para(out,
           "이 연습은 문제마다 남긴 기록이 없어서 (이전 판에서 한 연습) 걸린 시간과 전환 비용은 "
           "알 수 없습니다.");
    }
  }
  out += "</section>";
}

void append_chart_section(std::string& out, const Chart& chart,
                          const std::vector<SessionSummary>& sessions, const Slots& slots) {
  out += std::string("<section id=\"") + chart.section_id + "\"><h2>" + chart.heading + "</h2>";
  para(out, chart.explanation);
  if (slots.per_point) para(out, slots.per_point);
  std::vector<Series> series;
  const double lines = static_cast<double>(chart.lines.size());
  for (std::size_t k = 0; k < chart.lines.size(); ++k) {
    series.push_back(series_of(chart.lines[k], sessions, slots));
    // Lines side by side within their slot, their ranges apart, never more than a slot wide.
    const double slot = (RIGHT - LEFT) / static_cast<double>(slots.dates.size());
    series.back().dodge = (static_cast<double>(k) - (lines - 1) / 2) * std::min(14.0, slot / lines);
  }
  append_chart(out, chart, series, slots);
  out += "</section>";
}

void append_table(std::string& out, const std::vector<SessionSummary>& sessions) {
  out += "<section id=\"sessions\" class=\"long\"><h2>모든 연습</h2>";
  para(out,
       "최근 연습이 위에 있습니다. 시간은 보통 값이며, \"—\"는 자료가 모자라 계산하지 않은 "
       "칸입니다. 전환 비용은 그 한 번의 연습의 값과 그 대략의 범위, 그리고 바뀐 규칙과 같은 "
       "규칙 문제의 수입니다.");
  // A table wider than a phone scrolls in its own box, not the whole page; the box takes the
  // keyboard focus so that it can be scrolled without a pointer.
  out +=
      "<div class=\"table-scroll\" role=\"region\" aria-label=\"모든 연습 표\" tabindex=\"0\">"
      "<table><thead><tr><th scope=\"col\">날짜</th><th scope=\"col\">결과</th>"
      "<th scope=\"col\">정답률</th><th scope=\"col\">걸린 시간</th>"
      "<th scope=\"col\">전환 비용</th></tr></thead><tbody>";
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
    const SessionSummary& s = *it;
    out += "<tr><td>" + esc(table_date(s.started_at)) + "</td><td>" + status_words(s) + "</td>";
    out += "<td class=\"num\">";
    if (s.accuracy) {
      out += percent(*s.accuracy) + "% (" + std::to_string(s.correct) + "/" +
             std::to_string(s.correct + s.wrong) + ")";
    } else {
      out += "—";
    }
    out += "</td><td class=\"num\">";
    out += s.median_rt_ms ? duration(*s.median_rt_ms) : "—";
    out += "</td><td class=\"num\">";
    const SwitchCost& c = s.switch_cost;
    if (c.cost_ms) {
      out += ms_text(round_half_away(*c.switch_median_ms) - round_half_away(*c.repeat_median_ms));
      if (const std::optional<Range> r = cost_range(c.switch_rts, c.repeat_rts)) {
        out += "<br><span class=\"trend\">" + about(duration_range(0, *r)) + "<br>" +
               question_counts(c.switch_rts.size(), c.repeat_rts.size()) + "</span>";
      }
    } else {
      out += "—";
    }
    out += "</td></tr>";
  }
  out += "</tbody></table></div></section>";
}

void append_about(std::string& out, const ReportData& data) {
  out += "<section id=\"about\" class=\"long\"><h2>이 기록에 대해</h2>";
  out += "<h3>무엇을 어디에 기록하나요</h3>";
  if (data.store == RecordStore::Browser) {
    // The browser's storage is no folder the player can open: the records leave it only as a
    // download from the start screen.
    para(out,
         "게임을 한 번 할 때마다 한 줄이 게임별 기록에, 문제 하나에 답할 때마다 한 줄이 문항별 "
         "기록에 쌓입니다. 두 기록은 이 브라우저 안에 저장되어 있으며, 시작 화면의 \"기록 "
         "내려받기\" 단추로 두 파일(CSV)을 내려받을 수 있습니다. 지금 보시는 이 보고서는 \"기록 "
         "보기\"를 누를 때마다 저장된 기록으로 새로 만들어집니다.");
  } else {
    para(out, "게임을 한 번 할 때마다 한 줄이 <code>" + esc(SESSIONS_FILE_NAME) +
                  "</code> 파일에, 문제 하나에 답할 때마다 한 줄이 <code>" + esc(TRIALS_FILE_NAME) +
                  "</code> 파일에 쌓입니다. 지금 보시는 이 보고서는 같은 "
                  "곳에 있는 <code>" +
                  esc(REPORT_FILE_NAME) +
                  "</code> 파일이며, 게임을 마칠 때마다 새로 만들어집니다. 읽은 폴더: <code>" +
                  esc(data.dir.u8string()) + "</code>");
  }
  para(out,
       "문제마다 적는 것: 날짜와 시각, 단계와 문항, 물은 것(색깔·모양·크기)과 그 앞 문제에서 "
       "물은 것, 화면의 보기와 고른 답, 맞았는지, 답하기까지 걸린 시간, 키보드·마우스·터치 "
       "가운데 무엇으로 답했는지, 답하는 동안 다른 창으로 옮겨 갔는지. 이름 같은 개인 정보는 "
       "적지 않으며, 파일은 이 기기 안에만 있고 어디로도 보내지 않습니다. 표 계산 "
       "프로그램으로 열어 볼 수 있습니다 (CSV, UTF-8).");
  out += "<h3>전환 비용이란</h3>";
  para(out,
       "같은 것을 계속 묻다가 묻는 것이 바뀌면 (예를 들어 색깔을 묻다가 모양을 물으면) 누구나 "
       "조금 더 오래 걸리고 조금 더 자주 틀립니다. 이렇게 규칙이 바뀔 때 드는 부담을 전환 "
       "비용이라고 합니다. 이 보고서에서는 1~7단계에서 규칙이 바뀐 문제에 걸린 보통 시간에서 "
       "같은 규칙이 이어진 문제에 걸린 보통 시간을 뺀 값입니다. 1~7단계에서는 같은 것을 세 번 "
       "묻고 바꾸므로 (4번째 문제는 바뀐 규칙, 2·3·5·6번째 문제는 같은 규칙) 두 가지 문제가 "
       "같은 단계, 같은 조건에서 나옵니다. 8~14단계는 문제마다 규칙이 번갈아 바뀌고, 15~20단계는 "
       "크기까지 세 가지를 물어 보기 수도 다르므로, 이 단계들과 비교하면 규칙이 바뀌는 부담과 "
       "단계의 차이가 섞입니다. 그래서 이 단계들의 보통 시간은 따로 보여 줍니다. 한 번의 "
       "연습에는 바뀐 규칙 문제가 많아야 7개뿐이어서 한 번의 값은 수백 밀리초씩 오르내립니다. "
       "그래서 맨 위의 값은 최근 4주 동안 한 연습의 문제를 모두 모아 계산합니다.");
  out += "<h3>얼마나 믿을 수 있나요</h3>";
  para(out,
       "숫자마다 \"대략 … 사이\"로 범위를 함께 적었습니다. 같은 사람이 같은 날 다시 해도 문제마다 "
       "걸린 시간이 조금씩 달라서, 계산한 값도 달라집니다. 그래서 쓰인 문제들 가운데서 같은 수만큼 "
       "다시 뽑아 (같은 문제가 여러 번 뽑힐 수 있습니다) 같은 계산을 1000번 해 보고, 그 결과의 "
       "가운데 95%가 들어가는 범위를 적었습니다 (부트스트랩). 뽑는 순서는 늘 같게 정해 두어서 "
       "보고서를 다시 만들어도 같은 범위가 나옵니다. 맞힌 비율과 틀린 비율의 범위는 윌슨 방법으로 "
       "구합니다: 모두 맞혔어도 다음에 틀릴 수 있으므로, 범위가 한 점으로 줄지 않습니다. 범위에 "
       "0이 들어 있으면 그 차이가 있는지 이 "
       "게임으로는 알 수 없다는 뜻입니다. 그래프의 세로 막대가 각 점의 범위입니다.");
  para(out,
       "4주 동안의 변화는 마지막 연습까지 4주 안의 연습을 앞뒤 절반으로 나누어 (가운데 하나는 "
       "빼고) 각각의 문제를 모아 비교합니다. 두 절반의 차이도 같은 방법으로 범위를 구해, 그 범위에 "
       "0이 들어 있지 않을 때에만 ↑ 또는 ↓로 적고, 들어 있으면 \"→ 뚜렷한 변화 없음\"으로 "
       "적습니다. 정답률도 같은 규칙을 따릅니다. 달라지지 않은 사람에게도 스무 명에 한 명 꼴로는 "
       "우연히 화살표가 나올 수 있고, 거꾸로 실제로 달라졌어도 4주의 연습으로는 화살표가 나오지 "
       "않는 일이 많습니다.");
  out += "<h3>어떻게 계산하나요</h3>";
  para(out,
       "\"보통\" 시간은 걸린 시간을 차례로 늘어놓았을 때 한가운데 값(중앙값)입니다. 걸린 시간과 "
       "전환 비용에는 맞힌 문제만 씁니다. 다음 문제는 빼고 계산합니다: 각 단계의 첫 문제, 틀린 "
       "문제 바로 다음 문제, 답하는 동안 다른 창으로 옮겨 가거나 화면이 가려진 문제, 0.2초보다 "
       "빠르거나 10초보다 오래 걸린 문제. 틀린 비율에는 맞힌 문제와 틀린 문제를 모두 쓰되, 같은 "
       "문제들을 뺍니다. 같은 규칙 문제나 바뀐 규칙 문제가 " +
           std::to_string(MIN_USABLE_TRIALS) +
           "개보다 적으면 숫자를 내지 않습니다. 8~14단계와 15~20단계의 보통 시간도 같은 문제들을 "
           "빼고 맞힌 문제로 계산하며, 그런 문제가 " +
           std::to_string(MIN_USABLE_TRIALS) +
           "개보다 적으면 내지 않습니다. 1초보다 짧은 시간은 밀리초(1000분의 1초)로 적습니다. "
           "정답률은 게임마다 남긴 한 줄의 맞힌 수와 틀린 "
           "수로 셉니다. 물은 것별 정답률은 다른 창으로 옮겨 간 문제를 빼고 세며, 그런 문제가 " +
           std::to_string(MIN_USABLE_TRIALS) + "개보다 적으면 내지 않습니다.");
  para(out,
       "걸린 시간은 문제가 화면에 나온 때부터 답을 누른 때까지입니다. 화면이 한 번 바뀌는 "
       "시간(약 17밀리초)과 기기의 입력 지연만큼 차이가 날 수 있으니, 같은 기기에서 한 "
       "기록끼리 비교하는 것이 좋습니다.");
  out += "<h3>연습 기록입니다, 진단이 아닙니다</h3>";
  para(out,
       "이 게임과 이 기록은 연습을 돕는 도구입니다. 치매나 다른 병을 진단하거나 치료하지 "
       "않으며, 의학적인 검사를 대신하지 않습니다. 기억력이나 주의력이 걱정되면 의사와 "
       "상의하세요.");
  out += "</section>";
}

void append_files(std::string& out, const ReportData& data) {
  const bool problems = data.malformed_rows > 0 || data.conflicting_rows > 0 ||
                        !data.unreadable_files.empty() || !data.unknown_files.empty();
  out += std::string("<section id=\"files\" class=\"long\"><h2>") +
         (problems ? "읽은 파일과 읽지 못한 기록" : "읽은 파일") + "</h2>";
  auto list = [&](const char* label, const std::vector<std::string>& names) {
    if (names.empty()) return;
    out += std::string("<p>") + label + "</p><ul>";
    for (const std::string& name : names) out += "<li><code>" + esc(name) + "</code></li>";
    out += "</ul>";
  };
  list("게임 기록 파일:", data.session_files);
  list("문제 기록 파일:", data.trial_files);
  para(out, "게임 기록 " + std::to_string(data.session_rows) + "줄, 문제 기록 " +
                std::to_string(data.trial_rows) + "줄을 읽었습니다.");
  para(out, "형식이 맞지 않아 뺀 줄: <strong id=\"malformed-count\">" +
                std::to_string(data.malformed_rows) + "</strong>개.");
  if (data.foreign_rows > 0) {
    para(out, "같은 폴더에 있는 다른 게임의 기록 " + std::to_string(data.foreign_rows) +
                  "줄은 이 보고서에 넣지 않았습니다.");
  }
  if (data.duplicate_rows > 0) {
    para(out, "두 번 들어 있는 기록 " + std::to_string(data.duplicate_rows) +
                  "줄은 한 번만 셌습니다 (같은 파일을 두 번 모은 경우).");
  }
  if (data.conflicting_rows > 0) {
    para(out,
         "같은 연습의 같은 문제에 서로 다른 기록이 있어 뺀 줄: <strong id=\"conflicting-count\">" +
             std::to_string(data.conflicting_rows) +
             "</strong>개 (어느 쪽이 맞는지 알 수 없습니다).");
  }
  if (!data.skipped_examples.empty()) {
    out += "<p>뺀 줄";
    if (data.malformed_rows > static_cast<long long>(data.skipped_examples.size())) {
      out += " (처음 " + std::to_string(data.skipped_examples.size()) + "개)";
    }
    out += ":</p><ul>";
    for (const SkippedRow& row : data.skipped_examples) {
      out += "<li><code>" + esc(row.file) + "</code> " + std::to_string(row.line) +
             "번째 줄: " + esc(row.reason) + "</li>";
    }
    out += "</ul>";
  }
  list("형식을 알 수 없어 읽지 않은 CSV 파일:", data.unknown_files);
  list("열 수 없었던 파일이나 폴더와 그 까닭:", data.unreadable_files);
  out += "</section>";
}

void append_head(std::string& out, const char* title = "키르담 연습 기록") {
  out +=
      "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\">"
      // Nothing on this page may be fetched from anywhere.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; img-src data:\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>";
  out += title;
  out += "</title><style>";
  out += STYLE;
  out += "</style></head><body><main>";
}

// The page's opening: what it is, and how many sessions it covers.
void append_intro(std::string& out, const std::vector<SessionSummary>& sessions) {
  out += "<h1>키르담 연습 기록</h1>";
  para(out,
       "키르담으로 연습한 기록입니다. 이 기록은 연습을 돌아보기 위한 것이며, 치매나 다른 병을 "
       "진단하지 않습니다.",
       "lead");
  if (sessions.empty()) {
    para(out, "아직 기록이 없습니다. 게임을 한 번 하고 나면 여기에 기록이 나타납니다.", "big");
  } else {
    para(out, "지금까지 연습한 기록이 " + std::to_string(sessions.size()) + "번 있습니다 (" +
                  esc(long_date(sessions.front().started_at)) + "부터 " +
                  esc(long_date(sessions.back().started_at)) + "까지).");
  }
}

// A notice near the top when some of the records were left out, so the numbers below are not
// taken for the whole story; the details are in the files section.
void append_left_out_notice(std::string& out, const ReportData& data) {
  const bool unread = data.malformed_rows > 0 || !data.unreadable_files.empty();
  if (!unread && data.conflicting_rows <= 0) return;
  std::vector<std::string> counts;
  if (unread) {
    counts.push_back("형식이 맞지 않아 읽지 못한 줄이 " + std::to_string(data.malformed_rows) +
                     "개");
  }
  if (!data.unreadable_files.empty()) {
    counts.push_back("열 수 없었던 파일이나 폴더가 " +
                     std::to_string(data.unreadable_files.size()) + "개");
  }
  if (data.conflicting_rows > 0) {
    counts.push_back("같은 문제에 서로 다른 기록이 있어 쓰지 않은 줄이 " +
                     std::to_string(data.conflicting_rows) + "개");
  }
  std::string text;
  for (const std::string& c : counts) text += (text.empty() ? "" : ", ") + c;
  para(out, text + " 있습니다. 그 줄은 빼고 계산했습니다. 자세한 것은 맨 아래에 있습니다.",
       "notice");
}

// ---------------------------------------------------------------------------------------------
// A care centre's index page

// A folder name as a relative link: every byte outside the unreserved characters escaped.
std::string link_to(const std::string& folder) {
  static const char* const HEX = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : folder) {
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out + "/" + REPORT_FILE_NAME;
}

// A figure and its direction over four weeks, as one table cell.
std::string figure_cell(const std::string& figure, Direction d, bool cost) {
  return "<td class=\"num\">" + figure +
         "<br><span class=\"trend\">4주: " + direction_words(d, cost) + "</span></td>";
}

void append_person_row(std::string& out, const PersonRecords& person) {
  const std::vector<SessionSummary>& sessions = person.data.sessions;
  out += "<tr><th scope=\"row\"><a href=\"" + esc(link_to(person.name)) + "\">" + esc(person.name) +
         "</a>";
  const ReportData& d = person.data;
  const long long unread =
      d.malformed_rows + d.conflicting_rows + static_cast<long long>(d.unreadable_files.size());
  if (unread > 0) {
    out += "<br><span class=\"trend\">읽지 못한 기록 " + std::to_string(unread) + "개</span>";
  }
  out += "</th>";
  if (sessions.empty()) {
    out += "<td colspan=\"4\">아직 기록이 없습니다.</td></tr>";
    return;
  }
  const SessionSummary& last = sessions.back();
  out += "<td>" + esc(table_date(last.started_at)) + "</td><td class=\"num\">" +
         std::to_string(sessions.size()) + "번</td>";
  const std::vector<const SessionSummary*> window = window_sessions(sessions, sessions.size() - 1);
  std::string accuracy = "—";
  if (last.accuracy) {
    accuracy = percent(*last.accuracy) + "%";
    if (const std::optional<Range> r = rate_range(last.correct, last.correct + last.wrong)) {
      accuracy += "<br><span class=\"trend\">" + about(percent_range(*r)) + "</span>";
    }
  }
  out += figure_cell(accuracy, accuracy_change(window).direction, false);
  // One game's switch cost swings too far to stand for a person: the four weeks' questions
  // together do.
  const PooledCost pooled = pool_switch_cost(window);
  std::string cost = "—";
  if (pooled.cost_ms) {
    cost = ms_text(round_half_away(*pooled.switch_median_ms) -
                   round_half_away(*pooled.repeat_median_ms));
    if (const std::optional<Range> r = cost_range(pooled.switch_rts, pooled.repeat_rts)) {
      cost += "<br><span class=\"trend\">" + about(duration_range(0, *r)) + "</span>";
    }
  }
  out += figure_cell(cost, switch_cost_change(window).direction, true);
  out += "</tr>";
}

}  // namespace

std::string render_centre_index(const CentreData& centre) {
  std::string out;
  append_head(out, "키르담 연습 기록 모음");
  out += "<h1>키르담 연습 기록 모음</h1>";
  para(out,
       "한 사람의 기록이 든 폴더마다 한 줄입니다. 이름을 누르면 그 사람의 보고서가 열립니다. 이 "
       "기록은 연습을 돌아보기 위한 것이며, 치매나 다른 병을 진단하지 않습니다.",
       "lead");
  para(out, "읽은 폴더: <code>" + esc(centre.dir.u8string()) + "</code> (" +
                std::to_string(centre.people.size()) + "명)");
  out += "<section id=\"people\" class=\"long\"><h2>사람별 기록</h2>";
  para(out,
       "정답률은 마지막 연습의 값과 그 대략의 범위(95%)입니다. 전환 비용은 마지막 연습까지 4주 "
       "동안 한 연습의 문제를 "
       "모두 모아 계산한 값과 그 대략의 범위(95%)입니다. \"4주\"는 그 4주의 연습을 앞뒤 "
       "절반으로 나누어 비교한 방향으로, 그 차이가 우연히 생길 수 있는 정도를 넘을 때에만 ↑ "
       "또는 ↓로 적고, 그렇지 않으면 \"뚜렷한 변화 없음\"으로 적습니다. 전환 비용은 줄어드는 "
       "쪽이 좋아지는 것입니다.");
  out +=
      "<div class=\"table-scroll\" role=\"region\" aria-label=\"사람별 기록 표\" tabindex=\"0\">"
      "<table><thead><tr><th scope=\"col\">이름</th><th scope=\"col\">마지막 연습</th>"
      "<th scope=\"col\">연습 횟수</th><th scope=\"col\">정답률</th>"
      "<th scope=\"col\">전환 비용 (최근 4주)</th></tr></thead><tbody>";
  for (const PersonRecords& person : centre.people) append_person_row(out, person);
  out += "</tbody></table></div></section>";
  if (!centre.unreadable_files.empty()) {
    out += "<section id=\"files\"><h2>열 수 없었던 폴더</h2><ul>";
    for (const std::string& f : centre.unreadable_files) {
      out += "<li><code>" + esc(f) + "</code></li>";
    }
    out += "</ul></section>";
  }
  out += "</main></body></html>\n";
  return out;
}

std::string fixed_text(double value, int decimals) {
  double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const double whole = round_half_away(value * scale);
  if (!(std::abs(whole) < 1e15)) {  // beyond what the pages ever show; no rounding to speak of
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
  }
  const long long units = static_cast<long long>(whole);
  std::string digits = std::to_string(units < 0 ? -units : units);
  const auto d = static_cast<std::size_t>(decimals);
  if (d > 0) {
    if (digits.size() <= d) digits.insert(0, d + 1 - digits.size(), '0');
    digits.insert(digits.size() - d, ".");
  }
  return (units < 0 ? "-" : "") + digits;
}

std::string render_progress_report(const ReportData& data) {
  const std::vector<SessionSummary>& sessions = data.sessions;
  std::string out;
  out.reserve(4096 + sessions.size() * 1500);
  append_head(out);
  append_intro(out, sessions);
  append_left_out_notice(out, data);
  if (!sessions.empty()) {
    append_recent(out, sessions);
    append_last_session(out, sessions.back());
    const Slots slots = make_slots(sessions);
    for (const Chart& chart : CHARTS) append_chart_section(out, chart, sessions, slots);
    append_table(out, sessions);
  }
  append_about(out, data);
  append_files(out, data);
  out += "</main></body></html>\n";
  return out;
}

}  // namespace dual_task
