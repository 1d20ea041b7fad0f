// The TPA client: one prover process per question.
#include "termination/tpa.hpp"

#include "base/debug.hpp"
#include "base/failure.hpp"

namespace Tpa {

// Engaged from get_handle until stop or shutdown; a throw in ask skips the stop, so the process
// stays recorded until the next get_handle or shutdown stops it.
std::optional<Process::ProverHandle> tpa_process;

Process::ProverHandle start(const std::string& command) {
  return Process::start(command, "TPA");
}

void stop(Process::ProverHandle& handle) {
  Process::stop(handle);
  // When handle is the recorded process itself, this reset destroys the object handle refers to,
  // so callers must not touch handle afterwards.
  tpa_process.reset();
}

Process::ProverHandle& get_handle(const std::string& command, bool trace) {
  if (trace)
    Debug::debug_l(Debug::Level::trace, [&] { return "Starting TPA (" + command + ") ..."; });
  // Only a failed question leaves a process recorded; it must not outlive its handle.
  if (tpa_process) Tpa::stop(*tpa_process);
  tpa_process.emplace(start(command));
  return *tpa_process;
}

std::string read_answer(Process::ProverHandle& handle) {
  // The empty line that ends the question is appended directly rather than through tell, so it is
  // never traced.
  handle.pending += '\n';
  Process::flush(handle);
  // The prover sees the end of its input before the answer line is read.
  Process::close_to_prover(handle);
  return Process::read_line(handle, "the answer line");
}

Status::CheckerStatus ask(Process::ProverHandle& handle, std::string& summary) {
  summary.clear();
  const std::string line = Tpa::read_answer(handle);
  Status::CheckerStatus status;
  if (line == "YES")
    status = Status::CheckerStatus::YES;
  else if (line == "NO")
    status = Status::CheckerStatus::NO;
  else if (line == "MAYBE" || line == "TIMEOUT")
    status = Status::CheckerStatus::UNKNOWN;
  else
    throw Korvath::Failure("Error communicating with TPA: responded with " + line);
  // The status is decided before this stop, since handle may no longer exist after it.
  Tpa::stop(handle);
  return status;
}

void shutdown() {
  if (tpa_process) Tpa::stop(*tpa_process);
}

}  // namespace Tpa
