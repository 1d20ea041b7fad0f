// Conjecture decision by normal forms.
//
// Both sides of a conjecture are normalized (left side first) under the given rules and the normal
// forms compared by identity (terms are hash-consed).  A verdict is reported as a three-line block
// at level quiet: the verdict, the two rewrite sequences joined by " = " or " != ", and a closing
// rule.  The semi-decision, run during the search, only trusts equal normal forms; the full
// decision, run on a complete system, also trusts different ones.
#include "completion/conjectures.hpp"

#include <string>
#include <utility>

#include "base/debug.hpp"
#include "completion/traced_rewriting.hpp"
#include "io/print.hpp"

namespace Conjectures {

namespace {

std::function<void(const Conjecture&)> follows_watch;  // empty: nobody watches

struct Verdict {
  Terms::Term ns;  // normal form of the left side
  Terms::Term nt;  // normal form of the right side
  bool equal;
};

Verdict judge(const std::vector<Terms::Rule>& rules, const Conjecture& c, bool trace) {
  Terms::Term ns = Rewriting::normalize(rules, c.equation.lhs, trace);
  Terms::Term nt = Rewriting::normalize(rules, c.equation.rhs, trace);
  bool equal = ns == nt;
  return {std::move(ns), std::move(nt), equal};
}

void report(const Conjecture& c, const Verdict& v) {
  using Debug::Level;
  bool holds = v.equal == c.positive;
  Debug::maybe_debug(Level::quiet,
                     holds ? "**** CONJECTURE: TRUE ****" : "**** CONJECTURE: FALSE ***");
  Debug::maybe_debug(Level::quiet, Print::string_of_rewrite(c.equation.lhs, v.ns) +
                                       (v.equal ? " = " : " != ") +
                                       Print::string_of_rewrite_inv(c.equation.rhs, v.nt));
  Debug::maybe_debug(Level::quiet, "**************************");
  if (v.equal && follows_watch) follows_watch(c);
}

}  // namespace

bool same_conjecture(const Conjecture& a, const Conjecture& b) {
  return a.positive == b.positive && a.goal == b.goal && a.as_written == b.as_written &&
         a.equation == b.equation;
}

FollowsWatch::FollowsWatch(std::function<void(const Conjecture&)> told) {
  follows_watch = std::move(told);
}

FollowsWatch::~FollowsWatch() {
  follows_watch = nullptr;
}

std::vector<Conjecture> semidecide_conjectures(const std::vector<Terms::Rule>& rules,
                                               const std::vector<Conjecture>& conjectures,
                                               bool trace) {
  std::vector<Conjecture> open;
  for (const Conjecture& c : conjectures) {
    Verdict v = judge(rules, c, trace);
    if (v.equal) {
      report(c, v);
    } else {
      open.push_back(c);
    }
  }
  return open;
}

void report_verdict(const Conjecture& conjecture, const Terms::Term& ns, const Terms::Term& nt) {
  report(conjecture, Verdict{ns, nt, ns == nt});
}

bool decide_conjecture(const std::vector<Terms::Rule>& rules, const Conjecture& conjecture,
                       bool trace) {
  Verdict v = judge(rules, conjecture, trace);
  report(conjecture, v);
  return v.equal;
}

}  // namespace Conjectures
