// Evaluation of matrix interpretations with overflow checks (see matrix.hpp).
#include "check/matrix.hpp"

#include "check/interpretation_text.hpp"

namespace Termination {
namespace {

// The naturals with + and *.
struct Naturals {
  // The neutral elements and the carrier test that evaluate_form and fits read from the semiring
  // parameter.
  static constexpr std::int64_t zero = 0;
  static constexpr std::int64_t one = 1;
  // Only non-negative values belong to the carrier.
  static bool contains(std::int64_t v) { return v >= 0; }
  // Changes: target += a * b. Returns: false on overflow.
  static bool fuse(std::int64_t& target, std::int64_t a, std::int64_t b) {
    std::int64_t product;
    // The product and the sum are both checked; either overflow makes the caller give up the
    // evaluation.
    if (__builtin_mul_overflow(a, b, &product)) return false;
    return !__builtin_add_overflow(target, product, &target);
  }
};

// Compares entrywise over a's length, so b must have at least as many entries.
bool at_least(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] < b[i]) return false;
  return true;
}

// Evaluates both sides, failing on overflow, then demands that the left constant and the left
// matrix of every variable of r are entrywise at least those of r. A variable missing on the left
// counts as an all-zero matrix. Variables found only on the left need no check, since their
// entries are naturals. For example, with d = 1, [f](x) = 2x + 1, l = f(x) and r = x, the
// constants are 1 > 0 and the matrices are 2 >= 1.
bool compare(const TermBank& bank, const MatrixInterpretation& interpretation, TermId l, TermId r,
             bool strict) {
  auto left = evaluate(bank, interpretation, l);
  auto right = evaluate(bank, interpretation, r);
  if (!left || !right || !at_least(left->constant, right->constant)) return false;
  // A strict decrease needs the first constant component to be strictly larger; the other
  // components only need the weak test above.
  if (strict && left->constant[0] <= right->constant[0]) return false;
  int d = interpretation.dimension;
  for (const auto& [x, m] : right->matrices) {
    auto it = left->matrices.find(x);
    if (!at_least(it == left->matrices.end() ? Matrix(d * d, 0) : it->second, m)) return false;
  }
  return true;
}

}  // namespace

bool well_formed(const Signature& signature, const MatrixInterpretation& interpretation) {
  return fits<Naturals>(signature, interpretation.dimension, interpretation.constants,
                        interpretation.matrices);
}

std::optional<AffineForm> evaluate(const TermBank& bank, const MatrixInterpretation& interpretation,
                                   TermId t) {
  return evaluate_form<Naturals>(bank, interpretation.dimension, interpretation.constants,
                                 interpretation.matrices, t);
}

bool weakly_decreasing(const TermBank& bank, const MatrixInterpretation& interpretation, TermId l,
                       TermId r) {
  return compare(bank, interpretation, l, r, false);
}

bool strictly_decreasing(const TermBank& bank, const MatrixInterpretation& interpretation, TermId l,
                         TermId r) {
  return compare(bank, interpretation, l, r, true);
}

bool strictly_monotone(const MatrixInterpretation& interpretation) {
  for (const auto& matrices : interpretation.matrices)
    for (const Matrix& m : matrices)
      if (m.empty() || m[0] < 1) return false;
  return true;
}

std::string describe_interpretation(const Signature& signature,
                                    const MatrixInterpretation& interpretation,
                                    const std::string& separator,
                                    const std::vector<SymbolId>& shown) {
  // Entries are written as plain decimals, and "+" joins the terms.
  auto entry = [](std::int64_t v) { return std::to_string(v); };
  return describe_symbols(signature, shown, separator, [&](SymbolId f) {
    return affine_text(interpretation.matrices[f], interpretation.constants[f],
                       interpretation.dimension, "+", entry);
  });
}

bool matrix_orients(const Trs& trs, const MatrixProof& proof) {
  const MatrixInterpretation& interpretation = proof.interpretation;
  // Well-formedness is checked first so that the later checks can rely on every matrix having d *
  // d entries.
  if (!well_formed(trs.signature, interpretation) || !strictly_monotone(interpretation))
    return false;
  for (const Rule& rule : trs.rules)
    if (!strictly_decreasing(trs.bank, interpretation, rule.lhs, rule.rhs)) return false;
  return true;
}

}  // namespace Termination
