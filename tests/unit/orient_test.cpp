// Orientation of equations: each outcome of the syntactic pre-test, the cache before the prover
// (non-terminating first), the questions asked and their order, the times, the registrations,
// and the axiom table with its filter.
#include "termination/orient.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/failure.hpp"
#include "fake_provers.hpp"
#include "termination/learning.hpp"

namespace {

using FakeProvers::fake_prover;
using FakeProvers::read_file;
using Orient::Orientation;
using Terms::app;
using Terms::Rule;
using Terms::Term;

constexpr double kUntested = std::numeric_limits<double>::max();

// A first-order variable named X with index 0, printed as X0 in the prover logs the tests compare
// against.
Term x() {
  return Terms::var("X", 0);
}
Term y() {
  return Terms::var("Y", 0);
}
Term f(const char* symbol, std::initializer_list<Term> args) {
  return app(symbol, args);
}

class Orienting : public ::testing::Test {
 protected:
  // Every test starts with AProVE as the checker and an empty table, so each question gets MAYBE
  // until a test installs another table or default verdict.
  void SetUp() override {
    Checker::use_aprove();
    use_prover("");
  }

  // The fake prover answers from table (entries "= VERDICT" then rule lines) and otherwise
  // with default_verdict; it logs what it receives.
  void use_prover(const std::string& table, const std::string& default_verdict = "MAYBE") {
    // The table file is rewritten in place, but a prover that is already running keeps the table
    // it read at start; a test that changes answers between questions calls Aprove::shutdown
    // first, as the verdict-pair test does.
    FakeProvers::write_file(dir.file("table"), table);
    Checker::aprove_command = fake_prover("--table " + dir.file("table") + " --default " +
                                          default_verdict + " --log " + dir.file("log"));
  }
  std::string log() { return read_file(dir.file("log")); }

  // orient_all, also checking that it raises orientations by 2.
  Orient::OrientationResult orient(const Term& l, const Term& r,
                                   const std::vector<Rule>& rules = {}) {
    // The counter is read before the call, so the check holds however many orientations the test
    // ran earlier; it rises by 2 even when the pre-test settles both directions and the prover is
    // never called.
    const long before = settings.statistics.orientations;
    Orient::OrientationResult result = Orient::orient_all({l, r}, rules, settings.session);
    EXPECT_EQ(settings.statistics.orientations, before + 2);
    return result;
  }

