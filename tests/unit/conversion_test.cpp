// Derivations expanded into conversions with the axioms alone.
#include "terms/conversion.hpp"

#include <gtest/gtest.h>

#include "io/print.hpp"
#include "tests/unit/term_text.hpp"

namespace {

using TermText::equation;
using TermText::term;

// The conversion as text: each step's position, axiom, direction and term.
std::string render(const std::vector<Conversion::AxiomStep>& steps) {
  std::string out;
  for (const Conversion::AxiomStep& s : steps) {
    out += "[";
    for (size_t i : s.position) out += std::to_string(i);
    out += "] " + std::to_string(s.axiom) + (s.left_to_right ? " -> " : " <- ") +
           Print::string_of_term(s.term) + "\n";
  }
  return out;
}

TEST(Conversion, ExpandsDerivedFactsInContextAndBackwards) {
  const std::vector<Terms::Equation> axioms = {equation("f(X0,e) = X0"), equation("g(X0) = X0")};
  const std::vector<Derivation::Fact> facts = {
      // Axioms as facts: the second one turned around and renamed.
      {axioms[0], true, {}},
      {equation("Y1 = g(Y1)"), true, {}},
      // g(f(Y3,e)) = Y3: inside a context, then at the root.
      {equation("g(f(Y3,e)) = Y3"), false, {{0, term("g(Y3)")}, {1, term("Y3")}}},
  };
  // h(a) to h(g(f(a,e))): the derived fact from right to left under h, then the renamed axiom
  // fact from left to right (g(a) <- a, read as the axiom g(X0) = X0 from right to left).
  const auto steps = Conversion::expand(
      axioms, facts, term("h(a,a)"), {{2, term("h(g(f(a,e)),a)")}, {1, term("h(g(f(a,e)),g(a))")}});
  ASSERT_TRUE(steps.has_value());
  EXPECT_EQ(render(*steps),
            "[0] 1 <- h(g(a),a)\n"
            "[00] 0 <- h(g(f(a,e)),a)\n"
            "[1] 1 <- h(g(f(a,e)),g(a))\n");
}

TEST(Conversion, RefusesAStepNoFactMakes) {
  const std::vector<Terms::Equation> axioms = {equation("g(X0) = X0")};
  const std::vector<Derivation::Fact> facts = {{axioms[0], true, {}}};
  EXPECT_FALSE(Conversion::expand(axioms, facts, term("g(a)"), {{0, term("b")}}).has_value());
}

}  // namespace
