// Search for pattern-rule proofs (see nonloop_search.hpp).
#include "loops/nonloop_search.hpp"

#include <algorithm>
#include <set>

namespace Termination {
namespace {

constexpr int kMaxSteps = 4000;    // pattern rules derived in one search
constexpr int kSeedSteps = 3;      // innermost steps after a lemma's first step
constexpr int kClosingSteps = 4;   // innermost steps after a lemma's base case
constexpr int kMainSteps = 6;      // innermost steps after a lemma is used
constexpr int kMaxOffset = 6;      // e and f of the criterion
constexpr int kMaxMultiplier = 3;  // m of the criterion
constexpr int kMaxTermSize = 60;

// How a lemma was made, so that it can be made again with a larger pumping substitution.
struct Lemma {
  int seed = -1;  // the plain rule s ->+ t it pumps
  Substitution theta;
  Substitution delta;  // the base case
  Position position;
  int rule = -1;
  int index = -1;          // the finished lemma (u, s, c) -> (v, t, d)
  std::vector<int> chain;  // the base case and each innermost step after it, ending in index
};

class NonLoopSearch {
 public:
  NonLoopSearch(Trs& trs, const Deadline& deadline)
      : trs_(trs), bank_(trs.bank), deadline_(deadline) {}

  std::optional<NonLoopWitness> run() {
    std::vector<Lemma> lemmas;
    for (int seed : seeds()) {
      Substitution sigma, theta;
      const PatternRule& r = rules_[seed];
      if (!differences(r.lhs.base, r.rhs.base, sigma, theta) || sigma.empty()) continue;
      for (Lemma& lemma : close(seed, sigma, theta)) lemmas.push_back(std::move(lemma));
    }
    for (const Lemma& lemma : lemmas)
      for (int k : lemma.chain)
        if (auto w = renamed_criterion(k)) return w;
    for (const Lemma& lemma : lemmas)
      for (int i = 0; i < static_cast<int>(trs_.rules.size()); ++i)
        if (auto w = use(i, lemma, true)) return w;
    return std::nullopt;
  }

 private:
  // Returns: the index of the rule the step derives, or -1 when it does not apply.
  int add(const PatternStep& step) {
    deadline_.check();
    if (static_cast<int>(rules_.size()) >= kMaxSteps) return -1;
    auto rule = apply_pattern_step(trs_, rules_, step);
    if (!rule) return -1;
    steps_.push_back(step);
    rules_.push_back(*rule);
    return static_cast<int>(rules_.size()) - 1;
  }

  PatternStep step(PatternStepKind kind, int premise, Substitution first = {},
                   Substitution second = {}) {
    PatternStep s;
    s.kind = kind;
    s.premise = premise;
    s.first = std::move(first);
    s.second = std::move(second);
    return s;
  }

  Rule renamed(int i) { return renamed_apart(bank_, trs_.rules[i]); }

  // Returns: a position and rule of an innermost redex of t, or nothing for a normal form.
  std::optional<std::pair<Position, int>> innermost_redex(TermId t) {
    const std::vector<TermId> subterms = function_subterms(bank_, t);
    for (std::size_t i = subterms.size(); i-- > 0;) {
      for (int j = 0; j < static_cast<int>(trs_.rules.size()); ++j) {
        Substitution d;
        if (match(bank_, trs_.rules[j].lhs, subterms[i], d))
          return std::pair{function_positions(bank_, t)[i], j};
      }
    }
    return std::nullopt;
  }

  // Returns: k followed by up to limit innermost rewrite steps of its right side, each index.
  std::vector<int> rewrite_innermost(int k, int limit) {
    std::vector<int> out{k};
    for (int n = 0; n < limit; ++n) {
      TermId t = rules_[out.back()].rhs.base;
      if (bank_.size(t) > kMaxTermSize) break;
      auto redex = innermost_redex(t);
      if (!redex) break;
      PatternStep s = step(PatternStepKind::Rewrite, out.back());
      s.position = redex->first;
      s.rule = redex->second;
      int next = add(s);
      if (next < 0) break;
      out.push_back(next);
    }
    return out;
  }

