// Ordered completion: ordered rewriting, extended critical pairs, the ground-joinability check
// (with mutations of finished systems that it must reject) and the replay of equational proofs.
#include "completion/ordered.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "term_text.hpp"
#include "terms/derivation.hpp"

namespace {

using TermText::equation;
using TermText::term;

// Interns each text, keeping the order. When passed to make_order, the first name ranks highest,
// as "b above a" shows for lpo({"f", "b", "a"}).
std::vector<Terms::Name> names(const std::vector<const char*>& texts) {
  std::vector<Terms::Name> out;
  for (const char* t : texts) out.push_back(Terms::Name::intern(t));
  return out;
}

// A system whose rules and equations are all axiom facts, numbered in order.
struct Fixture {
  // The system under test. Its entries refer to facts by index.
  Ordered::System system;
  // Every equation added, in order. An entry's fact number indexes this list.
  std::vector<Derivation::Fact> facts;
  // The indices into facts of those marked as axioms, which are handed to the ground check.
  std::vector<long> axioms;

  // Rules get the first fact numbers and equations the rest: two rules and one equation get 0, 1
  // and 2. A braced list is evaluated left to right, so add runs before next, and next yields the
  // fact just added.
  Fixture(std::vector<const char*> rule_texts, std::vector<const char*> equation_texts,
          const Ordering::Order& order) {
    system.order = order;
    for (const char* r : rule_texts) system.rules.push_back({add(TermText::rule(r)), next()});
    for (const char* e : equation_texts) system.equations.push_back({add(equation(e)), next()});
  }
  Terms::Equation add(const Terms::Equation& e) {
    facts.push_back({e, true, {}});
    // Every fact added here is an axiom with no steps, so each one is recorded, including facts
    // never put into the system.
    axioms.push_back(static_cast<long>(facts.size()) - 1);
    return e;
  }
  // The index of the latest fact, or -1 before any. It is meaningful only right after add.
  long next() const { return static_cast<long>(facts.size()) - 1; }
  // Zero means the check accepts both the system and its axioms.
  size_t failures() const { return Ordered::ground_check_failures(system, facts, axioms).size(); }
};

Ordering::Order lpo(std::initializer_list<const char*> precedence) {
  return Ordering::make_order(Ordering::Kind::Lpo, names(precedence));
}

// Associativity as a rule, plus the commutativity and permuted-commutativity equations. This is
// the AC system the check is expected to accept.
const std::vector<const char*> kAcRules = {"f(f(X0,Y0),Z0) -> f(X0,f(Y0,Z0))"};
const std::vector<const char*> kAcEquations = {"f(X0,Y0) = f(Y0,X0)",
                                               "f(X0,f(Y0,Z0)) = f(Y0,f(X0,Z0))"};

// Ten group rules. One case drops the last, i(f(X0,Y0)) -> f(i(Y0),i(X0)), and expects the check
// to fail.
const std::vector<const char*> kGroup = {"f(e,X0) -> X0",
                                         "f(i(X0),X0) -> e",
                                         "f(f(X0,Y0),Z0) -> f(X0,f(Y0,Z0))",
                                         "f(i(X0),f(X0,Y0)) -> Y0",
                                         "f(X0,e) -> X0",
                                         "i(e) -> e",
                                         "i(i(X0)) -> X0",
                                         "f(X0,i(X0)) -> e",
                                         "f(X0,f(i(X0),Y0)) -> Y0",
                                         "i(f(X0,Y0)) -> f(i(Y0),i(X0))"};

TEST(OrderedRewriting, UsesEquationsOnlyOnDecreasingInstances) {
  Fixture fx({}, {"f(X0,Y0) = f(Y0,X0)"}, lpo({"f", "b", "a"}));
  const Ordered::Rewriter rewriter(fx.system);
  std::vector<Derivation::Step> steps;
  // With b above a, f(b,a) > f(a,b), so commutativity applies once, in the decreasing direction.
  EXPECT_EQ(rewriter.normalize(term("f(b,a)"), steps), term("f(a,b)"));  // b above a
  EXPECT_EQ(steps.size(), 1u);
  steps.clear();
  // f(a,b) is already the smaller instance, and swapping it would increase the term, so no step is
  // taken.
  EXPECT_EQ(rewriter.normalize(term("f(a,b)"), steps), term("f(a,b)"));
  EXPECT_TRUE(steps.empty());
  // The two variable instances are not comparable, so commutativity cannot apply.
  EXPECT_EQ(rewriter.normalize(term("f(X0,Y0)"), steps), term("f(X0,Y0)"));  // not comparable
}

TEST(OrderedRewriting, TellsBalancedEquations) {
  // The cases expect a variable on only one side, or a side that is a bare variable, to make an
  // equation unbalanced, and commutativity to be balanced.
  EXPECT_FALSE(Ordered::balanced_equation(equation("f(X0,Y0) = g(X0)")));
  EXPECT_FALSE(Ordered::balanced_equation(equation("X0 = f(X0,X0)")));
  EXPECT_TRUE(Ordered::balanced_equation(equation("f(X0,Y0) = f(Y0,X0)")));
}

// An equation with a variable on one side rewrites both ways, that variable set to the least
// constant, where the instance decreases; without a least constant only towards the side
// without the variable.
TEST(OrderedRewriting, SetsOneSidedVariablesToTheLeastConstant) {
  struct Case {
    const char* name;
    std::vector<const char*> precedence;
    bool least;
    const char* from;
    const char* to;
  };
  // With f above g, f(b,b) rewrites to g(b), dropping Y0. With g above f, g(b) rewrites to f(b,a),
  // with the one-sided Y0 set to the least constant a.
  const Case cases[] = {
      {"towards the smaller side", {"f", "g", "b", "a"}, true, "f(b,b)", "g(b)"},
      {"not upwards", {"f", "g", "b", "a"}, true, "g(b)", "g(b)"},
      {"towards the side with the variable", {"g", "f", "b", "a"}, true, "g(b)", "f(b,a)"},
      {"not without a least constant", {"g", "f", "b", "a"}, false, "g(b)", "g(b)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fx({}, {"f(X0,Y0) = g(X0)"},
               Ordering::make_order(Ordering::Kind::Lpo, names(c.precedence)));
    // Only the cases flagged least get a least constant.
    if (c.least) fx.system.least = term("a");
    const Ordered::Rewriter rewriter(fx.system);
    std::vector<Derivation::Step> steps;
    EXPECT_EQ(rewriter.normalize(term(c.from), steps), term(c.to));
    // Every step is checked against c.from, which holds because each case takes at most one step.
    for (const Derivation::Step& step : steps)
      EXPECT_TRUE(Derivation::is_step(fx.facts[step.fact].equation, term(c.from), step.term));
  }
}

// A rewriter kept while facts come and go (its memo of irreducible terms filled in between) gives
// the normal forms and steps of one built afresh for the system at each point, also when the
// order and the least constant change.
TEST(OrderedRewriting, FollowsTheSystemAsAFreshOneWould) {
  // Starts empty. Each change below adds or removes facts, or alters the order or the least
  // constant.
  Fixture fx({}, {}, lpo({"i", "f", "e", "b", "a"}));
  Ordered::Rewriter kept(fx.system);
  const std::vector<Terms::Term> terms = {
      term("f(a,b)"),           term("f(b,a)"),         term("f(f(b,a),e)"),
      term("i(f(a,i(b)))"),     term("f(i(a),a)"),      term("f(e,f(b,a))"),
      term("i(i(f(b,e)))"),     term("f(X0,e)"),        term("f(Y0,X0)"),
      term("f(i(X0),f(X0,a))"), term("g(f(b,b),i(e))"), term("f(f(a,a),f(a,b))"),
      term("g(i(i(a)),X0)"),    term("f(b,f(a,b))")};
  const auto add = [&](const char* text, bool rule) {
    // The fact is recorded, the entry pushed, and the kept rewriter told through add rather than
    // rebuilt.
    const Ordered::Entry e{fx.add(rule ? TermText::rule(text) : equation(text)), fx.next()};
    (rule ? fx.system.rules : fx.system.equations).push_back(e);
    kept.add(e, rule);
  };
  const auto remove = [&](const char* text) {
    const Terms::Equation removed = equation(text);
    // Rules are held as equations, so the rule added as f(X0,e) -> X0 is found by the text f(X0,e)
    // = X0.
    for (std::vector<Ordered::Entry>* entries : {&fx.system.rules, &fx.system.equations})
      for (auto e = entries->begin(); e != entries->end(); ++e)
        if (e->equation == removed) {
          // kept is told the fact number before the entry is erased, since erasing invalidates e.
          kept.remove(e->fact);
          entries->erase(e);
          return;
        }
    FAIL() << "no entry " << text;
  };
  // The changes run in sequence on one shared system, each starting from the state the previous
  // one left.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a rule", [&] { add("f(X0,e) -> X0", true); }},
      {"commutativity", [&] { add("f(X0,Y0) = f(Y0,X0)", false); }},
      {"a rule below an equation's matches", [&] { add("i(i(X0)) -> X0", true); }},
      {"an equation with a variable of one side", [&] { add("g(X0,Y0) = f(X0,X0)", false); }},
      {"the least constant", [&] { fx.system.least = term("a"); }},
      {"a rule leaves", [&] { remove("f(X0,e) = X0"); }},
      {"the order changes",
       [&] {
         // Swaps a and b and puts f above i, so orientations chosen earlier may reverse.
         fx.system.order = lpo({"f", "i", "e", "a", "b"});
       }},
      {"another rule", [&] { add("f(i(X0),X0) -> e", true); }},
      {"commutativity leaves", [&] { remove("f(X0,Y0) = f(Y0,X0)"); }},
      {"associativity", [&] { add("f(f(X0,Y0),Z0) -> f(X0,f(Y0,Z0))", true); }},
  };
  for (const auto& [name, change] : changes) {
    std::vector<Derivation::Step> ignored;
    // Normalizing every term with kept first fills its memo, so each change must invalidate what
    // the memo recorded under the old system.
    for (const Terms::Term& t : terms) kept.normalize(t, ignored);
    change();
    SCOPED_TRACE(name);
    // Built after the change, it is the reference that kept is compared against.
    const Ordered::Rewriter fresh(fx.system);
    for (const Terms::Term& t : terms) {
      SCOPED_TRACE(TermText::show(t));
      std::vector<Derivation::Step> kept_steps, fresh_steps;
      EXPECT_EQ(kept.normalize(t, kept_steps), fresh.normalize(t, fresh_steps));
      ASSERT_EQ(kept_steps.size(), fresh_steps.size());
      for (size_t k = 0; k < kept_steps.size(); ++k) {
        // The steps must match fact by fact and term by term, not just in the normal form.
        EXPECT_EQ(kept_steps[k].fact, fresh_steps[k].fact);
        EXPECT_EQ(kept_steps[k].term, fresh_steps[k].term);
      }
      // reducible must agree with whether the fresh rewriter took any step.
      EXPECT_EQ(kept.reducible(t), !fresh_steps.empty());
    }
  }
}

