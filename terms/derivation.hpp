// Equational proofs and their independent check (module Derivation).
//
// A derivation records why an equation s = t holds: a chain of terms from s to t in which every
// step replaces one instance of an earlier fact (in either direction) at one position.  Facts are
// numbered in the order they were derived; axioms are facts without a chain, and a fact may only
// use facts numbered before it, so a list of facts is a proof from the axioms alone.
//
// The checker trusts nothing but the axioms it is given.  For each step u -> v it walks down the
// one path on which u and v differ (below a position where both have the same symbol and exactly
// one argument differs), and at every position of that path tries to match the fact's two sides
// onto the two subterms with one substitution; the fact's variables are bound, the chain's
// variables stay rigid.  Extra variables of the fact's other side are bound by matching them
// against the other term, so an instance that chooses them freely also checks.
#pragma once

#include <string>
#include <vector>

#include "terms/terms.hpp"

namespace Derivation {

struct Step {
  long fact;         // the number of the fact used
  Terms::Term term;  // the term the step reaches
};

struct Fact {
  Terms::Equation equation;
  bool axiom = false;
  std::vector<Step> steps;  // from equation.lhs to equation.rhs (empty for an axiom)
};

// returns: one step with (l, r) or (r, l) turns u into v at some position.
bool is_step(const Terms::Equation& fact, const Terms::Term& u, const Terms::Term& v);

// needs: axioms are the problem's axioms as read.
// returns: the empty text when every fact is an axiom among axioms (up to the names of variables
// and the direction) or is derived correctly from facts before it; otherwise what is wrong.
std::string check_facts(const std::vector<Terms::Equation>& axioms, const std::vector<Fact>& facts);
// needs: facts passed check_facts.
// returns: the empty text when the chain leads from goal.lhs to goal.rhs using facts; otherwise
// what is wrong.
std::string check_goal(const std::vector<Fact>& facts, const Terms::Equation& goal,
                       const std::vector<Step>& steps);

}  // namespace Derivation
