// SAT encoding of bounded pairs (see bounded_search.hpp).
#include "sat/bounded_search.hpp"

#include <map>
#include <unordered_map>

#include "sat/formula.hpp"
#include "sat/order_constraints.hpp"

namespace Termination {
namespace {

// Widths of the unknown numbers: ordinary coefficients and constants are 0 or 1, constants of
// tuple symbols 0 to 3.
constexpr int kCoefficientBits = 1;
constexpr int kConstantBits = 1;
constexpr int kTupleConstantBits = 2;

// A linear form over variables, constant plus coefficient times variable, with natural unknowns.
struct NaturalForm {
  Bits constant;
  std::map<VarId, Bits> coefficients;
};

// The value of a term rooted by a tuple symbol: added - taken.
struct SplitForm {
  // e.g. added 2 + x and taken 1 denote 1 + x.
  NaturalForm added, taken;
};

// Non-tuple symbols are read as linear functions with natural unknown coefficients; tuple symbols
// get a second, subtracted set, so a term they root has an integer value over the natural values
// of its arguments. Comparisons move the taken parts to the other side, keeping both sides natural
// forms that dominates compares coefficient by coefficient. natural and split memoise per term.
class BoundedEncoder {
 public:
  BoundedEncoder(Formula& formula, const Trs& trs, const std::vector<bool>& tuple)
      : formula_(formula), trs_(trs) {
    for (SymbolId f = 0; f < trs.signature.size(); ++f) {
      // Only tuple symbols get taken parts; for the others they stay empty Bits.
      int constant_bits = tuple[f] ? kTupleConstantBits : kConstantBits;
      constants_.push_back(formula.number(constant_bits));
      taken_constants_.push_back(tuple[f] ? formula.number(kTupleConstantBits) : Bits{});
      std::vector<Bits> added, taken;
      for (int i = 0; i < trs.signature.arity(f); ++i) {
        added.push_back(formula.number(kCoefficientBits));
        taken.push_back(tuple[f] ? formula.number(kCoefficientBits) : Bits{});
      }
      coefficients_.push_back(std::move(added));
      taken_coefficients_.push_back(std::move(taken));
    }
  }

  // Returns: the literal for [l] >= [r] (reversed: [r] >= [l]), both sides natural terms.
  Lit natural_decreasing(const Rule& rule, bool reversed) {
    // Reversed demands [r] >= [l], for rules under an argument whose tuple coefficient is
    // negative, where growth of the argument lowers the tuple's value.
    if (reversed) return dominates(natural(rule.rhs), natural(rule.lhs), false);
    return dominates(natural(rule.lhs), natural(rule.rhs), false);
  }

  // Returns: the literal for [a] >= [b] (strict: >) of terms rooted by tuple symbols.
  Lit at_least(TermId a, TermId b, bool strict) {
    const SplitForm& x = split(a);
    const SplitForm& y = split(b);
    // [a] - [b] >= 0 is rewritten as added_a + taken_b >= added_b + taken_a: for [a] = (2 + x) - 1
    // and [b] = x - 0, 2 + x against x + 1 holds.
    return dominates(sum(x.added, y.taken), sum(y.added, x.taken), strict);
  }

  Lit non_negative(TermId a) {
    const SplitForm& x = split(a);
    return dominates(x.added, x.taken, false);
  }

  // Returns: the literal "coefficient i of the tuple symbol f is negative" (positive).
  Lit negative(SymbolId f, int i) {
    // The coefficient is added minus taken, so it is negative exactly when taken exceeds added:
    // added 0 and taken 1 give -1.
    return formula_.greater(taken_coefficients_[f][i], coefficients_[f][i]);
  }
  Lit positive(SymbolId f, int i) {
    return formula_.greater(coefficients_[f][i], taken_coefficients_[f][i]);
  }

  Lit meets(const BoundObligation& o) {
    using Kind = BoundObligation::Kind;
    // Holds and Fails need no circuit; All and Any recurse into their parts.
    switch (o.kind) {
      case Kind::Holds:
        return Formula::top();
      case Kind::Fails:
        return Formula::bottom();
      case Kind::NonNegative:
        return non_negative(o.first);
      case Kind::AtLeast:
        return at_least(o.first, o.second, false);
      case Kind::All:
      case Kind::Any: {
        std::vector<Lit> parts;
        for (const BoundObligation& part : o.parts) parts.push_back(meets(part));
        return o.kind == Kind::All ? formula_.conj(parts) : formula_.disj(parts);
      }
    }
    // Reached only for a kind outside the switch.
    return Formula::bottom();
  }

  IntegerInterpretation interpretation() const {
    IntegerInterpretation out;
    LinearInterpretation& p = out.parameters;
    auto value = [&](const Bits& b) { return static_cast<std::int64_t>(formula_.value(b)); };
    for (SymbolId f = 0; f < trs_.signature.size(); ++f) {
      // Each value is read back as added minus taken, turning the two natural numbers into one
      // integer.
      p.constants.push_back(value(constants_[f]) - value(taken_constants_[f]));
      std::vector<std::int64_t> coefficients;
      for (std::size_t i = 0; i < coefficients_[f].size(); ++i)
        coefficients.push_back(value(coefficients_[f][i]) - value(taken_coefficients_[f][i]));
      p.coefficients.push_back(std::move(coefficients));
    }
    return out;
  }

