// Processors of the dependency-pair search (see dp_search.hpp).
#include "dp/dp_search.hpp"

#include <algorithm>
#include <iterator>
#include <ostream>

#include "core/term_ops.hpp"
#include "dp/pair_transformations.hpp"
#include "dp/size_change.hpp"
#include "sat/argument_filter_search.hpp"
#include "sat/bounded_search.hpp"
#include "sat/formula.hpp"
#include "sat/matrix_search.hpp"
#include "sat/poly_search.hpp"

namespace Termination {
namespace {

// Returns: the constraints of a reduction pair for the component: its usable rules weakly
// decreasing (filtered by usability), its pairs weakly and at least one strictly.
PolyConstraints component_constraints(const DpProblem& problem, const std::vector<int>& component) {
  PolyConstraints constraints;
  for (int i : usable_rules(problem, component)) constraints.weak.push_back(problem.trs.rules[i]);
  for (int p : component) constraints.strict_some.push_back(problem.pairs[p]);
  constraints.filter_usable = true;
  return constraints;
}

std::optional<DpStep> find_reduction_pair(const DpProblem& problem,
                                          const std::vector<int>& component, const PolyShape& shape,
                                          const Deadline& deadline) {
  auto interpretation = find_linear_interpretation(
      problem.trs, component_constraints(problem, component), shape, deadline);
  if (!interpretation) return std::nullopt;
  // An interpretation with a negative constant is read as clamped at zero.
  const auto& constants = interpretation->constants;
  bool clamped = std::any_of(constants.begin(), constants.end(), [](auto c) { return c < 0; });
  DpStep step = clamped ? DpStep{component, ClampedLinearPair{{*interpretation}}}
                        : DpStep{component, LinearPair{*interpretation}};
  if (!step_removes(problem, step)) return std::nullopt;
  return step;
}

std::optional<DpStep> find_filtered_lpo_pair(const DpProblem& problem,
                                             const std::vector<int>& component,
                                             const Deadline& deadline) {
  PolyConstraints constraints = component_constraints(problem, component);
  auto order = find_filtered_lpo(problem.trs, constraints.weak, constraints.strict_some, deadline);
  if (!order) return std::nullopt;
  DpStep step{component, FilteredLpoPair{*order}};
  if (!step_removes(problem, step)) return std::nullopt;
  return step;
}

std::optional<DpStep> find_matrix_pair(const DpProblem& problem, const std::vector<int>& component,
                                       const MatrixShape& shape, const Deadline& deadline) {
  auto matrix = find_matrix_interpretation(problem.trs, component_constraints(problem, component),
                                           shape, deadline);
  if (!matrix) return std::nullopt;
  DpStep step{component, MatrixPair{*matrix}};
  if (!step_removes(problem, step)) return std::nullopt;
  return step;
}

std::vector<int> minus(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

}  // namespace

std::optional<DpStep> find_subterm_criterion(const DpProblem& problem,
                                             const std::vector<int>& component,
                                             const Deadline& deadline) {
  const TermBank& bank = problem.trs.bank;
  Formula formula(deadline);
  std::vector<std::vector<Lit>> choice(problem.trs.signature.size());
  auto choose = [&](SymbolId f) -> std::vector<Lit>& {
    if (choice[f].empty()) {
      for (int i = 0; i < problem.trs.signature.arity(f); ++i) choice[f].push_back(formula.fresh());
      formula.clause(choice[f]);
      for (std::size_t i = 0; i < choice[f].size(); ++i)
        for (std::size_t j = i + 1; j < choice[f].size(); ++j)
          formula.clause({-choice[f][i], -choice[f][j]});
    }
    return choice[f];
  };
  std::vector<Lit> strict;
  for (int p : component) {
    TermId s = problem.pairs[p].lhs, t = problem.pairs[p].rhs;
    if (bank.args(s).empty() || bank.args(t).empty()) return std::nullopt;
    std::vector<Lit>& cs = choose(bank.symbol_of(s));
    std::vector<Lit>& ct = choose(bank.symbol_of(t));
    for (std::size_t i = 0; i < cs.size(); ++i)
      for (std::size_t j = 0; j < ct.size(); ++j) {
        TermId si = bank.args(s)[i], tj = bank.args(t)[j];
        if (!is_subterm(bank, tj, si))
          formula.clause({-cs[i], -ct[j]});
        else if (si != tj)
          strict.push_back(formula.conj(cs[i], ct[j]));
      }
  }
  formula.require(formula.disj(strict));
  SatResult result = formula.solve(deadline);
  if (result == SatResult::Interrupted) throw TimeUp{};
  if (result == SatResult::Unsatisfiable) return std::nullopt;
  SubtermProjection pi{std::vector<int>(problem.trs.signature.size(), -1)};
  for (SymbolId f = 0; f < problem.trs.signature.size(); ++f)
    for (std::size_t i = 0; i < choice[f].size(); ++i)
      if (formula.value(choice[f][i])) pi.projection[f] = static_cast<int>(i);
  return DpStep{component, pi};
}

namespace {

constexpr int kProcessors = 8;
// Instantiation may go on forever, and each transformation costs the processors' time again.
// Narrowing a call counts apart: it comes before the processors, and the pairs it gives often
// need rewriting next.
constexpr int kMaxTransformations = 6;
constexpr int kMaxNarrowedCalls = 4;

// Sets of processors, as bits by number. The first four are cheap: the subterm criterion, the
// size-change principle and the two narrowest linear pairs. The matrix search on its own (after
// the subterm criterion and the wider of those linear pairs) serves find_matrix_dp_proof.
constexpr unsigned kAllProcessors = (1u << kProcessors) - 1;

// The processors a search runs on a component, and those of them that may go first when they
// settled the component (or its pairs) before: the first visit of a component runs only the
// cheap ones, but one that settled it before, whichever it is.
struct Processors {
  unsigned run;
  unsigned first;
};
constexpr Processors kCheapProcessors{0b1111, kAllProcessors};
constexpr Processors kEveryProcessor{kAllProcessors, kAllProcessors};
constexpr Processors kMatrixProcessors{0b1001001, 0b1001001};

// Returns: the step that processor number k (in the order they are tried) finds, or nothing.
std::optional<DpStep> run_processor(int k, const DpProblem& problem,
                                    const std::vector<int>& component, const Deadline& deadline) {
  switch (k) {
    case 0:
      return find_subterm_criterion(problem, component, deadline);
    case 1:
      return find_size_change(problem, component, deadline);
    case 2:
      return find_reduction_pair(problem, component, PolyShape{1, 1, false}, deadline);
    case 3:
      return find_reduction_pair(problem, component, PolyShape{1, 2, false}, deadline);
    case 4:
      return find_filtered_lpo_pair(problem, component, deadline);
    case 5:
      return find_reduction_pair(problem, component, PolyShape{2, 3, false}, deadline);
    case 6:
      return find_matrix_pair(problem, component, MatrixShape{2, 1, 2, false}, deadline);
    default:
      return find_matrix_pair(problem, component, MatrixShape{2, 2, 2, false}, deadline);
  }
}

// Returns: a step for the component from the allowed processors (a set of bits), the one
// numbered earlier first (when it may go first), leaving out those known to fail on it. Changes:
// memory, with the outcome (a failure of all processors, or those that failed). Throws: TimeUp when
// the deadline passes.
std::optional<DpStep> run_processors(const DpProblem& problem, const std::vector<int>& component,
                                     const Deadline& deadline, DpMemory& memory,
                                     const std::string& key, int earlier,
                                     const Processors& allowed) {
  unsigned failed = memory.failed_before(key);
  auto settles = [&](int k) {
    if (failed & (1u << k)) return std::optional<DpStep>();
    std::optional<DpStep> step;
    try {
      step = run_processor(k, problem, component, deadline);
    } catch (const TimeUp&) {
      memory.remember_failed(key, failed);
      throw;
    }
    if (step)
      memory.remember(key, problem, *step, k);
    else
      failed |= 1u << k;
    return step;
  };
  if (earlier < kProcessors && (allowed.first & (1u << earlier)))
    if (auto step = settles(earlier)) return step;
  for (int k = 0; k < kProcessors; ++k)
    if (k != earlier && (allowed.run & (1u << k)))
      if (auto step = settles(k)) return step;
  if (allowed.run == kAllProcessors) memory.remember_failure(key);
  memory.remember_failed(key, failed);
  return std::nullopt;
}

// Returns: a step for the component from the allowed processors, the one that settled it (or its
// pairs) before first when allowed; nothing at once when none could before. Changes: memory, with
// the outcome. Throws: TimeUp when the deadline passes, or at once when the processors ran out of
// time on the component before with at least as much time as is left now.
std::optional<DpStep> settle_component(const DpProblem& problem, const std::vector<int>& component,
                                       const Deadline& deadline, DpMemory* memory,
                                       const Processors& allowed) {
  if (!memory) {
    for (int k = 0; k < kProcessors; ++k)
      if (allowed.run & (1u << k))
        if (auto step = run_processor(k, problem, component, deadline)) return step;
    return std::nullopt;
  }
  std::string key = DpMemory::key(problem, component);
  int earlier = memory->recall(key).value_or(memory->guess(key).value_or(kProcessors));
  if (earlier == DpMemory::kNoProcessor) return std::nullopt;
  for (DpStep& step : memory->hints(key, problem, component))
    if (step_removes(problem, step)) return step;
  // Running out of time says something only about the same processors.
  std::string time_key = key.empty() ? key : key + std::to_string(allowed.run);
  long long left = deadline.cpu_left_ns(), start = Deadline::thread_cpu_ns();
  if (memory->ran_out_before(time_key, left)) throw TimeUp{};
  try {
    return run_processors(problem, component, deadline, *memory, key, earlier, allowed);
  } catch (const TimeUp&) {
    memory->remember_time_out(time_key, Deadline::thread_cpu_ns() - start);
    throw;
  }
}

// Returns: a step for the component, or nothing. Throws: TimeUp.
using Settle = std::function<std::optional<DpStep>(const DpProblem&, const std::vector<int>&)>;

// Returns: settle_component with the allowed processors.
Settle settle_by(Processors allowed, const Deadline& deadline, DpMemory* memory) {
  return [&deadline, memory, allowed](const DpProblem& problem, const std::vector<int>& component) {
    return settle_component(problem, component, deadline, memory, allowed);
  };
}

// Keeps the pairs and the graph of a problem as they are and puts them back when it goes: the
// search transforms pairs on the problem itself (the terms it adds to the bank do no harm), and
// the next pass starts from the same pairs.
class PairsKept {
 public:
  explicit PairsKept(DpProblem& problem) : problem_(problem) {}
  PairsKept(const PairsKept&) = delete;
  PairsKept& operator=(const PairsKept&) = delete;
  ~PairsKept() {
    if (!saved_) return;
    problem_.pairs.resize(pairs_);
    problem_.successors = std::move(successors_);
    problem_.transformed = transformed_;
  }
  // Changes: remembers the graph before the first change.
  void before_change() {
    if (saved_) return;
    saved_ = true;
    pairs_ = problem_.pairs.size();
    successors_ = problem_.successors;
    transformed_ = problem_.transformed;
  }

