// Direct KBO comparison (see kbo.hpp).
#include "check/kbo.hpp"

#include "core/term_ops.hpp"

namespace Termination {
namespace {

// The weight is found recursively: a variable weighs 1, and an application weighs its symbol's
// weight plus its arguments' weights. For example, f(x, a) with w(f) = 1 and w(a) = 2 weighs 4.
long weight(const TermBank& bank, const KboProof& proof, TermId t) {
  if (bank.is_variable(t)) return 1;
  long w = proof.weights[bank.symbol_of(t)];
  for (TermId a : bank.args(t)) w += weight(bank, proof, a);
  return w;
}

// Each variable of t must occur in s at least as often; otherwise instantiating that variable with
// a heavy term could make t outweigh s.
bool variables_dominate(const TermBank& bank, TermId s, TermId t) {
  for (VarId x : variables_of(bank, t))
    if (count_variable(bank, s, x) < count_variable(bank, t, x)) return false;
  return true;
}

}  // namespace

bool kbo_admissible(const Signature& signature, const KboProof& proof) {
  int n = signature.size();
  if (static_cast<int>(proof.weights.size()) != n || static_cast<int>(proof.levels.size()) != n)
    return false;
  for (SymbolId f = 0; f < n; ++f) {
    // Negative weights are refused, and so are constants of weight 0.
    if (proof.weights[f] < 0 || (signature.arity(f) == 0 && proof.weights[f] < 1)) return false;
    // Only a unary symbol of weight 0 needs the precedence check; its level must be strictly above
    // the level of every other symbol.
    if (signature.arity(f) != 1 || proof.weights[f] != 0) continue;
    for (SymbolId g = 0; g < n; ++g)
      if (g != f && proof.levels[g] >= proof.levels[f]) return false;
  }
  return true;
}

bool kbo_greater(const TermBank& bank, const KboProof& proof, TermId s, TermId t) {
  // Equal ids and a variable on the left both give false, because neither can be strictly greater.
  if (s == t || bank.is_variable(s)) return false;
  // For a variable t, the answer is whether t occurs inside s; s is known not to be a variable at
  // this point.
  if (bank.is_variable(t)) return is_subterm(bank, t, s);
  if (!variables_dominate(bank, s, t)) return false;
  long ws = weight(bank, proof, s), wt = weight(bank, proof, t);
  // Unequal weights decide the comparison at once; the precedence and the arguments are consulted
  // only on a tie.
  if (ws != wt) return ws > wt;
  SymbolId f = bank.symbol_of(s), g = bank.symbol_of(t);
  // With different roots, equal levels give false, because the precedence is strict.
  if (f != g) return proof.levels[f] > proof.levels[g];
  const auto& ss = bank.args(s);
  const auto& ts = bank.args(t);
  // Equal roots mean equal arity, and the first differing argument pair decides recursively; if
  // all arguments are equal, the result is false.
  for (std::size_t k = 0; k < ss.size(); ++k)
    if (ss[k] != ts[k]) return kbo_greater(bank, proof, ss[k], ts[k]);
  return false;
}

bool kbo_orients(const Trs& trs, const KboProof& proof) {
  if (!kbo_admissible(trs.signature, proof)) return false;
  for (const Rule& rule : trs.rules)
    if (!kbo_greater(trs.bank, proof, rule.lhs, rule.rhs)) return false;
  return true;
}

std::string describe_weights(const Signature& signature, const KboProof& proof) {
  std::string out;
  for (SymbolId f = 0; f < signature.size(); ++f) {
    if (f > 0) out += ", ";
    out += "w(" + signature.name(f) + ") = " + std::to_string(proof.weights[f]);
  }
  return out;
}

}  // namespace Termination
