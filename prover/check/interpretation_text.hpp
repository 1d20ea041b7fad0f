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

// Returns: "[f](x1,...,xn) = " and value(f) for every symbol f shown (all of them when none is),
// joined by separator.
std::string describe_symbols(const Signature& signature, const std::vector<SymbolId>& shown,
                             const std::string& separator,
                             const std::function<std::string(SymbolId)>& value);
// Returns: "[f]" for a constant, "[f](x1,...,xn)" otherwise.
std::string interpreted_symbol(const Signature& signature, SymbolId f);
// Returns: the variable part of a linear form, e.g. "x1 + 2*x2" or "-x1 + x3" (terms with
// coefficient 0 left out; empty when all are 0).
std::string linear_sum_text(const std::vector<std::int64_t>& coefficients);
// Returns: "M1*x1 <plus> ... <plus> c" with matrices row-major d x d and each entry written by
// entry.
std::string affine_text(const std::vector<std::vector<std::int64_t>>& matrices,
                        const std::vector<std::int64_t>& constant, int d, const std::string& plus,
                        const std::function<std::string(std::int64_t)>& entry);

}  // namespace Termination
