// The critical-pair part of a node's cost, cached rule pair by rule pair (module PairCost).
#pragma once

#include <vector>

#include "terms/terms.hpp"

namespace PairCost {

// needs: every rule of unmarked is also in rules.
// returns: the sizes of both sides of every critical pair of ([r], [r]), ([r], [s]) and ([s], [r])
// for each r of unmarked and s of rules whose normal forms under constraints differ, summed
// (sides normalized without trace).
long nontrivial_size(const std::vector<Terms::Rule>& unmarked,
                     const std::vector<Terms::Rule>& rules,
                     const std::vector<Terms::Rule>& constraints);

}  // namespace PairCost
