% f(X,a) = a holds for X := e, found only by narrowing the goal with commutativity and then with
% f(X,e) = X; no instance of f(X,a) = b follows (shown by the ground-complete system with both
% goals' hypotheses).
cnf(commutativity, axiom, f(X,Y) = f(Y,X)).
cnf(right_identity, axiom, f(X,e) = X).
cnf(goal1, negated_conjecture, f(X,a) != a).
cnf(goal2, negated_conjecture, f(X,a) != b).