  FakeProvers::Settings settings;
  FakeProvers::EmptyCache cache;
  // Holds the table and log files that use_prover hands to the fake prover.
  const TestSupport::ScratchDirectory dir{"fake_provers"};
};

// A direction that was put to the prover reports its measured time, which is non-negative and
// below kUntested; a direction that was never asked reports exactly kUntested.
bool finite(double seconds) {
  return seconds >= 0.0 && seconds < kUntested;
}

// The recall uses Y where the registration used X, so stored rules match up to renaming of
// variables; with l and r identical, both directions amount to the same rule and the store ends
// with a single entry.
TEST_F(Orienting, EqualSidesGiveNeitherWithoutAQuestion) {
  const long calls = settings.statistics.checker_calls;
  const Orient::OrientationResult result = orient(f("f", {x()}), f("f", {x()}));
  EXPECT_EQ(result.orientation, Orientation::NEITHER);
  EXPECT_EQ(result.lr_seconds, kUntested);
  EXPECT_EQ(result.rl_seconds, kUntested);
  EXPECT_EQ(settings.statistics.checker_calls, calls);
  EXPECT_TRUE(Learning::recall_nonterminating_trs({{f("f", {y()}), f("f", {y()})}}));
  EXPECT_EQ(Learning::nonterminating_store.size(), 1u);
}

// X = Y is settled without a prover call, and recalling Y -> X shows that both directions were
// stored as nonterminating.
TEST_F(Orienting, TwoVariablesGiveNeitherAndRegisterBothDirections) {
  const long calls = settings.statistics.checker_calls;
  EXPECT_EQ(orient(x(), y()).orientation, Orientation::NEITHER);
  EXPECT_EQ(settings.statistics.checker_calls, calls);
  EXPECT_TRUE(Learning::recall_nonterminating_trs({{y(), x()}}));
  // Each side of a permutative equation is an instance of the other.
  const Term gxy = f("g", {x(), y()}), gyx = f("g", {y(), x()});
  EXPECT_EQ(orient(gxy, gyx).orientation, Orientation::NEITHER);
  EXPECT_EQ(settings.statistics.checker_calls, calls);
  EXPECT_TRUE(Learning::recall_nonterminating_trs({{gyx, gxy}}));
}

// For f(X0) = X0 the rule X0 -> f(X0) is registered as nonterminating before any question, and the
// log holds exactly one question declaring only X0; the mirrored equation X0 = g(X0) gives RL the
// same way.
TEST_F(Orienting, ASideThatIsAVariableOfTheOtherLeavesOnlyTheShrinkingRule) {
  use_prover("", "YES");
  const Orient::OrientationResult lr = orient(f("f", {x()}), x());
  EXPECT_EQ(lr.orientation, Orientation::LR);
  EXPECT_TRUE(finite(lr.lr_seconds));
  EXPECT_EQ(lr.rl_seconds, kUntested);
  EXPECT_TRUE(Learning::recall_nonterminating_trs({{x(), f("f", {x()})}}));
  EXPECT_EQ(log(), "(VAR X0)\n(RULES \nf(X0) -> X0)\n.\n");

  const Orient::OrientationResult rl = orient(x(), f("g", {x()}));
  EXPECT_EQ(rl.orientation, Orientation::RL);
  EXPECT_EQ(rl.lr_seconds, kUntested);
  EXPECT_TRUE(finite(rl.rl_seconds));
  EXPECT_TRUE(Learning::recall_nonterminating_trs({{x(), f("g", {x()})}}));
}

// NO, MAYBE and TIMEOUT all count as failure for the single open direction; lr_seconds is still
// finite because the question was asked.
TEST_F(Orienting, TheOneOpenDirectionFailsOnNoOrUnknown) {
  for (const char* verdict : {"NO", "MAYBE", "TIMEOUT"}) {
    use_prover("", verdict);
    const Orient::OrientationResult result = orient(f("f", {x()}), x());
    EXPECT_EQ(result.orientation, Orientation::NEITHER) << verdict;
    EXPECT_TRUE(finite(result.lr_seconds));
    EXPECT_EQ(result.rl_seconds, kUntested);
  }
}

TEST_F(Orienting, ARightSideContainingAnInstanceOfTheLeftLeavesOnlyRightToLeft) {
  use_prover("", "YES");
  // r = g(f(a)) contains f(a), an instance of l = f(X0); l does not contain an instance of r.
  const Term l = f("f", {x()}), r = f("g", {f("f", {Terms::constant("a")})});
  const Orient::OrientationResult result = orient(l, r);
  EXPECT_EQ(result.orientation, Orientation::RL);
  EXPECT_TRUE(Learning::recall_nonterminating_trs({{l, r}}));
  // The single question asks about the right-to-left rule only, so the left-to-right rule was
  // closed by the pre-test and never asked.
  EXPECT_EQ(log(), "(VAR X0)\n(RULES \ng(f(a)) -> f(X0))\n.\n");
}

// f(X,Y) -> g(X) keeps every variable of its right side, while g(X) -> f(X,Y) introduces Y, so
// only LR is asked; for h(X) = k(Y) each side has a variable the other lacks, so both directions
// are registered as nonterminating without a prover call.
TEST_F(Orienting, VariableInclusionDecidesTheOpenDirection) {
  use_prover("", "YES");
  const Term fxy = f("f", {x(), y()}), gx = f("g", {x()});
  EXPECT_EQ(orient(fxy, gx).orientation, Orientation::LR);
  EXPECT_TRUE(Learning::recall_nonterminating_trs({{gx, fxy}}));
  EXPECT_EQ(orient(gx, fxy).orientation, Orientation::RL);
  const long calls = settings.statistics.checker_calls;
  const Term hx = f("h", {x()}), ky = f("k", {y()});
  const Orient::OrientationResult neither = orient(hx, ky);
  EXPECT_EQ(neither.orientation, Orientation::NEITHER);
  EXPECT_EQ(neither.lr_seconds, kUntested);
  EXPECT_EQ(settings.statistics.checker_calls, calls);
  EXPECT_TRUE(Learning::recall_nonterminating_trs({{hx, ky}}));
  EXPECT_TRUE(Learning::recall_nonterminating_trs({{ky, hx}}));
}

// The table says YES to h -> k and MAYBE to k -> h, each together with the extra rule; the log
// shows the LR question first, then RL, each declaring X0 and Y0 from both the equation and the
// rules, with the candidate rule listed before the given rules.
TEST_F(Orienting, BothDirectionsAreAskedLeftToRightFirstWithEveryVariableDeclared) {
  use_prover("= YES\nh(X0) -> k(X0)\na(Y0) -> b(Y0)\n\n= MAYBE\nk(X0) -> h(X0)\na(Y0) -> b(Y0)\n");
  const std::vector<Rule> rules = {{f("a", {y()}), f("b", {y()})}};
  const Orient::OrientationResult result = orient(f("h", {x()}), f("k", {x()}), rules);
  EXPECT_EQ(result.orientation, Orientation::LR);
  EXPECT_TRUE(finite(result.lr_seconds));
  EXPECT_TRUE(finite(result.rl_seconds));
  EXPECT_EQ(log(),
            "(VAR X0 Y0)\n(RULES \nh(X0) -> k(X0)\na(Y0) -> b(Y0))\n.\n"
            "(VAR X0 Y0)\n(RULES \nk(X0) -> h(X0)\na(Y0) -> b(Y0))\n.\n");
}

// TIMEOUT and MAYBE act like NO: a direction holds only on YES, and BOTH needs YES for both
// directions.
TEST_F(Orienting, BothOutcomesOfTwoOpenDirections) {
  const Term l = f("p", {x()}), r = f("q", {x()});
  const struct {
    const char* lr;
    const char* rl;
    Orientation outcome;
  } cases[] = {
      {"YES", "YES", Orientation::BOTH},
      {"YES", "NO", Orientation::LR},
      {"TIMEOUT", "YES", Orientation::RL},
      {"NO", "MAYBE", Orientation::NEITHER},
  };
  for (const auto& c : cases) {
    // Emptying both stores makes every case reach the prover instead of recalling the result of
    // the previous case.
    Learning::terminating_store.clear();
    Learning::nonterminating_store.clear();
    Aprove::shutdown();  // the next question starts a prover that reads the new table
    use_prover(std::string("= ") + c.lr + "\np(X0) -> q(X0)\n\n= " + c.rl + "\nq(X0) -> p(X0)\n");
    EXPECT_EQ(orient(l, r).orientation, c.outcome) << c.lr << " " << c.rl;
  }
}

TEST_F(Orienting, AListKnownToTerminateIsNotAskedAgain) {
  use_prover("", "YES");
  const Term l = f("p", {x()}), r = f("q", {x()});
  Learning::register_terminating_trs({{l, r}, {r, l}});  // both one-rule lists are subsets
  const long calls = settings.statistics.checker_calls;
  // Debug learning at trace level writes the recall and registration messages to stderr, where the
  // capture collects them.
  settings.run.debug_learning = true;
  Debug::verbosity = Debug::Level::trace;
  FakeProvers::StderrCapture capture;
  EXPECT_EQ(orient(l, r).orientation, Orientation::BOTH);
  // No registration after a BOTH test.
  EXPECT_EQ(capture.text(), "Recall: terminating\nRecall: terminating\n");
  EXPECT_EQ(settings.statistics.checker_calls, calls);
}

// The trace shows the order of steps: the pre-test registers X0 -> f(X0) as nonterminating, the
// cache is then consulted, and the recalled rule is registered again as terminating.
TEST_F(Orienting, TheOnlyOpenDirectionIsRegisteredAsTerminatingEvenFromTheCache) {
  const Term l = f("f", {x()});
  Learning::register_terminating_trs({{l, x()}});
  settings.run.debug_learning = true;
  Debug::verbosity = Debug::Level::trace;
  FakeProvers::StderrCapture capture;
  EXPECT_EQ(orient(l, x()).orientation, Orientation::LR);
  EXPECT_EQ(capture.text(),
            "[ Registering nonterminating TRS: X0 -> f(X0)\n nonterm subsumed=0, card=1 ]\n"
            "Recall: terminating\n"
            "[ Registering terminating TRS: f(X0) -> X0\n term subsumed=1, card=1 ]\n");
}

// Both stores hold f(X0) -> X0, and the result is NEITHER with no prover call, so the
// nonterminating store takes precedence over the terminating one.
TEST_F(Orienting, TheNonTerminatingCacheIsConsultedFirst) {
  const Term l = f("f", {x()});
  Learning::register_terminating_trs({{l, x()}});
  Learning::register_nonterminating_trs({{l, x()}});
  const long calls = settings.statistics.checker_calls;
  EXPECT_EQ(orient(l, x()).orientation, Orientation::NEITHER);
  EXPECT_EQ(settings.statistics.checker_calls, calls);
}

// The given rules are part of every list put to a direction, so the known-looping rule closes both
// directions of p(X) = q(X) without a prover call.
TEST_F(Orienting, ARuleKnownNotToTerminateClosesEveryListContainingIt) {
  const Rule loop = {f("loop", {x()}), f("loop", {f("s", {x()})})};
  Learning::register_nonterminating_trs({loop});
  const long calls = settings.statistics.checker_calls;
  EXPECT_EQ(orient(f("p", {x()}), f("q", {x()}), {loop}).orientation, Orientation::NEITHER);
  EXPECT_EQ(settings.statistics.checker_calls, calls);
}

// The list registered as terminating is the candidate rule together with the given rules, in that
// order.
TEST_F(Orienting, APassFromTheProverRegistersTheList) {
  use_prover("", "YES");
  const std::vector<Rule> rules = {{f("a", {y()}), y()}};
  EXPECT_EQ(orient(f("f", {x()}), x(), rules).orientation, Orientation::LR);
  EXPECT_TRUE(Learning::recall_terminating_trs({{f("f", {x()}), x()}, {f("a", {y()}), y()}}));
}

// With an answer the fake prover cannot give as a verdict, the failure is thrown out of
// orient_all, and X0 -> f(X0), registered by the pre-test before the question, stays in the store.
TEST_F(Orienting, ProverFailuresPassThroughAndEarlierRegistrationsStay) {
  Checker::aprove_command = fake_prover("--default garbage");
  const Term l = f("f", {x()});
  try {
    orient(l, x());
    FAIL() << "no failure";
  } catch (const Korvath::Failure& e) {
    EXPECT_EQ(e.message(), "Error communicating with AProVE: responded with garbage");
  }
  EXPECT_TRUE(Learning::recall_nonterminating_trs({{x(), l}}));
}

// ---- the axiom table -------------------------------------------------------------------------

TEST(AxiomTable, AnExchangedAxiomIsRejected) {
  // The same axiom with its variables renamed is accepted; only the exchanged pair raises "Axiom
  // already oriented".
  Checker::AxiomTable table;
  Orient::add_axiom(table, {f("ax_f", {x()}), f("ax_g", {x()})});
  Orient::add_axiom(table, {f("ax_f", {y()}), f("ax_g", {y()})});  // the same axiom again is fine
  try {
    Orient::add_axiom(table, {f("ax_g", {y()}), f("ax_f", {y()})});
    FAIL() << "no failure";
  } catch (const Korvath::Failure& e) {
    EXPECT_EQ(e.message(), "Axiom already oriented");
  }
}

TEST(AxiomTable, TheExchangedPairIsNotCanonicalisedAgain) {
  Checker::AxiomTable table;
  // h(x,y) = k(y,x) is recorded as h(X1,X0) -> k(X0,X1); the exchanged axiom k(y,x) = h(x,y)
  // canonicalises to k(X1,X0) -> h(X0,X1), whose exchange is not in the table.
  Orient::add_axiom(table, {f("ax_h", {x(), y()}), f("ax_k", {y(), x()})});
  EXPECT_NO_THROW(Orient::add_axiom(table, {f("ax_k", {y(), x()}), f("ax_h", {x(), y()})}));
}

// The table holds fl_a -> fl_b, so as_written keeps only LR and reversed keeps only RL: a
// candidate direction that turns the axiom around becomes NEITHER, and BOTH is cut down to the one
// allowed direction; other, which is not in the table, and any NEITHER pass through unchanged.
TEST(AxiomTable, TheFilterKeepsAnAxiomFromBeingTurnedAround) {
  Checker::AxiomTable table;
  Orient::add_axiom(table, {f("fl_a", {x()}), f("fl_b", {x()})});
  const Terms::Equation as_written = {f("fl_a", {y()}), f("fl_b", {y()})};
  const Terms::Equation reversed = {as_written.rhs, as_written.lhs};
  const Terms::Equation other = {f("fl_c", {y()}), f("fl_d", {y()})};
  const struct {
    Terms::Equation e;
    Orientation candidate, result;
  } cases[] = {
      {reversed, Orientation::LR, Orientation::NEITHER},
      {as_written, Orientation::LR, Orientation::LR},
      {as_written, Orientation::RL, Orientation::NEITHER},
      {reversed, Orientation::RL, Orientation::RL},
      {as_written, Orientation::BOTH, Orientation::LR},
      {reversed, Orientation::BOTH, Orientation::RL},
      {other, Orientation::BOTH, Orientation::BOTH},
      {as_written, Orientation::NEITHER, Orientation::NEITHER},
      {other, Orientation::NEITHER, Orientation::NEITHER},
  };
  // The enum values are printed as integers so a failing case can be identified.
  for (const auto& c : cases)
    EXPECT_EQ(Orient::axiom_filter(table, c.e, c.candidate), c.result)
        << static_cast<int>(c.candidate) << " " << static_cast<int>(c.result);
}

// With trust_input off the trusted axioms are ignored and both directions pass; with it on, the
// reversed equation reports lr_seconds as kUntested, so the turned-around direction is filtered
// out before it would be asked.
TEST_F(Orienting, TrustedAxiomsKeepTheirDirection) {
  use_prover("", "YES");
  Orient::add_axiom(settings.session.trusted_axioms, {f("tr_a", {x()}), f("tr_b", {x()})});
  const Term a = f("tr_a", {y()}), b = f("tr_b", {y()});
  EXPECT_EQ(orient(a, b).orientation, Orientation::BOTH);  // trust_input off
  settings.run.trust_input = true;
  EXPECT_EQ(orient(a, b).orientation, Orientation::LR);
  const Orient::OrientationResult reversed = orient(b, a);
  EXPECT_EQ(reversed.orientation, Orientation::RL);
  EXPECT_EQ(reversed.lr_seconds, kUntested);
}

}  // namespace
