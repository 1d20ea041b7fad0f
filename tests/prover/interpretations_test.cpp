// Quadratic polynomial and arctic matrix interpretations: evaluation by hand, searches whose
// results the independent checkers accept, and doctored parameters that the checkers refuse.
#include <gtest/gtest.h>

#include <algorithm>

#include "arctic_search.hpp"
#include "dependency_pairs.hpp"
#include "dp_proof.hpp"
#include "matrix_search.hpp"
#include "parser.hpp"
#include "poly_search.hpp"
#include "proof.hpp"
#include "quadratic_search.hpp"
#include "rule_removal.hpp"

namespace Termination {
namespace {

// Arctic entries use this value as minus infinity, the neutral element of max, so a kInf entry
// adds nothing to a max-plus product or sum.
constexpr std::int64_t kInf = kArcticMinusInfinity;

// The pair p#(times(s(x),y)) -> p#(times(x,y)) decreases only when times multiplies: the usable
// plus rules force [plus](u,y) >= u + y, so any linear (or natural matrix) [times] that decreases
// weakly on times(s(x),y) -> plus(times(x,y),y) cannot grow with its first argument.
constexpr const char* kTimes =
    "(VAR x y)\n(RULES \ntimes(0,y) -> 0\ntimes(s(x),y) -> plus(times(x,y),y)\n"
    "plus(0,y) -> y\nplus(s(x),y) -> s(plus(x,y))\np(times(s(x),y)) -> p(times(x,y)))";

// Returns: the pairs from root to root, and the constraints of a reduction pair for them.
std::pair<std::vector<int>, PolyConstraints> component_of(const DpProblem& problem,
                                                          const std::string& root) {
  // The constraints ask the usable rules of the component to decrease weakly and its pairs to go
  // in strict_some; in kTimes only the pair p#(times(s(x),y)) -> p#(times(x,y)) has p# at both
  // roots, so the p# component has one pair.
  std::vector<int> component;
  auto root_of = [&](TermId t) {
    return problem.trs.signature.name(problem.trs.bank.symbol_of(t));
  };
  // A pair joins only when both its sides have the given root, so pairs that leave the root, such
  // as p# -> times#, stay out.
  for (std::size_t p = 0; p < problem.pairs.size(); ++p)
    if (root_of(problem.pairs[p].lhs) == root && root_of(problem.pairs[p].rhs) == root)
      component.push_back(static_cast<int>(p));
  PolyConstraints constraints;
  for (int i : usable_rules(problem, component)) constraints.weak.push_back(problem.trs.rules[i]);
  for (int p : component) constraints.strict_some.push_back(problem.pairs[p]);
  constraints.filter_usable = true;
  return {component, constraints};
}

// Every symbol starts with constant 0, every linear coefficient 1 and no products; products are
// stored row-major per symbol, so for the binary times index 1 is x*y and index 2 is y*x.
TEST(Quadratic, EvaluatesByHand) {
  Trs trs = parse_problem(kTimes);
  int n = trs.signature.size();
  SymbolId times = trs.signature.find("times"), s = trs.signature.find("s");
  QuadraticInterpretation q;
  q.constants.assign(n, 0);
  for (SymbolId f = 0; f < n; ++f) {
    q.linear.emplace_back(trs.signature.arity(f), 1);
    q.products.emplace_back(trs.signature.arity(f) * trs.signature.arity(f), 0);
  }
  q.constants[times] = 1;
  q.constants[s] = 1;
  q.products[times][1] = 1;  // [times](x,y) = 1 + x + y + x*y
  ASSERT_TRUE(well_formed(trs.signature, q));
  const Rule& rule = trs.rules[1];  // times(s(x),y) -> plus(times(x,y),y)
  auto lhs = evaluate(trs.bank, q, rule.lhs);
  ASSERT_TRUE(lhs);
  VarId x = trs.bank.variable_of(trs.bank.args(trs.bank.args(rule.lhs)[0])[0]);
  VarId y = trs.bank.variable_of(trs.bank.args(rule.lhs)[1]);
  // Monomials list their variables in ascending order, hence min and max; tracing the rule gives 1
  // + (1+x) + y + (1+x)*y = 2 + x + 2y + x*y.
  NaturalPolynomial expected{{{}, 2}, {{x}, 1}, {{y}, 2}, {{std::min(x, y), std::max(x, y)}, 1}};
  EXPECT_EQ(*lhs, expected);                                          // 1 + (x+1) + y + (x+1)*y
  // The right side evaluates to [times](x,y) + y = 1 + x + 2y + x*y, exactly one below the left,
  // so the strict check passes and the reverse weak check fails.
  EXPECT_TRUE(strictly_decreasing(trs.bank, q, rule.lhs, rule.rhs));  // rhs 1 + x + 2y + x*y
  EXPECT_FALSE(weakly_decreasing(trs.bank, q, rule.rhs, rule.lhs));
  // times has linear coefficient 1 on its first argument, so it counts as regarding that argument.
  EXPECT_TRUE(regards(q, times, 0));
  QuadraticInterpretation below = q;
  below.products[times][2] = 1;  // y*x below the diagonal
  EXPECT_FALSE(well_formed(trs.signature, below));
  QuadraticInterpretation negative = q;
  negative.linear[s][0] = -1;
  EXPECT_FALSE(well_formed(trs.signature, negative));
}

// Each doctored copy is written through the reference into step.technique, so step_removes checks
// the changed interpretation and not the original found one.
TEST(Quadratic, SettlesAComponentThatLinearAndMatrixPairsCannot) {
  Trs trs = parse_problem(kTimes);
  DpProblem problem = make_dp_problem(trs);
  auto [component, constraints] = component_of(problem, "p#");
  ASSERT_EQ(component.size(), 1u);
  Deadline deadline(5000);
  EXPECT_FALSE(
      find_linear_interpretation(problem.trs, constraints, PolyShape{2, 3, false}, deadline));
  EXPECT_FALSE(
      find_matrix_interpretation(problem.trs, constraints, MatrixShape{2, 2, 2, false}, deadline));
  auto found = find_quadratic_interpretation(problem.trs, constraints, QuadraticShape{}, deadline);
  ASSERT_TRUE(found);
  DpStep step{component, QuadraticPair{*found}};
  auto removed = step_removes(problem, step);
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, component);

