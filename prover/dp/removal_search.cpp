// Rule removal by monotone interpretations, then dependency pairs (see removal_search.hpp).
#include "dp/removal_search.hpp"

#include "dp/dp_search.hpp"
#include "sat/matrix_search.hpp"
#include "sat/poly_search.hpp"

namespace Termination {
namespace {

constexpr int kMaxSteps = 8;

// Returns: a monotone interpretation under which all rules decrease weakly and one strictly,
// the cheapest kind first (matrices only when allowed), or nothing.
std::optional<RemovalStep> find_step(const Trs& trs, const std::vector<Rule>& rules, bool matrices,
                                     const Deadline& deadline) {
  PolyConstraints constraints;
  constraints.strict_some = rules;
  if (auto found = find_linear_interpretation(trs, constraints, PolyShape{1, 2, true}, deadline))
    return *found;
  for (int dimension : {2, 3}) {
    if (!matrices) break;
    MatrixShape shape{dimension, 1, 1, true};
    if (auto found = find_matrix_interpretation(trs, constraints, shape, deadline)) return *found;
  }
  return std::nullopt;
}

// Changes: adds steps to proof and drops the rules they remove, until no step is found.
void remove_while_possible(const Trs& trs, std::vector<Rule>& rules, RemovalProof& proof,
                           bool matrices, const Deadline& deadline) {
  while (!rules.empty() && static_cast<int>(proof.steps.size()) < kMaxSteps) {
    auto found = find_step(trs, rules, matrices, deadline);
    if (!found) return;
    auto left = rules_after_step(trs, rules, *found);
    if (!left) return;
    proof.steps.push_back(*found);
    rules = std::move(*left);
  }
}

}  // namespace

std::optional<RemovalProof> find_removal_proof(const Trs& trs, const Deadline& deadline,
                                               bool matrices, DpMemory* memory) {
  RemovalProof proof;
  std::vector<Rule> rules = trs.rules;
  remove_while_possible(trs, rules, proof, matrices, deadline);
  if (proof.steps.empty()) return std::nullopt;
  if (rules.empty()) return proof;
  proof.rest = find_dp_proof(with_rules(trs, rules), deadline, nullptr, memory);
  if (!proof.rest) return std::nullopt;
  return proof;
}

}  // namespace Termination
