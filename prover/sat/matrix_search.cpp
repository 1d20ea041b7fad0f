// SAT encoding of matrix interpretations (see matrix_search.hpp).
#include "sat/matrix_search.hpp"

#include <map>
#include <unordered_map>

#include "sat/formula.hpp"
#include "sat/order_constraints.hpp"
#include "sat/usable_encoding.hpp"

namespace Termination {
namespace {

using BitsVector = std::vector<Bits>;  // d entries
using BitsMatrix = std::vector<Bits>;  // d * d entries, row-major

// The affine form of a term: the constant vector plus, for each variable occurring in it, a matrix
// that multiplies that variable's value; a variable missing from the map has the zero matrix.
struct SymbolicAffine {
  BitsVector constant;
  std::map<VarId, BitsMatrix> matrices;
};

class MatrixEncoder {
 public:
  // Needs: scalar[f] only for symbols whose values are compared at the root of a constraint
  // and nowhere else; their rows below the first are 0.
  MatrixEncoder(Formula& formula, const Trs& trs, const MatrixShape& shape,
                const std::vector<bool>& scalar)
      : formula_(formula), trs_(trs), d_(shape.dimension) {
    // For each symbol: a constant vector of d numbers and one d-by-d matrix per argument position.
    for (SymbolId f = 0; f < trs.signature.size(); ++f) {
      auto free_number = [&](int row, int width) {
        // The rows below the first of a scalar symbol are the empty number, the constant 0, and
        // create no solver variables.
        return row > 0 && scalar[f] ? Bits{} : formula.number(width);
      };
      BitsVector c;
      for (int i = 0; i < d_; ++i) c.push_back(free_number(i, shape.constant_bits));
      constants_.push_back(std::move(c));
      std::vector<BitsMatrix> matrices;
      for (int a = 0; a < trs.signature.arity(f); ++a) {
        BitsMatrix m;
        // e / d_ is the row of entry e in row-major order; with d = 2, entries 0 and 1 lie in row
        // 0 and entries 2 and 3 in row 1.
        for (int e = 0; e < d_ * d_; ++e) m.push_back(free_number(e / d_, shape.entry_bits));
        // Adding 1 to the upper-left entry keeps it at least 1 in every model.
        if (shape.monotone) m[0] = formula.add(m[0], formula.constant(1));
        matrices.push_back(std::move(m));
      }
      matrices_.push_back(std::move(matrices));
    }
  }

  Lit decreasing(const Rule& rule, bool strict) {
    const SymbolicAffine& l = form(rule.lhs);
    const SymbolicAffine& r = form(rule.rhs);
    std::vector<Lit> parts;
    // Each component of the constant must decrease weakly; a strict rule also needs the first
    // component strictly greater.
    for (int i = 0; i < d_; ++i)
      parts.push_back(formula_.greater_equal(l.constant[i], r.constant[i]));
    if (strict) parts.push_back(formula_.greater(l.constant[0], r.constant[0]));
    // Only variables of the right side need checking, because a variable only on the left adds a
    // nonnegative term; when l lacks x, the empty number (0) is compared against r's matrix, which
    // forces its entries to 0.
    for (const auto& [x, m] : r.matrices) {
      auto it = l.matrices.find(x);
      for (int e = 0; e < d_ * d_; ++e)
        parts.push_back(
            formula_.greater_equal(it == l.matrices.end() ? Bits{} : it->second[e], m[e]));
    }
    return formula_.conj(parts);
  }

  MatrixInterpretation interpretation() const {
    MatrixInterpretation out;
    out.dimension = d_;
    for (SymbolId f = 0; f < trs_.signature.size(); ++f) {
      out.constants.push_back(values(constants_[f]));
      std::vector<Matrix> matrices;
      for (const BitsMatrix& m : matrices_[f]) matrices.push_back(values(m));
      out.matrices.push_back(std::move(matrices));
    }
    return out;
  }

  // Returns: for each of weak, whether its root's rules are usable for pairs when the arguments
  // with an all-zero matrix are filtered away.
  std::vector<Lit> usable(const std::vector<Rule>& weak, const std::vector<Rule>& pairs) {
    // Argument a of f counts as kept when any entry of its matrix is nonzero.
    return encode_usable(formula_, trs_.bank, weak, pairs, [&](SymbolId f, int a) {
      std::vector<Lit> nonzero;
      for (const Bits& entry : matrices_[f][a]) nonzero.push_back(-formula_.is_zero(entry));
      return formula_.disj(nonzero);
    });
  }

 private:
  std::vector<std::int64_t> values(const std::vector<Bits>& entries) const {
    std::vector<std::int64_t> out;
    // Needs a satisfiable model; entries are read as unsigned numbers and then converted.
    for (const Bits& b : entries) out.push_back(static_cast<std::int64_t>(formula_.value(b)));
    return out;
  }

