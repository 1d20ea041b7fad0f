// The checker front end: the order of a question, its statistics and cache registrations, the
// trace lines, the texts written to the prover (with the variable text collision), the client
// table and the shutdown of both clients.
#include "termination/checker.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/failure.hpp"
#include "fake_provers.hpp"
#include "termination/learning.hpp"

namespace {

using FakeProvers::fake_prover;
using FakeProvers::misbehaving;
using FakeProvers::read_file;
using Terms::app;
using Terms::Rule;
using Terms::var;

// A plain copy of the nine Checker::Statistics fields. The defaulted == lets a whole snapshot
// taken before a question be compared with one taken after.
struct Statistics {
  long calls, yes, no, unknown;
  double time, max_time, min_time, yes_time, yes_max_time;

  static Statistics of(const Checker::Statistics& s) {
    return {s.checker_calls,    s.checker_yes,      s.checker_no,
            s.checker_unknown,  s.checker_time,     s.checker_max_time,
            s.checker_min_time, s.checker_yes_time, s.checker_yes_max_time};
  }
  // The doubles are compared exactly, which suits snapshots that should not have changed at all.
  bool operator==(const Statistics&) const = default;
};

class CheckerFront : public ::testing::Test {
 protected:
  // Selecting AProVE also resets aprove_command to "aprove" (see the client table test), so each
  // test sets its own command after SetUp.
  void SetUp() override { Checker::use_aprove(); }

  bool is_terminating(const std::vector<Rule>& rules, const std::vector<Terms::Variable>& vars) {
    // The checker records its counts in settings.statistics, which statistics() reads.
    return Checker::is_terminating(rules, vars, settings.session);
  }
  Statistics statistics() const { return Statistics::of(settings.statistics); }

  FakeProvers::Settings settings;
  const TestSupport::ScratchDirectory dir{"fake_provers"};
};

// One-rule lists with symbols of their own, so that the global cache of other tests never
// interferes.
std::vector<Rule> one_rule(const std::string& symbol) {
  // The rule symbol(X) -> X, with the variable X at index 0.
  return {{app(symbol, {var("X", 0)}), var("X", 0)}};
}

// The empty list is refused before anything else happens: the statistics are unchanged and no
// AProVE process is started.
TEST_F(CheckerFront, AnEmptyRuleListFailsAndChangesNothing) {
  Checker::aprove_command = fake_prover("");
  const Statistics before = statistics();
  try {
    is_terminating({}, {});
    FAIL() << "no failure";
  } catch (const Korvath::Failure& f) {
    EXPECT_EQ(f.message(), "Testing empty TRS for termination");
  }
  EXPECT_EQ(statistics(), before);
  EXPECT_FALSE(Aprove::aprove_process.has_value());
}

// Each verdict is counted and timed once; YES and NO are registered in the knowledge cache (so
// orientation never asks about the rules again), UNKNOWN is not (a later question may settle it).
TEST_F(CheckerFront, EachVerdictIsCountedTimedAndRegisteredAsItSays) {
  const struct {
    const char* answer;  // the fake's answer
    const char* symbol;  // a symbol of the case's own, so the cache of other cases never interferes
    bool terminating;    // what is_terminating returns
    long yes, no, unknown;
    bool registered_terminating, registered_nonterminating;
  } cases[] = {
      {"YES", "checker_yes", true, 1, 0, 0, true, false},
      {"NO", "checker_no", false, 0, 1, 0, false, true},
      {"TIMEOUT", "checker_timeout", false, 0, 0, 1, false, false},
      {"MAYBE", "checker_maybe", false, 0, 0, 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Reset for each case, so calls is 1 and a single timing makes total, minimum and maximum
    // equal.
    settings.statistics = Checker::Statistics{};
    Checker::aprove_command = fake_prover(std::string("--default ") + c.answer);
    const std::vector<Rule> rules = one_rule(c.symbol);
    EXPECT_EQ(is_terminating(rules, {Terms::Variable{Terms::Name::intern("X"), 0}}), c.terminating);
    const Statistics s = statistics();
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.yes, c.yes);
    EXPECT_EQ(s.no, c.no);
    EXPECT_EQ(s.unknown, c.unknown);
    EXPECT_GT(s.time, 0.0);
    EXPECT_EQ(s.min_time, s.time);
    EXPECT_EQ(s.max_time, s.time);
    // Only a YES adds to yes_time and yes_max_time.
    EXPECT_EQ(s.yes_time, c.yes ? s.time : 0.0);
    EXPECT_EQ(s.yes_max_time, c.yes ? s.time : 0.0);
    EXPECT_EQ(Learning::recall_terminating_trs(rules), c.registered_terminating);
    EXPECT_EQ(Learning::recall_nonterminating_trs(rules), c.registered_nonterminating);
  }
}

// The rules are asked twice. UNKNOWN is not cached, so the second call reaches the prover again.
TEST_F(CheckerFront, StatisticsAddUpOverQuestions) {
  Checker::aprove_command = fake_prover("--default TIMEOUT");
  const std::vector<Rule> rules = one_rule("checker_twice");
  EXPECT_FALSE(is_terminating(rules, {}));
  const double first = settings.statistics.checker_time;
  EXPECT_FALSE(is_terminating(rules, {}));
  const Statistics s = statistics();
  EXPECT_EQ(s.calls, 2);
  EXPECT_EQ(s.unknown, 2);
  EXPECT_GT(s.time, first);
  EXPECT_LE(s.min_time, s.max_time);
  // With exactly two calls, the total equals minimum plus maximum; for example, 0.02 and 0.03 give
  // 0.05.
  EXPECT_DOUBLE_EQ(s.time, s.min_time + s.max_time);
}

// The text with the wait at the end of every "ask: " line replaced by "W", after checking that
// it is a number.
std::string without_waits(const std::string& text) {
  // Lines are split on line feeds, and a line feed is added back only where one followed in the
  // input. "a\n" stays "a\n" and "a" stays "a".
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // For example, "ask: 1 UNKNOWN 0.0123" becomes "ask: 1 UNKNOWN W" once the last word is
    // checked to be numeric.
    if (line.rfind("ask: ", 0) == 0) {
      const size_t space = line.rfind(' ');
      const std::string wait = line.substr(space + 1);
      EXPECT_EQ(wait.find_first_not_of("0123456789.e+-"), std::string::npos) << line;
      line = line.substr(0, space + 1) + "W";
    }
    out += line + (end < text.size() ? "\n" : "");
    start = end + 1;
  }
  return out;
}

