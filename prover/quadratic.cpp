// Evaluation of quadratic polynomial interpretations with overflow checks (see quadratic.hpp).
#include "quadratic.hpp"

#include <algorithm>
#include <iterator>

#include "interpretation_text.hpp"
#include "restrict_warning.hpp"

namespace Termination {
namespace {

// Changes: target += k * p. Returns: false on overflow.
bool add_scaled(NaturalPolynomial& target, const NaturalPolynomial& p, std::int64_t k) {
  // A zero factor adds nothing, and returning early keeps target untouched, since target[monomial]
  // below would otherwise insert an entry for each monomial of p.
  if (k == 0) return true;
  for (const auto& [monomial, coefficient] : p) {
    std::int64_t term;
    // Both the scaled coefficient and the sum are checked; on overflow target is left partly
    // updated, which evaluate tolerates because it then discards its result.
    if (__builtin_mul_overflow(k, coefficient, &term)) return false;
    if (__builtin_add_overflow(target[monomial], term, &target[monomial])) return false;
  }
  return true;
}

// Changes: target += k * p * q. Returns: false on overflow.
bool add_product(NaturalPolynomial& target, const NaturalPolynomial& p, const NaturalPolynomial& q,
                 std::int64_t k) {
  if (k == 0) return true;
  for (const auto& [m1, c1] : p)
    for (const auto& [m2, c2] : q) {
      Monomial m;
      // Both monomials are sorted variable lists, so merging keeps the sorted-with-repetition key
      // form: {x} and {x, y} give {x, x, y}, the same key whichever side came first.
      std::merge(m1.begin(), m1.end(), m2.begin(), m2.end(), std::back_inserter(m));
      std::int64_t term;
      // The term c1 * c2 * k is built in two checked steps, e.g. 3 * 4 = 12, then 12 * 2 = 24.
      if (__builtin_mul_overflow(c1, c2, &term) || __builtin_mul_overflow(term, k, &term))
        return false;
      if (__builtin_add_overflow(target[m], term, &target[m])) return false;
    }
  return true;
}

// A monomial absent from p counts as coefficient 0, so the two sides of a comparison need not
// share keys.
std::int64_t coefficient(const NaturalPolynomial& p, const Monomial& m) {
  auto it = p.find(m);
  return it == p.end() ? 0 : it->second;
}

bool compare(const TermBank& bank, const QuadraticInterpretation& interpretation, TermId l,
             TermId r, bool strict) {
  // Either side overflowing fails the comparison rather than deciding it.
  auto left = evaluate(bank, interpretation, l);
  auto right = evaluate(bank, interpretation, r);
  if (!left || !right) return false;
  // Only the monomials of the right side need a check: one that occurs only on the left has a
  // natural coefficient, at least the right side's 0.
  for (const auto& [monomial, c] : *right)
    if (coefficient(*left, monomial) < c) return false;
  // For strict the constants must differ too: [l] = 2 + x against [r] = 1 + x passes, while 1 + x
  // against 1 + x passes only the weak check.
  return !strict || coefficient(*left, {}) > coefficient(*right, {});
}

// "..." + std::to_string(...) trips a GCC 12 false positive (see restrict_warning.hpp).
KORVATH_RESTRICT_FALSE_POSITIVE_BEGIN
std::string term_text(std::int64_t coefficient, const std::string& variables) {
  // A coefficient of 1 is left out, so the text reads x1 rather than 1*x1.
  if (coefficient == 1) return variables;
  return std::to_string(coefficient) + "*" + variables;
}

std::string describe_symbol(const Signature& signature,
                            const QuadraticInterpretation& interpretation, SymbolId f) {
  int n = signature.arity(f);
  // The constant is always printed, even 0; only non-zero linear and upper-triangle product terms
  // follow, with arguments numbered from 1.
  std::string rhs = std::to_string(interpretation.constants[f]);
  for (int i = 0; i < n; ++i)
    if (interpretation.linear[f][i] != 0)
      rhs += " + " + term_text(interpretation.linear[f][i], "x" + std::to_string(i + 1));
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j)
      if (std::int64_t b = interpretation.products[f][i * n + j]; b != 0)
        rhs += " + " + term_text(b, "x" + std::to_string(i + 1) + "*x" + std::to_string(j + 1));
  return interpreted_symbol(signature, f) + " = " + rhs;
}
KORVATH_RESTRICT_FALSE_POSITIVE_END

}  // namespace

