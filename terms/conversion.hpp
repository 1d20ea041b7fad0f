// Conversions from the axioms (module Conversion).
//
// A derivation (terms/derivation.hpp) proves an equation by a chain of steps with earlier facts,
// each fact proved the same way; a certifier that knows only the axioms needs every step to use an
// axiom.  A step u -> v with fact f, found at position p as u|p = s(l), v|p = s(r) for the fact's
// sides l = r in one direction, becomes the fact's own conversion instantiated by s and put under
// p, reversed when the step uses the fact from right to left; recursively, down to axiom steps.
// The conversion of each fact is built once.  Proofs can grow exponentially in the nesting of
// facts, so the expansion gives up past a bound on the number of steps.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "terms/derivation.hpp"
#include "terms/terms.hpp"

namespace Conversion {

// One rewrite step with an axiom: at position (argument indices from the root, counted from 0),
// the axiom's instance from left to right (or from right to left), reaching term.
struct AxiomStep {
  std::vector<size_t> position;
  size_t axiom;  // index into the axioms
  bool left_to_right;
  Terms::Term term;
};

// Steps beyond this count make a proof too large to write out.
inline constexpr size_t kMaxSteps = 200000;

// needs: facts passed Derivation::check_facts against axioms, and steps lead from start with
// facts (as Derivation::check_goal accepts).
// returns: the same conversion with axiom steps only, or nothing when it would exceed kMaxSteps.
std::optional<std::vector<AxiomStep>> expand(const std::vector<Terms::Equation>& axioms,
                                             const std::vector<Derivation::Fact>& facts,
                                             const Terms::Term& start,
                                             const std::vector<Derivation::Step>& steps);

}  // namespace Conversion