TEST_F(CheckerFront, TracesTheQuestionInOrder) {
  const std::string command = fake_prover("--default MAYBE");
  Checker::aprove_command = command;
  // debug_checker in the run settings turns on the trace; the debug level must allow it as well.
  settings.run.debug_checker = true;
  Debug::verbosity = Debug::Level::trace;
  FakeProvers::StderrCapture capture;
  is_terminating(one_rule("f"), {Terms::Variable{Terms::Name::intern("X"), 0}});
  is_terminating(one_rule("f"), {Terms::Variable{Terms::Name::intern("X"), 0}});
  const std::string question = "(VAR X0)\n(RULES \nf(X0) -> X0)\n";
  // The start line appears once. Each question then gives "tell: n", its text and "ask: n verdict
  // wait", with n counting the questions.
  EXPECT_EQ(without_waits(capture.text()), "Starting AProVE (" + command + ") ...\ntell: 1\n" +
                                               question + "ask: 1 UNKNOWN W\ntell: 2\n" + question +
                                               "ask: 2 UNKNOWN W\n");
}

TEST_F(CheckerFront, TracesNothingWithoutDebugChecker) {
  Checker::aprove_command = fake_prover("--default MAYBE");
  Debug::verbosity = Debug::Level::trace;
  FakeProvers::StderrCapture capture;
  is_terminating(one_rule("f"), {});
  EXPECT_EQ(capture.text(), "");
}

// The cases show twelve significant digits, with "." appended to a whole number written without an
// exponent. So 1e8 gives "100000000.", while 1.23456789012345e14 takes exponent form and no
// period.
TEST(CheckerWait, WritesTwelveSignificantDigitsAndAPeriodAfterAWholeNumber) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {1.0, "1."},
      {0.0, "0."},
      {-2.0, "-2."},
      {0.5, "0.5"},
      {1e-05, "1e-05"},
      {0.123456789012345, "0.123456789012"},
      {123.25, "123.25"},
      {123456789012345.0, "1.23456789012e+14"},
      {100000000.0, "100000000."},
  };
  for (const auto& c : cases) EXPECT_EQ(Checker::string_of_wait(c.seconds), c.text);
}

TEST_F(CheckerFront, WritesTheDeclarationAndTheRulesAsRendered) {
  const std::string log = dir.file("log");
  Checker::aprove_command = fake_prover("--log " + log);
  const Terms::Term x = var("X", 0), y = var("Y", 3);
  const std::vector<Rule> rules = {{app("f", {x, Terms::constant("e")}), x},
                                   {app("g", {Terms::constant("a"), y}), y}};
  EXPECT_TRUE(is_terminating(rules, {x.var(), y.var()}));
  // The VAR line lists the given variables as name plus index; the rules come one per line, and
  // the block ends with ".".
  EXPECT_EQ(read_file(log), "(VAR X0 Y3)\n(RULES \nf(X0,e) -> X0\ng(a,Y3) -> Y3)\n.\n");
}

