// The check of an uncurrying step, written apart from the transform so that a mistake in one is
// not repeated in the other.
//
// The check trusts nothing of the claim but its symbol table, and checks that table too: the
// original is applicative with the claimed application symbol, every constant f has exactly
// aa(f) + 1 uncurried symbols of arities 0 ... aa(f), all distinct. It then builds every rule
// the uncurried system must hold (the eta-saturated rules uncurried, and the uncurrying rules)
// in the claimed system's bank and looks each up among the claimed rules, both taken with their
// variables renamed canonically. Extra claimed rules do no harm: termination of a larger system
// implies termination of a smaller one.
#include "check/uncurry_check.hpp"

#include <algorithm>
#include <set>

#include "core/term_ops.hpp"

namespace Termination {
namespace {

constexpr int kDeepest = 2000;

class UncurryCheck {
 public:
  UncurryCheck(const Trs& trs, const Uncurrying& claim)
      : trs_(trs), claim_(claim), out_(*claim.system) {}

  CheckResult run() {
    if (!applicative())
      return CheckResult::refuse("not applicative with the claimed application symbol");
    if (!arities_recorded())
      return CheckResult::refuse("a left side applies a variable, or a term is too deep");
    if (!symbols_fit()) return CheckResult::refuse("the symbol table does not fit");
    for (const Rule& rule : out_.rules) claimed_.insert(canonical(rule));
    for (std::size_t i = 0; i < trs_.rules.size(); ++i)
      if (!saturated_rules_present(trs_.rules[i]))
        return CheckResult::refuse("an uncurried form of rule " + std::to_string(i + 1) +
                                   " is missing");
    if (!uncurrying_rules_present()) return CheckResult::refuse("an uncurrying rule is missing");
    return CheckResult::accept();
  }

 private:
  bool is_application(TermId t) const {
    return !trs_.bank.is_variable(t) && trs_.bank.symbol_of(t) == claim_.application;
  }

  bool applicative() const {
    const Signature& sig = trs_.signature;
    if (claim_.application < 0 || claim_.application >= sig.size()) return false;
    for (SymbolId f = 0; f < sig.size(); ++f)
      if (sig.arity(f) != (f == claim_.application ? 2 : 0)) return false;
    return true;
  }

  // The number of applications above the head of t's spine, and that head.
  std::pair<int, TermId> head_of(TermId t) const {
    int n = 0;
    for (; is_application(t); ++n) t = trs_.bank.args(t)[0];
    return {n, t};
  }

  // Changes: arity_ for every constant heading a spine in t. Returns: false when t is a left
  // side that applies a variable, or is too deep.
  bool visit(TermId t, bool left) {
    if (trs_.bank.depth(t) > kDeepest) return false;
    auto [n, head] = head_of(t);
    if (trs_.bank.is_variable(head)) {
      if (left && n > 0) return false;
    } else {
      int& known = arity_[trs_.bank.symbol_of(head)];
      known = std::max(known, n);
    }
    for (TermId u = t; is_application(u); u = trs_.bank.args(u)[0])
      if (!visit(trs_.bank.args(u)[1], left)) return false;
    return true;
  }

  bool arities_recorded() {
    arity_.assign(trs_.signature.size(), 0);
    for (const Rule& rule : trs_.rules)
      for (TermId side : {rule.lhs, rule.rhs})
        for (VarId v : variables_of(trs_.bank, side)) first_fresh_ = std::max(first_fresh_, v + 1);
    for (const Rule& rule : trs_.rules)
      if (trs_.bank.is_variable(rule.lhs) || !visit(rule.lhs, true) || !visit(rule.rhs, false))
        return false;
    return true;
  }

