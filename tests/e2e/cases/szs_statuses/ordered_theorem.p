cnf(commutative, axiom, f(X,Y) = f(Y,X)).
cnf(goal, conjecture, f(a,f(b,c)) = f(f(c,b),a)).
