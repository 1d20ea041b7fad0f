// What a completion run found (module Completion): one value for both disciplines, from which the
// driver writes the SZS line and the --output-trs file.
//
// A conjecture is a unit clause as korvath reads it: s != t claims that s = t does not follow
// (it is refuted when s = t follows), s = t claims an equation.  Its status says what the run
// showed about the equation s = t: that it follows, that it does not follow, or nothing.  "Does not
// follow" needs a complete system (convergent, or ground-complete in ordered mode), and for a
// clause s != t with variables more: the clause asks whether some instance of s = t follows, which
// different normal forms of the Skolemized sides do not answer.
//
// The SZS status never claims more than was shown:
// - clauses as written (negated_conjecture, the input_clause conjecture): Unsatisfiable as soon as
//   one clause s != t is refuted; Satisfiable when there is no clause s != t (equations always
//   have a model, the one-element one) or, in a complete system, every clause s != t is shown not
//   refuted and every clause s = t follows; GaveUp otherwise;
// - goals (the role conjecture, each the denial of its clause): Theorem when every goal follows,
//   CounterSatisfiable when the system is complete and some goal does not (a goal s != t never
//   follows from equations: the one-element model refutes it); GaveUp otherwise.
// A problem that mixes the two is judged as a set of clauses.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "completion/conjectures.hpp"
#include "terms/derivation.hpp"
#include "terms/terms.hpp"

namespace Completion {

enum class Discipline { standard, ordered };

enum class GoalStatus { follows, does_not_follow, open };

// The proof of a conjecture's equation found by ordered completion: a chain with the facts of the
// run, from the Skolemized left side to the Skolemized right side, and the Skolem constants with
// the variables they stand for.
struct GoalProof {
  Terms::Equation skolemized;
  std::vector<Derivation::Step> steps;
  std::vector<std::pair<Terms::Name, Terms::Variable>> skolems;
};

struct Result {
  Discipline discipline = Discipline::standard;
  // The system is convergent (standard) or ground-complete (ordered).
  bool complete = false;
  std::vector<Terms::Rule> rules;
  std::vector<Terms::Equation> equations;  // the equations kept unoriented (ordered)
  std::vector<GoalStatus> goals;           // one per conjecture, in the problem's order
  // Ordered completion: the facts of the run, each derived from earlier ones, and for each
  // conjecture the proof of its equation when it follows.
  std::vector<Derivation::Fact> facts;
  std::vector<std::optional<GoalProof>> proofs;
};

// returns: t with each Skolem constant of skolems turned back into the variable it stands for.
Terms::Term unskolemized(const Terms::Term& t,
                         const std::vector<std::pair<Terms::Name, Terms::Variable>>& skolems);

// returns: the status of conjecture whose sides have the normal forms ns and nt in a complete
// system: follows when they are equal; does not follow when they differ and the conjecture is a
// goal or has no variables; open otherwise (an instance might still follow).
GoalStatus decided_in_complete_system(const Conjectures::Conjecture& conjecture, bool equal);

// needs: goals has one status per conjecture.
// returns: the SZS status word for the problem (see above).
std::string szs_status(const std::vector<Conjectures::Conjecture>& conjectures,
                       const std::vector<GoalStatus>& goals, bool complete);

}  // namespace Completion
