// Evaluation of arctic matrix interpretations with overflow checks (see arctic.hpp).
#include "arctic.hpp"

#include "interpretation_text.hpp"

namespace Termination {
namespace {

constexpr std::int64_t kMinusInfinity = kArcticMinusInfinity;

// Changes: target = max(target, a + b), with minus infinity absorbing in the sum.
// Returns: false on overflow.
bool max_of_sum(std::int64_t& target, std::int64_t a, std::int64_t b) {
  if (a == kMinusInfinity || b == kMinusInfinity) return true;
  std::int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return false;
  target = std::max(target, sum);
  return true;
}

// Changes: target = target (+) m * v. Returns: false on overflow.
bool max_matrix_vector(Vector& target, const Matrix& m, const Vector& v, int d) {
  for (int i = 0; i < d; ++i)
    for (int k = 0; k < d; ++k)
      if (!max_of_sum(target[i], m[i * d + k], v[k])) return false;
  return true;
}

// Changes: target = target (+) a * b. Returns: false on overflow.
bool max_matrix_product(Matrix& target, const Matrix& a, const Matrix& b, int d) {
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < d; ++k)
        if (!max_of_sum(target[i * d + j], a[i * d + k], b[k * d + j])) return false;
  return true;
}

bool dominates(std::int64_t a, std::int64_t b) {
  return b == kMinusInfinity || a > b;
}

// Which entries a comparison requires to be >> (all others >=).
enum class Strictness { None, FirstComponent, Everywhere };

// Returns: whether a is entrywise >= b, and >> on the entries that strictness names (rows of
// width columns; the first row is the first component).
bool entries_compare(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b,
                     int columns, Strictness strictness) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    bool strict = strictness == Strictness::Everywhere ||
                  (strictness == Strictness::FirstComponent && static_cast<int>(i) < columns);
    if (strict ? !dominates(a[i], b[i]) : a[i] < b[i]) return false;
  }
  return true;
}

bool compare(const TermBank& bank, const ArcticInterpretation& interpretation, TermId l, TermId r,
             Strictness strictness) {
  auto left = evaluate(bank, interpretation, l);
  auto right = evaluate(bank, interpretation, r);
  int d = interpretation.dimension;
  if (!left || !right) return false;
  // The constant is a column vector: its first row is its first component.
  if (!entries_compare(left->constant, right->constant, 1, strictness)) return false;
  for (const auto& [x, m] : right->matrices) {
    auto it = left->matrices.find(x);
    const Matrix& lm = it == left->matrices.end() ? Matrix(d * d, kMinusInfinity) : it->second;
    if (!entries_compare(lm, m, d, strictness)) return false;
  }
  return true;
}

bool arctic_natural(std::int64_t v) {
  return v >= 0 || v == kMinusInfinity;
}

bool somewhere_finite(const Vector& constant, const std::vector<Matrix>& matrices) {
  if (constant[0] != kMinusInfinity) return true;
  for (const Matrix& m : matrices)
    if (m[0] != kMinusInfinity) return true;
  return false;
}

}  // namespace

bool well_formed(const Signature& signature, const ArcticInterpretation& interpretation) {
  int n = signature.size(), d = interpretation.dimension;
  if (d < 1 || static_cast<int>(interpretation.constants.size()) != n ||
      static_cast<int>(interpretation.matrices.size()) != n)
    return false;
  for (SymbolId f = 0; f < n; ++f) {
    const Vector& c = interpretation.constants[f];
    if (static_cast<int>(c.size()) != d) return false;
    for (std::int64_t v : c)
      if (!arctic_natural(v)) return false;
    if (static_cast<int>(interpretation.matrices[f].size()) != signature.arity(f)) return false;
    for (const Matrix& m : interpretation.matrices[f]) {
      if (static_cast<int>(m.size()) != d * d) return false;
      for (std::int64_t v : m)
        if (!arctic_natural(v)) return false;
    }
    if (!somewhere_finite(c, interpretation.matrices[f])) return false;
  }
  return true;
}

std::optional<ArcticForm> evaluate(const TermBank& bank, const ArcticInterpretation& interpretation,
                                   TermId t) {
  int d = interpretation.dimension;
  ArcticForm out;
  if (bank.is_variable(t)) {
    out.constant.assign(d, kMinusInfinity);
    Matrix identity(d * d, kMinusInfinity);
    for (int i = 0; i < d; ++i) identity[i * d + i] = 0;
    out.matrices[bank.variable_of(t)] = identity;
    return out;
  }
  SymbolId f = bank.symbol_of(t);
  out.constant = interpretation.constants[f];
  auto args = bank.args(t);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Matrix& m = interpretation.matrices[f][i];
    auto inner = evaluate(bank, interpretation, args[i]);
    if (!inner || !max_matrix_vector(out.constant, m, inner->constant, d)) return std::nullopt;
    for (const auto& [x, a] : inner->matrices) {
      auto [it, fresh] = out.matrices.try_emplace(x, Matrix(d * d, kMinusInfinity));
      if (!max_matrix_product(it->second, m, a, d)) return std::nullopt;
    }
  }
  return out;
}

bool weakly_decreasing(const TermBank& bank, const ArcticInterpretation& interpretation, TermId l,
                       TermId r) {
  return compare(bank, interpretation, l, r, Strictness::None);
}

bool strictly_decreasing(const TermBank& bank, const ArcticInterpretation& interpretation, TermId l,
                         TermId r) {
  return compare(bank, interpretation, l, r, Strictness::Everywhere);
}

bool first_component_decreasing(const TermBank& bank, const ArcticInterpretation& interpretation,
                                TermId l, TermId r) {
  return compare(bank, interpretation, l, r, Strictness::FirstComponent);
}

bool strictly_monotone(const Signature& signature, const ArcticInterpretation& interpretation) {
  for (SymbolId f = 0; f < signature.size(); ++f) {
    if (signature.arity(f) > 1) return false;
    if (signature.arity(f) == 1)
      for (std::int64_t v : interpretation.constants[f])
        if (v != kMinusInfinity) return false;
  }
  return true;
}

std::string describe_interpretation(const Signature& signature,
                                    const ArcticInterpretation& interpretation,
                                    const std::string& separator,
                                    const std::vector<SymbolId>& shown) {
  auto entry = [](std::int64_t v) {
    return v == kMinusInfinity ? std::string("-inf") : std::to_string(v);
  };
  std::string out;
  for (SymbolId f : shown_or_all(signature, shown)) {
    if (!out.empty()) out += separator;
    out +=
        describe_affine_symbol(signature, f, interpretation.matrices[f],
                               interpretation.constants[f], interpretation.dimension, "(+)", entry);
  }
  return out;
}

}  // namespace Termination
