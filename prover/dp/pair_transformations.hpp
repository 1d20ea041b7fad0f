// Instantiation and rewriting of dependency pairs: a component that no processor shrinks may
// become one that some processor does when one of its pairs is replaced by more precise ones.
//
// Both transformations are sound for full (not only innermost) rewriting: an infinite minimal
// chain of the component gives one of the transformed component.
//
// Instantiation. Let s -> t be a pair of the component. In a chain, the pair before it, v -> w,
// has an instance of w that rewrites to the instance of s. Every term an instance of w rewrites
// to is an instance of cap(w), where cap replaces every variable and every subterm that might be
// a redex by a fresh variable (the graph estimate's cap). So the instance of s is a common
// instance of s and cap(w), and with mu their most general unifier (the variables of cap(w) are
// fresh) it is an instance of mu(s), the instance of t the same instance of mu(t). The pair may
// be replaced by the pairs mu(s) -> mu(t), one for each pair of the component whose capped right
// side unifies with s; a pair of the chain that has no pair before it can be dropped from the
// chain's front.
//
// Rewriting. Let t|p = delta(l) at a position p below the root of t for a rule l -> r such that
// (1) l is left-linear, (2) l overlaps no rule (no left side unifies with a non-variable subterm
// of l, except l itself at its root, and l unifies with no proper non-variable subterm of a left
// side) and (3) the root f of l occurs in no left side of a pair of the component. Then s -> t
// may be replaced by s -> t[delta(r)]p; the other rules may overlap one another. Let Phi(u) be
// the term that the contraction of all l-redexes of u gives (a complete development: by (1) and
// (2) the l-redexes of a term are nested only inside each other's variable positions, so the
// result does not depend on the order). Every l-redex is contracted by l -> r only (another rule
// applying there would overlap l), and a step by another rule never destroys an l-redex or has
// its own redex destroyed by contracting one (that would be an overlap); equal subterms have
// equal developments, so a non-left-linear rule still applies afterwards. Hence, by the usual
// argument on residuals, u -> u' implies Phi(u) ->* Phi(u'): contract the residuals of the
// l-redexes of u, which gives Phi(u) after a step of u -> u' done at its residuals, then those
// the step created. Now take a minimal chain with substitutions sigma_i and let Phi(sigma) map
// x to Phi(sigma(x)). By (3) no l-redex of sigma_i(s_i) lies at a position of s_i, so
// Phi(sigma_i(s_i)) = Phi(sigma_i)(s_i). Phi(sigma_i)(t_i) arises from sigma_i(t_i) by contracting
// some of its l-redexes (those inside the variables' instances), and contracting the rest gives
// Phi(sigma_i(t_i)); the same holds for Phi(sigma)(t[delta(r)]p), for the l-redex at p is one of
// them. So Phi(sigma_i)(t_i) ->* Phi(sigma_i(t_i)) ->* Phi(sigma_i+1(s_i+1)) =
// Phi(sigma_i+1)(s_i+1), the pair s -> t read as s -> t[delta(r)]p: a chain of the transformed
// component, minimal because its terms are reducts of the old chain's.
//
// Narrowing a call. Where it suffices to look at chains whose left sides are instantiated by
// normal forms (normal_instances_suffice), let t = F(t1..tn) with an argument ti that unifies
// with the i-th argument of no renamed left side of the component that may follow the pair in the
// estimated graph (a condition such as le(x,y) where every pair that may follow holds true or
// false). The instance sigma(ti) must rewrite to the i-th argument of the next left side's
// instance and cannot be that already, so it rewrites. sigma is normal on the variables of s,
// which include those of t, so the first step is at a non-variable position q of ti, by a rule
// l -> r with sigma(ti|q) = rho(l). The arguments of F rewrite apart from one another, so that
// step may come first: sigma and rho together are an instance delta of mu = mgu(ti|q, l) (the
// rule renamed), and the instance of the pair's right side rewrites in one step to
// delta(mu(t[r]iq)), which rewrites on to the next left side as before. So s -> t may be
// replaced by the pairs mu(s) -> mu(t[r]iq), one for each such q and rule; their left sides'
// instances are those of the chain. The search narrows only pairs that did not come from
// narrowing, since a recursive condition (check of s(s(s(x))) calls check of s(x)) could be
// narrowed without end.
//
// A narrowing that decides a call in one step (every rule that may apply leaves no defined symbol
// there, as isempty(xs) becomes true or false) is tried on a component before any processor: what
// it decides is what the processors cannot see. The other transformations come when the
// processors fail: narrowing of any call (a condition such as le(x,y) that calls itself is
// better left whole for the bounded pairs, which read it), rewriting, then instantiation, pair by
// pair; each proof transforms at most a few pairs, since instantiation may go on forever (a
// counter growing by one each round).
#pragma once

#include <optional>
#include <vector>

#include "check/dependency_pairs.hpp"
#include "check/dp_proof.hpp"
#include "core/deadline.hpp"

namespace Termination {

struct PairTransformation {
  DpStep step;               // an InstantiatedPair, a RewrittenPair or a NarrowedCall
  std::vector<Rule> result;  // the pairs that replace the step's pair
};

// Changes: problem's bank. Returns: the narrowing of a call in a pair of the component, not one of
// from_narrowing, into at most four pairs, which leave no defined symbol in its place when
// deciding is set, or nothing. Throws: TimeUp.
std::optional<PairTransformation> find_narrowed_call(DpProblem& problem,
                                                     const std::vector<int>& component,
                                                     const Deadline& deadline,
                                                     const std::vector<int>& from_narrowing,
                                                     bool deciding);
// Changes: problem's bank. Returns: a transformation of a pair of the component that makes it
// more precise (rewriting, or an instantiation that is not just a renaming of the pair into at
// most three pairs), or nothing. Throws: TimeUp.
std::optional<PairTransformation> find_pair_transformation(DpProblem& problem,
                                                           const std::vector<int>& component,
                                                           const Deadline& deadline);

}  // namespace Termination
