// Search for a quadratic polynomial interpretation, as a SAT problem.
//
// Every unknown coefficient (constant, linear ai, product bij for i <= j) is a small free number.
// The polynomial of every subterm is a circuit, memoised per term: a coefficient per monomial,
// built with exact (widening) adders and multipliers, products of argument polynomials
// multiplying every pair of their monomials. Nested products raise the degree quickly, so
// monomials beyond the shape's degree are not built: their coefficients are required to be 0,
// which only narrows the search, never its exactness. Constraints compare coefficients as
// quadratic.hpp describes; with filter_usable an argument is regarded when a coefficient that
// involves it is non-zero.
//
// The prover's technique order does not use this search yet: as a reduction pair (early or last)
// it settled no benchmark question that the other techniques leave open, and its time was missed
// elsewhere (bench/termination/RESULTS.md).
#pragma once

#include <optional>

#include "deadline.hpp"
#include "poly_search.hpp"
#include "quadratic.hpp"

namespace Termination {

struct QuadraticShape {
  int coefficient_bits = 2;  // linear coefficients
  int product_bits = 1;      // coefficients of products of two arguments
  int constant_bits = 2;
  int max_degree = 2;  // of the monomials of any subterm's polynomial
};

// Returns: an interpretation of every symbol of trs.signature meeting the constraints (strict
// rules and the strict_some pairs compared by the constant), or nothing.
// Throws: TimeUp when the deadline passes.
std::optional<QuadraticInterpretation> find_quadratic_interpretation(
    const Trs& trs, const PolyConstraints& constraints, const QuadraticShape& shape,
    const Deadline& deadline);

}  // namespace Termination
