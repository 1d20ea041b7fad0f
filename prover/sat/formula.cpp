// Gates with constant folding and sharing; ripple-carry adders, shift-and-add multipliers and
// most-significant-bit-first comparators (see formula.hpp).
#include "sat/formula.hpp"

#include <algorithm>

namespace Termination {
namespace {

// Lets CaDiCaL poll the deadline while it solves: the solver calls terminate() during its search
// and stops once it returns true, which solve then reports as Interrupted.
class DeadlineTerminator : public CaDiCaL::Terminator {
 public:
  explicit DeadlineTerminator(const Deadline& deadline) : deadline_(deadline) {}
  bool terminate() override { return deadline_.expired(); }

 private:
  const Deadline& deadline_;
};

// Bits past the end of a number read as false, so numbers of different widths are added and
// compared as if padded with zeros.
Lit bit(const Bits& a, std::size_t i) {
  return i < a.size() ? a[i] : Formula::bottom();
}

// Returns: the home slot of a gate key in a table of size slots (a power of two).
std::size_t slot_of(std::uint64_t key, std::size_t size) {
  // Multiplies the key, drops its low 20 bits and masks to the table size; the mask works as a
  // modulus only because the size is a power of two.
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & (size - 1);
}

// Returns: a literal as a number below 2^31 that is never 0 (twice its variable, plus one when
// negative).
std::uint64_t packed(Lit a) {
  return a < 0 ? 2 * static_cast<std::uint64_t>(-a) + 1 : 2 * static_cast<std::uint64_t>(a);
}

// Drops leading false bits so each number keeps its shortest width; the constant 0 ends up as the
// empty vector.
void trim(Bits& a) {
  while (!a.empty() && a.back() == Formula::bottom()) a.pop_back();
}

}  // namespace

Formula::Formula(const Deadline& deadline)
    : deadline_(deadline), solver_(std::make_unique<CaDiCaL::Solver>()) {
  solver_->set("quiet", 1);  // the solver must never write to our standard output
  // The unit clause on variable 1 makes top() true and bottom(), its negation, false in every
  // model; variables_ starts at 1, so fresh() never hands that variable out.
  solver_->add(1);
  solver_->add(0);
}

Formula::~Formula() = default;

Lit Formula::fresh() {
  return ++variables_;
}

void Formula::clause(std::span<const Lit> lits) {
  // Once the deadline has passed no clause is added, so what the formula says from then on is not
  // to be trusted.
  if (expired_) return;
  for (Lit a : lits)
    if (a == top()) return;
  // Constants are folded here: a clause holding top was already dropped as satisfied, bottom
  // literals are left out, and a clause of only bottoms reaches the solver empty, making the
  // problem unsatisfiable.
  for (Lit a : lits)
    if (a != bottom()) solver_->add(a);
  solver_->add(0);
}

Lit Formula::conj(Lit a, Lit b) {
  if (expired()) return bottom();
  if (a == bottom() || b == bottom() || a == -b) return bottom();
  if (a == top() || a == b) return b;
  if (b == top()) return a;
  // Sorting the operands lets conj(a, b) and conj(b, a) share one table entry.
  if (a > b) std::swap(a, b);
  Lit& entry = gate(false, a, b);
  if (entry != 0) return entry;
  Lit g = fresh();
  // The entry is stored before the clauses are added; only gate() moves the table, so the
  // reference is still valid at this point.
  entry = g;
  // Tseitin clauses in both directions: g implies a and g implies b, and a together with b implies
  // g.
  clause({-g, a});
  clause({-g, b});
  clause({g, -a, -b});
  return g;
}

// Folds from top: an empty list gives top, and a single bottom makes every later step fold to
// bottom.
Lit Formula::conj(const std::vector<Lit>& lits) {
  if (expired()) return bottom();
  Lit g = top();
  for (Lit a : lits) g = conj(g, a);
  return g;
}

// Folds from bottom, so an empty list gives bottom (false).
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
  // Negations are pulled out because a xor -b is the negation of a xor b; one table entry then
  // serves all four sign combinations, e.g. xor(-3, 5) is returned as the negation of the gate for
  // (3, 5).
  bool negate = false;
  if (a < 0) a = -a, negate = !negate;
  if (b < 0) b = -b, negate = !negate;
  if (a > b) std::swap(a, b);
  Lit& entry = gate(true, a, b);
  if (entry == 0) {
    Lit g = fresh();
    entry = g;
    // These four clauses make g true exactly when a and b differ.
    clause({-g, a, b});
    clause({-g, -a, -b});
    clause({g, -a, b});
    clause({g, a, -b});
  }
  return negate ? -entry : entry;
}

