// The expansion of derivations into conversions from the axioms (see conversion.hpp).
//
// Finding a step's position walks down the one path on which the two terms differ, as the
// derivation checker does, and at each position matches the fact's sides onto the two subterms.
// A fact's conversion is kept with its own variables; an instance of it is made by applying the
// step's substitution to every term, which keeps each step a step with the same axiom.
#include "terms/conversion.hpp"

#include <algorithm>
#include <unordered_map>

#include "terms/cp.hpp"
#include "terms/substitution.hpp"

namespace Conversion {
namespace {

using Terms::Term;

struct Located {
  std::vector<size_t> position;
  Terms::Substitution sigma;
  bool left_to_right;
};

bool match_pair(const Term& l, const Term& r, const Term& u, const Term& v,
                Terms::Substitution& sigma) {
  sigma = Terms::Substitution();
  return Terms::match_into(l, u, sigma) && Terms::match_into(r, v, sigma);
}

// returns: where and how the equation turns u into v in one step, if it does.
std::optional<Located> locate(const Terms::Equation& e, Term u, Term v) {
  Located found;
  for (;;) {
    if (match_pair(e.lhs, e.rhs, u, v, found.sigma)) {
      found.left_to_right = true;
      return found;
    }
    if (match_pair(e.rhs, e.lhs, u, v, found.sigma)) {
      found.left_to_right = false;
      return found;
    }
    if (u.is_var() || v.is_var() || !(u.name() == v.name()) || u.arity() != v.arity())
      return std::nullopt;
    long differing = -1;
    for (size_t i = 0; i < u.arity(); ++i)
      if (!(u.arg(i) == v.arg(i))) {
        if (differing >= 0) return std::nullopt;
        differing = static_cast<long>(i);
      }
    if (differing < 0) return std::nullopt;
    found.position.push_back(static_cast<size_t>(differing));
    const Term next_u = u.arg(differing), next_v = v.arg(differing);
    u = next_u;
    v = next_v;
  }
}

class Expander {
 public:
  Expander(const std::vector<Terms::Equation>& axioms, const std::vector<Derivation::Fact>& facts)
      : axioms_(axioms), facts_(facts) {}

  // changes: out, extended by the axiom steps of the chain from start.
  // returns: false when the bound is passed.
  bool chain(const Term& start, const std::vector<Derivation::Step>& steps,
             std::vector<AxiomStep>& out) {
    Term current = start;
    for (const Derivation::Step& step : steps) {
      if (!one_step(step.fact, current, step.term, out)) return false;
      current = step.term;
    }
    return true;
  }

 private:
  bool one_step(long fact, const Term& u, const Term& v, std::vector<AxiomStep>& out) {
    const std::optional<Located> at = locate(facts_[fact].equation, u, v);
    if (!at) return false;
    const std::vector<AxiomStep>* own = of_fact(fact);
    if (own == nullptr) return false;
    if (out.size() + own->size() > kMaxSteps) return false;
    // The fact's conversion runs from its left side; used from right to left it is walked back:
    // the k-th step from the end leads to the term before it (the fact's left side for the first).
    const Term whole_start = u;
    const size_t n = own->size();
    for (size_t k = 0; k < n; ++k) {
      const AxiomStep& s = at->left_to_right ? (*own)[k] : (*own)[n - 1 - k];
      Term reached;
      if (at->left_to_right)
        reached = s.term;
      else
        reached = n - 1 - k == 0 ? facts_[fact].equation.lhs : (*own)[n - 2 - k].term;
      std::vector<size_t> position = at->position;
      position.insert(position.end(), s.position.begin(), s.position.end());
      out.push_back(
          AxiomStep{std::move(position), s.axiom, s.left_to_right == at->left_to_right,
                    Cp::replace_at(whole_start, at->position, Terms::lift(at->sigma, reached))});
    }
    return true;
  }

  // returns: the conversion of a fact from its left side to its right side, or nullptr past the
  // bound.
  const std::vector<AxiomStep>* of_fact(long fact) {
    auto known = done_.find(fact);
    if (known != done_.end()) return known->second ? &*known->second : nullptr;
    std::optional<std::vector<AxiomStep>> steps = build(fact);
    auto [slot, inserted] = done_.emplace(fact, std::move(steps));
    (void)inserted;
    return slot->second ? &*slot->second : nullptr;
  }

  std::optional<std::vector<AxiomStep>> build(long fact) {
    const Derivation::Fact& f = facts_[fact];
    if (f.axiom) return axiom_step(f.equation);
    std::vector<AxiomStep> out;
    if (!chain(f.equation.lhs, f.steps, out)) return std::nullopt;
    return out;
  }

