// The termination checker front end (module Checker): the prover choice and command, the
// run-wide statistics of questions and answers, and the one door through which the program asks
// whether a rule set terminates.
#pragma once

#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/prefs.hpp"
#include "termination/process.hpp"
#include "termination/status.hpp"
#include "terms/terms.hpp"

namespace Checker {

enum class Kind { AProVE, TPA };

// The prover choice, set by the command line.  Process-wide, apart from the run's
// Prefs::Settings: shutdown, run at the normal exit, reads it to stop the selected prover first.
extern Kind current_checker;  // AProVE at start
extern std::string
    aprove_command;  // "aprove" at start; the command of whichever prover is selected

void use_aprove();           // selects AProVE and resets the command to "aprove"
void use_tpa();              // selects TPA and sets the command to "tpa"
std::string checker_name();  // "AProVE" or "TPA"

// The statistics of a run's questions and answers, kept from program start to its end (the
// driver owns one for the whole command line).  Durations in wall-clock seconds.
struct Statistics {
  long checker_calls = 0;
  double checker_time = 0.0;
  double checker_max_time = 0.0;
  double checker_min_time = std::numeric_limits<double>::max();  // until the first answer
  long checker_yes = 0;
  double checker_yes_time = 0.0;
  double checker_yes_max_time = 0.0;
  long checker_no = 0;
  long checker_unknown = 0;
  long orientations = 0;  // raised by 2 per orientation (Orient)
};

// Canonical rules, looked up by their exact nodes.
using AxiomTable = std::unordered_set<Terms::Rule, Terms::RuleHash>;

// One problem file's termination questions: what they read and change.  The driver makes one per
// file, so nothing of one file's search reaches the next.
struct Session {
  Session(const Prefs::Settings& settings, Statistics& statistics)
      : settings(settings), statistics(statistics) {}
  const Prefs::Settings& settings;
  Statistics& statistics;
  std::string last_summary;   // the latest answer's second line (a certificate, if any)
  AxiomTable trusted_axioms;  // with --trust-input: the input axioms as written (Orient)
};

// Asks the selected prover whether rules (non-empty, in the order written) terminate; vars
// are the variables declared in the question.  Changes: session's statistics and last_summary.
// Registers YES and NO verdicts in the cache.
bool is_terminating(const std::vector<Terms::Rule>& rules, const std::vector<Terms::Variable>& vars,
                    Session& session);

// Stops the selected client's prover, if one runs.  Registered as an exit action at start-up by
// Checker::initialize.
void shutdown();

// What each prover client offers; one entry per Kind, in the order of Kind.
struct CheckerClient {
  const char* name;             // "AProVE" or "TPA"
  const char* default_command;  // "aprove" or "tpa"
  Process::ProverHandle& (*get_handle)(const std::string& command, bool trace);
  Status::CheckerStatus (*ask)(Process::ProverHandle& handle, std::string& summary);
  void (*shutdown)();
};
const CheckerClient& client(Kind kind);

// The operations of the client selected by current_checker at the time of the call (trace: the
// start of a prover shown on the trace channel; summary: set to the answer's second line, or
// cleared when the client's answers have none).
Process::ProverHandle& get_handle(const std::string& command, bool trace);
Status::CheckerStatus ask(Process::ProverHandle& handle, std::string& summary);

// Wall-clock time of day in seconds, with microsecond resolution.
double time_of_day();

// A wait as the checker's trace writes it: "%.12g", plus "." when that is only digits and
// minus signs.
std::string string_of_wait(double seconds);

// Registers the exit actions (normal and signal-safe) that stop the provers.  Called once at
// program start.
void initialize();

}  // namespace Checker
