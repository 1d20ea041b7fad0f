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

// Forgets the axioms recorded: each problem file fixes the orientations of its own axioms only.
void clear_axioms();
// Records an input axiom as a fixed orientation; fails with "Axiom already oriented" when the
// exchanged canonical pair is already recorded.
void add_axiom(const Terms::Equation& e);
Orientation axiom_filter(const Terms::Equation& e, Orientation candidate);

// Tests the directions of e against the constraint rules (pre-tests, cache, then prover).
// Changes: the session's statistics.
OrientationResult orient_all(const Terms::Equation& e, const std::vector<Terms::Rule>& rules,
                             Checker::Session& session);

}  // namespace Orient
