// The discrimination tree: retrieval against a scan of every pattern with the matcher, on a table
// of all small terms over a signature with a unary, a binary symbol, two constants and two
// variables (so non-linear patterns, variables in patterns and in queries all occur), as patterns
// come and go.
#include "terms/index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "terms/substitution.hpp"
#include "tests/unit/term_text.hpp"

namespace {

using Terms::Term;
using TermText::term;

// Every term of depth at most depth over f/2, g/1, a, b, X0, Y0.
std::vector<Term> all_terms(int depth) {
  std::vector<Term> out = {term("a"), term("b"), term("X0"), term("Y0")};
  if (depth == 1) return out;
  const std::vector<Term> below = all_terms(depth - 1);
  for (const Term& s : below) out.push_back(Terms::app("g", {s}));
  for (const Term& s : below)
    for (const Term& t : below) out.push_back(Terms::app("f", {s, t}));
  std::sort(out.begin(), out.end(), [](const Term& x, const Term& y) { return compare(x, y) < 0; });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The pattern with every variable occurrence made a distinct variable.
Term linearized(const Term& t, long& next) {
  if (t.is_var()) return Terms::var("Z", next++);
  std::vector<Term> args;
  for (const Term& a : t.args()) args.push_back(linearized(a, next));
  return Terms::app(t.name(), std::move(args));
}

bool matches(const Term& pattern, const Term& t) {
  return Terms::match_with(pattern, t).has_value();
}

using Values = std::multiset<Index::DiscriminationTree::Value>;

// What the index gives must be exactly the patterns that match up to repeated variables; with
// the final match, exactly the patterns that match.
void expect_generalizations(const Index::DiscriminationTree& tree,
                            const std::vector<Term>& patterns, const std::vector<bool>& present,
                            const Term& query) {
  SCOPED_TRACE("query " + TermText::show(query));
  std::vector<Index::DiscriminationTree::Value> got;
  tree.generalizations(query, got);
  Values expected, expected_linear, matched;
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (!present[i]) continue;
    long next = 0;
    if (matches(linearized(patterns[i], next), query)) expected_linear.insert(i);
    if (matches(patterns[i], query)) expected.insert(i);
  }
  for (auto v : got)
    if (matches(patterns[v], query)) matched.insert(v);
  EXPECT_EQ(Values(got.begin(), got.end()), expected_linear);
  EXPECT_EQ(matched, expected);
}

void expect_instances(const Index::DiscriminationTree& tree, const std::vector<Term>& patterns,
                      const std::vector<bool>& present, const Term& query) {
  SCOPED_TRACE("query " + TermText::show(query));
  std::vector<Index::DiscriminationTree::Value> got;
  tree.instances(query, got);
  Values expected, matched;
  for (size_t i = 0; i < patterns.size(); ++i)
    if (present[i] && matches(query, patterns[i])) expected.insert(i);
  for (auto v : got)
    if (matches(query, patterns[v])) matched.insert(v);
  EXPECT_EQ(matched, expected);
  long next = 0;
  const Term linear = linearized(query, next);
  for (auto v : got) EXPECT_TRUE(matches(linear, patterns[v])) << TermText::show(patterns[v]);
}

TEST(DiscriminationTree, RetrievesAsAScanDoesWhilePatternsComeAndGo) {
  const std::vector<Term> patterns = all_terms(3);
  const std::vector<Term> queries = all_terms(3);
  ASSERT_GT(patterns.size(), 400u);
  Index::DiscriminationTree tree;
  std::vector<bool> present(patterns.size(), true);
  for (size_t i = 0; i < patterns.size(); ++i) tree.insert(patterns[i], static_cast<uint32_t>(i));
  EXPECT_EQ(tree.size(), patterns.size());
  for (const Term& q : queries) expect_generalizations(tree, patterns, present, q);
  for (const Term& q : queries) expect_instances(tree, patterns, present, q);

  // Every third pattern leaves; removing it again, or a value never stored, finds nothing.
  for (size_t i = 0; i < patterns.size(); i += 3) {
    EXPECT_TRUE(tree.remove(patterns[i], static_cast<uint32_t>(i)));
    present[i] = false;
  }
  EXPECT_FALSE(tree.remove(patterns[0], 0));
  EXPECT_FALSE(tree.remove(patterns[1], 0));
  EXPECT_FALSE(tree.remove(term("h(a)"), 1));
  for (const Term& q : queries) expect_generalizations(tree, patterns, present, q);
  for (const Term& q : queries) expect_instances(tree, patterns, present, q);

  // They come back, and all leave.
  for (size_t i = 0; i < patterns.size(); i += 3) {
    tree.insert(patterns[i], static_cast<uint32_t>(i));
    present[i] = true;
  }
  for (const Term& q : queries) expect_generalizations(tree, patterns, present, q);
  for (size_t i = 0; i < patterns.size(); ++i)
    EXPECT_TRUE(tree.remove(patterns[i], static_cast<uint32_t>(i)));
  EXPECT_TRUE(tree.empty());
  std::vector<Index::DiscriminationTree::Value> none;
  tree.generalizations(term("f(a,b)"), none);
  tree.instances(term("X0"), none);
  EXPECT_TRUE(none.empty());
}

TEST(DiscriminationTree, KeepsEachCopyOfAValue) {
  Index::DiscriminationTree tree;
  tree.insert(term("f(X0,X0)"), 7);
  tree.insert(term("f(X0,Y0)"), 7);  // the same path, a second copy
  tree.insert(term("f(a,X0)"), 8);
  std::vector<Index::DiscriminationTree::Value> got;
  tree.generalizations(term("f(a,b)"), got);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<Index::DiscriminationTree::Value>{7, 7, 8}));
  EXPECT_TRUE(tree.remove(term("f(X0,X0)"), 7));
  got.clear();
  tree.generalizations(term("f(a,b)"), got);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<Index::DiscriminationTree::Value>{7, 8}));
  // A query variable is read only by a pattern variable.
  got.clear();
  tree.generalizations(term("f(X0,b)"), got);
  EXPECT_EQ(got, (std::vector<Index::DiscriminationTree::Value>{7}));
}

}  // namespace
