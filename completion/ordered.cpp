// Ordered rewriting, extended critical pairs and the ground-joinability check (see ordered.hpp).
//
// Rewriting is innermost: the arguments are normalized first, left to right, then the root is
// tried, rules before equations; a reduct is normalized again.  Each step is recorded as the whole
// term it reaches, which is what the proof checker replays.
//
// The rewriter lives as long as the search and follows the system: a new fact adds its
// directions to the discrimination trees, a fact that leaves takes them out.  A root step
// retrieves from the trees the directions whose left sides may match, takes them in the order
// the system lists them (the positions in slots_ grow with every addition, and rules have a tree
// of their own), and the first that matches and, for an equation, decreases, is the step: the same
// step a scan of every direction in list order would find.
//
// Terms found irreducible are remembered across facts, which is what keeps the cost of a step from
// growing with the search: most subterms met are irreducible ones met before, and showing a term
// irreducible costs an order comparison for every equation that matches it.  The memo stays sound
// as the system changes because each entry records how many additions had been made when the term
// was last shown irreducible.  Removing a direction cannot make a term reducible, so removals leave
// the memo alone.  An addition can, but only by the directions added since: a term met again with
// an older entry is shown irreducible anew by normalizing its arguments (each checked the same way)
// and trying at its root only the directions added after its entry.  Dropping the entries that a
// new fact could rewrite would cost a walk of the whole memo per fact, and clearing the memo on
// every addition would lose it at every fact, as rebuilding did.  The order and the least constant
// decide which instances of an equation rewrite, so when either changes the memo is cleared.  With
// ranks (one case of a split), a normalization keeps a memo of its own.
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

