// Ordered rewriting, extended critical pairs and the ground-joinability check (see ordered.hpp).
//
// Rewriting is innermost: the arguments are normalized first, left to right, then the root is
// tried, rules before equations; a reduct is normalized again.  Subterms found irreducible are
// remembered for the life of the rewriter, whose system does not change (with ranks, for the
// length of one normalization, since the ranks may change between them).
// Each step is recorded as the whole term it reaches, which is what the proof checker replays.
//
// An overlap of an inner direction l1 -> r1 into an outer direction l2 -> r2 (renamed apart) at a
// non-variable position p of l2 with most general unifier s gives the peak s(l2), which rewrites
// to s(r2) with the outer fact and to s(l2)[s(r1)]p with the inner one; the pair's chain runs from
// s(r2) through the peak to the other side.  The root overlap of a direction with itself gives a
// trivial pair and is skipped.
#include "completion/ordered.hpp"

#include <algorithm>
#include <unordered_set>

#include "completion/ordered_redundancy.hpp"
#include "terms/cp.hpp"
#include "terms/substitution.hpp"

namespace Ordered {
namespace {

using Terms::Term;

bool same_variables(const Term& s, const Term& t) {
  return Terms::subset_vars(s, t) && Terms::subset_vars(t, s);
}

Term with_argument(const Term& t, size_t i, const Term& replacement) {
  std::vector<Term> args(t.args().begin(), t.args().end());
  args[i] = replacement;
  return Terms::app(t.name(), std::move(args));
}

bool same_symbol(const Term& a, const Term& b) {
  return a.name() == b.name() && a.arity() == b.arity();
}

// a and b have the same root symbol, and so do their arguments where neither is a variable: what
// two terms need to unify, checked before the unifier is built.
bool same_top_symbols(const Term& a, const Term& b) {
  if (!same_symbol(a, b)) return false;
  for (size_t i = 0; i < a.arity(); ++i)
    if (!a.arg(i).is_var() && !b.arg(i).is_var() && !same_symbol(a.arg(i), b.arg(i))) return false;
  return true;
}

class OverlapWalk {
 public:
  OverlapWalk(const Direction& inner, const Direction& outer, const Ordering::Order& order,
              bool filter, std::vector<Pair>& found)
      : inner_(inner), outer_(outer), order_(order), filter_(filter), found_(found) {}

  void visit(const Term& u) {
    if (u.is_var()) return;
    if (!(path_.empty() && inner_.fact == outer_.fact && inner_.lhs == outer_.lhs)) try_at(u);
    for (size_t i = 0; i < u.arity(); ++i) {
      path_.push_back(i);
      visit(u.arg(i));
      path_.pop_back();
    }
  }

 private:
  void try_at(const Term& u) {
    if (!inner_.lhs.is_var() && !same_top_symbols(u, inner_.lhs)) return;
    std::optional<Terms::Substitution> sigma = Terms::unify(u, inner_.lhs);
    if (!sigma) return;
    const Term peak = Terms::lift(*sigma, outer_.lhs);
    const Term left = Terms::lift(*sigma, outer_.rhs);
    if (filter_ && outer_.ordered && Ordering::greater(order_, left, peak)) return;
    const Term right = Terms::lift(*sigma, Cp::replace_at(outer_.lhs, path_, inner_.rhs));
    // A step that the unifier makes trivial is no peak (and no step the checker could replay).
    if (left == peak || right == peak) return;
    if (filter_ && (left == right || (inner_.ordered && Ordering::greater(order_, right, peak))))
      return;
    found_.push_back(Pair{left, {{outer_.fact, peak}, {inner_.fact, right}}});
  }

