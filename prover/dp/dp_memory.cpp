// Remembering which processor settled a component of dependency pairs (see dp_memory.hpp).
#include "dp/dp_memory.hpp"

#include <algorithm>

#include "core/term_ops.hpp"

namespace Termination {
namespace {

// A component whose pairs and usable rules add up to a larger term size gets the empty key, and
// every method of the memory then ignores it.
constexpr int kLargest = 4000;  // symbols in a component's pairs and rules
// Each map is cleared outright once it holds this many entries, rather than losing entries one by
// one.
constexpr std::size_t kEntries = 20000;
// The number of outcomes with parameters that recent_ keeps.
constexpr std::size_t kRecent = 6;

std::string rule_text(const Trs& trs, const Rule& rule) {
  return to_string(trs, rule.lhs) + " -> " + to_string(trs, rule.rhs);
}

// Returns: the rules as sorted lines.
std::string rules_text(const Trs& trs, const std::vector<Rule>& rules) {
  // Sorting makes the text independent of the order of the pairs or rules, so a component met
  // again in another order gets the same key.
  std::vector<std::string> lines;
  for (const Rule& rule : rules) lines.push_back(rule_text(trs, rule));
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

}  // namespace

std::string DpMemory::key(const DpProblem& problem, const std::vector<int>& component) {
  const TermBank& bank = problem.trs.bank;
  int size = 0;
  std::vector<Rule> pairs, rules;
  for (int p : component) pairs.push_back(problem.pairs[p]);
  for (int i : usable_rules(problem, component)) rules.push_back(problem.trs.rules[i]);
  for (const std::vector<Rule>* group : {&pairs, &rules})
    for (const Rule& rule : *group) size += bank.size(rule.lhs) + bank.size(rule.rhs);
  // Term sizes of both sides of every pair and usable rule are summed before this check.
  if (size > kLargest) return "";
  // Every rule line holds an arrow, so the line "|" separates the pairs from the rules.
  return rules_text(problem.trs, pairs) + "|\n" + rules_text(problem.trs, rules);
}

std::string DpMemory::pairs_of(const std::string& key) {
  // The key is cut just after the newline before the "|" line. For "f(x) -> g(x)\n|\n..." this
  // gives "f(x) -> g(x)\n".
  return key.substr(0, key.find("\n|\n") + 1);
}

std::optional<int> DpMemory::guess(const std::string& key) const {
  auto found = by_pairs_.find(pairs_of(key));
  // The empty key yields nothing, even though pairs_of("") is "".
  if (key.empty() || found == by_pairs_.end()) return std::nullopt;
  return found->second;
}

unsigned DpMemory::failed_before(const std::string& key) const {
  auto found = failed_.find(key);
  return key.empty() || found == failed_.end() ? 0 : found->second;
}

void DpMemory::remember_failed(const std::string& key, unsigned processors) {
  if (key.empty() || processors == 0) return;
  if (failed_.size() >= kEntries) failed_.clear();
  // Calls accumulate by OR: 0b0011 and then 0b0100 leave 0b0111.
  failed_[key] |= processors;
}

std::optional<int> DpMemory::recall(const std::string& key) const {
  auto found = outcomes_.find(key);
  if (key.empty() || found == outcomes_.end()) return std::nullopt;
  // This may be kNoProcessor, stored by remember_failure.
  return found->second.processor;
}

std::vector<DpStep> DpMemory::hints(const std::string& key, const DpProblem& problem,
                                    const std::vector<int>& component) const {
  std::vector<DpStep> out;
  auto found = outcomes_.find(key);
  // The outcome for the same key comes first, then the recent ones, newest first because remember
  // pushes to the front.
  if (!key.empty() && found != outcomes_.end())
    if (auto step = translate(found->second, problem, component)) out.push_back(*step);
  for (const Outcome& outcome : recent_)
    if (auto step = translate(outcome, problem, component)) out.push_back(*step);
  return out;
}

std::optional<DpStep> DpMemory::translate(const Outcome& outcome, const DpProblem& problem,
                                          const std::vector<int>& component) {
  // Failures carry no parameters and give no hint.
  if (outcome.processor == kNoProcessor) return std::nullopt;
  const Signature& signature = problem.trs.signature;
  if (outcome.reduction_pair) {
    auto proof = rebind(*outcome.reduction_pair, signature);
    // When rebind gives nothing for the new signature, the hint is dropped.
    if (!proof) return std::nullopt;
    if (auto* poly = std::get_if<PolyProof>(&*proof))
      return std::make_optional<DpStep>(component, LinearPair{poly->interpretation});
    if (auto* matrix = std::get_if<MatrixProof>(&*proof))
      return std::make_optional<DpStep>(component, MatrixPair{matrix->interpretation});
    // Only polynomial and matrix proofs are turned back into steps.
    return std::nullopt;
  }
  if (outcome.projection.empty()) return std::nullopt;
  SubtermProjection pi{std::vector<int>(signature.size(), -1)};
  for (const auto& [name, argument] : outcome.projection) {
    SymbolId f = signature.find(name);
    // A name missing from the new signature, or an argument index beyond its arity there, drops
    // the whole hint.
    if (f < 0 || argument >= signature.arity(f)) return std::nullopt;
    pi.projection[f] = argument;
  }
  return DpStep{component, pi};
}

void DpMemory::remember(const std::string& key, const DpProblem& problem, const DpStep& step,
                        int processor) {
  Outcome outcome{processor, std::nullopt, {}};
  const Signature& signature = problem.trs.signature;
  if (auto* pi = std::get_if<SubtermProjection>(&step.technique))
    for (SymbolId f = 0; f < signature.size() && f < static_cast<int>(pi->projection.size()); ++f)
      if (pi->projection[f] >= 0)
        outcome.projection.emplace_back(signature.name(f), pi->projection[f]);
  if (auto* linear = std::get_if<LinearPair>(&step.technique))
    outcome.reduction_pair = Termination::remember(signature, PolyProof{linear->interpretation});
  if (auto* matrix = std::get_if<MatrixPair>(&step.technique))
    outcome.reduction_pair = Termination::remember(signature, MatrixProof{matrix->matrix});
  if (!key.empty()) {
    // Overwriting means the last processor to settle these pairs wins.
    if (by_pairs_.size() >= kEntries) by_pairs_.clear();
    by_pairs_[pairs_of(key)] = processor;
  }
  // Only outcomes with parameters enter recent_. recent_ is filled even for an empty key, which
  // store then ignores.
  if (outcome.reduction_pair || !outcome.projection.empty()) {
    recent_.push_front(outcome);
    if (recent_.size() > kRecent) recent_.pop_back();
  }
  store(key, std::move(outcome));
}

void DpMemory::remember_failure(const std::string& key) {
  // A default Outcome holds kNoProcessor, so recall returns it and translate gives nothing.
  store(key, Outcome{});
}

void DpMemory::remember_time_out(const std::string& key, long long spent_ns) {
  if (key.empty()) return;
  if (time_outs_.size() >= kEntries) time_outs_.clear();
  long long& spent = time_outs_[key];
  // The largest time is kept: 3 s and then 2 s leaves 3 s.
  spent = std::max(spent, spent_ns);
}

bool DpMemory::ran_out_before(const std::string& key, long long left_ns) const {
  auto found = time_outs_.find(key);
  // With 3 s remembered, 2 s left gives true and 4 s left gives false.
  return !key.empty() && found != time_outs_.end() && found->second >= left_ns;
}

void DpMemory::store(const std::string& key, Outcome outcome) {
  if (key.empty()) return;
  if (outcomes_.size() >= kEntries) outcomes_.clear();
  outcomes_[key] = std::move(outcome);
}

}  // namespace Termination
