// Reading of question texts: accepted shapes and rejected ones.
#include "core/parser.hpp"

#include <gtest/gtest.h>

#include "core/term_ops.hpp"

namespace Termination {
namespace {

// Joins the rules in rule order as "lhs -> rhs;" so a whole system compares as one string; a
// system with no rules renders as the empty string.
std::string render(const Trs& trs) {
  std::string out;
  for (const Rule& rule : trs.rules)
    out += to_string(trs, rule.lhs) + " -> " + to_string(trs, rule.rhs) + ";";
  return out;
}

struct ValidCase {
  const char* text;
  const char* rules;  // rendered, each followed by ';'
  // Number of declared variable names, which counts names that no rule uses.
  int variables;
};

// The cases cover digits and underscores in names, an empty or missing VAR block, an empty rule
// list, extra whitespace and blank lines, and COMMENT blocks with nested parentheses placed
// before, between and after the other blocks.
TEST(Parser, ReadsValidQuestions) {
  const ValidCase cases[] = {
      {"(VAR X0 Y0)\n(RULES \nf(X0,e) -> X0\ng(a) -> b)\n", "f(X0,e) -> X0;g(a) -> b;", 2},
      {"(VAR )\n(RULES \ng(a) -> b)", "g(a) -> b;", 0},
      {"(RULES \ng(a) -> b)", "g(a) -> b;", 0},
      {"(VAR x y z)\n(RULES \nf(x) -> x)", "f(x) -> x;", 3},
      {"(VAR X12 left_inverse)\n(RULES \nf1(X12,left_inverse) -> X12)",
       "f1(X12,left_inverse) -> X12;", 2},
      {"\n\n  (VAR x)  \n\n(RULES\n\n  f( x , g(x) )  ->   x  \n\n)\n\n", "f(x,g(x)) -> x;", 1},
      {"(VAR x)\n(RULES \nf(f(x)) -> f(g(f(x))))", "f(f(x)) -> f(g(f(x)));", 1},
      {"(VAR x)\n(RULES \n)", "", 1},
      {"(VAR x)\n(RULES \nf(x) -> x\ng(x) -> f(x))", "f(x) -> x;g(x) -> f(x);", 1},
      {"(COMMENT a (nested) remark)(VAR x)(COMMENT)(RULES f(x) -> x)(COMMENT end)", "f(x) -> x;",
       1},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.text);
    Trs trs = parse_problem(c.text);
    EXPECT_EQ(render(trs), c.rules);
    // The count follows the declaration: "(VAR x y z)" gives 3 although only x occurs in the
    // rules.
    EXPECT_EQ(static_cast<int>(trs.variable_names.size()), c.variables);
  }
}

// Only declared names become variables: y is absent from VAR, so it is read as a constant symbol
// of arity 0.
TEST(Parser, VariablesAreExactlyTheDeclaredIdentifiers) {
  Trs trs = parse_problem("(VAR x)\n(RULES \nf(x,y) -> y)");
  EXPECT_TRUE(trs.bank.is_variable(trs.bank.args(trs.rules[0].lhs)[0]));
  EXPECT_FALSE(trs.bank.is_variable(trs.rules[0].rhs));
  EXPECT_EQ(trs.signature.arity(trs.signature.find("y")), 0);
}

TEST(Parser, InnermostStrategyIsMarked) {
  // STRATEGY is accepted both before and after RULES, whereas a VAR block after RULES is refused,
  // as one of the rejection cases shows.
  EXPECT_TRUE(parse_problem("(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> x)").innermost);
  EXPECT_TRUE(parse_problem("(VAR x)(RULES f(x) -> x)(STRATEGY INNERMOST)").innermost);
  EXPECT_FALSE(parse_problem("(VAR x)(RULES f(x) -> x)").innermost);
}

// Both occurrences of g(x) yield the same TermId, so equal terms are stored once in the bank.
TEST(Parser, EqualTermsShareOneNode) {
  Trs trs = parse_problem("(VAR x)\n(RULES \nf(g(x)) -> h(g(x)))");
  EXPECT_EQ(trs.bank.args(trs.rules[0].lhs)[0], trs.bank.args(trs.rules[0].rhs)[0]);
}

// Reading and printing walk with explicit stacks: a term far deeper than the call stack would
// allow for a recursive walk comes back unchanged.
TEST(Parser, ReadsAndPrintsTermsOfAnyDepth) {
  constexpr int kDepth = 200000;
  std::string tower;
  for (int i = 0; i < kDepth; ++i) tower += "f(";
  // The tower is kDepth copies of "f(" followed by g(x,a) and then kDepth closing parentheses.
  tower += "g(x,a)" + std::string(kDepth, ')');
  Trs trs = parse_problem("(VAR x)\n(RULES \n" + tower + " -> x)");
  TermId inner = trs.rules[0].lhs;
  // Descending through the first argument kDepth times reaches g(x,a).
  for (int i = 0; i < kDepth; ++i) inner = trs.bank.args(inner)[0];
  EXPECT_EQ(to_string(trs, inner), "g(x,a)");
  // Each f adds exactly one to the depth.
  EXPECT_EQ(trs.bank.depth(trs.rules[0].lhs), trs.bank.depth(inner) + kDepth);
  EXPECT_EQ(to_string(trs, trs.rules[0].lhs), tower);
}

struct InvalidCase {
  const char* text;
  const char* message;  // a part of the error message
};

// Each text must throw ParseError, and the message must contain the listed fragment; a normal
// return counts as a failure.
TEST(Parser, RejectsMalformedQuestions) {
  const InvalidCase cases[] = {
      {"", "(RULES"},
      {"(VAR x)\n", "(RULES"},
      {"(VAR x)\n(RULES \nf(x) -> x\n", "missing \")\""},
      {"(VAR x)\n(RULES \nf(x) x)", "\"->\""},
      {"(VAR x)\n(RULES \nf(x -> x)", "\")\""},
      {"(VAR x)\n(RULES \nf(x) -> x(a))", "variable x applied"},
      {"(VAR x)\n(RULES \nf(x) -> f(x,x))", "symbol f used with 1 and 2"},
      {"(VAR x)\n(RULES \nf(x) -> x) trailing", "after the rule list"},
      {"(VAR x)\n(RULES \nf() -> x)", "empty argument list"},
      {"(VAR x\n(RULES \nf(x) -> x)", "identifier"},
      {"(VAR x)\n(RULES \nf(x) -> )", "identifier"},
      {"(VAR x)(STRATEGY OUTERMOST)(RULES f(x) -> x)", "strategy OUTERMOST is not supported"},
      {"(COMMENT (open)(RULES f(a) -> a)", "unterminated comment"},
      {"(RULES f(a) -> a)(VAR x)", "after the rule list"},
  };
  for (const InvalidCase& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_problem(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const ParseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace Termination
