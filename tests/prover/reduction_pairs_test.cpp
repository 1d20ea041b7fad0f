// The reduction pairs that need more than one number per symbol: LPO with argument filtering
// and matrix interpretations. Found parameters pass their checkers; doctored ones fail.
// A search that ran out of time on a component is given up at once only when no more time is left.
#include <gtest/gtest.h>

#include "check/dependency_pairs.hpp"
#include "check/dp_proof.hpp"
#include "check/polynomial.hpp"
#include "check/proof.hpp"
#include "core/parser.hpp"
#include "dp/dp_memory.hpp"
#include "dp/dp_search.hpp"
#include "sat/argument_filter_search.hpp"
#include "sat/matrix_search.hpp"
#include "sat/poly_search.hpp"

namespace Termination {
namespace {

constexpr const char* kMinusQuot =
    "(VAR x y)\n(RULES \nminus(x,0) -> x\nminus(s(x),s(y)) -> minus(x,y)\n"
    "quot(0,s(y)) -> 0\nquot(s(x),s(y)) -> s(quot(minus(x,y),s(y))))";

TEST(FilteredLpo, ComparesFilteredTerms) {
  Trs trs = parse_problem("(VAR x y)\n(RULES \nf(g(x),y) -> h(x))");
  int n = trs.signature.size();
  SymbolId f = trs.signature.find("f"), g = trs.signature.find("g"), h = trs.signature.find("h");
  FilteredLpo order{{std::vector<int>(n, -1), std::vector<std::vector<int>>(n)}, Levels(n, 0), {}};
  order.filter.kept[f] = {0};
  order.filter.kept[g] = {0};
  order.filter.kept[h] = {0};
  ASSERT_TRUE(well_formed(trs.signature, order));
  const Rule& rule = trs.rules[0];
  order.levels[h] = 1;  // f(g(x)) against h(x) with h above f: g(x) >= h(x) fails
  EXPECT_FALSE(FilteredComparer(trs.bank, order).weakly_greater(rule.lhs, rule.rhs));
  order.levels[f] = 2;  // f above h
  EXPECT_TRUE(FilteredComparer(trs.bank, order).strictly_greater(rule.lhs, rule.rhs));
  order.levels[f] = 0;
  order.filter.kept[f].clear();
  order.filter.collapse[f] = 0;  // f(g(x),y) becomes g(x)
  order.filter.collapse[h] = 0;  // h(x) becomes x
  FilteredComparer collapsed(trs.bank, order);
  EXPECT_TRUE(collapsed.strictly_greater(rule.lhs, rule.rhs));
  order.filter.collapse[g] = 0;  // g(x) becomes x too: equal, not greater
  order.filter.kept[g].clear();
  FilteredComparer equal(trs.bank, order);
  EXPECT_TRUE(equal.weakly_greater(rule.lhs, rule.rhs));
  EXPECT_FALSE(equal.strictly_greater(rule.lhs, rule.rhs));
  order.filter.collapse[h] = 5;  // out of range
  EXPECT_FALSE(well_formed(trs.signature, order));
}

TEST(FilteredLpo, RightToLeftStatusComparesKeptArgumentsFromTheEnd) {
  Trs trs = parse_problem("(VAR x y z)\n(RULES \nf(x,f(y,z)) -> f(f(x,y),z))");
  int n = trs.signature.size();
  SymbolId f = trs.signature.find("f");
  FilteredLpo order{{std::vector<int>(n, -1), std::vector<std::vector<int>>(n)}, Levels(n, 0), {}};
  order.filter.kept[f] = {0, 1};
  const Rule& rule = trs.rules[0];
  EXPECT_FALSE(FilteredComparer(trs.bank, order).weakly_greater(rule.lhs, rule.rhs));
  order.status.assign(n, Status::LeftToRight);
  order.status[f] = Status::RightToLeft;
  ASSERT_TRUE(well_formed(trs.signature, order));
  EXPECT_TRUE(FilteredComparer(trs.bank, order).strictly_greater(rule.lhs, rule.rhs));
  auto found = find_filtered_lpo(trs, {}, {rule}, Deadline(5000));
  ASSERT_TRUE(found);
  EXPECT_TRUE(FilteredComparer(trs.bank, *found).strictly_greater(rule.lhs, rule.rhs));
  order.status.push_back(Status::LeftToRight);  // one entry too many
  EXPECT_FALSE(well_formed(trs.signature, order));
}

TEST(FilteredLpo, SearchFindsAFilteringThatTheCheckerAccepts) {
  Trs trs = parse_problem(kMinusQuot);
  DpProblem problem = make_dp_problem(trs);
  std::vector<Rule> weak;
  for (int i : usable_rules(problem, {1})) weak.push_back(problem.trs.rules[i]);
  std::vector<Rule> pairs = {problem.pairs[1]};  // quot#(s(x),s(y)) -> quot#(minus(x,y),s(y))
  auto order = find_filtered_lpo(problem.trs, weak, pairs, Deadline(5000));
  ASSERT_TRUE(order);
  FilteredComparer comparer(problem.trs.bank, *order);
  for (const Rule& rule : weak) EXPECT_TRUE(comparer.weakly_greater(rule.lhs, rule.rhs));
  EXPECT_TRUE(comparer.strictly_greater(pairs[0].lhs, pairs[0].rhs));
  FilteredLpo unfiltered = *order;  // keep both arguments of minus: minus(x,y) is not below s(x)
  SymbolId minus = problem.trs.signature.find("minus");
  unfiltered.filter.collapse[minus] = -1;
  unfiltered.filter.kept[minus] = {0, 1};
  FilteredComparer doctored(problem.trs.bank, unfiltered);
  EXPECT_FALSE(doctored.weakly_greater(pairs[0].lhs, pairs[0].rhs));
}

TEST(Matrix, SearchFindsAnInterpretationThatTheCheckerAccepts) {
  const char* cases[] = {
      "(VAR x)\n(RULES \nf(g(x)) -> g(f(x)))",
      "(VAR x y)\n(RULES \nf(a) -> g(h(a))\nh(g(x)) -> g(h(f(x)))\nk(x,h(x),a) -> h(x)\n"
      "k(f(x),y,x) -> f(x))",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Trs trs = parse_problem(text);
    PolyConstraints constraints{trs.rules, {}, {}};
    auto found =
        find_matrix_interpretation(trs, constraints, MatrixShape{2, 1, 2, true}, Deadline(5000));
    ASSERT_TRUE(found);
    EXPECT_TRUE(matrix_orients(trs, MatrixProof{*found}));
    MatrixProof flat{*found};
    for (Vector& c : flat.interpretation.constants) c.assign(2, 0);
    EXPECT_FALSE(matrix_orients(trs, flat));
    MatrixProof not_monotone{*found};
    not_monotone.interpretation.matrices[trs.bank.symbol_of(trs.rules[0].lhs)][0][0] = 0;
    EXPECT_FALSE(matrix_orients(trs, not_monotone));
    MatrixProof misshapen{*found};
    misshapen.interpretation.dimension = 3;
    EXPECT_FALSE(matrix_orients(trs, misshapen));
  }
}

TEST(Matrix, EvaluatesByHand) {
  Trs trs = parse_problem("(VAR x)\n(RULES \nf(f(x)) -> x)");
  SymbolId f = trs.signature.find("f");
  MatrixInterpretation m;
  m.dimension = 2;
  m.constants = {{1, 2}};
  m.matrices = {{{1, 1, 0, 1}}};
  ASSERT_EQ(f, 0);
  auto form = evaluate(trs.bank, m, trs.rules[0].lhs);  // M*(M*x + c) + c
  ASSERT_TRUE(form);
  EXPECT_EQ(form->constant, (Vector{4, 4}));  // M*c = (3,2), plus c
  EXPECT_EQ(form->matrices.begin()->second, (Matrix{1, 2, 0, 1}));
  EXPECT_TRUE(strictly_decreasing(trs.bank, m, trs.rules[0].lhs, trs.rules[0].rhs));
  EXPECT_FALSE(weakly_decreasing(trs.bank, m, trs.rules[0].rhs, trs.rules[0].lhs));
}

// A linear form has the variables reached through non-zero coefficients only. Its arithmetic
// fails only where a value of the form leaves the range: a product of large coefficients above a
// constant 0 does not count.
TEST(Linear, EvaluatesByHandAndOverflowsOnlyWithTheValue) {
  Trs trs = parse_problem(
      "(VAR x y)\n(RULES \nf(x,g(y,a)) -> x\nh(h(b)) -> b\nh(h(x)) -> x\nh(x) -> h(h(b)))");
  const std::int64_t big = std::int64_t{1} << 40;
  LinearInterpretation p;
  auto set = [&](const char* name, std::int64_t constant, std::vector<std::int64_t> coefficients) {
    SymbolId f = trs.signature.find(name);
    p.constants.resize(trs.signature.size());
    p.coefficients.resize(trs.signature.size());
    p.constants[f] = constant;
    p.coefficients[f] = std::move(coefficients);
  };
  set("f", 1, {2, 3});
  set("g", 4, {1, 0});
  set("a", 5, {});
  set("h", 0, {big});
  set("b", 0, {});
  ASSERT_TRUE(well_formed(trs.signature, p));
  auto form = evaluate(trs.bank, p, trs.rules[0].lhs);  // 1 + 2x + 3 * (4 + y)
  ASSERT_TRUE(form);
  EXPECT_EQ(form->constant, 13);
  EXPECT_EQ(form->coefficients, (std::map<VarId, std::int64_t>{{0, 2}, {1, 3}}));
  auto zero = evaluate(trs.bank, p, trs.rules[1].lhs);  // h(h(b)): 2^80 * 0
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->constant, 0);
  EXPECT_TRUE(zero->coefficients.empty());
  EXPECT_FALSE(evaluate(trs.bank, p, trs.rules[2].lhs));  // h(h(x)): 2^80 * x
  EXPECT_TRUE(weakly_decreasing(trs.bank, p, trs.rules[3].lhs, trs.rules[3].rhs));
}

}  // namespace
}  // namespace Termination

