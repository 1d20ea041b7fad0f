// SAT encoding of the LPO constraints (see lpo_search.hpp).
#include "lpo_search.hpp"

#include <bit>
#include <unordered_map>

#include "formula.hpp"
#include "order_constraints.hpp"
#include "term_ops.hpp"

namespace Termination {
namespace {

// Encodes "s is greater than t in the LPO" as a literal, using a precedence level per symbol and,
// when status is free, two status bits per symbol. Results are built lazily and memoized per pair.
// find_lpo solves all rule constraints through solve_all_decreasing and then reads the model back
// with proof().
class LpoEncoder {
 public:
  LpoEncoder(Formula& formula, const Trs& trs, bool with_status)
      : formula_(formula), bank_(trs.bank), with_status_(with_status) {
    // Gives enough bits to number levels 0 to n-1. For example, 5 symbols take bit_width(4) = 3
    // bits, and one symbol still gets 1 bit.
    int width = std::max(1, static_cast<int>(std::bit_width(
                                static_cast<unsigned>(std::max(1, trs.signature.size() - 1)))));
    for (SymbolId f = 0; f < trs.signature.size(); ++f) {
      levels_.push_back(formula.number(width));
      // Status only matters from two arguments on; below that both bits stay false.
      bool free = with_status && trs.signature.arity(f) >= 2;
      multiset_.push_back(free ? formula.fresh() : Formula::bottom());
      reversed_.push_back(free ? formula.fresh() : Formula::bottom());
      // Forbids both bits at once, so each symbol ends up with exactly one of three statuses.
      if (free) formula.clause({-multiset_.back(), -reversed_.back()});
    }
  }

  Lit greater(TermId s, TermId t) {
    // After expiry, every comparison encodes to false and is not memoized.
    if (formula_.expired()) return Formula::bottom();
    // Puts s in the high 32 bits and t in the low 32 bits, so (s, t) and (t, s) get different
    // keys.
    std::uint64_t key = (static_cast<std::uint64_t>(s) << 32) | static_cast<std::uint32_t>(t);
    auto it = memo_.find(key);
    if (it != memo_.end()) return it->second;
    Lit result = encode(s, t);
    memo_.emplace(key, result);
    return result;
  }

  LpoProof proof() const {
    LpoProof out;
    // A higher level means higher precedence, matching formula_.greater(levels_[f], levels_[g]) in
    // encode.
    for (const Bits& b : levels_) out.levels.push_back(static_cast<int>(formula_.value(b)));
    if (!with_status_) return out;
    for (std::size_t f = 0; f < levels_.size(); ++f)
      out.status.push_back(formula_.value(multiset_[f])   ? Status::Multiset
                           : formula_.value(reversed_[f]) ? Status::RightToLeft
                                                          : Status::LeftToRight);
    return out;
  }

 private:
  Lit encode(TermId s, TermId t) {
    // Neither an equal term nor a variable on the left is ever strictly greater. A variable on the
    // right is smaller exactly when it occurs in s.
    if (s == t || bank_.is_variable(s)) return Formula::bottom();
    if (bank_.is_variable(t)) return is_subterm(bank_, t, s) ? Formula::top() : Formula::bottom();
    std::vector<Lit> cases;
    for (TermId si : bank_.args(s)) cases.push_back(si == t ? Formula::top() : greater(si, t));
    Lit subterm_case = formula_.disj(cases);
    // Once some argument equals t or is already known to be greater, the precedence and status
    // cases cannot change the result.
    if (subterm_case == Formula::top()) return subterm_case;
    std::vector<Lit> dominates;
    for (TermId tj : bank_.args(t)) dominates.push_back(greater(s, tj));
    Lit all = formula_.conj(dominates);
    SymbolId f = bank_.symbol_of(s), g = bank_.symbol_of(t);
    // The same root symbol has no precedence case, only the status comparison.
    Lit precedence_case = f == g ? Formula::bottom() : formula_.greater(levels_[f], levels_[g]);
    // Equal levels make f and g equivalent, so their arguments are compared by a shared status.
    Lit lex_case = formula_.conj(equivalent(f, g), same_status_case(f, g, s, t));
    return formula_.disj(subterm_case,
                         formula_.conj(all, formula_.disj(precedence_case, lex_case)));
  }

  Lit equivalent(SymbolId f, SymbolId g) {
    return f == g ? Formula::top() : formula_.equal(levels_[f], levels_[g]);
  }

  // Returns: f and g share a status and the arguments of s beat those of t under it.
  Lit same_status_case(SymbolId f, SymbolId g, TermId s, TermId t) {
    Lit left_to_right = formula_.conj(-multiset_[f], -reversed_[f]);
    Lit same = f == g ? Formula::top()
                      : formula_.conj(formula_.iff(multiset_[f], multiset_[g]),
                                      formula_.iff(reversed_[f], reversed_[g]));
    // This left-to-right case is the only one when status is fixed, because both bits stay false
    // then.
    Lit by_status = formula_.conj(left_to_right, lexicographic(s, t, false));
    // Right-to-left and multiset cases are added only when s has at least two arguments, matching
    // the constructor's free bits.
    if (with_status_ && bank_.args(s).size() >= 2) {
      by_status = formula_.disj(by_status, formula_.conj(reversed_[f], lexicographic(s, t, true)));
      by_status = formula_.disj(by_status, formula_.conj(multiset_[f], multiset(s, t)));
    }
    return formula_.conj(same, by_status);
  }

  Lit lexicographic(TermId s, TermId t, bool reversed) {
    const auto& ss = bank_.args(s);
    const auto& ts = bank_.args(t);
    std::size_t n = ss.size();
    // Arguments of different counts never compare lexicographically.
    if (n != ts.size()) return Formula::bottom();
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t k = reversed ? n - 1 - i : i;
      // The first differing argument decides. For f(a,b) against f(c,b), left to right compares a
      // with c; right to left skips the equal b and also compares a with c.
      if (ss[k] != ts[k]) return greater(ss[k], ts[k]);
    }
    // All arguments equal gives no strict decrease.
    return Formula::bottom();
  }

  // Dershowitz-Manna on the arguments, with syntactic equality (as the checker computes it).
  Lit multiset(TermId s, TermId t) {
    auto [left, right] = multiset_difference(bank_, s, t);
    // When every argument of s also occurs in t, s cannot dominate.
    if (left.empty()) return Formula::bottom();
    std::vector<Lit> covered;
    // Each argument left over on t's side must be beaten by some argument left over on s's side.
    for (TermId tj : right) {
      std::vector<Lit> by;
      for (TermId si : left) by.push_back(greater(si, tj));
      covered.push_back(formula_.disj(by));
    }
    return formula_.conj(covered);
  }

  Formula& formula_;
  const TermBank& bank_;
  bool with_status_;
  std::vector<Bits> levels_;
  std::vector<Lit> multiset_, reversed_;  // status bits by symbol (both false: left to right)
  std::unordered_map<std::uint64_t, Lit> memo_;
};

}  // namespace

// Returns nothing when no precedence and status assignment makes every rule decrease.
std::optional<LpoProof> find_lpo(const Trs& trs, const Deadline& deadline, bool with_status) {
  Formula formula(deadline);
  LpoEncoder encoder(formula, trs, with_status);
  if (!solve_all_decreasing(formula, encoder, trs, deadline)) return std::nullopt;
  return encoder.proof();
}

}  // namespace Termination
