cnf(idempotent, axiom, f(f(X)) = f(X)).
cnf(goal, conjecture, f(a) = a).
