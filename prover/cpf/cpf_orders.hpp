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
#pragma once

#include "check/kbo.hpp"
#include "check/lpo.hpp"
#include "check/matrix.hpp"
#include "check/polynomial.hpp"
#include "core/trs.hpp"
#include "cpf/xml_text.hpp"

namespace Termination::Cpf {

void write_path_order(Xml& xml, const Signature& signature, const LpoProof& proof);
void write_kbo(Xml& xml, const Signature& signature, const KboProof& proof);
void write_linear(Xml& xml, const Signature& signature, const LinearInterpretation& interpretation);
void write_matrix(Xml& xml, const Signature& signature, const MatrixInterpretation& interpretation);

}  // namespace Termination::Cpf
