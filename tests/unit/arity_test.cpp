#include "io/arity.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/failure.hpp"
#include "io/parser.hpp"

namespace {

// The failure that checking the clauses of text ends with, or "" when every symbol has one arity.
std::string arity_failure(const std::string& text) {
  Lexer::Buffer buffer(text, "p.tptp");
  try {
    Arity::check(Parser::start(buffer));
    return "";
  } catch (const Korvath::Error& e) {
    return e.description();
  }
}

TEST(ArityTest, OneAritySymbolsPassAndTheFirstMismatchIsNamed) {
  struct Case {
    const char* text;
    const char* failure;
  };
  const Case cases[] = {
      {"input_clause(a,axiom,[++equal(f(X,g(Y)),g(f(X,Y)))]).", ""},
      {"input_clause(a,axiom,[++equal(f(X),f(X,X))]).",
       "Input error: symbol f is used with 1 argument in clause a and with 2 arguments in clause "
       "a"},
      {"input_clause(a,axiom,[++equal(f(e),e)]).\n"
       "input_clause(c,conjecture,[--equal(g(e(b)),b)]).",
       "Input error: symbol e is used with 0 arguments in clause a and with 1 argument in "
       "clause c"},
      // A variable is no symbol: X and f(X) agree with any use of X elsewhere.
      {"input_clause(a,axiom,[++equal(f(X),X)]).\ninput_clause(b,axiom,[++equal(g(X,X),X)]).", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(arity_failure(c.text), c.failure) << c.text;
}

}  // namespace
