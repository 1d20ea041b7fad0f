% The right inverse follows from the group axioms; the goal is given as a conjecture.
include('Axioms/group.ax').
cnf(right_inverse, conjecture, multiply(a, inverse(a)) = identity).
