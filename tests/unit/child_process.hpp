// Test helper: runs a piece of a test in a child process, for what ends the process it runs in
// (the exit paths, signals).
//
// The child's report and, when asked for, its standard error go to temporary files rather than
// pipes: a prover the child started inherits its standard error and may outlive it for a moment,
// and a pipe would keep the parent reading until that prover is gone too.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace ChildProcess {

struct Ending {
  int wait_status = 0;      // as waitpid gives it
  std::string report;       // what the child wrote to its report descriptor
  std::string stderr_text;  // the child's standard error, when captured

  // returns: the exit status, or -1 when the child did not exit normally.
  int status() const { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }
};

// Everything written to the file so far (through any descriptor sharing its offset).
inline std::string contents(std::FILE* file) {
  std::string text;
  const int fd = fileno(file);
  lseek(fd, 0, SEEK_SET);
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<size_t>(n));
  return text;
}

// Runs body(report_fd) in a child process, which ends with status 99 should body return, waits
// for the child to end and returns how it ended.  capture_stderr: the child's standard error goes
// to Ending::stderr_text instead of the test's own.
template <class Body>
Ending run(Body body, bool capture_stderr = false) {
  std::FILE* report = std::tmpfile();
  std::FILE* err = capture_stderr ? std::tmpfile() : nullptr;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (err != nullptr) dup2(fileno(err), STDERR_FILENO);
    body(fileno(report));
    _exit(99);
  }
  Ending ending;
  waitpid(child, &ending.wait_status, 0);
  ending.report = contents(report);
  std::fclose(report);
  if (err != nullptr) {
    ending.stderr_text = contents(err);
    std::fclose(err);
  }
  return ending;
}

}  // namespace ChildProcess
