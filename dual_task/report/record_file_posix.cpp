// The report's file calls on POSIX systems (Linux, macOS, the browser's file system).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dual_task/report/record_file.h"

namespace dual_task {

std::FILE* open_record_file(const std::filesystem::path& file, std::string& error) {
  // Non-blocking, so that opening a FIFO never waits for a writer; the file is checked for what
  // it is before a byte is read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return nullptr;
  }
  std::FILE* in = ::fdopen(fd, "rb");
  if (!in) {
    error = std::strerror(errno);
    ::close(fd);
  }
  return in;
}

std::string write_durable_file(const std::filesystem::path& file, const std::string& data) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string reason = n < 0 ? std::strerror(errno) : "nothing written";
      ::close(fd);
      return "write failed: " + reason;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    return "sync failed: " + reason;
  }
  if (::close(fd) != 0) return std::string("close failed: ") + std::strerror(errno);
  return {};
}

}  // namespace dual_task
