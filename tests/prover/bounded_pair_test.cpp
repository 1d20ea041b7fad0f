// Bounded pairs: counting loops are proved, and nothing is proved where chains need not be
// innermost or the conditions do not bound the measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "check/dependency_pairs.hpp"
#include "check/proof.hpp"
#include "core/parser.hpp"
#include "dp/dp_search.hpp"

namespace Termination {
namespace {

constexpr const char* kCountingLoop =
    "(VAR x y)\n(RULES \nle(0,y) -> true\nle(s(x),0) -> false\nle(s(x),s(y)) -> le(x,y)\n"
    "int(x,y) -> if(le(x,y),x,y)\nif(true,x,y) -> cons(x,int(s(x),y))\nif(false,x,y) -> nil)";

bool has_bounded_step(const DpProof& proof) {
  for (const DpStep& step : proof.steps)
    if (std::holds_alternative<BoundedPair>(step.technique)) return true;
  return false;
}

// A bounded pair over the extended signature of trs: every symbol 0 except those given, as
// name -> constant followed by the coefficients.
DpStep bounded_step(const Trs& trs, const std::vector<int>& component,
                    const std::map<std::string, std::vector<std::int64_t>>& given) {
  DpProblem problem = make_dp_problem(trs);
  const Signature& signature = problem.trs.signature;
  LinearInterpretation p;
  for (SymbolId f = 0; f < signature.size(); ++f) {
    p.constants.push_back(0);
    p.coefficients.emplace_back(signature.arity(f), 0);
  }
  for (const auto& [name, numbers] : given) {
    SymbolId f = signature.find(name);
    EXPECT_GE(f, 0) << name;
    p.constants[f] = numbers[0];
    for (int i = 0; i < signature.arity(f); ++i) p.coefficients[f][i] = numbers[i + 1];
  }
  return DpStep{component, BoundedPair{IntegerInterpretation{p}}};
}

TEST(BoundedPairs, CountingLoopIsProvedAndChecked) {
  for (const char* text : {kCountingLoop,
                           // the form korvath asks about: int unfolded in the right side
                           "(VAR x y)\n(RULES \nle(0,y) -> true\nle(s(x),0) -> false\n"
                           "le(s(x),s(y)) -> le(x,y)\nint(x,y) -> if(le(x,y),x,y)\n"
                           "if(false,x,y) -> nil\n"
                           "if(true,x,y) -> cons(x,if(le(s(x),y),s(x),y)))"}) {
    Trs trs = parse_problem(text);
    auto proof = find_bounded_dp_proof(trs, Deadline(5000));
    ASSERT_TRUE(proof) << text;
    EXPECT_TRUE(has_bounded_step(*proof));
    EXPECT_TRUE(check_dp_proof(trs, *proof).accepted());
  }
}

// Two loops guarded by conditions in one system: the sum over a list needs its condition
// isempty(xs) narrowed (then tail(cons(x,xs)) falls), the addition counting up needs a bounded
// pair; both go into one proof.
TEST(BoundedPairs, GoTogetherWithNarrowedPairs) {
  Trs trs = parse_problem(
      "(VAR x y z xs)\n(RULES \nplus(x,y) -> plusIter(x,y,0)\n"
      "plusIter(x,y,z) -> ifPlus(le(x,z),x,y,z)\nifPlus(true,x,y,z) -> y\n"
      "ifPlus(false,x,y,z) -> plusIter(x,s(y),s(z))\nle(s(x),0) -> false\nle(0,y) -> true\n"
      "le(s(x),s(y)) -> le(x,y)\nsum(xs) -> sumIter(xs,0)\n"
      "sumIter(xs,x) -> ifSum(isempty(xs),xs,x,plus(x,head(xs)))\nifSum(true,xs,x,y) -> x\n"
      "ifSum(false,xs,x,y) -> sumIter(tail(xs),y)\nisempty(nil) -> true\n"
      "isempty(cons(x,xs)) -> false\nhead(nil) -> error\nhead(cons(x,xs)) -> x\n"
      "tail(nil) -> nil\ntail(cons(x,xs)) -> xs)");
  auto proof = find_bounded_dp_proof(trs, Deadline(10000));
  ASSERT_TRUE(proof);
  EXPECT_TRUE(has_bounded_step(*proof));
  EXPECT_TRUE(std::any_of(proof->steps.begin(), proof->steps.end(), [](const DpStep& step) {
    return std::holds_alternative<NarrowedCall>(step.technique);
  }));
  EXPECT_TRUE(check_dp_proof(trs, *proof).accepted());
}

// The measure y - x of the counting loop, for pairs 2 (int# -> if#) and 4 (if#(true) -> int#).
const std::map<std::string, std::vector<std::int64_t>> kDistance = {
    {"s", {1, 1}}, {"int#", {0, -1, 1}}, {"if#", {0, 0, -1, 1}}};

TEST(BoundedPairs, CheckerNeedsTheConditionToBoundTheMeasure) {
  // The found proof with its bounded step replaced by the measure y - x still checks.
  Trs trs = parse_problem(kCountingLoop);
  auto proof = find_bounded_dp_proof(trs, Deadline(5000));
  ASSERT_TRUE(proof);
  for (DpStep& step : proof->steps)
    if (std::holds_alternative<BoundedPair>(step.technique))
      step = bounded_step(trs, step.component, kDistance);
  EXPECT_TRUE(check_dp_proof(trs, *proof).accepted());

  // With le true everywhere the loop runs for ever: int(0,0) -> if(true,0,0) ->
  // cons(0,int(s(0),0)).
  Trs always = parse_problem(
      "(VAR x y)\n(RULES \nle(x,y) -> true\nint(x,y) -> if(le(x,y),x,y)\n"
      "if(true,x,y) -> cons(x,int(s(x),y)))");
  EXPECT_FALSE(find_bounded_dp_proof(always, Deadline(5000)));
  DpProblem problem = make_dp_problem(always);
  auto components = cyclic_components(problem, {0, 1, 2});
  ASSERT_EQ(components.size(), 1u);
  DpProof forged{false, {bounded_step(always, components[0], kDistance)}};
  EXPECT_FALSE(check_dp_proof(always, forged).accepted());
}

// f(0,1,g(0,1)) -> f(g(0,1),g(0,1),g(0,1)) ->* f(0,1,g(0,1)) does not terminate, but every
// innermost reduction does: g(0,1) goes first. Innermost chains do not suffice here.
TEST(BoundedPairs, OverlappingRulesNeedFullRewriting) {
  constexpr const char* kRules = "(RULES \nf(0,1,x) -> f(x,x,x)\ng(x,y) -> x\ng(x,y) -> y)";
  Trs full = parse_problem(std::string("(VAR x y)\n") + kRules);
  EXPECT_FALSE(find_bounded_dp_proof(full, Deadline(5000)));
  DpStep step = bounded_step(full, {0}, {{"1", {1}}, {"f#", {0, -1, 1, 0}}});
  EXPECT_FALSE(check_dp_proof(full, DpProof{false, {step}}).accepted());
  Trs innermost = parse_problem(std::string("(VAR x y)\n(STRATEGY INNERMOST)\n") + kRules);
  EXPECT_TRUE(check_dp_proof(innermost, DpProof{false, {step}}).accepted());
}

}  // namespace
}  // namespace Termination
