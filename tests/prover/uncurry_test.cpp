// Uncurrying of applicative systems: the transform, its independent check, and the prover
// proving applicative systems through it.
#include "uncurry.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "check/uncurry_check.hpp"
#include "core/parser.hpp"
#include "core/term_ops.hpp"
#include "prover.hpp"

namespace Termination {
namespace {

// Addition, and a composition combinator whose partial application "twice f" is a rule of its
// own (so eta-saturation has to add "twice f x -> comp f f x").
constexpr const char* kCombinators =
    "(VAR f g x y)\n(RULES \n"
    "app(app(plus,0),y) -> y\n"
    "app(app(plus,app(s,x)),y) -> app(s,app(app(plus,x),y))\n"
    "app(app(app(comp,f),g),x) -> app(f,app(g,x))\n"
    "app(twice,f) -> app(app(comp,f),f)\n"
    "app(app(twice,f),x) -> app(f,x))";

std::vector<std::string> rule_texts(const Trs& trs) {
  std::vector<std::string> out;
  for (const Rule& rule : trs.rules)
    out.push_back(to_string(trs, rule.lhs) + " -> " + to_string(trs, rule.rhs));
  return out;
}

bool has_rule(const Trs& trs, const std::string& text) {
  auto rules = rule_texts(trs);
  return std::find(rules.begin(), rules.end(), text) != rules.end();
}

TEST(Uncurrying, BuildsTheSaturatedAndUncurryingRules) {
  Trs trs = parse_problem(kCombinators);
  auto u = uncurry(trs);
  ASSERT_TRUE(u);
  const Trs& system = *u->system;
  EXPECT_TRUE(has_rule(system, "plus_2(0,y) -> y"));
  EXPECT_TRUE(has_rule(system, "plus_2(s_1(x),y) -> s_1(plus_2(x,y))"));
  EXPECT_TRUE(has_rule(system, "comp_3(f,g,x) -> app(f,app(g,x))"));
  EXPECT_TRUE(has_rule(system, "twice_1(f) -> comp_2(f,f)"));
  EXPECT_TRUE(has_rule(system, "twice_2(f,x) -> app(f,x)"));
  // 5 uncurried rules, 1 by eta-saturation, and one uncurrying rule per curried symbol:
  // plus_1, plus_2, s_1, comp_1, comp_2, comp_3, twice_1, twice_2.
  EXPECT_EQ(system.rules.size(), 5u + 1u + 8u);
  int eta = 0;
  for (const std::string& rule : rule_texts(system))
    if (rule.rfind("twice_2(f,_", 0) == 0 && rule.find("comp_3(f,f,_") != std::string::npos) ++eta;
  EXPECT_EQ(eta, 1);
  EXPECT_TRUE(check_uncurrying(trs, *u).accepted());
}

TEST(Uncurrying, CheckRefusesDoctoredSystems) {
  Trs trs = parse_problem(kCombinators);
  auto u = uncurry(trs);
  ASSERT_TRUE(u);
  for (std::size_t i = 0; i < u->system->rules.size(); ++i) {
    SCOPED_TRACE(i);
    Uncurrying missing = *u;
    missing.system = std::make_shared<Trs>(*u->system);
    missing.system->rules.erase(missing.system->rules.begin() + static_cast<long>(i));
    CheckResult result = check_uncurrying(trs, missing);
    EXPECT_FALSE(result.accepted());
    EXPECT_NE(result.reason().find("is missing"), std::string::npos) << result.reason();
  }
  Uncurrying swapped = *u;
  SymbolId plus = trs.signature.find("plus"), comp = trs.signature.find("comp");
  std::swap(swapped.curried[plus][1], swapped.curried[comp][1]);
  EXPECT_FALSE(check_uncurrying(trs, swapped).accepted());
  Uncurrying short_table = *u;
  short_table.curried[comp].pop_back();
  EXPECT_EQ(check_uncurrying(trs, short_table).reason(), "the symbol table does not fit");
  Uncurrying wrong_application = *u;
  wrong_application.application = plus;
  EXPECT_EQ(check_uncurrying(trs, wrong_application).reason(),
            "not applicative with the claimed application symbol");
  Uncurrying more = *u;  // an extra rule does no harm
  more.system = std::make_shared<Trs>(*u->system);
  more.system->rules.push_back(more.system->rules.front());
  EXPECT_TRUE(check_uncurrying(trs, more).accepted());
}

TEST(Uncurrying, OnlyLeftHeadVariableFreeApplicativeSystems) {
  const char* cases[] = {
      "(VAR f x)\n(RULES \napp(app(f,x),x) -> x)",        // a variable applied on the left
      "(VAR x)\n(RULES \napp(s(x),x) -> x)",              // a unary symbol
      "(VAR x y)\n(RULES \napp(x,y) -> y\nk(x,y) -> x)",  // two binary symbols
      "(VAR x)\n(RULES \nf(f(x,x),x) -> x)",              // a variable applied on the left
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Trs trs = parse_problem(text);
    EXPECT_FALSE(uncurry(trs));
  }
}

TEST(Uncurrying, ProverProvesApplicativeSystems) {
  Trs trs = parse_problem(
      "(VAR f x xs)\n(RULES \n"
      "app(app(map,f),nil) -> nil\n"
      "app(app(map,f),app(app(cons,x),xs)) -> app(app(cons,app(f,x)),app(app(map,f),xs)))");
  Prover prover;
  Answer answer = prover.decide(trs, Deadline(5000));
  EXPECT_EQ(answer.verdict, Verdict::Yes);
  EXPECT_EQ(answer.technique.rfind("uncurry+", 0), 0u) << answer.technique;
  EXPECT_EQ(answer.summary.rfind("uncurried, then ", 0), 0u);
  EXPECT_EQ(prover.checker_rejections(), 0);
}

}  // namespace
}  // namespace Termination
