#include "dual_task/report/html_format.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "dual_task/report/progress_report.h"

namespace dual_task {

namespace {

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

}  // namespace

void report::append_escaped(std::string& out, const std::string& text) {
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

std::string report::esc(const std::string& text) {
  std::string out;
  append_escaped(out, text);
  return out;
}

double report::round_half_away(double value) {
  return std::round(std::round(value * 1e6) / 1e6);
}

std::string report::fixed(double value, int decimals) {
  return fixed_text(value, decimals);
}

std::string report::percent(double fraction) {
  return fixed(fraction * 100.0, 0);
}

std::string report::table_date(const std::string& t) {
  return t.substr(0, 4) + "." + t.substr(5, 2) + "." + t.substr(8, 2) + " " + t.substr(11, 5);
}

int report::part(const std::string& t, int at, int len) {
  return std::stoi(t.substr(at, len));
}

std::string fixed_text(double value, int decimals) {
  double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const double whole = report::round_half_away(value * scale);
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

}  // namespace dual_task
