// Readable renderings shared by the interpretation kinds (linear, clamped linear, matrix).
//
// Every kind lists the symbols a proof step uses (all of them when none are named) as
// "[f](x1,x2) = ...". Matrices show each argument's matrix row by row and the constant vector
// last, "[f](x1) = [[1,0],[0,1]]*x1 + [1,0]"; how an entry reads and the word that combines the
// terms are parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/trs.hpp"

namespace Termination {

// Returns: shown, or every symbol of signature when shown is empty.
std::vector<SymbolId> shown_or_all(const Signature& signature, const std::vector<SymbolId>& shown);
// Returns: "[f]" for a constant, "[f](x1,...,xn)" otherwise.
std::string interpreted_symbol(const Signature& signature, SymbolId f);
// Returns: the variable part of a linear form, e.g. "x1 + 2*x2" or "-x1 + x3" (terms with
// coefficient 0 left out; empty when all are 0).
std::string linear_sum_text(const std::vector<std::int64_t>& coefficients);
// Returns: "[f](x1..xn) = M1*x1 <plus> ... <plus> c" with matrices row-major d x d and each
// entry written by entry.
std::string describe_affine_symbol(const Signature& signature, SymbolId f,
                                   const std::vector<std::vector<std::int64_t>>& matrices,
                                   const std::vector<std::int64_t>& constant, int d,
                                   const std::string& plus,
                                   const std::function<std::string(std::int64_t)>& entry);

}  // namespace Termination
