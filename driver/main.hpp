// The command line and the solving of one problem file (module Main).
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/prefs.hpp"
#include "completion/conjectures.hpp"
#include "completion/huet.hpp"
#include "completion/result.hpp"
#include "io/tptp.hpp"
#include "termination/checker.hpp"
#include "terms/terms.hpp"

namespace Main {

std::string korvath_version();  // "1.1.0"

// Processes the command line from left to right and ends the process (status 0, or 2 after a
// command-line error).
[[noreturn]] void main(int argc, char** argv);

// A loaded problem file.
struct Problem {
  std::vector<Terms::Equation> equations;            // axioms then hypotheses, each reversed
  std::vector<Terms::Equation> axioms;               // axioms alone, reversed
  std::vector<Conjectures::Conjecture> conjectures;  // reversed
};

// What the problem files of one command line share: the statistics kept from its start to its
// end (the reports show them as totals so far).
struct RunState {
  Checker::Statistics checker;
  Huet::Statistics search;
};

// Solves one problem file under settings: load, then run (with --auto, both disciplines at once).
// Changes: state.
void go(const std::string& path, const Prefs::Settings& settings, RunState& state);

// Solves one problem file with both disciplines at once, each in a process of its own, and passes
// on the output of the first that gives a result (see auto.cpp).  Ends the program with the
// status of a run that gave none, as a run of the standard discipline alone would.
void go_auto(const std::string& path, const Prefs::Settings& settings, RunState& state);

// For a catch-all handler: the description of the failure being handled, as the fatal-error line
// shows it.
std::string failure_description();

// Reads, classifies, converts and lists (at level debug) one problem file.
Problem load(const std::string& path);

// Trusted axioms, the engine run, the remaining conjectures and the closing line; with
// --output-trs, the completed system written to that file.  Changes: state.  Returns what the
// run found.
Completion::Result run(const Problem& problem, const Prefs::Settings& settings, RunState& state);

// Writes text to the file at path, replacing what was there; fails naming the file.
void write_file(const std::string& path, const std::string& text);

// Writes into the --cpf directory the certificates of the problem read from path (see
// certify.cpp).  Changes: state (the proofs found again ask the prover).
void write_certificates(const std::string& path, const Problem& problem,
                        const Completion::Result& result, const Prefs::Settings& settings,
                        RunState& state);

// Classification by status; each list in the reverse of file order.
std::tuple<std::vector<Tptp::Clause>, std::vector<Tptp::Clause>, std::vector<Tptp::Clause>>
separate(const std::vector<Tptp::Clause>& clauses);
// (positive, equation) of a single-formula clause; fails with "Positive unit clauses only".
std::pair<bool, Terms::Equation> equation_of_clause(bool negative_allowed,
                                                    const Tptp::Clause& clause);

}  // namespace Main
