/*
 * Unit tests for the Huet completion search, where each case builds its input from text, calls one
 * Huet function and compares printed results or stderr with fixed strings. Texts become rules or
 * equations through rule, and rules and flagged collect them in the given order. heap_of loads a
 * RuleHeap keyed by rule size, and node wraps equations, that heap, marked rules and constraints
 * into a Huet::Problem. The HuetTest fixture gives each test its own SearchRun. Several tests
 * raise Debug::verbosity to capture log lines, so TearDown puts it back to info.
 */
#include "completion/huet.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/debug.hpp"
#include "io/print.hpp"
#include "search_run.hpp"
#include "term_text.hpp"

namespace {

using Huet::Equations;
using Huet::Rules;
using Terms::Rule;
using Terms::Term;

using TermText::term;

// "l -> r" for a rule, "l = r" for an equation.
Rule rule(std::string_view text) {
  // Only the arrow with a space on each side counts, so "a = b" and "a->b" both go to
  // TermText::equation; either way the result is held as a Rule.
  return text.find(" -> ") != std::string_view::npos ? TermText::rule(text)
                                                     : TermText::equation(text);
}

Rules rules(std::initializer_list<const char*> texts) {
  Rules out;
  for (const char* text : texts) out.push_back(rule(text));
  return out;
}

// Each entry is printed with Print::string_of_rule, so an equation passed through Rules(...)
// prints as "l -> r".
std::vector<std::string> texts(const Rules& list) {
  std::vector<std::string> out;
  for (const Rule& r : list) out.push_back(Print::string_of_rule(r));
  return out;
}

// Equations rendered with their flag: "+ l = r" (fresh) or "- l = r" (stale).
std::vector<std::string> texts(const Equations& list) {
  // Each entry pairs the equation with its stale flag; true prints "-" and false prints "+".
  std::vector<std::string> out;
  for (const auto& [e, stale] : list)
    out.push_back((stale ? "- " : "+ ") + Print::string_of_identity(e));
  return out;
}

// The bool in each pair is the stale flag, so {"a = b", true} gives a stale entry.
Equations flagged(std::initializer_list<std::pair<const char*, bool>> entries) {
  Equations out;
  for (const auto& [text, stale] : entries) out.emplace_back(rule(text), stale);
  return out;
}

std::shared_ptr<Huet::RuleHeap> heap_of(const Rules& added) {
  auto h = std::make_shared<Huet::RuleHeap>(Huet::RuleHeap::create(32));
  // The key is the total term size of both sides: "g(X0) -> h(a)" weighs 2 + 2 = 4 and "a -> b"
  // weighs 2, and smaller keys come out of the heap first.
  for (const Rule& r : added) h->add(Huet::RuleEntry{r, r.lhs.size() + r.rhs.size()});
  return h;
}

// Unmarked rules go into a fresh heap; marked rules and constraints default to empty.
Huet::Problem node(Equations equations, const Rules& unmarked, Rules marked = {},
                   Rules constraints = {}) {
  return Huet::Problem{std::move(equations), heap_of(unmarked), std::move(marked),
                       std::move(constraints)};
}

// A search of its own for each test; restores the verbosity a test changes.
class HuetTest : public ::testing::Test {
 protected:
  void TearDown() override { Debug::verbosity = Debug::Level::info; }

