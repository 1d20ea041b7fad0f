// Proofs for an independent certifier (module Cpf).
//
// CPF is the XML format in which rewriting tools hand their proofs to certifiers such as CeTA.  A
// document states its input (the equations, and the goal or the completed system) and a proof of
// it; the certifier trusts nothing else.  This module writes the documents korvath can give:
//   - an equational proof: a conversion from the equations, every step an instance of one of them
//     at a position, in either direction;
//   - a completion proof: the completed rules, their termination proof (written by the
//     termination prover), local confluence (the certifier joins the critical pairs itself) and
//     equivalence: a conversion from the equations for every rule, while every equation is joined
//     by the rules (the certifier normalizes);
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
// needs: steps lead from start, each with an axiom of axioms.
std::string conversion(const std::vector<Terms::Equation>& axioms, const Terms::Term& start,
                       const std::vector<Conversion::AxiomStep>& steps,
                       const TrsOutput::VariableNames* names = nullptr);

// returns: the document proving goal from the equations by the conversion.
std::string equational_proof(const std::vector<Terms::Equation>& equations,
                             const Terms::Equation& goal,
                             const std::vector<Conversion::AxiomStep>& steps);

// A completed system with what its proof needs.
struct Completed {
  std::vector<Terms::Rule> rules;
  std::string termination_proof;  // a trsTerminationProof element
  // For each rule, its conversion from the equations (from the rule's left to its right side).
  std::vector<std::vector<Conversion::AxiomStep>> rule_conversions;
};

// returns: the document proving that completed is a convergent system for the equations.
std::string completion_proof(const std::vector<Terms::Equation>& equations,
                             const Completed& completed);

// returns: the document proving that goal does not follow from the equations: the completed
// system is convergent for them and the goal's sides have different normal forms.
std::string equational_disproof(const std::vector<Terms::Equation>& equations,
                                const Terms::Equation& goal, const Completed& completed);

}  // namespace Cpf
