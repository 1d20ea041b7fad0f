// Prover processes (module Process): starting a shell command on two pipes, writing, reading
// lines, and stopping it, for both prover clients.
//
// A prover is a shell command run as a child process whose standard input and output are pipes
// to korvath; its standard error is korvath's own.  Writes are collected in the handle and sent
// by one flush; reads go through a buffer from which whole lines are taken.  Stopping closes both
// pipes, gives the child a grace time to exit and then kills its whole process group, so that
// korvath never hangs at exit and leaves nothing behind.  The exit path run inside a signal
// handler has its own async-signal-safe shutdown of every live child.
#pragma once

#include <sys/types.h>

#include <string>

namespace Process {

// The pipes to a running prover and its process.  Owns its descriptors and its process: a
// handle is moved, never copied, and stop() releases both.
struct ProverHandle {
  int from_prover = -1;  // reads the child's standard output
  int to_prover = -1;    // writes the child's standard input (buffered in pending)
  pid_t pid = -1;        // the child (the leader of its own process group); -1 once reaped
  std::string client;    // "AProVE" or "TPA", for messages
  std::string command;   // the command line the child runs, for messages
  std::string pending;   // told but not yet written
  std::string received;  // read but not yet returned as lines
  int slot = -1;         // its entry in the table the signal-safe shutdown reads

  ProverHandle() = default;
  ProverHandle(ProverHandle&& other) noexcept;
  ProverHandle& operator=(ProverHandle&& other) noexcept;
  ProverHandle(const ProverHandle&) = delete;
  ProverHandle& operator=(const ProverHandle&) = delete;
  ~ProverHandle();  // stops the process if it still runs
};

// Runs `/bin/sh -c command` as a child with its standard input and output on pipes (our ends are
// close-on-exec, so no other child inherits them).  The child gets default signal dispositions
// and mask, and a process group of its own so that stop() can end whatever the shell started.
// client names the prover in failure messages.  Fails when the pipes or the process cannot be
// created.
ProverHandle start(const std::string& command, const std::string& client);

// Closes from_prover, writes what is pending without blocking (errors ignored), closes
// to_prover, and waits for the child to exit (resuming after signals), killing its process
// group after a grace time.  The exit status is ignored.  Does nothing for parts already
// released.
void stop(ProverHandle& handle);

// Appends text and a line feed to what is pending (echoing text at level trace when trace is
// set).  Nothing is written yet.
void tell(ProverHandle& handle, const std::string& text, bool trace = false);

// Writes everything pending with write(2), resuming after signals and partial writes.  Fails
// with a message naming the command when the prover does not take its input (a broken pipe).
void flush(ProverHandle& handle);

// Closes to_prover (after nothing is pending), so that the prover sees the end of its input.
void close_to_prover(ProverHandle& handle);

// returns: the next line from the prover without its line feed; a last line ended by the end of
// the output counts.  Fails, naming the prover, its command and what (e.g. "the first answer
// line"), when the output ends before any character of the line.
std::string read_line(ProverHandle& handle, const std::string& what);

// For the signal exit path (async-signal-safe: close, waitpid, nanosleep, kill only): closes the
// pipes of every prover process still running, lets each exit within a short grace time, then
// kills its process group and reaps it.
void stop_all_from_signal();

}  // namespace Process
