// SZS statuses from what a run showed: never more than was shown.
#include "completion/result.hpp"

#include <gtest/gtest.h>

#include "tests/unit/term_text.hpp"

namespace {

using Completion::GoalStatus;
using Conjectures::Conjecture;
using TermText::term;

// One-letter names keep the case tables below on one line per goal list.
constexpr GoalStatus F = GoalStatus::follows;
constexpr GoalStatus N = GoalStatus::does_not_follow;
constexpr GoalStatus O = GoalStatus::open;

// A clause as written: s != t (refuted when s = t follows) or s = t.
Conjecture clause(bool positive, const char* s = "f(a)", const char* t = "a") {
  // The third field is false for a clause and true for a goal, which marks it as the denial of
  // that goal.
  return {positive, {term(s), term(t)}, false, false};
}

// The denial of a goal s = t (or, with positive, of a goal s != t).
Conjecture goal(bool positive = false) {
  return {positive, {term("f(a)"), term("a")}, true, false};
}

struct Case {
  const char* what;
  std::vector<Conjecture> conjectures;
  std::vector<GoalStatus> goals;
  bool complete;
  const char* status;
};

// goals[i] is the status shown for conjectures[i], and complete says whether the run ended with a
// complete system.
TEST(SzsStatus, ClaimsOnlyWhatWasShown) {
  // Unsatisfiable needs one negated clause that follows; Theorem needs every goal to follow; a
  // positive clause left unproved in a complete system gives GaveUp, while one that follows leaves
  // Satisfiable; a goal s != t is CounterSatisfiable even while open.
  const Case cases[] = {
      {"no conjectures, search cut short", {}, {}, false, "Satisfiable"},
      {"one of two negated clauses follows",
       {clause(false), clause(false)},
       {O, F},
       false,
       "Unsatisfiable"},
      {"every negated clause refuted nowhere",
       {clause(false), clause(false)},
       {N, N},
       true,
       "Satisfiable"},
      {"not shown in a complete system", {clause(false), clause(false)}, {N, O}, true, "GaveUp"},
      {"does not follow, but no complete system", {clause(false)}, {N}, false, "GaveUp"},
      {"only positive clauses: the one-element model", {clause(true)}, {O}, false, "Satisfiable"},
      {"a positive clause that may break the model",
       {clause(false), clause(true)},
       {N, N},
       true,
       "GaveUp"},
      {"a positive clause that follows",
       {clause(false), clause(true)},
       {N, F},
       true,
       "Satisfiable"},
      {"every goal follows", {goal(), goal()}, {F, F}, false, "Theorem"},
      {"one goal of two follows", {goal(), goal()}, {F, O}, false, "GaveUp"},
      {"a goal fails in a complete system", {goal(), goal()}, {F, N}, true, "CounterSatisfiable"},
      {"a goal s != t never follows from equations",
       {goal(true)},
       {O},
       false,
       "CounterSatisfiable"},
      {"goals mixed with clauses are clauses",
       {goal(), clause(false)},
       {O, F},
       false,
       "Unsatisfiable"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Completion::szs_status(c.conjectures, c.goals, c.complete), c.status) << c.what;
}

TEST(SzsStatus, DifferentNormalFormsAnswerOnlyUniversalQuestions) {
  // A clause s != t with variables asks whether some instance of s = t follows.
  EXPECT_EQ(Completion::decided_in_complete_system(clause(false, "f(X0)", "a"), false), O);
  EXPECT_EQ(Completion::decided_in_complete_system(clause(false, "f(b)", "a"), false), N);
  EXPECT_EQ(Completion::decided_in_complete_system(clause(true, "f(X0)", "a"), false), N);
  EXPECT_EQ(Completion::decided_in_complete_system(clause(false, "f(X0)", "a"), true), F);
  Conjecture universal = goal();
  universal.equation.lhs = term("f(X0)");
  EXPECT_EQ(Completion::decided_in_complete_system(universal, false), N);
}

}  // namespace
