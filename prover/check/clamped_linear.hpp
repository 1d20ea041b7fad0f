// Linear interpretations with negative constants, clamped at zero: the checker side.
//
// A symbol f of arity n is read as [f](x1..xn) = max(0, c + a1*x1 + ... + an*xn) with natural
// coefficients ai and an integer constant c that may be negative, so that a predecessor p(x)
// can be x - 1 where plain linear interpretations must make it x. The interpretation stays
// weakly monotone (max and sums with natural coefficients are), so it gives a reduction pair for
// dependency pairs: s >= t iff [s] >= [t] and s > t iff [s] > [t] for all values of the
// variables in the naturals. It is not strictly monotone, so it never removes rules.
//
// A term no longer denotes one linear form, so the check brackets it by two forms with the same
// natural variable coefficients and different constants. Bottom-up, the lower constant of
// f(t1..tn) is c + sum of ai * lower(ti) (max(0, v) >= v, and the ai are natural); the upper
// constant is c + sum of ai * upper(ti), replaced by 0 when it is negative (max(0, k + q) <= q
// for k < 0 and q >= 0). A term whose value does not depend on the variables (every regarded
// argument is such a term) is computed exactly and clamped at both ends. Then [l] >= [r] for
// all values when every coefficient of l's forms is at least r's and lower(l) >= upper(r), and
// [l] > [r] when lower(l) > upper(r) besides. Arithmetic is checked for overflow; an overflow
// fails the check.
#pragma once

#include <string>
#include <vector>

#include "check/polynomial.hpp"

namespace Termination {

struct ClampedLinearInterpretation {
  // Constants may be negative; coefficients are natural.
  LinearInterpretation parameters;
};

// Returns: true iff there is one constant and arity(f) natural coefficients for every symbol of
// the signature.
bool well_formed(const Signature& signature, const ClampedLinearInterpretation& interpretation);
// Needs: a well-formed interpretation. Returns: true iff [l] >= [r] for all values, as far as
// the bracketing forms show.
bool weakly_decreasing(const TermBank& bank, const ClampedLinearInterpretation& interpretation,
                       TermId l, TermId r);
// Needs: a well-formed interpretation. Returns: true iff [l] > [r] for all values, as far as
// the bracketing forms show.
bool strictly_decreasing(const TermBank& bank, const ClampedLinearInterpretation& interpretation,
                         TermId l, TermId r);
// Returns: e.g. "[p](x1) = max(0, x1 - 1)" for each symbol in shown (all when empty), separated
// by separator; a symbol with a natural constant reads as a plain linear one.
std::string describe_interpretation(const Signature& signature,
                                    const ClampedLinearInterpretation& interpretation,
                                    const std::string& separator,
                                    const std::vector<SymbolId>& shown = {});

}  // namespace Termination
