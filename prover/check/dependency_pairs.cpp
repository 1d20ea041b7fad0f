// Construction of pairs, TCAP-based graph estimation, Tarjan's SCCs and usable rules
// (see dependency_pairs.hpp).
#include "check/dependency_pairs.hpp"

#include <algorithm>
#include <functional>

#include "core/term_ops.hpp"

namespace Termination {
namespace {

// A symbol counts as defined exactly when it is the root of some left side.
std::vector<bool> defined_symbols(const Trs& trs) {
  std::vector<bool> defined(trs.signature.size(), false);
  for (const Rule& rule : trs.rules) defined[trs.bank.symbol_of(rule.lhs)] = true;
  return defined;
}

TermId mark(Trs& trs, TermId t, const std::vector<SymbolId>& tuple) {
  return trs.bank.apply(tuple[trs.bank.symbol_of(t)], trs.bank.copy_args(t));
}

void add_pairs(DpProblem& problem, const Rule& rule, const std::vector<bool>& defined,
               const std::vector<SymbolId>& tuple) {
  Trs& trs = problem.trs;
  for (TermId u : function_subterms(trs.bank, rule.rhs)) {
    if (!defined[trs.bank.symbol_of(u)]) continue;
    // A proper subterm of the left side gets no pair; the left side itself does, as in f(x) ->
    // f(x).
    if (u != rule.lhs && is_subterm(trs.bank, u, rule.lhs)) continue;
    Rule pair{mark(trs, rule.lhs, tuple), mark(trs, u, tuple)};
    // Pairs are compared by term id, so a pair produced twice (by one rule or by several) is
    // stored once.
    bool known = std::any_of(problem.pairs.begin(), problem.pairs.end(),
                             [&](const Rule& q) { return q.lhs == pair.lhs && q.rhs == pair.rhs; });
    if (!known) problem.pairs.push_back(pair);
  }
}

// Every variable becomes fresh, so the result shares no variable with a left side and unifies
// without renaming. Example: with a rule for le, IF#(le(x,y),x,y) caps to IF#(z3,z1,z2); the tuple
// root heads no rule and stays.
TermId cap(Trs& trs, TermId t) {
  TermBank& bank = trs.bank;
  if (bank.is_variable(t)) return bank.variable(bank.fresh_variable());
  std::vector<TermId> args = bank.copy_args(t);  // a copy: capping adds nodes to the bank
  for (TermId& a : args) a = cap(trs, a);
  TermId u = bank.apply(bank.symbol_of(t), std::move(args));
  for (const Rule& rule : trs.rules)
    if (unifiable(bank, u, rule.lhs)) return bank.variable(bank.fresh_variable());
  return u;
}

// The same for rewriting backwards: every subterm that might be the result of a step (its
// capped form unifies with a right side) becomes a fresh variable, and everything does when
// some right side is a variable.
TermId cap_backwards(Trs& trs, TermId t, bool collapsing) {
  TermBank& bank = trs.bank;
  // A collapsing rule can produce any term from below, so the whole term becomes a variable;
  // recursion passes false because that case is already decided at the top.
  if (bank.is_variable(t) || collapsing) return bank.variable(bank.fresh_variable());
  std::vector<TermId> args = bank.copy_args(t);
  for (TermId& a : args) a = cap_backwards(trs, a, false);
  TermId u = bank.apply(bank.symbol_of(t), std::move(args));
  for (const Rule& rule : trs.rules)
    if (unifiable(bank, u, rule.rhs)) return bank.variable(bank.fresh_variable());
  return u;
}

void build_graph(DpProblem& problem) {
  Trs& trs = problem.trs;
  bool collapsing = std::any_of(trs.rules.begin(), trs.rules.end(),
                                [&](const Rule& rule) { return trs.bank.is_variable(rule.rhs); });
  int n = static_cast<int>(problem.pairs.size());
  // Computed once per target pair, not once per edge tested.
  std::vector<TermId> reached_from(n);  // left sides capped backwards
  for (int j = 0; j < n; ++j)
    reached_from[j] = cap_backwards(trs, problem.pairs[j].lhs, collapsing);
  // Resets all edges, so the graph is rebuilt from scratch on every call.
  problem.successors.assign(n, {});
  for (int i = 0; i < n; ++i) {
    TermId capped = cap(trs, problem.pairs[i].rhs);
    // An edge needs both the forward and the backward estimate; the backward capped form holds
    // only fresh variables, so the right side needs no renaming either.
    for (int j = 0; j < n; ++j)
      if (unifiable(trs.bank, capped, problem.pairs[j].lhs) &&
          unifiable(trs.bank, problem.pairs[i].rhs, reached_from[j]))
        problem.successors[i].push_back(j);
  }
}

// Returns: t with every occurrence of a variable that occurs more than once replaced by a fresh
// variable of its own (t itself when it is linear).
TermId linearized(TermBank& bank, TermId t, const std::vector<VarId>& repeated) {
  if (bank.is_variable(t)) {
    bool again = std::find(repeated.begin(), repeated.end(), bank.variable_of(t)) != repeated.end();
    // Each occurrence gets a variable of its own, e.g. g(x, x, y) becomes g(z1, z2, y).
    return again ? bank.variable(bank.fresh_variable()) : t;
  }
  std::vector<TermId> args = bank.copy_args(t);
  for (TermId& a : args) a = linearized(bank, a, repeated);
  return bank.apply(bank.symbol_of(t), args);
}

TermId linearized(TermBank& bank, TermId t) {
  std::vector<VarId> repeated;
  for (VarId v : variables_of(bank, t))
    if (count_variable(bank, t, v) > 1) repeated.push_back(v);
  // A linear term is returned unchanged, adding no nodes to the bank.
  return repeated.empty() ? t : linearized(bank, t, repeated);
}

bool unifies_with_a_left_side(Trs& trs, TermId t, const std::vector<Rule>& pairs) {
  for (const Rule& pair : pairs) {
    Substitution renaming;
    // The left side is renamed because t may share variables with it.
    if (unifiable(trs.bank, t, rename_apart(trs.bank, pair.lhs, renaming))) return true;
  }
  return false;
}

void narrow_pairs(DpProblem& problem) {
  constexpr std::size_t kMaxNarrowings = 3;
  // Iterates over a copy, since problem.pairs is erased from and appended to in the loop.
  std::vector<Rule> original = problem.pairs;
  for (const Rule& pair : original) {
    std::vector<Rule>& current = problem.pairs;
    Rule linear{pair.lhs, linearized(problem.trs.bank, pair.rhs)};
    // Tested against the current pairs, including narrowings appended for earlier pairs.
    if (unifies_with_a_left_side(problem.trs, linear.rhs, current)) continue;
    std::vector<Rule> replacement = narrowings_at(problem.trs, linear, {});
    if (replacement.size() > kMaxNarrowings) continue;
    auto it = std::find_if(current.begin(), current.end(),
                           [&](const Rule& q) { return q.lhs == pair.lhs && q.rhs == pair.rhs; });
    // The pair is located by its sides, because earlier replacements shift the indices.
    current.erase(it);
    // Narrowings go to the end, so pair indices no longer follow rule order.
    current.insert(current.end(), replacement.begin(), replacement.end());
    // This flag makes normal_instances_suffice answer false from then on.
    problem.narrowed = true;
  }
}

// Returns: the representative of f's class in parent, with paths halved on the way.
SymbolId class_of(std::vector<SymbolId>& parent, SymbolId f) {
  while (parent[f] != f) f = parent[f] = parent[parent[f]];
  return f;
}

// Returns: for each rule, its part of the rules: two rules are in one part when they share a
// symbol, directly or through other rules.
std::vector<SymbolId> parts_of_rules(const Trs& trs) {
  const TermBank& bank = trs.bank;
  // Union-find over symbols; every symbol starts in a class of its own.
  std::vector<SymbolId> parent(trs.signature.size());
  for (SymbolId f = 0; f < trs.signature.size(); ++f) parent[f] = f;
  for (const Rule& rule : trs.rules) {
    SymbolId root = class_of(parent, bank.symbol_of(rule.lhs));
    // root stays a representative throughout: other classes are hung under it, never the reverse.
    for (TermId side : {rule.lhs, rule.rhs})
      for (TermId u : function_subterms(bank, side))
        parent[class_of(parent, bank.symbol_of(u))] = root;
  }
  std::vector<SymbolId> out;
  // A rule's part is the final class of its left side's root.
  for (const Rule& rule : trs.rules) out.push_back(class_of(parent, bank.symbol_of(rule.lhs)));
  return out;
}

// Returns: true iff rule is non-collapsing and non-duplicating and its right side calls no
// defined symbol.
bool harmless(const Trs& trs, const std::vector<bool>& defined, const Rule& rule) {
  const TermBank& bank = trs.bank;
  // A collapsing rule is never harmless.
  if (bank.is_variable(rule.rhs)) return false;
  for (TermId u : function_subterms(bank, rule.rhs))
    if (defined[bank.symbol_of(u)]) return false;
  // Duplicating: some variable occurs more often on the right than on the left.
  for (VarId v : variables_of(bank, rule.rhs))
    if (count_variable(bank, rule.rhs, v) > count_variable(bank, rule.lhs, v)) return false;
  return true;
}

// Returns: true iff every rule whose left side overlaps a rule lies in a part of harmless rules.
bool overlaps_only_apart(Trs& trs) {
  TermBank& bank = trs.bank;
  const std::vector<SymbolId> part = parts_of_rules(trs);
  const std::vector<bool> defined = defined_symbols(trs);
  auto harmless_part = [&](SymbolId p) {
    for (std::size_t i = 0; i < trs.rules.size(); ++i)
      if (part[i] == p && !harmless(trs, defined, trs.rules[i])) return false;
    return true;
  };
  // The root of u equals rule k's root, so rules k and other share a symbol and lie in one part;
  // checking part[k] covers both.
  for (std::size_t k = 0; k < trs.rules.size(); ++k)
    for (std::size_t other = 0; other < trs.rules.size(); ++other)
      for (TermId u : function_subterms(bank, trs.rules[other].lhs)) {
        // A left side matching itself at its root is no overlap; it matching itself below the root
        // is.
        if (k == other && u == trs.rules[other].lhs) continue;
        if (bank.symbol_of(u) != bank.symbol_of(trs.rules[k].lhs)) continue;
        Substitution renaming;
        // rule k's left side is renamed apart from u, which keeps the variables of rule other.
        if (unifiable(bank, u, rename_apart(bank, trs.rules[k].lhs, renaming)) &&
            !harmless_part(part[k]))
          return false;
      }
  return true;
}

}  // namespace

bool normal_instances_suffice(DpProblem& problem) {
  // Checked before the cache, because pairs may be narrowed after the answer was stored.
  if (problem.narrowed) return false;
  if (!problem.normal_instances)
    problem.normal_instances = problem.trs.innermost || overlaps_only_apart(problem.trs);
  return *problem.normal_instances;
}

std::vector<Rule> narrowings_at(Trs& trs, const Rule& pair, const Position& p) {
  TermBank& bank = trs.bank;
  const TermId at = subterm_at(bank, pair.rhs, p);
  std::vector<Rule> out;
  for (Position q : function_positions(bank, at)) {
    const TermId redex = subterm_at(bank, at, q);
    q.insert(q.begin(), p.begin(), p.end());
    for (const Rule& rule : trs.rules) {
      // Cheap filter on the root symbol before renaming and unifying.
      if (bank.symbol_of(rule.lhs) != bank.symbol_of(redex)) continue;
      const auto [l, r] = renamed_apart(bank, rule);
      auto mu = unify(bank, redex, l);
      if (!mu) continue;
      // mu instantiates both sides, so the left side's variables stay linked to the new right
      // side.
      out.push_back(
          Rule{apply(bank, pair.lhs, *mu), apply(bank, replace_at(bank, pair.rhs, q, r), *mu)});
    }
  }
  return out;
}

DpProblem make_dp_problem(const Trs& trs, bool narrow) {
  // A copy of trs, so the tuple symbols extend the copy's signature, not the caller's.
  DpProblem problem{trs, {}, {}, false, false, std::nullopt};
  std::vector<bool> defined = defined_symbols(trs);
  std::vector<SymbolId> tuple(trs.signature.size(), -1);
  // The bound is the original signature's size, so the tuple symbols added here are not visited
  // again.
  for (SymbolId f = 0; f < trs.signature.size(); ++f)
    if (defined[f])
      tuple[f] = problem.trs.signature.add(trs.signature.name(f) + "#", trs.signature.arity(f));
  for (const Rule& rule : trs.rules) add_pairs(problem, rule, defined, tuple);
  // Narrowing precedes the graph, so the edges are estimated over the final pairs.
  if (narrow) narrow_pairs(problem);
  build_graph(problem);
  return problem;
}

std::vector<std::vector<int>> cyclic_components(const DpProblem& problem,
                                                const std::vector<int>& subset) {
  int n = static_cast<int>(problem.pairs.size());
  std::vector<bool> member(n, false);
  for (int i : subset) member[i] = true;
  std::vector<int> index(n, -1), low(n, 0), stack;
  std::vector<bool> on_stack(n, false);
  std::vector<std::vector<int>> out;
  int counter = 0;
  std::function<void(int)> visit = [&](int v) {
    index[v] = low[v] = counter++;
    stack.push_back(v);
    on_stack[v] = true;
    for (int w : problem.successors[v]) {
      // Edges leaving subset are ignored, so components lie within it.
      if (!member[w]) continue;
      if (index[w] < 0) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (on_stack[w]) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    // Only the root of a component, whose low link equals its own index, pops it off the stack.
    if (low[v] != index[v]) return;
    std::vector<int> component;
    int w;
    do {
      w = stack.back();
      stack.pop_back();
      on_stack[w] = false;
      component.push_back(w);
    } while (w != v);
    const auto& next = problem.successors[v];
    // A single pair is cyclic only with an edge to itself.
    bool cyclic = component.size() > 1 || std::find(next.begin(), next.end(), v) != next.end();
    if (!cyclic) return;
    std::sort(component.begin(), component.end());
    out.push_back(std::move(component));
  };
  // Search roots are taken in subset's order; out lists components in the order they are
  // completed.
  for (int v : subset)
    if (index[v] < 0) visit(v);
  return out;
}

std::vector<int> add_pairs(DpProblem& problem, const std::vector<Rule>& pairs) {
  std::vector<int> indices;
  for (const Rule& pair : pairs) {
    // New pairs get indices from the current end, so existing indices are kept.
    indices.push_back(static_cast<int>(problem.pairs.size()));
    problem.pairs.push_back(pair);
  }
  problem.transformed = true;
  // All edges are estimated again, old pairs included.
  build_graph(problem);
  return indices;
}

std::vector<Rule> instances_by_predecessors(DpProblem& problem, const std::vector<int>& component,
                                            int p) {
  Trs& trs = problem.trs;
  const Rule pair = problem.pairs[p];
  std::vector<Rule> out;
  for (int q : component) {
    // The capped right side holds only fresh variables, so it unifies with p's left side without
    // renaming; q may be p itself.
    auto mu = unify(trs.bank, cap(trs, problem.pairs[q].rhs), pair.lhs);
    if (mu) out.push_back(Rule{apply(trs.bank, pair.lhs, *mu), apply(trs.bank, pair.rhs, *mu)});
  }
  return out;
}

std::vector<int> usable_rules(const DpProblem& problem, const std::vector<int>& pairs) {
  // Every argument regarded: the unfiltered closure.
  return usable_rules(problem, pairs, [](SymbolId, int) { return true; });
}

std::vector<int> usable_rules(const DpProblem& problem, const std::vector<int>& pairs,
                              const std::function<bool(SymbolId, int)>& regarded) {
  const Trs& trs = problem.trs;
  std::vector<bool> seen(trs.signature.size(), false);
  std::vector<SymbolId> work;
  std::function<void(TermId)> note = [&](TermId t) {
    if (trs.bank.is_variable(t)) return;
    SymbolId f = trs.bank.symbol_of(t);
    // seen makes each symbol enter the work list once, so the loop ends on recursive rules.
    if (!seen[f]) seen[f] = true, work.push_back(f);
    const auto& args = trs.bank.args(t);
    for (std::size_t i = 0; i < args.size(); ++i)
      if (regarded(f, static_cast<int>(i))) note(args[i]);
  };
  // Seeds are the right sides of the pairs; their tuple roots head no rule and add nothing.
  for (int p : pairs) note(problem.pairs[p].rhs);
  std::vector<bool> usable(trs.rules.size(), false);
  while (!work.empty()) {
    SymbolId f = work.back();
    work.pop_back();
    for (std::size_t i = 0; i < trs.rules.size(); ++i) {
      // usable keeps each rule's right side from being searched twice.
      if (usable[i] || trs.bank.symbol_of(trs.rules[i].lhs) != f) continue;
      usable[i] = true;
      note(trs.rules[i].rhs);
    }
  }
  std::vector<int> out;
  // Indices come out in increasing order, whatever order the search found them in.
  for (std::size_t i = 0; i < usable.size(); ++i)
    if (usable[i]) out.push_back(static_cast<int>(i));
  return out;
}

}  // namespace Termination
