// Breadth-first unfolding of derivations (see loop_search.hpp).
#include "loops/loop_search.hpp"

#include <deque>
#include <set>

namespace Termination {
namespace {

struct Derivation {
  TermId start;
  TermId end;
  std::vector<RewriteStep> steps;
};

class LoopSearch {
 public:
  LoopSearch(Trs& trs, const Deadline& deadline, const LoopSearchLimits& limits)
      : trs_(trs), bank_(trs.bank), deadline_(deadline), limits_(limits) {}

  std::optional<LoopWitness> run() {
    for (int i = 0; i < static_cast<int>(trs_.rules.size()); ++i)
      push(Derivation{trs_.rules[i].lhs, trs_.rules[i].rhs, {RewriteStep{{}, i, {}}}});
    while (!queue_.empty()) {
      deadline_.check();
      Derivation d = std::move(queue_.front());
      queue_.pop_front();
      if (auto w = loop_in(d)) return w;
      if (auto w = loop_ahead(d)) return w;
      if (static_cast<int>(d.steps.size()) >= limits_.max_depth) continue;
      extend(d, true);
      extend(d, false);
    }
    return std::nullopt;
  }

 private:
  void push(Derivation d) {
    if (bank_.size(d.start) > limits_.max_term_size || bank_.size(d.end) > limits_.max_term_size)
      return;
    if (seen_.size() >= static_cast<std::size_t>(limits_.max_derivations)) return;
    if (!seen_.insert(canonical(d)).second) return;
    queue_.push_back(std::move(d));
  }

  // Renames the variables of the derivation's ends to 0, 1, ... by first occurrence.
  std::pair<TermId, TermId> canonical(const Derivation& d) {
    Substitution renaming;
    std::vector<VarId> vars = variables_of(bank_, d.start);
    collect_variables(bank_, d.end, vars);
    for (std::size_t i = 0; i < vars.size(); ++i)
      renaming.emplace(vars[i], bank_.canonical_variable(static_cast<int>(i)));
    return {apply(bank_, d.start, renaming), apply(bank_, d.end, renaming)};
  }

  std::optional<LoopWitness> loop_in(const Derivation& d) {
    const std::vector<Position> positions = function_positions(bank_, d.end);
    const std::vector<TermId> subterms = function_subterms(bank_, d.end);
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const Position& p = positions[i];
      TermId u = subterms[i];
      Substitution mu;
      if (match(bank_, d.start, u, mu)) return LoopWitness{d.start, d.steps, p};
      if (auto theta = unify(bank_, d.start, u))
        return LoopWitness{apply(bank_, d.start, *theta), d.steps, p};
    }
    return std::nullopt;
  }

  // Rewrites the end of the derivation innermost for a few steps and looks for a loop after
  // each: narrowing alone would have to reach such a derivation breadth first.
  std::optional<LoopWitness> loop_ahead(Derivation d) {
    for (int k = 0; k < limits_.steps_ahead; ++k) {
      auto step = innermost_step(d.end);
      if (!step) return std::nullopt;
      d.end = rewrite_step(trs_, d.end, *step);
      d.steps.push_back(*step);
      if (bank_.size(d.end) > limits_.max_term_size) return std::nullopt;
      if (auto w = loop_in(d)) return w;
    }
    return std::nullopt;
  }

  // Returns: a step at a redex of t with no redex below it, or nothing for a normal form.
  std::optional<RewriteStep> innermost_step(TermId t) {
    const std::vector<TermId> subterms = function_subterms(bank_, t);
    for (std::size_t i = subterms.size(); i-- > 0;) {
      for (int j = 0; j < static_cast<int>(trs_.rules.size()); ++j) {
        Substitution sigma;
        if (match(bank_, trs_.rules[j].lhs, subterms[i], sigma))
          return RewriteStep{function_positions(bank_, t)[i], j, {}};
      }
    }
    return std::nullopt;
  }

  // Returns: each rule with fresh variables, apart from those of every derivation so far. One
  // renamed copy serves every position of a derivation: each extension is a derivation of its
  // own, so they need not be apart from one another.
  std::vector<Rule> renamed_rules() {
    std::vector<Rule> renamed;
    renamed.reserve(trs_.rules.size());
    for (const Rule& rule : trs_.rules) renamed.push_back(renamed_apart(bank_, rule));
    return renamed;
  }

  // Changes: pushes every derivation that one narrowing step extends d by: forward, a rule
  // applied to a subterm of its end (unified with the left side); backward, a rule applied in
  // reverse to a subterm of its start (unified with the right side).
  void extend(const Derivation& d, bool forward) {
    const std::vector<Rule> rules = renamed_rules();
    const TermId side = forward ? d.end : d.start;
    const std::vector<Position> positions = function_positions(bank_, side);
    const std::vector<TermId> subterms = function_subterms(bank_, side);
    for (std::size_t i = 0; i < positions.size(); ++i) {
      deadline_.check();
      const Position& q = positions[i];
      for (int j = 0; j < static_cast<int>(rules.size()); ++j) {
        const auto [l, r] = rules[j];
        const TermId from = forward ? l : r, to = forward ? r : l;
        if (!unifiable(bank_, subterms[i], from)) continue;
        auto theta = unify(bank_, subterms[i], from);
        if (!theta) continue;
        auto image = [&](TermId t, bool narrowed) {
          return apply(bank_, narrowed ? replace_at(bank_, t, q, to) : t, *theta);
        };
        Derivation next{image(d.start, !forward), image(d.end, forward), {}};
        const RewriteStep step{q, j, {}};
        if (!forward) next.steps.push_back(step);
        next.steps.insert(next.steps.end(), d.steps.begin(), d.steps.end());
        if (forward) next.steps.push_back(step);
        push(std::move(next));
      }
    }
  }

  Trs& trs_;
  TermBank& bank_;
  const Deadline& deadline_;
  const LoopSearchLimits& limits_;
  std::deque<Derivation> queue_;
  std::set<std::pair<TermId, TermId>> seen_;
};

}  // namespace

std::optional<LoopWitness> find_loop(Trs& trs, const Deadline& deadline,
                                     const LoopSearchLimits& limits) {
  return LoopSearch(trs, deadline, limits).run();
}

}  // namespace Termination
