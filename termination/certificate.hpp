// Orders from the termination prover (module Certificate).
//
// In ordered completion every rule set must be oriented by one reduction order that is total on
// ground terms.  The prover, started with its certificate option, answers a YES with the order it
// found on the summary line: "lpo" or "kbo" followed by the question's symbols, greatest first,
// each with ":" and its weight for KBO.  Nothing in that line is trusted: it is parsed, the KBO
// weights are checked for admissibility, and the rules are compared again with korvath's own
// comparator.  A line that fails any of this counts as no answer, like "maybe", and so does a YES
// from a prover that gives no certificate (a dependency-pair or interpretation proof).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "termination/checker.hpp"
#include "terms/ordering.hpp"
#include "terms/terms.hpp"

namespace Certificate {

// returns: the order the line states, or nothing when it is malformed or, for KBO, not admissible
// for the symbols of rules (a constant of weight 0, a symbol of negative weight, a unary symbol of
// weight 0 that is not the greatest).
std::optional<Ordering::Order> parse(const std::string& line,
                                     const std::vector<Terms::Rule>& rules);

// Asks the selected prover whether rules (non-empty) terminate.
// returns: the order of its certificate when the answer is YES and the certificate orients every
// rule; nothing otherwise.  Changes: the session's statistics and last_summary.
std::optional<Ordering::Order> certify(const std::vector<Terms::Rule>& rules,
                                       Checker::Session& session);

}  // namespace Certificate
