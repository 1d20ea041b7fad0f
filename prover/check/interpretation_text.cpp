// Renderings shared by the interpretation kinds (see interpretation_text.hpp).
#include "check/interpretation_text.hpp"

#include "core/restrict_warning.hpp"

namespace Termination {
namespace {

// Writes values row by row as a bracketed list of rows; one row comes out as "[a,b]" with no outer
// brackets, and several rows come out as "[[a,b],[c,d]]". For example, rows = 2, columns = 2 and
// values {1,0,0,1} give "[[1,0],[0,1]]". Needs at least rows * columns values.
std::string render(const std::vector<std::int64_t>& values, int rows, int columns,
                   const std::function<std::string(std::int64_t)>& entry) {
  std::string out = rows > 1 ? "[" : "";
  for (int i = 0; i < rows; ++i) {
    out += i > 0 ? ",[" : "[";
    // Entries are read row-major, so row i starts at index i * columns.
    for (int j = 0; j < columns; ++j) out += (j > 0 ? "," : "") + entry(values[i * columns + j]);
    out += "]";
  }
  return out + (rows > 1 ? "]" : "");
}

}  // namespace

// "..." + std::to_string(...) trips a GCC 12 false positive (see core/restrict_warning.hpp).
KORVATH_RESTRICT_FALSE_POSITIVE_BEGIN
std::string interpreted_symbol(const Signature& signature, SymbolId f) {
  // Arguments are named x1..xn in order; a constant gets no parentheses because the closing one is
  // added only when the arity is positive.
  std::string out = "[" + signature.name(f) + "]";
  for (int i = 0; i < signature.arity(f); ++i)
    out += (i == 0 ? "(x" : ",x") + std::to_string(i + 1);
  return out + (signature.arity(f) > 0 ? ")" : "");
}

std::string linear_sum_text(const std::vector<std::int64_t>& coefficients) {
  std::string sum;
  for (std::size_t i = 0; i < coefficients.size(); ++i) {
    std::int64_t a = coefficients[i];
    if (a == 0) continue;
    // The magnitude is taken in unsigned arithmetic, so even the most negative coefficient yields
    // its true size; the sign goes into the separator instead. For example, {1,-2,0,-1} gives "x1
    // - 2*x2 - x4", and a negative first term gives a leading "-", as in "-x1".
    std::uint64_t size = a < 0 ? 0 - static_cast<std::uint64_t>(a) : static_cast<std::uint64_t>(a);
    if (!sum.empty())
      sum += a < 0 ? " - " : " + ";
    else if (a < 0)
      sum += "-";
    if (size != 1) sum += std::to_string(size) + "*";
    sum += "x" + std::to_string(i + 1);
  }
  return sum;
}

std::string describe_symbols(const Signature& signature, const std::vector<SymbolId>& shown,
                             const std::string& separator,
                             const std::function<std::string(SymbolId)>& value) {
  std::vector<SymbolId> all;
  // An empty selection stands for every symbol id from 0 up to the signature size.
  if (shown.empty())
    for (SymbolId f = 0; f < signature.size(); ++f) all.push_back(f);
  std::string out;
  for (SymbolId f : shown.empty() ? all : shown) {
    if (!out.empty()) out += separator;
    out += interpreted_symbol(signature, f) + " = " + value(f);
  }
  return out;
}

std::string affine_text(const std::vector<std::vector<std::int64_t>>& matrices,
                        const std::vector<std::int64_t>& constant, int d, const std::string& plus,
                        const std::function<std::string(std::int64_t)>& entry) {
  std::string rhs;
  for (std::size_t i = 0; i < matrices.size(); ++i)
    rhs += render(matrices[i], d, d, entry) + "*x" + std::to_string(i + 1) + " " + plus + " ";
  return rhs + render(constant, 1, d, entry);
}
KORVATH_RESTRICT_FALSE_POSITIVE_END

}  // namespace Termination