 private:
  DpProblem& problem_;
  bool saved_ = false;
  std::size_t pairs_ = 0;
  std::vector<std::vector<int>> successors_;
  bool transformed_ = false;
};

// Returns: a proof whose steps come from settle, or from transformations of pairs when transform
// is set, or nothing. Changes: problem's bank; trace, when given, with the pairs of the component
// that settle leaves.
std::optional<DpProof> prove_problem(DpProblem& problem, bool narrow, const Deadline& deadline,
                                     std::ostream* trace, const Settle& settle, bool transform) {
  PairsKept kept(problem);
  int transformations = transform ? 0 : kMaxTransformations;
  int narrowed_calls = transform ? 0 : kMaxNarrowedCalls;
  std::vector<int> from_narrowing;
  std::vector<int> all(problem.pairs.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  std::vector<std::vector<int>> work = cyclic_components(problem, all);
  DpProof proof{narrow, {}};
  while (!work.empty()) {
    deadline.check();
    std::vector<int> component = std::move(work.back());
    work.pop_back();
    const bool narrow = narrowed_calls < kMaxNarrowedCalls;
    std::optional<PairTransformation> change;
    if (narrow) change = find_narrowed_call(problem, component, deadline, from_narrowing, true);
    std::optional<DpStep> step;
    if (!change) step = settle(problem, component);
    if (!change && !step && narrow)
      change = find_narrowed_call(problem, component, deadline, from_narrowing, false);
    if (!change && !step && transformations < kMaxTransformations)
      change = find_pair_transformation(problem, component, deadline);
    if (change) {
      bool narrowing = std::holds_alternative<NarrowedCall>(change->step.technique);
      ++(narrowing ? narrowed_calls : transformations);
      proof.steps.push_back(change->step);
      kept.before_change();
      std::vector<int> left = minus(component, {replaced_pair(change->step)});
      for (int p : add_pairs(problem, change->result)) {
        left.push_back(p);
        if (narrowing) from_narrowing.push_back(p);
      }
      for (auto& c : cyclic_components(problem, left)) work.push_back(c);
      continue;
    }
    if (!step) {
      if (trace)
        for (int p : component)
          *trace << "    unsolved pair " << to_string(problem.trs, problem.pairs[p].lhs) << " -> "
                 << to_string(problem.trs, problem.pairs[p].rhs) << "\n";
      return std::nullopt;
    }
    auto removed = step_removes(problem, *step);
    if (!removed) return std::nullopt;
    proof.steps.push_back(*step);
    for (auto& c : cyclic_components(problem, minus(component, *removed))) work.push_back(c);
  }
  return proof;
}

}  // namespace

std::optional<DpProof> find_dp_proof(const Trs& trs, const Deadline& deadline, std::ostream* trace,
                                     DpMemory* memory) {
  // The cheap processors go over the plain and the narrowed pairs before the costly ones go over
  // either: a component that nothing settles would otherwise take the whole share before the
  // narrowed pairs are tried.
  Settle cheap = settle_by(kCheapProcessors, deadline, memory);
  Settle all = settle_by(kEveryProcessor, deadline, memory);
  DpProblem plain = make_dp_problem(trs, false);
  if (auto proof = prove_problem(plain, false, deadline, nullptr, cheap, true)) return proof;
  DpProblem narrowed = make_dp_problem(trs, true);
  if (narrowed.narrowed)
    if (auto proof = prove_problem(narrowed, true, deadline, nullptr, cheap, true)) return proof;
  if (auto proof = prove_problem(plain, false, deadline, trace, all, true)) return proof;
  if (!narrowed.narrowed) return std::nullopt;
  return prove_problem(narrowed, true, deadline, trace, all, true);
}

std::optional<DpProof> find_clamped_dp_proof(const Trs& trs, const Deadline& deadline) {
  Settle settle = [&](const DpProblem& problem, const std::vector<int>& component) {
    if (auto step = find_subterm_criterion(problem, component, deadline)) return step;
    return find_reduction_pair(problem, component, PolyShape{1, 1, false, 1}, deadline);
  };
  DpProblem problem = make_dp_problem(trs, false);
  return prove_problem(problem, false, deadline, nullptr, settle, false);
}

std::optional<DpProof> find_bounded_dp_proof(const Trs& trs, const Deadline& deadline) {
  DpProblem problem = make_dp_problem(trs, false);
  if (!normal_instances_suffice(problem)) return std::nullopt;
  Settle settle = [&](const DpProblem& problem, const std::vector<int>& component) {
    if (auto step = find_subterm_criterion(problem, component, deadline)) return step;
    // The obligations add terms to the bank, which changes nothing the problem means.
    return find_bounded_pair(const_cast<DpProblem&>(problem), component, deadline);
  };
  return prove_problem(problem, false, deadline, nullptr, settle, true);
}

std::optional<DpProof> find_matrix_dp_proof(const Trs& trs, const Deadline& deadline,
                                            DpMemory* memory) {
  DpProblem problem = make_dp_problem(trs, false);
  return prove_problem(problem, false, deadline, nullptr,
                       settle_by(kMatrixProcessors, deadline, memory), true);
}

}  // namespace Termination
