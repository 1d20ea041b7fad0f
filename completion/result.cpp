// SZS statuses from what a run showed (see result.hpp).
#include "completion/result.hpp"

namespace Completion {
namespace {

bool has_variables(const Terms::Equation& e) {
  return !e.lhs.ground() || !e.rhs.ground();
}

// Goals are read in order and the first positive one ends the loop; otherwise, for example, goals
// {follows, open} with complete false give GaveUp, and no conjectures at all give Theorem.
std::string status_of_goals(const std::vector<Conjectures::Conjecture>& conjectures,
                            const std::vector<GoalStatus>& goals, bool complete) {
  bool all_follow = true;
  for (size_t i = 0; i < conjectures.size(); ++i) {
    // A goal s != t is the clause s = t: never a consequence of equations.
    if (conjectures[i].positive) return "CounterSatisfiable";
    if (goals[i] != GoalStatus::follows) all_follow = false;
    // A goal that does not follow counts only when the system is complete.
    if (complete && goals[i] == GoalStatus::does_not_follow) return "CounterSatisfiable";
  }
  return all_follow ? "Theorem" : "GaveUp";
}

std::string status_of_clauses(const std::vector<Conjectures::Conjecture>& conjectures,
                              const std::vector<GoalStatus>& goals, bool complete) {
  // Equations alone always have a model: the one-element one.
  bool any_refuting = false;
  for (const Conjectures::Conjecture& c : conjectures) any_refuting |= !c.positive;
  if (!any_refuting) return "Satisfiable";
  // A model is shown only if the system is complete and each conjecture has its harmless status.
  bool model_shown = complete;
  for (size_t i = 0; i < conjectures.size(); ++i) {
    const bool refutes = !conjectures[i].positive;
    // One refuted clause s != t decides the problem, even after an earlier clause has spoiled
    // model_shown.
    if (refutes && goals[i] == GoalStatus::follows) return "Unsatisfiable";
    const GoalStatus harmless = refutes ? GoalStatus::does_not_follow : GoalStatus::follows;
    if (goals[i] != harmless) model_shown = false;
  }
  return model_shown ? "Satisfiable" : "GaveUp";
}

}  // namespace

// Only constants (arity 0) are compared with the Skolem names, and the first matching name wins;
// other terms are rebuilt with their arguments converted recursively.
Terms::Term unskolemized(const Terms::Term& t,
                         const std::vector<std::pair<Terms::Name, Terms::Variable>>& skolems) {
  if (t.is_var()) return t;
  if (t.arity() == 0)
    for (const auto& [name, v] : skolems)
      if (t.name() == name) return Terms::var(v);
  std::vector<Terms::Term> args;
  for (const Terms::Term& a : t.args()) args.push_back(unskolemized(a, skolems));
  return Terms::app(t.name(), std::move(args));
}

GoalStatus decided_in_complete_system(const Conjectures::Conjecture& conjecture, bool equal) {
  if (equal) return GoalStatus::follows;
  // Different normal forms settle the question for goals, positive conjectures and ground
  // equations; a clause s != t with variables stays open.
  if (conjecture.goal || conjecture.positive || !has_variables(conjecture.equation))
    return GoalStatus::does_not_follow;
  return GoalStatus::open;
}

std::string szs_status(const std::vector<Conjectures::Conjecture>& conjectures,
                       const std::vector<GoalStatus>& goals, bool complete) {
  bool any_goal = false, any_clause = false;
  for (const Conjectures::Conjecture& c : conjectures) (c.goal ? any_goal : any_clause) = true;
  // Only a problem made of goals alone is judged as goals; an empty list falls through to the
  // clauses and gives Satisfiable.
  if (any_goal && !any_clause) return status_of_goals(conjectures, goals, complete);
  return status_of_clauses(conjectures, goals, complete);
}

}  // namespace Completion
