// Rule removal by monotone linear interpretations followed by dependency pairs.
#include "check/removal.hpp"

#include <gtest/gtest.h>

#include "check/proof.hpp"
#include "core/parser.hpp"
#include "dp/removal_search.hpp"

namespace Termination {
namespace {

// The first rule goes by counting symbols; the doubling rule decreases only weakly under small
// linear interpretations and needs dependency pairs.
constexpr const char* kMixed = "(VAR x)\n(RULES \nh(h(x)) -> g(x)\nd(s(x)) -> s(s(d(x))))";

TEST(RuleRemoval, RemovesRulesAndProvesTheRest) {
  Trs trs = parse_problem(kMixed);
  auto proof = find_removal_proof(trs, Deadline(5000));
  ASSERT_TRUE(proof);
  EXPECT_TRUE(check_proof(trs, *proof).accepted());
  auto left = rules_after_removal(trs, *proof);
  ASSERT_TRUE(left);
  EXPECT_LT(left->size(), trs.rules.size());
  EXPECT_EQ(summarize_proof(trs, *proof).rfind("rule removal by ", 0), 0u);
  EXPECT_NE(describe_proof(trs, *proof).find("removed:"), std::string::npos);
}

TEST(RuleRemoval, CheckerRejectsDoctoredProofs) {
  Trs trs = parse_problem(kMixed);
  auto found = find_removal_proof(trs, Deadline(5000));
  ASSERT_TRUE(found);
  RemovalProof no_steps = *found;
  no_steps.steps.clear();
  EXPECT_EQ(check_removal(trs, no_steps).reason(), "no removal steps");
  if (found->rest) {
    RemovalProof no_rest = *found;
    no_rest.rest.reset();
    EXPECT_EQ(check_removal(trs, no_rest).reason(), "no proof of the rules left");
  }
  // A zero coefficient is not monotone: removing under it would be unsound.
  RemovalProof flat = *found;
  SymbolId h = trs.signature.find("h");
  std::get<LinearInterpretation>(flat.steps[0]).coefficients[h] = {0};
  EXPECT_EQ(check_removal(trs, flat).reason(), "removal step 1 fails");
  // An interpretation that removes nothing is no step.
  RemovalProof idle = *found;
  auto& idle_step = std::get<LinearInterpretation>(idle.steps[0]);
  for (auto& c : idle_step.constants) c = 0;
  for (auto& row : idle_step.coefficients)
    for (auto& a : row) a = 1;
  EXPECT_EQ(check_removal(trs, idle).reason(), "removal step 1 fails");
  EXPECT_FALSE(check_removal(trs, idle).accepted());
}

// An a that passes a b doubles: derivations grow exponentially, beyond every linear
// interpretation, while a 2x2 matrix interpretation decreases.
constexpr const char* kDoubling = "(VAR x)\n(RULES \na(b(x)) -> b(a(a(x))))";

TEST(RuleRemoval, MatrixStepsRemoveWhatLinearOnesCannot) {
  Trs trs = parse_problem(kDoubling);
  EXPECT_FALSE(find_removal_proof(trs, Deadline(5000)));
  auto proof = find_removal_proof(trs, Deadline(5000), true);
  ASSERT_TRUE(proof);
  ASSERT_EQ(proof->steps.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<MatrixInterpretation>(proof->steps[0]));
  EXPECT_TRUE(check_proof(trs, *proof).accepted());
  EXPECT_NE(describe_proof(trs, *proof).find("[["), std::string::npos);
}

TEST(RuleRemoval, CheckerRejectsDoctoredMatrixSteps) {
  Trs trs = parse_problem(kDoubling);
  auto found = find_removal_proof(trs, Deadline(5000), true);
  ASSERT_TRUE(found);
  SymbolId a = trs.signature.find("a");
  RemovalProof flat = *found;  // not monotone in the upper-left entry
  std::get<MatrixInterpretation>(flat.steps[0]).matrices[a][0][0] = 0;
  EXPECT_FALSE(check_removal(trs, flat).accepted());
  RemovalProof idle = *found;  // with identities the right side is larger
  for (auto& matrices : std::get<MatrixInterpretation>(idle.steps[0]).matrices)
    for (auto& m : matrices) m = {1, 0, 0, 1};
  EXPECT_FALSE(check_removal(trs, idle).accepted());
  RemovalProof negative = *found;
  std::get<MatrixInterpretation>(negative.steps[0]).constants[a][1] = -1;
  EXPECT_FALSE(check_removal(trs, negative).accepted());
}

TEST(RuleRemoval, NothingToRemoveMeansNoProof) {
  Trs trs = parse_problem("(VAR x)\n(RULES \nf(x) -> f(x))");
  EXPECT_FALSE(find_removal_proof(trs, Deadline(5000)));
}

}  // namespace
}  // namespace Termination
