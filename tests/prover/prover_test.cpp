// The whole strategy on systems whose answer is known, and the reuse of earlier proofs.
#include "prover.hpp"

#include <gtest/gtest.h>

#include "core/parser.hpp"

namespace Termination {
namespace {

struct KnownCase {
  const char* text;
  Verdict verdict;
};

TEST(Prover, AnswersKnownSystems) {
  const KnownCase cases[] = {
      {"(VAR x)\n(RULES \nf(f(x)) -> f(g(f(x))))", Verdict::Yes},
      {"(VAR x)\n(RULES \nf(x) -> f(f(x)))", Verdict::No},
      {"(VAR x y z)\n(RULES \nf(e,x) -> x\nf(i(x),x) -> e\nf(f(x,y),z) -> f(x,f(y,z))\n"
       "i(e) -> e\ni(i(x)) -> x\ni(f(x,y)) -> f(i(y),i(x)))",
       Verdict::Yes},
      {"(VAR )\n(RULES \na -> b\nb -> a)", Verdict::No},
      {"(VAR )\n(RULES \n)", Verdict::Yes},
      {"(VAR x y)\n(RULES \nf(x) -> g(y))", Verdict::No},
      {"(VAR x)\n(RULES \nx -> f(x))", Verdict::No},
      {"(VAR x y)\n(RULES \nf(x,y) -> f(y,x))", Verdict::No},
      {"(VAR x y)\n(RULES \nack(0,y) -> s(y)\nack(s(x),0) -> ack(x,s(0))\n"
       "ack(s(x),s(y)) -> ack(x,ack(s(x),y)))",
       Verdict::Yes},
      {"(VAR x y)\n(RULES \nminus(x,0) -> x\nminus(s(x),s(y)) -> minus(x,y)\n"
       "quot(0,s(y)) -> 0\nquot(s(x),s(y)) -> s(quot(minus(x,y),s(y))))",
       Verdict::Yes},
      {"(VAR x y)\n(RULES \nf(a,b,x) -> f(x,x,x)\ng(x,y) -> x\ng(x,y) -> y)", Verdict::No},
      {"(VAR x)\n(RULES \na(b(x)) -> b(a(x)))", Verdict::Yes},
      {"(VAR x y z)\n(RULES \ntimes(x,plus(y,z)) -> plus(times(x,y),times(x,z)))", Verdict::Yes},
  };
  Prover prover;
  for (const KnownCase& c : cases) {
    SCOPED_TRACE(c.text);
    Trs trs = parse_problem(c.text);
    Answer answer = prover.decide(trs, Deadline(5000));
    EXPECT_EQ(answer.verdict, c.verdict) << answer.summary;
    EXPECT_FALSE(answer.summary.empty());
    EXPECT_EQ(answer.summary.find('\n'), std::string::npos);
  }
  EXPECT_EQ(prover.checker_rejections(), 0);
}

TEST(Prover, ReusesTheProofOfThePreviousQuestion) {
  Prover prover;
  Trs first = parse_problem("(VAR x)\n(RULES \nf(e,x) -> x\nf(i(x),x) -> e)");
  Answer a = prover.decide(first, Deadline(5000));
  ASSERT_EQ(a.verdict, Verdict::Yes);
  Trs second = parse_problem(
      "(VAR x y z)\n(RULES \nf(e,x) -> x\nf(i(x),x) -> e\nf(f(x,y),z) -> f(x,f(y,z)))");
  Answer b = prover.decide(second, Deadline(5000));
  EXPECT_EQ(b.verdict, Verdict::Yes);
  EXPECT_EQ(b.technique, "cache");
}

TEST(Prover, ReplaysTheLoopOfAnEarlierQuestion) {
  Prover prover;
  // No ordering proves it and the syntactic checks do not see the loop.
  Trs first = parse_problem("(VAR x)\n(RULES \nf(a,x) -> g(x)\ng(b) -> f(b,b)\nb -> a)");
  Answer a = prover.decide(first, Deadline(5000));
  ASSERT_EQ(a.verdict, Verdict::No) << a.summary;
  ASSERT_EQ(a.technique, "loop");
  Trs second =
      parse_problem("(VAR x y)\n(RULES \nh(x,y) -> x\nb -> a\nf(a,x) -> g(x)\ng(b) -> f(b,b))");
  Answer b = prover.decide(second, Deadline(5000));
  EXPECT_EQ(b.verdict, Verdict::No);
  EXPECT_EQ(b.technique, "loop-memory");
  // Without one of the loop's rules the loop is not recalled.
  Trs third = parse_problem("(VAR x)\n(RULES \nf(a,x) -> g(x)\ng(b) -> f(a,b))");
  Answer c = prover.decide(third, Deadline(5000));
  EXPECT_NE(c.technique, "loop-memory");
  EXPECT_EQ(prover.checker_rejections(), 0);
}

TEST(Prover, AnswersAQuestionAnsweredMaybeBeforeAtOnce) {
  Prover prover;
  // A question korvath asked that no technique settles (taken from a question stream).
  const char* text =
      "(VAR Z1 X0 X1 X2)\n(RULES \nf(a,f(a,f(a,f(a,Z1)))) -> f(b,f(b,Z1))\n"
      "f(f(X0,X1),X2) -> f(X0,f(X1,X2))\ne -> f(a,f(a,f(a,a)))\nf(X0,i(X0)) -> e\n"
      "f(X0,e) -> X0\nf(b,b) -> e\nf(a,b) -> f(b,i(a))\nf(X0,f(a,f(a,f(a,a)))) -> X0\n"
      "f(b,f(i(a),X0)) -> f(a,f(b,X0)))";
  Trs first = parse_problem(text);
  Answer a = prover.decide(first, Deadline(5000));
  if (a.verdict != Verdict::Maybe) GTEST_SKIP() << "settled now: " << a.summary;
  Trs again = parse_problem(text);
  Answer b = prover.decide(again, Deadline(5000));
  EXPECT_EQ(b.verdict, Verdict::Maybe);
  EXPECT_EQ(b.technique, "maybe-memory");
}

TEST(Prover, DependencyPairProofsStayRightWhenEarlierStepsAreReused) {
  // Each question adds a rule; the reduction pairs of earlier components are tried first. The
  // answers must be those of a prover that starts afresh on every question.
  const char* rules[] = {"minus(x,0) -> x",
                         "minus(s(x),s(y)) -> minus(x,y)",
                         "quot(0,s(y)) -> 0",
                         "quot(s(x),s(y)) -> s(quot(minus(x,y),s(y)))",
                         "plus(0,y) -> y",
                         "plus(s(x),y) -> s(plus(x,y))",
                         "f(x,y) -> f(minus(x,y),plus(y,x))"};
  Prover remembering;
  std::string text = "(VAR x y)\n(RULES \n";
  for (const char* rule : rules) {
    text += std::string(rule) + "\n";
    Trs trs = parse_problem(text + ")");
    Answer answer = remembering.decide(trs, Deadline(5000));
    Prover fresh;
    Trs same = parse_problem(text + ")");
    Answer expected = fresh.decide(same, Deadline(5000));
    EXPECT_EQ(answer.verdict, expected.verdict) << text << answer.summary;
  }
  EXPECT_EQ(remembering.checker_rejections(), 0);
}

TEST(Prover, ReusesTheRemovalStepsOfAnEarlierProof) {
  // Two questions korvath asked in a row (from a question stream): the second has one rule more.
  const std::vector<std::string> rules = {
      "t(s(X0)) -> s(t(t(X0)))\n",
      "r(t(X0)) -> t(r(r(X0)))\n",
      "t(s(t_(X0))) -> s(t(X0))\n",
      "r(t(r_(X0))) -> t(r(X0))\n",
      "t(s(t_(t_(X0)))) -> s(X0)\n",
      "r(t(r_(r_(X0)))) -> t(X0)\n",
      "s(r(s_(s_(X0)))) -> r(X0)\n",
      "i(e) -> e\n",
      "s_(t(s(t_(t_(X0))))) -> X0\n",
      "t_(r(t(r_(r_(X0))))) -> X0\n",
      "f(X0,i(X0)) -> e\n",
      "t(t_(X0)) -> X0\n",
      "s(s_(X0)) -> X0\n",
      "r(r_(X0)) -> X0\n",
      "f(e,X0) -> X0\n",
      "f(X0,e) -> X0\n",
      "r_(r(X0)) -> X0\n",
      "s_(s(X0)) -> X0\n",
      "t_(t(X0)) -> X0\n",
      "f(i(X0),X0) -> e\n",
      "r_(s(r(s_(s_(X0))))) -> X0\n",
      "f(X0,f(X1,X2)) -> f(f(X0,X1),X2)\n",
      "r_(s(r(s_(X0)))) -> s(X0)\n",
      "t_(r(t(r_(X0)))) -> r(X0)\n",
      "s_(t(s(t_(X0)))) -> t(X0)\n",
      "t_(r(t(X0))) -> r(r(X0))\n",
      "s_(t(s(X0))) -> t(t(X0))\n",
      "r(r(t_(X0))) -> t_(r(X0))\n",
      "t(t(s_(X0))) -> s_(t(X0))\n",
  };
  const std::string added = "r(t_(X0)) -> r_(t_(r(X0)))\n";
  auto question = [&](bool with_added) {
    std::string text = "(VAR X0 X1 X2)\n(RULES \n";
    for (const std::string& rule : rules) text += rule;
    return parse_problem(text + (with_added ? added : "") + ")");
  };
  Prover prover;
  Trs first = question(false);
  Answer a = prover.decide(first, Deadline(5000));
  // A slow (sanitizer) build may run out of the removal's share, a stronger prover may settle
  // the question another way: then there is nothing to re-use.
  if (a.technique != "removal") GTEST_SKIP() << "settled otherwise: " << a.summary;
  Trs second = question(true);
  Answer b = prover.decide(second, Deadline(5000));
  EXPECT_EQ(b.verdict, Verdict::Yes);
  EXPECT_EQ(b.technique, "removal-hint") << b.summary;
  EXPECT_EQ(prover.checker_rejections(), 0);
}

}  // namespace
}  // namespace Termination
