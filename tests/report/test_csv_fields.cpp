// The fast split of a record line at its commas against libcsv's strict reading: wherever the
// fast split takes a line, its fields are libcsv's; it leaves a line to libcsv only for a quote,
// a carriage return or a field with a space or tab at an end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dual_task/report/csv_fields.h"

namespace {

using dual_task::report::LineParser;
using dual_task::report::split_plain;

std::vector<std::string> strings(const std::vector<std::string_view>& fields) {
  return {fields.begin(), fields.end()};
}

// What the fast split must do with `line`: take it with libcsv's fields, or leave it.
void expect_as_libcsv(const std::string& line) {
  std::vector<std::string_view> fast, strict;
  LineParser parser;
  const bool plain = line.find_first_of("\"\r") == std::string::npos;
  const bool taken = split_plain(line.data(), line.size(), fast);
  if (!plain) {
    EXPECT_FALSE(taken) << testing::PrintToString(line);
    return;
  }
  if (line.empty()) {
    // libcsv sees no row in no bytes; the split gives the one empty field.
    EXPECT_TRUE(taken);
    EXPECT_EQ(strings(fast), std::vector<std::string>{""});
    return;
  }
  if (taken) {
    ASSERT_TRUE(parser.parse(line.data(), line.size(), strict)) << testing::PrintToString(line);
    EXPECT_EQ(strings(fast), strings(strict)) << testing::PrintToString(line);
  } else {
    // Left to libcsv: some field between commas starts or ends with a space or a tab.
    bool padded = false;
    std::size_t from = 0;
    for (;;) {
      const std::size_t comma = std::min(line.find(',', from), line.size());
      const std::string_view f(line.data() + from, comma - from);
      auto space = [](char c) { return c == ' ' || c == '\t'; };
      padded = padded || (!f.empty() && (space(f.front()) || space(f.back())));
      if (comma == line.size()) break;
      from = comma + 1;
    }
    EXPECT_TRUE(padded) << testing::PrintToString(line);
  }
}

}  // namespace

TEST(CsvFields, TheFastSplitGivesLibcsvsFieldsOrLeavesTheLine) {
  // Lines of every length around the eight-byte words, commas at each place in a word (first,
  // last, two in one, eight in a row), a '-' after a comma (which a loose byte test takes for
  // one), and what sends a line to libcsv at the start, the end and across a word's edge.
  const std::vector<std::string> lines = {
      "",
      ",",
      ",,,,,,,,",
      ",,,,,,,,,",
      "a",
      "abcdefgh",
      "abcdefg,",
      "abcdefgh,",
      ",abcdefgh",
      "a,b",
      "a,,b",
      "1234567,9",
      "12345678,0,-1,-,--,a-,",
      "2026-01-01T09:00:00,1,1,1,blocked,color,,first,1,large,red,circle,red|blue,0,0,1,812,"
      "keyboard,0,linux",
      "2026-01-01T09:00:00,12,3,2,alternating,shape,color,switch,1,small,blue,square,"
      "circle|square|triangle,1,2,0,10001,touch,1,web,2026-01-01T09:00:00.250+09:00-7-3f9a",
      "a,\"b\",c",
      "abcdefgh\"",
      "abcdefg\r",
      "a,b\r\n",
      " a,b",
      "a ,b",
      "a,b ",
      "abcdefg, b",
      "abcdefgh,\tb",
      "a b,c d",
  };
  for (const std::string& line : lines) expect_as_libcsv(line);

  // And many lines of the same few characters, of every length up to 40.
  std::mt19937 random(2026);
  const std::string alphabet = "a1-,,, \t\"\r";
  for (int n = 0; n < 5000; ++n) {
    std::string line(random() % 41, ' ');
    for (char& c : line) c = alphabet[random() % (n % 2 ? alphabet.size() : 5)];
    expect_as_libcsv(line);
  }
}
