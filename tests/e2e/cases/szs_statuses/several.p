input_clause(idempotent, axiom, [++equal(f(f(X)), f(X))]).
input_clause(first, conjecture, [--equal(f(a), a)]).
input_clause(second, conjecture, [--equal(f(f(a)), f(a))]).
