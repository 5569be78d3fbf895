// Text and numbers for the pages: anything read from the files escaped as HTML text, and the one
// rounding rule of every number shown.
#pragma once

#include <string>

namespace dual_task::report {

// Appends `text` as HTML text: markup characters escaped, control characters dropped and
// invalid UTF-8 replaced, so no file content can break out of its place on the page.
void append_escaped(std::string& out, const std::string& text);
std::string esc(const std::string& text);

// `value` rounded to a whole number, a half away from zero. The value is first snapped to a
// millionth, so that a half that a binary fraction cannot hold exactly (0.145 × 100 is
// 14.4999...) still counts as a half.
double round_half_away(double value);

// fixed_text, the one rule for every number the pages show.
std::string fixed(double value, int decimals);
// A fraction as whole percent, without the sign.
std::string percent(double fraction);

// "2026.12.15 14:03"
std::string table_date(const std::string& t);
// A part of a "YYYY-MM-DDTHH:MM:SS" time as a number.
int part(const std::string& t, int at, int len);

}  // namespace dual_task::report
