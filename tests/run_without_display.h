// Runs a game's program with no display at all, as over SSH without X or Wayland, for the tests
// that it stops and says so. POSIX: the unit tests fork.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace test_support {

struct ProgramRun {
  bool exited = false;  // false: ended by a signal (or not started)
  int status = -1;      // the exit status, or the signal's number
  std::string err;      // all it wrote on standard error
};

// A program that goes on unseen instead of stopping is ended after 30 s.
inline ProgramRun run_without_display(const std::string& exe) {
  int err[2];
  if (pipe(err) != 0) return {};
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    dup2(err[1], STDERR_FILENO);
    close(err[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    alarm(30);  // kept across exec
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  ProgramRun run;
  char buffer[512];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) {
    run.err.append(buffer, static_cast<std::size_t>(n));
  }
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.exited = WIFEXITED(status);
  run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return run;
}

}  // namespace test_support