bool well_formed(const Signature& signature, const QuadraticInterpretation& interpretation) {
  int symbols = signature.size();
  if (static_cast<int>(interpretation.constants.size()) != symbols ||
      static_cast<int>(interpretation.linear.size()) != symbols ||
      static_cast<int>(interpretation.products.size()) != symbols)
    return false;
  for (SymbolId f = 0; f < symbols; ++f) {
    int n = signature.arity(f);
    const auto& linear = interpretation.linear[f];
    const auto& products = interpretation.products[f];
    if (interpretation.constants[f] < 0 || static_cast<int>(linear.size()) != n ||
        static_cast<int>(products.size()) != n * n)
      return false;
    if (std::any_of(linear.begin(), linear.end(), [](std::int64_t a) { return a < 0; }))
      return false;
    // evaluate and describe_symbol read only entries with j >= i, so every entry below the
    // diagonal is required to be 0.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (products[i * n + j] < 0 || (j < i && products[i * n + j] != 0)) return false;
  }
  return true;
}

std::optional<NaturalPolynomial> evaluate(const TermBank& bank,
                                          const QuadraticInterpretation& interpretation, TermId t) {
  // A variable denotes the polynomial with the single monomial of that variable and coefficient 1.
  if (bank.is_variable(t)) return NaturalPolynomial{{Monomial{bank.variable_of(t)}, 1}};
  SymbolId f = bank.symbol_of(t);
  auto args = bank.args(t);
  int n = static_cast<int>(args.size());
  std::vector<NaturalPolynomial> inner;
  for (TermId a : args) {
    auto p = evaluate(bank, interpretation, a);
    if (!p) return std::nullopt;
    inner.push_back(std::move(*p));
  }
  NaturalPolynomial out;
  // A zero constant is not stored, keeping the empty monomial out of the map.
  if (interpretation.constants[f] != 0) out[{}] = interpretation.constants[f];
  for (int i = 0; i < n; ++i) {
    if (!add_scaled(out, inner[i], interpretation.linear[f][i])) return std::nullopt;
    // Starting j at i visits each unordered pair of arguments once, squares included: for n = 2
    // the pairs are (0,0), (0,1) and (1,1).
    for (int j = i; j < n; ++j)
      if (!add_product(out, inner[i], inner[j], interpretation.products[f][i * n + j]))
        return std::nullopt;
  }
  // Entries left with coefficient 0 are dropped, so the result lists only monomials that occur.
  std::erase_if(out, [](const auto& entry) { return entry.second == 0; });
  return out;
}

bool weakly_decreasing(const TermBank& bank, const QuadraticInterpretation& interpretation,
                       TermId l, TermId r) {
  return compare(bank, interpretation, l, r, false);
}

bool strictly_decreasing(const TermBank& bank, const QuadraticInterpretation& interpretation,
                         TermId l, TermId r) {
  return compare(bank, interpretation, l, r, true);
}

bool regards(const QuadraticInterpretation& interpretation, SymbolId f, int i) {
  int n = static_cast<int>(interpretation.linear[f].size());
  if (interpretation.linear[f][i] != 0) return true;
  // Argument i can occur in row i or column i of the product matrix: for n = 2 and i = 1 the loop
  // reads indices 2 and 3, then 1 and 3.
  for (int j = 0; j < n; ++j)
    if (interpretation.products[f][i * n + j] != 0 || interpretation.products[f][j * n + i] != 0)
      return true;
  return false;
}

std::string describe_interpretation(const Signature& signature,
                                    const QuadraticInterpretation& interpretation,
                                    const std::string& separator,
                                    const std::vector<SymbolId>& shown) {
  std::string out;
  for (SymbolId f : shown_or_all(signature, shown)) {
    // The separator goes only between symbols, never before the first.
    if (!out.empty()) out += separator;
    out += describe_symbol(signature, interpretation, f);
  }
  return out;
}

}  // namespace Termination