  bool symbols_fit() const {
    const Signature& sig = out_.signature;
    std::set<SymbolId> used;
    auto fits = [&](SymbolId g, int arity) {
      return g >= 0 && g < sig.size() && sig.arity(g) == arity && used.insert(g).second;
    };
    if (!fits(claim_.uncurried_application, 2)) return false;
    if (claim_.curried.size() != static_cast<std::size_t>(trs_.signature.size())) return false;
    for (SymbolId f = 0; f < trs_.signature.size(); ++f) {
      const auto& symbols = claim_.curried[f];
      std::size_t expected = f == claim_.application ? 0 : arity_[f] + 1;
      if (symbols.size() != expected) return false;
      for (std::size_t n = 0; n < symbols.size(); ++n)
        if (!fits(symbols[n], static_cast<int>(n))) return false;
    }
    return true;
  }

  TermId application(TermId s, TermId t) {
    return out_.bank.apply(claim_.uncurried_application, {s, t});
  }

  // Returns: the uncurried form of t applied to the (already uncurried) arguments after.
  TermId uncurried(TermId t, std::vector<TermId> after) {
    if (is_application(t)) {
      after.insert(after.begin(), uncurried(trs_.bank.args(t)[1], {}));
      return uncurried(trs_.bank.args(t)[0], std::move(after));
    }
    TermId head;
    std::size_t taken = 0;
    if (trs_.bank.is_variable(t)) {
      head = out_.bank.variable(trs_.bank.variable_of(t));
    } else {
      SymbolId f = trs_.bank.symbol_of(t);
      taken = std::min<std::size_t>(after.size(), arity_[f]);
      head = out_.bank.apply(claim_.curried[f][taken],
                             std::vector<TermId>(after.begin(), after.begin() + taken));
    }
    for (std::size_t i = taken; i < after.size(); ++i) head = application(head, after[i]);
    return head;
  }

  bool present(TermId lhs, TermId rhs) { return claimed_.contains(canonical(Rule{lhs, rhs})); }

  bool saturated_rules_present(const Rule& rule) {
    auto [n, head] = head_of(rule.lhs);
    TermId lhs = rule.lhs, rhs = rule.rhs;
    if (!present(uncurried(lhs, {}), uncurried(rhs, {}))) return false;
    std::vector<TermId> added;
    for (int i = n; i < arity_[trs_.bank.symbol_of(head)]; ++i) {
      added.push_back(out_.bank.variable(first_fresh_ + i));
      if (!present(uncurried(lhs, added), uncurried(rhs, added))) return false;
    }
    return true;
  }

  bool uncurrying_rules_present() {
    for (SymbolId f = 0; f < trs_.signature.size(); ++f) {
      if (f == claim_.application) continue;
      std::vector<TermId> xs;
      for (int i = 0; i < arity_[f]; ++i) {
        TermId before = out_.bank.apply(claim_.curried[f][i], xs);
        xs.push_back(out_.bank.variable(first_fresh_ + i));
        if (!present(application(before, xs.back()), out_.bank.apply(claim_.curried[f][i + 1], xs)))
          return false;
      }
    }
    return true;
  }

  // The rule with its variables numbered canonically by first occurrence.
  std::pair<TermId, TermId> canonical(const Rule& rule) {
    std::vector<VarId> vars = variables_of(out_.bank, rule.lhs);
    collect_variables(out_.bank, rule.rhs, vars);
    Substitution renaming;
    for (std::size_t i = 0; i < vars.size(); ++i)
      renaming.emplace(vars[i], out_.bank.canonical_variable(static_cast<int>(i)));
    return {apply(out_.bank, rule.lhs, renaming), apply(out_.bank, rule.rhs, renaming)};
  }

  const Trs& trs_;
  const Uncurrying& claim_;
  Trs& out_;
  std::vector<int> arity_;
  VarId first_fresh_ = 0;  // past every variable of the original rules
  std::set<std::pair<TermId, TermId>> claimed_;
};

}  // namespace

CheckResult check_uncurrying(const Trs& trs, const Uncurrying& claimed) {
  if (!claimed.system) return CheckResult::refuse("no uncurried system");
  return UncurryCheck(trs, claimed).run();
}

}  // namespace Termination
