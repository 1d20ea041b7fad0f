// Linear interpretations with negative constants clamped at zero: the bracketing check by hand
// (including comparisons that hold without the clamp and fail with it), a dependency-pair
// component that only they settle, and doctored parameters that the checker refuses.
#include "check/clamped_linear.hpp"

#include <gtest/gtest.h>

#include "check/dependency_pairs.hpp"
#include "check/dp_proof.hpp"
#include "core/parser.hpp"
#include "dp/dp_search.hpp"
#include "sat/poly_search.hpp"

namespace Termination {
namespace {

// f(p(s(x))) needs [p](x) = x - 1: with [p](x) >= x the first rule cannot decrease.
constexpr const char* kPredecessor =
    "(VAR x)\n(RULES \nf(s(x)) -> s(f(f(p(s(x)))))\nf(0) -> 0\np(s(x)) -> x)";

// Returns: [s](x) = x + 1, [p](x) = max(0, x - 1), [f](x) = x, [0] = 0 over trs's signature.
ClampedLinearInterpretation predecessor_interpretation(const Trs& trs) {
  LinearInterpretation parameters;
  for (SymbolId f = 0; f < trs.signature.size(); ++f) {
    parameters.constants.push_back(0);
    parameters.coefficients.emplace_back(trs.signature.arity(f), 1);
  }
  parameters.constants[trs.signature.find("s")] = 1;
  parameters.constants[trs.signature.find("p")] = -1;
  return {parameters};
}

TEST(ClampedLinear, BracketsByHand) {
  Trs trs = parse_problem(
      "(VAR x)\n(RULES \nf(x) -> x\np(x) -> x\ns(x) -> x\np(s(x)) -> x\ns(p(x)) -> x\n"
      "p(0) -> 0\nf(p(p(0))) -> 0)");
  ClampedLinearInterpretation interpretation = predecessor_interpretation(trs);
  ASSERT_TRUE(well_formed(trs.signature, interpretation));
  auto term = [&](int rule, bool lhs) { return lhs ? trs.rules[rule].lhs : trs.rules[rule].rhs; };
  struct Case {
    int rule;
    bool left_to_right;  // compare lhs with rhs, else rhs with lhs
    bool weakly, strictly;
  };
  const Case cases[] = {
      {1, true, false, false},  // max(0, x - 1) >= x fails at x = 1
      {1, false, true, false},  // x >= max(0, x - 1), not strictly at x = 0
      {2, true, true, true},    // x + 1 > x
      {3, true, true, false},   // p(s(x)) = x exactly
      {3, false, true, false},  {4, true, true, false},  // s(p(x)) = max(1, x) >= x, equal at x = 1
      {4, false, false, false},  // x >= max(1, x) fails at x = 0: a naive x - 1 + 1 says equal
      {5, true, true, false},    // p(0) = 0 exactly, not -1
      {5, false, true, false},  {6, true, true, false},  // f(p(p(0))) = 0
  };
  for (const Case& c : cases) {
    TermId l = term(c.rule, c.left_to_right), r = term(c.rule, !c.left_to_right);
    EXPECT_EQ(weakly_decreasing(trs.bank, interpretation, l, r), c.weakly) << c.rule;
    EXPECT_EQ(strictly_decreasing(trs.bank, interpretation, l, r), c.strictly) << c.rule;
  }
  EXPECT_EQ(describe_interpretation(trs.signature, interpretation, ", ",
                                    {trs.signature.find("p"), trs.signature.find("s")}),
            "[p](x1) = max(0, x1 - 1), [s](x1) = 1 + x1");
  ClampedLinearInterpretation negative_coefficient = interpretation;
  negative_coefficient.parameters.coefficients[trs.signature.find("f")][0] = -1;
  EXPECT_FALSE(well_formed(trs.signature, negative_coefficient));
}

TEST(ClampedLinear, SettlesAComponentThatNaturalLinearPairsCannot) {
  Trs trs = parse_problem(kPredecessor);
  DpProblem problem = make_dp_problem(trs);
  std::vector<int> component;
  for (std::size_t p = 0; p < problem.pairs.size(); ++p)
    if (problem.trs.signature.name(problem.trs.bank.symbol_of(problem.pairs[p].rhs)) == "f#")
      component.push_back(static_cast<int>(p));
  ASSERT_EQ(component.size(), 2u);
  PolyConstraints constraints;
  for (int i : usable_rules(problem, component)) constraints.weak.push_back(problem.trs.rules[i]);
  for (int p : component) constraints.strict_some.push_back(problem.pairs[p]);
  constraints.filter_usable = true;
  Deadline deadline(5000);
  EXPECT_FALSE(
      find_linear_interpretation(problem.trs, constraints, PolyShape{2, 3, false}, deadline));
  auto found =
      find_linear_interpretation(problem.trs, constraints, PolyShape{1, 1, false, 1}, deadline);
  ASSERT_TRUE(found);
  DpStep step{component, ClampedLinearPair{{*found}}};
  auto removed = step_removes(problem, step);
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, component);

  // The same parameters read as a plain linear interpretation are refused.
  EXPECT_FALSE(step_removes(problem, DpStep{component, LinearPair{*found}}));
  LinearInterpretation& used =
      std::get<ClampedLinearPair>(step.technique).interpretation.parameters;
  // Without its negative constants it is a natural linear interpretation, which cannot work.
  LinearInterpretation natural = used;
  for (auto& c : natural.constants)
    if (c < 0) c = 0;
  LinearInterpretation short_of_a_symbol = used;
  short_of_a_symbol.constants.pop_back();
  for (const LinearInterpretation& doctored : {natural, short_of_a_symbol}) {
    used = doctored;
    EXPECT_FALSE(step_removes(problem, step));
  }
}

TEST(ClampedLinear, DependencyPairProofIsChecked) {
  Trs trs = parse_problem(kPredecessor);
  auto proof = find_clamped_dp_proof(trs, Deadline(5000));
  ASSERT_TRUE(proof);
  EXPECT_TRUE(check_dp_proof(trs, *proof).accepted());
}

}  // namespace
}  // namespace Termination
