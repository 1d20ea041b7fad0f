cnf(commutative, axiom, f(X,Y) = f(Y,X)).
cnf(goal, conjecture, f(a,b) = f(b,a)).