  const SymbolicAffine& form(TermId t) {
    auto it = forms_.find(t);
    if (it != forms_.end()) return it->second;
    // The form is completed before it is inserted; compute() reaches form() for the arguments, and
    // references into the unordered_map stay valid across those insertions, so inner in compute()
    // stays usable.
    SymbolicAffine out = compute(t);
    return forms_.emplace(t, std::move(out)).first->second;
  }

  SymbolicAffine compute(TermId t) {
    const TermBank& bank = trs_.bank;
    SymbolicAffine out;
    out.constant.assign(d_, Bits{});
    // Once the deadline has passed every form is zero; the caller's later check() then throws.
    if (formula_.expired()) return out;
    if (bank.is_variable(t)) {
      // A variable x is itself: zero constant and the identity matrix for x.
      BitsMatrix identity(d_ * d_, Bits{});
      for (int i = 0; i < d_; ++i) identity[i * d_ + i] = formula_.constant(1);
      out.matrices[bank.variable_of(t)] = identity;
      return out;
    }
    SymbolId f = bank.symbol_of(t);
    out.constant = constants_[f];
    std::vector<TermId> args = bank.copy_args(t);
    for (std::size_t a = 0; a < args.size(); ++a) {
      const BitsMatrix& m = matrices_[f][a];
      const SymbolicAffine& inner = form(args[a]);
      // Computes constant_i as c_f,i plus the sum over k of M[i][k] * c(t_a)[k]; with d = 1, c_f =
      // 2 and M = 3, f(x) gets constant 2 and x matrix 3, and f(f(x)) gets constant 2 + 3*2 = 8
      // and x matrix 9.
      for (int i = 0; i < d_; ++i)
        for (int k = 0; k < d_; ++k)
          out.constant[i] =
              formula_.add(out.constant[i], formula_.multiply(m[i * d_ + k], inner.constant[k]));
      // Multiplies M by the argument's matrix for each variable (target[i][j] += M[i][k] *
      // b[k][j]); a variable occurring in several arguments adds up in one matrix.
      for (const auto& [x, b] : inner.matrices) {
        auto [it, fresh] = out.matrices.try_emplace(x, BitsMatrix(d_ * d_, Bits{}));
        BitsMatrix& target = it->second;
        for (int i = 0; i < d_; ++i)
          for (int j = 0; j < d_; ++j)
            for (int k = 0; k < d_; ++k)
              target[i * d_ + j] =
                  formula_.add(target[i * d_ + j], formula_.multiply(m[i * d_ + k], b[k * d_ + j]));
      }
    }
    return out;
  }

  Formula& formula_;
  const Trs& trs_;
  int d_;
  std::vector<BitsVector> constants_;
  std::vector<std::vector<BitsMatrix>> matrices_;
  std::unordered_map<TermId, SymbolicAffine> forms_;
};

// Returns: for each symbol, whether it occurs only at the roots of the sides of the rules that
// must decrease with at least one strictly (the tuple symbols of dependency pairs). Only the first
// component of their values is ever compared, so the other rows can be 0 without losing any
// solution, which leaves the solver fewer unknowns.
std::vector<bool> root_only_symbols(const Trs& trs, const PolyConstraints& constraints) {
  const TermBank& bank = trs.bank;
  // at_root marks symbols heading a side of a strict_some rule; inside marks a symbol found
  // anywhere else.
  std::vector<bool> at_root(trs.signature.size(), false), inside(trs.signature.size(), false);
  auto mark_inside = [&](TermId t, auto& self) -> void {
    if (bank.is_variable(t)) return;
    inside[bank.symbol_of(t)] = true;
    for (TermId a : bank.args(t)) self(a, self);
  };
  // Only the sides' arguments count as inside here: for F(x) -> F(s(x)), F is at the root and s is
  // inside.
  for (const Rule& rule : constraints.strict_some)
    for (TermId side : {rule.lhs, rule.rhs}) {
      if (bank.is_variable(side)) continue;
      at_root[bank.symbol_of(side)] = true;
      for (TermId a : bank.args(side)) mark_inside(a, mark_inside);
    }
  // Every symbol of a strict or weak rule counts as inside, roots included, since these rules
  // compare every component.
  for (const auto* rules : {&constraints.strict, &constraints.weak})
    for (const Rule& rule : *rules) {
      mark_inside(rule.lhs, mark_inside);
      mark_inside(rule.rhs, mark_inside);
    }
  std::vector<bool> out(trs.signature.size());
  // A symbol is scalar only if it occurs at some root and never inside.
  for (std::size_t f = 0; f < out.size(); ++f) out[f] = at_root[f] && !inside[f];
  return out;
}

}  // namespace

std::optional<MatrixInterpretation> find_matrix_interpretation(const Trs& trs,
                                                               const PolyConstraints& constraints,
                                                               const MatrixShape& shape,
                                                               const Deadline& deadline) {
  Formula formula(deadline);
  MatrixEncoder encoder(formula, trs, shape, root_only_symbols(trs, constraints));
  if (!solve_interpretation_constraints(formula, encoder, constraints, deadline)) {
    return std::nullopt;
  }
  return encoder.interpretation();
}

}  // namespace Termination