  // Returns: plain rules s ->+ t to pump: each rule, and each subterm of a right side narrowed
  // once, each followed by a few innermost steps.
  std::vector<int> seeds() {
    std::vector<int> out;
    auto start = [&](TermId u, const Position& q, int j) {
      PatternStep s;
      s.term = u;
      s.position = q;
      s.rule = j;
      int k = add(s);
      if (k < 0) return;
      for (int i : rewrite_innermost(k, kSeedSteps)) out.push_back(i);
    };
    const int rules = static_cast<int>(trs_.rules.size());
    for (int j = 0; j < rules; ++j) start(trs_.rules[j].lhs, {}, j);
    // One renamed copy of each rule serves every narrowing: each makes a seed of its own.
    std::vector<Rule> copies;
    for (int j = 0; j < rules; ++j) copies.push_back(renamed(j));
    for (int i = 0; i < rules; ++i) {
      Substitution renaming;
      const TermId r = rename_apart(bank_, trs_.rules[i].rhs, renaming);
      for (TermId c : function_subterms(bank_, r)) {
        const std::vector<Position> positions = function_positions(bank_, c);
        const std::vector<TermId> subterms = function_subterms(bank_, c);
        for (std::size_t q = 0; q < positions.size(); ++q) {
          deadline_.check();
          for (int j = 0; j < rules; ++j) {
            if (!unifiable(bank_, subterms[q], copies[j].lhs)) continue;
            if (auto mgu = unify(bank_, subterms[q], copies[j].lhs))
              start(apply(bank_, c, *mgu), positions[q], j);
          }
        }
      }
    }
    return out;
  }

  // Changes: binds in sigma what s has where t has a variable, in theta what t has where s has
  // one. Returns: false when s and t differ under one symbol each or a binding clashes.
  bool differences(TermId s, TermId t, Substitution& sigma, Substitution& theta) {
    if (s == t) return true;
    if (bank_.is_variable(t)) return sigma.emplace(bank_.variable_of(t), s).first->second == s;
    if (bank_.is_variable(s)) return theta.emplace(bank_.variable_of(s), t).first->second == t;
    if (bank_.symbol_of(s) != bank_.symbol_of(t)) return false;
    for (std::size_t i = 0; i < bank_.args(s).size(); ++i)
      if (!differences(bank_.args(s)[i], bank_.args(t)[i], sigma, theta)) return false;
    return true;
  }

  // Returns: the pumped seed with each base case found by narrowing its right side once, each
  // rewritten innermost.
  std::vector<Lemma> close(int seed, const Substitution& sigma, const Substitution& theta) {
    std::vector<Lemma> out;
    const int created = add(step(PatternStepKind::Create, seed, sigma, theta));
    if (created < 0) return out;
    const PatternRule pumped = rules_[created];
    std::vector<VarId> vars = variables_of(bank_, pumped.lhs.base);
    collect_variables(bank_, pumped.rhs.base, vars);
    const std::vector<Position> positions = function_positions(bank_, pumped.rhs.base);
    const std::vector<TermId> subterms = function_subterms(bank_, pumped.rhs.base);
    std::vector<Rule> copies;
    for (int j = 0; j < static_cast<int>(trs_.rules.size()); ++j) copies.push_back(renamed(j));
    for (std::size_t q = 0; q < positions.size(); ++q)
      for (int j = 0; j < static_cast<int>(trs_.rules.size()); ++j) {
        if (!unifiable(bank_, subterms[q], copies[j].lhs)) continue;
        auto mgu = unify(bank_, subterms[q], copies[j].lhs);
        if (!mgu) continue;
        Lemma lemma{seed, theta, {}, positions[q], j, -1, {}};
        for (VarId x : vars)
          if (auto it = mgu->find(x); it != mgu->end()) lemma.delta.emplace(x, it->second);
        lemma.chain = finish(created, lemma);
        if (lemma.chain.empty()) continue;
        lemma.index = lemma.chain.back();
        out.push_back(std::move(lemma));
      }
    return out;
  }

  // Returns: the lemma's base case applied to the pumped rule created and each innermost step
  // after it, or nothing when the base case does not apply.
  std::vector<int> finish(int created, const Lemma& lemma) {
    int k = add(step(PatternStepKind::Instantiate, created, lemma.delta));
    if (k >= 0) k = add(step(PatternStepKind::AbsorbRight, k, lemma.delta));
    if (k < 0) return {};
    PatternStep s = step(PatternStepKind::Rewrite, k);
    s.position = lemma.position;
    s.rule = lemma.rule;
    k = add(s);
    if (k < 0) return {};
    return rewrite_innermost(k, kClosingSteps);
  }

