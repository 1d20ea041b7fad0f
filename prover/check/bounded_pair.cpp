// Obligations and check of bounded pairs (see bounded_pair.hpp).
#include "check/bounded_pair.hpp"

#include <algorithm>

#include "check/interpretation_text.hpp"
#include "core/restrict_warning.hpp"
#include "core/term_ops.hpp"

namespace Termination {
namespace {

// How many times a condition is split into the cases of its rules before giving up.
constexpr int kConditionDepth = 3;

using Obligation = BoundObligation;
using Kind = BoundObligation::Kind;

// The constructors build the tree that BoundedCheck::meets evaluates. All needs every part and Any
// needs at least one. NonNegative and AtLeast compare interpreted values, and -1 marks an unused
// term slot.
Obligation holds() {
  return {};
}
Obligation fails() {
  return {Kind::Fails, -1, -1, {}};
}
Obligation non_negative(TermId a) {
  return {Kind::NonNegative, a, -1, {}};
}
Obligation at_least(TermId a, TermId b) {
  return {Kind::AtLeast, a, b, {}};
}
Obligation any(std::vector<Obligation> parts) {
  return {Kind::Any, -1, -1, std::move(parts)};
}
Obligation all(std::vector<Obligation> parts) {
  return {Kind::All, -1, -1, std::move(parts)};
}

// A symbol is defined when it roots some rule's left side.
std::vector<bool> defined_symbols(const Trs& trs) {
  std::vector<bool> defined(trs.signature.size(), false);
  for (const Rule& rule : trs.rules) defined[trs.bank.symbol_of(rule.lhs)] = true;
  return defined;
}

bool has_defined(const TermBank& bank, const std::vector<bool>& defined, TermId t) {
  for (TermId u : function_subterms(bank, t))
    if (defined[bank.symbol_of(u)]) return true;
  return false;
}

// True when the call's arguments are pairwise distinct variables, compared by term id;
// under_condition needs this before it uses hypothesis.
bool distinct_variables(const TermBank& bank, TermId call) {
  std::vector<TermId> seen;
  for (TermId a : bank.args(call)) {
    if (!bank.is_variable(a) || std::find(seen.begin(), seen.end(), a) != seen.end()) return false;
    seen.push_back(a);
  }
  return true;
}

// True when every variable of t also occurs in u.
bool variables_within(const TermBank& bank, TermId t, TermId u) {
  std::vector<VarId> within = variables_of(bank, u);
  for (VarId v : variables_of(bank, t))
    if (std::find(within.begin(), within.end(), v) == within.end()) return false;
  return true;
}

class ObligationBuilder {
 public:
  explicit ObligationBuilder(DpProblem& problem)
      : problem_(problem), bank_(problem.trs.bank), defined_(defined_symbols(problem.trs)) {}

  // Returns: what [u] >= 0 needs for the pair q, over every pair of the component before it.
  Obligation bound(const std::vector<int>& component, int q) {
    // Only the pairs of the component that have q as a successor contribute. With none of them the
    // All is empty and meets accepts it.
    std::vector<Obligation> parts;
    for (int p : component) {
      const auto& next = problem_.successors[p];
      if (std::find(next.begin(), next.end(), q) != next.end()) parts.push_back(after(p, q));
    }
    return all(std::move(parts));
  }

  bool has_defined(TermId t) const { return Termination::has_defined(bank_, defined_, t); }

 private:
  // Returns: what [u theta] >= 0 needs when pair q follows pair p.
  Obligation after(int p, int q) {
    // The left side of q is renamed apart so that its variables cannot clash with p's. Pairs with
    // different roots never follow each other, so nothing is required.
    TermId t = problem_.pairs[p].rhs;
    Substitution renaming;
    TermId u = rename_apart(bank_, problem_.pairs[q].lhs, renaming);
    if (bank_.symbol_of(t) != bank_.symbol_of(u)) return holds();
    std::vector<TermId> left, right;
    std::vector<int> conditions;
    for (std::size_t k = 0; k < bank_.args(t).size(); ++k) {
      TermId tk = bank_.args(t)[k];
      // An argument holding a defined symbol may rewrite to any value, so it is unified through a
      // fresh variable and kept as a condition for later.
      if (has_defined(tk)) {
        TermId z = bank_.variable(bank_.fresh_variable());
        left.push_back(z), right.push_back(z);
        conditions.push_back(static_cast<int>(k));
      } else {
        left.push_back(tk), right.push_back(bank_.args(u)[k]);
      }
    }
    SymbolId f = bank_.symbol_of(t);
    auto theta = unify(bank_, bank_.apply(f, left), bank_.apply(f, right));
    // No unifier means q cannot follow p, so the bound holds.
    if (!theta) return holds();
    TermId bounded = apply(bank_, u, *theta);
    // The bound may hold outright, or under one of the conditions, each of which states what its
    // call rewrites to.
    std::vector<Obligation> options{non_negative(bounded)};
    for (int k : conditions) {
      TermId call = apply(bank_, bank_.args(t)[k], *theta);
      TermId value = apply(bank_, bank_.args(u)[k], *theta);
      if (usable_condition(call, value))
        options.push_back(under_condition(bounded, call, value, kConditionDepth));
    }
    return any(std::move(options));
  }

