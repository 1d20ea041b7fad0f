// Search for an arctic matrix interpretation, as a SAT problem.
//
// Every unknown entry is an arctic number: a literal saying whether it is finite and a small
// free number for its value (meaningless when it is not finite). The arctic form of every
// subterm is a circuit, memoised per term, built from two gates: the arctic product of two
// entries is finite when both are and adds their values; their maximum is finite when either
// is and selects the larger finite value. Comparisons are a >= b = (b infinite or (a finite and
// a >= b)) and a >> b = (b infinite or (a finite and a > b)) on entries, combined as arctic.hpp
// describes: for dependency pairs the strict constraints need >> on the first component only
// and every symbol is forced somewhere finite; for rule removal (monotone) they need >> on every
// entry, every unary symbol has no constant vector and a finite upper-left entry, and a
// signature with a symbol of two or more arguments has no such interpretation.
//
// The prover's technique order does not use this search yet: as a reduction pair (early or last)
// and for rule removal it settled no benchmark question that the other techniques leave open,
// and its time was missed elsewhere (bench/termination/RESULTS.md).
#pragma once

#include <optional>

#include "arctic.hpp"
#include "deadline.hpp"
#include "poly_search.hpp"

namespace Termination {

struct ArcticShape {
  int dimension = 2;
  int entry_bits = 2;
  bool monotone = false;  // for rule removal, else a reduction pair for dependency pairs
};

// Returns: an interpretation of every symbol of trs.signature meeting the constraints, or
// nothing (at once for a monotone shape on a signature with a symbol of arity two or more).
// Throws: TimeUp when the deadline passes.
std::optional<ArcticInterpretation> find_arctic_interpretation(const Trs& trs,
                                                               const PolyConstraints& constraints,
                                                               const ArcticShape& shape,
                                                               const Deadline& deadline);

}  // namespace Termination