  TestSupport::SearchRun run;
  // Declared after run, so the reference binds to the member of a SearchRun that is already built.
  Huet::Search& search = run.search;
};

TEST_F(HuetTest, StringOfId) {
  // Digits are joined with no separator inside the brackets, and an empty id gives "[]".
  EXPECT_EQ(Huet::string_of_id({}), "[]");
  EXPECT_EQ(Huet::string_of_id({0}), "[0]");
  EXPECT_EQ(Huet::string_of_id({0, 1}), "[01]");
  EXPECT_EQ(Huet::string_of_id({0, 1, 1}), "[011]");
}

// string_of_float follows printf %g with six significant digits: 1073741823 becomes 1.07374e+09
// and DBL_MAX becomes 1.79769e+308. NaN prints as "nan" whatever its sign bit.
TEST_F(HuetTest, FloatsRenderLikePercentG) {
  const double zero = 0.0;
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {0.5, "0.5"},
      {1073741823.0, "1.07374e+09"},
      {23.0, "23"},
      {1.6, "1.6"},
      {DBL_MAX, "1.79769e+308"},
      {HUGE_VAL, "inf"},
      {zero / zero, "nan"},
      {-(zero / zero), "nan"},
      {std::nan(""), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(Huet::string_of_float(c.value), c.text) << c.text;
}

TEST_F(HuetTest, FlagConversionsReverse) {
  Equations list = flagged({{"a = b", true}, {"c = d", false}, {"e = f", true}});
  // refresh_flags reverses the list and clears every stale flag: [a, c, e] comes back as [e, c,
  // a], all "+".
  EXPECT_EQ(texts(Huet::refresh_flags(list)),
            (std::vector<std::string>{"+ e = f", "+ c = d", "+ a = b"}));
  // strip_flags reverses as well and drops the flags. add_fresh_flags then keeps that order, so a
  // round trip through both restores the original order with every entry fresh.
  std::vector<Terms::Equation> plain = Huet::strip_flags(list);
  EXPECT_EQ(texts(Rules(plain)), (std::vector<std::string>{"e -> f", "c -> d", "a -> b"}));
  EXPECT_EQ(texts(Huet::add_fresh_flags(plain)),
            (std::vector<std::string>{"+ a = b", "+ c = d", "+ e = f"}));
}

TEST_F(HuetTest, RulesOfProbListsTheHeapInReverseArrayOrderThenMarked) {
  // Added with sizes 3, 4, 3, 3: the array becomes [f(a), t(X0), k(a), g(X0)] (the last entry
  // climbs past g(X0), whose size 4 is larger, and stops below the equal f(a)).
  Huet::Problem p = node({}, rules({"f(a) -> c", "g(X0) -> h(a)", "k(a) -> d", "t(X0) -> a"}),
                         rules({"m -> n", "p -> q"}));
  EXPECT_EQ(texts(Huet::rules_of_prob(p)),
            (std::vector<std::string>{"g(X0) -> h(a)", "k(a) -> d", "t(X0) -> a", "f(a) -> c",
                                      "m -> n", "p -> q"}));
  // problem_size sums both sides of the equations, unmarked rules and marked rules, stale or not:
  // f(a) = b gives 3, g(X0) -> X0 gives 3 and a -> b gives 2, so 8.
  EXPECT_EQ(Huet::problem_size(
                node(flagged({{"f(a) = b", true}}), rules({"g(X0) -> X0"}), rules({"a -> b"}))),
            3 + 3 + 2);
}

// The cases show the measure as the longest chain of one symbol nested directly in itself.
// f(f(f(X0))) gives 3, the f pair inside g gives 2, a lone constant gives 1 and a variable gives
// 0.
TEST_F(HuetTest, MaxExpMeasure) {
  const struct {
    const char* term;
    long measure;
  } cases[] = {
      {"X0", 0},          {"a", 1},           {"f(X0)", 1},      {"f(f(f(X0)))", 3},
      {"g(f(f(X0)))", 2}, {"f(X0,f(Y0))", 2}, {"f(g(f(a)))", 1}, {"f(a,f(b,f(c,X0)))", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(Huet::max_exp_term(term(c.term)), c.measure) << c.term;
  EXPECT_EQ(Huet::max_exp_eqs({}), 0);
  EXPECT_EQ(Huet::max_exp_eqs(rules({"X0 -> Y0"})), 0);
  // max_exp_eqs takes the largest measure over both sides of every rule: g(g(g(X0))) wins with 3,
  // and an empty list gives 0.
  EXPECT_EQ(Huet::max_exp_eqs(rules({"a -> f(f(X0))", "g(g(g(X0))) -> b"})), 3);
}

TEST_F(HuetTest, CostOfStaleNode) {
  Huet::Problem p = node(flagged({{"f(X0) = g(X0)", false}, {"a = b", true}}),
                         rules({"f(f(X0)) -> g(X0)"}), {}, rules({"c -> d"}));
  // With a stale equation in the list, the cost is the fixed 1073741823. The fresh equation, the
  // rule and the constraint do not change it.
  EXPECT_EQ(Huet::problem_cost(search, p, Huet::BranchInfo{}), 1073741823.0);
}

TEST_F(HuetTest, CostCountsNontrivialPairsEquationsAndConstraints) {
  // No rules: the equations and the constraints alone.
  EXPECT_EQ(Huet::problem_cost(
                search,
                node(flagged({{"f(X0) = g(X0)", false}}), {}, rules({"a -> b"}), rules({"c -> d"})),
                Huet::BranchInfo{}),
            4.0 + 2.0);
  // f(f(X0)) -> g(X0) overlaps itself at the root (trivial) and below it, giving
  // g(f(X0)) = f(g(X0)) (size 6); each of the three overlap computations finds it once.
  Huet::Problem p = node({}, rules({"f(f(X0)) -> g(X0)"}), {}, rules({"f(f(X0)) -> g(X0)"}));
  EXPECT_EQ(Huet::find_all_nontrivial_critical_pairs(p, false).size(), 3u);
  // Three pairs of size 6 give 18, plus the constraint f(f(X0)) -> g(X0) of size 3 + 2 = 5.
  EXPECT_EQ(Huet::problem_cost(search, p, Huet::BranchInfo{}), 3 * 6.0 + 5.0);
  // A constraint that joins the pair makes it trivial.
  Huet::Problem joined =
      node({}, rules({"f(f(X0)) -> g(X0)"}), {}, rules({"g(f(X0)) -> f(g(X0))"}));
  // What remains is the constraint's own size, 3 + 3; the joined pair adds nothing.
  EXPECT_EQ(Huet::problem_cost(search, joined, Huet::BranchInfo{}), 6.0);
}

TEST_F(HuetTest, DivergenceFactor) {
  // The marked rule nests f three deep; without penalty the cost is the equation's size, 2
  // (marked rules count only through critical pairs, and there are no unmarked ones).
  Huet::Problem p = node(flagged({{"a = b", false}}), {}, rules({"f(f(f(X0))) -> a"}));
  // The penalty applies only with this setting on; without it every case would cost 2.
  run.settings.detect_divergence = true;
  const struct {
    long threshold;
    double cost;
  } cases[] = {{4, 2.0}, {3, 2.0 * 1.2}, {1, 2.0 * 1.6}, {0, 2.0 * 1.8}};
  for (const auto& c : cases) {
    search.max_exp_threshold = c.threshold;
    // The marked rule measures 3. A threshold of 4 leaves the cost alone, and each step down adds
    // 0.2 to the factor from 1.2 at 3 onward: 1.6 at 1 and 1.8 at 0.
    EXPECT_DOUBLE_EQ(Huet::problem_cost(search, p, Huet::BranchInfo{}), c.cost) << c.threshold;
  }
  search.max_exp_threshold = 1;
  // The factor is logged only at trace level; the line carries the branch id from BranchInfo,
  // printed by string_of_id as [01].
  Debug::verbosity = Debug::Level::trace;
  testing::internal::CaptureStderr();
  Huet::problem_cost(search, p, Huet::BranchInfo{{0, 1}, 1, 0.0, 0.0});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[01]: multiplying cost by 1.6\n");
}

TEST_F(HuetTest, QueueOrder) {
  auto entry = [](double cost) { return Huet::OpenProblem{cost, {}, node({}, {})}; };
  const double zero = 0.0;
  // The lower cost ranks ahead (1 when the first is cheaper, -1 when dearer), and a NaN cost
  // compares equal to anything.
  EXPECT_EQ(Huet::compare(entry(1), entry(2)), 1);
  EXPECT_EQ(Huet::compare(entry(2), entry(1)), -1);
  EXPECT_EQ(Huet::compare(entry(2), entry(2)), 0);
  EXPECT_EQ(Huet::compare(entry(zero / zero), entry(1)), 0);
}

TEST_F(HuetTest, CheckpointAndBacktrackLines) {
  Debug::verbosity = Debug::Level::debug;
  Huet::BranchInfo info{{1}, 3, 0.5, 0.25};
  testing::internal::CaptureStderr();
  // Each checkpoint logs a line and pushes the node onto search.open_problems. The first node
  // costs 2 for the equation plus 2 for the constraint; its size of 2 leaves the constraint out.
  Huet::checkpoint(search, info, node(flagged({{"a = b", false}}), {}, {}, rules({"c -> d"})));
  Huet::checkpoint(search, info, node(flagged({{"a = b", true}}), {}));
  std::string lines = testing::internal::GetCapturedStderr();
  // The split count comes from the run's statistics, so the expected text reads it back rather
  // than fixing a number.
  std::string num = std::to_string(run.statistics.num_splits);
  // min is 0 on the first call, when the queue is empty, and 4 (the first node's cost) on the
  // second. time and max echo 0.5 and 0.25 from info.
  EXPECT_EQ(lines, "[1]: Checkpoint (size=2, time=0.5, max=0.25, num=" + num +
                       ", cost=4, pending=1, min=0)\n"
                       "[1]: Checkpoint (size=2, time=0.5, max=0.25, num=" +
                       num + ", cost=1.07374e+09, pending=1, min=4)\n");
  EXPECT_EQ(search.open_problems.count(), 2);
  // The stale node's cost sits below the cost of 4 at the top of the queue.
  EXPECT_EQ(search.open_problems.peek().cost, 4.0);
  testing::internal::CaptureStderr();
  EXPECT_THROW(Huet::backtrack(search, {0, 0}), Huet::FAIL);
  // Only the prefix of the backtrack line is checked, through rfind from position 0.
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[00]: Backtrack (orientations=", 0), 0u);
}

TEST_F(HuetTest, AddConstraint) {
  const struct {
    const char* what;
    Rules constraints;
    const char* added;
    std::vector<std::string> result;
  } cases[] = {
      {"canonical form, right side numbered first", {}, "f(Y0,Z0) -> Z0", {"f(X1,X0) -> X0"}},
      {"kept constraints reversed, new one last",
       rules({"g(X0) -> X0", "h(X0) -> X0"}),
       "k(a) -> a",
       {"h(X0) -> X0", "g(X0) -> X0", "k(a) -> a"}},
      {"a more general rule drops its instances",
       rules({"f(a) -> a", "g(X0) -> X0", "f(b) -> b"}),
       "f(Y3) -> Y3",
       {"g(X0) -> X0", "f(X0) -> X0"}},
      {"an instance of a constraint changes nothing",
       rules({"g(X0) -> X0", "f(X0) -> X0"}),
       "f(a) -> a",
       {"g(X0) -> X0", "f(X0) -> X0"}},
      {"equal up to renaming changes nothing",
       rules({"g(X0) -> X0", "f(X1,X0) -> X0"}),
       "f(U0,V0) -> V0",
       {"g(X0) -> X0", "f(X1,X0) -> X0"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts(Huet::add_constraint(rule(c.added), c.constraints)), c.result) << c.what;
  }
}

TEST_F(HuetTest, CloneHeapIsIndependent) {
  auto h = heap_of(rules({"a -> b", "f(a) -> b"}));
  // The clone shares no storage with h: adding to one and removing from the other leaves counts of
  // 3 and 1.
  auto copy = Huet::clone_heap(*h);
  h->add(Huet::RuleEntry{rule("c -> d"), 2});
  copy->remove();
  EXPECT_EQ(h->count(), 3);
  EXPECT_EQ(copy->count(), 1);
  // The copy drops its smallest entry, a -> b of size 2, which leaves f(a) -> b of size 3 on top.
  EXPECT_EQ(Print::string_of_rule(copy->peek().rule), "f(a) -> b");
  EXPECT_EQ(Huet::clone_heap(*heap_of({}))->count(), 0);
}

TEST_F(HuetTest, SimplifyResultOrders) {
  // Unmarked, added in this order with sizes 3, 4, 3, 3; removed f(a), t(X0), k(a), g(X0).
  // The new rule a -> b collapses f(a) and k(a) and composes t(X0) and g(X0).
  auto unmarked = heap_of(rules({"f(a) -> c", "g(X0) -> h(a)", "k(a) -> d", "t(X0) -> a"}));
  Rules marked = rules({"p(a) -> e", "m(X0) -> n(a)", "s(a,a) -> e", "r(X0) -> a"});
  Equations pending = flagged({{"u = v", true}, {"w = z", false}});
  auto [equations, new_marked] =
      Huet::simplify(term("a"), term("b"), pending, *unmarked, marked, false);
  // Rules whose left side a -> b rewrites become equations, all fresh. Collapsed marked rules come
  // first and reversed, then collapsed unmarked rules in reverse removal order, then the pending
  // equations reversed, so the stale u = v turns fresh.
  EXPECT_EQ(texts(equations), (std::vector<std::string>{"+ s(b,b) = e", "+ p(b) = e", "+ k(b) = d",
                                                        "+ f(b) = c", "+ w = z", "+ u = v"}));
  // Marked rules whose right side changes stay marked and come back reversed.
  EXPECT_EQ(texts(new_marked), (std::vector<std::string>{"r(X0) -> b", "m(X0) -> n(b)"}));
  // Re-added from the last removed: g(X0) -> h(b) (size 4), then t(X0) -> b (size 3) climbs.
  EXPECT_EQ(Print::string_of_rule(unmarked->peek().rule), "t(X0) -> b");
  Huet::Problem after{equations, unmarked, new_marked, {}};
  EXPECT_EQ(
      texts(Huet::rules_of_prob(after)),
      (std::vector<std::string>{"g(X0) -> h(b)", "t(X0) -> b", "r(X0) -> b", "m(X0) -> n(b)"}));
  // fold sums the keys of the entries left on the heap: g(X0) -> h(b) weighs 4 and t(X0) -> b
  // weighs 3.
  EXPECT_EQ(unmarked->fold([](const Huet::RuleEntry& e, long acc) { return acc + e.size; }, 0L), 7);
}

TEST_F(HuetTest, SimplifyComposesWithTheOldRules) {
  // The right side of g(X0) -> c(X0) is normalized with a -> b followed by the old rules, so
  // c(X0) -> d(X0) (old, unmarked) applies.
  auto unmarked = heap_of(rules({"c(X0) -> d(X0)"}));
  auto [equations, marked] =
      Huet::simplify(term("a"), term("b"), {}, *unmarked, rules({"g(X0) -> c(a)"}), false);
  // Nothing collapses, so the result holds no equations; only the marked rule's right side
  // changes.
  EXPECT_TRUE(equations.empty());
  EXPECT_EQ(texts(marked), (std::vector<std::string>{"g(X0) -> d(b)"}));
  auto [none, nothing] =
      Huet::simplify(term("a"), term("b"), flagged({{"x = y", true}}), *heap_of({}), {}, false);
  // Even with no rules to rewrite, the pending stale equation comes back marked fresh.
  EXPECT_EQ(texts(none), (std::vector<std::string>{"+ x = y"}));
  EXPECT_TRUE(nothing.empty());
}

TEST_F(HuetTest, ChooseRuleTakesTheSmallest) {
  auto unmarked = heap_of(rules({"f(a) -> b", "a -> b", "c -> d"}));
  // choose_rule removes the smallest entry. a -> b and c -> d both weigh 2; a -> b comes out
  // first, and f(a) -> b (3) stays.
  EXPECT_EQ(Print::string_of_rule(Huet::choose_rule(*unmarked)), "a -> b");
  EXPECT_EQ(Print::string_of_rule(Huet::choose_rule(*unmarked)), "c -> d");
  EXPECT_EQ(unmarked->count(), 1);
}

TEST_F(HuetTest, ChooseSmallestTies) {
  // Sizes 4, 3, 3, 2, 2: the first of the equal smallest wins; the passed-over entries come
  // back last passed first.
  auto [best, others] = Huet::choose_smallest(flagged({{"f(a) = f(b)", false},
                                                       {"f(a) = b", false},
                                                       {"g(a) = c", false},
                                                       {"b = c", false},
                                                       {"d = e", false}}));
  EXPECT_EQ(Print::string_of_identity(best.first), "b = c");
  EXPECT_EQ(texts(others),
            (std::vector<std::string>{"+ d = e", "+ f(a) = b", "+ g(a) = c", "+ f(a) = f(b)"}));
  // An empty list raises Huet::FAIL instead of returning a pair.
  EXPECT_THROW(Huet::choose_smallest({}), Huet::FAIL);
}

TEST_F(HuetTest, ChooseSmallestFreshPutsStaleEntriesLast) {
  auto [best, others] = Huet::choose_smallest_fresh(flagged({{"s = t", true},
                                                             {"f(a) = b", false},
                                                             {"u = v", true},
                                                             {"c = d", false},
                                                             {"g(c) = d", false}}));
  // Only fresh entries are candidates. The stale s = t and u = v weigh 2 like c = d but are passed
  // over.
  EXPECT_EQ(Print::string_of_identity(best.first), "c = d");
  EXPECT_FALSE(best.second);
  // The fresh remainder comes first, then the stale entries in their given order with their flags
  // kept.
  EXPECT_EQ(texts(others),
            (std::vector<std::string>{"+ g(c) = d", "+ f(a) = b", "- s = t", "- u = v"}));
  // A list with no fresh entry raises Huet::FAIL.
  EXPECT_THROW(Huet::choose_smallest_fresh(flagged({{"a = b", true}})), Huet::FAIL);
}

TEST_F(HuetTest, ShowStatusListing) {
  Debug::verbosity = Debug::Level::debug;
  Huet::Problem p =
      node(flagged({{"a = b", true}, {"c = d", false}}),
           rules({"f(a) -> c", "g(X0) -> h(a)", "k(a) -> d"}), rules({"m -> n", "p -> q"}));
  testing::internal::CaptureStderr();
  // A listing prints only when its level is enabled by Debug::verbosity. The trace-level call
  // prints nothing here, and the empty node shows size 0, cost 0 and the empty id [].
  Huet::show_status(search, p, Huet::BranchInfo{{0}, 1, 0, 0}, Debug::Level::debug);
  Huet::show_status(search, p, Huet::BranchInfo{}, Debug::Level::trace);
  Huet::show_status(search, node({}, {}), Huet::BranchInfo{}, Debug::Level::debug);
  // Size 18 is 4 for the equations, 3 + 4 + 3 for the unmarked rules and 2 + 2 for the marked
  // ones. The cost is the fixed value because a = b is stale; unmarked rules are indented by two
  // spaces and marked ones prefixed with a dot.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[0]: State (size=18, cost=1.07374e+09)\n"
            "+ c = d\n"
            "- a = b\n"
            "  k(a) -> d\n"
            "  g(X0) -> h(a)\n"
            "  f(a) -> c\n"
            ". m -> n\n"
            ". p -> q\n"
            "[]: State (size=0, cost=0)\n");
}

}  // namespace
