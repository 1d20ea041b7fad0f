// Certificates for an independent checker (--cpf DIR).
//
// For each problem file NAME, korvath writes into DIR the CPF documents it can give (io/cpf.hpp):
//   NAME.cpf     a completed system of standard completion: convergent and equivalent to the
//                axioms;
//   NAME-K.cpf   the K-th conjecture of the file: a conversion from the axioms when its equation
//                follows, or, with a completed system, the disproof through it when it does not.
// One document holds one input, so a problem with several conjectures needs several.
//
// Conversions come from ordered completion, which keeps a derivation of every fact: the proof of
// a conjecture found in ordered mode is used as it is; an equation shown in standard mode (a
// conjecture, or a rule of the completed system, which the certifier wants derived from the
// axioms) is proved again by a quiet ordered run that asks no prover.  The derivation is expanded
// into steps with the axioms alone (terms/conversion.hpp), with the Skolem constants turned back
// into the variables they stand for.  The termination proof of a completed system comes from the
// shipped termination prover, asked once with its --cpf option on the system's rules.
//
// Only what could be written is written: a re-proof that runs out, a termination proof the
// prover does not give, a ground-complete system (whose certificate would need the whole run)
// leave their document out, and a line at the normal verbosity says so.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/debug.hpp"
#include "base/prefs.hpp"
#include "base/szs.hpp"
#include "completion/heap.hpp"
#include "completion/ordered.hpp"
#include "driver/main.hpp"
#include "io/cpf.hpp"
#include "io/trs_output.hpp"
#include "termination/checker.hpp"
#include "termination/fallback.hpp"
#include "terms/conversion.hpp"
#include "terms/substitution.hpp"

namespace Main {
namespace {

using Terms::Term;

void not_written(const std::string& document, const std::string& why) {
  Debug::maybe_debug(Debug::Level::info, "No certificate " + document + ": " + why);
}

// The conversion of a proof with the axioms alone, in the variables of the original equation.
std::optional<std::vector<Conversion::AxiomStep>> axiom_conversion(
    const std::vector<Terms::Equation>& axioms, const std::vector<Derivation::Fact>& facts,
    const Completion::GoalProof& proof) {
  std::optional<std::vector<Conversion::AxiomStep>> steps =
      Conversion::expand(axioms, facts, proof.skolemized.lhs, proof.steps);
  if (steps)
    for (Conversion::AxiomStep& s : *steps)
      s.term = Completion::unskolemized(s.term, proof.skolems);
  return steps;
}

// A proof found by the search is found again fast; one that is not is left without a document
// rather than holding up the run.
constexpr double kReproofSeconds = 10;

// Proves every equation again with a quiet ordered run.  returns: their conversions (nothing for
// one not proved).
std::vector<std::optional<std::vector<Conversion::AxiomStep>>> reprove(
    const std::vector<Terms::Equation>& axioms, const std::vector<Terms::Equation>& equations,
    const Prefs::Settings& settings, RunState& state) {
  std::vector<Conjectures::Conjecture> goals;
  for (const Terms::Equation& e : equations) goals.push_back({true, e, true, false});
  std::vector<std::optional<std::vector<Conversion::AxiomStep>>> out(equations.size());
  // The run stops once every equation is proved, whatever --complete says.
  Prefs::Settings complete_off = settings;
  complete_off.complete = false;
  Checker::Session session(complete_off, state.checker);
  try {
    const Completion::Result found =
        Ordered::run(axioms, goals, session, Ordered::Settings{false, false, kReproofSeconds});
    for (size_t i = 0; i < equations.size(); ++i)
      if (found.proofs[i]) out[i] = axiom_conversion(axioms, found.facts, *found.proofs[i]);
  } catch (const Heap::EmptyHeap&) {
  }
  return out;
}

// The shipped prover for certified termination proofs, or none.
std::optional<std::string> certifying_prover() {
  const std::string program = Fallback::shipped_program_of(Checker::aprove_command);
  if (!program.empty()) return program;
  return Fallback::shipped_prover_command();
}

// returns: the trsTerminationProof element the prover gives for rules, or "".
std::string termination_proof(const std::vector<Terms::Rule>& rules) {
  const std::optional<std::string> prover = certifying_prover();
  if (!prover) return "";
  const char* dir = std::getenv("TMPDIR");
  std::string path =
      std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/korvath-cpf-XXXXXX.trs";
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) return "";
  close(fd);
  write_file(path, TrsOutput::render(rules));
  std::string output;
  if (std::FILE* pipe = popen((*prover + " --cpf " + path + " 2>/dev/null").c_str(), "r")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  unlink(path.c_str());
  if (output.rfind("YES", 0) != 0) return "";
  const std::string open = "<trsTerminationProof>", close_tag = "</trsTerminationProof>";
  const size_t from = output.find(open), to = output.rfind(close_tag);
  if (from == std::string::npos || to == std::string::npos || to < from) return "";
  return output.substr(from, to + close_tag.size() - from);
}

// The completed system with its proof parts, or nothing (said why).
std::optional<Cpf::Completed> completed_system(const Problem& problem,
                                               const Completion::Result& result,
                                               const std::string& document,
                                               const Prefs::Settings& settings, RunState& state) {
  Cpf::Completed completed{result.rules, termination_proof(result.rules), {}};
  if (completed.termination_proof.empty()) {
    not_written(document, "the termination prover gave no certified termination proof");
    return std::nullopt;
  }
  for (auto& conversion : reprove(problem.equations, result.rules, settings, state)) {
    if (!conversion) {
      not_written(document, "a rule was not derived from the axioms again");
      return std::nullopt;
    }
    completed.rule_conversions.push_back(std::move(*conversion));
  }
  return completed;
}

}  // namespace

void write_certificates(const std::string& path, const Problem& problem,
                        const Completion::Result& result, const Prefs::Settings& settings,
                        RunState& state) {
  const std::string base = settings.cpf_directory + "/" + Szs::problem_name(path);
  mkdir(settings.cpf_directory.c_str(), 0777);
  std::optional<Cpf::Completed> completed;
  if (result.complete && result.discipline == Completion::Discipline::standard) {
    completed = completed_system(problem, result, base + ".cpf", settings, state);
    if (completed) write_file(base + ".cpf", Cpf::completion_proof(problem.equations, *completed));
  } else if (result.complete) {
    not_written(base + ".cpf", "ground-complete systems are not certified");
  }
  // The conjectures are kept in the reverse of file order.
  const size_t n = problem.conjectures.size();
  for (size_t i = 0; i < n; ++i) {
    const Conjectures::Conjecture& c = problem.conjectures[i];
    const std::string document = base + "-" + std::to_string(n - i) + ".cpf";
    if (result.goals.size() <= i) break;
    if (result.goals[i] == Completion::GoalStatus::follows) {
      std::optional<std::vector<Conversion::AxiomStep>> steps;
      if (i < result.proofs.size() && result.proofs[i])
        steps = axiom_conversion(problem.equations, result.facts, *result.proofs[i]);
      else
        steps = reprove(problem.equations, {c.equation}, settings, state).front();
      if (steps)
        write_file(document, Cpf::equational_proof(problem.equations, c.equation, *steps));
      else
        not_written(document, "the proof was not found again");
    } else if (result.goals[i] == Completion::GoalStatus::does_not_follow && completed) {
      write_file(document, Cpf::equational_disproof(problem.equations, c.equation, *completed));
    } else if (result.goals[i] == Completion::GoalStatus::does_not_follow) {
      not_written(document, "no certified completed system");
    }
  }
}

}  // namespace Main
