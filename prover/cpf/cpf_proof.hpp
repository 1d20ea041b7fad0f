// Proofs as CPF documents that the certifier CeTA checks on their own.
//
// A document is <certificationProblem> with the <input> (the rules, and the strategy when the
// question is innermost), <cpfVersion> 2.1, the <proof> and the <origin>. The proof elements:
//   - a path order, KBO, linear or matrix interpretation that orients every rule: one
//     <ruleRemoval> whose <orderingConstraintProof> holds the order (cpf_orders.hpp), leaving no
//     rules, then <rIsEmpty/>; CeTA checks that every rule decreases strictly and that the order
//     is monotone, which are the claims of the proof;
//   - a rule-removal proof: one <ruleRemoval> per removal step, each listing the rules it leaves,
//     then <rIsEmpty/> or the dependency-pair proof of the rules left;
//   - a dependency-pair proof: <dpTrans> (cpf_dp.hpp);
//   - an empty rule set: <rIsEmpty/>;
//   - a loop s ->+ C[s mu]: <loop> with the <rewriteSequence> (start term, then each step's
//     position, rule and result), the <substitution> mu and the context C (<funContext> down to
//     <box>);
//   - rules whose right side has a variable the left side lacks (or whose left side is a
//     variable): <variableConditionViolated/>, which CeTA accepts as non-termination by itself.
// Proofs with a step that cpf_dp.hpp does not write are not written: the answer that needs one
// has no document.
#pragma once

#include <optional>
#include <string>

#include "check/loop.hpp"
#include "check/proof.hpp"
#include "core/trs.hpp"

namespace Termination::Cpf {

// Returns: the <trsTerminationProof> element for proof of trs, or nothing when the proof has a
// step that is not written.
std::optional<std::string> termination_proof(const Trs& trs, const TerminationProof& proof);
// Returns: the <trsTerminationProof> of a rule set without rules.
std::string empty_termination_proof();
// Needs: the witness replays on trs (check_loop). Changes: trs's bank, with the terms of the loop.
// Returns: the <trsNonterminationProof> element.
std::string nontermination_proof(Trs& trs, const LoopWitness& witness);
// Returns: true iff some rule's left side is a variable or its right side has a variable that its
// left side lacks.
bool violates_variable_condition(const Trs& trs);
// Returns: the <trsNonterminationProof> of a system that violates the variable condition.
std::string variable_condition_proof();
// Returns: the whole document for trs around a <trsTerminationProof> or <trsNonterminationProof>
// element, starting with the XML declaration and ending with a line feed.
std::string document(const Trs& trs, const std::string& proof_element);

}  // namespace Termination::Cpf