  // Returns: a proof from rule k when the left side pumps one variable and the right side, with
  // it swapped for one that the right side pumps, holds an instance of the left side's base term
  // pumped a few times. The bindings of the left closing substitution that commute with its
  // pumping one are moved into its base term first, then the instance is applied to the rule and
  // moved there too.
  std::optional<NonLoopWitness> renamed_criterion(int k) {
    if (rules_[k].lhs.pump.size() != 1 || rules_[k].rhs.pump.empty()) return std::nullopt;
    k = absorb_close(k);
    const PatternRule rule = rules_[k];
    const VarId y = rule.lhs.pump.begin()->first;
    for (const auto& entry : rule.rhs.pump) {
      const VarId x = entry.first;
      Substitution swap;
      if (x != y) swap = {{x, bank_.variable(y)}, {y, bank_.variable(x)}};
      const TermId t = apply(bank_, rule.rhs.base, swap);
      for (TermId w : function_subterms(bank_, t)) {
        TermId b = rule.lhs.base;
        for (int e = 0; e <= kMaxOffset; ++e, b = apply(bank_, b, rule.lhs.pump)) {
          if (bank_.size(b) > bank_.size(w)) break;
          Substitution d;
          if (!match(bank_, b, w, d)) continue;
          std::erase_if(
              d, [&](const auto& entry) { return entry.second == bank_.variable(entry.first); });
          int j = k;
          if (!d.empty()) {
            j = add(step(PatternStepKind::Instantiate, k, d));
            if (j >= 0) j = add(step(PatternStepKind::AbsorbLeft, j, d));
          }
          if (j >= 0 && !swap.empty()) j = add(step(PatternStepKind::RenameRight, j, swap));
          if (j < 0) continue;
          if (auto witness = criterion(j)) return witness;
        }
      }
    }
    return std::nullopt;
  }

  // Returns: rule k with the bindings of its left closing substitution that touch no variable
  // of its left pumping one moved into the left base term, or k when there are none or that
  // fails.
  int absorb_close(int k) {
    const PatternTerm& side = rules_[k].lhs;
    std::set<VarId> pumped;
    for (const auto& [x, u] : side.pump) {
      pumped.insert(x);
      for (VarId z : variables_of(bank_, u)) pumped.insert(z);
    }
    Substitution d;
    for (const auto& [x, u] : side.close) {
      const std::vector<VarId> vars = variables_of(bank_, u);
      if (!pumped.contains(x) &&
          std::none_of(vars.begin(), vars.end(), [&](VarId z) { return pumped.contains(z); }))
        d.emplace(x, u);
    }
    if (d.empty()) return k;
    const int j = add(step(PatternStepKind::AbsorbLeft, k, d));
    return j < 0 ? k : j;
  }

  // Returns: a proof from rule i with the lemma used at a subterm of its right side. With
  // regrow, a lemma made again with a larger pumping substitution is tried as well.
  std::optional<NonLoopWitness> use(int i, const Lemma& lemma, bool regrow) {
    const PatternRule l = rules_[lemma.index];  // a copy: adding rules moves them
    const Rule rule = renamed(i);
    const std::vector<TermId> subterms = function_subterms(bank_, rule.rhs);
    for (TermId c : subterms) {
      Substitution d;
      if (!match(bank_, c, l.lhs.base, d)) continue;
      const TermId start = apply(bank_, rule.lhs, d);
      PatternStep s;
      s.term = start;
      s.rule = i;
      int k = add(s);
      if (k >= 0) k = add(step(PatternStepKind::Pump, k, l.lhs.pump, l.lhs.close));
      if (k < 0) continue;
      // The lemma's left side is where c was, in the instance of the right side.
      const std::vector<TermId> ends = function_subterms(bank_, rules_[k].rhs.base);
      const std::vector<Position> positions = function_positions(bank_, rules_[k].rhs.base);
      for (std::size_t p = 0; p < ends.size(); ++p) {
        if (ends[p] != l.lhs.base) continue;
        PatternStep w = step(PatternStepKind::RewriteWith, k);
        w.lemma = lemma.index;
        w.position = positions[p];
        const int used = add(w);
        if (used < 0) continue;
        const std::vector<int> chain = rewrite_innermost(used, kMainSteps);
        for (int j : chain)
          if (auto witness = criterion(j)) return witness;
        if (!regrow) continue;
        for (int j : chain)
          if (auto witness = regrown(i, lemma, j)) return witness;
      }
    }
    return std::nullopt;
  }

