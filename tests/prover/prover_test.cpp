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
  // Lazy lists (TPDB Transformed_CSR_04/ExIntrod_GM01_GM): nothing before rule removal in the
  // strategy settles it within its share (the dependency pairs need more than ten times theirs),
  // while two removal steps and dependency pairs on the rules left take a few milliseconds.
  const std::string rules =
      "a__incr(nil) -> nil\n"
      "a__incr(cons(X,L)) -> cons(s(mark(X)),incr(L))\n"
      "a__adx(nil) -> nil\n"
      "a__adx(cons(X,L)) -> a__incr(cons(mark(X),adx(L)))\n"
      "a__nats -> a__adx(a__zeros)\n"
      "a__zeros -> cons(0,zeros)\n"
      "a__head(cons(X,L)) -> mark(X)\n"
      "a__tail(cons(X,L)) -> mark(L)\n"
      "mark(incr(X)) -> a__incr(mark(X))\n"
      "mark(adx(X)) -> a__adx(mark(X))\n"
      "mark(nats) -> a__nats\n"
      "mark(zeros) -> a__zeros\n"
      "mark(head(X)) -> a__head(mark(X))\n"
      "mark(tail(X)) -> a__tail(mark(X))\n"
      "mark(nil) -> nil\n"
      "mark(cons(X1,X2)) -> cons(mark(X1),X2)\n"
      "mark(s(X)) -> s(mark(X))\n"
      "mark(0) -> 0\n"
      "a__incr(X) -> incr(X)\n"
      "a__adx(X) -> adx(X)\n"
      "a__nats -> nats\n"
      "a__zeros -> zeros\n"
      "a__head(X) -> head(X)\n"
      "a__tail(X) -> tail(X)\n";
  // The next question has one rule more, an instance of a rule there: every removal step still
  // holds on it.
  const std::string added = "a__incr(nil) -> incr(nil)\n";
  auto question = [&](bool with_added) {
    return parse_problem("(VAR X L X1 X2)\n(RULES \n" + rules + (with_added ? added : "") + ")");
  };
  Prover prover;
  Trs first = question(false);
  Answer a = prover.decide(first, Deadline(5000));
  ASSERT_EQ(a.verdict, Verdict::Yes);
  ASSERT_EQ(a.technique, "removal") << a.summary;
  Trs second = question(true);
  Answer b = prover.decide(second, Deadline(5000));
  EXPECT_EQ(b.verdict, Verdict::Yes);
  EXPECT_EQ(b.technique, "removal-hint") << b.summary;
  EXPECT_EQ(prover.checker_rejections(), 0);
}

}  // namespace
}  // namespace Termination
