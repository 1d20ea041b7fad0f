// Bracketing evaluation of clamped linear interpretations (see clamped_linear.hpp).
#include "check/clamped_linear.hpp"

#include <map>
#include <optional>

#include "check/interpretation_text.hpp"

namespace Termination {
namespace {

// The value of a term lies between lower + sum and upper + sum, where sum is the natural
// combination of its variables given by the coefficients; exact when it has no variables left.
struct Bracket {
  // Lower end of the bracket's constant; it may be negative, since only the upper end is clamped
  // at zero.
  std::int64_t lower = 0;
  std::int64_t upper = 0;
  // Natural coefficients shared by both bounding forms; a variable reached through several paths
  // sums their products, e.g. f(x, g(x)) with coefficients 2 and 3 for f and 1 for g gives x
  // coefficient 5.
  std::map<VarId, std::int64_t> coefficients;
  // True iff no variable was reached through a non-zero coefficient, so the term denotes one
  // number.
  bool exact = true;
};

// Changes: target += a * b. Returns: false on overflow.
bool accumulate(std::int64_t& target, std::int64_t a, std::int64_t b) {
  // The product goes to a temporary, so an overflowing multiplication leaves target untouched.
  std::int64_t product;
  if (__builtin_mul_overflow(a, b, &product)) return false;
  return !__builtin_add_overflow(target, product, &target);
}

// Returns nothing when any step overflows. Example: p with constant -1 and coefficient 1 applied
// to x gives lower -1, upper clamped to 0, coefficient 1 for x, so [p(x)] lies between x - 1 and
// x.
std::optional<Bracket> bracket(const TermBank& bank, const LinearInterpretation& parameters,
                               TermId t) {
  Bracket out;
  if (bank.is_variable(t)) {
    out.coefficients[bank.variable_of(t)] = 1;
    out.exact = false;
    return out;
  }
  SymbolId f = bank.symbol_of(t);
  out.lower = out.upper = parameters.constants[f];
  const auto& args = bank.args(t);
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::int64_t a = parameters.coefficients[f][i];
    // An argument with coefficient 0 is not bracketed at all, so its variables and any overflow
    // inside it do not count.
    if (a == 0) continue;
    auto inner = bracket(bank, parameters, args[i]);
    if (!inner || !accumulate(out.lower, a, inner->lower) ||
        !accumulate(out.upper, a, inner->upper))
      return std::nullopt;
    for (const auto& [x, b] : inner->coefficients)
      if (!accumulate(out.coefficients[x], a, b)) return std::nullopt;
    out.exact = out.exact && inner->exact;
  }
  // Only the upper end is clamped: max(0, k + q) <= q for negative k, while lower + sum stays a
  // valid lower bound below the max.
  if (out.upper < 0) out.upper = 0;
  // Without variables the value is exactly max(0, constant), which is the clamped upper end; e.g.
  // p(0) with [0] = 0 gives upper -1 -> 0 and lower 0.
  if (out.exact) out.lower = out.upper;
  return out;
}

bool compare(const TermBank& bank, const ClampedLinearInterpretation& interpretation, TermId l,
             TermId r, bool strict) {
  auto left = bracket(bank, interpretation.parameters, l);
  auto right = bracket(bank, interpretation.parameters, r);
  if (!left || !right) return false;
  // Weak needs lower(l) >= upper(r), strict lower(l) > upper(r); the coefficient comparison runs
  // only after the constants pass.
  if (strict ? left->lower <= right->upper : left->lower < right->upper) return false;
  return coefficients_dominate(left->coefficients, right->coefficients);
}

}  // namespace

bool well_formed(const Signature& signature, const ClampedLinearInterpretation& interpretation) {
  const LinearInterpretation& parameters = interpretation.parameters;
  int n = signature.size();
  // Constants may be negative; only the sizes and the signs of the coefficients are checked.
  if (static_cast<int>(parameters.constants.size()) != n ||
      static_cast<int>(parameters.coefficients.size()) != n)
    return false;
  for (SymbolId f = 0; f < n; ++f) {
    if (static_cast<int>(parameters.coefficients[f].size()) != signature.arity(f)) return false;
    for (std::int64_t a : parameters.coefficients[f])
      if (a < 0) return false;
  }
  return true;
}

bool weakly_decreasing(const TermBank& bank, const ClampedLinearInterpretation& interpretation,
                       TermId l, TermId r) {
  return compare(bank, interpretation, l, r, false);
}

bool strictly_decreasing(const TermBank& bank, const ClampedLinearInterpretation& interpretation,
                         TermId l, TermId r) {
  return compare(bank, interpretation, l, r, true);
}

std::string describe_interpretation(const Signature& signature,
                                    const ClampedLinearInterpretation& interpretation,
                                    const std::string& separator,
                                    const std::vector<SymbolId>& shown) {
  const LinearInterpretation& parameters = interpretation.parameters;
  return describe_symbols(signature, shown, separator, [&](SymbolId f) {
    std::string sum = linear_sum_text(parameters.coefficients[f]);
    std::int64_t c = parameters.constants[f];
    std::string value;
    // With no variable terms a negative constant is max(0, c) = 0; otherwise c = -1 and sum "x1"
    // read as "max(0, x1 - 1)".
    if (c < 0)
      value = sum.empty() ? "0" : "max(0, " + sum + " - " + std::to_string(-c) + ")";
    else if (sum.empty())
      value = std::to_string(c);
    else
      value = c == 0 ? sum : std::to_string(c) + " + " + sum;
    return value;
  });
}

}  // namespace Termination