TEST(ExtendedCriticalPairs, OverlapEquationsInBothDirections) {
  Fixture fx(kAcRules, {"f(X0,Y0) = f(Y0,X0)"}, lpo({"f"}));
  // The associativity rule overlaps with itself and with commutativity, so the list is nonempty.
  const std::vector<Ordered::Pair> pairs = Ordered::all_critical_pairs(fx.system);
  EXPECT_FALSE(pairs.empty());
  for (const Ordered::Pair& p : pairs) {
    // steps[0].term is the peak. The first step relates it to start, the second to end.
    ASSERT_EQ(p.steps.size(), 2u);  // start <- peak -> end
    const Terms::Term& peak = p.steps[0].term;
    EXPECT_TRUE(Derivation::is_step(fx.facts[p.steps[0].fact].equation, peak, p.start));
    EXPECT_TRUE(Derivation::is_step(fx.facts[p.steps[1].fact].equation, peak, p.end()));
  }
}

struct GroundCase {
  const char* name;
  std::vector<const char*> rules;
  std::vector<const char*> equations;
  bool ground_complete;
};

TEST(GroundCheck, AcceptsFinishedSystemsAndRejectsMutations) {
  // kGroup without its last rule.
  std::vector<const char*> group_without_one(kGroup.begin(), kGroup.end() - 1);
  const GroundCase cases[] = {
      {"commutativity", {}, {"f(X0,Y0) = f(Y0,X0)"}, true},
      {"associativity and commutativity", kAcRules, kAcEquations, true},
      {"AC without the permuted equation", kAcRules, {kAcEquations[0]}, false},
      {"AC without associativity", {}, kAcEquations, false},
      {"the group", kGroup, {}, true},
      {"the group without its last rule", group_without_one, {}, false},
  };
  for (const GroundCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases use the precedence i > f > e. A system passes when no failure is reported.
    Fixture fx(c.rules, c.equations, lpo({"i", "f", "e"}));
    EXPECT_EQ(fx.failures() == 0, c.ground_complete);
  }
}

