// Ordered completion: subsumption of pairs by equations (in a context, either direction), the
// ground check that relies on it, and the defined symbols put on top of the precedence.
#include "completion/ordered_redundancy.hpp"

#include <gtest/gtest.h>

#include "completion/ordered_precedence.hpp"
#include "term_text.hpp"

namespace {

using TermText::equation;
using TermText::term;

std::vector<std::string> texts(const std::vector<Terms::Name>& names) {
  std::vector<std::string> out;
  for (const Terms::Name& n : names) out.push_back(n.str());
  return out;
}

struct SubsumptionCase {
  const char* equation;
  const char* s;
  const char* t;
  bool subsumed;
};

TEST(Subsumption, FindsInstancesInContextsBothWays) {
  const SubsumptionCase cases[] = {
      {"f(X0,Y0) = f(Y0,X0)", "f(a,b)", "f(b,a)", true},              // at the root
      {"f(X0,Y0) = f(Y0,X0)", "f(b,a)", "f(a,b)", true},              // the other way
      {"f(X0,Y0) = f(Y0,X0)", "g(f(a,X1),c)", "g(f(X1,a),c)", true},  // in a context
      {"f(X0,Y0) = f(Y0,X0)", "g(f(a,b),c)", "g(f(b,a),d)", false},   // two differences
      {"f(X0,Y0) = f(Y0,X0)", "f(a,f(b,c))", "f(a,f(c,b))", true},    // deeper
      {"f(X0,f(Y0,Z0)) = f(Y0,f(X0,Z0))", "f(a,f(b,c))", "f(b,f(a,c))", true},
      {"f(X0,f(Y0,Z0)) = f(Y0,f(X0,Z0))", "f(a,f(b,c))", "f(c,f(a,b))", false},
      {"f(X0,X0) = g(X0)", "f(a,b)", "g(a)", false},  // one substitution
      {"h(X0) = h(Y0)", "k(h(a))", "k(h(b))", true},  // one-sided variables
      {"X0 = f(X0,X0)", "a", "f(a,a)", false},        // a variable side
      {"f(X0,Y0) = f(Y0,X0)", "a", "a", false},       // nothing to subsume
  };
  for (const SubsumptionCase& c : cases) {
    SCOPED_TRACE(std::string(c.equation) + ": " + c.s + " = " + c.t);
    EXPECT_EQ(Ordered::subsumed_by(equation(c.equation), term(c.s), term(c.t)), c.subsumed);
    const std::vector<Ordered::Entry> system{{equation("g(X0) = h(X0,X0)"), 0},
                                             {equation(c.equation), 1}};
    EXPECT_EQ(Ordered::subsumed(system, term(c.s), term(c.t)), c.subsumed);
  }
}

// The ground check accepts a pair that is an instance of an equation in a context even where its
// case split over the orderings of the variables does not apply (more than four variables).
TEST(Subsumption, GroundCheckAcceptsSubsumedPairs) {
  Ordered::System system;
  system.order = Ordering::make_order(Ordering::Kind::Lpo,
                                      {Terms::Name::intern("g"), Terms::Name::intern("f")});
  system.equations.push_back({equation("f(X0,Y0) = f(Y0,X0)"), 0});
  const Ordered::Rewriter rewriter(system);
  EXPECT_TRUE(Ordered::ground_joinable(system, rewriter, term("g(f(X1,X2),X3,X4,X5)"),
                                       term("g(f(X2,X1),X3,X4,X5)")));
  EXPECT_FALSE(Ordered::ground_joinable(system, rewriter, term("g(f(X1,X2),X3,X4,X5)"),
                                        term("g(f(X2,X1),X4,X3,X5)")));
}

struct DefinitionCase {
  const char* name;
  std::vector<const char*> equations;
  std::vector<std::string> defined;  // greatest first
};

TEST(Precedence, PutsDefinedSymbolsAboveTheirDefinitions) {
  const DefinitionCase cases[] = {
      {"one definition", {"c(X0,Y0,Z0) = m(Z0,i(m(X0,Y0)))", "m(X0,e) = X0"}, {"c"}},
      {"written right to left", {"m(Y0,i(X0)) = c(X0,Y0,Z0)"}, {"c"}},
      {"one on another", {"d(X0,Y0,Z0,W0) = c(X0,Y0,W0)", "c(X0,Y0,Z0) = m(Y0,X0)"}, {"d", "c"}},
      {"used before defined",
       {"c(X0,Y0,Z0) = m(Y0,X0)", "d(X0,Y0,Z0,W0) = c(X0,Y0,W0)"},
       {"d", "c"}},
      {"repeated variable", {"c(X0,X0,Y0) = m(X0,Y0)"}, {}},
      {"a body symbol as wide", {"c(X0,Y0) = m(Y0,X0)"}, {}},
      {"a variable only on the right: the other way", {"c(X0) = m(X0,Y0,Z0)"}, {"m"}},
      {"recursive", {"c(X0,Y0,Z0) = m(c(X0,Y0,Z0),X0)"}, {}},
      {"first definition counts", {"c(X0,Y0,Z0) = m(X0,Z0)", "c(X0,Y0,Z0) = m(X0,i(X0))"}, {"c"}},
      {"a constant is no definition", {"z = m(a,b)"}, {}},
  };
  for (const DefinitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Terms::Equation> equations;
    for (const char* e : c.equations) equations.push_back(equation(e));
    EXPECT_EQ(texts(Ordered::defined_symbols(equations)), c.defined);
  }
}

TEST(Precedence, KeepsCertifiedSymbolsAndAddsDefinedOnes) {
  const std::vector<Terms::Name> defined{Terms::Name::intern("c"), Terms::Name::intern("m")};
  const Ordering::Order certified = Ordering::make_order(
      Ordering::Kind::Lpo, {Terms::Name::intern("m"), Terms::Name::intern("i")});
  const Ordering::Order order = Ordered::with_defined_on_top(certified, defined);
  EXPECT_EQ(Ordering::describe(order), "lpo c > m > i");
  // The definition c(X0,Y0,Z0) = m(Z0,i(m(X0,Y0))) now unfolds.
  EXPECT_TRUE(Ordering::greater(order, term("c(X0,Y0,Z0)"), term("m(Z0,i(m(X0,Y0)))")));
  const Ordering::Order kbo = Ordering::make_order(
      Ordering::Kind::Kbo, {Terms::Name::intern("m"), Terms::Name::intern("i")}, {1, 1});
  EXPECT_EQ(Ordering::describe(Ordered::with_defined_on_top(kbo, defined)),
            Ordering::describe(kbo));
}

}  // namespace
