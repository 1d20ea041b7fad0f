// The ordering searches (LPO, KBO, linear interpretations) and their direct checkers.
#include <gtest/gtest.h>

#include "core/parser.hpp"
#include "sat/kbo_search.hpp"
#include "sat/lpo_search.hpp"
#include "sat/poly_search.hpp"

namespace Termination {
namespace {

// Group axioms without rules for the inverse: left identity, left inverse and associativity; the
// table expects all three orderings to orient them.
constexpr const char* kGroup =
    "(VAR x y z)\n(RULES \nf(e,x) -> x\nf(i(x),x) -> e\nf(f(x,y),z) -> f(x,f(y,z)))";
// kGroup plus three rules that push i inwards; the table expects LPO and KBO to orient it but no
// linear interpretation of the shape tried.
constexpr const char* kGroupInverse =
    "(VAR x y z)\n(RULES \nf(e,x) -> x\nf(i(x),x) -> e\nf(f(x,y),z) -> f(x,f(y,z))\n"
    "i(e) -> e\ni(i(x)) -> x\ni(f(x,y)) -> f(i(y),i(x)))";
constexpr const char* kAckermann =
    "(VAR x y)\n(RULES \nack(0,y) -> s(y)\nack(s(x),0) -> ack(x,s(0))\n"
    "ack(s(x),s(y)) -> ack(x,ack(s(x),y)))";
constexpr const char* kPlusTimes =
    "(VAR x y)\n(RULES \nplus(0,y) -> y\nplus(s(x),y) -> s(plus(x,y))\ntimes(0,y) -> 0\n"
    "times(s(x),y) -> plus(y,times(x,y)))";
constexpr const char* kDistribute =
    "(VAR x y z)\n(RULES \ntimes(x,plus(y,z)) -> plus(times(x,y),times(x,z)))";
// The variable x occurs twice on the right but once on the left, which KBO's variable condition
// forbids; the table still expects LPO and a linear interpretation to orient it.
constexpr const char* kDuplicate = "(VAR x)\n(RULES \nf(x) -> g(x,x))";
constexpr const char* kShrink = "(VAR x)\n(RULES \nf(g(x)) -> g(f(x)))";
constexpr const char* kNested = "(VAR x)\n(RULES \nf(f(x)) -> f(g(f(x))))";
// Swapping the arguments can be repeated forever, so no ordering can orient this rule.
constexpr const char* kSwap = "(VAR x y)\n(RULES \nf(x,y) -> f(y,x))";
constexpr const char* kStrings = "(VAR x)\n(RULES \na(b(x)) -> b(b(a(x))))";
// The constants rewrite to each other in a cycle, so every search must fail.
constexpr const char* kConstantsLoop = "(VAR )\n(RULES \na -> b\nb -> a)";

// One row of the table: a system in the parser's text format and, for each of the three searches,
// whether it is expected to find an ordering.
struct OrderCase {
  const char* text;
  bool lpo, kbo, poly;  // whether each ordering orients all rules
};

// For each system the result of every search must match the table, and any proof a search returns
// must also pass the matching direct checker, so each search is tested together with the checker
// that judges its output.
TEST(Orderings, FindExactlyTheExpectedOrientations) {
  const OrderCase cases[] = {
      {kGroup, true, true, true},
      {kGroupInverse, true, true, false},
      {kAckermann, true, false, false},
      {kPlusTimes, true, false, false},
      {kDistribute, true, false, false},
      {kDuplicate, true, false, true},
      {kShrink, true, true, true},
      {kNested, false, false, false},
      {kSwap, false, false, false},
      {kStrings, true, false, true},
      {kConstantsLoop, false, false, false},
  };
  // One deadline is built once and passed to every search of every case.
  Deadline deadline(10000);
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.text);
    Trs trs = parse_problem(c.text);
    auto lpo = find_lpo(trs, deadline);
    EXPECT_EQ(lpo.has_value(), c.lpo);
    if (lpo) {
      EXPECT_TRUE(lpo_orients(trs, *lpo));
    }
    auto kbo = find_kbo(trs, deadline);
    EXPECT_EQ(kbo.has_value(), c.kbo);
    if (kbo) {
      EXPECT_TRUE(kbo_orients(trs, *kbo));
    }
    // The rules go in as the first member; the other two members are left empty.
    PolyConstraints constraints{trs.rules, {}, {}};
    auto poly = find_linear_interpretation(trs, constraints, PolyShape{2, 3, true}, deadline);
    EXPECT_EQ(poly.has_value(), c.poly);
    if (poly) {
      // The interpretation the search found is wrapped in a proof object and judged again by the
      // independent checker.
      EXPECT_TRUE(poly_orients(trs, PolyProof{*poly}));
    }
  }
}

