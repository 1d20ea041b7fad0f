// The AProVE client: one prover process for the whole run, any number of questions.
//
// The process is started on first use and kept while the command stays the same; a different
// command text (even only in spacing) restarts it.  A question is written in one flush and ended
// by a line "."; the answer is three lines, of which the first is the verdict.
#include "termination/aprove.hpp"

#include "base/debug.hpp"
#include "base/failure.hpp"

namespace Aprove {

std::optional<Instance> aprove_process;

Process::ProverHandle& set_handle(const std::string& command, Process::ProverHandle handle) {
  aprove_process.emplace(Instance{command, std::move(handle)});
  return aprove_process->handle;
}

Process::ProverHandle& get_handle(const std::string& command, bool trace) {
  if (aprove_process && aprove_process->command == command) return aprove_process->handle;
  const bool restart = aprove_process.has_value();
  if (trace)
    Debug::debug_l(Debug::Level::trace, [&] {
      return (restart ? "Restarting AProVE (" : "Starting AProVE (") + command + ") ...";
    });
  if (restart) {
    Process::stop(aprove_process->handle);
    aprove_process.reset();
  }
  return set_handle(command, Process::start(command, "AProVE"));
}

std::string read_answer(Process::ProverHandle& h, std::string& summary) {
  h.pending += ".\n";
  Process::flush(h);
  std::string verdict = Process::read_line(h, "the first answer line");
  summary = Process::read_line(h, "the second answer line");
  Process::read_line(h, "the third answer line");
  return verdict;
}

Status::CheckerStatus ask(Process::ProverHandle& h, std::string& summary) {
  const std::string line = read_answer(h, summary);
  if (line == "true") return Status::CheckerStatus::YES;
  if (line == "false") return Status::CheckerStatus::NO;
  if (line == "maybe" || line == "timed out") return Status::CheckerStatus::UNKNOWN;
  throw Korvath::Failure("Error communicating with AProVE: responded with " + line);
}

void shutdown() {
  if (!aprove_process) return;
  Process::stop(aprove_process->handle);
  aprove_process.reset();
}

}  // namespace Aprove
