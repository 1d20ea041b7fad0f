// The dependency-pair checker: genuine proofs pass, doctored ones fail.
#include <gtest/gtest.h>

#include "check/dependency_pairs.hpp"
#include "check/proof.hpp"
#include "core/overloaded.hpp"
#include "core/parser.hpp"
#include "core/term_ops.hpp"
#include "dp/dp_search.hpp"
#include "dp/size_change.hpp"

namespace Termination {
namespace {

constexpr const char* kMinusQuot =
    "(VAR x y)\n(RULES \nminus(x,0) -> x\nminus(s(x),s(y)) -> minus(x,y)\n"
    "quot(0,s(y)) -> 0\nquot(s(x),s(y)) -> s(quot(minus(x,y),s(y))))";

TEST(DependencyPairs, PairsAndGraph) {
  Trs trs = parse_problem(kMinusQuot);
  DpProblem problem = make_dp_problem(trs);
  std::vector<std::string> pairs;
  for (const Rule& p : problem.pairs)
    pairs.push_back(to_string(problem.trs, p.lhs) + " -> " + to_string(problem.trs, p.rhs));
  std::vector<std::string> expected = {
      "minus#(s(x),s(y)) -> minus#(x,y)",
      "quot#(s(x),s(y)) -> quot#(minus(x,y),s(y))",
      "quot#(s(x),s(y)) -> minus#(x,y)",
  };
  EXPECT_EQ(pairs, expected);
  std::vector<int> all = {0, 1, 2};
  std::vector<std::vector<int>> components = {{0}, {1}};
  auto found = cyclic_components(problem, all);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, components);
  EXPECT_EQ(usable_rules(problem, {1}), (std::vector<int>{0, 1}));
  EXPECT_TRUE(usable_rules(problem, {0}).empty());
}

// Returns: the cyclic components of all the pairs of problem.
std::vector<std::vector<int>> all_components(const DpProblem& problem) {
  std::vector<int> all(problem.pairs.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  return cyclic_components(problem, all);
}

TEST(DependencyPairs, GraphEstimateRunsBothWays) {
  // f#(c) -> f#(g(a)): forwards g(a) may become anything, but nothing rewrites to c unless a
  // right side unifies with it (or some rule collapses).
  struct Case {
    const char* text;
    bool cyclic;
  };
  const Case cases[] = {
      {"(VAR x)\n(RULES \nf(c) -> f(g(a))\ng(x) -> d)", false},
      {"(VAR x)\n(RULES \nf(c) -> f(g(a))\ng(x) -> c)", true},
      {"(VAR x)\n(RULES \nf(c) -> f(g(c))\ng(x) -> x)", true},
      {"(VAR x)\n(RULES \nf(c) -> f(g(a))\ng(x) -> h(x)\nh(a) -> c)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Trs trs = parse_problem(c.text);
    DpProblem problem = make_dp_problem(trs);
    ASSERT_EQ(to_string(problem.trs, problem.pairs[0].rhs).rfind("f#(", 0), 0u);
    EXPECT_EQ(!all_components(problem).empty(), c.cyclic);
  }
}

TEST(DependencyPairs, NoPairForProperSubtermsOfTheLeftSide) {
  Trs trs = parse_problem("(VAR x)\n(RULES \nf(f(x)) -> f(g(f(x))))");
  DpProblem problem = make_dp_problem(trs);
  ASSERT_EQ(problem.pairs.size(), 1u);
  EXPECT_TRUE(cyclic_components(problem, {0}).empty());
}

TEST(DependencyPairs, CheckerAcceptsFoundProofsAndRejectsDoctoredOnes) {
  Trs trs = parse_problem(kMinusQuot);
  auto proof = find_dp_proof(trs, Deadline(5000));
  ASSERT_TRUE(proof);
  EXPECT_TRUE(check_dp_proof(trs, *proof).accepted());
  EXPECT_TRUE(check_proof(trs, TerminationProof{*proof}).accepted());

  DpProof missing_step = *proof;
  missing_step.steps.pop_back();
  EXPECT_FALSE(check_dp_proof(trs, missing_step).accepted());

  DpProof no_steps;
  EXPECT_FALSE(check_dp_proof(trs, no_steps).accepted());

  for (std::size_t i = 0; i < proof->steps.size(); ++i) {
    DpProof doctored = *proof;
    std::visit(Overloaded{
                   [](SubtermProjection& pi) {
                     for (int& p : pi.projection) p = -1;  // no projection at all
                   },
                   [](SizeChange& closure) { ++closure.graphs; },  // a closure of other size
                   [](LinearPair& pair) {
                     for (auto& c : pair.interpretation.constants) c = 0;
                   },
                   [](FilteredLpoPair& pair) {  // every argument filtered away
                     for (int& c : pair.lpo.filter.collapse) c = -1;
                     for (auto& kept : pair.lpo.filter.kept) kept.clear();
                   },
                   [](MatrixPair& pair) {
                     for (Vector& c : pair.matrix.constants) std::fill(c.begin(), c.end(), 0);
                   },
                   [](ClampedLinearPair& pair) {
                     for (auto& c : pair.interpretation.parameters.constants) c = 0;
                   },
                   [](BoundedPair& pair) {
                     for (auto& c : pair.interpretation.parameters.constants) c = 0;
                   },
                   [](InstantiatedPair& pair) { ++pair.instances; },
                   [](RewrittenPair& pair) { pair.position.clear(); },
                   [](NarrowedCall& call) { call.argument = -1; },
               },
               doctored.steps[i].technique);
    EXPECT_FALSE(check_dp_proof(trs, doctored).accepted()) << "step " << i;
  }
}

TEST(DependencyPairs, CheckerRejectsProofsOfOtherSystems) {
  Trs terminating = parse_problem("(VAR x y)\n(RULES \nminus(s(x),s(y)) -> minus(x,y))");
  auto proof = find_dp_proof(terminating, Deadline(5000));
  ASSERT_TRUE(proof);
  Trs looping = parse_problem("(VAR x y)\n(RULES \nminus(s(x),s(y)) -> minus(s(x),s(y)))");
  EXPECT_FALSE(check_dp_proof(looping, *proof).accepted());
}

std::vector<std::string> rendered_pairs(const DpProblem& problem) {
  std::vector<std::string> out;
  for (const Rule& p : problem.pairs)
    out.push_back(to_string(problem.trs, p.lhs) + " -> " + to_string(problem.trs, p.rhs));
  return out;
}

TEST(DependencyPairs, NarrowingReplacesAPairByItsNarrowings) {
  Trs trs = parse_problem("(VAR x)\n(RULES \np(s(x)) -> x\nf(s(x)) -> f(p(s(x))))");
  EXPECT_EQ(rendered_pairs(make_dp_problem(trs, false)),
            (std::vector<std::string>{"f#(s(x)) -> f#(p(s(x)))", "f#(s(x)) -> p#(s(x))"}));
  // f#(p(s(x))) has one narrowing, f#(x) up to renaming; p#(s(x)) has none, so it goes.
  auto narrowed = rendered_pairs(make_dp_problem(trs, true));
  ASSERT_EQ(narrowed.size(), 1u);
  std::string v = narrowed[0].substr(5, narrowed[0].find(')') - 5);
  EXPECT_EQ(narrowed[0], "f#(s(" + v + ")) -> f#(" + v + ")");
  // The subterm criterion settles the narrowed pair, but not the pair it came from.
  auto step = find_subterm_criterion(make_dp_problem(trs, true), {0}, Deadline(5000));
  ASSERT_TRUE(step);
  DpProof proof{true, {*step}};
  EXPECT_TRUE(check_dp_proof(trs, proof).accepted());
  DpProof not_narrowed = proof;
  not_narrowed.narrowed = false;
  EXPECT_FALSE(check_dp_proof(trs, not_narrowed).accepted());
}

TEST(DependencyPairs, NoNarrowingOfRightSidesThatUnifyWithALeftSide) {
  // f#(x,x) renamed apart is f#(x1,x2), which unifies with f#(s(x),y); g#(a) with g#(a).
  Trs trs = parse_problem("(VAR x y)\n(RULES \nf(s(x),y) -> f(x,x)\ng(a) -> g(a))");
  auto plain = rendered_pairs(make_dp_problem(trs, false));
  auto narrowed = rendered_pairs(make_dp_problem(trs, true));
  for (const char* kept : {"f#(s(x),y) -> f#(x,x)", "g#(a) -> g#(a)"}) {
    EXPECT_NE(std::find(plain.begin(), plain.end(), kept), plain.end()) << kept;
    EXPECT_NE(std::find(narrowed.begin(), narrowed.end(), kept), narrowed.end()) << kept;
  }
}

TEST(DependencyPairs, NarrowingRenamesRepeatedVariablesApart) {
  // The two occurrences of x in f#(h(x),h(x)) may be rewritten apart, so each narrowing keeps
  // one h(..) with a fresh variable of its own and the other occurrence becomes one too.
  Trs trs = parse_problem("(VAR x y)\n(RULES \nf(s(x),y) -> f(h(x),h(x))\nh(x) -> x)");
  auto narrowed = rendered_pairs(make_dp_problem(trs, true));
  ASSERT_EQ(narrowed.size(), 2u);
  for (const std::string& pair : narrowed) {
    SCOPED_TRACE(pair);
    EXPECT_EQ(pair.rfind("f#(s(x),y) -> f#(", 0), 0u);
    std::string rhs = pair.substr(pair.find("->"));
    EXPECT_EQ(rhs.find('x'), std::string::npos);
    EXPECT_EQ(rhs.find("h("), rhs.rfind("h("));
  }
  // quot#(s(x),s(y)) -> quot#(minus(s(x),s(y)),s(y)) needs narrowing: renamed apart, its
  // narrowing quot#(s(x),s(y)) -> quot#(minus(x,y1),s(y2)) decreases under a linear pair (the
  // rule minus(s(x),s(x)) -> 0 overlaps minus(s(x),s(y)) -> minus(x,y), so the pair cannot be
  // rewritten instead).
  Trs quot = parse_problem(
      "(VAR x y)\n(RULES \nminus(x,0) -> x\nminus(s(x),s(y)) -> minus(x,y)\n"
      "minus(s(x),s(x)) -> 0\n"
      "quot(0,s(y)) -> 0\nquot(s(x),s(y)) -> s(quot(minus(s(x),s(y)),s(y))))");
  auto proof = find_dp_proof(quot, Deadline(5000));
  ASSERT_TRUE(proof);
  EXPECT_TRUE(proof->narrowed);
  EXPECT_TRUE(check_dp_proof(quot, *proof).accepted());
  DpProof not_narrowed = *proof;
  not_narrowed.narrowed = false;
  EXPECT_FALSE(check_dp_proof(quot, not_narrowed).accepted());
}

TEST(SizeChange, SettlesComponentsTheSubtermCriterionCannot) {
  // p#(s(x),y) -> p#(y,x): no single argument shrinks, but every second step shrinks both.
  // q#(x,s(y)) -> q#(s(y),x) with q#(s(x),y) -> q#(x,y): the cycle of the first pair alone has
  // an idempotent graph without a strict arc (it swaps back), so nothing is removed.
  struct Case {
    const char* text;
    bool removed;
  };
  const Case cases[] = {
      {"(VAR x y)\n(RULES \np(s(x),y) -> p(y,x))", true},
      {"(VAR x y z)\n(RULES \nr(x,s(y),z) -> r(y,z,x)\nr(s(x),y,z) -> r(z,x,y))", true},
      {"(VAR x y)\n(RULES \nq(x,s(y)) -> q(s(y),x)\nq(s(x),y) -> q(x,y))", false},
      {"(VAR x y)\n(RULES \np(s(x),y) -> p(y,y))", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Trs trs = parse_problem(c.text);
    DpProblem problem = make_dp_problem(trs);
    auto components = all_components(problem);
    ASSERT_EQ(components.size(), 1u);
    EXPECT_FALSE(find_subterm_criterion(problem, components[0], Deadline(5000)));
    auto step = find_size_change(problem, components[0], Deadline(5000));
    EXPECT_EQ(step.has_value(), c.removed);
    // The checker recomputes the closure on its own, whatever size the step claims.
    for (std::size_t graphs = 1; graphs < 40; ++graphs) {
      DpStep claimed{components[0], SizeChange{graphs}};
      bool genuine = step && std::get<SizeChange>(step->technique).graphs == graphs;
      EXPECT_EQ(step_removes(problem, claimed).has_value(), genuine) << graphs;
    }
  }
}

TEST(SizeChange, ProofsAreCheckedAndDoctoredOnesRefused) {
  Trs trs = parse_problem("(VAR x y)\n(RULES \np(s(x),y) -> p(y,x))");
  auto proof = find_dp_proof(trs, Deadline(5000));
  ASSERT_TRUE(proof);
  ASSERT_EQ(proof->steps.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<SizeChange>(proof->steps[0].technique));
  EXPECT_TRUE(check_proof(trs, TerminationProof{*proof}).accepted());
  Trs swapped_back = parse_problem("(VAR x y)\n(RULES \np(s(x),y) -> p(y,s(x)))");
  EXPECT_FALSE(check_dp_proof(swapped_back, *proof).accepted());
}

}  // namespace
}  // namespace Termination
