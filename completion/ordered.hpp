// Ordered (unfailing) completion (module Ordered), the engine of --ordered.
//
// Standard completion must orient every equation; ordered completion keeps the equations that no
// order can orient beside the rules and still decides the conjectures.  The system carries one
// reduction order that is total on ground terms (an LPO or KBO over a total precedence, see
// terms/ordering.hpp) and orients every rule.  The order comes from the termination prover as a
// certificate (termination/certificate.hpp), re-checked here; an equation the current order
// already orients needs no question at all.
//
// Ordered rewriting applies every rule, and an equation in either direction to an instance that
// decreases in the order.  An equation whose right side has variables that its left side lacks
// rewrites with those variables set to the least constant of the signature in the current order
// (the least ground term for LPO and KBO): if any instance of the right side is below the redex,
// so is that one, since replacing a subterm by a smaller one makes the term smaller.  Such an
// equation takes part in the overlaps like every other one, in both directions (a side that is a
// variable is never rewritten and never overlapped into).
// A new fact that the current order does not orient may have several ways into the system: each
// direction that the prover certifies together with the rules, and staying an equation.  The run
// then splits, as standard completion does: each branch is a copy of the run that takes one of
// them, and the branches are searched best-first, by the sizes of their waiting pairs and of their
// rules and equations.  The run being worked on yields to a cheaper branch after each new fact; a
// branch whose search runs out is closed.  Every branch is a fair ordered completion of the same
// axioms, so a conjecture proved in any branch follows (its proof is checked from the axioms).
// With branches, the current order settles a fact only when every placement of the symbols outside
// its precedence orients it the same way; a direction that only the default precedence of those
// symbols gives is the preferred branch, beside the other direction and the equation.  Branches
// are searched only when the run is to give a complete system (--complete, or no conjectures): a
// conjecture that follows is proved in every fair branch, so there they would only share the time.
// The work is a queue of pairs, smallest first (now and then the oldest); a new critical pair is
// weighed by its normal forms at the time and left out when they are equal.  A critical pair of an
// entry that has since left the system is dropped when it comes up (the entry returns reduced, with
// pairs of its own).  A pair is normalized; if its sides differ it becomes a fact: a rule when the
// current order or a new certified one orients it, an equation otherwise.  The new fact reduces the
// older ones (a reducible one goes back into the queue) and its extended critical pairs with every
// rule and equation, equations taken in both directions, join the queue.  A critical pair is left
// out when one of its sides is above its peak in the current order (no ground instance of the
// peak is then rewritten to it); since the order may change, the final check does not rely on it.
//
// Why a fair run decides every ground goal that follows.  The order is total on ground terms, so
// every ground instance of an equation is either trivial or oriented, and the ground instances
// that decrease form a terminating rewrite relation contained in the equational theory.  Our
// rewriter reduces exactly the ground terms that relation reduces (the least-constant instance
// decreases whenever some instance does).  When every extended critical pair between the facts
// is ground-joinable, that relation is confluent on ground terms (critical-pair lemma on ground
// instances), so two ground terms are equal in the theory iff their normal forms are identical.
// Selection is fair (every pair is taken in the end: each selection out of kOldestEvery takes the
// oldest one), so a ground equation that follows has a proof from finitely many facts, all of
// which are derived at some finite point, after which its two sides join: the search proves it.
//
// Conjectures are Skolemized (their variables become fresh constants).  A negated conjecture
// s != t with variables is the exception: it is refuted by any instance of s = t, and is decided
// with a fresh symbol q and fresh constants yes and no: the hypotheses q(X,X,Y1..Yn) = yes and
// q(s,t,X1..Xn) = no join the system (the Xi being the goal's variables).  Every fact derived
// from the latter is q(u,v,w1..wn) = no where, for some instance i, u = i(s), v = i(t) and
// wi = i(Xi) hold in the theory (q occurs in no axiom, so only the axioms act inside it); when u
// and v unify with a unifier m, Xi := m(wi) (other variables set to the least constant) is a
// candidate instance, tried by normalizing its two sides.  yes = no follows exactly when some
// instance of s = t follows, so a fair run meets a candidate that joins; a ground-complete system
// in which yes and no have different normal forms shows that none follows.
// A conjecture follows as soon as both sides (of the instance) have the same normal form; its
// proof is the chain of equation instances, replayed by the independent checker of
// terms/derivation.hpp from the axioms before the verdict is given.  When the queue runs empty, a
// check from scratch with the final order takes every extended critical pair of the system and
// every axiom, and tests each for ground joinability: both sides have the same normal form, or the
// normal forms are an instance of an equation of the system in a context (ordered_redundancy.hpp),
// or they join in every case of a split over the orderings of their variables.  The pairs that fail
// go back into the queue.  Only when none fails is the system ground-complete: on ground terms,
// ordered rewriting is then convergent and equal normal forms mean equality, so a conjecture whose
// normal forms differ does not follow.  When the failing pairs bring nothing new the search has run
// out, as in standard mode (Heap.EmptyHeap).
#pragma once

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "completion/conjectures.hpp"
#include "completion/result.hpp"
#include "termination/checker.hpp"
#include "terms/derivation.hpp"
#include "terms/index.hpp"
#include "terms/ordering.hpp"
#include "terms/terms.hpp"

