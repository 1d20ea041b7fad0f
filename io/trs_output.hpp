// Completed systems for other tools (module TrsOutput).
//
// A rule list is written in the notation of the termination problem database, which other
// completion and termination tools read:
//   (VAR x y z)
//   (RULES
//     f(x,e) -> x
//     ...
//   )
// Inside the program variables carry a name and a numeric suffix (X0, Y12); here each rule's
// variables are renamed, in the order they first occur in the rule, to x, y, z, u, v, w, then
// x1, y1, ... so the text reads as a person would write it.  A ground-complete system of ordered
// completion also has equations, written after the rules as (EQUATIONS s == t ...).  A name that is
// also a symbol of the system is passed over, so no variable is mistaken for a constant.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "terms/terms.hpp"

namespace TrsOutput {

// The tidy name of each variable of one rule.
using VariableNames = std::vector<std::pair<Terms::Variable, std::string>>;

// returns: for each rule, then each equation, the names render gives its variables.
std::vector<VariableNames> tidy_names(const std::vector<Terms::Rule>& rules,
                                      const std::vector<Terms::Equation>& equations = {});

// Needs: rules (may be empty).  Returns the whole text, ending in a line feed; the EQUATIONS block
// only when equations is not empty.
std::string render(const std::vector<Terms::Rule>& rules,
                   const std::vector<Terms::Equation>& equations = {});

}  // namespace TrsOutput
