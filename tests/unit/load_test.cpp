/*
 * Tests problem loading end to end. Each test writes problem text to a scratch file and loads it
 * through Main::load, with standard error captured at a chosen debug verbosity. It then compares
 * the resulting axioms, equations and conjectures, or the listing or failure text, against exact
 * strings. Main::separate and Main::equation_of_clause are also called directly, so the reversal
 * of each clause class and the refusal of non-unit or negative clauses are pinned down where they
 * happen. The helpers render lists into single strings, so one comparison checks order and
 * polarity together.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/debug.hpp"
#include "base/failure.hpp"
#include "driver/main.hpp"
#include "io/print.hpp"
#include "tests/scratch_directory.hpp"

namespace {

using Terms::constant;

// Writes text to a fresh file in the test process's scratch directory, removed when the process
// ends, and returns its path.
std::string write_file(const std::string& name, const std::string& text) {
  // Static, so the directory is made once on first use and shared by every later call in the
  // process.
  static const TestSupport::ScratchDirectory scratch("load");
  std::string path = scratch.file(name);
  // The temporary stream is flushed and closed at the end of this full expression, so the file is
  // complete before its path is returned. Binary mode writes the text byte for byte, without
  // newline translation.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Runs f at the given verbosity and returns what it wrote to standard error.
template <class F>
std::string stderr_of(Debug::Level level, F f) {
  // Saved so that the level set for the call is undone on both the normal path and the throwing
  // path.
  Debug::Level saved = Debug::verbosity;
  Debug::verbosity = level;
  // Everything f writes to standard error from here on is collected instead of printed.
  testing::internal::CaptureStderr();
  try {
    f();
  } catch (...) {
    // The capture is ended and its text discarded before rethrowing. gtest allows only one stderr
    // capture at a time, so a capture left open would break the next call, and the verbosity must
    // not leak into later tests.
    testing::internal::GetCapturedStderr();
    Debug::verbosity = saved;
    throw;
  }
  Debug::verbosity = saved;
  return testing::internal::GetCapturedStderr();
}

// Prints the equations one per line with no trailing newline, for example "a3 = b\na2 = b\nf(X0) =
// a1".
std::string equations(const std::vector<Terms::Equation>& list) {
  return Print::string_of_relation(Print::string_of_equation, Print::f_empty, Print::f_empty, list);
}

// Marks each conjecture "+" or "-" by its sign and ends it with ";". A positive c = d followed by
// a negative a = b gives "+c = d;-a = b;".
std::string conjectures(const std::vector<Conjectures::Conjecture>& list) {
  std::string out;
  for (const auto& c : list) {
    out += c.positive ? "+" : "-";
    out += Print::string_of_equation(c.equation);
    out += ";";
  }
  return out;
}

// The failure description that loading text ends with, or "" if it loads.
std::string load_failure(const std::string& name, const std::string& text) {
  // Success is the empty string. Only Korvath::Error is caught, so any other exception ends the
  // calling test.
  try {
    Main::load(write_file(name, text));
    return "";
  } catch (const Korvath::Error& e) {
    return e.description();
  }
}

// Seven clauses with the three classes interleaved, so the loaded lists show both the grouping and
// the reversal. The ++ and -- literals load as positive and negative.
const char* const kMixed =
    "input_clause(a1,axiom,[++equal(f(X),a1)]).\n"
    "input_clause(c1,conjecture,[--equal(a,b)]).\n"
    "input_clause(h1,hypothesis,[++equal(h1,b)]).\n"
    "input_clause(a2,axiom,[++equal(a2,b)]).\n"
    "input_clause(c2,conjecture,[++equal(c,d)]).\n"
    "input_clause(h2,hypothesis,[++equal(h2,b)]).\n"
    "input_clause(a3,axiom,[++equal(a3,b)]).\n";

TEST(LoadTest, ClassesAreReversedAndAxiomsComeFirst) {
  Main::Problem p;
  stderr_of(Debug::Level::info, [&] { p = Main::load(write_file("mixed", kMixed)); });
  // Axioms read as a1, a2, a3 come back as a3, a2, a1, and the variable X prints as X0.
  EXPECT_EQ(equations(p.axioms), "a3 = b\na2 = b\nf(X0) = a1");
  // equations holds the axioms followed by the hypotheses, each class reversed.
  EXPECT_EQ(equations(p.equations), "a3 = b\na2 = b\nf(X0) = a1\nh2 = b\nh1 = b");
  // c2, written ++, comes first and is positive. c1, written --, is negative.
  EXPECT_EQ(conjectures(p.conjectures), "+c = d;-a = b;");
}

// A negated conjecture is kept as written (its variables are the clause's own, so an instance of
// its equation refutes it); a conjecture is denied, and its variables are the goal's.
TEST(LoadTest, MarksNegatedConjecturesAsWritten) {
  Main::Problem p;
  stderr_of(Debug::Level::quiet, [&] {
    p = Main::load(write_file("roles.p",
                              "cnf(a, axiom, f(X) = X).\n"
                              "cnf(n, negated_conjecture, f(Y) != a).\n"
                              "cnf(c, conjecture, f(Y) = b).\n"));
  });
  ASSERT_EQ(p.conjectures.size(), 2u);
  // The conjecture c comes first because it is last in the file. It is denied, so f(Y) = b turns
  // negative, while the negated conjecture n keeps its written f(Y) != a.
  EXPECT_EQ(conjectures(p.conjectures), "-f(Y0) = b;-f(Y0) = a;");
  EXPECT_FALSE(p.conjectures[0].as_written);
  EXPECT_TRUE(p.conjectures[1].as_written);
  // In the input_clause syntax no conjecture is marked as written, whatever its sign.
  stderr_of(Debug::Level::quiet, [&] { p = Main::load(write_file("legacy", kMixed)); });
  for (const Conjectures::Conjecture& c : p.conjectures) EXPECT_FALSE(c.as_written);
}

TEST(LoadTest, ListsTheInputAtLevelDebug) {
  // At debug the input is echoed with its variables renamed, followed by each class under a header
  // in loaded order.
  std::string err = stderr_of(Debug::Level::debug, [] { Main::load(write_file("mixed", kMixed)); });
  EXPECT_EQ(err,
            "Input clauses: \n"
            "input_clause(a1,axiom,\n\t[ ++equal(f(X0),a1) ]).\n"
            "input_clause(c1,conjecture,\n\t[ --equal(a,b) ]).\n"
            "input_clause(h1,hypothesis,\n\t[ ++equal(h1,b) ]).\n"
            "input_clause(a2,axiom,\n\t[ ++equal(a2,b) ]).\n"
            "input_clause(c2,conjecture,\n\t[ ++equal(c,d) ]).\n"
            "input_clause(h2,hypothesis,\n\t[ ++equal(h2,b) ]).\n"
            "input_clause(a3,axiom,\n\t[ ++equal(a3,b) ]).\n"
            "Axioms: \na3 = b\na2 = b\nf(X0) = a1\n"
            "Hypotheses: \nh2 = b\nh1 = b\n"
            "Conjectures: \nc = d\na = b\n");
  // At trace the listing is identical.
  EXPECT_EQ(stderr_of(Debug::Level::trace, [] { Main::load(write_file("mixed", kMixed)); }), err);
}

TEST(LoadTest, ListsNothingBelowDebug) {
  // Neither quiet nor info writes anything while this file loads.
  for (Debug::Level level : {Debug::Level::quiet, Debug::Level::info})
    EXPECT_EQ(stderr_of(level, [] { Main::load(write_file("mixed", kMixed)); }), "");
}

TEST(LoadTest, LeavesOutEmptyClasses) {
  const std::string only_conjecture = "input_clause(c,conjecture,[--equal(a,b)]).";
  Main::Problem p;
  std::string err =
      stderr_of(Debug::Level::debug, [&] { p = Main::load(write_file("conj", only_conjecture)); });
  // Only nonempty classes get a header, so no Axioms or Hypotheses line appears.
  EXPECT_EQ(err,
            "Input clauses: \ninput_clause(c,conjecture,\n\t[ --equal(a,b) ]).\n"
            "Conjectures: \na = b\n");
  EXPECT_TRUE(p.equations.empty());
  EXPECT_TRUE(p.axioms.empty());
  ASSERT_EQ(p.conjectures.size(), 1u);
  EXPECT_FALSE(p.conjectures[0].positive);
  EXPECT_EQ(p.conjectures[0].equation, (Terms::Equation{constant("a"), constant("b")}));

  err = stderr_of(Debug::Level::debug, [&] {
    p = Main::load(write_file("hyp", "input_clause(h,hypothesis,[++equal(a,b)])."));
  });
  EXPECT_EQ(
      err,
      "Input clauses: \ninput_clause(h,hypothesis,\n\t[ ++equal(a,b) ]).\nHypotheses: \na = b\n");
  // A lone hypothesis still reaches equations, which holds hypotheses as well as axioms, while
  // axioms stays empty.
  EXPECT_EQ(equations(p.equations), "a = b");
  EXPECT_TRUE(p.axioms.empty());
}

TEST(LoadTest, OnlySinglePositiveAxiomsAndHypotheses) {
  struct Case {
    const char* text;
    const char* failure;
  };
  // The description every refused case expects: the message wrapped as Failure("...").
  const char* const kRefused = "Failure(\"Positive unit clauses only\")";
  const Case cases[] = {
      {"input_clause(a,axiom,[--equal(a,b)]).", kRefused},
      {"input_clause(h,hypothesis,[--equal(a,b)]).", kRefused},
      {"input_clause(a,axiom,[++equal(a,b),++equal(c,d)]).", kRefused},
      {"input_clause(c,conjecture,[++equal(a,b),--equal(c,d)]).", kRefused},
      {"input_clause(c,conjecture,[--equal(a,b),--equal(c,d)]).", kRefused},
      {"input_clause(c,conjecture,[--equal(a,b)]).", ""},
      {"input_clause(c,conjecture,[++equal(a,b)]).", ""},
  };
  for (const Case& c : cases) {
    std::string failure;
    std::string err =
        stderr_of(Debug::Level::debug, [&] { failure = load_failure("units", c.text); });
    EXPECT_EQ(failure, c.failure) << c.text;
    // A refused file prints nothing even at debug, so its clauses are checked before the input is
    // listed. Accepted cases are not checked here because they do print a listing.
    if (*c.failure != '\0') {
      EXPECT_EQ(err, "") << "listed before failing: " << c.text;
    }
  }
}

TEST(LoadTest, SeparateKeepsEachClassInReverseOrder) {
  using S = Tptp::ClauseStatus;
  auto clause = [](const char* name, S status) {
    // Every clause holds the same positive literal a = b, so only the names tell the lists apart.
    return Tptp::Clause{name, status, {{true, constant("a"), constant("b")}}, false, false};
  };
  auto [axioms, hypotheses, conjs] = Main::separate(
      {clause("a1", S::Axiom), clause("c1", S::Conjecture), clause("a2", S::Axiom),
       clause("h1", S::Hypothesis), clause("c2", S::Conjecture), clause("a3", S::Axiom)});
  auto names = [](const std::vector<Tptp::Clause>& list) {
    std::string out;
    for (const auto& c : list) out += c.name + " ";
    return out;
  };
  // Each class keeps the reverse of its input order: a1, a2, a3 come back as a3, a2, a1, and c1,
  // c2 as c2, c1.
  EXPECT_EQ(names(axioms), "a3 a2 a1 ");
  EXPECT_EQ(names(hypotheses), "h1 ");
  EXPECT_EQ(names(conjs), "c2 c1 ");
}

TEST(LoadTest, EquationOfClause) {
  Tptp::Formula pos{true, constant("a"), constant("b")};
  Tptp::Formula neg{false, constant("c"), constant("d")};
  Tptp::Clause one_pos{"p", Tptp::ClauseStatus::Axiom, {pos}};
  Tptp::Clause one_neg{"n", Tptp::ClauseStatus::Conjecture, {neg}};
  Tptp::Clause two{"t", Tptp::ClauseStatus::Conjecture, {pos, neg}};
  Tptp::Clause none{"z", Tptp::ClauseStatus::Axiom, {}};
  // A single positive literal is accepted, and a clause with two literals or with none is refused,
  // whether or not negatives are allowed.
  for (bool negative_allowed : {false, true}) {
    auto [positive, eq] = Main::equation_of_clause(negative_allowed, one_pos);
    EXPECT_TRUE(positive);
    EXPECT_EQ(eq, (Terms::Equation{constant("a"), constant("b")}));
    EXPECT_THROW(Main::equation_of_clause(negative_allowed, two), Korvath::Failure);
    EXPECT_THROW(Main::equation_of_clause(negative_allowed, none), Korvath::Failure);
  }
  // A single negative literal is accepted only when negative_allowed is set. It comes back with
  // positive false and its sides unchanged.
  auto [positive, eq] = Main::equation_of_clause(true, one_neg);
  EXPECT_FALSE(positive);
  EXPECT_EQ(eq, (Terms::Equation{constant("c"), constant("d")}));
  try {
    Main::equation_of_clause(false, one_neg);
    ADD_FAILURE() << "a negative clause was accepted";
  } catch (const Korvath::Failure& f) {
    EXPECT_EQ(f.message(), "Positive unit clauses only");
  }
}

TEST(LoadTest, FilesThatCannotBeRead) {
  // A fixed name under gtest's temporary directory, expected not to exist.
  std::string missing = testing::TempDir() + "korvath_load_no_such_file.tptp";
  try {
    Main::load(missing);
    ADD_FAILURE() << "a missing file loaded";
  } catch (const Korvath::SystemError& e) {
    // The text is the path followed by the system's reason, wrapped as Sys_error("...").
    EXPECT_EQ(e.description(), "Sys_error(\"" + missing + ": No such file or directory\")");
  }
  try {
    // Loading a directory fails with the same kind of error and its own reason.
    Main::load(testing::TempDir());
    ADD_FAILURE() << "a directory loaded";
  } catch (const Korvath::SystemError& e) {
    EXPECT_EQ(e.description(), "Sys_error(\"" + testing::TempDir() + ": Is a directory\")");
  }
}

TEST(LoadTest, SyntaxErrorsNameTheFile) {
  std::string path = write_file("syntax", "input_clause(c,axiom,[++equal(a,b)]).\n% done");
  std::string err;
  try {
    // Run through stderr_of so that its rethrowing path is exercised: the error must pass through
    // with the capture ended and the verbosity restored.
    stderr_of(Debug::Level::debug, [&] { Main::load(path); });
    ADD_FAILURE() << "a syntax error loaded";
  } catch (const Korvath::SystemError& e) {
    err = e.description();
  }
  EXPECT_EQ(err, "Syntax error in " + path + " at line 2, column 1: unexpected byte '%' (0x25)");
}

TEST(LoadTest, LargeFiles) {
  std::string text;
  // Every clause is followed by a comment on the same line, and those comments load. The 20000
  // clauses check that file size is no obstacle.
  for (int i = 0; i < 20000; ++i)
    text += "input_clause(a" + std::to_string(i) + ",axiom,[++equal(f(X,g(Y,c" +
            std::to_string(i % 100) + ")),h(Y))]).  % a comment that goes on for a while\n";
  Main::Problem p;
  stderr_of(Debug::Level::info, [&] { p = Main::load(write_file("large", text)); });
  ASSERT_EQ(p.axioms.size(), 20000u);
  // The front axiom is the last clause read, i = 19999, whose constant is c(19999 % 100) = c99. X
  // and Y print as X0 and Y0.
  EXPECT_EQ(Print::string_of_equation(p.axioms.front()), "f(X0,g(Y0,c99)) = h(Y0)");
}

}  // namespace
