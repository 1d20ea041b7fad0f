input_clause(idempotent, axiom, [++equal(f(f(X)), f(X))]).
input_clause(instance, conjecture, [--equal(f(X), a)]).
