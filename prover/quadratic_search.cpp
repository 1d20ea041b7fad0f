// SAT encoding of quadratic polynomial interpretations (see quadratic_search.hpp).
#include "quadratic_search.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_map>

#include "formula.hpp"
#include "order_constraints.hpp"
#include "usable_encoding.hpp"

namespace Termination {
namespace {

using SymbolicPolynomial = std::map<Monomial, Bits>;

// Builds, inside one formula, a circuit for the polynomial of each term under unknown
// coefficients, and reads a model back into a QuadraticInterpretation. The coefficient numbers are
// created once in the constructor; polynomial memoises per term, so decreasing and the usable
// callback share the circuits of shared subterms. interpretation reads the formula's model, so it
// belongs after a successful solve.
class QuadraticEncoder {
 public:
  QuadraticEncoder(Formula& formula, const Trs& trs, const QuadraticShape& shape)
      : formula_(formula), trs_(trs), max_degree_(shape.max_degree) {
    for (SymbolId f = 0; f < trs.signature.size(); ++f) {
      int n = trs.signature.arity(f);
      constants_.push_back(formula.number(shape.constant_bits));
      // Only entries with i <= j get a number; those below the diagonal stay empty Bits.
      std::vector<Bits> linear, products(n * n);
      for (int i = 0; i < n; ++i) linear.push_back(formula.number(shape.coefficient_bits));
      for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) products[i * n + j] = formula.number(shape.product_bits);
      linear_.push_back(std::move(linear));
      products_.push_back(std::move(products));
    }
  }

  // The same coefficient-wise test as the checker's, over symbolic coefficients: each coefficient
  // of [r] is bounded by that of [l], and strict also compares the constants.
  Lit decreasing(const Rule& rule, bool strict) {
    // l stays valid while r is computed: polynomial returns references into an unordered_map,
    // whose elements do not move on insertion.
    const SymbolicPolynomial& l = polynomial(rule.lhs);
    const SymbolicPolynomial& r = polynomial(rule.rhs);
    std::vector<Lit> parts;
    for (const auto& [monomial, c] : r)
      parts.push_back(formula_.greater_equal(coefficient(l, monomial), c));
    if (strict) parts.push_back(formula_.greater(coefficient(l, {}), coefficient(r, {})));
    return formula_.conj(parts);
  }

  // Returns: for each of weak, whether its root's rules are usable for pairs when the arguments
  // that no non-zero coefficient involves are filtered away.
  std::vector<Lit> usable(const std::vector<Rule>& weak, const std::vector<Rule>& pairs) {
    return encode_usable(formula_, trs_.bank, weak, pairs, [&](SymbolId f, int a) {
      int n = trs_.signature.arity(f);
      std::vector<Lit> nonzero{-formula_.is_zero(linear_[f][a])};
      for (int j = 0; j < n; ++j) {
        // std::min and std::max map the pair (a, j) to the upper triangle, the only entries
        // holding numbers; j = a covers the square of argument a.
        nonzero.push_back(-formula_.is_zero(products_[f][std::min(a, j) * n + std::max(a, j)]));
      }
      return formula_.disj(nonzero);
    });
  }

  QuadraticInterpretation interpretation() const {
    QuadraticInterpretation out;
    for (SymbolId f = 0; f < trs_.signature.size(); ++f) {
      out.constants.push_back(value(constants_[f]));
      out.linear.push_back(values(linear_[f]));
      out.products.push_back(values(products_[f]));
    }
    return out;
  }

 private:
  std::int64_t value(const Bits& b) const { return static_cast<std::int64_t>(formula_.value(b)); }

  std::vector<std::int64_t> values(const std::vector<Bits>& numbers) const {
    std::vector<std::int64_t> out;
    for (const Bits& b : numbers) out.push_back(value(b));
    return out;
  }

  static Bits coefficient(const SymbolicPolynomial& p, const Monomial& m) {
    auto it = p.find(m);
    return it == p.end() ? Bits{} : it->second;
  }

  // Changes: target += k * p.
  void add_scaled(SymbolicPolynomial& target, const SymbolicPolynomial& p, const Bits& k) {
    for (const auto& [monomial, c] : p) add_term(target, monomial, formula_.multiply(k, c));
  }

  // Changes: target += k * p * q, with the monomials beyond the degree bound required to vanish.
  void add_product(SymbolicPolynomial& target, const SymbolicPolynomial& p,
                   const SymbolicPolynomial& q, const Bits& k) {
    for (const auto& [m1, c1] : p)
      for (const auto& [m2, c2] : q) {
        Bits term = formula_.multiply(k, formula_.multiply(c1, c2));
        // A product above the degree bound is not kept as a monomial but must vanish: with
        // max_degree 2, {x, y} times {z} has degree 3, so its term is required to be 0.
        if (static_cast<int>(m1.size() + m2.size()) > max_degree_) {
          formula_.require(formula_.is_zero(term));
          continue;
        }
        Monomial m;
        std::merge(m1.begin(), m1.end(), m2.begin(), m2.end(), std::back_inserter(m));
        add_term(target, m, term);
      }
  }

  void add_term(SymbolicPolynomial& target, const Monomial& m, const Bits& term) {
    // An empty term adds nothing and creates no key.
    if (term.empty()) return;
    Bits& c = target[m];
    c = formula_.add(c, term);
  }

  const SymbolicPolynomial& polynomial(TermId t) {
    auto it = polynomials_.find(t);
    if (it != polynomials_.end()) return it->second;
    // compute may itself insert subterms into polynomials_, so the result is emplaced only once it
    // is finished.
    SymbolicPolynomial out = compute(t);
    return polynomials_.emplace(t, std::move(out)).first->second;
  }

  SymbolicPolynomial compute(TermId t) {
    const TermBank& bank = trs_.bank;
    SymbolicPolynomial out;
    // Once the formula's deadline has expired no more circuit is built; the term gets an empty
    // polynomial.
    if (formula_.expired()) return out;
    if (bank.is_variable(t)) {
      out[Monomial{bank.variable_of(t)}] = formula_.constant(1);
      return out;
    }
    SymbolId f = bank.symbol_of(t);
    std::vector<TermId> args = bank.copy_args(t);
    int n = static_cast<int>(args.size());
    std::vector<const SymbolicPolynomial*> inner;
    // Pointers into polynomials_ stay valid as later arguments are inserted, since unordered_map
    // nodes do not move.
    for (TermId a : args) inner.push_back(&polynomial(a));
    add_term(out, {}, constants_[f]);
    for (int i = 0; i < n; ++i) {
      add_scaled(out, *inner[i], linear_[f][i]);
      for (int j = i; j < n; ++j) add_product(out, *inner[i], *inner[j], products_[f][i * n + j]);
    }
    return out;
  }

  Formula& formula_;
  const Trs& trs_;
  int max_degree_;
  std::vector<Bits> constants_;
  std::vector<std::vector<Bits>> linear_;
  std::vector<std::vector<Bits>> products_;
  std::unordered_map<TermId, SymbolicPolynomial> polynomials_;
};

}  // namespace

std::optional<QuadraticInterpretation> find_quadratic_interpretation(
    const Trs& trs, const PolyConstraints& constraints, const QuadraticShape& shape,
    const Deadline& deadline) {
  Formula formula(deadline);
  QuadraticEncoder encoder(formula, trs, shape);
  // The model is read back only after the constraints are satisfied.
  if (!solve_interpretation_constraints(formula, encoder, constraints, deadline))
    return std::nullopt;
  return encoder.interpretation();
}

}  // namespace Termination