TEST(GroundCheck, ChecksTheAxiomsToo) {
  // Complete in itself, but the axiom i(X0) = X0 is not joinable with it.
  Fixture fx({"f(X0,e) -> X0"}, {}, lpo({"i", "f", "e"}));
  // Added as an axiom fact but not to the system, so only the axiom part of the check sees it. The
  // test expects i(X0) and X0 not to be joinable under f(X0,e) -> X0.
  fx.add(equation("i(X0) = X0"));
  EXPECT_EQ(fx.failures(), 1u);
}

TEST(Derivation, ReplaysChainsAndRefusesWhatDoesNotFollow) {
  const std::vector<Terms::Equation> axioms = {equation("f(X0,e) = X0"), equation("g(X0) = X0")};
  // A fact is its equation, whether it is an axiom, and its steps. For fact 2, applying fact 0
  // inside g takes g(f(Y3,e)) to g(Y3), and fact 1 at the root then gives Y3.
  std::vector<Derivation::Fact> facts = {
      {axioms[0], true, {}},
      {axioms[1], true, {}},
      // g(f(a,e)) = a: two steps, one inside a context, one at the root.
      {equation("g(f(Y3,e)) = Y3"), false, {{0, term("g(Y3)")}, {1, term("Y3")}}},
  };
  EXPECT_EQ(Derivation::check_facts(axioms, facts), "");
  // Fact 2 with Y3 = g(a) takes g(f(g(a),e)) to g(a), and fact 1 then gives a. The empty string
  // means accepted.
  EXPECT_EQ(Derivation::check_goal(facts, equation("g(f(g(a),e)) = a"),
                                   {{2, term("g(a)")}, {1, term("a")}}),
            "");
  // g(b) steps to b, not a. In the next check the chain ends at a rather than the goal's b.
  EXPECT_NE(Derivation::check_goal(facts, equation("g(b) = a"), {{1, term("a")}}), "");
  EXPECT_NE(Derivation::check_goal(facts, equation("g(a) = b"), {{1, term("a")}}), "");

  std::vector<Derivation::Fact> forward = facts;
  // Fact 2 now cites itself, before it has been derived.
  forward[2].steps[0].fact = 2;  // a fact used before it is derived
  EXPECT_NE(Derivation::check_facts(axioms, forward), "");
  std::vector<Derivation::Fact> invented = facts;
  invented.push_back({equation("h(X0) = X0"), true, {}});  // claimed an axiom, it is not
  EXPECT_NE(Derivation::check_facts(axioms, invented), "");
  std::vector<Derivation::Fact> two_places = facts;
  // A single step cannot rewrite both g(a) and g(b), so this chain is refused.
  two_places[2] = {equation("f(g(a),g(b)) = f(a,b)"), false, {{1, term("f(a,b)")}}};
  EXPECT_NE(Derivation::check_facts(axioms, two_places), "");
}

}  // namespace
