% Two commuting involutions, with one conjecture that follows at once and one that needs the search.
input_clause(f_involution, axiom, [++equal(f(f(X)), X)]).
input_clause(g_involution, axiom, [++equal(g(g(X)), X)]).
input_clause(commute, axiom, [++equal(f(g(X)), g(f(X)))]).
input_clause(trivial, conjecture, [--equal(f(a), f(a))]).
input_clause(open, conjecture, [--equal(f(a), g(a))]).
