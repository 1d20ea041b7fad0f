// The LPO and KBO comparisons (see ordering.hpp).
#include "terms/ordering.hpp"

#include <algorithm>
#include <functional>

namespace Ordering {
namespace {

long weight_of(const Order& order, Terms::Name f) {
  return f.id() < order.weight.size() ? order.weight[f.id()] : 1;
}

long rank_of(const Order& order, Terms::Name f) {
  return f.id() < order.rank.size() ? order.rank[f.id()] : 0;
}

// Symbol weights plus 1 per variable occurrence.
long term_weight(const Order& order, const Terms::Term& t) {
  if (t.is_var()) return 1;
  long total = weight_of(order, t.name());
  for (const Terms::Term& a : t.args()) total += term_weight(order, a);
  return total;
}

// Occurrences by variable node (variables are hash-consed, so the node is the variable); terms
// have few distinct variables, so a short list searched in order serves.
using Counts = std::vector<std::pair<const Terms::Node*, long>>;

void count_variables(const Terms::Term& t, long delta, Counts& counts) {
  if (t.ground()) return;
  if (t.is_var()) {
    for (auto& [node, count] : counts)
      if (node == t.node()) {
        count += delta;
        return;
      }
    counts.emplace_back(t.node(), delta);
    return;
  }
  for (const Terms::Term& a : t.args()) count_variables(a, delta, counts);
}

// Every variable occurs in s at least as often as in t.
bool variables_dominate(const Terms::Term& s, const Terms::Term& t) {
  if (t.ground()) return true;
  if (t.var_mask() & ~s.var_mask()) return false;  // a variable of t is missing in s
  Counts counts;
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

// The results of comparisons of two large applications within one comparison from outside,
// which the definition would otherwise make again and again down different branches (an
// argument of s with t, s with an argument of t, and both lead to the two arguments).  Keyed by
// node: the outer terms hold every subterm's node for the length of the comparison, and slots of
// earlier rounds are never read.  Open addressing over a power-of-two table whose slots carry the
// round they were filled in, so that starting a new comparison is one increment.  (Kept from one
// comparison to the next, with the terms held, results were found to cost more than they saved
// when rewriting with permutative equations.)
class Comparisons {
 public:
  // changes: every result is forgotten.
  void clear() {
    used_ = 0;
    if (slots_.size() > kKeptSlots) {
      slots_ = std::vector<Slot>();
    } else if (++round_ == 0) {  // wrapped around: old marks could read as current
      for (Slot& slot : slots_) slot = Slot();
      round_ = 1;
    }
  }

  // returns: the result recorded for s > t, or -1.
  int find(const Terms::Node* s, const Terms::Node* t) const {
    if (slots_.empty()) return -1;
    for (size_t i = home(s, t);; i = (i + 1) & mask()) {
      const Slot& slot = slots_[i];
      if (slot.round != round_) return -1;
      if (slot.s == s && slot.t == t) return slot.value;
    }
  }

  // needs: no result is recorded for s > t.
  void put(const Terms::Node* s, const Terms::Node* t, bool value) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    size_t i = home(s, t);
    while (slots_[i].round == round_) i = (i + 1) & mask();
    slots_[i] = Slot{s, t, round_, value};
    ++used_;
  }

 private:
  struct Slot {
    const Terms::Node* s = nullptr;
    const Terms::Node* t = nullptr;
    uint32_t round = 0;  // used when equal to the table's
    bool value = false;
  };
  // A table larger than this is given back by clear.
  static constexpr size_t kKeptSlots = size_t(1) << 16;

  size_t mask() const { return slots_.size() - 1; }
  size_t home(const Terms::Node* s, const Terms::Node* t) const {
    const auto a = reinterpret_cast<uintptr_t>(s) >> 4;
    const auto b = reinterpret_cast<uintptr_t>(t) >> 4;
    return static_cast<size_t>(((a * 0x9e3779b97f4a7c15ULL) ^ (b * 0xc2b2ae3d27d4eb4fULL)) >> 20) &
           mask();
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(old.empty() ? 256 : 2 * old.size());
    const uint32_t current = round_;
    used_ = 0;
    round_ = 1;
    for (const Slot& slot : old)
      if (slot.round == current) put(slot.s, slot.t, slot.value);
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
  uint32_t round_ = 1;
};

// One LPO comparison from outside: the order, the ranks, and the results of comparing large
// subterms so far.
struct Lpo {
  const Order& order;
  const VariableRanks* ranks;
  Comparisons& memo;
};

// Pairs of applications this small are compared again rather than looked up.
constexpr long kMemoSize = 12;

bool lpo_greater(const Lpo& c, const Terms::Term& s, const Terms::Term& t);

// Some argument of s is t or above it.
bool some_argument_reaches(const Lpo& c, const Terms::Term& s, size_t from, const Terms::Term& t) {
  for (size_t i = from; i < s.arity(); ++i)
    if (s.arg(i) == t || lpo_greater(c, s.arg(i), t)) return true;
  return false;
}

// s is above every argument of t from the given one on.
bool above_arguments(const Lpo& c, const Terms::Term& s, const Terms::Term& t, size_t from) {
  for (size_t j = from; j < t.arity(); ++j)
    if (!lpo_greater(c, s, t.arg(j))) return false;
  return true;
}

// The cases for two applications s and t.  They are taken so that each comparison of subterms is
// made once per level: with equal root symbols, the first differing arguments decide which of the
// two remaining tests is needed (an argument of s that equals t or is above it must come after
// them, since the ones before are the arguments of t, below t).
bool lpo_greater_applications(const Lpo& c, const Terms::Term& s, const Terms::Term& t) {
  const int k = compare_symbols(c.order, s.name(), t.name());
  if (k == kIncomparable) return some_argument_reaches(c, s, 0, t);
  if (k > 0) return above_arguments(c, s, t, 0);
  if (k < 0 || s.arity() != t.arity()) return some_argument_reaches(c, s, 0, t);
  for (size_t i = 0; i < s.arity(); ++i) {
    if (s.arg(i) == t.arg(i)) continue;
    if (lpo_greater(c, s.arg(i), t.arg(i))) return above_arguments(c, s, t, i + 1);
    return some_argument_reaches(c, s, i + 1, t);
  }
  return false;
}

// Two shortcuts come first, each giving what the cases would: without ranks, a variable of t
// missing in s rules s > t out (every case needs t's variables in s); an argument of s that is t
// makes s > t at once.  Rewriting with permutative equations compares a term with a permutation
// of its own arguments, where the second shortcut saves most of the work.  Then the result for
// two large applications is looked up: the definition compares the same pairs of subterms again
// and again down different branches (an argument of s with t, s with an argument of t, and both
// lead to the two arguments), and across comparisons of terms that share subterms.
bool lpo_greater(const Lpo& c, const Terms::Term& s, const Terms::Term& t) {
  if (s == t) return false;
  if (!c.ranks && (t.var_mask() & ~s.var_mask())) return false;
  if (s.is_var()) return t.is_var() && variable_greater(s, t, c.ranks);
  if (t.is_var()) {
    if (Terms::occurs(t.var(), s)) return true;
    return c.ranks && some_argument_reaches(c, s, 0, t);
  }
  for (const Terms::Term& a : s.args())
    if (a == t) return true;
  if (s.size() + t.size() < kMemoSize) return lpo_greater_applications(c, s, t);
  if (const int known = c.memo.find(s.node(), t.node()); known >= 0) return known;
  const bool result = lpo_greater_applications(c, s, t);
  c.memo.put(s.node(), t.node(), result);
  return result;
}

// Working storage of comparisons made without kept results: a table emptied for each.
Comparisons& scratch() {
  static Comparisons* memo = new Comparisons();  // never destroyed: orders are used to the end
  return *memo;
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
  uint32_t largest_id = 0;
  for (const Terms::Name f : greatest_first) largest_id = std::max(largest_id, f.id());
  order.rank.assign(n == 0 ? 0 : largest_id + 1, 0);
  if (!weights.empty()) order.weight.assign(largest_id + 1, 1);
  for (long i = 0; i < n; ++i) {
    order.rank[greatest_first[i].id()] = n - i;
    if (i < static_cast<long>(weights.size())) order.weight[greatest_first[i].id()] = weights[i];
  }
  return order;
}

bool known(const Order& order, Terms::Name f) {
  return rank_of(order, f) > 0;
}

int compare_symbols(const Order& order, Terms::Name f, Terms::Name g) {
  if (f == g) return 0;
  const long rf = rank_of(order, f);
  const long rg = rank_of(order, g);
  const bool known_f = rf > 0;
  const bool known_g = rg > 0;
  if (known_f && known_g) return rf > rg ? 1 : -1;
  if (order.unknown_incomparable && order.kind == Kind::Lpo) return kIncomparable;
  if (known_f != known_g) return known_f ? 1 : -1;
  return Terms::compare(f, g) > 0 ? 1 : -1;
}

bool greater(const Order& order, const Terms::Term& s, const Terms::Term& t,
             const VariableRanks* ranks) {
  if (order.kind == Kind::Kbo) return kbo_greater(order, s, t, ranks);
  Comparisons& memo = scratch();
  memo.clear();
  return lpo_greater(Lpo{order, ranks, memo}, s, t);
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
