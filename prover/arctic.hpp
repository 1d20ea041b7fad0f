// Arctic matrix interpretations, evaluated directly: the checker side of every arctic proof, as
// a reduction pair for dependency pairs and for rule removal on string rewriting systems.
//
// The arctic naturals are N with minus infinity, where "addition" is max and "multiplication" is
// +. A symbol f of arity n is read as [f](x1..xn) = M1*x1 (+) ... (+) Mn*xn (+) c with d x d
// arctic matrices Mi and an arctic vector c, and a term denotes an arctic affine form, a matrix
// per variable and a constant vector, all combined with max. Variables range over the vectors
// whose first component is finite. Every interpretation must be somewhere finite: for each
// symbol the first component of c or the upper-left entry of some Mi is finite, so that every
// term denotes such a vector again.
//
// Entries compare with a >= b, and a >> b when a > b or b is minus infinity; both survive max
// and +, so comparing the forms entrywise (a missing variable has the all-minus-infinity matrix)
// decides the comparison for all values. Two strict relations are used:
// - for dependency pairs, >> on the first row of every matrix and the first constant component:
//   the first components of the values then decrease as naturals, which is well founded; with
//   >= on every entry as the weak relation this is a reduction pair (>= is weakly monotone,
//   both are stable because substituting keeps first components finite);
// - for rule removal, >> on every entry. Multiplying by an arctic matrix keeps >>, so on
//   signatures of unary symbols without constant vectors (constants may have any vector with a
//   finite first component) the relation is strictly monotone and rules strictly decreasing in
//   it can be removed. Arguments of higher arities are combined with max, which does not keep
//   >>, so such signatures are refused.
// Arithmetic is checked for overflow; an overflow fails the check.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "matrix.hpp"
#include "trs.hpp"

namespace Termination {

// Minus infinity, the least value, so that >= on arctic naturals is >= on the numbers.
constexpr std::int64_t kArcticMinusInfinity = std::numeric_limits<std::int64_t>::min();

struct ArcticInterpretation {
  int dimension = 2;
  std::vector<Vector> constants;              // [f]
  std::vector<std::vector<Matrix>> matrices;  // [f][argument], row-major
};

using ArcticForm = MatrixForm;

// Returns: true iff the shapes fit the signature, every entry is a natural or minus infinity,
// and every symbol is somewhere finite.
bool well_formed(const Signature& signature, const ArcticInterpretation& interpretation);
// Needs: a well-formed interpretation. Returns: [t], or nothing on overflow.
std::optional<ArcticForm> evaluate(const TermBank& bank, const ArcticInterpretation& interpretation,
                                   TermId t);
// Returns: true iff every entry of [l] is >= the entry of [r].
bool weakly_decreasing(const TermBank& bank, const ArcticInterpretation& interpretation, TermId l,
                       TermId r);
// Returns: true iff every entry of [l] is >> the entry of [r] (the strict relation of rule
// removal).
bool strictly_decreasing(const TermBank& bank, const ArcticInterpretation& interpretation, TermId l,
                         TermId r);
// Returns: true iff [l] >= [r] and the first rows and first constant component of [l] are >>
// those of [r] (the strict relation of dependency pairs).
bool first_component_decreasing(const TermBank& bank, const ArcticInterpretation& interpretation,
                                TermId l, TermId r);
// Needs: a well-formed interpretation over signature. Returns: true iff no symbol has more than
// one argument and every unary symbol has the all-minus-infinity constant vector.
bool strictly_monotone(const Signature& signature, const ArcticInterpretation& interpretation);
// Returns: the interpretation of the symbols in shown (all when empty), e.g.
// "[f](x1) = [[0,-inf],[1,2]]*x1 (+) [0,-inf]", separated by separator.
std::string describe_interpretation(const Signature& signature,
                                    const ArcticInterpretation& interpretation,
                                    const std::string& separator,
                                    const std::vector<SymbolId>& shown = {});

}  // namespace Termination
