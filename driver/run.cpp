// Running a loaded problem: trusted axioms become fixed orientations, the completion engine
// searches, the conjectures it left open are decided with the completed system, and the run of
// the file closes with a line on standard error.  The engine's signal that every conjecture is
// decided skips straight to that line.  With --ordered the ordered engine runs instead and
// decides the conjectures itself.  A completed system is also written to the --output-trs file
// when one is named.
#include <cerrno>
#include <cstdio>

#include "base/debug.hpp"
#include "base/prefs.hpp"
#include "completion/conjectures.hpp"
#include "completion/huet.hpp"
#include "completion/ordered.hpp"
#include "driver/main.hpp"
#include "io/source_file.hpp"
#include "io/trs_output.hpp"
#include "termination/orient.hpp"

namespace Main {
namespace {

// Writes the completed system to the --output-trs file, replacing what was there.
void write_completed_system(const std::vector<Terms::Rule>& rules) {
  const std::string text = TrsOutput::render(rules);
  std::FILE* file = std::fopen(Prefs::output_trs.c_str(), "w");
  if (file == nullptr) throw SourceFile::file_error(Prefs::output_trs, errno);
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  int error = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) throw SourceFile::file_error(Prefs::output_trs, error);
}

// The standard engine, then the conjectures it left open, decided with the completed system.
Outcome run_standard(const Problem& problem) {
  auto [rules, remaining] = Huet::grind(problem.equations, problem.conjectures, Prefs::find_all);
  if (!Prefs::output_trs.empty()) write_completed_system(rules);
  bool all_proved = true;
  if (!remaining.empty()) {
    Debug::maybe_debug(Debug::Level::info, "Deciding remaining conjectures...");
    for (const Conjectures::Conjecture& c : remaining)
      if (!Conjectures::decide_conjecture(rules, c)) all_proved = false;
  }
  return all_proved ? Outcome::AllProved : Outcome::NotAllProved;
}

}  // namespace

Outcome run(const Problem& problem) {
  if (Prefs::trust_input)
    for (const Terms::Equation& axiom : problem.axioms) Orient::add_axiom(axiom);
  // The engine's signal that every conjecture is decided: semi-decision drops only conjectures
  // whose equations follow.
  Outcome outcome = Outcome::AllProved;
  try {
    if (Prefs::ordered) {
      Ordered::run(problem.equations, problem.conjectures);
      outcome = Outcome::Unknown;
    } else {
      outcome = run_standard(problem);
    }
  } catch (const Huet::CONJECTURES_SOLVED&) {
    if (Prefs::ordered) outcome = Outcome::Unknown;
  }
  Debug::maybe_debug(Debug::Level::quiet, "All conjectures solved.");
  return outcome;
}

}  // namespace Main