 private:
  Lit dominates(const NaturalForm& l, const NaturalForm& r, bool strict) {
    std::vector<Lit> parts{strict ? formula_.greater(l.constant, r.constant)
                                  : formula_.greater_equal(l.constant, r.constant)};
    // Only variables of r need checks: a variable only in l has a natural coefficient; a variable
    // missing from l is compared against empty Bits.
    for (const auto& [x, b] : r.coefficients) {
      auto it = l.coefficients.find(x);
      parts.push_back(formula_.greater_equal(it == l.coefficients.end() ? Bits{} : it->second, b));
    }
    return formula_.conj(parts);
  }

  NaturalForm sum(const NaturalForm& a, const NaturalForm& b) {
    // Variables new to a get an entry through operator[] before the add.
    NaturalForm out = a;
    out.constant = formula_.add(out.constant, b.constant);
    for (const auto& [x, c] : b.coefficients)
      out.coefficients[x] = formula_.add(out.coefficients[x], c);
    return out;
  }

  // Changes: form += a * inner.
  void add_scaled(NaturalForm& form, const Bits& a, const NaturalForm& inner) {
    form.constant = formula_.add(form.constant, formula_.multiply(a, inner.constant));
    for (const auto& [x, b] : inner.coefficients)
      form.coefficients[x] = formula_.add(form.coefficients[x], formula_.multiply(a, b));
  }

  const NaturalForm& natural(TermId t) {
    auto it = naturals_.find(t);
    if (it != naturals_.end()) return it->second;
    NaturalForm out;
    const TermBank& bank = trs_.bank;
    if (bank.is_variable(t)) {
      // A variable is the form with coefficient 1 for itself and no constant.
      out.coefficients[bank.variable_of(t)] = formula_.constant(1);
    } else if (!formula_.expired()) {
      SymbolId f = bank.symbol_of(t);
      out.constant = constants_[f];
      std::vector<TermId> args = bank.copy_args(t);
      for (std::size_t i = 0; i < args.size(); ++i) {
        // The reference into naturals_ stays valid while further subterms are inserted, as
        // unordered_map nodes do not move.
        const NaturalForm& inner = natural(args[i]);
        add_scaled(out, coefficients_[f][i], inner);
      }
    }
    return naturals_.emplace(t, std::move(out)).first->second;
  }

  const SplitForm& split(TermId t) {
    auto it = splits_.find(t);
    if (it != splits_.end()) return it->second;
    SplitForm out;
    const TermBank& bank = trs_.bank;
    SymbolId f = bank.symbol_of(t);
    out.added.constant = constants_[f];
    out.taken.constant = taken_constants_[f];
    std::vector<TermId> args = bank.copy_args(t);
    for (std::size_t i = 0; i < args.size(); ++i) {
      // Arguments of a tuple symbol are natural terms; each is scaled once by the added and once
      // by the taken coefficient.
      const NaturalForm& inner = natural(args[i]);
      add_scaled(out.added, coefficients_[f][i], inner);
      add_scaled(out.taken, taken_coefficients_[f][i], inner);
    }
    return splits_.emplace(t, std::move(out)).first->second;
  }

  Formula& formula_;
  const Trs& trs_;
  std::vector<Bits> constants_, taken_constants_;
  std::vector<std::vector<Bits>> coefficients_, taken_coefficients_;
  std::unordered_map<TermId, NaturalForm> naturals_;
  std::unordered_map<TermId, SplitForm> splits_;
};

}  // namespace

std::optional<DpStep> find_bounded_pair(DpProblem& problem, const std::vector<int>& component,
                                        const Deadline& deadline) {
  auto obligations = bounded_pair_obligations(problem, component);
  if (!obligations) return std::nullopt;
  const Trs& trs = problem.trs;
  Formula formula(deadline);
  BoundedEncoder encoder(formula, trs, obligations->tuple);
  // A positive argument needs its rules weakly decreasing, a negative one needs them weakly
  // increasing; with coefficient 0 neither literal holds and the rules are free.
  for (const UsableArgument& usable : obligations->usable) {
    Lit positive = encoder.positive(usable.tuple, usable.argument);
    Lit negative = encoder.negative(usable.tuple, usable.argument);
    for (int i : usable.rules) {
      formula.clause({-positive, encoder.natural_decreasing(trs.rules[i], false)});
      formula.clause({-negative, encoder.natural_decreasing(trs.rules[i], true)});
    }
  }
  std::vector<Lit> some;
  // Every pair of the component must decrease weakly; bounds[i] belongs to component[i].
  for (std::size_t i = 0; i < component.size(); ++i) {
    const Rule& pair = problem.pairs[component[i]];
    formula.require(encoder.at_least(pair.lhs, pair.rhs, false));
    // A pair counts as strict only when it decreases strictly and meets its bound obligation.
    some.push_back(formula.conj(encoder.at_least(pair.lhs, pair.rhs, true),
                                encoder.meets(obligations->bounds[i])));
  }
  formula.require(formula.disj(some));
  formula.check();
  if (!solve_within(formula, deadline)) return std::nullopt;
  DpStep step{component, BoundedPair{encoder.interpretation()}};
  // The model is checked again by step_removes; a step it rejects is not returned.
  if (!step_removes(problem, step)) return std::nullopt;
  return step;
}

}  // namespace Termination
