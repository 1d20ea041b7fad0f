// SAT encoding of arctic matrix interpretations (see arctic_search.hpp).
#include "arctic_search.hpp"

#include <unordered_map>

#include "formula.hpp"
#include "order_constraints.hpp"
#include "usable_encoding.hpp"

namespace Termination {
namespace {

// One arctic entry as circuits. The default, finite constant false with no value bits, is minus
// infinity, and a missing value bit reads as 0.
struct ArcticNumber {
  Lit finite = Formula::bottom();
  Bits value;
};

using ArcticEntries = std::vector<ArcticNumber>;  // a vector (d) or a row-major matrix (d * d)

struct SymbolicArcticForm {
  ArcticEntries constant;
  std::map<VarId, ArcticEntries> matrices;
};

class ArcticEncoder {
 public:
  ArcticEncoder(Formula& formula, const Trs& trs, const ArcticShape& shape)
      : formula_(formula), trs_(trs), d_(shape.dimension), monotone_(shape.monotone) {
    // With monotone, a symbol with arguments keeps the default all-minus-infinity constant vector,
    // as rule removal requires; every other symbol gets an unknown constant.
    for (SymbolId f = 0; f < trs.signature.size(); ++f) {
      int arity = trs.signature.arity(f);
      ArcticEntries c(d_);
      if (!monotone_ || arity == 0)
        for (ArcticNumber& entry : c) entry = unknown(shape.entry_bits);
      std::vector<ArcticEntries> matrices;
      for (int a = 0; a < arity; ++a) {
        ArcticEntries m;
        for (int e = 0; e < d_ * d_; ++e) m.push_back(unknown(shape.entry_bits));
        matrices.push_back(std::move(m));
      }
      // Somewhere finite means the first constant component or the upper-left entry of some
      // matrix; a monotone unary symbol must have the upper-left entry of its one matrix
      // (somewhere[1]) finite, and a constant's list holds only c[0].
      std::vector<Lit> somewhere{c[0].finite};
      for (const ArcticEntries& m : matrices) somewhere.push_back(m[0].finite);
      formula.require(monotone_ && arity == 1 ? somewhere[1] : formula.disj(somewhere));
      constants_.push_back(std::move(c));
      matrices_.push_back(std::move(matrices));
    }
  }

  Lit decreasing(const Rule& rule, bool strict) {
    // Both references survive the second form call, since unordered_map keeps element addresses
    // across inserts and rehashes.
    const SymbolicArcticForm& l = form(rule.lhs);
    const SymbolicArcticForm& r = form(rule.rhs);
    std::vector<Lit> parts;
    // The constant is a column vector: its first row is its first component.
    compare(l.constant, r.constant, 1, strict, parts);
    // A variable missing from [l] compares against default entries, all minus infinity, which
    // satisfy >= or >> only where [r] is infinite too.
    ArcticEntries missing(d_ * d_);
    for (const auto& [x, m] : r.matrices) {
      auto it = l.matrices.find(x);
      compare(it == l.matrices.end() ? missing : it->second, m, d_, strict, parts);
    }
    return formula_.conj(parts);
  }

  // Returns: for each of weak, whether its root's rules are usable for pairs when the arguments
  // with an all-infinite matrix are filtered away.
  std::vector<Lit> usable(const std::vector<Rule>& weak, const std::vector<Rule>& pairs) {
    // Argument a of f counts as regarded when any entry of its matrix may be finite; an
    // all-infinite matrix erases the argument from the value.
    return encode_usable(formula_, trs_.bank, weak, pairs, [&](SymbolId f, int a) {
      std::vector<Lit> finite;
      for (const ArcticNumber& entry : matrices_[f][a]) finite.push_back(entry.finite);
      return formula_.disj(finite);
    });
  }

  ArcticInterpretation interpretation() const {
    ArcticInterpretation out;
    out.dimension = d_;
    for (SymbolId f = 0; f < trs_.signature.size(); ++f) {
      out.constants.push_back(values(constants_[f]));
      std::vector<Matrix> matrices;
      for (const ArcticEntries& m : matrices_[f]) matrices.push_back(values(m));
      out.matrices.push_back(std::move(matrices));
    }
    return out;
  }

 private:
  ArcticNumber unknown(int bits) { return {formula_.fresh(), formula_.number(bits)}; }

  // An entry whose finite literal is false in the model reads as minus infinity, whatever its
  // value bits hold.
  std::vector<std::int64_t> values(const ArcticEntries& entries) const {
    std::vector<std::int64_t> out;
    for (const ArcticNumber& entry : entries)
      out.push_back(formula_.value(entry.finite)
                        ? static_cast<std::int64_t>(formula_.value(entry.value))
                        : kArcticMinusInfinity);
    return out;
  }

  ArcticNumber times(const ArcticNumber& a, const ArcticNumber& b) {
    Lit finite = formula_.conj(a.finite, b.finite);
    // When the conjunction is the constant false a factor is known infinite, so no adder is built.
    if (finite == Formula::bottom()) return {};
    return {finite, formula_.add(a.value, b.value)};
  }

