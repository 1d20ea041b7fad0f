// Search for an argument filtering and an LPO (with optional right-to-left status) that make a
// reduction pair for a component of dependency pairs, as one SAT problem.
//
// The encoding is the path-order encoder's with a filtering (path_order_encoder.hpp): literals
// for filter(s) > filter(t) and filter(s) = filter(t) over pairs of unfiltered subterms, and
// usable rules with respect to the filtering. Weak constraints need > or =; at least one pair
// needs >. The model is read back into a FilteredLpo for the checker.
#pragma once

#include <optional>
#include <vector>

#include "check/argument_filter.hpp"
#include "core/deadline.hpp"

namespace Termination {

// Returns: a filtered LPO with every usable rule of weak and every pair of pairs weakly
// decreasing and at least one pair strictly decreasing, or nothing. Throws: TimeUp.
std::optional<FilteredLpo> find_filtered_lpo(const Trs& trs, const std::vector<Rule>& weak,
                                             const std::vector<Rule>& pairs,
                                             const Deadline& deadline);

}  // namespace Termination
