// Conversions from the axioms (module Conversion).
//
// A derivation (terms/derivation.hpp) proves an equation by a chain of steps with earlier facts,
// each fact proved the same way; a certifier that knows only the axioms needs every step to use an
// axiom.  A step u -> v with fact f, found at position p as u|p = s(l), v|p = s(r) for the fact's
// sides l = r in one direction, becomes the fact's own conversion instantiated by s and put under
// p, reversed when the step uses the fact from right to left; recursively, down to axiom steps.
// The conversion of each fact is built once.  Proofs can grow exponentially in the nesting of
// facts, so the expansion gives up past a bound on the number of steps.
//
// A certifier that accepts lemmas needs no expansion: every derived fact a proof uses is stated
// once, as a lemma with its own chain, after the lemmas that chain uses; a step with a fact is
// then one step with its lemma (or with the axiom an axiom fact is a variant of).  The proof has
// as many steps as the derivation.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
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

// One step of a conversion with lemmas: at position, an instance of equation (an axiom or a
// lemma stated before) from left to right or from right to left, reaching term.
struct Step {
  std::vector<size_t> position;
  Terms::Equation equation;
  bool left_to_right;
  Terms::Term term;
};

// An equation with its conversion from its left side to its right side.
struct Lemma {
  Terms::Equation equation;
  std::vector<Step> steps;
};

// The derived facts of a run stated as lemmas, each once, in an order in which every lemma uses
// only the axioms and the lemmas before it.
//
// Fresh constants (the Skolem constants of conjectures) may turn up in facts, where a rewrite step
// set a variable to the least constant.  A lemma states them as fresh variables of its own: the
// lemma is then more general and its chain, renamed alike, still a conversion, since no axiom
// mentions them.  A chain whose terms turn such a constant into a variable (a conjecture's proof
// in its own variables) thus still uses instances of the lemmas.
class Lemmas {
 public:
  // needs: facts passed Derivation::check_facts; axioms and facts outlive the object.
  Lemmas(const std::vector<Terms::Equation>& axioms, const std::vector<Derivation::Fact>& facts,
         std::vector<Terms::Name> fresh_constants);

  // needs: steps lead from start with facts; rename keeps every step with an axiom a step (it
  // replaces fresh constants only).
  // changes: the lemmas, extended by the ones the chain needs.
  // returns: the chain's steps, every term passed through rename, or nothing when it needs a fact
  // that is neither derived nor a variant of an axiom (a hypothesis of the run).
  std::optional<std::vector<Step>> chain(
      const Terms::Term& start, const std::vector<Derivation::Step>& steps,
      const std::function<Terms::Term(const Terms::Term&)>& rename);

  const std::vector<Lemma>& lemmas() const { return lemmas_; }

 private:
  // needs: every fact the fact's chain uses is stated.
  // changes: the lemmas, extended by the fact's own when it is derived.
  // returns: the equation a step with the fact uses (its lemma, or the axiom it is a variant of)
  // and whether that equation runs in the fact's direction; nothing as for chain.
  std::optional<std::pair<Terms::Equation, bool>> state(long fact);

  const std::vector<Terms::Equation>& axioms_;
  const std::vector<Derivation::Fact>& facts_;
  std::vector<Terms::Name> fresh_constants_;
  std::unordered_map<long, std::optional<std::pair<Terms::Equation, bool>>> stated_;
  std::vector<Lemma> lemmas_;
};

}  // namespace Conversion
