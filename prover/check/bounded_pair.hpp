// Reduction pairs with integer coefficients on tuple symbols, bounded by the conditions of the
// pairs before: the checker side and the obligations the search must meet.
//
// Counting loops such as f(x,y) -> if(le(x,y),x,y), if(true,x,y) -> f(s(x),y) terminate because
// y - x falls while le(x,y) holds; no measure over the naturals alone sees that. Here a tuple
// symbol F of arity n is read as [F](x1..xn) = c + a1*x1 + ... + an*xn with integers c and ai,
// every other symbol as a linear interpretation over the naturals (weakly monotone). Pairs must
// not increase; a pair u -> v is removed when [u] > [v] for all values and [u] >= 0 whenever it
// follows a pair of the component in a chain. Then in an infinite chain the values of the
// instances never increase, fall at every use of a removed pair and are at least 0 there, so the
// removed pairs occur only finitely often.
//
// This needs chains whose left sides are instantiated by normal forms. They are all there is
// when the question asks about innermost rewriting, and otherwise when no two rules overlap (no
// left side unifies with a non-variable subterm of a renamed left side, other than itself at the
// root): then a term is terminating iff it is innermost terminating, so an infinite minimal chain
// may be taken innermost (normal_instances_suffice). Processors that remove pairs keep the tail
// of such a chain, and the transformations of single pairs keep its left sides' instances
// (dp/pair_transformations.hpp); the pairs narrowed as they are built may not, so the step is
// refused on those. With sigma normal, t(sigma) reaches the next left side u(sigma') by
// rewriting below the root with the usable rules of t, each argument with the rules usable for
// it: the instances of the variables stay normal, so every redex on the way has its root in t or
// in the right side of a rule applied before. An argument of positive coefficient can
// only fall when those rules do not increase, one of negative coefficient only grow when they do
// not decrease; an argument without defined symbols is a normal form already and stays as it is.
//
// Bounds come from the connection to each pair s -> t that may come before u -> v. Arguments of
// t without defined symbols are normal forms and equal those of u; with theta their unifier, the
// bound to show is [u theta] >= 0. It holds outright when all coefficients and the constant of
// [u theta] are natural. Otherwise a condition may carry it: an argument g(w) of t theta with g
// defined and w free of defined symbols that must rewrite to a ground constructor term c of
// u theta (say le(x,y) to true). With normal arguments, g(w tau) first rewrites at the
// root by some rule g(l) -> r, so the bound follows from one case per rule, with mu the unifier
// of g(w) and g(l): no unifier, or a right side free of defined symbols that does not unify with
// c, makes the case empty; such a right side that unifies with c by nu leaves [u mu nu] >= 0 to
// show outright; a right side g'(w') with w' free of defined symbols leaves the same bound under
// the condition g'(w' mu) ->* c (cases again, a bounded number of times), or, when g' is g and w
// are distinct variables, the induction hypothesis on the shorter reduction: the bound for the
// instance that takes w to w' mu, so [A mu] >= [A rho] with rho that instance suffices. Anything
// else fails the case. The obligations are built once, here, for the search and the checker.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/dependency_pairs.hpp"
#include "check/polynomial.hpp"

namespace Termination {

struct IntegerInterpretation {
  // Constants and coefficients of tuple symbols may be negative; all others are natural.
  LinearInterpretation parameters;
};

// What one pair's bound needs, as a formula over comparisons of terms rooted by tuple symbols.
struct BoundObligation {
  enum class Kind { Holds, Fails, NonNegative, AtLeast, All, Any };
  Kind kind = Kind::Holds;
  TermId first = -1, second = -1;  // [first] >= 0, or [first] >= [second]
  std::vector<BoundObligation> parts;
};

// The rules usable for an argument of a pair's right side that holds defined symbols: they must
// not increase when the tuple symbol's coefficient for it is positive, not decrease when negative.
struct UsableArgument {
  SymbolId tuple = -1;
  int argument = -1;
  std::vector<int> rules;  // rule indices
};

struct BoundedPairObligations {
  std::vector<UsableArgument> usable;
  std::vector<BoundObligation> bounds;  // per pair of the component, in its order
  std::vector<bool> tuple;              // by symbol: a tuple symbol
};

// Changes: problem's bank. Returns: the obligations of a bounded pair on the component, or
// nothing when the step cannot apply (see normal_instances_suffice; a right side with a variable
// its left side lacks).
std::optional<BoundedPairObligations> bounded_pair_obligations(DpProblem& problem,
                                                               const std::vector<int>& component);
// Changes: problem's bank. Returns: the pairs of the component the interpretation removes
// (possibly none), or nothing when a condition fails.
std::optional<std::vector<int>> bounded_pair_removes(DpProblem& problem,
                                                     const std::vector<int>& component,
                                                     const IntegerInterpretation& interpretation);
// Returns: e.g. "[f#](x1,x2) = x2 - x1" for each symbol in shown, separated by separator.
std::string describe_interpretation(const Signature& signature,
                                    const IntegerInterpretation& interpretation,
                                    const std::string& separator,
                                    const std::vector<SymbolId>& shown);

}  // namespace Termination
