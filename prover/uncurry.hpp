// Uncurrying of applicative systems.
//
// An applicative system has one binary symbol, the application @, and constants only; a term
// f t1 ... tn stands for @(...@(@(f, t1), t2)..., tn). Such systems defeat most orderings,
// because every rule has the same root. Uncurrying gives each constant f its applicative arity
// aa(f), the largest n such that f is applied to n arguments somewhere in the rules, and new
// symbols f_1 ... f_aa(f) of arities 1 ... aa(f) (f_0 is f itself). A term is uncurried by
// turning each spine f t1 ... tn into f_k(t1', ..., tk') @ t(k+1)' ... @ tn' with k = min(n,
// aa(f)); spines whose head is a variable keep their applications.
//
// The uncurried system holds
//   - the uncurried rules of the eta-saturated system: a rule f t1 ... tn -> r with n < aa(f)
//     is also applied to up to aa(f) - n fresh variables, l x -> r x, so that a partial
//     application that meets its argument later is covered;
//   - the uncurrying rules f_i(x1, ..., xi) @ y -> f_(i+1)(x1, ..., xi, y) for i < aa(f), which
//     let terms built by instantiating head variables catch up.
// When no left side holds a spine with a variable head (left head variable free), termination
// of the uncurried system implies termination of the applicative one: every step of the
// original maps to at least one step of the uncurried system on uncurried terms, after the
// uncurrying rules normalise the partial applications created by substitution.
//
// check_uncurrying re-derives the system independently (check/uncurry_check.hpp) and requires every
// rule it expects to be among the claimed rules, so that a proof about the claimed system is a
// proof about the original.
#pragma once

#include <optional>

#include "check/uncurrying.hpp"
#include "core/trs.hpp"

namespace Termination {

// Returns: the uncurried system of trs, or nothing when trs is not applicative, not left head
// variable free, has no application in any rule, or holds terms too deep to transform.
std::optional<Uncurrying> uncurry(const Trs& trs);

}  // namespace Termination
