// Instantiation, rewriting and narrowing of dependency pairs: proofs that need them are accepted,
// doctored ones and steps whose conditions fail are refused.
#include <gtest/gtest.h>

#include "check/dependency_pairs.hpp"
#include "check/proof.hpp"
#include "core/parser.hpp"
#include "dp/dp_search.hpp"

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

std::vector<std::vector<int>> all_components(const DpProblem& problem) {
  std::vector<int> all(problem.pairs.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  return cyclic_components(problem, all);
}

TEST(PairTransformations, ProofThatNeedsThemIsAccepted) {
  Trs trs = parse_problem(kGcd);
  auto proof = find_dp_proof(trs, Deadline(10000));
  ASSERT_TRUE(proof);
  EXPECT_TRUE(check_proof(trs, TerminationProof{*proof}).accepted());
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
    EXPECT_FALSE(check_dp_proof(trs, dropped).accepted()) << "step " << i << " dropped";
    DpProof doctored = *proof;
    if (auto* pair = std::get_if<InstantiatedPair>(&doctored.steps[i].technique)) {
      ++pair->instances;
    } else {
      auto& rewriting = std::get<RewrittenPair>(doctored.steps[i].technique);
      rewriting.rule = 3;  // minus(x,0) -> x does not apply there
    }
    EXPECT_FALSE(check_dp_proof(trs, doctored).accepted()) << "step " << i << " doctored";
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
    auto components = all_components(problem);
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

// A counting loop guarded by a condition: the pair decreases once gr(y,0) is narrowed (y is a
// successor there) and p(s(y)) rewritten.
constexpr const char* kCountdown =
    "(VAR x y)\n(RULES \ncond1(true,x,y) -> cond2(gr(y,0),x,y)\n"
    "cond2(true,x,y) -> cond2(gr(y,0),x,p(y))\ncond2(false,x,y) -> cond1(gr(x,0),p(x),y)\n"
    "gr(0,x) -> false\ngr(s(x),0) -> true\ngr(s(x),s(y)) -> gr(x,y)\np(0) -> 0\np(s(x)) -> x)";

TEST(PairTransformations, ProofThatNarrowsConditionsIsAcceptedAndNeedsTheNarrowing) {
  Trs trs = parse_problem(kCountdown);
  auto proof = find_dp_proof(trs, Deadline(10000));
  ASSERT_TRUE(proof);
  EXPECT_TRUE(check_proof(trs, TerminationProof{*proof}).accepted());
  int narrowed = 0;
  for (std::size_t i = 0; i < proof->steps.size(); ++i) {
    if (!std::holds_alternative<NarrowedCall>(proof->steps[i].technique)) continue;
    ++narrowed;
    DpProof dropped = *proof;
    dropped.steps.erase(dropped.steps.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_FALSE(check_dp_proof(trs, dropped).accepted()) << "step " << i << " dropped";
    DpProof doctored = *proof;
    std::get<NarrowedCall>(doctored.steps[i].technique).argument = 1;  // x, not the condition
    EXPECT_FALSE(check_dp_proof(trs, doctored).accepted()) << "step " << i << " doctored";
  }
  EXPECT_GT(narrowed, 0);
}

// The pair f#(true,x) -> f#(c(x),x) narrowed at its first argument.
TEST(PairTransformations, NarrowingConditionsAreChecked) {
  struct Case {
    const char* heading;
    const char* rules;
    int narrowings;  // -1: refused
  };
  const Case cases[] = {
      {"", "f(true,x) -> f(c(x),x)\nc(s(x)) -> true\nc(0) -> false\nc(s(0)) -> false", -1},
      {"(STRATEGY INNERMOST)\n",
       "f(true,x) -> f(c(x),x)\nc(s(x)) -> true\nc(0) -> false\nc(s(0)) -> false", 3},
      {"", "f(true,x) -> f(c(x),x)\nc(s(x)) -> true\nc(0) -> false", 2},
      {"", "f(true,x) -> f(c(d(x)),x)\nc(s(x)) -> true\nd(x) -> x", 1},  // inside the call
      {"", "f(y,x) -> f(c(x),x)\nc(s(x)) -> true", -1},  // the next pair takes c(x) as it is
      {"", "f(true,x) -> f(c(x),x)\nc(s(s(x))) -> c(x)\nc(s(0)) -> true", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    Trs trs = parse_problem(std::string("(VAR x y)\n") + c.heading + "(RULES \n" + c.rules + ")");
    DpProblem problem = make_dp_problem(trs);
    auto components = all_components(problem);
    ASSERT_FALSE(components.empty());
    ASSERT_EQ(components.back().front(), 0);
    DpStep step{components.back(), NarrowedCall{0, 0}};
    auto result = transformed_pairs(problem, step);
    EXPECT_EQ(result ? static_cast<int>(result->size()) : -1, c.narrowings);
    EXPECT_FALSE(step_removes(problem, step));
  }
}

// f(a,g) loops: f(c(g,g),g) rewrites to f(c(b,e),g) and on to f(a,g), while every innermost
// reduction must first turn g into b or e, and then c(b,b) or c(e,e) is stuck. Narrowing c(x,x)
// finds no rule, which removes the pair: right for innermost rewriting only, and the rules for g
// overlap.
TEST(PairTransformations, NarrowingACallNeedsNormalInstances) {
  const std::string rules = "(RULES \nf(a,x) -> f(c(x,x),x)\nc(b,e) -> a\ng -> b\ng -> e)";
  for (bool innermost : {false, true}) {
    SCOPED_TRACE(innermost);
    Trs trs = parse_problem(std::string("(VAR x)\n") + (innermost ? "(STRATEGY INNERMOST)\n" : "") +
                            rules);
    DpProblem problem = make_dp_problem(trs);
    auto components = all_components(problem);
    ASSERT_EQ(components.size(), 1u);
    DpProof proof{false, {DpStep{components[0], NarrowedCall{0, 0}}}};
    EXPECT_EQ(check_dp_proof(trs, proof).accepted(), innermost);
    if (!innermost) {
      EXPECT_FALSE(find_dp_proof(trs, Deadline(2000)));
    }
  }
}

// Overlapping rules are set apart only as a part that shares no symbol with the others and whose
// rules neither collapse, duplicate nor call a defined symbol.
TEST(PairTransformations, OverlapsSetApartKeepNormalInstancesSufficient) {
  constexpr const char* kCondition = "f(true,x) -> f(c(x),x)\nc(s(x)) -> true\nc(0) -> false\n";
  struct Case {
    const char* more_rules;
    bool suffice;
  };
  const Case cases[] = {
      {"", true},
      {"a -> b\na -> d", true},
      {"a -> b\na -> d\ne -> d", true},
      {"a -> b\na -> g(b)\ng(x) -> b", false},    // calls a defined symbol
      {"a -> b\na -> d\nc(b) -> true", false},    // b joins the part of f
      {"g(x,y) -> x\ng(x,y) -> y", false},        // collapsing
      {"h(x) -> k(x,x)\nh(x) -> k(x,0)", false},  // duplicating
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.more_rules);
    Trs trs = parse_problem(std::string("(VAR x y)\n(RULES \n") + kCondition + c.more_rules + ")");
    DpProblem problem = make_dp_problem(trs);
    EXPECT_EQ(normal_instances_suffice(problem), c.suffice);
  }
}

}  // namespace
}  // namespace Termination
