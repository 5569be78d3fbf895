// The report's file calls on Windows, which has no FIFOs among its files: a file is opened
// through its wide-character name, and a page is committed to the disk before it is renamed.
#include <io.h>

#include <cerrno>
#include <cstring>

#include "dual_task/report/record_file.h"

namespace dual_task {

std::FILE* open_record_file(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = ec ? ec.message() : "not a regular file";
    return nullptr;
  }
  std::FILE* in = ::_wfopen(file.c_str(), L"rb");
  if (!in) error = std::strerror(errno);
  return in;
}

std::string write_durable_file(const std::filesystem::path& file, const std::string& data) {
  std::FILE* out = ::_wfopen(file.c_str(), L"wb");
  if (!out) return std::strerror(errno);
  const bool written = std::fwrite(data.data(), 1, data.size(), out) == data.size();
  const bool flushed = written && std::fflush(out) == 0 && ::_commit(::_fileno(out)) == 0;
  const std::string reason = std::strerror(errno);
  const bool closed = std::fclose(out) == 0;
  if (!written) return "write failed: " + reason;
  if (!flushed) return "sync failed: " + reason;
  if (!closed) return "close failed: " + std::string(std::strerror(errno));
  return {};
}

}  // namespace dual_task
