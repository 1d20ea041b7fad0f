// Loop witnesses: syntactic ones, found ones, and the replay check that guards every NO.
#include <gtest/gtest.h>

#include "core/deadline.hpp"
#include "core/parser.hpp"
#include "loops/loop_search.hpp"
#include "loops/syntactic.hpp"

namespace Termination {
namespace {

TEST(Loops, SyntacticLoopsAreFoundAndReplay) {
  const char* cases[] = {
      "(VAR x y)\n(RULES \nf(x) -> g(y))",            // right side variable missing on the left
      "(VAR x)\n(RULES \nx -> f(x))",                 // variable left side occurring on the right
      "(VAR x)\n(RULES \nx -> a)",                    // variable left side, ground right side
      "(VAR x y)\n(RULES \nx -> y)",                  // both at once
      "(VAR x y)\n(RULES \na -> b\nf(x) -> h(x,y))",  // the second rule is the culprit
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Trs trs = parse_problem(text);
    auto witness = find_syntactic_loop(trs);
    ASSERT_TRUE(witness);
    EXPECT_TRUE(check_loop(trs, *witness).accepted());
  }
  Trs fine = parse_problem("(VAR x)\n(RULES \nf(x) -> x)");
  EXPECT_FALSE(find_syntactic_loop(fine));
}

TEST(Loops, NarrowingFindsLoopsThatReplay) {
  const char* cases[] = {
      "(VAR x)\n(RULES \nf(x) -> f(f(x)))",
      "(VAR x y)\n(RULES \nf(x,y) -> f(y,x))",
      "(VAR )\n(RULES \na -> b\nb -> a)",
      "(VAR x)\n(RULES \nf(a) -> f(b)\nb -> a)",
      "(VAR x)\n(RULES \nf(s(x)) -> g(x)\ng(x) -> f(s(x)))",
      "(VAR x y)\n(RULES \nf(a,b,x) -> f(x,x,x)\ng(x,y) -> x\ng(x,y) -> y)",
      "(VAR x)\n(RULES \nf(x,x) -> f(a,b)\nb -> a)",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Trs trs = parse_problem(text);
    auto witness = find_loop(trs, Deadline(5000), LoopSearchLimits::thorough());
    ASSERT_TRUE(witness);
    EXPECT_TRUE(check_loop(trs, *witness).accepted());
  }
}

// Returns: the loop the search finds within a generous deadline, checked to replay, or nothing.
std::optional<LoopWitness> replayed_loop(Trs& trs, const LoopSearchLimits& limits) {
  auto witness = find_loop(trs, Deadline(60000), limits);
  if (witness) {
    EXPECT_TRUE(check_loop(trs, *witness).accepted());
  }
  return witness;
}

TEST(Loops, RewritingAheadFindsLongDeterministicLoops) {
  // The loop needs the rule for f once and the rule for id eight times; narrowing two steps deep
  // does not get there, rewriting ahead does.
  Trs trs = parse_problem(
      "(VAR x y)\n(RULES \n"
      "f(s(s(s(s(s(s(s(s(x)))))))),y,y) -> f(id(s(s(s(s(s(s(s(s(x))))))))),y,y)\n"
      "id(s(x)) -> s(id(x))\nid(0) -> 0)");
  LoopSearchLimits narrow_only = LoopSearchLimits::quick();
  EXPECT_FALSE(find_loop(trs, Deadline(20000), narrow_only));
  LoopSearchLimits ahead = narrow_only;
  ahead.steps_ahead = 16;
  auto witness = replayed_loop(trs, ahead);
  ASSERT_TRUE(witness);
  EXPECT_EQ(witness->steps.size(), 9u);
}

TEST(Loops, LongLoopsOfWordSystemsReplayAndRefuseAStepLess) {
  // Words as lists of letters: the loop takes twelve steps, narrowing both ways and rewriting
  // ahead, and its last term is larger than the usual size bound (60).
  Trs trs = parse_problem(
      "(VAR x y)\n(RULES \n"
      "w(a,w(a,w(b,w(x,y)))) -> w(b,w(c,w(b,w(a,w(a,w(a,w(x,y)))))))\n"
      "w(a,w(c,w(x,y))) -> w(b,w(x,y)))");
  auto witness = replayed_loop(trs, LoopSearchLimits{12, 30000, 70, 16});
  ASSERT_TRUE(witness);
  LoopWitness a_step_less = *witness;
  a_step_less.steps.pop_back();
  EXPECT_FALSE(check_loop(trs, a_step_less).accepted());
}

TEST(Loops, ReplayRejectsTamperedWitnesses) {
  Trs trs = parse_problem("(VAR x)\n(RULES \nf(a) -> f(b)\nb -> a\nc -> d)");
  TermId fa = trs.rules[0].lhs;
  LoopWitness good{fa, {RewriteStep{{}, 0, {}}, RewriteStep{{0}, 1, {}}}, {}};
  ASSERT_TRUE(check_loop(trs, good).accepted());
  LoopWitness wrong_rule = good;
  wrong_rule.steps[1].rule = 2;
  LoopWitness wrong_position = good;
  wrong_position.steps[1].position = {1};
  LoopWitness too_short = good;
  too_short.steps.pop_back();  // ends in f(b), not an instance of f(a)
  LoopWitness no_steps{fa, {}, {}};
  LoopWitness bad_context = good;
  bad_context.context = {0};
  LoopWitness no_context = good;
  no_context.context = {0, 0};
  LoopWitness out_of_range = good;
  out_of_range.steps[0].rule = 7;
  const std::pair<const LoopWitness*, const char*> refused[] = {
      {&wrong_rule, "step 2 does not apply"},
      {&wrong_position, "step 2 does not apply"},
      {&too_short, "the subterm at e is no instance of the start term"},
      {&no_steps, "the loop has no steps"},
      {&bad_context, "the subterm at 1 is no instance of the start term"},
      {&no_context, "the last term has no position 1.1"},
      {&out_of_range, "step 1 does not apply"},
  };
  for (const auto& [witness, reason] : refused) {
    CheckResult result = check_loop(trs, *witness);
    EXPECT_FALSE(result.accepted()) << reason;
    EXPECT_EQ(result.reason(), reason);
  }
}

TEST(Loops, TerminatingSystemsHaveNoLoop) {
  const char* cases[] = {
      "(VAR x)\n(RULES \nf(f(x)) -> f(g(f(x))))",
      "(VAR x y)\n(RULES \nplus(0,y) -> y\nplus(s(x),y) -> s(plus(x,y)))",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Trs trs = parse_problem(text);
    EXPECT_FALSE(find_loop(trs, Deadline(5000), LoopSearchLimits{4, 2000, 30}));
  }
}

}  // namespace
}  // namespace Termination
