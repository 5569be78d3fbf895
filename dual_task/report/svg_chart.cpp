#include "dual_task/report/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dual_task/report/html_format.h"

namespace dual_task::report {

namespace {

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
  Scale scale{slots, 0, 0, 0, in_ms ? 1.0 : 0.001, 0, in_ms ? text::MILLISECONDS : text::SECONDS};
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
    std::snprintf(buffer, sizeof buffer, "<text class=\"unit\" x=\"%.1f\" y=\"%.1f\" fill=\"%s\">",
                  12.0, TOP - 30, INK);
    out += buffer;
    out += text::UNIT;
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
  for (const std::string& t : slots.dates) texts.push_back({text::axis_date(t, with_year), ""});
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

// A value of a line in words: a percentage, or a time in seconds, as every sentence of the page
// gives times (a usual time to a tenth, a difference of times to a hundredth).
int seconds_decimals(Axis axis) {
  return axis == Axis::TimeDifference ? text::COST_DECIMALS : text::TIME_DECIMALS;
}

std::string value_text(Axis axis, double v) {
  return axis == Axis::Percent ? fixed(v, 0) + "%" : text::seconds(v, seconds_decimals(axis));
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
        text +=
            " (" +
            text::about(axis == Axis::Percent
                            ? text::percent_range({s.ranges[i]->low / 100, s.ranges[i]->high / 100})
                            : text::seconds_range(*s.ranges[i], seconds_decimals(axis))) +
            ")";
      }
      return text;
    };
    append_escaped(out, s.line.name);
    out += count == 1 ? text::only_value(shown(*first))
                      : text::first_and_last(shown(*first), shown(*last));
    out += text::points(count, slots.count_word);
  }
  out += "</p>";
}

}  // namespace

// Draws nothing but a line of words when no line has a value.
void append_chart(std::string& out, const Chart& chart, const std::vector<Series>& series,
                  const Slots& slots) {
  const auto range = value_range(series);
  if (!range) {
    out += std::string("<p class=\"empty\">") + text::NOTHING_TO_DRAW + "</p>";
    return;
  }
  append_legend(out, chart.lines);
  const Scale scale = make_scale(chart.axis, *range, slots.dates.size());
  const std::vector<DateLabel> dates = place_date_labels(slots, scale);
  const bool with_times = std::any_of(dates.begin(), dates.end(),
                                      [](const DateLabel& l) { return !l.text.time.empty(); });
  // A box of its own that a phone scrolls sideways, so that the chart keeps a width at which its
  // labels stay large; a stop for the keyboard, named as the chart, so it can be scrolled by keys.
  out += "<div class=\"chart-scroll\" role=\"region\" tabindex=\"0\" aria-label=\"";
  append_escaped(out, chart.words.title);
  out += "\">";
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "<svg class=\"chart\" id=\"%s\" viewBox=\"0 0 %.0f %.0f\" role=\"img\" "
                "aria-label=\"",
                chart.id, W, H + (with_times ? TIME_LINE : 0));
  out += buffer;
  append_escaped(out, chart.words.title);
  out += "\" font-size=\"32\" font-family=\"inherit\"><title>";
  append_escaped(out, chart.words.title);
  out += "</title>";
  append_grid(out, chart.axis, scale);
  append_date_labels(out, dates, scale);
  for (const Series& s : series) append_series(out, s, scale);
  out += "</svg></div>";
  append_chart_note(out, chart.axis, series, slots);
}

}  // namespace dual_task::report
