// SAT encoding of the KBO constraints (see kbo_search.hpp).
#include "kbo_search.hpp"

#include <bit>
#include <map>
#include <unordered_map>

#include "formula.hpp"
#include "order_constraints.hpp"
#include "term_ops.hpp"

namespace Termination {
namespace {

// Each symbol's weight is an unsigned number of this many bits, so a weight ranges over 0..15.
constexpr int kWeightBits = 4;

// Adds sign for each symbol occurrence and each variable occurrence; run with +1 on s and then -1
// on t, it leaves the net counts of s minus t.
void count_occurrences(const TermBank& bank, TermId t, int sign, std::map<SymbolId, long>& symbols,
                       long& variables) {
  if (bank.is_variable(t)) {
    variables += sign;
    return;
  }
  symbols[bank.symbol_of(t)] += sign;
  for (TermId a : bank.args(t)) count_occurrences(bank, a, sign, symbols, variables);
}

// Fails as soon as some variable occurs more often in t than in s, e.g. s = f(x) and t = g(x, x).
bool variables_dominate(const TermBank& bank, TermId s, TermId t) {
  for (VarId x : variables_of(bank, t))
    if (count_variable(bank, s, x) < count_variable(bank, t, x)) return false;
  return true;
}

class KboEncoder {
 public:
  KboEncoder(Formula& formula, const Trs& trs) : formula_(formula), bank_(trs.bank) {
    int n = trs.signature.size();
    // Enough bits to give n symbols distinct levels: n = 5 gives bit_width(4) = 3, so levels 0..7;
    // n = 1 still gets one bit.
    int width =
        std::max(1, static_cast<int>(std::bit_width(static_cast<unsigned>(std::max(1, n - 1)))));
    for (SymbolId f = 0; f < n; ++f) {
      weights_.push_back(formula.number(kWeightBits));
      levels_.push_back(formula.number(width));
    }
    admissibility(trs.signature);
  }

  Lit greater(TermId s, TermId t) {
    // An expired formula gets bottom, and that answer is not stored in the memo.
    if (formula_.expired()) return Formula::bottom();
    // Packs s into the high and t into the low 32 bits, so (s, t) and (t, s) get different
    // entries.
    std::uint64_t key = (static_cast<std::uint64_t>(s) << 32) | static_cast<std::uint32_t>(t);
    auto it = memo_.find(key);
    if (it != memo_.end()) return it->second;
    Lit result = encode(s, t);
    memo_.emplace(key, result);
    return result;
  }

  KboProof proof() const {
    KboProof out;
    for (const Bits& b : weights_) out.weights.push_back(static_cast<int>(formula_.value(b)));
    for (const Bits& b : levels_) out.levels.push_back(static_cast<int>(formula_.value(b)));
    return out;
  }

 private:
  void admissibility(const Signature& signature) {
    for (SymbolId f = 0; f < signature.size(); ++f) {
      // A constant may not have weight zero.
      if (signature.arity(f) == 0) formula_.require(-formula_.is_zero(weights_[f]));
      if (signature.arity(f) != 1) continue;
      // A unary symbol of weight zero must have a level above every other symbol.
      Lit zero = formula_.is_zero(weights_[f]);
      for (SymbolId g = 0; g < signature.size(); ++g)
        if (g != f) formula_.clause({-zero, formula_.greater(levels_[f], levels_[g])});
    }
  }

  Lit encode(TermId s, TermId t) {
    // Equal terms are never strictly ordered, and a variable is greater than nothing.
    if (s == t || bank_.is_variable(s)) return Formula::bottom();
    // s is a non-variable term distinct from t here, so containing t makes it strictly greater.
    if (bank_.is_variable(t)) return is_subterm(bank_, t, s) ? Formula::top() : Formula::bottom();
    if (!variables_dominate(bank_, s, t)) return Formula::bottom();
    auto [heavier, same] = compare_weights(s, t);
    Lit tie = formula_.conj(same, tie_break(s, t));
    return formula_.disj(heavier, tie);
  }

  std::pair<Lit, Lit> compare_weights(TermId s, TermId t) {
    std::map<SymbolId, long> symbols;
    long variables = 0;
    count_occurrences(bank_, s, 1, symbols, variables);
    count_occurrences(bank_, t, -1, symbols, variables);
    // variables_dominate has passed, so the net variable count is not negative and the cast keeps
    // its value; each variable occurrence adds 1.
    Bits positive = formula_.constant(static_cast<std::uint64_t>(variables));
    Bits negative;
    // Symbols with a net count of zero cancel. For s = f(a, a) and t = f(b), f cancels and the
    // comparison is 2·w(a) against w(b).
    for (const auto& [f, c] : symbols) {
      if (c > 0) positive = formula_.add(positive, formula_.scale(weights_[f], c));
      if (c < 0) negative = formula_.add(negative, formula_.scale(weights_[f], -c));
    }
    return {formula_.greater(positive, negative), formula_.equal(positive, negative)};
  }

  Lit tie_break(TermId s, TermId t) {
    SymbolId f = bank_.symbol_of(s), g = bank_.symbol_of(t);
    // Heads differ: the level order decides.
    if (f != g) return formula_.greater(levels_[f], levels_[g]);
    const auto& ss = bank_.args(s);
    const auto& ts = bank_.args(t);
    // Same head and so the same arity: the first differing argument decides, through the memoized
    // greater.
    for (std::size_t k = 0; k < ss.size(); ++k)
      if (ss[k] != ts[k]) return greater(ss[k], ts[k]);
    return Formula::bottom();
  }

  Formula& formula_;
  const TermBank& bank_;
  std::vector<Bits> weights_;
  std::vector<Bits> levels_;
  std::unordered_map<std::uint64_t, Lit> memo_;
};

}  // namespace

// Returns nothing when solve_all_decreasing fails; otherwise the weights and levels are read back
// from the formula.
std::optional<KboProof> find_kbo(const Trs& trs, const Deadline& deadline) {
  Formula formula(deadline);
  KboEncoder encoder(formula, trs);
  if (!solve_all_decreasing(formula, encoder, trs, deadline)) return std::nullopt;
  return encoder.proof();
}

}  // namespace Termination
