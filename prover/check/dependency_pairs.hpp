// Dependency pairs, the estimated dependency graph and usable rules.
//
// For each rule l -> r and each subterm u of r whose root g is defined (heads a left side) and
// which is not a proper subterm of l, there is a pair l# -> u#, where # replaces the root by a
// fresh tuple symbol "g#". The system terminates iff there is no infinite chain of pairs.
//
// The graph has an edge from s -> t to u -> v when some instance of t may rewrite to an instance
// of u. It is estimated with TCAP: every variable of t and every subterm that might be a redex
// (its capped form unifies with a left side) becomes a fresh variable; the edge is kept when the
// capped t unifies with u. Capped terms hold only fresh variables, so no renaming is needed.
// The same estimate runs backwards as well: read from the end, the rewrite sequence from t to u
// is one of the reversed rules, so u capped with respect to the right sides (a subterm that
// unifies with a right side might be the result of a step; with a collapsing rule anything
// might) must unify with t too. Either test alone is sound; together they drop more edges.
// Only cycles matter, so the pairs are split into strongly connected components (Tarjan's
// algorithm); components without a cycle are dropped.
//
// Narrowing: let t' be t with each occurrence of a variable that occurs more than once in t
// replaced by a fresh variable of its own (t' is linear, t an instance of it). A pair s -> t
// whose t' unifies with no (renamed) left side of a pair may be replaced by all its narrowings
// mu(s) -> mu(t'[r]q), one for each non-variable position q of t' and rule l -> r (renamed) with
// mu = mgu(t'|q, l). In a chain the instance of t must rewrite at least once before it meets the
// next pair (it cannot equal an instance of a left side). Steps inside the instance of a
// variable that occurs once in t can be moved to the previous link (they rewrite the instance of
// s); the occurrences of a repeated variable may be rewritten apart, and the fresh variables of
// t' (which do not occur in s) stand for each occurrence's own reduct. So the first step at a
// position of t' is one of the narrowings, and the term it gives is a reduct of the instance of
// t, terminating when that one is. Pairs with more than three narrowings are kept as they are;
// each original pair is narrowed at most once.
//
// Usable rules: the rules of every symbol in a right side of the component, closed under the
// symbols of their right sides. With a reduction pair that is C_e-compatible (c(x,y) >= x and
// c(x,y) >= y are orientable, as for every interpretation over the naturals) only these rules
// need to decrease weakly, also for full (not innermost) rewriting. When the reduction pair
// ignores some arguments (an argument filtering: a linear interpretation with coefficient 0 for
// them), the rules reached only through ignored arguments are not needed either (usable rules
// with respect to the filtering, again sound for full rewriting with a C_e-compatible pair).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/term_ops.hpp"
#include "core/trs.hpp"

namespace Termination {

struct DpProblem {
  Trs trs;                                   // the rules; signature extended by tuple symbols
  std::vector<Rule> pairs;                   // the dependency pairs
  std::vector<std::vector<int>> successors;  // estimated graph over pair indices
  bool narrowed = false;                     // some pair was replaced by its narrowings
  bool transformed = false;                  // pairs were added (add_pairs)
  std::optional<bool> normal_instances;      // normal_instances_suffice, once it is known
};

// Needs: p a position of pair's right side. Returns: the narrowings of pair at the non-variable
// positions q of its right side t at or below p: mu(s) -> mu(t[r]q) for each rule l -> r (renamed)
// with mu = mgu(t|q, l), by position and then in the order of the rules.
std::vector<Rule> narrowings_at(Trs& trs, const Rule& pair, const Position& p);
// Needs: no rule with a variable left side. Returns: the pairs and graph of trs (a copy of trs
// extended by tuple symbols); with narrow, each pair is first replaced by its narrowings where
// that is sound (see narrowing above). The construction is deterministic.
DpProblem make_dp_problem(const Trs& trs, bool narrow = false);
// Needs: subset sorted. Returns: the cyclic strongly connected components of the graph
// restricted to subset, each sorted.
std::vector<std::vector<int>> cyclic_components(const DpProblem& problem,
                                                const std::vector<int>& subset);
// Changes: appends pairs to problem.pairs and estimates the graph again over all of them.
// Returns: the indices the new pairs got.
std::vector<int> add_pairs(DpProblem& problem, const std::vector<Rule>& pairs);
// Returns: for each pair q of component (in its order) from whose right side, capped, the left side
// of pair p can be reached, mu(p) for the most general unifier mu of the two (see
// dp/pair_transformations.hpp). Needs: p in component.
std::vector<Rule> instances_by_predecessors(DpProblem& problem, const std::vector<int>& component,
                                            int p);
// Returns: true iff it suffices to look at the chains whose left sides are instantiated by normal
// forms: the question asks about innermost rewriting, or no two rules overlap (no left side
// unifies with a non-variable subterm of a renamed left side, other than itself at the root;
// then a term terminates iff it terminates innermost, so an infinite minimal chain may be taken
// innermost), and the pairs were not narrowed when they were built. Rules that overlap may be
// set apart: split the rules into parts that share no symbol (two rules sharing a symbol are in
// one part); when every rule of each part with an overlap is non-collapsing, non-duplicating and
// calls no defined symbol on its right side (such as a -> b and a -> c), those parts terminate
// (each step removes a defined symbol) and, as a direct sum with a system neither collapsing nor
// duplicating, the rules terminate iff the other parts do (Middeldorp). Those have no overlap,
// so an infinite innermost chain of their pairs exists when the rules do not terminate; its
// instances hold none of the set-apart symbols and are normal for all rules, and the set-apart
// parts have no pairs. Instantiating, rewriting or narrowing one pair (dp/pair_transformations.hpp)
// keeps the left sides' instances of such a chain.
bool normal_instances_suffice(DpProblem& problem);
// Returns: the indices of the rules usable for the given pairs.
std::vector<int> usable_rules(const DpProblem& problem, const std::vector<int>& pairs);
// Returns: the rules usable for the given pairs with respect to an argument filtering: only the
// arguments i of f with regarded(f, i) are searched for further symbols.
std::vector<int> usable_rules(const DpProblem& problem, const std::vector<int>& pairs,
                              const std::function<bool(SymbolId, int)>& regarded);

}  // namespace Termination