// changes: case_ranks, set to this case's.
bool joinable_in_case(const Rewriter& rewriter, const Term* bottom,
                      Ordering::VariableRanks& case_ranks, const std::vector<Terms::Variable>& vars,
                      const std::vector<long>& ranks, const Terms::Substitution& put_back,
                      const Term& s, const Term& t) {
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
  return Terms::lift(put_back,
                     rewriter.normalize_in_case(Terms::lift(identify, s), case_ranks, bottom)) ==
         Terms::lift(put_back,
                     rewriter.normalize_in_case(Terms::lift(identify, t), case_ranks, bottom));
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

// The memo is emptied when it holds this many terms (it is only a cache: nothing is lost but
// time), which bounds the memory it keeps alive.
constexpr size_t kMemoLimit = size_t(1) << 20;

Rewriter::Rewriter(const System& system) : system_(system) {
  for (const Entry& r : system.rules) add(r, true);
  for (const Entry& e : system.equations) add(e, false);
}

void Rewriter::add(const Entry& entry, bool rule) {
  System single;
  (rule ? single.rules : single.equations).push_back(entry);
  ++additions_;
  for (const Direction& d : directions(single)) {
    if (d.lhs.is_var()) continue;
    const auto slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back({d, additions_, true});
    slots_of_fact_[d.fact].push_back(slot);
    (rule ? rules_ : equations_).insert(d.lhs, slot);
  }
}

void Rewriter::remove(long fact) {
  auto found = slots_of_fact_.find(fact);
  if (found == slots_of_fact_.end()) return;
  for (uint32_t slot : found->second) {
    Slot& s = slots_[slot];
    if (!rules_.remove(s.direction.lhs, slot)) equations_.remove(s.direction.lhs, slot);
    s.live = false;
    s.direction = Direction{Term(), Term(), s.direction.fact, false, false};  // frees its terms
  }
  slots_of_fact_.erase(found);
}

void Rewriter::refresh() const {
  if (memo_order_ == system_.order && memo_least_ == system_.least) return;
  irreducible_.clear();
  memo_order_ = system_.order;
  memo_least_ = system_.least;
}

std::optional<Derivation::Step> Rewriter::root_step(const Term& t) const {
  refresh();
  Walk walk(nullptr, system_.least ? &*system_.least : nullptr, irreducible_, nullptr, false);
  return step_at(t, 0, walk);
}

std::optional<Derivation::Step> Rewriter::step_at(const Term& t, uint64_t since,
                                                  const Walk& walk) const {
  if (t.is_var()) return std::nullopt;
  if (std::optional<Derivation::Step> step = first_step(rules_, t, since, walk)) return step;
  return first_step(equations_, t, since, walk);
}

std::optional<Derivation::Step> Rewriter::first_step(const Index::DiscriminationTree& tree,
                                                     const Term& t, uint64_t since,
                                                     const Walk& walk) const {
  if (tree.empty()) return std::nullopt;
  candidates_.clear();
  tree.generalizations(t, candidates_);
  if (candidates_.empty()) return std::nullopt;
  std::sort(candidates_.begin(), candidates_.end());
  // The two directions of an equation such as f(X,Y) = f(Y,X) give the same reduct: the order
  // that rejected it once rejects it again.
  Term rejected;
  for (uint32_t slot : candidates_) {
    const Slot& s = slots_[slot];
    if (s.added <= since) continue;
    const Direction& d = s.direction;
    std::optional<Terms::Substitution> sigma = Terms::match_with(d.lhs, t);
    if (!sigma) continue;
    if (d.extra) {
      if (!walk.least) continue;
      for (const Terms::Variable& v : Terms::find_vars(d.rhs))
        if (!sigma->find(v)) sigma->bind(v, *walk.least);
    }
    Term reduct = Terms::lift(*sigma, d.rhs);
    if (d.ordered) {
      if (reduct == rejected) continue;
      if (!Ordering::greater(system_.order, t, reduct, walk.ranks)) {
        rejected = std::move(reduct);
        continue;
      }
    }
    return Derivation::Step{d.fact, reduct};
  }
  return std::nullopt;
}

Term Rewriter::normalize(const Term& t, std::vector<Derivation::Step>& steps) const {
  refresh();
  Walk walk(nullptr, system_.least ? &*system_.least : nullptr, irreducible_, &steps, false);
  return normalize_within(t, walk);
}

Term Rewriter::normal_form(const Term& t) const {
  refresh();
  Walk walk(nullptr, system_.least ? &*system_.least : nullptr, irreducible_, nullptr, false);
  return normalize_within(t, walk);
}

bool Rewriter::reducible(const Term& t) const {
  refresh();
  Walk walk(nullptr, system_.least ? &*system_.least : nullptr, irreducible_, nullptr, true);
  normalize_within(t, walk);
  return walk.found_redex;
}

Term Rewriter::normalize_in_case(const Term& t, const Ordering::VariableRanks& ranks,
                                 const Term* least) const {
  Memo own;
  Walk walk(&ranks, least ? least : system_.least ? &*system_.least : nullptr, own, nullptr, false);
  return normalize_within(t, walk);
}

// Innermost, with the memo of walk.  A term whose memo entry is current is irreducible; one with
// an older entry (or none) has its arguments normalized and its root tried with the directions
// added since that entry (every direction, for none).
Term Rewriter::normalize_within(Term u, Walk& walk) const {
  for (;;) {
    if (u.is_var()) return u;
    uint64_t since = 0;
    if (auto known = walk.memo.find(u); known != walk.memo.end()) {
      if (known->second == additions_) return u;
      since = known->second;
    }
    bool rebuilt = false;
    for (size_t i = 0; i < u.arity(); ++i) {
      walk.path.emplace_back(&u, i);
      const Term arg = normalize_within(u.arg(i), walk);
      walk.path.pop_back();
      if (walk.found_redex) return u;
      if (!(arg == u.arg(i))) {
        u = with_argument(u, i, arg);
        rebuilt = true;
      }
    }
    if (rebuilt) {
      since = 0;
      if (auto known = walk.memo.find(u); known != walk.memo.end()) {
        if (known->second == additions_) return u;
        since = known->second;
      }
    }
    std::optional<Derivation::Step> step = step_at(u, since, walk);
    if (!step) {
      if (walk.memo.size() >= kMemoLimit) walk.memo.clear();
      walk.memo[u] = additions_;
      return u;
    }
    if (walk.stop_at_redex) {
      walk.found_redex = true;
      return u;
    }
    if (walk.steps) {
      // The whole term: the reduct put back into the terms above, innermost first.
      Term whole = step->term;
      for (size_t k = walk.path.size(); k-- > 0;)
        whole = with_argument(*walk.path[k].first, walk.path[k].second, whole);
      walk.steps->push_back({step->fact, std::move(whole)});
    }
    u = std::move(step->term);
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
  const Term ns = rewriter.normal_form(s);
  const Term nt = rewriter.normal_form(t);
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
  std::vector<long> ranks(vars.size(), 0);
  do {
    if (is_ordered_partition(ranks) && (!bottom || ranks[0] == 0) &&
        !joinable_in_case(rewriter, bottom ? &*bottom : nullptr, case_ranks, vars, ranks, put_back,
                          ns, nt))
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
