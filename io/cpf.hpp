// Proofs for an independent certifier (module Cpf).
//
// CPF is the XML format in which rewriting tools hand their proofs to certifiers such as CeTA.  A
// document states its input (the equations, and the goal or the completed system) and a proof of
// it; the certifier trusts nothing else.  This module writes the documents korvath can give:
//   - an equational proof: a list of lemmas ending with the goal, each with a conversion whose
//     steps are instances of the equations or of the lemmas before it, at a position, in either
//     direction (the certifier's conversion with history: a derivation is stated as it is, its
//     facts once each, instead of expanded into axiom steps);
//   - a completion proof: the completed rules, their termination proof (written by the
//     termination prover), local confluence (the certifier joins the critical pairs itself) and
//     equivalence: lemmas and every rule with such conversions, while every equation is joined by
//     the rules (the certifier normalizes);
//   - an equational disproof: a completion proof and the goal's different normal forms, which the
//     certifier computes.
// Terms are written as they print, variables by their names with suffixes, except in the rules of a
// completed system, whose variables get the names that the rules have in their (VAR ...)(RULES ...)
// text: the termination prover reads that text, and its proof must name the same rules.
// Positions count arguments from 1.
#pragma once

#include <string>
#include <vector>

#include "io/trs_output.hpp"
#include "terms/conversion.hpp"
#include "terms/terms.hpp"

namespace Cpf {

// names, when given, names the variables it lists.
std::string term(const Terms::Term& t, const TrsOutput::VariableNames* names = nullptr);
std::string rules(const std::vector<Terms::Rule>& rs);
// needs: steps lead from start.
std::string conversion(const Terms::Term& start, const std::vector<Conversion::Step>& steps,
                       const TrsOutput::VariableNames* names = nullptr);

// needs: steps lead from goal.lhs to goal.rhs, each with an equation or a lemma; each lemma's
// steps use the equations and the lemmas before it.
// returns: the document proving goal from the equations.
std::string equational_proof(const std::vector<Terms::Equation>& equations,
                             const Terms::Equation& goal,
                             const std::vector<Conversion::Lemma>& lemmas,
                             const std::vector<Conversion::Step>& steps);

// A completed system with what its proof needs.
struct Completed {
  std::vector<Terms::Rule> rules;
  std::string termination_proof;  // a trsTerminationProof element
  // For each rule, its conversion from its left to its right side, with the equations and the
  // lemmas (each using the equations and the lemmas before it).
  std::vector<Conversion::Lemma> lemmas;
  std::vector<std::vector<Conversion::Step>> rule_conversions;
};

// returns: the document proving that completed is a convergent system for the equations.
std::string completion_proof(const std::vector<Terms::Equation>& equations,
                             const Completed& completed);

// returns: the document proving that goal does not follow from the equations: the completed
// system is convergent for them and the goal's sides have different normal forms.
std::string equational_disproof(const std::vector<Terms::Equation>& equations,
                                const Terms::Equation& goal, const Completed& completed);

}  // namespace Cpf