namespace Ordered {

// A rule or an equation of the system, with the number of its fact.
struct Entry {
  Terms::Equation equation;
  long fact;
};

// One way of using an entry for rewriting: lhs -> rhs, unconditionally for a rule, only on
// instances that decrease in the order for an equation; extra: rhs has variables lhs lacks.
struct Direction {
  Terms::Term lhs, rhs;
  long fact;
  bool ordered;
  bool extra;
};

struct System {
  Ordering::Order order;
  std::vector<Entry> rules;
  std::vector<Entry> equations;
  // The least constant of the signature in order, which the variables of a right side that its
  // left side lacks stand for when rewriting (none: such directions do not rewrite).
  std::optional<Terms::Term> least;
};

// A pair in the work: start, and the chain of steps to its other side (empty: start itself).
struct Pair {
  Terms::Term start;
  std::vector<Derivation::Step> steps;
  const Terms::Term& end() const { return steps.empty() ? start : steps.back().term; }
};

// Whether an equation is balanced: both sides have the same variables, neither side is a variable.
// An instance of a balanced equation is ground-joinable with it.
bool balanced_equation(const Terms::Equation& e);
// The directions of the system: rules, then equations both ways (but never from a variable).
std::vector<Direction> directions(const System& system);

// A rewriter over a system that changes (see ordered.cpp): the directions sit in discrimination
// trees of their left sides (terms/index.hpp), one for the rules and one for the equations, and
// follow the system through add and remove instead of being rebuilt for every new fact.  A root
// step takes the first direction that applies in the order of directions (system): rules before
// equations, each group in the order its entries were added.
class Rewriter {
 public:
  // needs: system outlives the rewriter.  Its order and least constant are read at every use;
  // its entries are taken now, and later changes to them reach the rewriter only by add and
  // remove.
  explicit Rewriter(const System& system);
  // changes: the directions of entry join the rewriter, as a rule's with rule, else as an
  // equation's; they come after every direction of their kind already there.
  void add(const Entry& entry, bool rule);
  // changes: the directions of the entry of fact leave the rewriter (nothing when it has none).
  void remove(long fact);

  // returns: the result of one root step at t, with the fact used, or nothing.
  std::optional<Derivation::Step> root_step(const Terms::Term& t) const;
  // changes: steps, extended by the rewrite steps taken (whole terms).
  // returns: the normal form of t (innermost, leftmost first).
  Terms::Term normalize(const Terms::Term& t, std::vector<Derivation::Step>& steps) const;
  // returns: the normal form of t, as normalize gives it.
  Terms::Term normal_form(const Terms::Term& t) const;
  // returns: some subterm of t has a root step (normalize would take a step).
  bool reducible(const Terms::Term& t) const;
  // returns: the normal form of t in one case of a split over the orderings of variables:
  // equations rewrite the instances that decrease for every ground instance ordered as ranks
  // say, and least (when given) replaces the system's least constant.
  Terms::Term normalize_in_case(const Terms::Term& t, const Ordering::VariableRanks& ranks,
                                const Terms::Term* least) const;

 private:
  struct Slot {
    Direction direction;
    uint64_t added;  // the addition that brought it
    bool live;
  };
  using Memo = std::unordered_map<Terms::Term, uint64_t, Terms::TermHash>;
  // One normalization: how it orders, what it remembers and records, and where it stands (the
  // terms above the one being normalized, each with the argument it is in).
  struct Walk {
    Walk(const Ordering::VariableRanks* ranks, const Terms::Term* least, Memo& memo,
         std::vector<Derivation::Step>* steps, bool stop_at_redex)
        : ranks(ranks), least(least), memo(memo), steps(steps), stop_at_redex(stop_at_redex) {}
    const Ordering::VariableRanks* ranks;
    const Terms::Term* least;
    Memo& memo;
    std::vector<Derivation::Step>* steps;
    bool stop_at_redex;
    bool found_redex = false;
    std::vector<std::pair<const Terms::Term*, size_t>> path;
  };

