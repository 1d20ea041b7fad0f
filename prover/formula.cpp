// Gates with constant folding and sharing; ripple-carry adders, shift-and-add multipliers and
// most-significant-bit-first comparators (see formula.hpp).
#include "formula.hpp"

#include <algorithm>

namespace Termination {
namespace {

// CaDiCaL polls terminate() while it solves. Returning true once the deadline has passed stops it,
// and solve then maps the outcome to Interrupted.
class DeadlineTerminator : public CaDiCaL::Terminator {
 public:
  explicit DeadlineTerminator(const Deadline& deadline) : deadline_(deadline) {}
  bool terminate() override { return deadline_.expired(); }

 private:
  const Deadline& deadline_;
};

// Reading past a number's width gives bottom, so operands of different widths are zero-extended.
// Bits are least significant first.
Lit bit(const Bits& a, std::size_t i) {
  return i < a.size() ? a[i] : Formula::bottom();
}

// Drops constant-false high bits, so zero becomes the empty vector.
void trim(Bits& a) {
  while (!a.empty() && a.back() == Formula::bottom()) a.pop_back();
}

}  // namespace

Formula::Formula(const Deadline& deadline)
    : deadline_(deadline), solver_(std::make_unique<CaDiCaL::Solver>()) {
  solver_->set("quiet", 1);  // the solver must never write to our standard output
  // The unit clause makes variable 1 true in every model.
  solver_->add(1);
  solver_->add(0);
}

Formula::~Formula() = default;

Lit Formula::fresh() {
  return ++variables_;
}

// A clause holding top is already satisfied and is skipped. Bottom literals are dropped, so a
// clause of only bottoms becomes the empty clause and makes the problem unsatisfiable.
void Formula::clause(const std::vector<Lit>& lits) {
  if (expired_) return;
  for (Lit a : lits)
    if (a == top()) return;
  for (Lit a : lits)
    if (a != bottom()) solver_->add(a);
  solver_->add(0);
}

Lit Formula::conj(Lit a, Lit b) {
  if (expired()) return bottom();
  if (a == bottom() || b == bottom() || a == -b) return bottom();
  if (a == top() || a == b) return b;
  if (b == top()) return a;
  // Ordering the operands lets conj(a, b) and conj(b, a) share one cached gate. The three clauses
  // that follow state g <-> a & b.
  if (a > b) std::swap(a, b);
  auto [it, inserted] = gates_.try_emplace({'&', a, b}, 0);
  if (!inserted) return it->second;
  Lit g = fresh();
  it->second = g;
  clause({-g, a});
  clause({-g, b});
  clause({g, -a, -b});
  return g;
}

// Folds from top, so an empty list gives top; disj likewise gives bottom for an empty list.
Lit Formula::conj(const std::vector<Lit>& lits) {
  if (expired()) return bottom();
  Lit g = top();
  for (Lit a : lits) g = conj(g, a);
  return g;
}

Lit Formula::disj(const std::vector<Lit>& lits) {
  if (expired()) return bottom();
  Lit g = bottom();
  for (Lit a : lits) g = disj(g, a);
  return g;
}

Lit Formula::xor_gate(Lit a, Lit b) {
  if (expired()) return bottom();
  if (a == bottom()) return b;
  if (b == bottom()) return a;
  if (a == top()) return -b;
  if (b == top()) return -a;
  if (a == b) return bottom();
  if (a == -b) return top();
  // Uses xor(-a, b) = -xor(a, b) to store only gates over positive operands: xor(-5, 3) looks up
  // key (3, 5) and returns that gate negated.
  bool negate = false;
  if (a < 0) a = -a, negate = !negate;
  if (b < 0) b = -b, negate = !negate;
  if (a > b) std::swap(a, b);
  auto [it, inserted] = gates_.try_emplace({'^', a, b}, 0);
  if (inserted) {
    Lit g = fresh();
    it->second = g;
    clause({-g, a, b});
    clause({-g, -a, -b});
    clause({g, -a, b});
    clause({g, a, -b});
  }
  return negate ? -it->second : it->second;
}

Lit Formula::iff(Lit a, Lit b) {
  return -xor_gate(a, b);
}

std::pair<Lit, Lit> Formula::full_adder(Lit a, Lit b, Lit c) {
  Lit sum = xor_gate(xor_gate(a, b), c);
  // The carry is majority(a, b, c). The repeated xor_gate(a, b) hits the gate cache, so no second
  // gate is made.
  Lit carry = disj(conj(a, b), conj(c, xor_gate(a, b)));
  return {sum, carry};
}

// 6 gives bottom, top, top; 0 gives an empty vector.
Bits Formula::constant(std::uint64_t v) const {
  Bits out;
  for (; v != 0; v >>= 1) out.push_back((v & 1) ? top() : bottom());
  return out;
}

Bits Formula::number(int width) {
  Bits out;
  for (int i = 0; i < width; ++i) out.push_back(fresh());
  return out;
}

// The result is one bit wider than the wider operand to hold the final carry, then trimmed.
Bits Formula::add(const Bits& a, const Bits& b) {
  Bits out;
  if (expired()) return out;
  Lit carry = bottom();
  std::size_t width = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < width; ++i) {
    auto [sum, next] = full_adder(bit(a, i), bit(b, i), carry);
    out.push_back(sum);
    carry = next;
  }
  out.push_back(carry);
  trim(out);
  return out;
}