  // The one step of an axiom fact: a variant of an axiom, in either direction.
  std::optional<std::vector<AxiomStep>> axiom_step(const Terms::Equation& e) {
    for (size_t a = 0; a < axioms_.size(); ++a) {
      Terms::Substitution sigma;
      for (bool left_to_right : {true, false}) {
        const Term& l = left_to_right ? axioms_[a].lhs : axioms_[a].rhs;
        const Term& r = left_to_right ? axioms_[a].rhs : axioms_[a].lhs;
        if (match_pair(l, r, e.lhs, e.rhs, sigma))
          return std::vector<AxiomStep>{AxiomStep{{}, a, left_to_right, e.rhs}};
      }
    }
    return std::nullopt;
  }

  const std::vector<Terms::Equation>& axioms_;
  const std::vector<Derivation::Fact>& facts_;
  std::unordered_map<long, std::optional<std::vector<AxiomStep>>> done_;
};

// returns: t with every constant named in constants replaced by the variable at the same index.
Term replaced(const Term& t, const std::vector<Terms::Name>& constants,
              const std::vector<Term>& variables) {
  if (t.is_var() || constants.empty()) return t;
  if (t.arity() == 0) {
    for (size_t i = 0; i < constants.size(); ++i)
      if (t.name() == constants[i]) return variables[i];
    return t;
  }
  std::vector<Term> args;
  bool changed = false;
  for (const Term& a : t.args()) {
    args.push_back(replaced(a, constants, variables));
    changed = changed || !(args.back() == a);
  }
  return changed ? Terms::app(t.name(), std::move(args)) : t;
}

}  // namespace

Lemmas::Lemmas(const std::vector<Terms::Equation>& axioms,
               const std::vector<Derivation::Fact>& facts, std::vector<Terms::Name> fresh_constants)
    : axioms_(axioms), facts_(facts), fresh_constants_(std::move(fresh_constants)) {}

std::optional<std::vector<Step>> Lemmas::chain(const Term& start,
                                               const std::vector<Derivation::Step>& steps,
                                               const std::function<Term(const Term&)>& rename) {
  // The facts needed and not yet stated, found without recursion (derivations nest deeply); a
  // fact uses only facts numbered before it, so stating them by number states every lemma after
  // the ones it uses.
  std::vector<long> needed, work;
  std::unordered_map<long, bool> seen;
  for (const Derivation::Step& step : steps) work.push_back(step.fact);
  while (!work.empty()) {
    const long fact = work.back();
    work.pop_back();
    if (stated_.count(fact) != 0 || !seen.emplace(fact, true).second) continue;
    needed.push_back(fact);
    for (const Derivation::Step& step : facts_[fact].steps) work.push_back(step.fact);
  }
  std::sort(needed.begin(), needed.end());
  for (long fact : needed) stated_.emplace(fact, state(fact));

  std::vector<Step> out;
  Term current = start;
  for (const Derivation::Step& step : steps) {
    const std::optional<Located> at = locate(facts_[step.fact].equation, current, step.term);
    const std::optional<std::pair<Terms::Equation, bool>>& used = stated_.at(step.fact);
    if (!at || !used) return std::nullopt;
    out.push_back(
        Step{at->position, used->first, at->left_to_right == used->second, rename(step.term)});
    current = step.term;
  }
  return out;
}

std::optional<std::pair<Terms::Equation, bool>> Lemmas::state(long fact) {
  const Derivation::Fact& f = facts_[fact];
  if (f.axiom) {
    Terms::Substitution sigma;
    for (const Terms::Equation& a : axioms_) {
      if (match_pair(a.lhs, a.rhs, f.equation.lhs, f.equation.rhs, sigma))
        return std::make_pair(a, true);
      if (match_pair(a.rhs, a.lhs, f.equation.lhs, f.equation.rhs, sigma))
        return std::make_pair(a, false);
    }
    return std::nullopt;
  }
  // Fresh variables for the fresh constants: above every suffix of the chain's terms.
  long top = std::max(f.equation.lhs.max_suffix(), f.equation.rhs.max_suffix());
  for (const Derivation::Step& step : f.steps) top = std::max(top, step.term.max_suffix());
  std::vector<Term> variables;
  for (const Terms::Name& c : fresh_constants_) variables.push_back(Terms::var(c.str(), top + 1));
  const auto general = [&](const Term& t) { return replaced(t, fresh_constants_, variables); };
  const Terms::Equation equation{general(f.equation.lhs), general(f.equation.rhs)};
  std::optional<std::vector<Step>> steps = chain(f.equation.lhs, f.steps, general);
  if (!steps) return std::nullopt;
  lemmas_.push_back(Lemma{equation, std::move(*steps)});
  return std::make_pair(equation, true);
}

std::optional<std::vector<AxiomStep>> expand(const std::vector<Terms::Equation>& axioms,
                                             const std::vector<Derivation::Fact>& facts,
                                             const Term& start,
                                             const std::vector<Derivation::Step>& steps) {
  std::vector<AxiomStep> out;
  Expander expander(axioms, facts);
  if (!expander.chain(start, steps, out)) return std::nullopt;
  return out;
}

}  // namespace Conversion