// In rule f, X1 at index 2 and X at index 12 both render as X12. Because of that clash every rule
// is renamed, with variables numbered from X0 in order of appearance: h's Y becomes X0.
TEST_F(CheckerFront, RenamesEveryRuleWhenTwoVariablesOfOneRuleReadAlike) {
  const std::string log = dir.file("log");
  Checker::aprove_command = fake_prover("--log " + log);
  const Terms::Term x1_2 = var("X1", 2), x_12 = var("X", 12), y = var("Y", 0);
  const std::vector<Rule> rules = {{app("f", {x1_2, x_12}), x1_2}, {app("h", {y, y}), y}};
  is_terminating(rules, {x1_2.var(), x_12.var(), y.var()});
  EXPECT_EQ(read_file(log), "(VAR X0 X1)\n(RULES \nf(X0,X1) -> X0\nh(X0,X0) -> X0)\n.\n");
}

// The same X12 text occurs, but in different rules, so nothing clashes and the rendering is kept.
// The VAR line repeats X12, once per given variable.
TEST_F(CheckerFront, KeepsTheRenderingWhenAlikeVariablesBelongToDifferentRules) {
  const std::string log = dir.file("log");
  Checker::aprove_command = fake_prover("--log " + log);
  const Terms::Term x1_2 = var("X1", 2), x_12 = var("X", 12);
  const std::vector<Rule> rules = {{app("f", {x1_2}), x1_2}, {app("g", {x_12}), x_12}};
  is_terminating(rules, {x1_2.var(), x_12.var()});
  EXPECT_EQ(read_file(log), "(VAR X12 X12)\n(RULES \nf(X12) -> X12\ng(X12) -> X12)\n.\n");
}

TEST_F(CheckerFront, AsksTpaWhenItIsSelected) {
  const std::string log = dir.file("log");
  Checker::use_tpa();
  EXPECT_EQ(Checker::aprove_command, "tpa");
  EXPECT_EQ(Checker::checker_name(), "TPA");
  Checker::aprove_command = fake_prover("--tpa --default NO --log " + log);
  EXPECT_FALSE(is_terminating(one_rule("checker_tpa"), {var("X", 0).var()}));
  // A TPA question ends with an empty line where AProVE's ends with ".".
  EXPECT_EQ(read_file(log), "(VAR X0)\n(RULES \nchecker_tpa(X0) -> X0)\n\n");
  EXPECT_EQ(settings.statistics.checker_no, 1);
  // After a successful TPA answer no TPA process remains, unlike the failure case in the shutdown
  // test.
  EXPECT_FALSE(Tpa::tpa_process.has_value());
}

// Selecting a prover client sets its name (as the statistics show it) and drops a command given
// before, so "--cmd X --tpa" asks "tpa".
TEST_F(CheckerFront, SelectingAClientSetsItsNameAndItsDefaultCommand) {
  const struct {
    void (*select)();
    Checker::Kind kind;
    const char* name;
    const char* command;
  } cases[] = {
      {Checker::use_tpa, Checker::Kind::TPA, "TPA", "tpa"},
      {Checker::use_aprove, Checker::Kind::AProVE, "AProVE", "aprove"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Presetting "X" shows that selecting a client overwrites a command given earlier.
    Checker::aprove_command = "X";
    c.select();
    EXPECT_EQ(Checker::current_checker, c.kind);
    EXPECT_EQ(Checker::checker_name(), c.name);
    EXPECT_EQ(Checker::aprove_command, c.command);
  }
}

TEST_F(CheckerFront, AFailureWhileTellingCountsTheQuestionOnlyAndRegistersNothing) {
  const std::string command = misbehaving("--mode exit-before-reading");
  Checker::aprove_command = command;
  // The prover is started and has exited before the question. is_terminating uses the same
  // command, so it gets this dead handle back, and the write fails.
  FakeProvers::wait_until_exited(Checker::get_handle(command, false).pid);
  const std::vector<Rule> rules = one_rule("checker_broken");
  Statistics expected = statistics();
  // Only calls grows: no verdict count or time is recorded when telling fails.
  expected.calls += 1;
  EXPECT_THROW(is_terminating(rules, {}), Korvath::Failure);
  EXPECT_EQ(statistics(), expected);
  EXPECT_FALSE(Learning::recall_nonterminating_trs(rules));
  EXPECT_FALSE(Learning::recall_terminating_trs(rules));
}

TEST_F(CheckerFront, ShutdownStopsTheProversOfBothClients) {
  Checker::aprove_command = fake_prover("");
  is_terminating(one_rule("f"), {});
  const pid_t aprove = Aprove::aprove_process->handle.pid;
  Checker::use_tpa();
  // The garbage answer makes the TPA question fail, and the TPA process is left running for
  // shutdown to end.
  Checker::aprove_command = misbehaving("--tpa --mode garbage");
  EXPECT_THROW(is_terminating(one_rule("f"), {}), Korvath::Failure);
  const pid_t tpa = Tpa::tpa_process->pid;
  Checker::shutdown();
  EXPECT_TRUE(FakeProvers::reaped(aprove));
  EXPECT_TRUE(FakeProvers::reaped(tpa));
  EXPECT_FALSE(Aprove::aprove_process.has_value());
  EXPECT_FALSE(Tpa::tpa_process.has_value());
}

}  // namespace
