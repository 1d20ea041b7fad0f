// Dependency-pair proofs and their independent check.
//
// A proof is a list of steps, each naming a cyclic component of pairs (by pair index) and a
// processor with its parameters: a projection for the subterm criterion (one argument index per
// tuple symbol), the size-change principle, or a reduction pair over the extended signature: a
// linear interpretation, one with negative constants clamped at zero, an LPO with argument
// filtering, or a matrix interpretation.
//
// check_dp_proof rebuilds the pairs and the graph from the rules, then works through the
// components like the search did: for each cyclic component it looks up the step for exactly
// that set of pairs, recomputes which pairs the step's parameters make strictly decreasing
// (requiring all others to decrease weakly, the usable rules too for reduction pairs, and at
// least one strict pair), and goes on with the components of what is left. The proof holds when
// every component met is settled.
//
// Subterm criterion: with a projection pi, if pi(s) is a superterm of pi(t) for every pair of a
// component, the pairs with a proper superterm can be removed (no rule constraints needed).
//
// Transformations replace one pair of a component by others; they remove nothing by themselves,
// and the checker computes the new pairs itself (see dp/pair_transformations.hpp for why they are
// sound): instantiation by the component's pairs that may come before, and rewriting of the
// right side at a position with a rule that overlaps no rule, is left-linear and whose root
// symbol occurs in no left side of the component.
//
// Bounded pairs: integer coefficients for tuple symbols, strict pairs bounded by the conditions
// of the pairs before them (bounded_pair.hpp); the checker builds the obligations again.
//
// Size-change principle: the whole component goes when every idempotent graph of a cycle in the
// closure of its size-change graphs (subterm relation between arguments) has a strict arc from
// an argument to itself (see dp/size_change.hpp). The checker builds the graphs and the closure
// again in its own way and requires the closure to have the number of graphs the step states.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "check/argument_filter.hpp"
#include "check/bounded_pair.hpp"
#include "check/check_result.hpp"
#include "check/clamped_linear.hpp"
#include "check/matrix.hpp"
#include "check/polynomial.hpp"
#include "core/term_ops.hpp"
#include "core/trs.hpp"

namespace Termination {

// The processors a step may use, each with the parameters the checker needs.
struct SubtermProjection {
  std::vector<int> projection;  // argument index by symbol of the extended signature, -1 if none
};
struct LinearPair {
  LinearInterpretation interpretation;  // over the extended signature
};
struct FilteredLpoPair {
  FilteredLpo lpo;  // over the extended signature
};
struct MatrixPair {
  MatrixInterpretation matrix;  // over the extended signature
};
struct SizeChange {
  std::size_t graphs = 0;  // how many graphs the closure holds
};
struct ClampedLinearPair {
  ClampedLinearInterpretation interpretation;  // over the extended signature
};
struct BoundedPair {
  IntegerInterpretation interpretation;  // over the extended signature
};
struct InstantiatedPair {
  int pair = -1;              // the pair replaced
  std::size_t instances = 0;  // how many instances replace it
};
struct RewrittenPair {
  int pair = -1;      // the pair replaced
  Position position;  // a non-root position of its right side
  int rule = -1;      // the rule applied there
};
struct NarrowedCall {
  int pair = -1;      // the pair replaced
  int argument = -1;  // the argument of its right side that is narrowed, counted from 0
};
using DpTechnique =
    std::variant<SubtermProjection, SizeChange, LinearPair, FilteredLpoPair, MatrixPair,
                 ClampedLinearPair, BoundedPair, InstantiatedPair, RewrittenPair, NarrowedCall>;

struct DpStep {
  std::vector<int> component;  // sorted pair indices
  DpTechnique technique;
};

struct DpProof {
  bool narrowed = false;  // the pairs were narrowed first (make_dp_problem)
  std::vector<DpStep> steps;
};

struct DpProblem;

// Returns: the pairs of the component that the step removes, or nothing when the step's
// conditions fail on the component or it is a transformation.
std::optional<std::vector<int>> step_removes(const DpProblem& problem, const DpStep& step);
// Changes: problem's bank, with the terms of the new pairs. Returns: the pairs that replace the
// step's pair when the step is a transformation whose conditions hold, or nothing.
std::optional<std::vector<Rule>> transformed_pairs(DpProblem& problem, const DpStep& step);
// Returns: the pair a transformation replaces. Needs: step is an InstantiatedPair, a
// RewrittenPair or a NarrowedCall.
int replaced_pair(const DpStep& step);
// Returns: accepted iff the proof settles every cyclic component of trs's dependency pairs.
CheckResult check_dp_proof(const Trs& trs, const DpProof& proof);
// Returns: a readable account of the pairs and the steps.
std::string describe_dp_proof(const Trs& trs, const DpProof& proof);

}  // namespace Termination
