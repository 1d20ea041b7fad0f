// The exit paths, each run in a child process: what reaches standard error, in which order, and
// the exit status, also when a time-out or signal arrives while the exit is under way.
#include "base/exit.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Ending {
  int status;  // the exit status, or -1 when the child did not exit normally
  std::string stderr_text;
};

// Runs body in a child process whose standard error is a pipe, and returns how it ended.
template <class Body>
Ending in_child(Body body) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    body();
    _exit(99);
  }
  close(fds[1]);
  Ending ending{-1, ""};
  char chunk[256];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
    ending.stderr_text.append(chunk, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  return ending;
}

void say(const char* text) {
  if (write(STDERR_FILENO, text, std::strlen(text)) < 0) _exit(98);
}

// As the overall time-out does: the handler ends the run through the signal exit path.
void on_alarm(int) {
  Korvath::exit_from_signal("Timeout\n", 1);
}

TEST(ExitPaths, TheLastWordsComeBeforeTheExitActionsRun) {
  const Ending ending = in_child([] {
    Korvath::add_exit_action([] { say("action\n"); });
    Korvath::exit_program(2, "Fatal error: exception Failure(\"x\")\n");
  });
  EXPECT_EQ(ending.status, 2);
  EXPECT_EQ(ending.stderr_text, "Fatal error: exception Failure(\"x\")\naction\n");
}

TEST(ExitPaths, ATimeOutDuringTheExitWritesNothingAndKeepsTheStatus) {
  for (int status : {0, 2}) {
    SCOPED_TRACE(status);
    const Ending ending = in_child([status] {
      std::signal(SIGALRM, on_alarm);
      Korvath::add_signal_exit_action([] { say("signal action\n"); });
      // The alarm fires while an exit action runs, as while korvath waits for a slow prover.
      Korvath::add_exit_action([] { raise(SIGALRM); });
      Korvath::exit_program(status, status == 0 ? "" : "last words\n");
    });
    EXPECT_EQ(ending.status, status);
    EXPECT_EQ(ending.stderr_text, status == 0 ? "signal action\n" : "last words\nsignal action\n");
  }
}

TEST(ExitPaths, ATimeOutBeforeAnyExitWritesItsTextAndStatus) {
  const Ending ending = in_child([] {
    std::signal(SIGALRM, on_alarm);
    Korvath::add_signal_exit_action([] { say("signal action\n"); });
    raise(SIGALRM);
  });
  EXPECT_EQ(ending.status, 1);
  EXPECT_EQ(ending.stderr_text, "Timeout\nsignal action\n");
}

}  // namespace
