// The CPF form of the question's objects: terms (<var>, <funapp> with <name> and <arg>), rules
// (<rule> with <lhs> and <rhs>), rule lists (<rules>), positions (<positionInTerm>, counted from
// 1), substitutions (<substitution>) and one-hole contexts (<funContext> down to <box>), and the
// <input> element that makes a document self-contained: the rules, and <strategy><innermost/> when
// the question asks about innermost termination.
#pragma once

#include <limits>
#include <vector>

#include "core/term_ops.hpp"
#include "core/trs.hpp"
#include "cpf/xml_text.hpp"

namespace Termination::Cpf {

// The symbols from first_tuple on are the tuple symbols of dependency pairs (the signature's
// "f#" for f), written <sharp><name>f</name></sharp>; by default there are none.
constexpr SymbolId kNoTuples = std::numeric_limits<SymbolId>::max();

// Changes: appends the name of f (<name>, or <sharp> for a tuple symbol).
void write_name(Xml& xml, const Signature& signature, SymbolId f, SymbolId first_tuple);
// Changes: appends the term t (iteratively, so deep terms do not exhaust the stack).
void write_term(Xml& xml, const Trs& trs, TermId t, SymbolId first_tuple = kNoTuples);
void write_rule(Xml& xml, const Trs& trs, const Rule& rule, SymbolId first_tuple = kNoTuples);
// Changes: appends <rules> with the given rules.
void write_rules(Xml& xml, const Trs& trs, const std::vector<Rule>& rules,
                 SymbolId first_tuple = kNoTuples);
void write_position(Xml& xml, const Position& p);
void write_substitution(Xml& xml, const Trs& trs, const Substitution& sigma);
// Needs: p a position of t. Changes: appends the context of t with its hole at p.
void write_context(Xml& xml, const Trs& trs, TermId t, const Position& p);
// Changes: appends <input><trsInput> with trs's rules (and strategy).
void write_input(Xml& xml, const Trs& trs);

}  // namespace Termination::Cpf
