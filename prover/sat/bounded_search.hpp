// Search for a bounded pair (check/bounded_pair.hpp), as a SAT problem.
//
// Every symbol outside the tuple symbols gets a small natural constant and coefficients, as in
// the linear search; a tuple symbol's constant and coefficients are each the difference of two
// small free numbers. A term below the root denotes a natural linear form, built as a circuit
// and memoised per term; a term rooted by a tuple symbol denotes two of them, the part added and
// the part taken away. Comparing A with B then compares A's added part plus B's taken part with
// the rest, so that only natural numbers meet in the circuits. The bound obligations become
// gates as they stand; a pair counts as strict when it decreases strictly and its bound holds.
#pragma once

#include <optional>
#include <vector>

#include "check/dp_proof.hpp"
#include "core/deadline.hpp"

namespace Termination {

// Changes: problem's bank. Returns: a bounded pair removing some pair of the component, or
// nothing. Throws: TimeUp when the deadline passes.
std::optional<DpStep> find_bounded_pair(DpProblem& problem, const std::vector<int>& component,
                                        const Deadline& deadline);

}  // namespace Termination
