// The AProVE client (module Aprove).
//
// AProVE keeps one prover process (see process.hpp) for the whole run, restarted only when the
// command changes, and answers any number of questions: a question is the texts told, then a
// line ".", and the answer is three lines of which the first is the verdict.
#pragma once

#include <optional>
#include <string>

#include "termination/process.hpp"
#include "termination/status.hpp"

namespace Aprove {

// The running AProVE prover and the exact command it was started with; none at start.
struct Instance {
  std::string command;
  Process::ProverHandle handle;
};
extern std::optional<Instance> aprove_process;

// Records (command, handle) as aprove_process; returns the recorded handle.
Process::ProverHandle& set_handle(const std::string& command, Process::ProverHandle handle);

// The handle for the next question: starts the prover on first use, reuses it while the command
// is the same (exact text), restarts it when the command changes; trace: the start shown on the
// trace channel.
Process::ProverHandle& get_handle(const std::string& command, bool trace = false);

// Ends the question with ".", writes everything in one flush, reads three lines and returns the
// first; sets summary to the second (a certificate, when the prover gives one).
std::string read_answer(Process::ProverHandle& handle, std::string& summary);

// The verdict: "true" YES, "false" NO, "maybe" and "timed out" UNKNOWN; any other first line
// fails with "Error communicating with AProVE: responded with " + line.
Status::CheckerStatus ask(Process::ProverHandle& handle, std::string& summary);

// Stops the recorded prover, if any, and forgets it.
void shutdown();

}  // namespace Aprove
