// SAT encoding of the path orders (see path_order_encoder.hpp).
#include "sat/path_order_encoder.hpp"

#include <algorithm>
#include <bit>
#include <map>
#include <stdexcept>

#include "core/term_ops.hpp"
#include "sat/usable_encoding.hpp"

namespace Termination {
namespace {

// Each KBO weight is a free 4-bit number, from 0 to 15.
constexpr int kWeightBits = 4;

std::uint64_t pair_key(TermId s, TermId t) {
  // s fills the upper 32 bits and t the lower ones, so (s, t) and (t, s) get different keys.
  return (static_cast<std::uint64_t>(s) << 32) | static_cast<std::uint32_t>(t);
}

}  // namespace

// The weight-carrying occurrences of two terms: +1 per occurrence in the left term, -1 per
// occurrence in the right.
struct PathOrderEncoder::Occurrences {
  std::map<SymbolId, long> symbols;
  std::map<VarId, long> variables;
};

PathOrderEncoder::PathOrderEncoder(Formula& formula, const Trs& trs, PathOrderShape shape)
    : formula_(formula), bank_(trs.bank), signature_(trs.signature), shape_(shape) {
  if (shape_.kind == PathOrderKind::Kbo && shape_.filtering)
    throw std::logic_error("path order encoder: KBO with an argument filtering");
  // Every symbol is encoded before require_admissible_weights, which reads the weights and levels
  // of all symbols.
  for (SymbolId f = 0; f < signature_.size(); ++f) add_symbol(f);
  // A flat n-by-n memo for precedes; 0 means not yet encoded, because no literal is 0.
  precedence_memo_.assign(static_cast<std::size_t>(signature_.size()) * signature_.size(), 0);
  if (shape_.kind == PathOrderKind::Kbo) require_admissible_weights();
}

void PathOrderEncoder::add_symbol(SymbolId f) {
  // The level width is the bit count of n - 1, at least 1; e.g. 5 symbols give bit_width(4) = 3
  // bits, levels 0 to 7, so every symbol can get its own level.
  int width = std::max(
      1,
      static_cast<int>(std::bit_width(static_cast<unsigned>(std::max(1, signature_.size() - 1)))));
  if (shape_.kind == PathOrderKind::Kbo) weights_.push_back(formula_.number(kWeightBits));
  levels_.push_back(formula_.number(width));
  int arity = signature_.arity(f);
  if (shape_.filtering) {
    // A constant has no argument to collapse to, so its collapse literal is false.
    collapse_.push_back(arity == 0 ? Formula::bottom() : formula_.fresh());
    std::vector<Lit> keep;
    for (int i = 0; i < arity; ++i) keep.push_back(formula_.fresh());
    // When f collapses, this clause keeps at least one argument and the pairwise clauses below
    // keep at most one, so exactly one argument is kept.
    std::vector<Lit> some{-collapse_[f]};
    some.insert(some.end(), keep.begin(), keep.end());
    formula_.clause(some);
    for (int i = 0; i < arity; ++i)
      for (int j = i + 1; j < arity; ++j) formula_.clause({-collapse_[f], -keep[i], -keep[j]});
    keep_.push_back(std::move(keep));
  } else {
    // Without a filtering no symbol collapses and every argument is kept.
    collapse_.push_back(Formula::bottom());
    keep_.emplace_back(arity, Formula::top());
  }
  // Status only matters from two arguments on; below that both bits stay false.
  bool free = shape_.status != StatusChoice::None && arity >= 2;
  // The multiset choice is offered only without a filtering; right-to-left is available either
  // way.
  bool full = free && shape_.status == StatusChoice::Full && !shape_.filtering;
  multiset_.push_back(full ? formula_.fresh() : Formula::bottom());
  reversed_.push_back(free ? formula_.fresh() : Formula::bottom());
  // A symbol cannot be both multiset and right-to-left; both bits false means left-to-right.
  if (full) formula_.clause({-multiset_.back(), -reversed_.back()});
}

// Constants weigh at least 1, and a unary symbol of weight 0 lies above every other symbol. Such a
// symbol takes the highest level (every bit set) and every other symbol a lower one: a
// precedence with f above all others keeps every comparison when f moves up to the highest
// level, so this loses no solution, and it needs no comparator circuits.
void PathOrderEncoder::require_admissible_weights() {
  for (SymbolId f = 0; f < signature_.size(); ++f) {
    int arity = signature_.arity(f);
    if (arity == 0) {
      // A constant's weight must be nonzero.
      formula_.require(-formula_.is_zero(weights_[f]));
      continue;
    }
    if (arity != 1) continue;
    Lit zero = formula_.is_zero(weights_[f]);
    // A unary symbol of weight 0 gets every level bit set.
    for (Lit bit : levels_[f]) formula_.clause({-zero, bit});
    for (SymbolId g = 0; g < signature_.size(); ++g) {
      if (g == f) continue;
      // Every other symbol must then have some level bit clear, so it lies below; with 3-bit
      // levels f sits at 7 and the others at most at 6.
      std::vector<Lit> below{-zero};
      for (Lit bit : levels_[g]) below.push_back(-bit);
      formula_.clause(below);
    }
  }
}

Lit PathOrderEncoder::precedes(SymbolId f, SymbolId g) {
  Lit& memo = precedence_memo_[static_cast<std::size_t>(f) * signature_.size() + g];
  // Encoded once per ordered pair, as a comparison of the two levels as numbers.
  if (memo == 0) memo = formula_.greater(levels_[f], levels_[g]);
  return memo;
}

Lit PathOrderEncoder::greater(TermId s, TermId t) {
  // After the deadline this returns bottom without memoising it.
  if (formula_.expired()) return Formula::bottom();
  auto it = greater_memo_.find(pair_key(s, t));
  if (it != greater_memo_.end()) return it->second;
  Lit result = encode_greater(s, t);
  // Keyed on the ordered pair: encode_greater reaches the subterms again through greater, so each
  // pair is encoded only once.
  greater_memo_.emplace(pair_key(s, t), result);
  return result;
}

Lit PathOrderEncoder::equal(TermId s, TermId t) {
  if (s == t) return Formula::top();
  // Without a filtering equality is only identity, so distinct term ids are never equal.
  if (!shape_.filtering || formula_.expired()) return Formula::bottom();
  auto it = equal_memo_.find(pair_key(s, t));
  if (it != equal_memo_.end()) return it->second;
  Lit result = encode_equal(s, t);
  equal_memo_.emplace(pair_key(s, t), result);
  return result;
}

std::vector<Lit> PathOrderEncoder::usable(const std::vector<Rule>& weak,
                                          const std::vector<Rule>& pairs) {
  // The kept-argument literals are the filtering usability works with.
  return encode_usable(formula_, bank_, weak, pairs,
                       [&](SymbolId f, int i) { return keep_[f][i]; });
}

// Returns: the disjunction over arguments i of u of keep(i) and part(i).
template <class Part>
Lit PathOrderEncoder::through_kept(TermId u, Part part) {
  SymbolId f = bank_.symbol_of(u);
  std::vector<TermId> args = bank_.copy_args(u);
  std::vector<Lit> cases;
  // E.g. for f(a, b) this yields (keep0 and part(a)) or (keep1 and part(b)); for a constant it
  // yields bottom.
  for (std::size_t i = 0; i < args.size(); ++i)
    cases.push_back(formula_.conj(keep_[f][i], part(args[i])));
  return formula_.disj(cases);
}

Lit PathOrderEncoder::encode_equal(TermId s, TermId t) {
  bool vs = bank_.is_variable(s), vt = bank_.is_variable(t);
  // Identical terms returned top above, so two variables here are distinct.
  if (vs && vt) return Formula::bottom();
  // A variable equals t only when t's root collapses to an argument equal to that variable.
  if (vs)
    return formula_.conj(collapse_[bank_.symbol_of(t)],
                         through_kept(t, [&](TermId tj) { return equal(s, tj); }));
  Lit by_s = through_kept(s, [&](TermId si) { return equal(si, t); });
  if (vt) return formula_.conj(collapse_[bank_.symbol_of(s)], by_s);
  SymbolId f = bank_.symbol_of(s), g = bank_.symbol_of(t);
  Lit by_t = through_kept(t, [&](TermId tj) { return equal(s, tj); });
  // If f collapses, s stands for its kept argument; otherwise, if g collapses, t stands for its
  // kept argument; only when neither collapses must the roots and kept arguments match.
  return formula_.ite(collapse_[f], by_s, formula_.ite(collapse_[g], by_t, same_root(s, t)));
}

Lit PathOrderEncoder::same_root(TermId s, TermId t) {
  SymbolId f = bank_.symbol_of(s);
  // With neither root collapsing, different roots make the terms unequal.
  if (f != bank_.symbol_of(t)) return Formula::bottom();
  std::vector<Lit> parts;
  std::vector<TermId> ss = bank_.copy_args(s), ts = bank_.copy_args(t);
  // A filtered argument is ignored; each kept one must be equal.
  for (std::size_t i = 0; i < ss.size(); ++i)
    parts.push_back(formula_.disj(-keep_[f][i], equal(ss[i], ts[i])));
  return formula_.conj(parts);
}

Lit PathOrderEncoder::encode_greater(TermId s, TermId t) {
  // No term is strictly greater than itself, and a variable is greater than no term.
  if (s == t || bank_.is_variable(s)) return Formula::bottom();
  SymbolId f = bank_.symbol_of(s);
  if (bank_.is_variable(t)) {
    // Without a filtering s > x holds exactly when x occurs in s, which must then be strictly
    // below the root, since s differs from x.
    if (!shape_.filtering) return is_subterm(bank_, t, s) ? Formula::top() : Formula::bottom();
    // Some kept argument is greater than x, or equal to x while f does not collapse; if f did
    // collapse, s would stand for that argument, equal to x rather than greater.
    return through_kept(s, [&](TermId si) {
      return formula_.disj(greater(si, t), formula_.conj(-collapse_[f], equal(si, t)));
    });
  }
  auto compare = [&] {
    return shape_.kind == PathOrderKind::Lpo ? lpo_case(s, t) : kbo_case(s, t);
  };
  if (!shape_.filtering) return compare();
  SymbolId g = bank_.symbol_of(t);
  Lit by_s = through_kept(s, [&](TermId si) { return greater(si, t); });
  Lit by_t = through_kept(t, [&](TermId tj) { return greater(s, tj); });
  return formula_.ite(collapse_[f], by_s, formula_.ite(collapse_[g], by_t, compare()));
}

Lit PathOrderEncoder::lpo_case(TermId s, TermId t) {
  SymbolId g = bank_.symbol_of(t);
  // The subterm case through greater_equal on each kept argument; when it folds to top, nothing
  // more is encoded.
  Lit subterm = through_kept(s, [&](TermId si) { return greater_equal(si, t); });
  if (subterm == Formula::top()) return subterm;
  std::vector<Lit> dominates;
  std::vector<TermId> ts = bank_.copy_args(t);
  // s must beat every kept argument of t; a filtered argument is exempt through -keep.
  for (std::size_t j = 0; j < ts.size(); ++j)
    dominates.push_back(formula_.disj(-keep_[g][j], greater(s, ts[j])));
  Lit all = formula_.conj(dominates);
  return formula_.disj(subterm, formula_.conj(all, lpo_head(s, t)));
}

// The precedence case and the case of equal (or equivalent) roots.
Lit PathOrderEncoder::lpo_head(TermId s, TermId t) {
  SymbolId f = bank_.symbol_of(s), g = bank_.symbol_of(t);
  if (shape_.filtering) {
    // Under a filtering, different roots are decided by precedence alone, with no case for equal
    // levels.
    if (f != g) return precedes(f, g);
    // Without a status choice only left-to-right applies.
    if (reversed_[f] == Formula::bottom()) return lexicographic(s, t, false);
    Lit right_to_left = lexicographic(s, t, true);
    Lit left_to_right = lexicographic(s, t, false);
    return formula_.ite(reversed_[f], right_to_left, left_to_right);
  }
  Lit precedence_case = f == g ? Formula::bottom() : precedes(f, g);
  // Without a filtering, two distinct symbols on the same level may still compare by their
  // arguments when their status matches.
  Lit equivalent = f == g ? Formula::top() : formula_.equal(levels_[f], levels_[g]);
  Lit lex_case = formula_.conj(equivalent, same_status_case(f, g, s, t));
  return formula_.disj(precedence_case, lex_case);
}

// Returns: f and g share a status and the arguments of s beat those of t under it.
Lit PathOrderEncoder::same_status_case(SymbolId f, SymbolId g, TermId s, TermId t) {
  // Left-to-right is the status with both bits false.
  Lit left_to_right = formula_.conj(-multiset_[f], -reversed_[f]);
  // Two distinct equivalent symbols must agree on both status bits.
  Lit same = f == g ? Formula::top()
                    : formula_.conj(formula_.iff(multiset_[f], multiset_[g]),
                                    formula_.iff(reversed_[f], reversed_[g]));
  Lit by_status = formula_.conj(left_to_right, lexicographic(s, t, false));
  // The other statuses are offered only when a status can be chosen and s has at least two
  // arguments; below that both bits are bottom.
  if (shape_.status != StatusChoice::None && bank_.args(s).size() >= 2) {
    by_status = formula_.disj(by_status, formula_.conj(reversed_[f], lexicographic(s, t, true)));
    by_status = formula_.disj(by_status, formula_.conj(multiset_[f], multiset(s, t)));
  }
  return formula_.conj(same, by_status);
}

// Dershowitz-Manna on the arguments, with syntactic equality (as the checker computes it).
Lit PathOrderEncoder::multiset(TermId s, TermId t) {
  auto [left, right] = multiset_difference(bank_, s, t);
  // With nothing left on s's side, s cannot be strictly greater; if t's side is empty and s's is
  // not, the conj of no literals below gives top.
  if (left.empty()) return Formula::bottom();
  std::vector<Lit> covered;
  for (TermId tj : right) {
    std::vector<Lit> by;
    // Each remaining argument of t must lie below some remaining argument of s.
    for (TermId si : left) by.push_back(greater(si, tj));
    covered.push_back(formula_.disj(by));
  }
  return formula_.conj(covered);
}

// The (kept) arguments compared in order or in reverse: at the first that differ, s's is greater.
Lit PathOrderEncoder::lexicographic(TermId s, TermId t, bool reversed) {
  std::vector<TermId> ss = bank_.copy_args(s), ts = bank_.copy_args(t);
  std::size_t n = ss.size();
  // Argument lists of different lengths never compare lexicographically.
  if (n != ts.size()) return Formula::bottom();
  if (!shape_.filtering) {
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t k = reversed ? n - 1 - i : i;
      // The first differing position decides; if every position is identical, the result is
      // bottom.
      if (ss[k] != ts[k]) return greater(ss[k], ts[k]);
    }
    return Formula::bottom();
  }
  SymbolId f = bank_.symbol_of(s);
  Lit rest = Formula::bottom();
  // Built back to front, so rest holds the verdict of the positions compared later; a kept
  // position either wins strictly or must be equal and pass rest on, and a filtered one just
  // passes it on; with reversed, k runs upward instead, so the last argument is compared first.
  for (std::size_t i = n; i-- > 0;) {
    std::size_t k = reversed ? n - 1 - i : i;
    Lit keep = keep_[f][k];
    rest = formula_.disj(formula_.conj(keep, greater(ss[k], ts[k])),
                         formula_.conj(formula_.disj(-keep, equal(ss[k], ts[k])), rest));
  }
  return rest;
}

