// Evaluation of a term under a matrix interpretation over a semiring (the checker's matrices
// are over the naturals, + and *), written once for any scalar operation.
//
// A symbol f of arity n is read as [f](x1..xn) = M1*x1 (+) ... (+) Mn*xn (+) c, so a term denotes
// a form: a d x d matrix per variable and a constant vector, and [f(t1..tn)] is built from the
// forms of the ti by matrix-vector and matrix-matrix products in the semiring. A variable denotes
// the identity matrix and the zero vector. The scalar operation is the one parameter:
// Semiring::zero and Semiring::one are the neutral elements, Semiring::fuse(target, a, b) sets
// target = target (+) a (x) b and returns false on overflow, which fails the evaluation, and
// Semiring::contains(v) tells the carrier's entries apart from other numbers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/trs.hpp"

namespace Termination {

using Vector = std::vector<std::int64_t>;
using Matrix = std::vector<std::int64_t>;  // row-major, d * d entries

struct MatrixForm {
  Vector constant;
  std::map<VarId, Matrix> matrices;
};

namespace MatrixForms {

// Changes: target = target (+) m * v. Returns: false on overflow.
template <class Semiring>
bool fuse_matrix_vector(Vector& target, const Matrix& m, const Vector& v, int d) {
  for (int i = 0; i < d; ++i)
    for (int k = 0; k < d; ++k)
      if (!Semiring::fuse(target[i], m[i * d + k], v[k])) return false;
  return true;
}

// Changes: target = target (+) a * b. Returns: false on overflow.
template <class Semiring>
bool fuse_matrix_product(Matrix& target, const Matrix& a, const Matrix& b, int d) {
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < d; ++k)
        if (!Semiring::fuse(target[i * d + j], a[i * d + k], b[k * d + j])) return false;
  return true;
}

}  // namespace MatrixForms

// Returns: true iff d >= 1, every symbol of signature has a constant vector of d entries and a
// d x d matrix per argument, and every entry is in the semiring's carrier.
template <class Semiring>
bool fits(const Signature& signature, int d, const std::vector<Vector>& constants,
          const std::vector<std::vector<Matrix>>& matrices) {
  int n = signature.size();
  if (d < 1 || static_cast<int>(constants.size()) != n || static_cast<int>(matrices.size()) != n)
    return false;
  auto all_in_carrier = [](const std::vector<std::int64_t>& entries) {
    for (std::int64_t v : entries)
      if (!Semiring::contains(v)) return false;
    return true;
  };
  for (SymbolId f = 0; f < n; ++f) {
    if (static_cast<int>(constants[f].size()) != d || !all_in_carrier(constants[f])) return false;
    if (static_cast<int>(matrices[f].size()) != signature.arity(f)) return false;
    for (const Matrix& m : matrices[f])
      if (static_cast<int>(m.size()) != d * d || !all_in_carrier(m)) return false;
  }
  return true;
}

// Needs: constants[f] of d entries and matrices[f] of one d x d matrix per argument of f, for
// every symbol f of t. Returns: the form of t, or nothing on overflow.
template <class Semiring>
std::optional<MatrixForm> evaluate_form(const TermBank& bank, int d,
                                        const std::vector<Vector>& constants,
                                        const std::vector<std::vector<Matrix>>& matrices,
                                        TermId t) {
  MatrixForm out;
  if (bank.is_variable(t)) {
    out.constant.assign(d, Semiring::zero);
    Matrix identity(d * d, Semiring::zero);
    for (int i = 0; i < d; ++i) identity[i * d + i] = Semiring::one;
    out.matrices[bank.variable_of(t)] = identity;
    return out;
  }
  SymbolId f = bank.symbol_of(t);
  out.constant = constants[f];
  auto args = bank.args(t);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Matrix& m = matrices[f][i];
    auto inner = evaluate_form<Semiring>(bank, d, constants, matrices, args[i]);
    if (!inner || !MatrixForms::fuse_matrix_vector<Semiring>(out.constant, m, inner->constant, d))
      return std::nullopt;
    for (const auto& [x, a] : inner->matrices) {
      auto [it, fresh] = out.matrices.try_emplace(x, Matrix(d * d, Semiring::zero));
      if (!MatrixForms::fuse_matrix_product<Semiring>(it->second, m, a, d)) return std::nullopt;
    }
  }
  return out;
}

}  // namespace Termination
