// The command line and the solving of one problem file (module Main).
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "completion/conjectures.hpp"
#include "completion/result.hpp"
#include "io/tptp.hpp"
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

// Solves one problem file: load, then run (with --auto, both disciplines at once).
void go(const std::string& path);

// Solves one problem file with both disciplines at once, each in a process of its own, and passes
// on the output of the first that gives a result (see auto.cpp).  Ends the program with the
// status of a run that gave none, as a run of the standard discipline alone would.
void go_auto(const std::string& path);

// For a catch-all handler: the description of the failure being handled, as the fatal-error line
// shows it.
std::string failure_description();

// Reads, classifies, converts and lists (at level debug) one problem file.
Problem load(const std::string& path);

// Trusted axioms, the engine run, the remaining conjectures and the closing line; with
// --output-trs, the completed system written to that file.  Returns what the run found.
Completion::Result run(const Problem& problem);

// Writes text to the file at path, replacing what was there; fails naming the file.
void write_file(const std::string& path, const std::string& text);

// Writes into the --cpf directory the certificates of the problem read from path (see
// certify.cpp).
void write_certificates(const std::string& path, const Problem& problem,
                        const Completion::Result& result);

// Classification by status; each list in the reverse of file order.
std::tuple<std::vector<Tptp::Clause>, std::vector<Tptp::Clause>, std::vector<Tptp::Clause>>
separate(const std::vector<Tptp::Clause>& clauses);
// (positive, equation) of a single-formula clause; fails with "Positive unit clauses only".
std::pair<bool, Terms::Equation> equation_of_clause(bool negative_allowed,
                                                    const Tptp::Clause& clause);

}  // namespace Main
