cnf(commutative, axiom, f(X,Y) = f(Y,X)).
cnf(open, negated_conjecture, f(a,b) != b).
cnf(trivial, negated_conjecture, g(a) != g(a)).
