// Rewriting and normalization (module Rewriting).
#pragma once

#include <optional>
#include <vector>

#include "terms/terms.hpp"

namespace Rewriting {

// One root step with the first rule (in list order) whose lhs matches t.
std::optional<Terms::Term> rewrite(const std::vector<Terms::Rule>& rules, const Terms::Term& t);
// Innermost normal form (arguments left to right, rule order as tie-break, reducts normalized
// again).
Terms::Term norm(const std::vector<Terms::Rule>& rules, const Terms::Term& t);
// The normal form of each term, in order, as norm gives it; the rule list is taken up once for
// all of them.
std::vector<Terms::Term> norm_all(const std::vector<Terms::Rule>& rules,
                                  const std::vector<Terms::Term>& terms);

}  // namespace Rewriting
