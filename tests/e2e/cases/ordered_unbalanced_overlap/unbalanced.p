% f(X,Y) = g(X) has a variable on one side only; the goal needs its overlap with f(a,b) = c
% (g(a) = f(a,b) = c), which no least-constant instance of it gives.
cnf(drop, axiom, f(X,Y) = g(X)).
cnf(point, axiom, f(a,b) = c).
cnf(goal, conjecture, g(a) = c).