  QuadraticInterpretation& used = std::get<QuadraticPair>(step.technique).interpretation;
  QuadraticInterpretation linear_only = used;
  // With every product cleared, only a linear [times] is left, which the kTimes comment says
  // cannot decrease the pair.
  for (auto& products : linear_only.products) std::fill(products.begin(), products.end(), 0);
  QuadraticInterpretation flat = used;
  std::fill(flat.constants.begin(), flat.constants.end(), 0);
  QuadraticInterpretation short_of_a_symbol = used;
  // Dropping the last symbol's linear row leaves an interpretation that does not cover the whole
  // signature.
  short_of_a_symbol.linear.pop_back();
  for (const QuadraticInterpretation& doctored : {linear_only, flat, short_of_a_symbol}) {
    used = doctored;
    EXPECT_FALSE(step_removes(problem, step));
  }
}

TEST(Arctic, EvaluatesByHand) {
  Trs trs = parse_problem("(VAR x)\n(RULES \na(a(x)) -> a(b(a(x))))");
  SymbolId a = trs.signature.find("a"), b = trs.signature.find("b");
  ArcticInterpretation m;
  m.dimension = 2;
  m.constants.assign(2, Vector{kInf, kInf});
  m.matrices.assign(2, {});
  // [a] is the row-major 2x2 matrix [[1,2],[3,3]]; with all constants kInf, each term reduces to a
  // pure matrix product.
  m.matrices[a] = {{1, 2, 3, 3}};
  m.matrices[b] = {{0, kInf, 0, kInf}};
  ASSERT_TRUE(well_formed(trs.signature, m));
  ASSERT_TRUE(strictly_monotone(trs.signature, m));
  const Rule& rule = trs.rules[0];
  auto lhs = evaluate(trs.bank, m, rule.lhs);
  auto rhs = evaluate(trs.bank, m, rule.rhs);
  ASSERT_TRUE(lhs && rhs);
  EXPECT_EQ(lhs->constant, (Vector{kInf, kInf}));
  // Max-plus square of [a]: entry (0,0) = max(1+1, 2+3) = 5 and entry (1,0) = max(3+1, 3+3) = 6.
  EXPECT_EQ(lhs->matrices.begin()->second, (Matrix{5, 5, 6, 6}));  // max-plus square of [a]
  // [a]*[b] = [[2,-inf],[3,-inf]], and multiplying by [a] again gives [[3,4],[4,5]], which is
  // below [[5,5],[6,6]] in every entry, so the rule decreases strictly.
  EXPECT_EQ(rhs->matrices.begin()->second, (Matrix{3, 4, 4, 5}));  // [a]*[b]*[a]
  EXPECT_TRUE(strictly_decreasing(trs.bank, m, rule.lhs, rule.rhs));
  EXPECT_FALSE(weakly_decreasing(trs.bank, m, rule.rhs, rule.lhs));

  ArcticInterpretation nowhere_finite = m;
  // Row-major, [b] now starts with kInf, and its constant is also kInf in its first entry, which
  // well_formed refuses.
  nowhere_finite.matrices[b][0] = {kInf, 0, 0, 0};  // neither [b] nor its constant start finite
  EXPECT_FALSE(well_formed(trs.signature, nowhere_finite));
  ArcticInterpretation negative = m;
  negative.matrices[a][0][1] = -2;
  EXPECT_FALSE(well_formed(trs.signature, negative));
  ArcticInterpretation with_constant = m;
  // The constant 0 on the first entry can stay the max however large the argument grows, so [a] is
  // still well formed but no longer strictly monotone.
  with_constant.constants[a] = {0, kInf};  // max with a constant does not keep >>
  EXPECT_TRUE(well_formed(trs.signature, with_constant));
  EXPECT_FALSE(strictly_monotone(trs.signature, with_constant));
}

TEST(Arctic, RemovalStepsAreFoundForStringsAndRefusedBeyondThem) {
  Trs trs = parse_problem("(VAR x)\n(RULES \na(a(x)) -> a(b(a(x))))");
  PolyConstraints constraints;
  constraints.strict_some = trs.rules;
  auto found =
      find_arctic_interpretation(trs, constraints, ArcticShape{2, 2, true}, Deadline(5000));
  ASSERT_TRUE(found);
  RemovalProof proof{{*found}, std::nullopt};
  EXPECT_TRUE(check_removal(trs, proof));
  EXPECT_TRUE(check_proof(trs, TerminationProof{proof}));
  // The reference reaches into proof.steps, so each change below is what check_removal sees; saved
  // restores the found step between the two changes.
  ArcticInterpretation& used = std::get<ArcticInterpretation>(proof.steps[0]);
  ArcticInterpretation saved = used;
  SymbolId a = trs.signature.find("a");
  used.constants[a][0] = 0;  // not monotone any more
  EXPECT_FALSE(check_removal(trs, proof));
  used = saved;
  // An all-zero [a] makes every term over a evaluate to the same entries, so no rule is strict.
  used.matrices[a][0].assign(4, 0);  // nothing strictly decreases
  EXPECT_FALSE(check_removal(trs, proof));

  // f has two arguments, and the search with this shape finds nothing for it.
  Trs binary = parse_problem("(VAR x y)\n(RULES \nf(a(x),y) -> f(x,a(y)))");
  constraints.strict_some = binary.rules;
  EXPECT_FALSE(
      find_arctic_interpretation(binary, constraints, ArcticShape{2, 2, true}, Deadline(5000)));
}

TEST(Arctic, PairsDecreaseInTheFirstComponent) {
  Trs trs = parse_problem(
      "(VAR x y)\n(RULES \nminus(x,0) -> x\nminus(s(x),s(y)) -> minus(x,y)\n"
      "quot(0,s(y)) -> 0\nquot(s(x),s(y)) -> s(quot(minus(x,y),s(y))))");
  DpProblem problem = make_dp_problem(trs);
  auto [component, constraints] = component_of(problem, "quot#");
  auto found = find_arctic_interpretation(problem.trs, constraints, ArcticShape{2, 2, false},
                                          Deadline(5000));
  ASSERT_TRUE(found);
  DpStep step{component, ArcticPair{*found}};
  ASSERT_TRUE(step_removes(problem, step));
  const Rule& pair = problem.pairs[component[0]];
  EXPECT_TRUE(first_component_decreasing(problem.trs.bank, *found, pair.lhs, pair.rhs));

  ArcticInterpretation& used = std::get<ArcticPair>(step.technique).arctic;
  // With every entry 0, both sides of every pair and rule evaluate equally, so no pair is strict.
  ArcticInterpretation nothing = used;  // every entry 0: equal values, no strict pair
  for (Vector& c : nothing.constants) std::fill(c.begin(), c.end(), 0);
  for (auto& matrices : nothing.matrices)
    for (Matrix& m : matrices) std::fill(m.begin(), m.end(), 0);
  ArcticInterpretation misshapen = used;
  // Dimension 3 no longer matches the length-2 vectors and 2x2 matrices that were kept.
  misshapen.dimension = 3;
  for (const ArcticInterpretation& doctored : {nothing, misshapen}) {
    used = doctored;
    EXPECT_FALSE(step_removes(problem, step));
  }
}

}  // namespace
}  // namespace Termination
