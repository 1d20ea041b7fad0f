cnf(a, axiom, f(X) = g(X)).
