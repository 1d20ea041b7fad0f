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

// A conversion with lemmas as text: each step's position, equation, direction and term.
std::string render(const std::vector<Conversion::Step>& steps) {
  std::string out;
  for (const Conversion::Step& s : steps) {
    out += "[";
    for (size_t i : s.position) out += std::to_string(i);
    out += "] " + Print::string_of_identity(s.equation) + (s.left_to_right ? " -> " : " <- ") +
           Print::string_of_term(s.term) + "\n";
  }
  return out;
}

Terms::Term same(const Terms::Term& t) {
  return t;
}

TEST(Lemmas, StatesEachDerivedFactOnceBeforeItsUse) {
  const std::vector<Terms::Equation> axioms = {equation("f(X0,e) = X0"), equation("g(X0) = X0")};
  const std::vector<Derivation::Fact> facts = {
      {axioms[0], true, {}},
      {equation("Y1 = g(Y1)"), true, {}},
      {equation("g(f(Y3,e)) = Y3"), false, {{0, term("g(Y3)")}, {1, term("Y3")}}},
      // A fact using the one before it twice, at the root both times.
      {equation("g(f(g(f(Y4,e)),e)) = Y4"), false, {{2, term("g(f(Y4,e))")}, {2, term("Y4")}}},
  };
  Conversion::Lemmas lemmas(axioms, facts, {});
  const auto first = lemmas.chain(term("h(a,a)"), {{2, term("h(g(f(a,e)),a)")}}, same);
  const auto second = lemmas.chain(
      term("h(a,a)"), {{3, term("h(g(f(g(f(a,e)),e)),a)")}, {1, term("h(g(f(g(f(a,e)),e)),g(a))")}},
      same);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  // The renamed axiom fact is the axiom read backwards; the derived facts are lemmas, stated once.
  EXPECT_EQ(render(*first), "[0] g(f(Y3,e)) = Y3 <- h(g(f(a,e)),a)\n");
  EXPECT_EQ(render(*second),
            "[0] g(f(g(f(Y4,e)),e)) = Y4 <- h(g(f(g(f(a,e)),e)),a)\n"
            "[1] g(X0) = X0 <- h(g(f(g(f(a,e)),e)),g(a))\n");
  ASSERT_EQ(lemmas.lemmas().size(), 2u);
  EXPECT_EQ(render(lemmas.lemmas()[0].steps), "[0] f(X0,e) = X0 -> g(Y3)\n[] g(X0) = X0 -> Y3\n");
  EXPECT_EQ(render(lemmas.lemmas()[1].steps),
            "[] g(f(Y3,e)) = Y3 -> g(f(Y4,e))\n[] g(f(Y3,e)) = Y3 -> Y4\n");
}

TEST(Lemmas, StatesFreshConstantsAsVariablesOfTheLemma) {
  const std::vector<Terms::Equation> axioms = {equation("g(X0) = X0")};
  const std::vector<Derivation::Fact> facts = {
      {axioms[0], true, {}},
      {equation("h(g(skx),X1) = h(skx,X1)"), false, {{0, term("h(skx,X1)")}}},
  };
  Conversion::Lemmas lemmas(axioms, facts, {Terms::Name::intern("skx")});
  // The chain of a conjecture in its own variable X0 (skx turned back): an instance of the lemma.
  const auto steps = lemmas.chain(
      term("k(h(g(skx),b))"), {{1, term("k(h(skx,b))")}},
      [](const Terms::Term& t) { return t == term("k(h(skx,b))") ? term("k(h(X0,b))") : t; });
  ASSERT_TRUE(steps.has_value());
  EXPECT_EQ(render(*steps), "[0] h(g(skx2),X1) = h(skx2,X1) -> k(h(X0,b))\n");
  ASSERT_EQ(lemmas.lemmas().size(), 1u);
  EXPECT_EQ(render(lemmas.lemmas()[0].steps), "[0] g(X0) = X0 -> h(skx2,X1)\n");
}

TEST(Lemmas, RefusesAFactThatIsNoAxiom) {
  const std::vector<Terms::Equation> axioms = {equation("g(X0) = X0")};
  const std::vector<Derivation::Fact> facts = {{equation("q(X0,X0) = yes"), true, {}}};
  Conversion::Lemmas lemmas(axioms, facts, {});
  EXPECT_FALSE(lemmas.chain(term("q(a,a)"), {{0, term("yes")}}, same).has_value());
}

}  // namespace
