// The lines of a record file, read in blocks of a fixed size whatever the file's size; and the
// lines of a text already in memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dual_task::report {

// The reason of the last failed call, for the list of what could not be read.
std::string system_reason(int error);

// The lines of a file, read in blocks so that a file of any size takes one block of memory.
class LineReader {
 public:
  explicit LineReader(const std::filesystem::path& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Empty when the file could be read so far; else the system's reason.
  const std::string& error() const { return error_; }

  // Up to `limit` bytes from the start of the file, before the first line is taken.
  std::string_view head(std::size_t limit);

  // The next line without its line end; false after the last one or when reading failed. A
  // last line without a line end is a line, with `ended` false. A line longer than `longest`
  // comes back empty with `too_long` set: its bytes are dropped as they are read.
  bool next(std::string_view& line, bool& too_long, bool& ended, std::size_t longest);

 private:
  static constexpr std::size_t BLOCK_BYTES = 1 << 20;

  // Appends the next block after the bytes kept; false when reading failed.
  bool fill();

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
std::string_view take_line(std::string_view& rest, bool& ended);

}  // namespace dual_task::report
