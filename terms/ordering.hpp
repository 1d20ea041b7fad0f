// Reduction orders that are total on ground terms (module Ordering): the lexicographic path order
// and the Knuth-Bendix order over a total precedence.
//
// An Order ranks the symbols it knows (a larger rank is a greater symbol) and, for KBO, weighs
// them.  Every other symbol ranks below all known ones, the unknown ones among themselves by the
// byte order of their names, and weighs 1; so the precedence is total on any signature, and both
// orders are then total on ground terms, closed under substitution and contexts.  Comparisons on
// terms with variables hold for every ground instance, which is what ordered rewriting needs.
//
// The comparisons follow the textbook definitions with lexicographic status:
//   LPO: s = f(s1..sn) > t iff some si = t or si > t; or t = g(t1..tm), s > every tj, and f > g
//        or f = g and (s1..sn) is lexicographically greater than (t1..tm); a variable t is below
//        every s != t that contains it.
//   KBO: every variable occurs in s at least as often as in t, and w(s) > w(t), or w(s) = w(t)
//        and t is a variable (s is then f^k(t) with f unary of weight 0), or f > g, or f = g and
//        the arguments are lexicographically greater.  Variables weigh 1.
// Admissibility of the KBO weights (constants at least 1, a unary symbol of weight 0 greatest) is
// the certificate reader's to check; the comparison takes the weights as given.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "terms/terms.hpp"

namespace Ordering {

enum class Kind { Lpo, Kbo };

struct Order {
  Kind kind = Kind::Lpo;
  std::vector<Terms::Name> precedence;        // the known symbols, greatest first
  std::unordered_map<uint32_t, long> rank;    // by name id; larger is greater
  std::unordered_map<uint32_t, long> weight;  // by name id (KBO only)
  // Compare the symbols outside the precedence with no symbol but themselves, so that s > t
  // holds only when it holds wherever they are placed (LPO only: a KBO comparison still takes
  // them as described above).
  bool unknown_incomparable = false;
};

// returns: an order of the kind whose precedence lists the symbols greatest first, with the given
// weights (empty for LPO, else one per symbol).
Order make_order(Kind kind, const std::vector<Terms::Name>& greatest_first,
                 const std::vector<long>& weights = {});

// What compare_symbols gives for two symbols that an LPO with unknown_incomparable does not order.
constexpr int kIncomparable = 2;
// returns: -1, 0 or 1 as f is below, the same as, or above g in the precedence, or kIncomparable.
int compare_symbols(const Order& order, Terms::Name f, Terms::Name g);
// A case of a case split over the orderings of variables: each variable's rank, a greater rank
// standing for a greater instance (no two variables of one case share a rank).
using VariableRanks = std::unordered_map<Terms::Variable, long, Terms::VariableHash>;

// returns: s > t in the order (never for s = t).  With ranks: s > t for every ground instance
// that orders the instances of the ranked variables as their ranks.  Two variables are then
// compared by rank, which LPO also uses below a symbol (f(x) is above y when x ranks above y);
// every other comparison stays as without ranks, so each case of the definitions still holds for
// all such instances.
bool greater(const Order& order, const Terms::Term& s, const Terms::Term& t,
             const VariableRanks* ranks = nullptr);
// returns: every rule decreases.
bool orients(const Order& order, const std::vector<Terms::Rule>& rules);
// returns: e.g. "lpo f > g > e" or "kbo f:0 > g:1 > e:1", the known symbols greatest first.
std::string describe(const Order& order);

}  // namespace Ordering
