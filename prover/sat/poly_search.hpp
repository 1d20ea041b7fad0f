// Search for a linear polynomial interpretation, as a SAT problem.
//
// The unknown constants and coefficients are small free numbers (their widths form the shape);
// for a strictly monotone interpretation each coefficient is 1 plus a free number. The linear
// form of every subterm is built as a circuit, memoised per term: its constant is
// c_f + sum a_i * c(t_i) and the coefficient of each variable x is sum a_i * x-coefficient(t_i),
// with exact (widening) adders and multipliers. Each constraint l >= r or l > r becomes
// comparators on the constant and on every variable coefficient. The same search serves plain
// termination (all rules strict, monotone) and reduction pairs for dependency pairs (usable
// rules and pairs weak, at least one pair strict, coefficients may be 0). With filter_usable a
// literal per symbol says whether its rules are usable: the root of a right side (of a pair, or
// of a usable rule) is usable whenever it is reached through arguments with non-zero
// coefficients, and a weak rule needs to decrease only when its root is usable.
//
// With negative constants (read as clamped at zero, see check/clamped_linear.hpp) each constant is
// the difference of two free numbers and each subterm's form carries a lower and an upper constant,
// built as the checker brackets them: the upper one is masked to 0 by a comparator when it is
// negative, a ground subterm's lower one is its upper one, and l >= r compares lower(l) with
// upper(r). Without them both constants are one circuit and the encoding is the plain one.
#pragma once

#include <optional>
#include <vector>

#include "check/polynomial.hpp"
#include "core/deadline.hpp"
#include "sat/order_constraints.hpp"

namespace Termination {

struct PolyShape {
  int coefficient_bits = 1;
  int constant_bits = 2;
  bool monotone = true;
  // Constants down to -(2^negative_bits - 1), read as max(0, ...) (check/clamped_linear.hpp); not
  // with monotone.
  int negative_bits = 0;
};

// Returns: an interpretation of every symbol of trs.signature meeting the constraints, or
// nothing. Throws: TimeUp when the deadline passes.
std::optional<LinearInterpretation> find_linear_interpretation(const Trs& trs,
                                                               const PolyConstraints& constraints,
                                                               const PolyShape& shape,
                                                               const Deadline& deadline);

}  // namespace Termination