  // Returns: a proof with the lemma made again with the substitution under which rule k's right
  // side holds its left side's base term, if that extends the lemma's pumping substitution.
  std::optional<NonLoopWitness> regrown(int i, const Lemma& lemma, int k) {
    const Substitution sigma = rules_[lemma.index].lhs.pump;
    const TermId s = rules_[k].lhs.base;
    for (TermId w : function_subterms(bank_, rules_[k].rhs.base)) {
      Substitution grown;
      if (!match(bank_, s, w, grown)) continue;
      std::erase_if(grown, [&](const auto& e) { return e.second == bank_.variable(e.first); });
      bool extends = grown.size() > sigma.size();
      for (const auto& [x, u] : sigma)
        if (auto it = grown.find(x); it == grown.end() || it->second != u) extends = false;
      if (!extends) continue;
      Lemma again = lemma;
      const int created = add(step(PatternStepKind::Create, lemma.seed, grown, lemma.theta));
      if (created < 0) continue;
      again.chain = finish(created, lemma);
      if (again.chain.empty()) continue;
      again.index = again.chain.back();
      if (auto witness = use(i, again, false)) return witness;
    }
    return std::nullopt;
  }

  // Returns: a proof whose last rule is k, if k meets the criterion with small numbers.
  std::optional<NonLoopWitness> criterion(int k) {
    const PatternRule& rule = rules_[k];
    const std::vector<TermId> subterms = function_subterms(bank_, rule.rhs.base);
    const std::vector<Position> positions = function_positions(bank_, rule.rhs.base);
    TermId pumped = rule.lhs.base;
    for (int e = 0; e <= kMaxOffset; ++e, pumped = apply(bank_, pumped, rule.lhs.pump)) {
      for (std::size_t p = 0; p < subterms.size(); ++p) {
        if (subterms[p] != pumped) continue;
        for (int m = 1; m <= kMaxMultiplier; ++m)
          for (int f = 0; f <= kMaxOffset; ++f) {
            NonLoopWitness witness{{}, positions[p], m, e, f, {}};
            if (!extra_for(rule, pumped, f, witness.extra)) continue;
            std::erase_if(witness.extra, [&](const auto& entry) {
              return entry.second == bank_.variable(entry.first);
            });
            witness.steps = steps_;
            witness.steps.resize(k + 1);
            prune(witness);
            if (check_nonloop(trs_, witness).accepted()) return witness;
          }
      }
      if (bank_.size(pumped) > bank_.size(rule.rhs.base)) break;  // no longer a subterm
    }
    return std::nullopt;
  }

  // Changes: binds r so that the right closing substitution is s^f c r on the variables of w,
  // if it can. Returns: whether it could.
  bool extra_for(const PatternRule& rule, TermId w, int f, Substitution& r) {
    std::vector<VarId> vars = variables_of(bank_, w);
    for (std::size_t i = 0; i < vars.size(); ++i)  // V(w, t): what the right pumping reaches
      if (auto it = rule.rhs.pump.find(vars[i]); it != rule.rhs.pump.end())
        collect_variables(bank_, it->second, vars);
    for (VarId x : vars) {
      TermId image = bank_.variable(x);
      for (int n = 0; n < f; ++n) image = apply(bank_, image, rule.lhs.pump);
      image = apply(bank_, image, rule.lhs.close);
      if (!match(bank_, image, apply(bank_, bank_.variable(x), rule.rhs.close), r)) return false;
    }
    return true;
  }

  // Changes: drops the steps the last one does not depend on, renumbering the rest.
  static void prune(NonLoopWitness& witness) {
    std::vector<PatternStep>& steps = witness.steps;
    std::vector<bool> needed(steps.size(), false);
    needed.back() = true;
    for (std::size_t i = steps.size(); i-- > 0;) {
      if (!needed[i]) continue;
      for (int j : {steps[i].premise, steps[i].lemma})
        if (j >= 0) needed[j] = true;
    }
    std::vector<int> renumbered(steps.size(), -1);
    std::vector<PatternStep> kept;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (!needed[i]) continue;
      renumbered[i] = static_cast<int>(kept.size());
      PatternStep s = steps[i];
      if (s.premise >= 0) s.premise = renumbered[s.premise];
      if (s.lemma >= 0) s.lemma = renumbered[s.lemma];
      kept.push_back(std::move(s));
    }
    steps = std::move(kept);
  }

  Trs& trs_;
  TermBank& bank_;
  const Deadline& deadline_;
  std::vector<PatternStep> steps_;
  std::vector<PatternRule> rules_;
};

}  // namespace

std::optional<NonLoopWitness> find_nonloop(Trs& trs, const Deadline& deadline) {
  return NonLoopSearch(trs, deadline).run();
}

}  // namespace Termination
