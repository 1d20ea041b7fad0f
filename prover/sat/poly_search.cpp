// SAT encoding of linear interpretations (see poly_search.hpp).
#include "sat/poly_search.hpp"

#include <map>
#include <unordered_map>

#include "sat/formula.hpp"
#include "sat/order_constraints.hpp"
#include "sat/usable_encoding.hpp"

namespace Termination {
namespace {

// An integer held as plus - minus (minus stays empty without negative constants).
struct SignedBits {
  Bits plus, minus;
};

// The linear forms that bracket a term's value: equal coefficients, a lower and an upper
// constant; the same constant twice unless constants may be negative (check/clamped_linear.hpp).
struct SymbolicForm {
  SignedBits upper, lower;
  std::map<VarId, Bits> coefficients;
};

class PolyEncoder {
 public:
  PolyEncoder(Formula& formula, const Trs& trs, const PolyShape& shape)
      : formula_(formula), trs_(trs), negative_(shape.negative_bits > 0) {
    for (SymbolId f = 0; f < trs.signature.size(); ++f) {
      constants_.push_back({formula.number(shape.constant_bits),
                            negative_ ? formula.number(shape.negative_bits) : Bits{}});
      std::vector<Bits> coefficients;
      for (int i = 0; i < trs.signature.arity(f); ++i) {
        Bits a = formula.number(shape.coefficient_bits);
        coefficients.push_back(shape.monotone ? formula.add(a, formula.constant(1)) : a);
      }
      coefficients_.push_back(std::move(coefficients));
    }
  }

  // Returns: the literal for [l] >= [r] (strict: [l] > [r]).
  Lit decreasing(const Rule& rule, bool strict) {
    const SymbolicForm& l = form(rule.lhs);
    const SymbolicForm& r = form(rule.rhs);
    // lower(l) - upper(r), compared with 0 as lower.plus + upper.minus against the rest.
    Bits gain = formula_.add(l.lower.plus, r.upper.minus);
    Bits loss = formula_.add(r.upper.plus, l.lower.minus);
    std::vector<Lit> parts;
    parts.push_back(strict ? formula_.greater(gain, loss) : formula_.greater_equal(gain, loss));
    for (const auto& [x, b] : r.coefficients) {
      auto it = l.coefficients.find(x);
      parts.push_back(formula_.greater_equal(it == l.coefficients.end() ? Bits{} : it->second, b));
    }
    return formula_.conj(parts);
  }

  // Returns: for each of weak, the literal "its root symbol's rules are usable for pairs with
  // respect to the zero-coefficient filtering".
  std::vector<Lit> usable(const std::vector<Rule>& weak, const std::vector<Rule>& pairs) {
    return encode_usable(formula_, trs_.bank, weak, pairs,
                         [&](SymbolId f, int i) { return -formula_.is_zero(coefficients_[f][i]); });
  }

  LinearInterpretation interpretation() const {
    LinearInterpretation out;
    for (SymbolId f = 0; f < trs_.signature.size(); ++f) {
      const SignedBits& c = constants_[f];
      out.constants.push_back(static_cast<std::int64_t>(formula_.value(c.plus)) -
                              static_cast<std::int64_t>(formula_.value(c.minus)));
      std::vector<std::int64_t> coefficients;
      for (const Bits& a : coefficients_[f])
        coefficients.push_back(static_cast<std::int64_t>(formula_.value(a)));
      out.coefficients.push_back(std::move(coefficients));
    }
    return out;
  }

 private:
  const SymbolicForm& form(TermId t) {
    auto it = forms_.find(t);
    if (it != forms_.end()) return it->second;
    SymbolicForm out = compute(t);
    return forms_.emplace(t, std::move(out)).first->second;
  }

  SymbolicForm compute(TermId t) {
    const TermBank& bank = trs_.bank;
    SymbolicForm out;
    if (formula_.expired()) return out;
    if (bank.is_variable(t)) {
      out.coefficients[bank.variable_of(t)] = formula_.constant(1);
      return out;
    }
    SymbolId f = bank.symbol_of(t);
    out.upper = out.lower = constants_[f];
    const auto& args = bank.args(t);
    bool ground = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const Bits& a = coefficients_[f][i];
      const SymbolicForm& inner = form(args[i]);
      add_scaled(out.upper, a, inner.upper);
      if (negative_) add_scaled(out.lower, a, inner.lower);
      for (const auto& [x, b] : inner.coefficients)
        out.coefficients[x] = formula_.add(out.coefficients[x], formula_.multiply(a, b));
      ground = ground && inner.coefficients.empty();
    }
    if (!negative_) {
      out.lower = out.upper;
      return out;
    }
    // max(0, k + q) <= q for k < 0: a negative upper constant becomes 0.
    Lit natural = formula_.greater_equal(out.upper.plus, out.upper.minus);
    for (Bits* bits : {&out.upper.plus, &out.upper.minus})
      for (Lit& bit : *bits) bit = formula_.conj(natural, bit);
    if (ground) out.lower = out.upper;
    return out;
  }

  // Changes: sum += a * term, on both parts.
  void add_scaled(SignedBits& sum, const Bits& a, const SignedBits& term) {
    sum.plus = formula_.add(sum.plus, formula_.multiply(a, term.plus));
    if (negative_) sum.minus = formula_.add(sum.minus, formula_.multiply(a, term.minus));
  }

  Formula& formula_;
  const Trs& trs_;
  bool negative_;
  std::vector<SignedBits> constants_;
  std::vector<std::vector<Bits>> coefficients_;
  std::unordered_map<TermId, SymbolicForm> forms_;
};

}  // namespace

std::optional<LinearInterpretation> find_linear_interpretation(const Trs& trs,
                                                               const PolyConstraints& constraints,
                                                               const PolyShape& shape,
                                                               const Deadline& deadline) {
  Formula formula(deadline);
  PolyEncoder encoder(formula, trs, shape);
  if (!solve_interpretation_constraints(formula, encoder, constraints, deadline)) {
    return std::nullopt;
  }
  return encoder.interpretation();
}

}  // namespace Termination
