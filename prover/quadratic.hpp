// Quadratic polynomial interpretations over the naturals, evaluated directly: the checker side of
// the non-linear reduction pairs of dependency-pair proofs.
//
// A symbol f of arity n is read as [f](x1..xn) = c + sum ai*xi + sum over i <= j of bij*xi*xj
// with naturals c, ai, bij. A term then denotes a polynomial with natural coefficients in its
// variables (a coefficient per monomial, a monomial being a sorted list of variables). Such a
// polynomial is weakly monotone in every variable, so [l] >= [r] and [l] > [r] for all natural
// values give a reduction pair. Both are decided sufficiently by comparing coefficients: when
// every coefficient of [l] is at least that of [r], the difference is a polynomial with natural
// coefficients and so never negative; a larger constant makes it positive. Arithmetic is
// checked for overflow; an overflow fails the check.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "trs.hpp"

namespace Termination {

struct QuadraticInterpretation {
  std::vector<std::int64_t> constants;              // [f]
  std::vector<std::vector<std::int64_t>> linear;    // [f][i]
  std::vector<std::vector<std::int64_t>> products;  // [f][i * arity + j], 0 unless i <= j
};

using Monomial = std::vector<VarId>;  // sorted, with repetition; empty for the constant
using NaturalPolynomial = std::map<Monomial, std::int64_t>;

// Returns: true iff every symbol has arity linear and arity^2 product coefficients, all natural,
// the products below the diagonal zero.
bool well_formed(const Signature& signature, const QuadraticInterpretation& interpretation);
// Needs: a well-formed interpretation. Returns: [t], or nothing on overflow.
std::optional<NaturalPolynomial> evaluate(const TermBank& bank,
                                          const QuadraticInterpretation& interpretation, TermId t);
// Returns: true iff every coefficient of [l] is at least that of [r].
bool weakly_decreasing(const TermBank& bank, const QuadraticInterpretation& interpretation,
                       TermId l, TermId r);
// Returns: true iff weakly_decreasing and the constant of [l] exceeds that of [r].
bool strictly_decreasing(const TermBank& bank, const QuadraticInterpretation& interpretation,
                         TermId l, TermId r);
// Returns: true iff argument i of f occurs in a term of [f] with a non-zero coefficient.
bool regards(const QuadraticInterpretation& interpretation, SymbolId f, int i);
// Returns: e.g. "[f](x1,x2) = 1 + x1 + 2*x1*x2" for each symbol in shown (all when empty),
// separated by separator.
std::string describe_interpretation(const Signature& signature,
                                    const QuadraticInterpretation& interpretation,
                                    const std::string& separator,
                                    const std::vector<SymbolId>& shown = {});

}  // namespace Termination
