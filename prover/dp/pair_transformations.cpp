// Search for instantiations and rewriting steps of dependency pairs (see
// pair_transformations.hpp).
#include "dp/pair_transformations.hpp"

#include <algorithm>

#include "core/term_ops.hpp"

namespace Termination {
namespace {

constexpr std::size_t kMaxInstances = 3;
constexpr std::size_t kMaxNarrowings = 4;

// Returns: true iff specific is an instance of general (both sides by one substitution).
bool instance_of(const TermBank& bank, const Rule& general, const Rule& specific) {
  Substitution sigma;
  return match(bank, general.lhs, specific.lhs, sigma) &&
         match(bank, general.rhs, specific.rhs, sigma);
}

bool same_pairs(const std::vector<Rule>& a, const std::vector<Rule>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
           return x.lhs == y.lhs && x.rhs == y.rhs;
         });
}

// Returns: the first rewriting step on the right side of pair p that the checker accepts.
std::optional<PairTransformation> rewrite(DpProblem& problem, const std::vector<int>& component,
                                          int p) {
  Trs& trs = problem.trs;
  const Rule pair = problem.pairs[p];
  for (const Position& q : function_positions(trs.bank, pair.rhs)) {
    if (q.empty()) continue;
    TermId redex = subterm_at(trs.bank, pair.rhs, q);
    for (int k = 0; k < static_cast<int>(trs.rules.size()); ++k) {
      Substitution delta;
      if (!match(trs.bank, trs.rules[k].lhs, redex, delta)) continue;
      TermId reduct = apply(trs.bank, trs.rules[k].rhs, delta);
      std::vector<Rule> result{Rule{pair.lhs, replace_at(trs.bank, pair.rhs, q, reduct)}};
      DpStep step{component, RewrittenPair{p, q, k}};
      auto checked = transformed_pairs(problem, step);
      if (checked && same_pairs(*checked, result)) return PairTransformation{step, result};
    }
  }
  return std::nullopt;
}

// Returns: the instantiation of pair p by the pairs before it, when it is more precise.
std::optional<PairTransformation> instantiate(DpProblem& problem, const std::vector<int>& component,
                                              int p) {
  std::vector<Rule> result = instances_by_predecessors(problem, component, p);
  if (result.size() > kMaxInstances) return std::nullopt;
  const Rule pair = problem.pairs[p];
  const TermBank& bank = problem.trs.bank;
  bool sharper = std::any_of(result.begin(), result.end(), [&](const Rule& instance) {
    return !instance_of(bank, instance, pair);
  });
  if (!sharper) return std::nullopt;
  DpStep step{component, InstantiatedPair{p, result.size()}};
  if (!transformed_pairs(problem, step)) return std::nullopt;
  return PairTransformation{step, result};
}

// Returns: true iff the i-th argument of every pair's right side calls no defined symbol.
bool decided(const Trs& trs, const std::vector<Rule>& pairs, int i) {
  const TermBank& bank = trs.bank;
  for (const Rule& pair : pairs)
    for (TermId u : function_subterms(bank, bank.args(pair.rhs)[i]))
      for (const Rule& rule : trs.rules)
        if (bank.symbol_of(rule.lhs) == bank.symbol_of(u)) return false;
  return true;
}

// Returns: the narrowings of the first call in the right side of pair p that may be narrowed (and
// that they decide, when deciding is set).
std::optional<PairTransformation> narrow_call(DpProblem& problem, const std::vector<int>& component,
                                              int p, bool deciding) {
  const TermBank& bank = problem.trs.bank;
  const TermId rhs = problem.pairs[p].rhs;
  if (bank.is_variable(rhs)) return std::nullopt;
  for (int i = 0; i < static_cast<int>(bank.args(rhs).size()); ++i) {
    if (bank.is_variable(bank.args(rhs)[i])) continue;
    DpStep step{component, NarrowedCall{p, i}};
    auto result = transformed_pairs(problem, step);
    if (!result || result->size() > kMaxNarrowings) continue;
    if (deciding && !decided(problem.trs, *result, i)) continue;
    return PairTransformation{step, *result};
  }
  return std::nullopt;
}

}  // namespace

std::optional<PairTransformation> find_narrowed_call(DpProblem& problem,
                                                     const std::vector<int>& component,
                                                     const Deadline& deadline,
                                                     const std::vector<int>& from_narrowing,
                                                     bool deciding) {
  if (!normal_instances_suffice(problem)) return std::nullopt;
  for (int p : component) {
    deadline.check();
    if (std::find(from_narrowing.begin(), from_narrowing.end(), p) != from_narrowing.end())
      continue;
    if (auto narrowed = narrow_call(problem, component, p, deciding)) return narrowed;
  }
  return std::nullopt;
}

std::optional<PairTransformation> find_pair_transformation(DpProblem& problem,
                                                           const std::vector<int>& component,
                                                           const Deadline& deadline) {
  for (int p : component) {
    deadline.check();
    if (auto rewritten = rewrite(problem, component, p)) return rewritten;
  }
  for (int p : component) {
    deadline.check();
    if (auto instantiated = instantiate(problem, component, p)) return instantiated;
  }
  return std::nullopt;
}

}  // namespace Termination
