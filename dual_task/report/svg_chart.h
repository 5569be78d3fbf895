// The charts of the report page as inline SVG: lines of values along a date axis, each point with
// its 95 % range, a legend, and the same in words beneath. Nothing here knows what the lines
// measure; the report's charts are listed in report_charts.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "dual_task/report/progress_stats.h"
#include "dual_task/report/report_text.h"

namespace dual_task::report {

// The points along a chart's date axis: one per session, or with many sessions one per week
// or month (the mean of its sessions), so that years of practice still read as a line.
struct Slots {
  std::vector<std::string> dates;                 // started_at of each slot's first session
  std::vector<std::vector<std::size_t>> members;  // session indexes
  const char* count_word = text::COUNT_SESSIONS;  // "14번", "30주", "12달"
  const char* per_point = nullptr;  // the words for what one point is, when not one session
  // A long history's points: a time's range is that of the mean of its sessions' figures, from
  // their spread, since only the recent sessions keep their questions' times.
  bool ranges_from_sessions = false;
};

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
  text::ChartText words;
  const char* id;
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
inline constexpr const char* INK = "#342E3A";
inline constexpr const char* GRID = "#E4DAEE";
inline constexpr const char* VIOLET = "#6E5290";
inline constexpr const char* RED = "#B5444A";
inline constexpr const char* GREEN = "#2E7D4F";
inline constexpr const char* BLUE = "#2B5C8A";
inline constexpr const char* DASHED = "16 9";
inline constexpr const char* DOTTED = "3 9";
inline constexpr const char* DASH_DOT = "16 8 3 8";

// The drawing's own units; the page scales it to its width (about 700 px on A4), so the labels'
// size is chosen to stay near 24 px on paper.
inline constexpr double W = 900, H = 560, LEFT = 150, RIGHT = 870, TOP = 68, BOTTOM = 470;
// The second line of a date label, and the room the drawing grows by when a label has one.
inline constexpr double TIME_LINE = 38;

// The whole chart: legend, drawing and note, or a line saying there is nothing to draw yet.
void append_chart(std::string& out, const Chart& chart, const std::vector<Series>& series,
                  const Slots& slots);

}  // namespace dual_task::report
