// Orientation of equations (module Orient): which directions of an equation keep the branch's
// rules terminating.
#pragma once

#include <vector>

#include "termination/checker.hpp"
#include "terms/terms.hpp"

namespace Orient {

enum class Orientation { LR, RL, BOTH, NEITHER };

struct OrientationResult {
  Orientation orientation;
  double lr_seconds;  // the largest finite double when l -> r was not tested
  double rl_seconds;
};

// Records an input axiom in table (a problem file's Session::trusted_axioms) as a fixed
// orientation; fails with "Axiom already oriented" when the exchanged canonical pair is already
// recorded.
void add_axiom(Checker::AxiomTable& table, const Terms::Equation& e);
// The candidate directions of e that do not turn an axiom of table around.
Orientation axiom_filter(const Checker::AxiomTable& table, const Terms::Equation& e,
                         Orientation candidate);

// Tests the directions of e against the constraint rules (pre-tests, cache, then prover).
// Changes: the session's statistics.
OrientationResult orient_all(const Terms::Equation& e, const std::vector<Terms::Rule>& rules,
                             Checker::Session& session);

}  // namespace Orient
