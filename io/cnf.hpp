// TPTP problems as the library publishes them (module Cnf).
//
// A file is a sequence of annotated formulas cnf(name, role, clause [, annotations]). and of
// include('file' [, [name, ...]]). directives.  Only unit equalities are read: the clause must
// be a single literal s = t or s != t (parenthesised or not).  Everything else (a disjunction, a
// predicate, $true or $false, a number or "distinct object" as a term, fof and the other
// languages, roles outside the six below) is refused with the clause's name and line, never
// dropped.  Each clause becomes the record the input_clause reader builds:
//   axiom, lemma, definition      ->  Axiom with the literal as written
//   hypothesis                    ->  Hypothesis with the literal as written
//   negated_conjecture            ->  Conjecture with the literal as written
//   conjecture                    ->  Conjecture with the literal negated (a goal s = t is the
//                                     same question as its denial s != t)
// A single-quoted name that is a plain lower-case identifier is that identifier; another one of
// letters, digits and underscores keeps its quotes ('Abc' is apart from every plain name); any
// other is refused, since termination provers do not read it.
//
// An include is looked up first relative to the directory of the including file, then relative
// to the TPTP root (the environment variable TPTP).  A selection list keeps only the named
// clauses of the included file, and every name in it must be there.  An include cycle and a
// missing file are refused, naming the include and where it was met.
#pragma once

#include <string>
#include <vector>

#include "io/lexer.hpp"
#include "io/tptp.hpp"

namespace Cnf {

// Needs: buffer positioned at the start of a cnf file whose path (for includes) is its source
// name; tptp_root the TPTP root or "" for none.  Returns all clauses, includes expanded in
// place, in file order.  Throws Korvath::SystemError for text outside the syntax ("Syntax error in
// FILE at line L, column C: ...") and for what is refused ("Input error in FILE at line L, column
// C: ..."); read errors pass through.
std::vector<Tptp::Clause> read(Lexer::Buffer& buffer, const std::string& tptp_root);

// True if word opens an annotated formula or directive of the TPTP syntax (cnf, fof, include,
// ...): the file is then read by this module.
bool is_tptp_keyword(const std::string& word);

}  // namespace Cnf
