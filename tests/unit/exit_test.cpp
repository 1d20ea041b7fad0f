// The exit paths, each run in a child process: what reaches standard error, in which order, and
// the exit status, also when a time-out or signal arrives while the exit is under way.
#include "base/exit.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "child_process.hpp"

namespace {

// Runs body in a child process with its standard error captured.
template <class Body>
ChildProcess::Ending in_child(Body body) {
  return ChildProcess::run([&](int) { body(); }, true);
}

void say(const char* text) {
  if (write(STDERR_FILENO, text, std::strlen(text)) < 0) _exit(98);
}

// As the overall time-out does: the handler ends the run through the signal exit path.
void on_alarm(int) {
  Korvath::exit_from_signal("Timeout\n", 1);
}

TEST(ExitPaths, TheLastWordsComeBeforeTheExitActionsRun) {
  const ChildProcess::Ending ending = in_child([] {
    Korvath::add_exit_action([] { say("action\n"); });
    Korvath::exit_program(2, "Fatal error: exception Failure(\"x\")\n");
  });
  EXPECT_EQ(ending.status(), 2);
  EXPECT_EQ(ending.stderr_text, "Fatal error: exception Failure(\"x\")\naction\n");
}

TEST(ExitPaths, ATimeOutDuringTheExitWritesNothingAndKeepsTheStatus) {
  for (int status : {0, 2}) {
    SCOPED_TRACE(status);
    const ChildProcess::Ending ending = in_child([status] {
      std::signal(SIGALRM, on_alarm);
      Korvath::add_signal_exit_action([] { say("signal action\n"); });
      // The alarm fires while an exit action runs, as while korvath waits for a slow prover.
      Korvath::add_exit_action([] { raise(SIGALRM); });
      Korvath::exit_program(status, status == 0 ? "" : "last words\n");
    });
    EXPECT_EQ(ending.status(), status);
    EXPECT_EQ(ending.stderr_text, status == 0 ? "signal action\n" : "last words\nsignal action\n");
  }
}

TEST(ExitPaths, ATimeOutBeforeAnyExitWritesItsTextAndStatus) {
  const ChildProcess::Ending ending = in_child([] {
    std::signal(SIGALRM, on_alarm);
    Korvath::add_signal_exit_action([] { say("signal action\n"); });
    raise(SIGALRM);
  });
  EXPECT_EQ(ending.status(), 1);
  EXPECT_EQ(ending.stderr_text, "Timeout\nsignal action\n");
}

}  // namespace
