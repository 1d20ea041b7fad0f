/*
 * These tests cover the term layer. Hash-consing gives structurally equal terms one shared node,
 * and size, depth, groundness and largest variable suffix are read back from each term. Nodes are
 * freed once no Term holds them, which Terms::live_nodes counts. Further tests fix the structural
 * order on terms, rules and rule sets, and the helpers on sizes and variables. The node-count
 * tests use "_unique" names so that no term built by another test here shares their nodes.
 */
#include "terms/terms.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Terms::app;
using Terms::constant;
using Terms::Rule;
using Terms::Term;
using Terms::var;

Term x() {
  return var("x", 0);
}
Term a() {
  return constant("a");
}
Term b() {
  return constant("b");
}

TEST(TermsTest, HashConsingMakesEqualTermsIdentical) {
  Term t1 = app("f", {x(), app("g", {a()})});
  Term t2 = app("f", {var("x", 0), app("g", {constant("a")})});
  // Built separately from equal parts, both terms must resolve to the very same node. The next
  // checks show that arity, variable suffix, and variable versus constant of one name each keep
  // terms apart.
  EXPECT_EQ(t1.node(), t2.node());
  EXPECT_NE(app("f", {a()}), app("f", {a(), a()}));
  EXPECT_NE(var("x", 0), var("x", 1));
  EXPECT_NE(var("x", 0), constant("x"));
}

TEST(TermsTest, CachedMeasures) {
  Term t = app("f", {x(), app("g", {var("y", 3)})});
  // size counts every symbol and variable occurrence, so f, x, g, y gives 4. depth counts levels,
  // so f over g over y gives 3. max_suffix is the largest suffix, 3 from y3, and 0 for a ground
  // term.
  EXPECT_EQ(t.size(), 4);
  EXPECT_EQ(t.depth(), 3);
  EXPECT_FALSE(t.ground());
  EXPECT_EQ(t.max_suffix(), 3);
  EXPECT_TRUE(app("f", {a()}).ground());
  EXPECT_EQ(a().max_suffix(), 0);
}

// The tower adds 200000 s_unique nodes and one constant, so at least 200000 more nodes are live;
// once deep leaves scope the count must fall back to the starting value.
TEST(TermsTest, NodesAreReclaimed) {
  size_t before = Terms::live_nodes();
  {
    Term deep = constant("zz_unique");
    for (int i = 0; i < 200000; ++i) deep = app("s_unique", {deep});
    EXPECT_GT(Terms::live_nodes(), before + 200000 - 1);
  }
  EXPECT_EQ(Terms::live_nodes(), before);
}

// Freeing nodes in the middle of crowded runs of the node table must leave every other node
// findable: a lost node would be made twice and equal terms would no longer be identical.
Term numbered(size_t i) {
  return var("n_unique", static_cast<long>(i));
}

TEST(TermsTest, NodesSurviveTheFreeingOfTheirNeighbours) {
  const size_t before = Terms::live_nodes();
  const Term base = constant("c_unique");
  std::vector<Term> kept;
  for (size_t i = 0; i < 50000; ++i) kept.push_back(app("h_unique", {base, numbered(i)}));
  // Replacing every odd entry with base frees 25000 h nodes with their variables, leaving c_unique
  // plus one h node and one variable per kept entry: 1 + 2*25000.
  for (size_t i = 1; i < kept.size(); i += 2) kept[i] = base;
  const size_t live = Terms::live_nodes();
  EXPECT_EQ(live, before + 1 + 2 * 25000);
  // Rebuilding an even term must find the surviving node rather than make a second one, and the
  // unchanged count confirms that nothing was added.
  for (size_t i = 0; i < kept.size(); i += 2)
    ASSERT_EQ(app("h_unique", {base, numbered(i)}).node(), kept[i].node());
  EXPECT_EQ(Terms::live_nodes(), live);
  // The odd terms are now made anew, adding back 2*25000 nodes.
  for (size_t i = 1; i < kept.size(); i += 2) kept[i] = app("h_unique", {base, numbered(i)});
  EXPECT_EQ(Terms::live_nodes(), before + 1 + 2 * 50000);
}

// A labelled pair that compare must put strictly in this order.
struct OrderCase {
  const char* what;
  Term smaller;
  Term larger;
};

// Variables come before constants, and suffixes compare as numbers (9 before 10). Arguments decide
// before arity, so f(a,b) comes before f(b), and a proper prefix of an argument list comes first.
// Names compare character by character with a proper prefix first, upper case before lower case.
TEST(TermsTest, StructuralOrder) {
  const OrderCase cases[] = {
      {"variable before constant", var("Z", 0), constant("a")},
      {"suffix 9 before 10", var("x", 9), var("x", 10)},
      {"prefix argument list first", app("f", {a()}), app("f", {a(), b()})},
      {"f(a,b) before f(b)", app("f", {a(), b()}), app("f", {b()})},
      {"Z before a", constant("Z"), constant("a")},
      {"ab before b", constant("ab"), constant("b")},
      {"a before ab", constant("a"), constant("ab")},
  };
  // Each pair is checked both ways and against itself, which must give 0.
  for (const auto& c : cases) {
    EXPECT_LT(Terms::compare(c.smaller, c.larger), 0) << c.what;
    EXPECT_GT(Terms::compare(c.larger, c.smaller), 0) << c.what;
    EXPECT_EQ(Terms::compare(c.smaller, c.smaller), 0) << c.what;
  }
}

// Rules compare by their sides, so r1 comes before r2 since a comes before b. trs_of_rules drops
// the duplicate r1, and the empty rule set orders before any other, so it comes first in a TrsSet.
TEST(TermsTest, RulesAndRuleSets) {
  Rule r1{app("f", {x()}), a()};
  Rule r2{app("f", {x()}), b()};
  EXPECT_LT(Terms::compare(r1, r2), 0);
  Terms::Trs once = Terms::trs_of_rules({r1, r1});
  EXPECT_EQ(once.size(), 1u);
  Terms::Trs empty;
  EXPECT_LT(Terms::compare(empty, once), 0);
  Terms::TrsSet sets{once, empty};
  EXPECT_TRUE(sets.begin()->empty());
}

// maxs gives 0 for no values and for all-negative ones, and sizes of nothing is 0. subset_vars
// holds when every variable of the first term occurs in the second, so a ground term always
// passes. find_vars_all lists x only once, giving three variables with z last.
TEST(TermsTest, SizesAndVariables) {
  EXPECT_EQ(Terms::maxs({}), 0);
  EXPECT_EQ(Terms::maxs({-3, -1}), 0);
  EXPECT_EQ(Terms::sizes({}), 0);
  EXPECT_FALSE(Terms::subset_vars(x(), app("f", {var("y", 0)})));
  EXPECT_TRUE(Terms::subset_vars(a(), app("f", {var("y", 0)})));
  auto vars = Terms::find_vars_all({app("f", {x(), var("y", 0), x()}), var("z", 0)});
  ASSERT_EQ(vars.size(), 3u);
  EXPECT_EQ(vars[0], (Terms::Variable{Terms::Name::intern("x"), 0}));
  EXPECT_TRUE(Terms::occurs(vars[2], var("z", 0)));
}

}  // namespace
