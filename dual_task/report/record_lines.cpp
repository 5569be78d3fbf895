#include "dual_task/report/record_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dual_task/report/record_file.h"

namespace dual_task::report {

std::string system_reason(int error) {
  return error != 0 ? std::strerror(error) : "read failed";
}

LineReader::LineReader(const std::filesystem::path& path) : buffer_(BLOCK_BYTES) {
  in_ = open_record_file(path, error_);
  if (!in_ && error_.empty()) error_ = "read failed";
}

LineReader::~LineReader() {
  if (in_) std::fclose(in_);
}

std::string_view LineReader::head(std::size_t limit) {
  if (end_ == 0 && !at_eof_) fill();
  return std::string_view(buffer_.data(), std::min(end_, limit));
}

bool LineReader::next(std::string_view& line, bool& too_long, bool& ended, std::size_t longest) {
  for (;;) {
    const void* found = std::memchr(buffer_.data() + scan_, '\n', end_ - scan_);
    if (found || at_eof_) {
      const std::size_t stop =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data()) : end_;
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

bool LineReader::fill() {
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

std::string_view take_line(std::string_view& rest, bool& ended) {
  const std::size_t end = rest.find('\n');
  ended = end != std::string_view::npos;
  std::string_view line = rest.substr(0, end);
  rest.remove_prefix(ended ? end + 1 : rest.size());
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace dual_task::report
