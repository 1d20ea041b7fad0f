// Instantiation and rewriting of dependency pairs: proofs that need them are accepted, doctored
// ones and rewriting steps whose conditions fail are refused.
#include <gtest/gtest.h>

#include "dependency_pairs.hpp"
#include "dp_search.hpp"
#include "parser.hpp"
#include "proof.hpp"

namespace Termination {
namespace {

// gcd by repeated subtraction. The pairs from if_gcd# back to gcd# decrease only after they are
// instantiated by the pair before them (both arguments are successors there) and rewritten by
// minus(s(x),s(y)) -> minus(x,y); narrowing alone loses the second argument.
constexpr const char* kGcd =
    "(VAR x y)\n(RULES \nle(0,y) -> true\nle(s(x),0) -> false\nle(s(x),s(y)) -> le(x,y)\n"
    "minus(x,0) -> x\nminus(0,x) -> 0\nminus(s(x),s(y)) -> minus(x,y)\n"
    "gcd(0,y) -> y\ngcd(s(x),0) -> s(x)\ngcd(s(x),s(y)) -> if_gcd(le(y,x),s(x),s(y))\n"
    "if_gcd(true,x,y) -> gcd(minus(x,y),y)\nif_gcd(false,x,y) -> gcd(minus(y,x),x))";

bool is_transformation(const DpStep& step) {
  return std::holds_alternative<InstantiatedPair>(step.technique) ||
         std::holds_alternative<RewrittenPair>(step.technique);
}

TEST(PairTransformations, ProofThatNeedsThemIsAccepted) {
  Trs trs = parse_problem(kGcd);
  auto proof = find_dp_proof(trs, Deadline(10000));
  ASSERT_TRUE(proof);
  EXPECT_TRUE(check_proof(trs, TerminationProof{*proof}));
  int instantiated = 0, rewritten = 0;
  for (const DpStep& step : proof->steps) {
    instantiated += std::holds_alternative<InstantiatedPair>(step.technique);
    rewritten += std::holds_alternative<RewrittenPair>(step.technique);
  }
  EXPECT_GT(instantiated, 0);
  EXPECT_GT(rewritten, 0);
}

TEST(PairTransformations, DoctoredTransformationsAreRefused) {
  Trs trs = parse_problem(kGcd);
  auto proof = find_dp_proof(trs, Deadline(10000));
  ASSERT_TRUE(proof);
  for (std::size_t i = 0; i < proof->steps.size(); ++i) {
    if (!is_transformation(proof->steps[i])) continue;
    DpProof dropped = *proof;
    dropped.steps.erase(dropped.steps.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_FALSE(check_dp_proof(trs, dropped)) << "step " << i << " dropped";
    DpProof doctored = *proof;
    if (auto* pair = std::get_if<InstantiatedPair>(&doctored.steps[i].technique)) {
      ++pair->instances;
    } else {
      auto& rewriting = std::get<RewrittenPair>(doctored.steps[i].technique);
      rewriting.rule = 3;  // minus(x,0) -> x does not apply there
    }
    EXPECT_FALSE(check_dp_proof(trs, doctored)) << "step " << i << " doctored";
  }
}

// The first rule's pair f#(...) -> f#(t) is rewritten at t's root (position 1) by rule 2.
TEST(PairTransformations, RewritingConditionsAreChecked) {
  struct Case {
    const char* rules;
    bool accepted;
  };
  const Case cases[] = {
      {"f(s(x)) -> f(p(s(x)))\np(s(x)) -> x", true},
      {"f(s(x)) -> f(p(s(x)))\np(s(x)) -> x\np(y) -> 0", false},     // overlap at the root
      {"f(s(x)) -> f(p(s(x)))\np(s(x)) -> x\ns(0) -> 0", false},     // a rule inside it
      {"f(s(x)) -> f(p(s(x)))\np(s(x)) -> x\ng(p(x)) -> x", false},  // inside another rule
      {"f(s(x)) -> f(d(x,x))\nd(x,x) -> x", false},                  // not left-linear
      {"f(g(b)) -> f(g(a))\ng(a) -> g(b)", false},                   // g in a left side
      {"f(s(x)) -> f(p(s(x)))\np(0) -> 0\np(s(x)) -> x", false},     // rule 2 does not match
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    Trs trs = parse_problem(std::string("(VAR x y)\n(RULES \n") + c.rules + ")");
    DpProblem problem = make_dp_problem(trs);
    std::vector<int> all(problem.pairs.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    auto components = cyclic_components(problem, all);
    ASSERT_EQ(components.size(), 1u);
    ASSERT_EQ(components[0], std::vector<int>{0});
    DpStep step{components[0], RewrittenPair{0, {0}, 1}};
    auto result = transformed_pairs(problem, step);
    EXPECT_EQ(result.has_value(), c.accepted);
    if (result) {
      ASSERT_EQ(result->size(), 1u);
      EXPECT_EQ(to_string(problem.trs, (*result)[0].rhs), "f#(x)");
    }
    EXPECT_FALSE(step_removes(problem, step));  // a transformation removes nothing by itself
  }
}

}  // namespace
}  // namespace Termination
