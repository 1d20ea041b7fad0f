cnf(commutative, axiom, f(X,Y) = f(Y,X)).
cnf(clause, negated_conjecture, f(a,b) != a).
