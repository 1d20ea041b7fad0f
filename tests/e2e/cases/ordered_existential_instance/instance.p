% A negated conjecture with a variable asks for an instance: Y := g(f(c,g(c))).
cnf(a, axiom, g(h(X,Y)) = h(g(Y),g(X))).
cnf(goal, negated_conjecture, g(f(c,g(c))) != Y).
