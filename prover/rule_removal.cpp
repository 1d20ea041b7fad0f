// Rule removal by monotone interpretations, then dependency pairs (see rule_removal.hpp).
#include "rule_removal.hpp"

#include "dp_search.hpp"
#include "matrix_search.hpp"
#include "poly_search.hpp"

namespace Termination {
namespace {

// Caps the removal steps of one proof; once reached, the rules still left go to dependency pairs.
constexpr int kMaxSteps = 8;

Trs with_rules(const Trs& trs, const std::vector<Rule>& rules) {
  // A copy of trs with only the rules replaced, so its term bank, signature and every TermId in
  // the rules stay valid.
  Trs out = trs;
  out.rules = rules;
  return out;
}

// Returns: the rules that interpretation leaves (all of rules weakly decreasing), or nothing.
template <class Interpretation>
std::optional<std::vector<Rule>> remove(const Trs& trs, const std::vector<Rule>& rules,
                                        const Interpretation& interpretation) {
  // Form and strict monotonicity are checked before any rule, the same way in search and in the
  // checker.
  if (!well_formed(trs.signature, interpretation) || !strictly_monotone(interpretation))
    return std::nullopt;
  std::vector<Rule> left;
  for (const Rule& rule : rules) {
    // A single rule that increases fails the whole step.
    if (!weakly_decreasing(trs.bank, interpretation, rule.lhs, rule.rhs)) return std::nullopt;
    if (!strictly_decreasing(trs.bank, interpretation, rule.lhs, rule.rhs)) left.push_back(rule);
  }
  // A step that removes nothing is rejected, so each accepted step shrinks the rules.
  if (left.size() == rules.size()) return std::nullopt;
  return left;
}

std::optional<std::vector<Rule>> remove(const Trs& trs, const std::vector<Rule>& rules,
                                        const RemovalStep& step) {
  // std::visit picks the template above for whichever interpretation kind the step holds.
  return std::visit([&](const auto& interpretation) { return remove(trs, rules, interpretation); },
                    step);
}

// Returns: a monotone interpretation under which all rules decrease weakly and one strictly,
// the cheapest kind first (matrices only when allowed), or nothing.
std::optional<RemovalStep> find_step(const Trs& trs, const std::vector<Rule>& rules, bool matrices,
                                     const Deadline& deadline) {
  PolyConstraints constraints;
  // Every current rule is a candidate for strict decrease; one is enough for a step.
  constraints.strict_some = rules;
  if (auto found = find_linear_interpretation(trs, constraints, PolyShape{1, 2, true}, deadline))
    return *found;
  for (int dimension : {2, 3}) {
    // Without matrices both dimensions are skipped, leaving only the linear search.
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
    // The found interpretation goes through the same remove the checker uses; a step is recorded
    // only if it passes.
    auto left = remove(trs, rules, *found);
    if (!left) return;
    proof.steps.push_back(*found);
    rules = std::move(*left);
  }
}

}  // namespace

std::optional<std::vector<Rule>> rules_after_removal(const Trs& trs, const RemovalProof& proof) {
  std::vector<Rule> rules = trs.rules;
  for (const RemovalStep& step : proof.steps) {
    // Order matters: each step is checked against the rules its predecessors left.
    auto left = remove(trs, rules, step);
    if (!left) return std::nullopt;
    rules = std::move(*left);
  }
  return rules;
}

bool check_removal(const Trs& trs, const RemovalProof& proof) {
  // A proof with no steps is rejected, matching find_removal_proof, which never returns one.
  if (proof.steps.empty()) return false;
  auto left = rules_after_removal(trs, proof);
  if (!left) return false;
  // With every rule removed no dependency-pair proof is needed.
  if (left->empty()) return true;
  return proof.rest && check_dp_proof(with_rules(trs, *left), *proof.rest);
}

std::optional<RemovalProof> find_removal_proof(const Trs& trs, const Deadline& deadline,
                                               bool matrices, DpMemory* memory) {
  RemovalProof proof;
  std::vector<Rule> rules = trs.rules;
  remove_while_possible(trs, rules, proof, matrices, deadline);
  // No step found means rule removal contributes nothing, so no proof is returned.
  if (proof.steps.empty()) return std::nullopt;
  if (rules.empty()) return proof;
  proof.rest = find_dp_proof(with_rules(trs, rules), deadline, nullptr, memory);
  if (!proof.rest) return std::nullopt;
  return proof;
}

}  // namespace Termination