// Levels act as a precedence, a higher level meaning a greater symbol. With f at 2 above h at 1,
// f(g(x),y) must only dominate each argument of h(x,y): x lies inside g(x) and y is an argument of
// the left side.
TEST(Orderings, LpoComparesByHand) {
  Trs trs = parse_problem("(VAR x y)\n(RULES \nf(g(x),y) -> h(x,y))");
  SymbolId f = trs.signature.find("f"), g = trs.signature.find("g"), h = trs.signature.find("h");
  Levels levels(trs.signature.size(), 0);
  const Rule& rule = trs.rules[0];
  // The comma operator sets all three levels in one statement.
  levels[f] = 2, levels[h] = 1, levels[g] = 0;
  EXPECT_TRUE(lpo_greater(trs.bank, levels, rule.lhs, rule.rhs));
  levels[h] = 3;  // h above f: only a subterm of f(g(x),y) could dominate h(x,y), none does
  EXPECT_FALSE(lpo_greater(trs.bank, levels, rule.lhs, rule.rhs));
  levels[h] = 2;  // f and h equivalent: lexicographic, g(x) > x
  EXPECT_TRUE(lpo_greater(trs.bank, levels, rule.lhs, rule.rhs));
}

// Proofs found by the searches are corrupted one field at a time, and each checker must refuse the
// corrupted copy.
TEST(Orderings, CheckersRejectWrongProofObjects) {
  Trs group = parse_problem(kGroupInverse);
  Deadline deadline(10000);
  auto kbo = find_kbo(group, deadline);
  ASSERT_TRUE(kbo);
  KboProof inadmissible = *kbo;
  SymbolId i = group.signature.find("i");
  SymbolId f = group.signature.find("f");
  inadmissible.weights[i] = 0;
  inadmissible.levels[i] = inadmissible.levels[f] - 1;  // weight-0 unary symbol not maximal
  EXPECT_FALSE(kbo_orients(group, inadmissible));
  KboProof short_proof = *kbo;
  // Dropping the last weight leaves a weight vector shorter than the signature; the checker must
  // refuse it as a whole.
  short_proof.weights.pop_back();
  EXPECT_FALSE(kbo_orients(group, short_proof));

  auto lpo = find_lpo(group, deadline);
  ASSERT_TRUE(lpo);
  LpoProof reversed = *lpo;
  // Negating every level reverses the whole precedence, and the reversed precedence must not
  // orient the rules.
  for (int& level : reversed.levels) level = -level;
  EXPECT_FALSE(lpo_orients(group, reversed));

  Trs plain = parse_problem(kGroup);
  PolyConstraints constraints{plain.rules, {}, {}};
  auto poly = find_linear_interpretation(plain, constraints, PolyShape{1, 2, true}, deadline);
  ASSERT_TRUE(poly);
  PolyProof flat{*poly};
  // With every constant set to zero, the checker must refuse the interpretation.
  for (auto& c : flat.interpretation.constants) c = 0;
  EXPECT_FALSE(poly_orients(plain, flat));
  PolyProof not_monotone{*poly};
  // A zero coefficient makes f ignore its first argument, so the interpretation is no longer
  // strictly monotone in it.
  not_monotone.interpretation.coefficients[plain.signature.find("f")][0] = 0;
  EXPECT_FALSE(poly_orients(plain, not_monotone));
}

}  // namespace
}  // namespace Termination
