// Subsumption of pairs by equations (see ordered_redundancy.hpp).
//
// The contexts C with s = C[u] and t = C[v] are found by walking down s and t together while
// their roots agree and exactly one argument differs: the pairs (u, v) met on the way, from
// (s, t) itself to the innermost one, are every candidate, since a context that splits at a node
// where two arguments differ would leave a difference outside the hole.  Each candidate is matched
// against each equation in both directions with one substitution for both sides; the root symbols
// are compared first.  An equation with a variable side is not used: a variable is never rewritten,
// so its instances need not be joinable by the rewriter.
#include "completion/ordered_redundancy.hpp"

#include "terms/substitution.hpp"

namespace Ordered {
namespace {

using Terms::Term;

// returns: the pairs (u, v) with s = C[u] and t = C[v], outermost first; none when s and t are
// equal.
std::vector<std::pair<Term, Term>> candidates(Term s, Term t) {
  std::vector<std::pair<Term, Term>> out;
  while (!(s == t)) {
    out.emplace_back(s, t);
    if (s.is_var() || t.is_var() || !(s.name() == t.name()) || s.arity() != t.arity()) break;
    long differing = -1;
    for (size_t i = 0; i < s.arity(); ++i) {
      if (s.arg(i) == t.arg(i)) continue;
      if (differing >= 0) return out;
      differing = static_cast<long>(i);
    }
    if (differing < 0) break;
    const Term u = s.arg(differing), v = t.arg(differing);
    s = u;
    t = v;
  }
  return out;
}

bool same_root(const Term& pattern, const Term& t) {
  return !t.is_var() && pattern.name() == t.name() && pattern.arity() == t.arity();
}

// returns: (u, v) is (σl, σr) for some σ.
bool instance(const Term& l, const Term& r, const Term& u, const Term& v) {
  if (!same_root(l, u) || !same_root(r, v)) return false;
  return Terms::matchs({{l, u}, {r, v}}).has_value();
}

bool subsumed_at(const Terms::Equation& e, const std::vector<std::pair<Term, Term>>& pairs) {
  if (e.lhs.is_var() || e.rhs.is_var()) return false;
  for (const auto& [u, v] : pairs)
    if (instance(e.lhs, e.rhs, u, v) || instance(e.rhs, e.lhs, u, v)) return true;
  return false;
}

}  // namespace

bool subsumed_by(const Terms::Equation& e, const Term& s, const Term& t) {
  return subsumed_at(e, candidates(s, t));
}

bool subsumed(const std::vector<Entry>& equations, const Term& s, const Term& t) {
  const std::vector<std::pair<Term, Term>> pairs = candidates(s, t);
  if (pairs.empty()) return false;
  for (const Entry& e : equations)
    if (subsumed_at(e.equation, pairs)) return true;
  return false;
}

}  // namespace Ordered
