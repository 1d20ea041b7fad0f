// Unification of two terms of one bank: the yes-or-no question against the full unifier.
#include "core/term_ops.hpp"

#include <gtest/gtest.h>

#include "core/parser.hpp"

namespace Termination {
namespace {

// Each case asks whether the two sides of a rule unify. The cases run one after the other on
// one thread, so a case that fails after binding x (f(x,x) against f(a,b)) is followed by one
// that needs x free again.
TEST(Unification, AnswersAsTheUnifierDoes) {
  struct Case {
    const char* rule;
    bool unifies;
  };
  const Case cases[] = {
      {"f(x,a) -> f(b,y)", true},
      {"f(x,x) -> f(a,b)", false},        // x bound to a, then a against b
      {"x -> b", true},                   // nothing left over from the failure before
      {"f(x,x) -> f(y,g(y))", false},     // occurs check through the binding of x to y
      {"x -> g(x)", false},               // occurs check at once
      {"f(x,g(y)) -> f(g(z),x)", true},   // x := g(z), then g(y) against g(z)
      {"f(x,g(x)) -> f(g(y),y)", false},  // x := g(y), then g(g(y)) against y
      {"f(x,y) -> f(y,x)", true},         // variables bound to variables
      {"g(x) -> h(x)", false},            // symbol clash
      {"f(g(x),x) -> f(y,g(a))", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Trs trs = parse_problem(std::string("(VAR x y z)\n(RULES \n") + c.rule + ")");
    const Rule& rule = trs.rules.at(0);
    EXPECT_EQ(unifiable(trs.bank, rule.lhs, rule.rhs), c.unifies);
    auto unifier = unify(trs.bank, rule.lhs, rule.rhs);
    ASSERT_EQ(unifier.has_value(), c.unifies);
    if (unifier) {
      EXPECT_EQ(apply(trs.bank, rule.lhs, *unifier), apply(trs.bank, rule.rhs, *unifier));
    }
  }
}

}  // namespace
}  // namespace Termination
