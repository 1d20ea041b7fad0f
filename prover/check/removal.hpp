// Rule removal: a strictly monotone interpretation under which every rule decreases weakly and
// some strictly lets the strict ones go, because the system terminates iff the remaining rules
// do (an infinite derivation uses the strict rules only finitely often). A proof lists the
// interpretations (linear, or matrices whose entries count paths through strings) and the
// dependency-pair proof of what is left; check_removal recomputes which rules each
// interpretation removes, from the rules themselves. The search is in dp/removal_search.hpp.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "check/check_result.hpp"
#include "check/dp_proof.hpp"
#include "check/matrix.hpp"
#include "check/polynomial.hpp"
#include "core/trs.hpp"

namespace Termination {

using RemovalStep = std::variant<LinearInterpretation, MatrixInterpretation>;

struct RemovalProof {
  std::vector<RemovalStep> steps;  // each removes at least one rule
  std::optional<DpProof> rest;     // for the rules left, when there are any
};

// Returns: the rules of trs that are left after the steps, or nothing when a step fails (not
// strictly monotone, some rule increasing, or nothing removed).
std::optional<std::vector<Rule>> rules_after_removal(const Trs& trs, const RemovalProof& proof);
// Returns: the rules that step leaves of rules (all of them weakly decreasing), or nothing when
// the step fails on them.
std::optional<std::vector<Rule>> rules_after_step(const Trs& trs, const std::vector<Rule>& rules,
                                                  const RemovalStep& step);
// Returns: trs with its rules replaced by rules.
Trs with_rules(const Trs& trs, const std::vector<Rule>& rules);
// Returns: accepted iff the steps hold and the rest proof settles the rules left.
CheckResult check_removal(const Trs& trs, const RemovalProof& proof);

}  // namespace Termination
