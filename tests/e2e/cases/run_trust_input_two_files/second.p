cnf(a, axiom, g(X) = f(X)).
cnf(b, axiom, g(b) = c).