  const Direction& inner_;
  const Direction& outer_;
  const Ordering::Order& order_;
  bool filter_;
  std::vector<Pair>& found_;
  std::vector<size_t> path_;
};

constexpr size_t kMaxSplitVariables = 4;

// The ranks used form 0, 1, ..., m-1: one case of the split (variables of one rank are equal).
bool is_ordered_partition(const std::vector<long>& ranks) {
  std::vector<bool> used(ranks.size(), false);
  for (long r : ranks) used[r] = true;
  const auto first_unused = std::find(used.begin(), used.end(), false);
  return std::find(first_unused, used.end(), true) == used.end();
}

// Counts through every vector of ranks below its length.  returns: false after the last one.
bool next_ranks(std::vector<long>& ranks) {
  for (long& r : ranks) {
    if (++r < static_cast<long>(ranks.size())) return true;
    r = 0;
  }
  return false;
}

// needs: rewriter reads case_ranks.
// changes: case_ranks, set to this case's.
bool joinable_in_case(const Rewriter& rewriter, Ordering::VariableRanks& case_ranks,
                      const std::vector<Terms::Variable>& vars, const std::vector<long>& ranks,
                      const Terms::Substitution& put_back, const Term& s, const Term& t) {
  Terms::Substitution identify;
  case_ranks.clear();
  std::vector<long> representative(vars.size(), -1);
  for (size_t i = 0; i < vars.size(); ++i) {
    long& first = representative[ranks[i]];
    if (first < 0) {
      first = static_cast<long>(i);
      case_ranks[vars[i]] = ranks[i];
    } else {
      identify.bind(vars[i], Terms::var(vars[first]));
    }
  }
  std::vector<Derivation::Step> ignored;
  return Terms::lift(put_back, rewriter.normalize(Terms::lift(identify, s), ignored)) ==
         Terms::lift(put_back, rewriter.normalize(Terms::lift(identify, t), ignored));
}

// The arguments of pattern that are not variables have the symbols of t's arguments there: what
// a match of pattern onto t (same root) needs, checked before the matcher runs.
bool may_match(const Term& pattern, const Term& t) {
  if (pattern.arity() != t.arity()) return false;
  for (size_t i = 0; i < pattern.arity(); ++i) {
    const Term& p = pattern.arg(i);
    if (!p.is_var() && (t.arg(i).is_var() || !same_symbol(p, t.arg(i)))) return false;
  }
  return true;
}

}  // namespace

bool balanced_equation(const Terms::Equation& e) {
  return !e.lhs.is_var() && !e.rhs.is_var() && same_variables(e.lhs, e.rhs);
}

std::vector<Direction> directions(const System& system) {
  std::vector<Direction> out;
  for (const Entry& r : system.rules)
    out.push_back({r.equation.lhs, r.equation.rhs, r.fact, false, false});
  for (const Entry& e : system.equations) {
    const Term& l = e.equation.lhs;
    const Term& r = e.equation.rhs;
    if (!l.is_var()) out.push_back({l, r, e.fact, true, !Terms::subset_vars(r, l)});
    if (!r.is_var()) out.push_back({r, l, e.fact, true, !Terms::subset_vars(l, r)});
  }
  return out;
}

Rewriter::Rewriter(const System& system, const Ordering::VariableRanks* ranks,
                   const Terms::Term* least)
    : order_(system.order),
      least_(least ? std::optional<Term>(*least) : system.least),
      ranks_(ranks) {
  for (const Direction& d : directions(system))
    if (!d.lhs.is_var()) by_root_[d.lhs.name().id()].push_back(d);
}

std::optional<Derivation::Step> Rewriter::root_step(const Term& t) const {
  if (t.is_var()) return std::nullopt;
  auto bucket = by_root_.find(t.name().id());
  if (bucket == by_root_.end()) return std::nullopt;
  for (const Direction& d : bucket->second) {
    if (!may_match(d.lhs, t)) continue;
    std::optional<Terms::Substitution> sigma = Terms::match_with(d.lhs, t);
    if (!sigma) continue;
    if (d.extra) {
      if (!least_) continue;
      for (const Terms::Variable& v : Terms::find_vars(d.rhs))
        if (!sigma->find(v)) sigma->bind(v, *least_);
    }
    Term reduct = Terms::lift(*sigma, d.rhs);
    if (d.ordered && !Ordering::greater(order_, t, reduct, ranks_)) continue;
    return Derivation::Step{d.fact, reduct};
  }
  return std::nullopt;
}

Term Rewriter::normalize(const Term& t, std::vector<Derivation::Step>& steps) const {
  std::unordered_set<Term, Terms::TermHash> for_these_ranks;
  return normalize_within(
      t, [](const Term& whole) { return whole; }, ranks_ ? for_these_ranks : irreducible_, steps);
}

Term Rewriter::normalize_within(Term u, const std::function<Term(const Term&)>& wrap,
                                std::unordered_set<Term, Terms::TermHash>& irreducible,
                                std::vector<Derivation::Step>& steps) const {
  for (;;) {
    if (u.is_var() || irreducible.count(u)) return u;
    for (size_t i = 0; i < u.arity(); ++i) {
      const Term arg = normalize_within(
          u.arg(i), [&](const Term& a) { return wrap(with_argument(u, i, a)); }, irreducible,
          steps);
      if (!(arg == u.arg(i))) u = with_argument(u, i, arg);
    }
    std::optional<Derivation::Step> step = root_step(u);
    if (!step) {
      irreducible.insert(u);
      return u;
    }
    steps.push_back({step->fact, wrap(step->term)});
    u = step->term;
  }
}

Direction renamed(const Direction& d, long shift) {
  return Direction{Cp::rename(shift, d.lhs), Cp::rename(shift, d.rhs), d.fact, d.ordered, d.extra};
}

void overlaps_apart(const Direction& inner, const Direction& outer, const Ordering::Order& order,
                    bool filter, std::vector<Pair>& found) {
  OverlapWalk walk(inner, outer, order, filter, found);
  walk.visit(outer.lhs);
}

std::vector<Pair> overlaps(const Direction& inner, const Direction& outer,
                           const Ordering::Order& order, bool filter) {
  std::vector<Pair> found;
  const long shift = std::max(inner.lhs.max_suffix(), inner.rhs.max_suffix()) + 1;
  overlaps_apart(inner, renamed(outer, shift), order, filter, found);
  return found;
}

std::vector<Pair> all_critical_pairs(const System& system) {
  const std::vector<Direction> all = directions(system);
  std::vector<Pair> out;
  for (const Direction& inner : all)
    for (const Direction& outer : all)
      for (Pair& p : overlaps(inner, outer, system.order, false)) out.push_back(std::move(p));
  return out;
}

bool ground_joinable(const System& system, const Rewriter& rewriter, const Term& s, const Term& t) {
  std::vector<Derivation::Step> ignored;
  const Term ns = rewriter.normalize(s, ignored);
  const Term nt = rewriter.normalize(t, ignored);
  if (ns == nt || subsumed(system.equations, ns, nt)) return true;
  std::vector<Terms::Variable> vars = Terms::find_vars_all({ns, nt});
  if (vars.empty() || vars.size() > kMaxSplitVariables) return false;
  // With a least constant, a variable below all others stands for it (first, so that it is the
  // one kept when variables are identified with it): the right sides' own variables become it, and
  // the other variables are above it or equal to it.  Normal forms are compared with it put back.
  std::optional<Term> bottom;
  Terms::Substitution put_back;
  if (system.least) {
    bottom = Terms::var("_least", 0);
    vars.insert(vars.begin(), bottom->var());
    put_back.bind(bottom->var(), *system.least);
  }
  Ordering::VariableRanks case_ranks;
  const Rewriter case_rewriter(system, &case_ranks, bottom ? &*bottom : nullptr);
  std::vector<long> ranks(vars.size(), 0);
  do {
    if (is_ordered_partition(ranks) && (!bottom || ranks[0] == 0) &&
        !joinable_in_case(case_rewriter, case_ranks, vars, ranks, put_back, ns, nt))
      return false;
  } while (next_ranks(ranks));
  return true;
}

std::vector<Pair> ground_check_failures(const System& system,
                                        const std::vector<Derivation::Fact>& facts,
                                        const std::vector<long>& axioms) {
  const Rewriter rewriter(system);
  std::vector<Pair> candidates = all_critical_pairs(system);
  for (long a : axioms)
    candidates.push_back(Pair{facts[a].equation.lhs, {{a, facts[a].equation.rhs}}});
  std::vector<Pair> failures;
  for (Pair& p : candidates)
    if (!ground_joinable(system, rewriter, p.start, p.end())) failures.push_back(std::move(p));
  return failures;
}

}  // namespace Ordered
