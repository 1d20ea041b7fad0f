// The LPO and KBO comparisons (see ordering.hpp).
#include "terms/ordering.hpp"

#include <algorithm>
#include <functional>

namespace Ordering {
namespace {

long weight_of(const Order& order, Terms::Name f) {
  auto found = order.weight.find(f.id());
  return found == order.weight.end() ? 1 : found->second;
}

// Symbol weights plus 1 per variable occurrence.
long term_weight(const Order& order, const Terms::Term& t) {
  if (t.is_var()) return 1;
  long total = weight_of(order, t.name());
  for (const Terms::Term& a : t.args()) total += term_weight(order, a);
  return total;
}

void count_variables(const Terms::Term& t, long delta,
                     std::unordered_map<Terms::Variable, long, Terms::VariableHash>& counts) {
  if (t.is_var()) {
    counts[t.var()] += delta;
    return;
  }
  for (const Terms::Term& a : t.args()) count_variables(a, delta, counts);
}

// Every variable occurs in s at least as often as in t.
bool variables_dominate(const Terms::Term& s, const Terms::Term& t) {
  std::unordered_map<Terms::Variable, long, Terms::VariableHash> counts;
  count_variables(s, 1, counts);
  count_variables(t, -1, counts);
  return std::all_of(counts.begin(), counts.end(), [](const auto& c) { return c.second >= 0; });
}

// At the first argument where s and t differ, the argument of s is greater (same arity).
bool lexicographically_greater(const Order& order, const Terms::Term& s, const Terms::Term& t,
                               const VariableRanks* ranks) {
  for (size_t i = 0; i < s.arity() && i < t.arity(); ++i)
    if (!(s.arg(i) == t.arg(i))) return greater(order, s.arg(i), t.arg(i), ranks);
  return s.arity() > t.arity();
}

// Two distinct variables, compared by their ranks (never without ranks).
bool variable_greater(const Terms::Term& s, const Terms::Term& t, const VariableRanks* ranks) {
  if (!ranks) return false;
  auto rs = ranks->find(s.var());
  auto rt = ranks->find(t.var());
  return rs != ranks->end() && rt != ranks->end() && rs->second > rt->second;
}

bool lpo_greater(const Order& order, const Terms::Term& s, const Terms::Term& t,
                 const VariableRanks* ranks);

// Some argument of s is t or above it.
bool some_argument_reaches(const Order& order, const Terms::Term& s, size_t from,
                           const Terms::Term& t, const VariableRanks* ranks) {
  for (size_t i = from; i < s.arity(); ++i)
    if (s.arg(i) == t || lpo_greater(order, s.arg(i), t, ranks)) return true;
  return false;
}

// s is above every argument of t from the given one on.
bool above_arguments(const Order& order, const Terms::Term& s, const Terms::Term& t, size_t from,
                     const VariableRanks* ranks) {
  for (size_t j = from; j < t.arity(); ++j)
    if (!lpo_greater(order, s, t.arg(j), ranks)) return false;
  return true;
}

// The cases are taken so that each comparison of subterms is made once per level: with equal
// root symbols, the first differing arguments decide which of the two remaining tests is needed
// (an argument of s that equals t or is above it must come after them, since the ones before are
// the arguments of t, below t).
bool lpo_greater(const Order& order, const Terms::Term& s, const Terms::Term& t,
                 const VariableRanks* ranks) {
  if (s == t) return false;
  if (s.is_var()) return t.is_var() && variable_greater(s, t, ranks);
  if (t.is_var()) {
    if (Terms::occurs(t.var(), s)) return true;
    return ranks && some_argument_reaches(order, s, 0, t, ranks);
  }
  const int c = compare_symbols(order, s.name(), t.name());
  if (c == kIncomparable) return some_argument_reaches(order, s, 0, t, ranks);
  if (c > 0) return above_arguments(order, s, t, 0, ranks);
  if (c < 0 || s.arity() != t.arity()) return some_argument_reaches(order, s, 0, t, ranks);
  for (size_t i = 0; i < s.arity(); ++i) {
    if (s.arg(i) == t.arg(i)) continue;
    if (lpo_greater(order, s.arg(i), t.arg(i), ranks))
      return above_arguments(order, s, t, i + 1, ranks);
    return some_argument_reaches(order, s, i + 1, t, ranks);
  }
  return false;
}

bool kbo_greater(const Order& order, const Terms::Term& s, const Terms::Term& t,
                 const VariableRanks* ranks) {
  if (s.is_var() && t.is_var()) return variable_greater(s, t, ranks);
  if (s.is_var() || s == t || !variables_dominate(s, t)) return false;
  const long ws = term_weight(order, s);
  const long wt = term_weight(order, t);
  if (ws != wt) return ws > wt;
  if (t.is_var()) return true;
  const int c = compare_symbols(order, s.name(), t.name());
  return c > 0 || (c == 0 && lexicographically_greater(order, s, t, ranks));
}

}  // namespace

Order make_order(Kind kind, const std::vector<Terms::Name>& greatest_first,
                 const std::vector<long>& weights) {
  Order order;
  order.kind = kind;
  order.precedence = greatest_first;
  const long n = static_cast<long>(greatest_first.size());
  for (long i = 0; i < n; ++i) {
    order.rank[greatest_first[i].id()] = n - i;
    if (i < static_cast<long>(weights.size())) order.weight[greatest_first[i].id()] = weights[i];
  }
  return order;
}

int compare_symbols(const Order& order, Terms::Name f, Terms::Name g) {
  if (f == g) return 0;
  auto rf = order.rank.find(f.id());
  auto rg = order.rank.find(g.id());
  const bool known_f = rf != order.rank.end();
  const bool known_g = rg != order.rank.end();
  if (known_f && known_g) return rf->second > rg->second ? 1 : -1;
  if (order.unknown_incomparable && order.kind == Kind::Lpo) return kIncomparable;
  if (known_f != known_g) return known_f ? 1 : -1;
  return Terms::compare(f, g) > 0 ? 1 : -1;
}

bool greater(const Order& order, const Terms::Term& s, const Terms::Term& t,
             const VariableRanks* ranks) {
  return order.kind == Kind::Lpo ? lpo_greater(order, s, t, ranks)
                                 : kbo_greater(order, s, t, ranks);
}

bool orients(const Order& order, const std::vector<Terms::Rule>& rules) {
  return std::all_of(rules.begin(), rules.end(),
                     [&](const Terms::Rule& r) { return greater(order, r.lhs, r.rhs); });
}

std::string describe(const Order& order) {
  std::string out = order.kind == Kind::Lpo ? "lpo" : "kbo";
  for (size_t i = 0; i < order.precedence.size(); ++i) {
    const Terms::Name f = order.precedence[i];
    out += i == 0 ? " " : " > ";
    out += f.str();
    if (order.kind != Kind::Kbo) continue;
    out += ':';
    out += std::to_string(weight_of(order, f));
  }
  return out;
}

}  // namespace Ordering
