/*
 * TrsOutput::render prints rules as a (VAR ...) line and a (RULES ...) block, renaming variables
 * within each rule to x, y, z, u, v, w, then x1, and skipping names that symbols use.
 */
#include "io/trs_output.hpp"

#include <gtest/gtest.h>

#include "tests/unit/term_text.hpp"

namespace {

// Names restart per rule: Y2, the only variable of i(Y2) -> Y2, becomes x, and the VAR line lists
// each name once.
TEST(TrsOutputTest, VariablesGetTidyNamesPerRuleAndNeverASymbolsName) {
  struct Case {
    std::vector<Terms::Rule> rules;
    const char* text;
  };
  const Case cases[] = {
      {{}, "(VAR)\n(RULES\n)\n"},
      {TermText::rules({"f(X0,e) -> X0", "f(f(X0,Y0),Z3) -> f(X0,f(Y0,Z3))", "i(Y2) -> Y2"}),
       "(VAR x y z)\n(RULES\n  f(x,e) -> x\n  f(f(x,y),z) -> f(x,f(y,z))\n  i(x) -> x\n)\n"},
      // x and z are symbols here, so the variables are called y, u, ...
      {TermText::rules({"g(x,X0,Y0) -> z(Y0)"}), "(VAR y u)\n(RULES\n  g(x,y,u) -> z(u)\n)\n"},
      {TermText::rules({"h(A0,B0,C0,D0,E0,F0,G0) -> A0"}),
       "(VAR x y z u v w x1)\n(RULES\n  h(x,y,z,u,v,w,x1) -> x\n)\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrsOutput::render(c.rules), c.text);
}

}  // namespace
