// Remembering loops and recalling them for later questions (see loop_memory.hpp).
#include "loops/loop_memory.hpp"

#include <unordered_map>

namespace Termination {
namespace {

constexpr std::size_t kRemembered = 16;
constexpr int kDeepest = 64;  // deeper witnesses are not worth copying around

// Copies terms from one question's bank into another's by names: a symbol by its name (it must
// exist with the same arity), a declared variable by its name, any other variable to a fresh one
// of the target (the same one each time within one copier).
class TermCopier {
 public:
  TermCopier(const Trs& from, Trs& to) : from_(from), to_(to) {}

  // Returns: the copy of t in the target, or -1 when a symbol or variable has no counterpart.
  TermId copy(TermId t) {
    const TermBank& bank = from_.bank;
    if (bank.is_variable(t)) return variable(bank.variable_of(t));
    SymbolId f = to_.signature.find(from_.signature.name(bank.symbol_of(t)));
    if (f < 0 && adds_symbols_)
      f = to_.signature.add(from_.signature.name(bank.symbol_of(t)),
                            from_.signature.arity(bank.symbol_of(t)));
    if (f < 0 || to_.signature.arity(f) != from_.signature.arity(bank.symbol_of(t))) return -1;
    std::vector<TermId> args;
    for (TermId a : bank.copy_args(t)) {
      TermId copied = copy(a);
      if (copied < 0) return -1;
      args.push_back(copied);
    }
    return to_.bank.apply(f, args);
  }
  // Changes: lets copy add symbols missing from the target (for a target of its own).
  void add_missing_symbols() { adds_symbols_ = true; }

 private:
  TermId variable(VarId v) {
    auto found = variables_.find(v);
    if (found != variables_.end()) return found->second;
    VarId image = -1;
    if (v < static_cast<VarId>(from_.variable_names.size())) {
      const std::string& name = from_.variable_names[v];
      for (std::size_t i = 0; i < to_.variable_names.size(); ++i)
        if (to_.variable_names[i] == name) image = static_cast<VarId>(i);
      if (image < 0 && adds_symbols_) {
        image = static_cast<VarId>(to_.variable_names.size());
        to_.variable_names.push_back(name);
        to_.bank.reserve_variables(image + 1);
      }
    }
    if (image < 0) image = to_.bank.fresh_variable();
    return variables_[v] = to_.bank.variable(image);
  }

  const Trs& from_;
  Trs& to_;
  bool adds_symbols_ = false;
  std::unordered_map<VarId, TermId> variables_;
};

bool shallow(const TermBank& bank, const LoopWitness& witness) {
  if (bank.depth(witness.start) > kDeepest) return false;
  for (const RewriteStep& step : witness.steps)
    for (const auto& [v, t] : step.extra)
      if (bank.depth(t) > kDeepest) return false;
  return true;
}

// Returns: the witness with its terms copied by copier, or nothing when one cannot be copied.
std::optional<LoopWitness> copy_witness(const LoopWitness& witness, TermCopier& copier) {
  LoopWitness out{copier.copy(witness.start), witness.steps, witness.context};
  if (out.start < 0) return std::nullopt;
  for (RewriteStep& step : out.steps)
    for (auto& [v, t] : step.extra)
      if ((t = copier.copy(t)) < 0) return std::nullopt;
  return out;
}

}  // namespace

void LoopMemory::remember(const Trs& trs, const LoopWitness& witness) {
  if (!shallow(trs.bank, witness)) return;
  Entry entry;
  std::unordered_map<int, int> rule_numbers;  // in trs -> in entry.rules
  for (const RewriteStep& step : witness.steps) {
    const Rule& rule = trs.rules[step.rule];
    if (rule_numbers.contains(step.rule)) continue;
    if (trs.bank.depth(rule.lhs) > kDeepest || trs.bank.depth(rule.rhs) > kDeepest) return;
    TermCopier copier(trs, entry.rules);
    copier.add_missing_symbols();
    Rule copied{copier.copy(rule.lhs), copier.copy(rule.rhs)};
    rule_numbers[step.rule] = static_cast<int>(entry.rules.rules.size());
    entry.rules.rules.push_back(copied);
  }
  TermCopier copier(trs, entry.rules);
  copier.add_missing_symbols();
  auto copied = copy_witness(witness, copier);
  if (!copied) return;
  for (RewriteStep& step : copied->steps) step.rule = rule_numbers.at(step.rule);
  entry.witness = *copied;
  entries_.push_front(std::move(entry));
  if (entries_.size() > kRemembered) entries_.pop_back();
}

std::optional<LoopWitness> LoopMemory::recall(Trs& trs) const {
  for (const Entry& entry : entries_) {
    std::vector<int> rule_numbers;  // in entry.rules -> in trs
    for (const Rule& rule : entry.rules.rules) {
      TermCopier copier(entry.rules, trs);
      TermId lhs = copier.copy(rule.lhs), rhs = copier.copy(rule.rhs);
      int found = -1;
      for (std::size_t i = 0; i < trs.rules.size() && found < 0 && lhs >= 0 && rhs >= 0; ++i)
        if (trs.rules[i].lhs == lhs && trs.rules[i].rhs == rhs) found = static_cast<int>(i);
      if (found < 0) break;
      rule_numbers.push_back(found);
    }
    if (rule_numbers.size() != entry.rules.rules.size()) continue;
    TermCopier copier(entry.rules, trs);
    auto witness = copy_witness(entry.witness, copier);
    if (!witness) continue;
    for (RewriteStep& step : witness->steps) step.rule = rule_numbers[step.rule];
    if (check_loop(trs, *witness).accepted()) return witness;
  }
  return std::nullopt;
}

}  // namespace Termination
