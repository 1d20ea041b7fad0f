// Rewrite systems of the completion literature (module Trs).
//
// The notation of the termination problem database:
//   (VAR x y z)                    names that are variables in what follows
//   (RULES f(x,e) -> x  ...)       each rule is read as the equation l = r, sides as written
//   (EQUATIONS s == t  ...)        each read as the equation s = t
//   (COMMENT any text)             skipped, parentheses inside balanced
// A name is a run of letters, digits, underscores and apostrophes (other printable bytes are
// refused: termination provers do not read them); a name that is not declared a variable is a
// symbol, a constant when written without arguments.  Every equation becomes an axiom clause named
// rule1, rule2, ... or equation1, ... Anything else (another section, a conditional or relative
// rule, a variable with arguments, a variable declared after it was used as a symbol) is refused
// with its place.  So is a symbol that could be mistaken for a variable in the texts handed on (x0
// when x is a variable: variables are written with a numeric suffix).
#pragma once

#include <vector>

#include "io/lexer.hpp"
#include "io/tptp.hpp"

namespace Trs {

// Needs: buffer at the start of a rewrite-system file.  Returns one axiom clause per rule and
// equation, in file order.  Throws Korvath::SystemError for text outside the notation ("Syntax
// error in FILE at line L, column C: ...") and for what is refused ("Input error in FILE ...");
// read errors pass through.
std::vector<Tptp::Clause> read(Lexer::Buffer& buffer);

}  // namespace Trs
