// The precedence that ordered completion starts from, and keeps for symbols a certified order
// does not mention (module Ordered).
//
// An axiom f(X1,...,Xn) = t whose left side applies f to distinct variables, where t has no other
// variables and every symbol of t has fewer arguments than f (so f is not among them), is a
// definition of f.  Such a definition is unfolded:
// the left side goes to t, so f disappears from every normal form and a goal about f is decided
// in t's symbols.  Folding instead (t -> f(X1,...,Xn), what a precedence putting f below a symbol
// of t does) leaves terms in which t's pieces are rearranged by other rules (an associative and
// commutative t's root, say) and no longer fold, and a goal about f then needs a chain of lemmas
// about f.  The condition on the number of arguments is the one a precedence by arity (greater
// arity above) orients the same way; where it does not hold, folding is often what the search
// needs (an abbreviation in the same vocabulary as its body, whose folded form the other rules
// keep together), and the default precedence is left alone.  Measured on the public UEQ problems:
// unfolding every definition also decided the ring problem whose goal is stated with a ternary
// defined symbol, but cost two problems whose binary definitions fold well.
//
// So the defined symbols start above every other symbol, each above the defined symbols of its
// definition, in LPO.  A certified order from the termination prover names only the symbols of
// its question; a defined symbol it does not name is put back on top, which orients no rule
// differently (the symbol occurs in none of them).  KBO orders are left as they are: there a
// definition is not unfolded by precedence alone, and a new greatest symbol would break the rule
// that a unary symbol of weight 0 is the greatest.
#pragma once

#include <vector>

#include "terms/ordering.hpp"
#include "terms/terms.hpp"

namespace Ordered {

// returns: the symbols defined by the equations (read as written, else the other way), each
// before the defined symbols of its own definition.
std::vector<Terms::Name> defined_symbols(const std::vector<Terms::Equation>& equations);

// returns: order with the symbols of defined that its precedence lacks put above all others (in
// the order of defined), when it is an LPO; otherwise order itself.
Ordering::Order with_defined_on_top(const Ordering::Order& order,
                                    const std::vector<Terms::Name>& defined);

}  // namespace Ordered
