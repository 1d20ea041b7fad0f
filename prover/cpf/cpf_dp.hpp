// Dependency-pair proofs in CPF.
//
// <dpTrans> lists every dependency pair (tuple symbols written <sharp>, <markedSymbols> true) and
// proves the problem of all pairs; a problem of some pairs is proved by
//   - <pIsEmpty/> when there are none, or else
//   - <depGraphProc>: the strongly connected components of the estimated graph restricted to the
//     pairs, each a <component> with its pairs, sources first (CeTA requires that no edge runs
//     from a component to one before it, and estimates the graph itself at least as precisely as
//     check/dependency_pairs.hpp does, with forward and backward caps); a component with a cycle
//     (<realScc> true) carries the proof of the proof's step for it:
//       subterm criterion   <subtermProc> with the projection as a collapsing <argumentFilter>
//       linear, matrix pair <redPairUrProc> with the interpretation (cpf_orders.hpp), and as
//                           <usableRules> the usable rules of the component with respect to the
//                           arguments the pair regards (coefficients not 0), as the prover's
//                           checker takes them; CeTA accepts these for interpretations over the
//                           naturals and checks that the pair orients them (so does the writer)
//       filtered LPO pair   the same with a <pathOrder> and its <argumentFilter>
//     each followed by the pairs left (<dps>) and the proof of their problem.
// Proofs of narrowed pairs and steps of other kinds (size change, clamped and bounded pairs,
// transformations of pairs) are not written.
#pragma once

#include <optional>
#include <string>

#include "check/dp_proof.hpp"
#include "core/trs.hpp"

namespace Termination::Cpf {

// Needs: check_dp_proof(trs, proof). Returns: the <dpTrans> element proving trs terminating, or
// nothing when a step of the proof is not written.
std::optional<std::string> dp_transformation(const Trs& trs, const DpProof& proof);

}  // namespace Termination::Cpf
