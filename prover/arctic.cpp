// Evaluation of arctic matrix interpretations with overflow checks (see arctic.hpp).
#include "arctic.hpp"

#include "interpretation_text.hpp"

namespace Termination {
namespace {

// Minus infinity is the least int64, so the plain integer order puts it below every natural and >=
// needs no special case.
constexpr std::int64_t kMinusInfinity = kArcticMinusInfinity;

// The arctic naturals with max and +, minus infinity absorbing in the sum.
struct ArcticNaturals {
  // zero is the neutral element of max and one that of +, so a max over nothing is minus infinity
  // and an empty product adds 0.
  static constexpr std::int64_t zero = kMinusInfinity;
  static constexpr std::int64_t one = 0;
  // Only naturals and minus infinity are accepted; a finite negative entry is refused.
  static bool contains(std::int64_t v) { return v >= 0 || v == kMinusInfinity; }
  // Changes: target = max(target, a + b). Returns: false on overflow.
  static bool fuse(std::int64_t& target, std::int64_t a, std::int64_t b) {
    // A product with minus infinity is minus infinity, which can never raise the max, so target is
    // left as it is.
    if (a == kMinusInfinity || b == kMinusInfinity) return true;
    std::int64_t sum;
    // Only a finite sum can overflow: target 3, a 2, b 4 gives sum 6 and target 6, while a sum
    // past the int64 range reports failure and leaves target unchanged.
    if (__builtin_add_overflow(a, b, &sum)) return false;
    target = std::max(target, sum);
    return true;
  }
};

bool dominates(std::int64_t a, std::int64_t b) {
  // Every value, minus infinity included, dominates minus infinity; otherwise the integer order
  // must be strict.
  return b == kMinusInfinity || a > b;
}

// Which entries a comparison requires to be >> (all others >=).
enum class Strictness { None, FirstComponent, Everywhere };

// Returns: whether a is entrywise >= b, and >> on the entries that strictness names (rows of
// width columns; the first row is the first component).
bool entries_compare(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b,
                     int columns, Strictness strictness) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    // In row-major order the first row is indices 0 to columns-1, so FirstComponent makes only
    // those strict; a constant passed with columns 1 makes just its first component strict.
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
  // An overflow in either evaluation makes the comparison fail rather than decide it.
  if (!left || !right) return false;
  // The constant is a column vector: its first row is its first component.
  if (!entries_compare(left->constant, right->constant, 1, strictness)) return false;
  // Only variables of [r] are checked: a variable only in [l] faces the all-minus-infinity matrix
  // in [r], against which every entry is both >= and >>.
  for (const auto& [x, m] : right->matrices) {
    auto it = left->matrices.find(x);
    const Matrix& lm = it == left->matrices.end() ? Matrix(d * d, kMinusInfinity) : it->second;
    if (!entries_compare(lm, m, d, strictness)) return false;
  }
  return true;
}

bool somewhere_finite(const Vector& constant, const std::vector<Matrix>& matrices) {
  // Index 0 is read unguarded, which is why well_formed calls this only after fits has passed.
  if (constant[0] != kMinusInfinity) return true;
  for (const Matrix& m : matrices)
    if (m[0] != kMinusInfinity) return true;
  return false;
}

}  // namespace

bool well_formed(const Signature& signature, const ArcticInterpretation& interpretation) {
  if (!fits<ArcticNaturals>(signature, interpretation.dimension, interpretation.constants,
                            interpretation.matrices))
    return false;
  for (SymbolId f = 0; f < signature.size(); ++f)
    if (!somewhere_finite(interpretation.constants[f], interpretation.matrices[f])) return false;
  return true;
}

std::optional<ArcticForm> evaluate(const TermBank& bank, const ArcticInterpretation& interpretation,
                                   TermId t) {
  return evaluate_form<ArcticNaturals>(bank, interpretation.dimension, interpretation.constants,
                                       interpretation.matrices, t);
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
    // Max over two arguments does not keep >>, so any symbol of arity two or more refuses strict
    // monotonicity.
    if (signature.arity(f) > 1) return false;
    // A finite constant entry of a unary symbol could hide a strict decrease of its argument under
    // max, so each must be minus infinity; constants of arity 0 keep any vector.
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
    // Minus infinity prints as -inf, every other entry as its decimal value; the arctic sum is
    // shown as (+).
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
