// Replaying pattern-rule proofs (see pattern_rules.hpp).
#include "check/pattern_rules.hpp"

#include <algorithm>
#include <set>

#include "core/restrict_warning.hpp"

namespace Termination {
namespace {

// Powers and offsets in a witness are small; a larger one is refused rather than computed.
constexpr int kLargestPower = 16;

using Chain = std::vector<const Substitution*>;

// Applies the substitutions in chain order, so the chain {a, b} gives (t a) b.
TermId apply_chain(TermBank& bank, TermId t, const Chain& chain) {
  for (const Substitution* s : chain) t = apply(bank, t, *s);
  return t;
}

// A chain of n copies of s; n = 0 gives the empty chain, which is the identity.
Chain power(const Substitution& s, int n) {
  return Chain(static_cast<std::size_t>(n), &s);
}

// The result applies a first and then b.
Chain join(Chain a, const Chain& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bool agree_on(TermBank& bank, const std::set<VarId>& vars, const Chain& a, const Chain& b) {
  // The chains agree on x when applying both to the variable x yields the same term id.
  return std::all_of(vars.begin(), vars.end(), [&](VarId x) {
    TermId t = bank.variable(x);
    return apply_chain(bank, t, a) == apply_chain(bank, t, b);
  });
}

// Returns: true iff the compositions a and b are the same substitution (they can differ only on
// variables that one of their members binds).
bool same_substitution(TermBank& bank, const Chain& a, const Chain& b) {
  // Only variables bound by some member can be moved by either composition, so checking them is
  // enough.
  std::set<VarId> vars;
  for (const Chain* chain : {&a, &b})
    for (const Substitution* s : *chain)
      for (const auto& entry : *s) vars.insert(entry.first);
  return agree_on(bank, vars, a, b);
}

// Returns: V(t, s), the variables of t closed under taking the variables of their images by s.
std::set<VarId> reach(const TermBank& bank, TermId t, const Substitution& s) {
  // Uses a worklist: every variable reached is followed through its image under s until no new
  // variable appears.
  std::vector<VarId> todo = variables_of(bank, t);
  std::set<VarId> seen(todo.begin(), todo.end());
  while (!todo.empty()) {
    VarId x = todo.back();
    todo.pop_back();
    auto it = s.find(x);
    if (it == s.end()) continue;
    for (VarId y : variables_of(bank, it->second))
      if (seen.insert(y).second) todo.push_back(y);
  }
  return seen;
}

// Each variable bound by a or by b is mapped to its image under a followed by b, and bindings that
// map a variable back to itself are dropped. For example, a = {x := f(y)} and b = {y := z} give {x
// := f(z), y := z}.
Substitution compose(TermBank& bank, const Substitution& a, const Substitution& b) {
  Substitution out;
  for (const Substitution* s : {&a, &b})
    for (const auto& entry : *s) {
      TermId x = bank.variable(entry.first);
      TermId image = apply(bank, apply(bank, x, a), b);
      if (image != x) out[entry.first] = image;
    }
  return out;
}

// A plain rule has no pumping and no closing substitution on either side.
bool plain(const PatternRule& rule) {
  return rule.lhs.pump.empty() && rule.lhs.close.empty() && rule.rhs.pump.empty() &&
         rule.rhs.close.empty();
}

// Returns: t with the subterm at p rewritten by rule i, or -1 when it is no instance of its left
// side or the rule's right side has a variable its left side lacks.
TermId rewrite_at(Trs& trs, TermId t, const Position& p, int i) {
  if (i < 0 || i >= static_cast<int>(trs.rules.size())) return -1;
  if (!valid_position(trs.bank, t, p)) return -1;
  const Rule& rule = trs.rules[i];
  Substitution d;
  if (!match(trs.bank, rule.lhs, subterm_at(trs.bank, t, p), d)) return -1;
  // Every variable of the right side must be bound by the match, so the rewrite introduces no free
  // variables.
  for (VarId x : variables_of(trs.bank, rule.rhs))
    if (!d.contains(x)) return -1;
  return replace_at(trs.bank, t, p, apply(trs.bank, rule.rhs, d));
}

std::optional<PatternTerm> absorb(TermBank& bank, const PatternTerm& side, const Substitution& d) {
  // The binding d must commute with the pumping substitution, since d then pump must equal pump
  // then d.
  if (!same_substitution(bank, {&d, &side.pump}, {&side.pump, &d})) return std::nullopt;
  // The closing substitution must swallow d: d followed by close must equal close alone.
  if (!same_substitution(bank, {&d, &side.close}, {&side.close})) return std::nullopt;
  return PatternTerm{apply(bank, side.base, d), side.pump, side.close};
}

// Returns: the side with its variables renamed by the permutation p, or nothing when p binds a
// variable to a non-variable or two variables to the same one, or moves a variable it does not
// bind.
std::optional<PatternTerm> rename(TermBank& bank, const PatternTerm& side, const Substitution& p) {
  // The inverse sends each image variable back to its source; a non-variable image or two
  // variables with the same image fail here.
  Substitution inverse;
  for (const auto& [x, t] : p) {
    if (!bank.is_variable(t)) return std::nullopt;
    if (!inverse.emplace(bank.variable_of(t), bank.variable(x)).second) return std::nullopt;
  }
  // Every image must itself be bound by p, so that p permutes its own domain.
  for (const auto& entry : inverse)
    if (!p.contains(entry.first)) return std::nullopt;
  // x (p' s p) and x (p' c) differ from x only for x bound by p, s or c.
  std::set<VarId> vars;
  for (const Substitution* s : {&p, &side.pump, &side.close})
    for (const auto& entry : *s) vars.insert(entry.first);
  PatternTerm out{apply(bank, side.base, p), {}, {}};
  for (VarId x : vars) {
    const TermId v = bank.variable(x);
    // back is the preimage of x under p, so the new pump is the old pump conjugated by p and the
    // new close is the old close after the inverse renaming; only non-identity images are stored.
    const TermId back = apply(bank, v, inverse);
    if (TermId t = apply_chain(bank, back, {&side.pump, &p}); t != v) out.pump[x] = t;
    if (TermId t = apply(bank, back, side.close); t != v) out.close[x] = t;
  }
  return out;
}

std::optional<PatternRule> rewrite_with(Trs& trs, PatternRule k, const PatternRule& lemma,
                                        const PatternStep& step) {
  TermBank& bank = trs.bank;
  const PatternTerm& side = k.rhs;
  // The subterm at the position must be the lemma's left base exactly, with no matching.
  if (!valid_position(bank, side.base, step.position)) return std::nullopt;
  const TermId u = lemma.lhs.base;
  const TermId v = lemma.rhs.base;
  if (subterm_at(bank, side.base, step.position) != u) return std::nullopt;
  const Substitution& r = step.first;
  // On the variables reachable from u through the pump, the pattern's pumping must equal the
  // lemma's left pumping, and its closing must equal the lemma's left closing followed by
  // step.first. The same is then required at v for the lemma's right side.
  const std::set<VarId> at_u = reach(bank, u, side.pump);
  if (!agree_on(bank, at_u, {&side.pump}, {&lemma.lhs.pump})) return std::nullopt;
  if (!agree_on(bank, at_u, {&side.close}, {&lemma.lhs.close, &r})) return std::nullopt;
  const std::set<VarId> at_v = reach(bank, v, side.pump);
  if (!agree_on(bank, at_v, {&side.pump}, {&lemma.rhs.pump})) return std::nullopt;
  if (!agree_on(bank, at_v, {&side.close}, {&lemma.rhs.close, &r})) return std::nullopt;
  // Only the right base changes; both sides keep their substitutions.
  k.rhs.base = replace_at(bank, side.base, step.position, v);
  return k;
}

const PatternRule* earlier_rule(const std::vector<PatternRule>& earlier, int index) {
  // An index is valid only if it names a rule replayed before this step.
  if (index < 0 || index >= static_cast<int>(earlier.size())) return nullptr;
  return &earlier[index];
}

std::string substitution_to_string(const Trs& trs, const Substitution& s) {
  // The entries are sorted by variable so the output does not depend on the map's iteration order.
  std::vector<std::pair<VarId, TermId>> entries(s.begin(), s.end());
  std::sort(entries.begin(), entries.end());
  std::string out = "[";
  for (const auto& [x, t] : entries) {
    if (out.size() > 1) out += ", ";
    out += trs.variable_name(x) + " := " + to_string(trs, t);
  }
  return out + "]";
}

KORVATH_RESTRICT_FALSE_POSITIVE_BEGIN
std::string step_reason(const PatternStep& step) {
  // Proof steps are labelled P1, P2, ... by their 1-based index.
  auto ref = [](int i) { return "P" + std::to_string(i + 1); };
  switch (step.kind) {
    case PatternStepKind::Start:
      return "rule " + std::to_string(step.rule + 1) + " at " + position_to_string(step.position);
    case PatternStepKind::Create:
      return "pattern created from " + ref(step.premise);
    case PatternStepKind::Instantiate:
      return "instance of " + ref(step.premise);
    case PatternStepKind::Pump:
      return ref(step.premise) + " under pumping and closing substitutions";
    case PatternStepKind::AbsorbLeft:
    case PatternStepKind::AbsorbRight:
      return ref(step.premise) + ", a commuting binding moved into the base term";
    case PatternStepKind::RenameRight:
      return ref(step.premise) + ", variables of the right side renamed";
    case PatternStepKind::Rewrite:
      return ref(step.premise) + ", rule " + std::to_string(step.rule + 1) + " at " +
             position_to_string(step.position);
    case PatternStepKind::RewriteWith:
      return ref(step.premise) + ", " + ref(step.lemma) + " at " +
             position_to_string(step.position);
  }
  return "";
}
KORVATH_RESTRICT_FALSE_POSITIVE_END

}  // namespace

std::optional<PatternRule> apply_pattern_step(Trs& trs, const std::vector<PatternRule>& earlier,
                                              const PatternStep& step) {
  TermBank& bank = trs.bank;
  // Start needs no premise: a single rewrite of a plain term gives the plain pattern rule term ->+
  // result.
  if (step.kind == PatternStepKind::Start) {
    TermId t = rewrite_at(trs, step.term, step.position, step.rule);
    if (t < 0) return std::nullopt;
    return PatternRule{{step.term, {}, {}}, {t, {}, {}}};
  }
  // Every other kind builds on a copy of an earlier pattern rule, and the copy's sides are then
  // edited.
  const PatternRule* premise = earlier_rule(earlier, step.premise);
  if (!premise) return std::nullopt;
  PatternRule k = *premise;
  switch (step.kind) {
    case PatternStepKind::Start:
      break;
    case PatternStepKind::Create: {
      const Substitution& s = step.first;
      const Substitution& t = step.second;
      // Create needs a plain premise whose left base under t equals its right base under s, with s
      // and t commuting; the left side then pumps with s and the right side with t.
      if (!plain(k)) return std::nullopt;
      if (apply(bank, k.lhs.base, t) != apply(bank, k.rhs.base, s)) return std::nullopt;
      if (!same_substitution(bank, {&s, &t}, {&t, &s})) return std::nullopt;
      k.lhs.pump = s;
      k.rhs.pump = t;
      return k;
    }
    case PatternStepKind::Instantiate:
      // Instantiate composes step.first after the existing closing substitution, on both sides
      // alike.
      k.lhs.close = compose(bank, k.lhs.close, step.first);
      k.rhs.close = compose(bank, k.rhs.close, step.first);
      return k;
    case PatternStepKind::Pump:
      // Pump gives a plain premise the same pumping and closing substitutions on both sides.
      if (!plain(k)) return std::nullopt;
      k.lhs.pump = k.rhs.pump = step.first;
      k.lhs.close = k.rhs.close = step.second;
      return k;
    case PatternStepKind::AbsorbLeft:
    case PatternStepKind::AbsorbRight: {
      // The two absorb kinds share the code and differ only in which side they edit.
      PatternTerm& side = step.kind == PatternStepKind::AbsorbLeft ? k.lhs : k.rhs;
      auto absorbed = absorb(bank, side, step.first);
      if (!absorbed) return std::nullopt;
      side = *absorbed;
      return k;
    }
    case PatternStepKind::RenameRight: {
      auto renamed = rename(bank, k.rhs, step.first);
      if (!renamed) return std::nullopt;
      k.rhs = *renamed;
      return k;
    }
    case PatternStepKind::Rewrite: {
      // An ordinary rule is applied to the right base only.
      TermId t = rewrite_at(trs, k.rhs.base, step.position, step.rule);
      if (t < 0) return std::nullopt;
      k.rhs.base = t;
      return k;
    }
    case PatternStepKind::RewriteWith: {
      const PatternRule* lemma = earlier_rule(earlier, step.lemma);
      if (!lemma) return std::nullopt;
      return rewrite_with(trs, k, *lemma, step);
    }
  }
  // Start is handled before the switch, so this is reached only for a kind the switch does not
  // list.
  return std::nullopt;
}

CheckResult check_nonloop(Trs& trs, const NonLoopWitness& witness) {
  // Steps are replayed in order, and each one may refer to any rule produced before it.
  if (witness.steps.empty()) return CheckResult::refuse("the proof has no steps");
  std::vector<PatternRule> rules;
  for (const PatternStep& step : witness.steps) {
    auto rule = apply_pattern_step(trs, rules, step);
    if (!rule)
      return CheckResult::refuse("step " + std::to_string(rules.size() + 1) + " does not replay");
    rules.push_back(*rule);
  }
  // The multiplier must lie in 1..16 and both offsets in 0..16, so the power chains built below
  // stay short.
  if (witness.multiplier < 1 || witness.multiplier > kLargestPower || witness.offset < 0 ||
      witness.offset > kLargestPower || witness.close_offset < 0 ||
      witness.close_offset > kLargestPower)
    return CheckResult::refuse("a power of the criterion is out of range");
  TermBank& bank = trs.bank;
  const PatternRule& last = rules.back();
  const Substitution& s = last.lhs.pump;
  if (!valid_position(bank, last.rhs.base, witness.position))
    return CheckResult::refuse("the last right side has no position " +
                               position_to_string(witness.position));
  const TermId w = subterm_at(bank, last.rhs.base, witness.position);
  // w must equal the left base pumped offset times by the left pumping substitution s.
  if (w != apply_chain(bank, last.lhs.base, power(s, witness.offset)))
    return CheckResult::refuse("the subterm at the position is not the pumped left side");
  const std::set<VarId> at_w = reach(bank, w, last.rhs.pump);
  // On the variables reachable from w, the right pumping must equal s applied multiplier times.
  if (!agree_on(bank, at_w, {&last.rhs.pump}, power(s, witness.multiplier)))
    return CheckResult::refuse("the right pumping substitution is not a power of the left one");
  // On the same variables, the right closing must equal s applied close_offset times, followed by
  // the left closing and then witness.extra.
  if (!agree_on(bank, at_w, {&last.rhs.close},
                join(power(s, witness.close_offset), {&last.lhs.close, &witness.extra})))
    return CheckResult::refuse("the right closing substitution does not fit the left one");
  return CheckResult::accept();
}

KORVATH_RESTRICT_FALSE_POSITIVE_BEGIN
std::string pattern_to_string(const Trs& trs, const PatternTerm& p) {
  std::string out = to_string(trs, p.base);
  // A pumping substitution is printed with "^n"; a closing one is printed plainly after it.
  if (!p.pump.empty()) out += " " + substitution_to_string(trs, p.pump) + "^n";
  if (!p.close.empty()) out += " " + substitution_to_string(trs, p.close);
  return out;
}
KORVATH_RESTRICT_FALSE_POSITIVE_END

KORVATH_RESTRICT_FALSE_POSITIVE_BEGIN
std::string describe_nonloop(Trs& trs, const NonLoopWitness& witness) {
  std::string out =
      "non-looping: pattern rules, each rewriting in one or more steps for every "
      "n >= 0 and every instance\n";
  std::vector<PatternRule> rules;
  for (const PatternStep& step : witness.steps) {
    auto rule = apply_pattern_step(trs, rules, step);
    // Stops at the first step that fails to replay, as check_nonloop does.
    if (!rule) return out + "  (step does not apply)\n";
    rules.push_back(*rule);
    out += "  P" + std::to_string(rules.size()) + ": " + pattern_to_string(trs, rule->lhs) +
           " ->+ " + pattern_to_string(trs, rule->rhs) + "   [" + step_reason(step) + "]\n";
  }
  // A multiplier of 1 is left out, and the two offsets are added together. For example, multiplier
  // 2, offset 1 and close_offset 0 read as "2n + 1".
  const std::string m = witness.multiplier == 1 ? "" : std::to_string(witness.multiplier);
  const int plus = witness.offset + witness.close_offset;
  out +=
      "the subterm at position " + position_to_string(witness.position) + " of P" +
      std::to_string(rules.size()) + "'s right side is its left side with n replaced by " + m +
      "n" + (plus ? " + " + std::to_string(plus) : std::string()) +
      (witness.extra.empty() ? std::string()
                             : ", instantiated by " + substitution_to_string(trs, witness.extra)) +
      "\n";
  return out;
}

KORVATH_RESTRICT_FALSE_POSITIVE_END

}  // namespace Termination
