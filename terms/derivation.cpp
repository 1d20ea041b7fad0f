// The independent check of equational proofs (see derivation.hpp).
#include "terms/derivation.hpp"

#include "terms/substitution.hpp"

namespace Derivation {
namespace {

// One substitution serves both sides, so a variable shared by l and r must match the same subterm
// in u and v: l = f(x), r = x fails against u = f(a), v = b.
bool matches_pair(const Terms::Term& l, const Terms::Term& r, const Terms::Term& u,
                  const Terms::Term& v) {
  Terms::Substitution sigma;
  return Terms::match_into(l, u, sigma) && Terms::match_into(r, v, sigma);
}

// Each must generalize the other, so the two are equal up to a renaming of variables.
bool is_variant(const Terms::Equation& a, const Terms::Equation& b) {
  return Terms::rule_generalization(a, b) && Terms::rule_generalization(b, a);
}

bool is_axiom(const std::vector<Terms::Equation>& axioms, const Terms::Equation& e) {
  // An axiom may be stated in either orientation.
  const Terms::Equation flipped{e.rhs, e.lhs};
  for (const Terms::Equation& a : axioms)
    if (is_variant(a, e) || is_variant(a, flipped)) return true;
  return false;
}

// returns: the empty text when steps lead from start to goal with facts numbered below limit.
std::string check_chain(const std::vector<Fact>& facts, long limit, const Terms::Term& start,
                        const Terms::Term& goal, const std::vector<Step>& steps) {
  Terms::Term current = start;
  for (size_t k = 0; k < steps.size(); ++k) {
    const Step& step = steps[k];
    // Fact i may use only facts numbered below i, which rules out cycles; the goal may use every
    // fact.
    if (step.fact < 0 || step.fact >= limit)
      return "step " + std::to_string(k) + " uses fact " + std::to_string(step.fact);
    if (!is_step(facts[step.fact].equation, current, step.term))
      return "step " + std::to_string(k) + " is no instance of fact " + std::to_string(step.fact);
    current = step.term;
  }
  // With no steps, start itself must be the goal.
  return current == goal ? "" : "the chain ends elsewhere";
}

}  // namespace

// Tries the fact in both directions at the whole pair, then descends along the only differing
// argument. For u = g(a, f(b)), v = g(a, f(c)) and fact b = c: the root fails, only argument 1
// differs, and b, c matches after descending through f(b), f(c).
bool is_step(const Terms::Equation& fact, const Terms::Term& u, const Terms::Term& v) {
  Terms::Term a = u, b = v;
  for (;;) {
    if (matches_pair(fact.lhs, fact.rhs, a, b) || matches_pair(fact.rhs, fact.lhs, a, b))
      return true;
    if (a.is_var() || b.is_var() || !(a.name() == b.name()) || a.arity() != b.arity()) return false;
    long differing = -1;
    for (size_t i = 0; i < a.arity(); ++i)
      if (!(a.arg(i) == b.arg(i))) {
        if (differing >= 0) return false;
        differing = static_cast<long>(i);
      }
    // Equal terms with no match at this level are not a step.
    if (differing < 0) return false;
    // Copies first, so a is not assigned from a subterm of itself.
    const Terms::Term next_a = a.arg(differing), next_b = b.arg(differing);
    a = next_a;
    b = next_b;
  }
}

std::string check_facts(const std::vector<Terms::Equation>& axioms,
                        const std::vector<Fact>& facts) {
  for (size_t i = 0; i < facts.size(); ++i) {
    const Fact& f = facts[i];
    std::string problem =
        f.axiom ? (is_axiom(axioms, f.equation) ? "" : "not an axiom")
                : check_chain(facts, static_cast<long>(i), f.equation.lhs, f.equation.rhs, f.steps);
    // Only the first failing fact is reported, with its index.
    if (!problem.empty()) return "fact " + std::to_string(i) + ": " + problem;
  }
  return "";
}

std::string check_goal(const std::vector<Fact>& facts, const Terms::Equation& goal,
                       const std::vector<Step>& steps) {
  return check_chain(facts, static_cast<long>(facts.size()), goal.lhs, goal.rhs, steps);
}

}  // namespace Derivation
