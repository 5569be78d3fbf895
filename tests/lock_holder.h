// Another process holding the exclusive lock of record files, as a sync tool or a second copy of
// a game would: a child that takes every file's flock, holds them until released or until its
// longest hold has passed, and then ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

class LockHolder {
 public:
  // Missing files are created empty, as the flock command does.
  LockHolder(const std::vector<std::filesystem::path>& files, std::chrono::milliseconds longest) {
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(f.string());
    int held[2], release[2];
    if (::pipe2(held, O_CLOEXEC) != 0) return;
    if (::pipe2(release, O_CLOEXEC) != 0) {
      ::close(held[0]);
      ::close(held[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(held[0]);
      ::close(release[1]);
      for (const std::string& p : paths) {
        const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      }
      const char byte = 1;
      if (::write(held[1], &byte, 1) != 1) ::_exit(2);
      pollfd wait_for{release[0], POLLIN, 0};
      (void)::poll(&wait_for, 1, static_cast<int>(longest.count()));
      ::_exit(0);  // the locks go with the process
    }
    ::close(held[1]);
    ::close(release[0]);
    release_ = release[1];
    char byte = 0;
    ssize_t n;
    while ((n = ::read(held[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    held_ = pid_ > 0 && n == 1;
    ::close(held[0]);
  }
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Whether the child took every lock.
  bool held() const { return held_; }

  // Ends the child, and with it the locks.
  void release() {
    if (release_ >= 0) {
      ::close(release_);
      release_ = -1;
    }
    if (pid_ > 0) {
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

}  // namespace test_support