  bool usable_condition(TermId call, TermId value) const {
    // A condition is usable only when the call is rooted by a defined symbol over constructor-only
    // arguments, and the value is ground and constructor-only.
    if (bank_.is_variable(call) || !defined_[bank_.symbol_of(call)]) return false;
    for (TermId a : bank_.args(call))
      if (has_defined(a)) return false;
    return variables_of(bank_, value).empty() && !has_defined(value);
  }

  // Returns: what [a] >= 0 needs for all normal instances where call rewrites to value.
  Obligation under_condition(TermId a, TermId call, TermId value, int depth) {
    // Once the depth is used up, only the unconditional bound remains.
    if (depth == 0) return non_negative(a);
    bool pattern = distinct_variables(bank_, call);
    std::vector<Obligation> cases;
    for (const Rule& rule : problem_.trs.rules) {
      if (bank_.symbol_of(rule.lhs) != bank_.symbol_of(call)) continue;
      Substitution renaming;
      TermId l = rename_apart(bank_, rule.lhs, renaming);
      TermId r = apply(bank_, rule.rhs, renaming);
      auto mu = unify(bank_, call, l);
      if (!mu) continue;
      // Rules whose right side has extra variables make the case unprovable.
      if (!variables_within(bank_, r, l)) {  // the step may bring in any term, normal or not
        cases.push_back(fails());
        continue;
      }
      TermId a_mu = apply(bank_, a, *mu), r_mu = apply(bank_, r, *mu);
      // A constructor-only right side must unify with the value. A case with no unifier cannot
      // happen, so it adds nothing.
      if (!has_defined(r_mu)) {
        auto nu = unify(bank_, r_mu, value);
        if (nu) cases.push_back(non_negative(apply(bank_, a_mu, *nu)));
        continue;
      }
      if (!defined_[bank_.symbol_of(r_mu)] || !usable_condition(r_mu, value)) {
        cases.push_back(fails());
        continue;
      }
      std::vector<Obligation> ways{under_condition(a_mu, r_mu, value, depth - 1)};
      // When the call is a pattern and recurses into itself, the bound at the recursive call is an
      // induction hypothesis: [a mu] >= [a] at the next arguments.
      if (pattern && bank_.symbol_of(r_mu) == bank_.symbol_of(call))
        ways.push_back(at_least(a_mu, hypothesis(a, call, r_mu)));
      cases.push_back(any(std::move(ways)));
    }
    // Either a is non-negative outright, or every rule case proves it; an empty case list meets
    // All.
    return any({non_negative(a), all(std::move(cases))});
  }

  // Returns: a with the variables of call (distinct) replaced by the arguments of next.
  TermId hypothesis(TermId a, TermId call, TermId next) {
    // For a call f(x, y) and next f(s(x), z), each x in a becomes s(x) and each y becomes z.
    Substitution rho;
    for (std::size_t i = 0; i < bank_.args(call).size(); ++i)
      rho.emplace(bank_.variable_of(bank_.args(call)[i]), bank_.args(next)[i]);
    return apply(bank_, a, rho);
  }