// Shift-and-add: partial is a shifted by j with every bit ANDed with b[j]; constant-false bits of
// b add nothing, so scale by 0 yields the empty number.
Bits Formula::multiply(const Bits& a, const Bits& b) {
  Bits out;
  for (std::size_t j = 0; j < b.size(); ++j) {
    if (expired()) return Bits{};
    if (b[j] == bottom()) continue;
    Bits partial(j, bottom());
    for (Lit x : a) partial.push_back(conj(x, b[j]));
    out = add(out, partial);
  }
  trim(out);
  return out;
}

Bits Formula::scale(const Bits& a, std::uint64_t k) {
  return multiply(a, constant(k));
}

// Scans upward from bit 0. At each bit, gt becomes "greater here, or equal here and greater
// below", so the highest differing bit decides: 2 against 1 is settled by bit 1.
Lit Formula::greater(const Bits& a, const Bits& b) {
  if (expired()) return bottom();
  Lit gt = bottom();
  std::size_t width = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < width; ++i) {
    Lit x = bit(a, i), y = bit(b, i);
    gt = disj(conj(x, -y), conj(iff(x, y), gt));
  }
  return gt;
}

Lit Formula::equal(const Bits& a, const Bits& b) {
  if (expired()) return bottom();
  Lit eq = top();
  std::size_t width = std::max(a.size(), b.size());
  // Empty against empty compares no bits and stays top.
  for (std::size_t i = 0; i < width; ++i) eq = conj(eq, iff(bit(a, i), bit(b, i)));
  return eq;
}

Lit Formula::is_zero(const Bits& a) {
  return -disj(a);
}

SatResult Formula::solve(const Deadline& deadline) {
  if (expired_ || deadline.expired()) return SatResult::Interrupted;
  DeadlineTerminator terminator(deadline);
  // Variables folded out of every clause would otherwise be unknown to the solver, and val() could
  // not be asked about them.
  solver_->reserve(variables_);  // makes every fresh variable valid for val()
  solver_->connect_terminator(&terminator);
  int result = solver_->solve();
  solver_->disconnect_terminator();
  // 10 and 20 are the solver's satisfiable and unsatisfiable codes; anything else, such as a
  // terminated run, counts as interrupted.
  if (result == 10) return SatResult::Satisfiable;
  if (result == 20) return SatResult::Unsatisfiable;
  return SatResult::Interrupted;
}

bool Formula::value(Lit a) const {
  if (a == top()) return true;
  if (a == bottom()) return false;
  // Meaningful only after solve returned Satisfiable; constants are answered without the solver.
  return solver_->val(a) > 0;
}

std::uint64_t Formula::value(const Bits& a) const {
  std::uint64_t v = 0;
  // Bits past the 64th are ignored.
  for (std::size_t i = 0; i < a.size() && i < 64; ++i)
    if (value(a[i])) v |= std::uint64_t{1} << i;
  return v;
}

}  // namespace Termination