  // changes: the memo, emptied when the order or the least constant changed since the last use.
  void refresh() const;
  // returns: the first step at the root of t by a direction added after since.
  std::optional<Derivation::Step> step_at(const Terms::Term& t, uint64_t since,
                                          const Walk& walk) const;
  std::optional<Derivation::Step> first_step(const Index::DiscriminationTree& tree,
                                             const Terms::Term& t, uint64_t since,
                                             const Walk& walk) const;
  Terms::Term normalize_within(Terms::Term u, Walk& walk) const;

  const System& system_;
  Index::DiscriminationTree rules_, equations_;  // values: positions in slots_
  std::vector<Slot> slots_;
  std::unordered_map<long, std::vector<uint32_t>> slots_of_fact_;
  uint64_t additions_ = 0;
  // Terms found irreducible, each with the number of additions made when it was last shown so:
  // only directions added since then can rewrite it (removals never make a term reducible).
  mutable Memo irreducible_;
  // The order and least constant the memo holds for.
  mutable Ordering::Order memo_order_;
  mutable std::optional<Terms::Term> memo_least_;
  mutable std::vector<uint32_t> candidates_;  // working storage of step_at
};

// returns: the extended critical pairs of inner overlapping into outer (outer renamed apart),
// each as the chain outer-rhs-instance <- peak -> peak with the inner rhs put in; with filter, only
// those whose peak is not below either side.
std::vector<Pair> overlaps(const Direction& inner, const Direction& outer,
                           const Ordering::Order& order, bool filter);
// needs: inner and outer share no variable.
// changes: found, extended by the pairs overlaps would give, without renaming.
void overlaps_apart(const Direction& inner, const Direction& outer, const Ordering::Order& order,
                    bool filter, std::vector<Pair>& found);
// returns: d with shift added to the suffix of every variable.
Direction renamed(const Direction& d, long shift);
// returns: every extended critical pair of the system, unfiltered.
std::vector<Pair> all_critical_pairs(const System& system);
// returns: s = t is shown ground-joinable: equal normal forms, or normal forms subsumed by an
// equation of the system (ordered_redundancy.hpp), or, for pairs of at most four variables, equal
// normal forms in every case of the split over the orderings of their variables (equal variables
// identified, the others ranked), the least constant taking part in the split as the bottom.
bool ground_joinable(const System& system, const Rewriter& rewriter, const Terms::Term& s,
                     const Terms::Term& t);
// returns: the pairs among every critical pair of the system and the axioms (the facts numbered in
// axioms) that the test above does not show ground-joinable.
std::vector<Pair> ground_check_failures(const System& system,
                                        const std::vector<Derivation::Fact>& facts,
                                        const std::vector<long>& axioms);

// The line that opens the report of a ground-complete system that keeps equations.
inline constexpr const char* kGroundCompletionBanner = "******* GROUND COMPLETION *******";

// How a run reports and orients.
struct Settings {
  bool report = true;      // verdicts and the system on the standard channels
  bool ask_prover = true;  // orient beyond the current order with certified orders
  // A run of its own within a larger one (proving equations again for a certificate): it neither
  // arms the time-out nor runs longer than this many seconds; 0 for a run of the command line.
  double seconds = 0;
  // Split the run where a new fact has several orientations (each certified direction, and
  // staying an equation), and search the branches best-first, when the run is to give a complete
  // system; else take the first of them.
  bool branch = true;
  // The order the run starts from (an LPO or KBO whose precedence is given); none: the empty
  // precedence.
  std::optional<Ordering::Order> order = std::nullopt;
};

// Runs ordered completion on the equations (axioms and hypotheses) and decides the conjectures,
// reporting as standard mode does.  returns: what it shows of each conjecture, with their proofs
// and the facts, and the ground-complete system (complete is false when the run stopped because
// every conjecture follows and --complete is off, or when settings.seconds ran out).  Throws
// Heap::EmptyHeap when the search runs out.  The prover is asked through session, under the
// run's settings (--complete, the time-out).
Completion::Result run(const std::vector<Terms::Equation>& equations,
                       const std::vector<Conjectures::Conjecture>& conjectures,
                       Checker::Session& session, const Settings& settings = Settings());

}  // namespace Ordered
