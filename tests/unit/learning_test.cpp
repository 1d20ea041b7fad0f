// The termination knowledge cache: keys up to rule order, repetition and variable names;
// recall by subset and superset; subsumption on registration and its diagnostics.
#include "termination/learning.hpp"

#include <gtest/gtest.h>

#include "fake_provers.hpp"

namespace {

using Terms::app;
using Terms::constant;
using Terms::Rule;
using Terms::var;

// Both sides are constants, so the rule has no variables to rename.
Rule ground(const char* l, const char* r) {
  return {constant(l), constant(r)};
}

// c(V) -> d(V) with the variable V of the given name and suffix.
Rule c_to_d(const char* name, long suffix) {
  // The same variable sits on both sides, so renaming it anywhere gives an equal key.
  const Terms::Term v = var(name, suffix);
  return {app("c", {v}), app("d", {v})};
}

class LearningCache : public ::testing::Test {
 protected:
  // The flag and trace verbosity are both needed for learning output; with the flag off nothing
  // prints even at trace level.
  void trace_learning() {
    trace = true;
    Debug::verbosity = Debug::Level::trace;
  }

  // Passed as the last argument of every Learning call in these tests.
  bool trace = false;  // --debug-learning

  FakeProvers::Settings settings;
  FakeProvers::EmptyCache cache;
};

TEST_F(LearningCache, ASubsetOfATerminatingSetIsRecalledUnderAnyNamesAndOrder) {
  const Rule ab = ground("a", "b");
  Learning::register_terminating_trs({ab, c_to_d("X", 0)}, trace);
  const struct {
    std::vector<Rule> rules;
    bool known;
  } cases[] = {
      {{c_to_d("X", 0)}, true},
      {{c_to_d("Y", 7)}, true},
      {{c_to_d("Z", 1), ab}, true},
      {{ab, c_to_d("X", 0), ab}, true},
      {{ab, ground("e", "f")}, false},
      {{{app("c", {var("X", 0)}), app("d", {constant("a")})}}, false},  // an instance is not equal
  };
  // A terminating store answers any query whose key lies inside a stored key, regardless of order,
  // duplicates or variable names. e -> f is not stored, and c(X0) -> d(a) differs from c(X0) ->
  // d(X0) as a rule.
  for (const auto& c : cases) EXPECT_EQ(Learning::recall_terminating_trs(c.rules, trace), c.known);
  // The terminating and nonterminating stores are separate, so a terminating registration answers
  // no nonterminating query.
  EXPECT_FALSE(Learning::recall_nonterminating_trs({ab}, trace));
}

TEST_F(LearningCache, ASupersetOfANonTerminatingSetIsRecalled) {
  Learning::register_nonterminating_trs({c_to_d("X", 0)}, trace);
  // A nonterminating query is known when its key contains a stored key, here under a different
  // variable name.
  EXPECT_TRUE(Learning::recall_nonterminating_trs({c_to_d("W", 4)}, trace));
  EXPECT_TRUE(Learning::recall_nonterminating_trs({ground("a", "b"), c_to_d("Y", 0)}, trace));
  // a -> b alone does not contain the stored c -> d.
  EXPECT_FALSE(Learning::recall_nonterminating_trs({ground("a", "b")}, trace));
  EXPECT_FALSE(Learning::recall_terminating_trs({c_to_d("X", 0)}, trace));
}

TEST_F(LearningCache, RecallsOnEmptyStoresAreFalseAndSilent) {
  trace_learning();
  FakeProvers::StderrCapture capture;
  EXPECT_FALSE(Learning::recall_terminating_trs({ground("a", "b")}, trace));
  EXPECT_FALSE(Learning::recall_nonterminating_trs({ground("a", "b")}, trace));
  // With nothing stored, recall returns false and traces nothing.
  EXPECT_EQ(capture.text(), "");
}

TEST_F(LearningCache, RegistrationListsTheCanonicalRulesInListOrder) {
  trace_learning();
  FakeProvers::StderrCapture capture;
  const Terms::Term y = var("Y", 0), z = var("Z", 5);
  Learning::register_terminating_trs({{app("f", {y, z}), y}, ground("a", "b")}, trace);
  Learning::register_nonterminating_trs({ground("b", "a"), {app("g", {z}), app("h", {z, y})}},
                                        trace);
  // Each rule's variables are renamed from X0 upward in order of first appearance. card is the
  // store's size after registering, and subsumed counts the stored keys replaced.
  EXPECT_EQ(capture.text(),
            "[ Registering terminating TRS: f(X0,X1) -> X0\na -> b\n"
            " term subsumed=0, card=1 ]\n"
            "[ Registering nonterminating TRS: b -> a\ng(X0) -> h(X0,X1)\n"
            " nonterm subsumed=0, card=1 ]\n");
}

TEST_F(LearningCache, RegistrationsAndRecallsAreSilentWithoutDebugLearning) {
  Debug::verbosity = Debug::Level::trace;
  trace = false;
  FakeProvers::StderrCapture capture;
  Learning::register_terminating_trs({ground("a", "b")}, trace);
  EXPECT_TRUE(Learning::recall_terminating_trs({ground("a", "b")}, trace));
  EXPECT_EQ(capture.text(), "");
}

TEST_F(LearningCache, RecallsAreTraced) {
  Learning::register_terminating_trs({ground("a", "b")}, trace);
  Learning::register_nonterminating_trs({ground("b", "a")}, trace);
  trace_learning();
  FakeProvers::StderrCapture capture;
  EXPECT_TRUE(Learning::recall_terminating_trs({ground("a", "b")}, trace));
  EXPECT_TRUE(Learning::recall_nonterminating_trs({ground("b", "a"), ground("c", "d")}, trace));
  EXPECT_EQ(capture.text(), "Recall: terminating\nRecall: nonterminating\n");
}

TEST_F(LearningCache, RegisteringTheSameTerminatingListTwiceKeepsOneKey) {
  Learning::register_terminating_trs({ground("e", "f")}, trace);
  Learning::register_terminating_trs({ground("a", "b"), ground("c", "d")}, trace);
  trace_learning();
  FakeProvers::StderrCapture capture;
  // The stored key equal to the new one counts as subsumed and is replaced, so the store keeps two
  // keys.
  Learning::register_terminating_trs({ground("c", "d"), ground("a", "b")}, trace);
  EXPECT_EQ(capture.text(),
            "[ Registering terminating TRS: c -> d\na -> b\n term subsumed=1, card=2 ]\n");
  EXPECT_EQ(Learning::terminating_store.size(), 2u);
}

TEST_F(LearningCache, ATerminatingKeyInsideAStoredOneIsStillAdded) {
  Learning::register_terminating_trs({ground("a", "b"), ground("c", "d")}, trace);
  Learning::register_terminating_trs({ground("a", "b")}, trace);
  // A terminating key is not dropped for lying inside a stored one; both are kept.
  EXPECT_EQ(Learning::terminating_store.size(), 2u);
}

TEST_F(LearningCache, ATerminatingKeyReplacesTheStoredKeysItContains) {
  Learning::register_terminating_trs({ground("a", "b")}, trace);
  Learning::register_terminating_trs({ground("c", "d")}, trace);
  Learning::register_terminating_trs({ground("e", "f")}, trace);
  trace_learning();
  FakeProvers::StderrCapture capture;
  Learning::register_terminating_trs({ground("a", "b"), ground("c", "d")}, trace);
  // The stored keys {a -> b} and {c -> d} lie inside the new key and are replaced, leaving {e ->
  // f} and the new key.
  EXPECT_EQ(capture.text(),
            "[ Registering terminating TRS: a -> b\nc -> d\n term subsumed=2, card=2 ]\n");
  EXPECT_EQ(Learning::terminating_store.keys(),
            (Terms::TrsSet{Learning::key_of_rules({ground("e", "f")}),
                           Learning::key_of_rules({ground("a", "b"), ground("c", "d")})}));
}

TEST_F(LearningCache, ANonTerminatingKeyReplacesTheStoredKeysContainingIt) {
  Learning::register_nonterminating_trs({ground("a", "b"), ground("c", "d")}, trace);
  Learning::register_nonterminating_trs({ground("a", "b"), ground("e", "f")}, trace);
  Learning::register_nonterminating_trs({ground("x", "y")}, trace);
  trace_learning();
  FakeProvers::StderrCapture capture;
  Learning::register_nonterminating_trs({ground("a", "b")}, trace);
  // The stored keys that contain a -> b are replaced, leaving {x -> y} and {a -> b}.
  EXPECT_EQ(capture.text(),
            "[ Registering nonterminating TRS: a -> b\n nonterm subsumed=2, card=2 ]\n");
  // A superset of a stored non-terminating key is still added.
  Learning::register_nonterminating_trs({ground("a", "b"), ground("g", "h")}, trace);
  EXPECT_EQ(Learning::nonterminating_store.size(), 3u);
}

TEST_F(LearningCache, RemoveAllKeepsTheKeysThePredicateRejects) {
  const Terms::TrsSet store{Learning::key_of_rules({ground("a", "b")}),
                            Learning::key_of_rules({ground("a", "b"), ground("c", "d")}),
                            Learning::key_of_rules({})};
  // Keys for which the predicate holds are dropped and the rest kept, including the empty key.
  const Terms::TrsSet kept =
      Learning::remove_all([](const Terms::Trs& key) { return key.size() == 1; }, store);
  EXPECT_EQ(kept, (Terms::TrsSet{Learning::key_of_rules({}),
                                 Learning::key_of_rules({ground("a", "b"), ground("c", "d")})}));
}

TEST_F(LearningCache, AKeyIgnoresOrderRepetitionAndVariableNames) {
  // Both renamings of c_to_d give the same canonical rule, so the key holds it once, next to a ->
  // b.
  EXPECT_EQ(Learning::key_of_rules({c_to_d("Y", 3), ground("a", "b"), c_to_d("Z", 0)}),
            Learning::key_of_rules({ground("a", "b"), c_to_d("X", 0)}));
  // The canonical form renames Y3 to X0.
  EXPECT_EQ(Learning::key_of_rules({c_to_d("Y", 3)}).begin()->lhs, app("c", {var("X", 0)}));
}

}  // namespace
