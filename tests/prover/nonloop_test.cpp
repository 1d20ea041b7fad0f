// Non-looping non-termination: pattern-rule proofs, their replay, and the search.
#include <gtest/gtest.h>

#include "core/deadline.hpp"
#include "core/parser.hpp"
#include "loops/nonloop_search.hpp"

namespace Termination {
namespace {

// Every round checks that its list argument is a list, then starts again with a list one
// element longer; no term repeats, so no loop shows it.
const char* kGrowingList =
    "(VAR x y ys)\n(RULES \n"
    "run(ok,x) -> run(islist(x),cons(x,x))\n"
    "islist(cons(y,ys)) -> islist(ys)\n"
    "islist(empty) -> ok)";

// Every round counts its numeral down before it goes on with the next larger one.
const char* kCountingDown =
    "(VAR x y)\n(RULES \n"
    "go(x) -> test(zero(x),succ(x))\n"
    "zero(succ(y)) -> zero(y)\n"
    "zero(nil) -> yes\n"
    "test(yes,x) -> go(x))";

// The first argument counts twice as fast as the second counts down; then they swap.
const char* kSwapping =
    "(VAR x y)\n(RULES \n"
    "h(x,succ(y)) -> h(succ(succ(x)),y)\n"
    "h(x,nil) -> h(succ(nil),x))";

// The second argument doubles into a tower while the third is taken apart; then the tower
// becomes the third argument, one level higher than the round before.
const char* kTowers =
    "(VAR u x y z)\n(RULES \n"
    "k(succ(u),x,h(nil),y) -> k(succ(nil),p(h(nil),h(nil)),x,y)\n"
    "k(z,x,p(y,y),succ(u)) -> k(z,p(x,x),y,succ(succ(nil))))";

NonLoopWitness found(Trs& trs) {
  auto witness = find_nonloop(trs, Deadline(5000));
  EXPECT_TRUE(witness);
  return witness ? *witness : NonLoopWitness{};
}

TEST(NonLoop, FindsProofsThatReplay) {
  for (const char* text : {kGrowingList, kCountingDown, kSwapping, kTowers}) {
    SCOPED_TRACE(text);
    Trs trs = parse_problem(text);
    NonLoopWitness witness = found(trs);
    EXPECT_TRUE(check_nonloop(trs, witness).accepted());
    EXPECT_NE(describe_nonloop(trs, witness).find("P1:"), std::string::npos);
  }
}

// Expects each of a few changes to an accepted proof to be refused.
void expect_tampered_refused(Trs& trs, const NonLoopWitness& witness) {
  ASSERT_TRUE(check_nonloop(trs, witness).accepted());
  const TermId other = trs.bank.apply(trs.signature.add("other", 0), {});
  std::vector<NonLoopWitness> tampered;
  for (std::size_t i = 0; i < witness.steps.size(); ++i) {
    NonLoopWitness w = witness;
    w.steps.erase(w.steps.begin() + static_cast<long>(i));  // a step left out
    tampered.push_back(w);
    w = witness;
    for (Substitution* s : {&w.steps[i].first, &w.steps[i].second})
      for (auto& entry : *s) entry.second = other;  // every binding made a new constant
    if (!w.steps[i].first.empty() || !w.steps[i].second.empty()) tampered.push_back(w);
  }
  NonLoopWitness w = witness;
  w.offset += 1;  // the right side then holds a smaller term than claimed
  tampered.push_back(w);
  w = witness;
  w.close_offset += 1;
  tampered.push_back(w);
  w = witness;
  w.position.push_back(0);
  tampered.push_back(w);
  for (std::size_t i = 0; i < tampered.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(check_nonloop(trs, tampered[i]).accepted());
  }
}

TEST(NonLoop, TamperedProofsAreRefused) {
  for (const char* text : {kCountingDown, kSwapping, kTowers}) {
    SCOPED_TRACE(text);
    Trs trs = parse_problem(text);
    expect_tampered_refused(trs, found(trs));
  }
}

TEST(NonLoop, CreationNeedsTheSidesToMeet) {
  // zero(succ(y)) ->+ zero(y) pumps y := succ(y) on the left and nothing on the right; with
  // y := succ(z) on the right it would claim zero(succ^(n+1)(y)) ->+ zero(succ^n(z)), false.
  Trs trs = parse_problem(kCountingDown);
  TermBank& bank = trs.bank;
  const TermId y = bank.variable(1);
  const TermId z = bank.variable(bank.fresh_variable());
  const SymbolId succ = trs.signature.find("succ");
  PatternStep start;
  start.term = trs.rules[1].lhs;
  start.rule = 1;
  PatternStep create;
  create.kind = PatternStepKind::Create;
  create.premise = 0;
  create.first = {{1, bank.apply(succ, {y})}};
  std::vector<PatternRule> rules{*apply_pattern_step(trs, {}, start)};
  EXPECT_TRUE(apply_pattern_step(trs, rules, create));
  create.second = {{1, bank.apply(succ, {z})}};  // b t = b' s fails
  EXPECT_FALSE(apply_pattern_step(trs, rules, create));
}

TEST(NonLoop, NoProofForTerminatingSystems) {
  const char* cases[] = {
      // The list shrinks every round.
      "(VAR x y ys)\n(RULES \nrun(ok,cons(y,ys)) -> run(islist(ys),ys)\n"
      "islist(cons(y,ys)) -> islist(ys)\nislist(empty) -> ok)",
      // The round starts again only with a numeral that the test refuses.
      "(VAR x y)\n(RULES \ngo(x) -> test(zero(x),succ(x))\nzero(succ(y)) -> zero(y)\n"
      "zero(nil) -> yes\ntest(yes,nil) -> go(nil))",
      "(VAR x y)\n(RULES \nplus(succ(x),y) -> plus(x,succ(y))\nplus(nil,y) -> y)",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Trs trs = parse_problem(text);
    EXPECT_FALSE(find_nonloop(trs, Deadline(5000)));
  }
}

}  // namespace
}  // namespace Termination
