// The reduction pairs of the prover's proofs in CPF, each the content of a <redPair>:
//   LpoProof     <pathOrder>: a <statusPrecedence> entry per symbol (the levels as precedence
//                numbers, equal levels equivalent, <lex/> or <mul/>); a right-to-left status is a
//                left-to-right one on the arguments reversed, written as a permuting
//                <argumentFilter>
//   KboProof     <knuthBendixOrder>: <w0> 1 (the weight of variables) and a <precedenceWeight>
//                entry per symbol; the prover's precedence is strict (equal levels leave symbols
//                incomparable), so ties are broken into distinct numbers, which only adds
//                comparisons
//   linear       <interpretation> of type <polynomial> over <naturals> of degree 1: each symbol
//                as constant + sum of coefficient * variable
//   matrix       <interpretation> of type <matrixInterpretation> over <naturals> with strict
//                dimension 1: constant vector + sum of matrix * variable (matrices by columns)
//   FilteredLpo  <pathOrder> with an <argumentFilter>: collapsing to one argument or keeping a list
// Interpretations over the naturals are C_e-compatible, and CeTA checks them as reduction pairs
// of dependency pairs with usable rules as well.
#pragma once

#include "check/argument_filter.hpp"
#include "check/kbo.hpp"
#include "check/lpo.hpp"
#include "check/matrix.hpp"
#include "check/polynomial.hpp"
#include "core/trs.hpp"
#include "cpf/cpf_terms.hpp"
#include "cpf/xml_text.hpp"

namespace Termination::Cpf {

// Symbols from first_tuple on are tuple symbols (cpf_terms.hpp).
void write_path_order(Xml& xml, const Signature& signature, const LpoProof& proof,
                      SymbolId first_tuple = kNoTuples);
void write_kbo(Xml& xml, const Signature& signature, const KboProof& proof);
void write_linear(Xml& xml, const Signature& signature, const LinearInterpretation& interpretation,
                  SymbolId first_tuple = kNoTuples);
void write_matrix(Xml& xml, const Signature& signature, const MatrixInterpretation& interpretation,
                  SymbolId first_tuple = kNoTuples);
// Needs: a well-formed order. Changes: appends the <pathOrder> of the LPO on the filtered terms:
// the filter as <argumentFilter> (a kept argument list reversed for a right-to-left status).
void write_filtered_path_order(Xml& xml, const Signature& signature, const FilteredLpo& order,
                               SymbolId first_tuple);

}  // namespace Termination::Cpf
