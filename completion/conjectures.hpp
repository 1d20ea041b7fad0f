// Conjecture decision by normal forms (module Conjectures).
#pragma once

#include <functional>
#include <vector>

#include "terms/terms.hpp"

namespace Conjectures {

struct Conjecture {
  bool positive;  // true: claims s = t; false: claims s != t
  Terms::Equation equation;
  // From a goal (TPTP role conjecture) rather than a clause as written (negated_conjecture and the
  // input_clause conjecture): what a result says of the problem depends on it.
  bool goal = false;
  // Read from a negated conjecture as written: its variables are universal in the clause, so
  // s != t is refuted by any instance of s = t (otherwise they are the goal's own, Skolemized).
  bool as_written = false;
};

// returns: a and b are the same conjecture (the same claim from the same kind of clause).
bool same_conjecture(const Conjecture& a, const Conjecture& b);

// While one lives, it is told of every conjecture reported as following, as the verdict is given:
// the driver keeps what a run has shown, for the status of a run that ends early.  One at a time.
class FollowsWatch {
 public:
  explicit FollowsWatch(std::function<void(const Conjecture&)> told);
  ~FollowsWatch();
  FollowsWatch(const FollowsWatch&) = delete;
  FollowsWatch& operator=(const FollowsWatch&) = delete;
};

// Reports (three lines at level quiet) and drops every conjecture whose sides have equal normal
// forms under rules; returns the others in their order.  trace: the normalizations traced
// (--debug-rewriting).
std::vector<Conjecture> semidecide_conjectures(const std::vector<Terms::Rule>& rules,
                                               const std::vector<Conjecture>& conjectures,
                                               bool trace);
// Reports the verdict on conjecture from the normal forms ns and nt of its two sides.
void report_verdict(const Conjecture& conjecture, const Terms::Term& ns, const Terms::Term& nt);
// Decides and reports one conjecture, taking rules as complete.  Returns whether its two sides
// have equal normal forms (its equation follows from the rules).  trace as above.
bool decide_conjecture(const std::vector<Terms::Rule>& rules, const Conjecture& conjecture,
                       bool trace);

}  // namespace Conjectures
