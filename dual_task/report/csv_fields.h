// The fields of one CSV line: split at the commas where that is all the CSV rules ask, otherwise
// by libcsv in strict mode; and fields written out again as one line.
#pragma once

#include <csv.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dual_task::report {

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
  bool parse(const char* data, std::size_t len, std::vector<std::string_view>& fields);

 private:
  static void on_field(void* s, std::size_t len, void* data);
  static void on_row(int, void* data);
  void init();

  csv_parser parser_;
  std::string arena_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_;
  int rows_ = 0;
};

// Splits a line at its commas without copying, where that is exactly what the CSV rules give: no
// quote, no carriage return (a row end to libcsv) and no field starting or ending with a space or
// a tab (libcsv drops those). False for any other line, which then goes to libcsv. Nearly every
// row of these files takes this path.
bool split_plain(const char* data, std::size_t len, std::vector<std::string_view>& fields);

// The fields written out as one CSV line, each quoted only when it holds a comma or a quote: the
// same fields always give the same line, whatever quoting the file used, and a line read by
// split_plain is already its own. Different fields never give the same line.
std::string_view csv_line(const std::vector<std::string_view>& fields, std::string& out);

}  // namespace dual_task::report
