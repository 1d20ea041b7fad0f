// The TPA client (module Tpa).
//
// TPA answers one question per process: every question starts a fresh prover (see
// process.hpp), tells it the texts, ends with an empty line and the end of its input, reads one
// verdict line and waits for the process to end.
#pragma once

#include <optional>
#include <string>

#include "termination/process.hpp"
#include "termination/status.hpp"

namespace Tpa {

// The process answering the current question; none between questions.
extern std::optional<Process::ProverHandle> tpa_process;

Process::ProverHandle start(const std::string& command);

// Stops the process of handle and forgets the recorded one.
void stop(Process::ProverHandle& handle);

// Starts a new process for the next question (announced at level trace when trace is set) and
// records it.  A process still recorded from a failed question is stopped first.
Process::ProverHandle& get_handle(const std::string& command, bool trace = false);

// Ends the question (an empty line, one flush, end of input) and returns the one answer line.
std::string read_answer(Process::ProverHandle& handle);

// "YES" YES, "NO" NO, "MAYBE" and "TIMEOUT" UNKNOWN, after which the process is stopped; any
// other line fails with "Error communicating with TPA: responded with " + line and leaves the
// process recorded.  TPA's answers carry no summary: summary is cleared.
Status::CheckerStatus ask(Process::ProverHandle& handle, std::string& summary);

// Stops the recorded process, if any.
void shutdown();

}  // namespace Tpa
