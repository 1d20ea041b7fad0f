// Exit actions: what runs on every way out of the program.
//
// Normal exits (end of the command line, help, command-line errors, fatal errors) call
// Korvath::exit_program, which runs the registered actions once, in registration order, and ends
// the process.  Asynchronous exits (the overall time-out, SIGINT, SIGTERM) happen inside a signal
// handler, where only async-signal-safe calls are allowed; they call Korvath::exit_from_signal,
// which runs the separately registered signal-safe actions (closing pipes, reaping or killing the
// prover with write, close, kill, waitpid and nanosleep only) and then _exit.
//
// The text that goes with an exit status (a fatal-error line, the time-out message) is written
// before anything may wait for a prover, and with it the status is settled: a time-out or signal
// arriving while a prover is being stopped writes nothing more, only hurries the clean-up, and
// the process ends with the settled status.  So the status always matches the last words shown.
#pragma once

#include <signal.h>

#include <cstddef>
#include <functional>
#include <string>

namespace Korvath {

// Registers an action for the normal exit path.  Actions run at most once.
void add_exit_action(std::function<void()> action);

// Registers an action for the signal exit path.  It must be async-signal-safe.
void add_signal_exit_action(void (*action)());

// Flushes the standard channels and writes last_words (if any) to standard error, which settles
// the exit status; then runs the exit actions (once) and ends the process with status.  A
// time-out or signal arriving after last_words were written writes nothing more and ends the
// process with the same status.
[[noreturn]] void exit_program(int status, const std::string& last_words = "");

// For signal handlers: writes text (may be empty) to standard error, runs the signal-safe
// actions and ends the process with _exit(status).  During an exit already under way it writes
// nothing and ends with the status settled by that exit.
[[noreturn]] void exit_from_signal(const char* text, int status);

// Writes all of text to fd, again after an interrupted write; gives up on any other error.
// Async-signal-safe.
void write_all(int fd, const char* text, std::size_t length);

// The exit status settled by an exit under way (0 before any).  Async-signal-safe.
int settled_exit_status();

// Blocks the signals that end the run (the time-out SIGALRM, SIGINT, SIGTERM) for its lifetime,
// then restores the mask; a signal that came meanwhile is delivered then.
class ExitSignalsBlocked {
 public:
  ExitSignalsBlocked();
  ~ExitSignalsBlocked();
  ExitSignalsBlocked(const ExitSignalsBlocked&) = delete;
  ExitSignalsBlocked& operator=(const ExitSignalsBlocked&) = delete;
  const sigset_t& previous() const { return previous_; }  // the mask before

 private:
  sigset_t previous_;
};

// Installs handlers that end the run on SIGINT and SIGTERM with status 128 + signal number, and
// makes writes to a closed pipe fail with EPIPE instead of killing the process.
void install_termination_signal_handlers();

}  // namespace Korvath