namespace Termination {
namespace {

// f#(s(x),y) -> f#(x,g(y)) decreases in the first argument; g's rule cannot decrease weakly when
// g's result counts, but it does not count when f# ignores its second argument.
TEST(FilteredUsableRules, ZeroCoefficientsDropTheRulesBehindThem) {
  Trs trs = parse_problem("(VAR x y)\n(RULES \nf(s(x),y) -> f(x,g(y))\ng(a) -> s(s(a)))");
  DpProblem problem = make_dp_problem(trs);
  const Signature& sig = problem.trs.signature;
  int n = sig.size();
  std::vector<int> component;
  for (std::size_t p = 0; p < problem.pairs.size(); ++p)
    if (problem.trs.bank.symbol_of(problem.pairs[p].rhs) == sig.find("f#"))
      component.push_back(static_cast<int>(p));
  ASSERT_EQ(component.size(), 1u);
  EXPECT_EQ(usable_rules(problem, component).size(), 1u);
  LinearInterpretation ignore_second;
  for (SymbolId f = 0; f < n; ++f) {
    ignore_second.constants.push_back(0);
    ignore_second.coefficients.emplace_back(sig.arity(f), 0);
  }
  ignore_second.constants[sig.find("s")] = 1;
  ignore_second.coefficients[sig.find("s")] = {1};
  ignore_second.coefficients[sig.find("f#")] = {1, 0};
  auto regarded = [&](SymbolId f, int i) { return ignore_second.coefficients[f][i] != 0; };
  EXPECT_TRUE(usable_rules(problem, component, regarded).empty());
  DpStep step{component, LinearPair{ignore_second}};
  LinearInterpretation& chosen = std::get<LinearPair>(step.technique).interpretation;
  auto removed = step_removes(problem, step);
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, component);
  chosen.coefficients[sig.find("f#")] = {1, 1};  // g(y) counts: g(a) >= s(s(a)) fails
  EXPECT_FALSE(step_removes(problem, step));

