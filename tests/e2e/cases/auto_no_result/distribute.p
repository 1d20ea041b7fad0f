cnf(a, axiom, g(h(X,Y)) = h(g(Y),g(X))).
