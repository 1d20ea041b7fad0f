// Propositional formulas and small binary arithmetic on top of CaDiCaL.
//
// The ordering searches describe their constraints as circuits: gates over literals and
// unsigned numbers held as little-endian vectors of literals. Every gate gets a fresh variable
// and the full Tseitin clauses (both directions), because the encoders use gates under both
// polarities. Variable 1 is constant true; gates fold constants and structurally equal gates are
// shared through a table, which keeps the memoised LPO/KBO encodings small. Arithmetic never
// overflows: sums and products widen as needed, so a model's numbers are exactly what the
// circuit says. The solver polls the question's deadline through the terminate callback.
// Gates are shared through an open-addressing table of packed keys: the encoders ask for
// thousands of gates per question, and a node-based map spent more time allocating and freeing
// than the solver spent solving.
//
// Encoders may build formulas quadratic in the size of the rules (two towers of 10,000 symbols
// compared by LPO), so a formula watches the deadline of the search that builds it: it polls
// the clock every few dozen gates, and once the deadline has passed every gate folds to a
// constant and no more clauses are added. Encoders test expired() on entry to their recursive
// steps, so the encoding runs out in a few returns instead of finishing or unwinding a deep
// recursion by exception; solve then reports Interrupted and the search gives up as timed out. What
// a formula says after that point is meaningless, and nothing may be concluded from it.
#pragma once

#include <cadical.hpp>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "core/deadline.hpp"

namespace Termination {

using Lit = int;
using Bits = std::vector<Lit>;  // unsigned number, least significant bit first

enum class SatResult { Satisfiable, Unsatisfiable, Interrupted };

class Formula {
 public:
  // Needs: deadline is the one the formula will be solved under.
  explicit Formula(const Deadline& deadline);
  ~Formula();
  Formula(const Formula&) = delete;
  Formula& operator=(const Formula&) = delete;

  static constexpr Lit top() { return 1; }
  static constexpr Lit bottom() { return -1; }
  // Returns: true once the deadline has passed (polled every few calls; stays true after).
  bool expired() {
    if (!expired_ && ++polls_ % kPollInterval == 0) expired_ = deadline_.expired();
    return expired_;
  }
  // Throws: TimeUp once the deadline has passed (checked now).
  void check() {
    expired_ = expired_ || deadline_.expired();
    if (expired_) throw TimeUp{};
  }
  // Returns: a fresh unconstrained literal.
  Lit fresh();
  // Changes: adds the clause (disjunction of lits) to the problem. The gates add three or four
  // clauses each, by the million on large questions: a list in braces goes straight to the
  // solver, without a vector to allocate and free.
  void clause(std::span<const Lit> lits);
  void clause(std::initializer_list<Lit> lits) { clause(std::span<const Lit>(lits)); }
  // Changes: forces a to hold.
  void require(Lit a) { clause({a}); }

  Lit conj(Lit a, Lit b);
  Lit disj(Lit a, Lit b) { return -conj(-a, -b); }
  Lit conj(const std::vector<Lit>& lits);
  Lit disj(const std::vector<Lit>& lits);
  Lit iff(Lit a, Lit b);
  Lit ite(Lit c, Lit a, Lit b) { return disj(conj(c, a), conj(-c, b)); }

  // Returns: the constant v as bits.
  Bits constant(std::uint64_t v) const;
  // Returns: width fresh bits (a free number below 2^width).
  Bits number(int width);
  Bits add(const Bits& a, const Bits& b);
  Bits multiply(const Bits& a, const Bits& b);
  // Returns: a * k for a constant k.
  Bits scale(const Bits& a, std::uint64_t k);
  Lit greater(const Bits& a, const Bits& b);
  Lit greater_equal(const Bits& a, const Bits& b) { return -greater(b, a); }
  Lit equal(const Bits& a, const Bits& b);
  // Returns: true iff every bit of a is false (a == 0).
  Lit is_zero(const Bits& a);

  // Returns: the solver's answer; Interrupted when the deadline passed during the search.
  SatResult solve(const Deadline& deadline);
  // Needs: solve returned Satisfiable. Returns: the value of a in the model.
  bool value(Lit a) const;
  std::uint64_t value(const Bits& a) const;

 private:
  Lit xor_gate(Lit a, Lit b);
  std::pair<Lit, Lit> full_adder(Lit a, Lit b, Lit c);
  // Returns: the entry of the gate (kind, a, b) in the table, 0 when the gate is new (the
  // caller then stores its literal there). Changes: may grow the table.
  Lit& gate(bool exclusive, Lit a, Lit b);

  static constexpr unsigned kPollInterval = 64;

  Deadline deadline_;
  bool expired_ = false;
  unsigned polls_ = 0;
  std::unique_ptr<CaDiCaL::Solver> solver_;
  int variables_ = 1;
  std::vector<std::uint64_t> gate_keys_;  // 0: empty slot
  std::vector<Lit> gate_literals_;
  std::size_t gates_ = 0;
};

}  // namespace Termination
