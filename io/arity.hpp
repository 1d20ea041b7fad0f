// One arity per symbol (module Arity).
//
// A problem whose symbol f occurs once with one argument and once with two is not a set of
// equations over one signature: the completion engine would treat the two as unrelated, and the
// termination prover refuses the question.  So the whole problem is checked once, right after it
// is read: every application is visited (iteratively, terms may be deep), and the first arity
// seen for each symbol is remembered together with the clause it was seen in.
#pragma once

#include <vector>

#include "io/tptp.hpp"

namespace Arity {

// Needs: the clauses of one problem.  Throws Korvath::SystemError naming the symbol, both arities
// and the two clauses when a symbol occurs with two different numbers of arguments; returns
// normally otherwise.
void check(const std::vector<Tptp::Clause>& clauses);

}  // namespace Arity
