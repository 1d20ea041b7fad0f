// Redundant pairs and equations of ordered completion (module Ordered).
//
// A pair s = t is subsumed by an equation l = r of the system when s = C[σl] and t = C[σr] (or
// σr and σl) for a context C and a substitution σ.  Such a pair is ground-joinable: for every
// ground instance θ, θσl and θσr are either equal or ordered one way by the total ground order,
// and then one is an instance of l -> r or r -> l that decreases, a step of the ground rewrite
// relation of ordered.hpp's completeness argument; in the context θC it joins θs and θt.  This
// holds for an equation whose sides have different variables too: the relation has every ground
// instance that decreases, the rewriter only computes its normal forms through the least-constant
// instance.  A rule needs no such test, since a pair is normalized before it is tested.
//
// Dropping a pair that is subsumed, joinable or ground-joinable keeps the argument of ordered.hpp:
// it only asks that every extended critical pair be ground-joinable in the end, and the check
// that ends a run recomputes every critical pair of the final system from scratch and tests it
// again (the same tests as here, so that a pair dropped during the run is not found failing
// forever).  A dropped pair becomes no fact, so no recorded proof ever goes through it; the facts
// themselves are never forgotten, only the system's entries change.
//
// An entry of the system that a newer equation subsumes leaves the system (backward subsumption):
// it stays ground-joinable through the newer one, and its pairs still queued are dropped as
// orphans.
#pragma once

#include <vector>

#include "completion/ordered.hpp"
#include "terms/terms.hpp"

namespace Ordered {

// returns: s = t is subsumed by one of the equations, in a context or at the root.
bool subsumed(const std::vector<Entry>& equations, const Terms::Term& s, const Terms::Term& t);

// returns: s = t is subsumed by the equation l = r (either direction, in a context or at the
// root).
bool subsumed_by(const Terms::Equation& e, const Terms::Term& s, const Terms::Term& t);

}  // namespace Ordered
