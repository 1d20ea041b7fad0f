// Independent check and rendering of dependency-pair proofs (see dp_proof.hpp).
#include "check/dp_proof.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "check/dependency_pairs.hpp"
#include "core/overloaded.hpp"
#include "core/term_ops.hpp"

namespace Termination {
namespace {

// Looks up the argument index pi assigns to the root symbol of t and returns that argument. It
// gives nothing when the symbol lies past the projection table, when the index is -1, or when the
// index is too large for this term's arguments.
std::optional<TermId> project(const DpProblem& problem, const SubtermProjection& pi, TermId t) {
  const TermBank& bank = problem.trs.bank;
  SymbolId f = bank.symbol_of(t);
  if (f >= static_cast<SymbolId>(pi.projection.size())) return std::nullopt;
  int i = pi.projection[f];
  if (i < 0 || i >= static_cast<int>(bank.args(t).size())) return std::nullopt;
  return bank.args(t)[i];
}

// Checks the subterm criterion. Every pair of the component must project, on both sides, to terms
// s and t with t a subterm of s; a single failing pair rejects the whole step. Example: the pair
// F(s(x)) -> F(x) with pi(F) = 0 projects to s(x) and x, so it is strict. A result with no strict
// pair is still returned here, and step_removes turns it into nothing.
std::optional<std::vector<int>> removes(const DpProblem& problem, const std::vector<int>& component,
                                        const SubtermProjection& pi) {
  std::vector<int> strict;
  for (int p : component) {
    auto s = project(problem, pi, problem.pairs[p].lhs);
    auto t = project(problem, pi, problem.pairs[p].rhs);
    if (!s || !t || !is_subterm(problem.trs.bank, *t, *s)) return std::nullopt;
    // Equal projections give only a weak decrease, so the pair stays in the component.
    if (*s != *t) strict.push_back(p);
  }
  return strict;
}

// The size-change principle, checked apart from its search: a graph is its first and last pair,
// its numbers of rows and columns and its arcs row by row, '.' for none, '=' for equal arguments
// and '>' for a proper subterm. The characters are ordered as the arcs are, so a composed arc is
// the least of the two on a path and the greatest over all paths.
using SizeGraph = std::tuple<int, int, std::size_t, std::size_t, std::string>;

// Walks whole depth-first with an explicit stack and does not descend below variables. It counts
// whole itself as an occurrence, so size_graph tests equality first to keep '>' for proper
// subterms.
bool occurs_in(const TermBank& bank, TermId part, TermId whole) {
  std::vector<TermId> todo{whole};
  while (!todo.empty()) {
    TermId t = todo.back();
    todo.pop_back();
    if (t == part) return true;
    if (!bank.is_variable(t))
      for (TermId a : bank.args(t)) todo.push_back(a);
  }
  return false;
}

// Builds the graph of one pair, with one row per left-side argument and one column per right-side
// argument, stored row by row. Example: F(s(x), y) -> F(x, y) gives the rows ">." and ".=", so
// arcs is ">..=". Both ends of the graph are p itself.
SizeGraph size_graph(const DpProblem& problem, int p) {
  const TermBank& bank = problem.trs.bank;
  auto from = bank.args(problem.pairs[p].lhs), to = bank.args(problem.pairs[p].rhs);
  std::string arcs;
  for (TermId s : from)
    for (TermId t : to) arcs += s == t ? '=' : occurs_in(bank, t, s) ? '>' : '.';
  return {p, p, from.size(), to.size(), arcs};
}

// Composes g with h as a path g then h: the result runs from g's first pair to h's last, with g's
// rows and h's columns. Example: g with one row "=>" and h with two rows "=" and "=" give a path
// through j=0 of '=' and a path through j=1 of '>', so the result is ">".
SizeGraph compose(const SizeGraph& g, const SizeGraph& h) {
  const auto& [first, middle, rows, inner, left] = g;
  const auto& [next, last, inner_again, columns, right] = h;
  // Starting every entry at '.', the lowest of '.', '=' and '>' in character order, lets std::max
  // keep the strongest path found.
  std::string arcs(rows * columns, '.');
  for (std::size_t i = 0; i < rows; ++i)
    for (std::size_t k = 0; k < columns; ++k)
      for (std::size_t j = 0; j < inner && j < inner_again; ++j) {
        char a = left[i * inner + j], b = right[j * columns + k];
        char arc = a == '.' || b == '.' ? '.' : std::max(a, b);
        arcs[i * columns + k] = std::max(arcs[i * columns + k], arc);
      }
  return {first, last, rows, columns, arcs};
}

// Builds the closure of the component's single-pair graphs. It extends each newly found graph on
// the right by one single graph whenever the graph's last pair has that single's first pair as a
// successor. The stated graph count bounds the search: growing past it refuses, and the final
// closure must match it exactly. On success the whole component is removed.
std::optional<std::vector<int>> removes(const DpProblem& problem, const std::vector<int>& component,
                                        const SizeChange& step) {
  auto follows = [&](int from, int to) {
    const auto& next = problem.successors[from];
    return std::find(next.begin(), next.end(), to) != next.end();
  };
  std::set<SizeGraph> singles, closure;
  for (int p : component) singles.insert(size_graph(problem, p));
  closure = singles;
  // Only the graphs found in the last round are extended; older ones were extended already.
  std::set<SizeGraph> frontier = singles;
  while (!frontier.empty()) {
    std::set<SizeGraph> longer;
    for (const SizeGraph& g : frontier)
      for (const SizeGraph& h : singles) {
        // Element 1 of g is its last pair and element 0 of h is its first pair, so graphs compose
        // only along arcs of the estimated graph.
        if (!follows(std::get<1>(g), std::get<0>(h))) continue;
        SizeGraph gh = compose(g, h);
        // A graph that is already known is not extended again. Since the closure cannot pass
        // step.graphs, the loop ends.
        if (!closure.insert(gh).second) continue;
        if (closure.size() > step.graphs) return std::nullopt;
        longer.insert(gh);
      }
    frontier = std::move(longer);
  }
  if (closure.size() != step.graphs) return std::nullopt;
  for (const SizeGraph& g : closure) {
    const auto& [first, last, rows, columns, arcs] = g;
    // Only graphs that close a cycle (last pair leads back to first) and are idempotent need a
    // strict self-arc.
    if (!follows(last, first) || compose(g, g) != g) continue;
    bool strict_loop = false;
    // The diagonal exists only up to the smaller of the row and column counts.
    for (std::size_t i = 0; i < rows && i < columns; ++i)
      strict_loop |= arcs[i * columns + i] == '>';
    if (!strict_loop) return std::nullopt;
  }
  return component;
}

// The check shared by every reduction pair: the usable rules (with respect to the arguments the
// pair regards) decrease weakly, every pair of the component decreases weakly, and the pairs that
// decrease strictly are the ones removed.
template <class Regarded, class Weak, class Strict>
std::optional<std::vector<int>> reduction_pair_removes(const DpProblem& problem,
                                                       const std::vector<int>& component,
                                                       Regarded regarded, Weak weakly,
                                                       Strict strictly) {
  // The usable rules depend on regarded, so arguments the pair ignores contribute no rules. Any
  // usable rule that is not weakly decreasing rejects the step before the pairs are looked at.
  const Trs& trs = problem.trs;
  for (int i : usable_rules(problem, component, regarded))
    if (!weakly(trs.rules[i].lhs, trs.rules[i].rhs)) return std::nullopt;
  std::vector<int> strict;
  for (int p : component) {
    const Rule& pair = problem.pairs[p];
    if (!weakly(pair.lhs, pair.rhs)) return std::nullopt;
    // Each pair has already passed the weak test here, so strict pairs are a subset of weak ones.
    // An empty result is rejected later by step_removes.
    if (strictly(pair.lhs, pair.rhs)) strict.push_back(p);
  }
  return strict;
}

// An interpretation (linear or matrix) as a reduction pair: compares the interpreted sides.
template <class Interpretation, class Regarded>
std::optional<std::vector<int>> interpretation_removes(const DpProblem& problem,
                                                       const std::vector<int>& component,
                                                       const Interpretation& interpretation,
                                                       Regarded regarded) {
  const TermBank& bank = problem.trs.bank;
  auto weakly = [&](TermId l, TermId r) { return weakly_decreasing(bank, interpretation, l, r); };
  auto strictly = [&](TermId l, TermId r) {
    return strictly_decreasing(bank, interpretation, l, r);
  };
  return reduction_pair_removes(problem, component, regarded, weakly, strictly);
}

std::optional<std::vector<int>> removes(const DpProblem& problem, const std::vector<int>& component,
                                        const LinearPair& pair) {
  const Trs& trs = problem.trs;
  const LinearInterpretation& interpretation = pair.interpretation;
  // The shape check comes first because regarded indexes coefficients by symbol and argument
  // directly.
  if (!well_formed(trs.signature, interpretation)) return std::nullopt;
  // An argument with coefficient 0 cannot change the value, so rules under it need not be usable.
  auto regarded = [&](SymbolId f, int i) { return interpretation.coefficients[f][i] != 0; };
  return interpretation_removes(problem, component, interpretation, regarded);
}

std::optional<std::vector<int>> removes(const DpProblem& problem, const std::vector<int>& component,
                                        const ClampedLinearPair& pair) {
  const ClampedLinearInterpretation& interpretation = pair.interpretation;
  if (!well_formed(problem.trs.signature, interpretation)) return std::nullopt;
  // The same rule as the plain linear case, read from the clamped interpretation's coefficient
  // table.
  auto regarded = [&](SymbolId f, int i) {
    return interpretation.parameters.coefficients[f][i] != 0;
  };
  return interpretation_removes(problem, component, interpretation, regarded);
}

// The LPO on the filtered terms as a reduction pair.
std::optional<std::vector<int>> removes(const DpProblem& problem, const std::vector<int>& component,
                                        const FilteredLpoPair& pair) {
  const Trs& trs = problem.trs;
  // The filtered LPO must be well formed before the filter tables are indexed by symbol.
  if (!well_formed(trs.signature, pair.lpo)) return std::nullopt;
  FilteredComparer order(trs.bank, pair.lpo);
  const ArgumentFilter& filter = pair.lpo.filter;
  auto regarded = [&](SymbolId f, int a) {
    // A collapsing filter replaces f(...) by one argument, so only that argument is regarded.
    // Otherwise the regarded arguments are those listed in kept[f].
    if (filter.collapse[f] >= 0) return filter.collapse[f] == a;
    return std::find(filter.kept[f].begin(), filter.kept[f].end(), a) != filter.kept[f].end();
  };
  auto weakly = [&](TermId l, TermId r) { return order.weakly_greater(l, r); };
  auto strictly = [&](TermId l, TermId r) { return order.strictly_greater(l, r); };
  return reduction_pair_removes(problem, component, regarded, weakly, strictly);
}

std::optional<std::vector<int>> removes(const DpProblem& problem, const std::vector<int>& component,
                                        const MatrixPair& pair) {
  const Trs& trs = problem.trs;
  const MatrixInterpretation& interpretation = pair.matrix;
  if (!well_formed(trs.signature, interpretation)) return std::nullopt;
  // An argument counts as regarded if any entry of its matrix is nonzero.
  auto regarded = [&](SymbolId f, int a) {
    const Matrix& m = interpretation.matrices[f][a];
    return std::any_of(m.begin(), m.end(), [](std::int64_t v) { return v != 0; });
  };
  return interpretation_removes(problem, component, interpretation, regarded);
}

// The obligations add terms to the bank, which changes nothing the problem means.
std::optional<std::vector<int>> removes(const DpProblem& problem, const std::vector<int>& component,
                                        const BoundedPair& pair) {
  return bounded_pair_removes(const_cast<DpProblem&>(problem), component, pair.interpretation);
}

// Transformations remove no pair by themselves (see transformed_pairs).
std::optional<std::vector<int>> removes(const DpProblem&, const std::vector<int>&,
                                        const InstantiatedPair&) {
  // Returning nothing here makes step_removes give nothing for every transformation. after_step
  // and describe_step try transformed_pairs first, so this is reached only when a transformation's
  // conditions fail, and then the step fails.
  return std::nullopt;
}

std::optional<std::vector<int>> removes(const DpProblem&, const std::vector<int>&,
                                        const RewrittenPair&) {
  return std::nullopt;
}

std::optional<std::vector<int>> removes(const DpProblem&, const std::vector<int>&,
                                        const NarrowedCall&) {
  return std::nullopt;
}

// Every instance of t and every term it rewrites to is an instance of the cap of t: variables
// and subterms that might be redexes (their caps unify with a renamed left side) become fresh
// variables.
TermId cap_for_check(Trs& trs, TermId t) {
  TermBank& bank = trs.bank;
  if (bank.is_variable(t)) return bank.variable(bank.fresh_variable());
  std::vector<TermId> args;
  for (TermId a : bank.copy_args(t)) args.push_back(cap_for_check(trs, a));
  TermId capped = bank.apply(bank.symbol_of(t), args);
  for (const Rule& rule : trs.rules) {
    // A new renaming for each rule keeps the rule's variables apart from those of capped.
    Substitution renaming;
    if (unifiable(bank, capped, rename_apart(bank, rule.lhs, renaming)))
      return bank.variable(bank.fresh_variable());
  }
  return capped;
}

bool in_component(const std::vector<int>& component, int p) {
  // binary_search needs the component sorted ascending.
  return std::binary_search(component.begin(), component.end(), p);
}

// Instantiates the step's pair by every pair of the component that may come before it, itself
// included. The cap of each right side is unified with the pair's left side, and each unifier
// yields one instance of both sides. The stated count must equal the number of unifiers found.
std::optional<std::vector<Rule>> instances(DpProblem& problem, const std::vector<int>& component,
                                           const InstantiatedPair& step) {
  if (!in_component(component, step.pair)) return std::nullopt;
  TermBank& bank = problem.trs.bank;
  std::vector<Rule> out;
  for (int q : component) {
    Rule pair = problem.pairs[step.pair];
    auto mu = unify(bank, cap_for_check(problem.trs, problem.pairs[q].rhs), pair.lhs);
    // Instances are kept in component order; pairs whose capped right side does not unify add
    // nothing.
    if (mu) out.push_back(Rule{apply(bank, pair.lhs, *mu), apply(bank, pair.rhs, *mu)});
  }
  if (out.size() != step.instances) return std::nullopt;
  return out;
}

// True iff no variable occurs twice in t, e.g. false for f(x, x).
bool left_linear(const TermBank& bank, TermId t) {
  for (VarId v : variables_of(bank, t))
    if (count_variable(bank, t, v) > 1) return false;
  return true;
}

// Returns: true iff the left side of rule k overlaps some rule: it unifies with a non-variable
// subterm of a left side (its own root excepted), or a left side unifies with one of its proper
// non-variable subterms.
bool overlaps(Trs& trs, int k) {
  TermBank& bank = trs.bank;
  TermId l = trs.rules[k].lhs;
  // Every unification test renames one side apart first, so shared variable names neither block
  // nor force a unifier.
  for (int other = 0; other < static_cast<int>(trs.rules.size()); ++other) {
    TermId lo = trs.rules[other].lhs;
    for (TermId u : function_subterms(bank, lo)) {
      // A left side always unifies with its own root, so that one trivial test is skipped.
      if (other == k && u == lo) continue;
      Substitution renaming;
      if (unifiable(bank, u, rename_apart(bank, l, renaming))) return true;
    }
    for (TermId u : function_subterms(bank, l)) {
      if (u == l) continue;
      Substitution renaming;
      if (unifiable(bank, u, rename_apart(bank, lo, renaming))) return true;
    }
  }
  return false;
}

bool occurs_in_a_left_side(const DpProblem& problem, const std::vector<int>& component,
                           SymbolId f) {
  const TermBank& bank = problem.trs.bank;
  for (int p : component)
    for (TermId u : function_subterms(bank, problem.pairs[p].lhs))
      if (bank.symbol_of(u) == f) return true;
  return false;
}

// Rewrites the pair's right side at a non-root position with one rule, under the header's
// conditions, and yields a single new pair. Example: F(x) -> F(plus(0, x)) with the rule plus(0,
// y) -> y at position [0] matches with y := x and gives F(x) -> F(x).
std::optional<std::vector<Rule>> rewritten(DpProblem& problem, const std::vector<int>& component,
                                           const RewrittenPair& step) {
  Trs& trs = problem.trs;
  TermBank& bank = trs.bank;
  if (!in_component(component, step.pair) || step.position.empty()) return std::nullopt;
  if (step.rule < 0 || step.rule >= static_cast<int>(trs.rules.size())) return std::nullopt;
  const Rule pair = problem.pairs[step.pair];
  TermId at = pair.rhs;
  // Walking the position refuses variables and indices past the arity, so the subterm at the
  // position really exists.
  for (int i : step.position) {
    if (bank.is_variable(at) || i < 0 || i >= static_cast<int>(bank.args(at).size()))
      return std::nullopt;
    at = bank.args(at)[i];
  }
  const Rule rule = trs.rules[step.rule];
  Substitution delta;
  // match binds the rule's left-side variables to parts of the subterm.
  if (!match(bank, rule.lhs, at, delta) || !left_linear(bank, rule.lhs)) return std::nullopt;
  // A right-side variable missing from the left side would stay unbound in delta, so such rules
  // are refused.
  for (VarId v : variables_of(bank, rule.rhs))
    if (count_variable(bank, rule.lhs, v) == 0) return std::nullopt;
  if (overlaps(trs, step.rule)) return std::nullopt;
  if (occurs_in_a_left_side(problem, component, bank.symbol_of(rule.lhs))) return std::nullopt;
  TermId reduct = apply(bank, rule.rhs, delta);
  return std::vector<Rule>{Rule{pair.lhs, replace_at(bank, pair.rhs, step.position, reduct)}};
}

// The conditions of narrowing a call are those of dp/pair_transformations.hpp: chains with normal
// instances suffice, and no left side of the component that may follow the pair (in the estimated
// graph) unifies with the argument, so that it must rewrite; its first step is at one of its
// non-variable positions.
std::optional<std::vector<Rule>> narrowed_call(DpProblem& problem,
                                               const std::vector<int>& component,
                                               const NarrowedCall& step) {
  Trs& trs = problem.trs;
  TermBank& bank = trs.bank;
  if (!in_component(component, step.pair) || !normal_instances_suffice(problem))
    return std::nullopt;
  const Rule pair = problem.pairs[step.pair];
  // The right side must be a function term with enough arguments for the chosen one.
  if (bank.is_variable(pair.rhs) || step.argument < 0 ||
      step.argument >= static_cast<int>(bank.args(pair.rhs).size()))
    return std::nullopt;
  const TermId call = bank.args(pair.rhs)[step.argument];
  const std::vector<int>& successors = problem.successors[step.pair];
  for (int q : component) {
    // Only pairs that may follow in the estimated graph can block narrowing.
    if (std::find(successors.begin(), successors.end(), q) == successors.end()) continue;
    TermId next = problem.pairs[q].lhs;
    // A left side with a different root can never meet this right side, so it imposes nothing.
    if (bank.is_variable(next) || bank.symbol_of(next) != bank.symbol_of(pair.rhs)) continue;
    Substitution renaming;
    // Renaming apart keeps the successor's variables from clashing with those of call.
    TermId renamed = rename_apart(bank, next, renaming);
    if (unifiable(bank, call, bank.args(renamed)[step.argument])) return std::nullopt;
  }
  return narrowings_at(trs, pair, {step.argument});
}

// set_difference needs both inputs sorted and yields a sorted result, e.g. {1, 3, 4} minus {3} is
// {1, 4}.
std::vector<int> minus(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// Collects, without duplicates and sorted by id, the function symbols of the component's pairs and
// of its usable rules. These are the symbols a description shows.
std::vector<SymbolId> symbols_of(const DpProblem& problem, const DpStep& step) {
  std::vector<SymbolId> out;
  auto note = [&](TermId t) {
    for (TermId u : function_subterms(problem.trs.bank, t)) {
      SymbolId f = problem.trs.bank.symbol_of(u);
      if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    }
  };
  // The comma operator notes both sides of each pair in one statement.
  for (int p : step.component) note(problem.pairs[p].lhs), note(problem.pairs[p].rhs);
  for (int i : usable_rules(problem, step.component))
    note(problem.trs.rules[i].lhs), note(problem.trs.rules[i].rhs);
  std::sort(out.begin(), out.end());
  return out;
}

// Returns: the component as the readable account names it, e.g. "component {1, 3}".
std::string pairs_text(const std::vector<int>& component) {
  std::string pairs;
  // Pair indices are shown counted from 1, so {0, 2} prints as "component {1, 3}".
  for (int p : component) pairs += (pairs.empty() ? "" : ", ") + std::to_string(p + 1);
  return "component {" + pairs + "}";
}

// Describes one step: its component, its technique with parameters, and then its outcome. A
// transformation that succeeds calls add_pairs, which extends problem, so the numbers printed for
// new pairs depend on the steps described before.
std::string describe_step(DpProblem& problem, const DpStep& step) {
  std::string out = pairs_text(step.component) + ": ";
  const Signature& sig = problem.trs.signature;
  out += std::visit(
      Overloaded{
          [&](const SubtermProjection& pi) {
            std::string text = "subterm criterion with projection";
            // Symbols with projection -1 are left out, and argument indices are printed counted
            // from 1.
            for (SymbolId f = 0; f < static_cast<SymbolId>(pi.projection.size()); ++f)
              if (pi.projection[f] >= 0)
                text += " pi(" + sig.name(f) + ") = " + std::to_string(pi.projection[f] + 1);
            return text;
          },
          [&](const SizeChange& closure) {
            return "size-change principle with the subterm relation, " +
                   std::to_string(closure.graphs) + " graph(s) in the closure";
          },
          [&](const LinearPair& pair) {
            return "reduction pair, linear interpretation\n    " +
                   describe_interpretation(sig, pair.interpretation, "\n    ",
                                           symbols_of(problem, step));
          },
          [&](const FilteredLpoPair& pair) {
            auto shown = symbols_of(problem, step);
            std::string text = "reduction pair, LPO with argument filtering\n    " +
                               describe_filter(sig, pair.lpo.filter, shown) + "\n    precedence " +
                               describe_precedence(sig, pair.lpo.levels, shown);
            // The LpoProof is built only to ask whether a status is present and to print it.
            LpoProof status{pair.lpo.levels, pair.lpo.status};
            if (has_status(status)) text += "\n    status " + describe_status(sig, status);
            return text;
          },
          [&](const MatrixPair& pair) {
            return "reduction pair, matrix interpretation\n    " +
                   describe_interpretation(sig, pair.matrix, "\n    ", symbols_of(problem, step));
          },
          [&](const ClampedLinearPair& pair) {
            return "reduction pair, linear interpretation with negative constants\n    " +
                   describe_interpretation(sig, pair.interpretation, "\n    ",
                                           symbols_of(problem, step));
          },
          [&](const BoundedPair& pair) {
            return "reduction pair, integer linear interpretation bounded by the conditions of "
                   "the pairs before\n    " +
                   describe_interpretation(sig, pair.interpretation, "\n    ",
                                           symbols_of(problem, step));
          },
          [&](const InstantiatedPair& pair) {
            return "pair " + std::to_string(pair.pair + 1) + " replaced by " +
                   std::to_string(pair.instances) + " instance(s) from the pairs before it";
          },
          [&](const RewrittenPair& pair) {
            return "pair " + std::to_string(pair.pair + 1) + " rewritten at position " +
                   position_to_string(pair.position) + " by rule " + std::to_string(pair.rule + 1);
          },
          [&](const NarrowedCall& call) {
            return "pair " + std::to_string(call.pair + 1) + " replaced by its narrowings at " +
                   "argument " + std::to_string(call.argument + 1);
          },
      },
      step.technique);
  // A transformation is judged by its result first; if its conditions fail, control falls through
  // and it prints no removed pairs.
  if (auto added = transformed_pairs(problem, step)) {
    for (int p : add_pairs(problem, *added))
      out += "\n    " + std::to_string(p + 1) + ". " +
             to_string(problem.trs, problem.pairs[p].lhs) + " -> " +
             to_string(problem.trs, problem.pairs[p].rhs);
    return out + "\n";
  }
  // Both a failing step and one with no strict pair give nothing here, and both print empty
  // braces.
  auto removed = step_removes(problem, step);
  std::string gone;
  if (removed)
    for (int p : *removed) gone += (gone.empty() ? "" : ", ") + std::to_string(p + 1);
  return out + "\n    removes pairs {" + gone + "}\n";
}

// Returns: what is left of the component after the step, or nothing when the step fails on it.
// Changes: problem, with the pairs a transformation adds.
std::optional<std::vector<int>> after_step(DpProblem& problem, const std::vector<int>& component,
                                           const DpStep& step) {
  // For a transformation, the replaced pair leaves the component and the indices add_pairs gives
  // the new pairs are appended. A transformation whose conditions fail falls through to
  // step_removes, which gives nothing for it, so the step fails.
  if (auto added = transformed_pairs(problem, step)) {
    std::vector<int> left = minus(component, {replaced_pair(step)});
    for (int p : add_pairs(problem, *added)) left.push_back(p);
    return left;
  }
  auto removed = step_removes(problem, step);
  if (!removed) return std::nullopt;
  // The caller splits what is left into its cyclic components again.
  return minus(component, *removed);
}

}  // namespace

std::optional<std::vector<Rule>> transformed_pairs(DpProblem& problem, const DpStep& step) {
  // Only the three transformations produce pairs; every other technique gives nothing.
  return std::visit(
      Overloaded{
          [&](const InstantiatedPair& pair) { return instances(problem, step.component, pair); },
          [&](const RewrittenPair& pair) { return rewritten(problem, step.component, pair); },
          [&](const NarrowedCall& call) { return narrowed_call(problem, step.component, call); },
          [](const auto&) -> std::optional<std::vector<Rule>> { return std::nullopt; },
      },
      step.technique);
}

int replaced_pair(const DpStep& step) {
  if (const auto* instantiated = std::get_if<InstantiatedPair>(&step.technique))
    return instantiated->pair;
  if (const auto* call = std::get_if<NarrowedCall>(&step.technique)) return call->pair;
  // For any technique other than the three, std::get throws std::bad_variant_access.
  return std::get<RewrittenPair>(step.technique).pair;
}

std::optional<std::vector<int>> step_removes(const DpProblem& problem, const DpStep& step) {
  // Overload resolution on the technique's type picks the matching removes above.
  auto strict =
      std::visit([&](const auto& technique) { return removes(problem, step.component, technique); },
                 step.technique);
  // A step that removes no pair is treated as failing, so each accepted removal makes the
  // component smaller.
  if (!strict || strict->empty()) return std::nullopt;
  return strict;
}

CheckResult check_dp_proof(const Trs& trs, const DpProof& proof) {
  for (const Rule& rule : trs.rules)
    if (trs.bank.is_variable(rule.lhs)) return CheckResult::refuse("a left side is a variable");
  DpProblem problem = make_dp_problem(trs, proof.narrowed);
  std::map<std::vector<int>, const DpStep*> steps;
  // emplace does not overwrite, so when two steps name the same component the first one in the
  // proof is used.
  for (const DpStep& step : proof.steps) steps.emplace(step.component, &step);
  std::vector<int> all(problem.pairs.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  // Starts from the cyclic components over all pair indices 0 to n-1.
  std::vector<std::vector<int>> work = cyclic_components(problem, all);
  std::size_t budget = proof.steps.size();
  while (!work.empty()) {
    // Components are handled last in, first out.
    std::vector<int> component = std::move(work.back());
    work.pop_back();
    auto it = steps.find(component);
    if (it == steps.end()) return CheckResult::refuse("no step for the " + pairs_text(component));
    // Each component met uses one unit of the budget, so the loop ends even if components keep
    // reappearing. With two steps, a third component is refused; the test comes before the
    // decrement, so zero does not wrap.
    if (budget-- == 0) return CheckResult::refuse("more components than steps");
    auto left = after_step(problem, component, *it->second);
    if (!left) return CheckResult::refuse("the step for the " + pairs_text(component) + " fails");
    // Only cyclic parts of what is left are queued; a component with none is settled.
    for (auto& c : cyclic_components(problem, *left)) work.push_back(c);
  }
  return CheckResult::accept();
}

std::string describe_dp_proof(const Trs& trs, const DpProof& proof) {
  // Rebuilds the problem as check_dp_proof does, then numbers the pairs from 1.
  DpProblem problem = make_dp_problem(trs, proof.narrowed);
  std::string out = proof.narrowed ? "dependency pairs, after narrowing:\n" : "dependency pairs:\n";
  for (std::size_t i = 0; i < problem.pairs.size(); ++i)
    out += "  " + std::to_string(i + 1) + ". " + to_string(problem.trs, problem.pairs[i].lhs) +
           " -> " + to_string(problem.trs, problem.pairs[i].rhs) + "\n";
  std::vector<int> all(problem.pairs.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  out += "estimated dependency graph: " + std::to_string(cyclic_components(problem, all).size()) +
         " cyclic component(s)\n";
  // Steps are described in the proof's order on one shared problem, so pairs added by earlier
  // transformations are visible to later steps.
  for (const DpStep& step : proof.steps) out += "  " + describe_step(problem, step);
  return out;
}

}  // namespace Termination