Lit PathOrderEncoder::kbo_case(TermId s, TermId t) {
  Occurrences occurrences;
  collect(s, 1, occurrences);
  collect(t, -1, occurrences);
  Lit variables = variable_condition(occurrences);
  // A failed variable condition returns bottom before any weight circuits are built.
  if (variables == Formula::bottom()) return variables;
  auto [heavier, same] = compare_weights(occurrences);
  SymbolId f = bank_.symbol_of(s), g = bank_.symbol_of(t);
  // Ties in weight go to the precedence for different roots and to a left-to-right comparison for
  // the same root.
  Lit tie_break = f != g ? precedes(f, g) : lexicographic(s, t, false);
  return formula_.conj(variables, formula_.disj(heavier, formula_.conj(same, tie_break)));
}

void PathOrderEncoder::collect(TermId t, long sign, Occurrences& out) {
  if (bank_.is_variable(t)) {
    // Counts are net differences: s is collected with +1 and t with -1.
    out.variables[bank_.variable_of(t)] += sign;
    return;
  }
  out.symbols[bank_.symbol_of(t)] += sign;
  for (TermId arg : bank_.copy_args(t)) collect(arg, sign, out);
}

namespace {

// Changes: adds count copies of value to positive (count > 0) or to negative (count < 0).
void accumulate(Formula& formula, Bits& positive, Bits& negative, const Bits& value, long count) {
  // Positive counts feed one sum and negative counts the other, each scaled by the count's size,
  // so the circuits only ever meet natural numbers.
  if (count > 0) positive = formula.add(positive, formula.scale(value, count));
  if (count < 0) negative = formula.add(negative, formula.scale(value, -count));
}

}  // namespace

