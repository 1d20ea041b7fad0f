// Replaying loop witnesses by plain rewriting (see loop.hpp).
#include "check/loop.hpp"

namespace Termination {

// Checks the rule index and the position, matches the rule's left side onto the subterm there,
// adds the extra bindings, instantiates the right side and splices it in. -1 signals any failure.
TermId rewrite_step(Trs& trs, TermId t, const RewriteStep& step) {
  if (step.rule < 0 || step.rule >= static_cast<int>(trs.rules.size())) return -1;
  if (!valid_position(trs.bank, t, step.position)) return -1;
  const Rule& rule = trs.rules[step.rule];
  Substitution sigma;
  if (!match(trs.bank, rule.lhs, subterm_at(trs.bank, t, step.position), sigma)) return -1;
  // emplace does not overwrite, so a variable already bound by the match keeps its matched image.
  for (const auto& [v, u] : step.extra) sigma.emplace(v, u);  // bound variables keep the match
  return replace_at(trs.bank, t, step.position, apply(trs.bank, rule.rhs, sigma));
}

CheckResult check_loop(Trs& trs, const LoopWitness& witness) {
  if (witness.steps.empty()) return CheckResult::refuse("the loop has no steps");
  TermId t = witness.start;
  for (std::size_t i = 0; i < witness.steps.size(); ++i) {
    // Each step works on the previous step's result; a failure is reported with the 1-based number
    // of the step.
    t = rewrite_step(trs, t, witness.steps[i]);
    if (t < 0) return CheckResult::refuse("step " + std::to_string(i + 1) + " does not apply");
  }
  if (!valid_position(trs.bank, t, witness.context))
    return CheckResult::refuse("the last term has no position " +
                               position_to_string(witness.context));
  // mu starts empty, so the start term is matched freshly against the subterm of the last term.
  Substitution mu;
  if (!match(trs.bank, witness.start, subterm_at(trs.bank, t, witness.context), mu))
    return CheckResult::refuse("the subterm at " + position_to_string(witness.context) +
                               " is no instance of the start term");
  return CheckResult::accept();
}

// Replays the same steps as check_loop and stops with a note at the first step that does not
// apply; rule numbers are printed 1-based.
std::string describe_loop(Trs& trs, const LoopWitness& witness) {
  std::string out = "loop of length " + std::to_string(witness.steps.size()) + " starting from " +
                    to_string(trs, witness.start) + "\n";
  TermId t = witness.start;
  for (const RewriteStep& step : witness.steps) {
    t = rewrite_step(trs, t, step);
    if (t < 0) return out + "  (step does not apply)\n";
    out += "  -> " + to_string(trs, t) + "   [rule " + std::to_string(step.rule + 1) + " at " +
           position_to_string(step.position) + "]\n";
  }
  out += "the subterm at position " + position_to_string(witness.context) +
         " is an instance of the start term\n";
  return out;
}

}  // namespace Termination