Lit& Formula::gate(bool exclusive, Lit a, Lit b) {
  // Grows once the table would be more than half full, which keeps probe chains short, and
  // rehashes every stored key into a table of twice the size (at least 1024 slots).
  if (2 * (gates_ + 1) > gate_keys_.size()) {
    std::vector<std::uint64_t> keys(std::max<std::size_t>(1024, 2 * gate_keys_.size()), 0);
    std::vector<Lit> literals(keys.size(), 0);
    for (std::size_t i = 0; i < gate_keys_.size(); ++i) {
      if (gate_keys_[i] == 0) continue;
      std::size_t slot = slot_of(gate_keys_[i], keys.size());
      while (keys[slot] != 0) slot = (slot + 1) & (keys.size() - 1);
      keys[slot] = gate_keys_[i];
      literals[slot] = gate_literals_[i];
    }
    gate_keys_.swap(keys);
    gate_literals_.swap(literals);
  }
  // The low bit separates AND gates from XOR gates on the same operands; since packed() is never
  // 0, no key is 0, and 0 can mark an empty slot.
  std::uint64_t key = (packed(a) << 32) | (packed(b) << 1) | (exclusive ? 1 : 0);
  std::size_t slot = slot_of(key, gate_keys_.size());
  // Linear probing: walks forward until it finds the key or an empty slot.
  while (gate_keys_[slot] != 0 && gate_keys_[slot] != key)
    slot = (slot + 1) & (gate_keys_.size() - 1);
  if (gate_keys_[slot] == 0) {
    gate_keys_[slot] = key;
    ++gates_;
  }
  return gate_literals_[slot];
}

Lit Formula::iff(Lit a, Lit b) {
  return -xor_gate(a, b);
}

std::pair<Lit, Lit> Formula::full_adder(Lit a, Lit b, Lit c) {
  Lit sum = xor_gate(xor_gate(a, b), c);
  // The carry is a and b, or c with exactly one of a and b; the inner xor_gate(a, b) is the gate
  // already built for the sum, reused through the table.
  Lit carry = disj(conj(a, b), conj(c, xor_gate(a, b)));
  return {sum, carry};
}

Bits Formula::constant(std::uint64_t v) const {
  Bits out;
  // Least significant bit first: 6 gives [bottom, top, top], and 0 gives no bits at all.
  for (; v != 0; v >>= 1) out.push_back((v & 1) ? top() : bottom());
  return out;
}

Bits Formula::number(int width) {
  Bits out;
  for (int i = 0; i < width; ++i) out.push_back(fresh());
  return out;
}

Bits Formula::add(const Bits& a, const Bits& b) {
  Bits out;
  if (expired()) return out;
  Lit carry = bottom();
  std::size_t width = std::max(a.size(), b.size());
  out.reserve(width + 1);
  for (std::size_t i = 0; i < width; ++i) {
    auto [sum, next] = full_adder(bit(a, i), bit(b, i), carry);
    out.push_back(sum);
    carry = next;
  }
  // Keeps the final carry as an extra bit, so no sum overflows; e.g. 3 + 1, [top, top] plus [top],
  // gives [bottom, bottom, top].
  out.push_back(carry);
  trim(out);
  return out;
}

Bits Formula::multiply(const Bits& a, const Bits& b) {
  Bits out;
  for (std::size_t j = 0; j < b.size(); ++j) {
    if (expired()) return Bits{};
    if (b[j] == bottom()) continue;
    // The partial product for bit j is a shifted up j places, each bit ANDed with b[j];
    // constant-false bits of b were skipped above.
    Bits partial(j, bottom());
    partial.reserve(j + a.size());
    for (Lit x : a) partial.push_back(conj(x, b[j]));
    out = add(out, partial);
  }
  trim(out);
  return out;
}

Bits Formula::scale(const Bits& a, std::uint64_t k) {
  return multiply(a, constant(k));
}

Lit Formula::greater(const Bits& a, const Bits& b) {
  if (expired()) return bottom();
  Lit gt = bottom();
  std::size_t width = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < width; ++i) {
    Lit x = bit(a, i), y = bit(b, i);
    // Working upward from the least significant bit, a differing bit overrides the lower bits'
    // verdict and an equal bit passes it on, so the highest differing bit decides; e.g. 2 [bottom,
    // top] against 1 [top] is false after bit 0 and true after bit 1.
    gt = disj(conj(x, -y), conj(iff(x, y), gt));
  }
  return gt;
}

Lit Formula::equal(const Bits& a, const Bits& b) {
  if (expired()) return bottom();
  Lit eq = top();
  std::size_t width = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < width; ++i) eq = conj(eq, iff(bit(a, i), bit(b, i)));
  return eq;
}

// For the empty number 0 this gives top, since disj of no literals is bottom.
Lit Formula::is_zero(const Bits& a) {
  return -disj(a);
}

SatResult Formula::solve(const Deadline& deadline) {
  if (expired_ || deadline.expired()) return SatResult::Interrupted;
  DeadlineTerminator terminator(deadline);
  solver_->reserve(variables_);  // makes every fresh variable valid for val()
  solver_->connect_terminator(&terminator);
  int result = solver_->solve();
  solver_->disconnect_terminator();
  // CaDiCaL answers 10 for satisfiable and 20 for unsatisfiable; any other answer, including a
  // stop by the terminator, counts as Interrupted.
  if (result == 10) return SatResult::Satisfiable;
  if (result == 20) return SatResult::Unsatisfiable;
  return SatResult::Interrupted;
}

bool Formula::value(Lit a) const {
  if (a == top()) return true;
  if (a == bottom()) return false;
  return solver_->val(a) > 0;
}

std::uint64_t Formula::value(const Bits& a) const {
  std::uint64_t v = 0;
  // Only the low 64 bits are read.
  for (std::size_t i = 0; i < a.size() && i < 64; ++i)
    if (value(a[i])) v |= std::uint64_t{1} << i;
  return v;
}

}  // namespace Termination