  ArcticNumber max(const ArcticNumber& a, const ArcticNumber& b) {
    // A side known to be infinite can never win the max, so the other is returned without gates.
    if (a.finite == Formula::bottom()) return b;
    if (b.finite == Formula::bottom()) return a;
    // take_a holds when a is finite and b is infinite or no larger; a finite 3 against b finite 1
    // selects 3, and an infinite a selects b's bits, meaningless only when finite ends up false.
    Lit take_a = formula_.conj(a.finite, formula_.disj(-b.finite, at_least(a.value, b.value)));
    Bits value;
    // Bits are selected one by one up to the longer operand, the shorter one padded with 0.
    for (std::size_t i = 0; i < std::max(a.value.size(), b.value.size()); ++i)
      value.push_back(formula_.ite(take_a, bit(a.value, i), bit(b.value, i)));
    return {formula_.disj(a.finite, b.finite), value};
  }

  Lit at_least(const Bits& a, const Bits& b) { return formula_.greater_equal(a, b); }

  static Lit bit(const Bits& a, std::size_t i) { return i < a.size() ? a[i] : Formula::bottom(); }

  // Changes: parts gets a >= b entrywise, with >> on the first row (of width columns) when
  // strict, or on every entry when strict and monotone.
  void compare(const ArcticEntries& a, const ArcticEntries& b, int columns, bool strict,
               std::vector<Lit>& parts) {
    for (std::size_t i = 0; i < b.size(); ++i) {
      // Strict entries are the first row (indices below columns) for a reduction pair, and every
      // entry for rule removal.
      bool dominate = strict && (monotone_ || static_cast<int>(i) < columns);
      Lit holds =
          dominate ? formula_.greater(a[i].value, b[i].value) : at_least(a[i].value, b[i].value);
      // An infinite b satisfies both >= and >>; otherwise a must be finite and its value must
      // compare.
      parts.push_back(formula_.disj(-b[i].finite, formula_.conj(a[i].finite, holds)));
    }
  }

  const SymbolicArcticForm& form(TermId t) {
    auto it = forms_.find(t);
    if (it != forms_.end()) return it->second;
    SymbolicArcticForm out = compute(t);
    // compute calls form for subterms, so a term's entry is stored only once it is complete.
    return forms_.emplace(t, std::move(out)).first->second;
  }

  SymbolicArcticForm compute(TermId t) {
    const TermBank& bank = trs_.bank;
    SymbolicArcticForm out;
    out.constant.assign(d_, ArcticNumber{});
    // After expiry no more gates are built; the all-minus-infinity constant with no matrices is
    // returned.
    if (formula_.expired()) return out;
    if (bank.is_variable(t)) {
      ArcticEntries identity(d_ * d_);
      // A variable denotes itself: finite 0 (top with no bits) on the diagonal and minus infinity
      // elsewhere.
      for (int i = 0; i < d_; ++i) identity[i * d_ + i] = {Formula::top(), {}};
      out.matrices[bank.variable_of(t)] = identity;
      return out;
    }
    SymbolId f = bank.symbol_of(t);
    out.constant = constants_[f];
    std::vector<TermId> args = bank.copy_args(t);
    for (std::size_t a = 0; a < args.size(); ++a) {
      const ArcticEntries& m = matrices_[f][a];
      const SymbolicArcticForm& inner = form(args[a]);
      // The arctic product M*c folds into the constant with max: entry i is the max over k of
      // M[i][k] + c[k].
      for (int i = 0; i < d_; ++i)
        for (int k = 0; k < d_; ++k)
          out.constant[i] = max(out.constant[i], times(m[i * d_ + k], inner.constant[k]));
      for (const auto& [x, b] : inner.matrices) {
        // A variable met for the first time starts from an all-minus-infinity matrix, the neutral
        // element of max.
        auto [it, fresh] = out.matrices.try_emplace(x, ArcticEntries(d_ * d_));
        ArcticEntries& target = it->second;
        // The arctic matrix product M*B of this argument is merged entrywise into the variable's
        // matrix.
        for (int i = 0; i < d_; ++i)
          for (int j = 0; j < d_; ++j)
            for (int k = 0; k < d_; ++k)
              target[i * d_ + j] = max(target[i * d_ + j], times(m[i * d_ + k], b[k * d_ + j]));
      }
    }
    return out;
  }

  Formula& formula_;
  const Trs& trs_;
  int d_;
  bool monotone_;
  std::vector<ArcticEntries> constants_;
  std::vector<std::vector<ArcticEntries>> matrices_;
  std::unordered_map<TermId, SymbolicArcticForm> forms_;
};

bool unary_signature(const Signature& signature) {
  for (SymbolId f = 0; f < signature.size(); ++f)
    if (signature.arity(f) > 1) return false;
  return true;
}

}  // namespace

std::optional<ArcticInterpretation> find_arctic_interpretation(const Trs& trs,
                                                               const PolyConstraints& constraints,
                                                               const ArcticShape& shape,
                                                               const Deadline& deadline) {
  // Max over arguments does not keep >>, so no monotone interpretation exists here and no formula
  // is built.
  if (shape.monotone && !unary_signature(trs.signature)) return std::nullopt;
  Formula formula(deadline);
  ArcticEncoder encoder(formula, trs, shape);
  if (!solve_interpretation_constraints(formula, encoder, constraints, deadline))
    return std::nullopt;
  return encoder.interpretation();
}

}  // namespace Termination