// Returns: every variable occurs in the left term at least as often as in the right.
Lit PathOrderEncoder::variable_condition(const Occurrences& occurrences) {
  // Any variable with a negative net count occurs more often in t; e.g. for s = f(x) and t = g(x,
  // x), x nets -1.
  for (const auto& entry : occurrences.variables)
    if (entry.second < 0) return Formula::bottom();
  return Formula::top();
}

std::pair<Lit, Lit> PathOrderEncoder::compare_weights(const Occurrences& occurrences) {
  long plain = 0;  // variable occurrences, each of weight 1
  for (const auto& entry : occurrences.variables) plain += entry.second;
  // Variables weigh 1 each; their net count goes to the side it favours.
  Bits positive = formula_.constant(static_cast<std::uint64_t>(std::max(0L, plain)));
  Bits negative = formula_.constant(static_cast<std::uint64_t>(std::max(0L, -plain)));
  // For s = f(g(x)) and t = h(x): x nets 0, f and g net +1 and h nets -1, so positive = w_f + w_g
  // and negative = w_h.
  for (const auto& [symbol, count] : occurrences.symbols)
    accumulate(formula_, positive, negative, weights_[symbol], count);
  return {formula_.greater(positive, negative), formula_.equal(positive, negative)};
}

Levels PathOrderEncoder::levels() const {
  Levels out;
  // Needs a satisfiable model; each level is read as an unsigned number.
  for (const Bits& b : levels_) out.push_back(static_cast<int>(formula_.value(b)));
  return out;
}

