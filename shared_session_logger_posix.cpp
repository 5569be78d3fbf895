// File calls of the record writer on POSIX systems (Linux, macOS, the browser's file system).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "shared_session_logger.h"

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) {
  return std::strerror(err);
}

// Writes the whole buffer, retrying short writes and interrupted calls.
bool write_all(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Why a record file that the open refused as a link is not written, naming where the link
// points; empty when the name is no link (then the system's reason stands).
std::string link_refusal(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
  std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
  const ssize_t n = ::readlink(file.c_str(), target.data(), target.size());
  const std::string where = n >= 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : "?";
  struct stat pointed {};
  const bool dangling = ::stat(file.c_str(), &pointed) != 0;
  return "a symbolic link to '" + where + "'" + (dangling ? " (which does not exist)" : "") +
         "; records are never written through a link, so no other file grows";
}

class PosixLogFileOps : public LogFileOps {
 public:
  // The name itself: a link, dangling or not, is a name taken.
  bool exists(const fs::path& file) override {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0;
  }

  // Creating the file empty and writing the header under the lock afterwards leaves a moment in
  // which another process sees an existing empty file, takes the lock first and writes a row
  // with no header above it. So the header goes into a private file that is then hard-linked
  // into place, which fails if the name is taken.
  void place_with_header(const fs::path& file, const std::string& header) override {
    static std::atomic<unsigned> counter{0};
    const std::string path = file.string();
    const std::string temp =
        path + ".new." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {  // left behind by a crashed process of the same id
      ::unlink(temp.c_str());
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    if (fd < 0) return;
    const bool written = write_all(fd, header);
    const bool closed = ::close(fd) == 0;
    // linkat without AT_SYMLINK_FOLLOW: never through a link put in the temporary name's place
    // (plain link() follows one on some systems); and a link at the record's name is a name
    // taken, so nothing is made through it either.
    if (written && closed) (void)::linkat(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), 0);
    ::unlink(temp.c_str());
  }

  std::string open_append(const fs::path& file, Handle& handle) override {
    // Read access lets the writer see how the file ends; a file it may only write to is still
    // appended to. A record file that is a symbolic link is never opened: its rows would grow
    // whatever file it points to and reach no reader of the records (the folder may be a link).
    const int flags = O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(file.c_str(), O_RDWR | flags, 0644);
    if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_WRONLY | flags, 0644);
    if (fd < 0) {
      const int err = errno;
      if (std::string link = link_refusal(file); !link.empty()) return link;
      return errno_text(err);
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
      ::close(fd);
      return "not a regular file";
    }
    handle = fd;
    return {};
  }

  std::string lock(Handle handle) override {
    const int fd = static_cast<int>(handle);
    return lock_with_patience([fd] {
      while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return std::string(LOCKED_BY_OTHER);
        if (errno != EINTR) return errno_text(errno);
      }
      return std::string();
    });
  }

  std::string size(Handle handle, std::int64_t& bytes) override {
    struct stat st {};
    if (::fstat(static_cast<int>(handle), &st) != 0) return errno_text(errno);
    bytes = static_cast<std::int64_t>(st.st_size);
    return {};
  }

  std::string read_tail(Handle handle, std::int64_t end, std::size_t count,
                        std::string& tail) override {
    const std::int64_t from = end > std::int64_t(count) ? end - std::int64_t(count) : 0;
    tail.assign(static_cast<std::size_t>(end - from), '\0');
    std::size_t got = 0;
    while (got < tail.size()) {
      const ssize_t n = ::pread(static_cast<int>(handle), tail.data() + got, tail.size() - got,
                                static_cast<off_t>(from) + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno_text(errno);
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    tail.resize(got);
    return {};
  }

  std::string write(Handle handle, const std::string& data) override {
    return write_all(static_cast<int>(handle), data) ? std::string() : errno_text(errno);
  }

  std::string sync(Handle handle) override {
    return ::fsync(static_cast<int>(handle)) == 0 ? std::string() : errno_text(errno);
  }

  std::string truncate(Handle handle, std::int64_t bytes) override {
    return ::ftruncate(static_cast<int>(handle), static_cast<off_t>(bytes)) == 0
               ? std::string()
               : errno_text(errno);
  }

  void unlock(Handle handle) override { ::flock(static_cast<int>(handle), LOCK_UN); }

  std::string close(Handle handle) override {
    return ::close(static_cast<int>(handle)) == 0 ? std::string() : errno_text(errno);
  }
};

}  // namespace

std::shared_ptr<LogFileOps> system_log_file_ops() {
  return std::make_shared<PosixLogFileOps>();
}

std::tm local_calendar_time(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}
