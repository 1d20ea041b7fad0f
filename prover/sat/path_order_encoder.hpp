// The path orders (LPO, RPO, KBO), with or without an argument filtering, as one SAT encoder.
//
// What the orders share lives here once: a level per symbol (f > g iff level(f) > level(g),
// comparator circuits on free numbers of ceil(log2(#symbols)) bits), the optional status bits,
// the optional argument filtering, the memo tables over pairs of terms, the deadline, and the
// decoding of a model. Only the comparison of two terms whose (filtered) roots are both function
// symbols differs between the orders: the LPO cases (subterm, precedence, lexicographic or
// multiset by status) or the KBO cases (variable condition, weight, precedence, lexicographic).
//
// With a filtering each symbol gets a collapse flag and a keep flag per argument (a collapsing
// symbol keeps exactly one). Two memoised literal families over pairs of unfiltered subterms
// describe the filtered terms: equal(s,t) for filter(s) = filter(t) and greater(s,t) for
// filter(s) > filter(t). A collapsing root passes the question to its kept argument; otherwise
// the order's cases apply to the kept arguments. A variable is below a term iff it occurs in the
// filtered term. Without a filtering equality of terms is syntactic equality: the encoding is
// then that of the plain order, with no filtering variables at all. KBO (weights summed over the
// occurrence counts of the two terms, those common to both sides cancelling) is encoded only
// without a filtering.
//
// The checkers (check/lpo.hpp, check/kbo.hpp, check/argument_filter.hpp) compute the orders
// directly and share nothing with this encoder.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "check/argument_filter.hpp"
#include "check/kbo.hpp"
#include "check/lpo.hpp"
#include "core/trs.hpp"
#include "sat/formula.hpp"

namespace Termination {

enum class PathOrderKind { Lpo, Kbo };
// Which statuses the solver may give symbols of two or more arguments (LPO only): none (left to
// right), right to left as well, or also multiset (only without a filtering).
enum class StatusChoice { None, Reversal, Full };

struct PathOrderShape {
  PathOrderKind kind = PathOrderKind::Lpo;
  bool filtering = false;  // LPO only
  StatusChoice status = StatusChoice::None;
};

class PathOrderEncoder {
 public:
  // Changes: adds the variables of every symbol (and for KBO the admissibility clauses).
  // Throws: std::logic_error for KBO with a filtering.
  PathOrderEncoder(Formula& formula, const Trs& trs, PathOrderShape shape);

  // Returns: a literal for filter(s) > filter(t) (bottom once the formula has expired).
  Lit greater(TermId s, TermId t);
  // Returns: a literal for filter(s) = filter(t).
  Lit equal(TermId s, TermId t);
  Lit greater_equal(TermId s, TermId t) { return formula_.disj(greater(s, t), equal(s, t)); }
  // Needs: a filtering shape. Returns: for each rule of weak, whether its root's rules are usable
  // for pairs with respect to the filtering (see usable_encoding.hpp).
  std::vector<Lit> usable(const std::vector<Rule>& weak, const std::vector<Rule>& pairs);

  // Needs: the formula was solved satisfiable. Returns: the parameters of the model.
  Levels levels() const;
  std::vector<int> weights() const;    // KBO only
  std::vector<Status> status() const;  // empty without a status choice
  ArgumentFilter filter() const;       // filtering only

 private:
  struct Occurrences;

  void add_symbol(SymbolId f);
  void require_admissible_weights();
  // Returns: a literal for level(f) > level(g), made once per pair (memoised).
  Lit precedes(SymbolId f, SymbolId g);
  Lit encode_greater(TermId s, TermId t);
  Lit encode_equal(TermId s, TermId t);
  Lit same_root(TermId s, TermId t);
  template <class Part>
  Lit through_kept(TermId u, Part part);
  Lit lpo_case(TermId s, TermId t);
  Lit lpo_head(TermId s, TermId t);
  Lit same_status_case(SymbolId f, SymbolId g, TermId s, TermId t);
  Lit multiset(TermId s, TermId t);
  Lit lexicographic(TermId s, TermId t, bool reversed);
  Lit kbo_case(TermId s, TermId t);
  Lit variable_condition(const Occurrences& occurrences);
  std::pair<Lit, Lit> compare_weights(const Occurrences& occurrences);
  void collect(TermId t, long sign, Occurrences& out);

  Formula& formula_;
  const TermBank& bank_;
  const Signature& signature_;
  PathOrderShape shape_;
  std::vector<Bits> levels_;
  std::vector<Bits> weights_;             // KBO only
  std::vector<Lit> multiset_, reversed_;  // status bits by symbol (both false: left to right)
  std::vector<Lit> collapse_;             // by symbol; bottom without a filtering
  std::vector<std::vector<Lit>> keep_;    // by symbol and argument; top without a filtering
  std::unordered_map<std::uint64_t, Lit> greater_memo_, equal_memo_;
  std::vector<Lit> precedence_memo_;  // by pair of symbols; 0: not made yet
};

}  // namespace Termination
