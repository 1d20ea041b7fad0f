// The check of rule-removal proofs (see removal.hpp): every step is evaluated on the rules it is
// claimed to shrink, and the rules left are handed to the dependency-pair checker.
#include "check/removal.hpp"

namespace Termination {
namespace {

// Returns: the rules that interpretation leaves (all of rules weakly decreasing), or nothing.
template <class Interpretation>
std::optional<std::vector<Rule>> remove(const Trs& trs, const std::vector<Rule>& rules,
                                        const Interpretation& interpretation) {
  if (!well_formed(trs.signature, interpretation) || !strictly_monotone(interpretation))
    return std::nullopt;
  std::vector<Rule> left;
  for (const Rule& rule : rules) {
    if (!weakly_decreasing(trs.bank, interpretation, rule.lhs, rule.rhs)) return std::nullopt;
    if (!strictly_decreasing(trs.bank, interpretation, rule.lhs, rule.rhs)) left.push_back(rule);
  }
  if (left.size() == rules.size()) return std::nullopt;
  return left;
}

}  // namespace

Trs with_rules(const Trs& trs, const std::vector<Rule>& rules) {
  Trs out = trs;
  out.rules = rules;
  return out;
}

std::optional<std::vector<Rule>> rules_after_step(const Trs& trs, const std::vector<Rule>& rules,
                                                  const RemovalStep& step) {
  return std::visit([&](const auto& interpretation) { return remove(trs, rules, interpretation); },
                    step);
}

std::optional<std::vector<Rule>> rules_after_removal(const Trs& trs, const RemovalProof& proof) {
  std::vector<Rule> rules = trs.rules;
  for (const RemovalStep& step : proof.steps) {
    auto left = rules_after_step(trs, rules, step);
    if (!left) return std::nullopt;
    rules = std::move(*left);
  }
  return rules;
}

CheckResult check_removal(const Trs& trs, const RemovalProof& proof) {
  if (proof.steps.empty()) return CheckResult::refuse("no removal steps");
  std::vector<Rule> rules = trs.rules;
  for (std::size_t i = 0; i < proof.steps.size(); ++i) {
    auto left = rules_after_step(trs, rules, proof.steps[i]);
    if (!left) return CheckResult::refuse("removal step " + std::to_string(i + 1) + " fails");
    rules = std::move(*left);
  }
  if (rules.empty()) return CheckResult::accept();
  if (!proof.rest) return CheckResult::refuse("no proof of the rules left");
  CheckResult rest = check_dp_proof(with_rules(trs, rules), *proof.rest);
  if (!rest.accepted()) return CheckResult::refuse("the rules left: " + rest.reason());
  return rest;
}

}  // namespace Termination
