// The report's command-line program run in a child process, its output kept in files.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace report_test {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs dual_task_report with `args`, its output going to files in `scratch`. Root reads past
// permission bits, so with `unprivileged` a run as root becomes user 65534 (nobody) first; status
// 77 when it cannot.
inline ProgramRun run_report_program(const std::vector<std::string>& args, const fs::path& scratch,
                                     bool unprivileged) {
  const std::string program = std::string(GAME_DIR) + "/dual_task_report";
  const std::string out = (scratch / "stdout").string(), err = (scratch / "stderr").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(126);
    alarm(60);  // a program that hangs ends, and fails the test, instead of stopping the suite
    if (unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(77);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  run.out = test_support::read_file(out);
  run.err = test_support::read_file(err);
  return run;
}

}  // namespace report_test