  PolyConstraints constraints;  // the search finds the filtering on its own
  for (int i : usable_rules(problem, component)) constraints.weak.push_back(problem.trs.rules[i]);
  constraints.strict_some.push_back(problem.pairs[component[0]]);
  constraints.filter_usable = true;
  auto found =
      find_linear_interpretation(problem.trs, constraints, PolyShape{1, 1, false}, Deadline(5000));
  ASSERT_TRUE(found);
  chosen = *found;
  EXPECT_TRUE(step_removes(problem, step));

  // The same with an LPO that filters the second argument of f# away.
  FilteredLpo lpo{{std::vector<int>(n, -1), std::vector<std::vector<int>>(n)}, Levels(n, 0), {}};
  for (SymbolId f = 0; f < n; ++f)
    for (int i = 0; i < sig.arity(f); ++i) lpo.filter.kept[f].push_back(i);
  lpo.filter.kept[sig.find("f#")] = {0};
  lpo.levels[sig.find("f#")] = 2;
  lpo.levels[sig.find("s")] = 1;
  DpStep filtered{component, FilteredLpoPair{lpo}};
  FilteredLpo& order = std::get<FilteredLpoPair>(filtered.technique).lpo;
  EXPECT_TRUE(step_removes(problem, filtered));
  order.filter.kept[sig.find("f#")] = {0, 1};  // g(a) >= s(s(a)) needed, and it fails
  EXPECT_FALSE(step_removes(problem, filtered));
  auto searched =
      find_filtered_lpo(problem.trs, constraints.weak, constraints.strict_some, Deadline(5000));
  ASSERT_TRUE(searched);
  order = *searched;
  EXPECT_TRUE(step_removes(problem, filtered));
}

// a(a(x)) -> b(a(x)), b(b(x)) -> a(b(x)): one cycle through both pairs, which neither a
// projection, nor a linear interpretation, nor an LPO with argument filtering breaks; a 2x2
// matrix interpretation removes it, and the checker takes that step and no doctored copy of it.
// Only a matrix pair settles the one component of these rules.
constexpr const char* kMatrixOnly = "(VAR x)\n(RULES\na(a(x)) -> b(a(x))\nb(b(x)) -> a(b(x)))";

TEST(ReductionPairs, MatrixStepIsCheckedInDependencyPairProofs) {
  Trs trs = parse_problem(kMatrixOnly);
  DpProblem problem = make_dp_problem(trs);
  std::vector<int> component = {0, 1};
  ASSERT_EQ(cyclic_components(problem, component), std::vector<std::vector<int>>{component});
  PolyConstraints constraints;
  for (int i : usable_rules(problem, component)) constraints.weak.push_back(problem.trs.rules[i]);
  for (int p : component) constraints.strict_some.push_back(problem.pairs[p]);
  constraints.filter_usable = true;
  Deadline deadline(5000);
  EXPECT_FALSE(find_subterm_criterion(problem, component, deadline));
  EXPECT_FALSE(
      find_linear_interpretation(problem.trs, constraints, PolyShape{2, 3, false}, deadline));
  EXPECT_FALSE(find_filtered_lpo(problem.trs, constraints.weak, constraints.strict_some, deadline));
  auto matrix =
      find_matrix_interpretation(problem.trs, constraints, MatrixShape{2, 1, 2, false}, deadline);
  ASSERT_TRUE(matrix);
  DpProof proof{false, {DpStep{component, MatrixPair{*matrix}}}};
  EXPECT_TRUE(check_dp_proof(trs, proof).accepted());
  EXPECT_TRUE(check_proof(trs, TerminationProof{proof}).accepted());

  MatrixInterpretation& used = std::get<MatrixPair>(proof.steps[0].technique).matrix;
  MatrixInterpretation flat = used;
  for (Vector& c : flat.constants) std::fill(c.begin(), c.end(), 0);
  MatrixInterpretation zero = used;
  for (auto& matrices : zero.matrices)
    for (Matrix& m : matrices) std::fill(m.begin(), m.end(), 0);
  MatrixInterpretation misshapen = used;
  misshapen.dimension = 3;
  for (const MatrixInterpretation& doctored : {flat, zero, misshapen}) {
    used = doctored;
    EXPECT_FALSE(check_dp_proof(trs, proof).accepted());
  }
}

TEST(ReductionPairs, MatrixDependencyPairSearchGivesTupleSymbolsOneRow) {
  Trs trs = parse_problem(kMatrixOnly);
  EXPECT_FALSE(find_clamped_dp_proof(trs, Deadline(5000)));
  auto proof = find_matrix_dp_proof(trs, Deadline(5000));
  ASSERT_TRUE(proof);
  EXPECT_TRUE(check_proof(trs, TerminationProof{*proof}).accepted());
  ASSERT_EQ(proof->steps.size(), 1u);
  MatrixInterpretation& used = std::get<MatrixPair>(proof->steps[0].technique).matrix;
  // Only the first component of a tuple symbol's value is compared: the search leaves the
  // others 0, and without the first the pairs no longer decrease.
  const Signature& extended = make_dp_problem(trs).trs.signature;
  MatrixInterpretation doctored = used;
  for (SymbolId f = trs.signature.size(); f < extended.size(); ++f) {
    ASSERT_EQ(used.matrices[f].size(), 1u);
    EXPECT_EQ(used.constants[f][1], 0);
    EXPECT_EQ(used.matrices[f][0][2], 0);
    EXPECT_EQ(used.matrices[f][0][3], 0);
    doctored.constants[f][0] = 0;
    std::fill(doctored.matrices[f][0].begin(), doctored.matrices[f][0].end(), 0);
  }
  used = doctored;
  EXPECT_FALSE(check_dp_proof(trs, *proof).accepted());
}

TEST(DpMemory, AComponentThatRanOutOfTimeIsGivenUpOnlyWithNoMoreTime) {
  DpMemory memory;
  memory.remember_time_out("component", 5000000);
  memory.remember_time_out("component", 1000000);  // the most spent is kept
  EXPECT_TRUE(memory.ran_out_before("component", 5000000));
  EXPECT_TRUE(memory.ran_out_before("component", 1000));
  EXPECT_FALSE(memory.ran_out_before("component", 6000000));
  EXPECT_FALSE(memory.ran_out_before("another component", 1000));

  Trs trs = parse_problem(kMatrixOnly);
  EXPECT_THROW(find_dp_proof(trs, Deadline(60000).share(1e-9), nullptr, &memory), TimeUp);
  EXPECT_THROW(find_dp_proof(trs, Deadline(60000).share(1e-9), nullptr, &memory), TimeUp);
  auto proof = find_dp_proof(trs, Deadline(60000), nullptr, &memory);
  ASSERT_TRUE(proof);
  EXPECT_TRUE(check_dp_proof(trs, *proof).accepted());
}

TEST(DpMemory, KeepsWhichProcessorsFailedAndGuessesBySamePairs) {
  DpMemory memory;
  memory.remember_failed("component", 0b101);
  memory.remember_failed("component", 0b010);
  EXPECT_EQ(memory.failed_before("component"), 0b111u);
  EXPECT_EQ(memory.failed_before("another component"), 0u);

  Trs trs = parse_problem(kMatrixOnly);
  DpProblem problem = make_dp_problem(trs);
  std::string key = DpMemory::key(problem, {0, 1});
  EXPECT_FALSE(memory.guess(key));
  ASSERT_TRUE(find_dp_proof(trs, Deadline(60000), nullptr, &memory));
  std::string pairs = key.substr(0, key.find("\n|\n") + 1);
  auto guessed = memory.guess(pairs + "|\nc(x) -> x\n");  // the same pairs, other rules
  ASSERT_TRUE(guessed);
  EXPECT_EQ(*guessed, memory.recall(key));
  EXPECT_FALSE(memory.guess("a#(x) -> b#(x)\n|\n"));
}

}  // namespace
}  // namespace Termination