  DpProblem& problem_;
  TermBank& bank_;
  std::vector<bool> defined_;
};

// The rules usable for t: those of its defined symbols, closed under their right sides.
std::vector<int> rules_usable_for(const Trs& trs, TermId t) {
  // Works from a worklist, visiting each symbol once. Every rule rooted by a reached symbol is
  // taken, and its right side is searched too. The indices are returned sorted.
  std::vector<bool> seen(trs.signature.size(), false);
  std::vector<TermId> todo{t};
  std::vector<int> out;
  while (!todo.empty()) {
    TermId u = todo.back();
    todo.pop_back();
    for (TermId s : function_subterms(trs.bank, u)) {
      SymbolId f = trs.bank.symbol_of(s);
      if (seen[f]) continue;
      seen[f] = true;
      for (std::size_t i = 0; i < trs.rules.size(); ++i)
        if (trs.bank.symbol_of(trs.rules[i].lhs) == f) {
          out.push_back(static_cast<int>(i));
          todo.push_back(trs.rules[i].rhs);
        }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// An integer linear form: the value of a term rooted by a tuple symbol.
struct IntegerForm {
  std::int64_t constant = 0;
  std::map<VarId, std::int64_t> coefficients;
};

// Adds a * b to target. It fails when the product or the sum overflows, and callers then drop the
// whole form.
bool add_scaled(std::int64_t& target, std::int64_t a, std::int64_t b) {
  std::int64_t product;
  if (__builtin_mul_overflow(a, b, &product)) return false;
  return !__builtin_add_overflow(target, product, &target);
}

class BoundedCheck {
 public:
  BoundedCheck(const TermBank& bank, const IntegerInterpretation& interpretation,
               const std::vector<bool>& tuple)
      : bank_(bank), integer_(interpretation.parameters), natural_(integer_) {
    // natural_ is integer_ with every tuple symbol's constant and coefficients set to 0. It
    // evaluates the arguments below tuple roots and the usable rules.
    for (SymbolId f = 0; f < static_cast<SymbolId>(tuple.size()); ++f)
      if (tuple[f]) {
        natural_.constants[f] = 0;
        std::fill(natural_.coefficients[f].begin(), natural_.coefficients[f].end(), 0);
      }
  }

  const LinearInterpretation& natural() const { return natural_; }

  // Returns: [a] - [b] (b may be -1 for 0), or nothing on overflow.
  std::optional<IntegerForm> difference(TermId a, TermId b) {
    IntegerForm out;
    // A b of -1 subtracts nothing. For [a] = 3 + 2x and [b] = 1 + x the form is 2 + x.
    if (!add_value(out, a, 1) || (b >= 0 && !add_value(out, b, -1))) return std::nullopt;
    return out;
  }

  bool at_least(TermId a, TermId b, bool strict) {
    auto d = difference(a, b);
    // This is a sufficient test only: the constant must reach 0 (1 when strict) and every variable
    // coefficient must be non-negative. A form like 2 - x fails even where x <= 2.
    if (!d || d->constant < (strict ? 1 : 0)) return false;
    return std::all_of(d->coefficients.begin(), d->coefficients.end(),
                       [](const auto& entry) { return entry.second >= 0; });
  }

  bool meets(const BoundObligation& o) {
    switch (o.kind) {
      case Kind::Holds:
        return true;
      case Kind::Fails:
        return false;
      case Kind::NonNegative:
        return at_least(o.first, -1, false);
      case Kind::AtLeast:
        return at_least(o.first, o.second, false);
      case Kind::All:
        return std::all_of(o.parts.begin(), o.parts.end(), [&](const auto& p) { return meets(p); });
      case Kind::Any:
        return std::any_of(o.parts.begin(), o.parts.end(), [&](const auto& p) { return meets(p); });
    }
    return false;
  }

 private:
  // Changes: out += sign * [t], t rooted by a tuple symbol. Returns: false on overflow.
  bool add_value(IntegerForm& out, TermId t, std::int64_t sign) {
    // A variable at the root has no tuple value, so the form is rejected.
    if (bank_.is_variable(t)) return false;
    SymbolId f = bank_.symbol_of(t);
    if (!add_scaled(out.constant, sign, integer_.constants[f])) return false;
    const auto& args = bank_.args(t);
    for (std::size_t i = 0; i < args.size(); ++i) {
      std::int64_t a = 0;
      if (__builtin_mul_overflow(sign, integer_.coefficients[f][i], &a)) return false;
      // A zero coefficient skips evaluating its argument, so that argument cannot cause a failure.
      if (a == 0) continue;
      auto inner = evaluate(bank_, natural_, args[i]);
      if (!inner || !add_scaled(out.constant, a, inner->constant)) return false;
      for (const auto& [x, b] : inner->coefficients)
        if (!add_scaled(out.coefficients[x], a, b)) return false;
    }
    return true;
  }

  const TermBank& bank_;
  LinearInterpretation integer_;
  LinearInterpretation natural_;
};

// Returns: true iff the interpretation has the right shape and only tuple symbols have negative
// numbers.
bool well_formed(const Signature& signature, const IntegerInterpretation& interpretation,
                 const std::vector<bool>& tuple) {
  // Needs one constant per symbol and one coefficient per argument. Only tuple symbols may use
  // negative numbers.
  const LinearInterpretation& p = interpretation.parameters;
  int n = signature.size();
  if (static_cast<int>(p.constants.size()) != n || static_cast<int>(p.coefficients.size()) != n)
    return false;
  for (SymbolId f = 0; f < n; ++f) {
    if (static_cast<int>(p.coefficients[f].size()) != signature.arity(f)) return false;
    if (tuple[f]) continue;
    if (p.constants[f] < 0) return false;
    for (std::int64_t a : p.coefficients[f])
      if (a < 0) return false;
  }
  return true;
}

}  // namespace

std::optional<BoundedPairObligations> bounded_pair_obligations(DpProblem& problem,
                                                               const std::vector<int>& component) {
  // The roots of all pair sides become the tuple symbols, and a pair side that is a variable gives
  // no obligations.
  if (!normal_instances_suffice(problem)) return std::nullopt;
  const TermBank& bank = problem.trs.bank;
  BoundedPairObligations out;
  out.tuple.assign(problem.trs.signature.size(), false);
  for (const Rule& pair : problem.pairs)
    for (TermId side : {pair.lhs, pair.rhs}) {
      if (bank.is_variable(side)) return std::nullopt;
      out.tuple[bank.symbol_of(side)] = true;
    }
  // Tuple symbols occur only at the roots of pairs.
  auto tuple_inside = [&](TermId t, bool root_allowed) {
    for (TermId u : function_subterms(bank, t))
      if (out.tuple[bank.symbol_of(u)] && !(root_allowed && u == t)) return true;
    return false;
  };
  // Rules may not contain tuple symbols at all, and pairs of the component contain them only at
  // their roots.
  for (const Rule& rule : problem.trs.rules)
    if (tuple_inside(rule.lhs, false) || tuple_inside(rule.rhs, false)) return std::nullopt;
  ObligationBuilder builder(problem);
  for (int p : component) {
    const Rule pair = problem.pairs[p];
    if (tuple_inside(pair.lhs, true) || tuple_inside(pair.rhs, true)) return std::nullopt;
    if (!variables_within(bank, pair.rhs, pair.lhs)) return std::nullopt;
    // Each argument of a right side that holds a defined symbol records its tuple symbol, its
    // index and the rules usable for it. This lets bounded_pair_removes check those rules against
    // the sign of the coefficient.
    for (std::size_t k = 0; k < bank.args(pair.rhs).size(); ++k) {
      TermId arg = bank.args(pair.rhs)[k];
      if (builder.has_defined(arg))
        out.usable.push_back(UsableArgument{bank.symbol_of(pair.rhs), static_cast<int>(k),
                                            rules_usable_for(problem.trs, arg)});
    }
  }
  // Bounds are pushed in component order, so bounds[i] belongs to component[i].
  for (int q : component) out.bounds.push_back(builder.bound(component, q));
  return out;
}

std::optional<std::vector<int>> bounded_pair_removes(DpProblem& problem,
                                                     const std::vector<int>& component,
                                                     const IntegerInterpretation& interpretation) {
  auto obligations = bounded_pair_obligations(problem, component);
  if (!obligations) return std::nullopt;
  const Trs& trs = problem.trs;
  if (!well_formed(trs.signature, interpretation, obligations->tuple)) return std::nullopt;
  BoundedCheck check(trs.bank, interpretation, obligations->tuple);
  const LinearInterpretation& parameters = interpretation.parameters;
  for (const UsableArgument& usable : obligations->usable) {
    // A positive coefficient needs the usable rules weakly decreasing under natural_. A negative
    // one needs them weakly increasing, and a zero one needs neither.
    std::int64_t a = parameters.coefficients[usable.tuple][usable.argument];
    for (int i : usable.rules) {
      const Rule& rule = trs.rules[i];
      if (a > 0 && !weakly_decreasing(trs.bank, check.natural(), rule.lhs, rule.rhs))
        return std::nullopt;
      if (a < 0 && !weakly_decreasing(trs.bank, check.natural(), rule.rhs, rule.lhs))
        return std::nullopt;
    }
  }
  std::vector<int> strict;
  // Every pair of the component must weakly decrease, or nothing is removed. A pair is returned
  // only when it strictly decreases and its bound obligation is met, so the list may be empty.
  for (std::size_t i = 0; i < component.size(); ++i) {
    const Rule& pair = problem.pairs[component[i]];
    if (!check.at_least(pair.lhs, pair.rhs, false)) return std::nullopt;
    if (check.at_least(pair.lhs, pair.rhs, true) && check.meets(obligations->bounds[i]))
      strict.push_back(component[i]);
  }
  return strict;
}

KORVATH_RESTRICT_FALSE_POSITIVE_BEGIN
std::string describe_interpretation(const Signature& signature,
                                    const IntegerInterpretation& interpretation,
                                    const std::string& separator,
                                    const std::vector<SymbolId>& shown) {
  const LinearInterpretation& parameters = interpretation.parameters;
  return describe_symbols(signature, shown, separator, [&](SymbolId f) {
    std::string sum = linear_sum_text(parameters.coefficients[f]);
    std::int64_t c = parameters.constants[f];
    // Without coefficients the constant stands alone, e.g. "3". Otherwise a non-zero constant is
    // appended with its sign, e.g. a sum S and -2 give "S - 2".
    if (sum.empty())
      sum = std::to_string(c);
    else if (c != 0)
      sum += (c < 0 ? " - " : " + ") + std::to_string(c < 0 ? -c : c);
    return sum;
  });
}
KORVATH_RESTRICT_FALSE_POSITIVE_END

}  // namespace Termination