std::vector<int> PathOrderEncoder::weights() const {
  std::vector<int> out;
  for (const Bits& b : weights_) out.push_back(static_cast<int>(formula_.value(b)));
  return out;
}

std::vector<Status> PathOrderEncoder::status() const {
  std::vector<Status> out;
  // With no status choice the list stays empty.
  if (shape_.status == StatusChoice::None) return out;
  // The multiset bit is tested first, then the reversed bit; both false means left-to-right.
  for (std::size_t f = 0; f < levels_.size(); ++f)
    out.push_back(formula_.value(multiset_[f])   ? Status::Multiset
                  : formula_.value(reversed_[f]) ? Status::RightToLeft
                                                 : Status::LeftToRight);
  return out;
}

ArgumentFilter PathOrderEncoder::filter() const {
  ArgumentFilter out;
  for (SymbolId f = 0; f < signature_.size(); ++f) {
    bool collapse = formula_.value(collapse_[f]);
    // -1 marks a symbol that does not collapse.
    out.collapse.push_back(-1);
    out.kept.emplace_back();
    for (int i = 0; i < signature_.arity(f); ++i) {
      if (!formula_.value(keep_[f][i])) continue;
      // A collapsing symbol keeps exactly one argument, whose index becomes collapse[f]; otherwise
      // the kept indices are listed.
      if (collapse)
        out.collapse[f] = i;
      else
        out.kept[f].push_back(i);
    }
  }
  return out;
}

}  // namespace Termination
