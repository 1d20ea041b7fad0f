// The strategy (see prover.hpp).
#include "prover.hpp"

#include <algorithm>
#include <ostream>
#include <tuple>

#include "dp_search.hpp"
#include "kbo_search.hpp"
#include "loop_search.hpp"
#include "lpo_search.hpp"
#include "matrix_search.hpp"
#include "poly_search.hpp"
#include "syntactic.hpp"
#include "uncurry.hpp"

namespace Termination {
namespace {

constexpr std::size_t kCacheSize = 8;

// Shares of the budget for each technique, in CPU time. They add up to 8.5%: a question that no
// technique settles is given up after about 170 ms of CPU time with the default budget of
// 2000 ms, which korvath prefers to waiting (on the benchmark sample nearly every proof that is
// found at all is found within 40 ms); a larger budget buys proportionally more effort, and the
// budget itself stays a hard wall-clock ceiling.
constexpr double kLpoShare = 0.005;
constexpr double kKboShare = 0.005;
constexpr double kRpoShare = 0.005;
constexpr double kQuickLoopShare = 0.0025;
constexpr double kDpShare = 0.03;
constexpr double kPolyShare = 0.0025;
constexpr double kMatrixShare = 0.005;
constexpr double kRemovalShare = 0.02;
constexpr double kMatrixRemovalShare = 0.015;
constexpr double kRemovalHintShare = 0.0075;  // for the rules an earlier removal leaves
constexpr double kLoopShare = 0.01;

Answer yes_answer(Trs& trs, const TerminationProof& proof, const std::string& technique) {
  return Answer{Verdict::Yes, technique, summarize_proof(trs, proof), describe_proof(trs, proof)};
}

Answer no_answer(Trs& trs, const LoopWitness& witness, const std::string& technique) {
  return Answer{Verdict::No, technique,
                "loop: " + to_string(trs, witness.start) + " rewrites in " +
                    std::to_string(witness.steps.size()) +
                    " step(s) to a term containing an instance of itself",
                describe_loop(trs, witness)};
}

std::optional<TerminationProof> lpo_proof(const Trs& trs, const Deadline& deadline) {
  if (auto p = find_lpo(trs, deadline)) return *p;
  return std::nullopt;
}

std::optional<TerminationProof> rpo_proof(const Trs& trs, const Deadline& deadline) {
  if (auto p = find_lpo(trs, deadline, true)) return *p;
  return std::nullopt;
}

std::optional<TerminationProof> kbo_proof(const Trs& trs, const Deadline& deadline) {
  if (auto p = find_kbo(trs, deadline)) return *p;
  return std::nullopt;
}

std::ostream* dp_trace = nullptr;  // where the dependency-pair search reports, if anywhere
DpMemory* dp_memory = nullptr;     // what it learns across questions, if anything

std::optional<TerminationProof> dp_proof(const Trs& trs, const Deadline& deadline) {
  if (auto p = find_dp_proof(trs, deadline, dp_trace, dp_memory)) return *p;
  return std::nullopt;
}

std::optional<TerminationProof> removal_proof(const Trs& trs, const Deadline& deadline) {
  if (auto p = find_removal_proof(trs, deadline, false, dp_memory)) return *p;
  return std::nullopt;
}

std::optional<TerminationProof> matrix_removal_proof(const Trs& trs, const Deadline& deadline) {
  if (auto p = find_removal_proof(trs, deadline, true, dp_memory)) return *p;
  return std::nullopt;
}

std::optional<TerminationProof> poly_proof(const Trs& trs, const Deadline& deadline) {
  PolyConstraints constraints;
  constraints.strict = trs.rules;
  for (PolyShape shape : {PolyShape{1, 2, true}, PolyShape{2, 3, true}}) {
    auto interpretation = find_linear_interpretation(trs, constraints, shape, deadline);
    if (interpretation) return PolyProof{*interpretation};
  }
  return std::nullopt;
}

std::optional<TerminationProof> matrix_proof(const Trs& trs, const Deadline& deadline) {
  PolyConstraints constraints;
  constraints.strict = trs.rules;
  auto interpretation =
      find_matrix_interpretation(trs, constraints, MatrixShape{2, 1, 2, true}, deadline);
  if (interpretation) return MatrixProof{*interpretation};
  return std::nullopt;
}

// Returns: the rules of trs as text in a fixed order, the same for every ordering of the same
// rules, or "" when they are too large to be worth remembering.
std::string question_key(const Trs& trs) {
  constexpr int kLargest = 4000;
  int size = 0;
  for (const Rule& rule : trs.rules) size += trs.bank.size(rule.lhs) + trs.bank.size(rule.rhs);
  if (size > kLargest) return "";
  std::vector<std::string> rules;
  for (const Rule& rule : trs.rules)
    rules.push_back(to_string(trs, rule.lhs) + " -> " + to_string(trs, rule.rhs));
  std::sort(rules.begin(), rules.end());
  std::string key;
  for (const std::string& rule : rules) key += rule + '\n';
  return key;
}

constexpr std::size_t kMaybeQuestions = 4096;

}  // namespace

void Prover::note(const char* technique, Deadline::Clock::time_point start, const char* outcome) {
  if (!trace_ && !statistics_) return;
  std::chrono::duration<double, std::milli> took = Deadline::Clock::now() - start;
  if (statistics_) statistics_->record_attempt(technique, outcome, took.count());
  if (!trace_) return;
  *trace_ << "  " << technique << ": " << outcome << " after " << took.count() << " ms\n";
}

bool Prover::accept(Trs& trs, const TerminationProof& proof, Answer& answer,
                    const std::string& technique) {
  if (!check_proof(trs, proof)) {
    ++rejections_;
    return false;
  }
  answer = yes_answer(trs, proof, technique);
  return true;
}

bool Prover::try_cache(Trs& trs, Answer& answer) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    auto proof = rebind(*it, trs.signature);
    if (!proof || !check_proof(trs, *proof)) continue;
    answer = yes_answer(trs, *proof, "cache");
    answer.summary = "earlier proof re-checked: " + answer.summary;
    cache_.erase(it);
    cache_.push_front(remember(trs.signature, *proof));
    return true;
  }
  return false;
}

bool Prover::try_remembered_loop(Trs& trs, Answer& answer) {
  auto start = Deadline::Clock::now();
  auto loop = loops_.recall(trs);  // replayed on trs already
  note("loop-memory", start, loop ? "found" : "failed");
  if (!loop) return false;
  answer = no_answer(trs, *loop, "loop-memory");
  answer.summary = "earlier loop replayed: " + answer.summary;
  return true;
}

Answer Prover::search_unanswered(Trs& trs, const Deadline& deadline) {
  std::string key = question_key(trs);
  if (!key.empty() && maybe_questions_.contains(key))
    return Answer{Verdict::Maybe, "maybe-memory", "no technique succeeded on this question before",
                  "no proof found before\n"};
  Answer answer = search(trs, deadline);
  if (answer.verdict == Verdict::Maybe && !key.empty()) {
    if (maybe_questions_.size() >= kMaybeQuestions) maybe_questions_.clear();
    maybe_questions_.insert(key);
  }
  return answer;
}

Answer Prover::search(Trs& trs, const Deadline& deadline) {
  Answer answer;
  tried_first_ = nullptr;
  if (trs.rules.empty())
    return Answer{Verdict::Yes, "syntactic", "no rules", "an empty rule set terminates\n"};
  if (auto witness = find_syntactic_loop(trs); witness && check_loop(trs, *witness))
    return no_answer(trs, *witness, "syntactic");
  if (try_remembered_loop(trs, answer)) return answer;
  auto cache_start = Deadline::Clock::now();
  bool cached = try_cache(trs, answer);
  note("cache", cache_start, cached ? "found" : "failed");
  if (cached) return answer;
  if (try_removal_hint(trs, deadline, answer)) return answer;
  tried_first_ = nullptr;
  dp_trace = trace_;
  dp_memory = &dp_memory_;
  // The technique that found the last proof goes first, but a technique with a larger share than
  // the path orders fails slowly: it first gets only their share, then the quick loop search,
  // which settles most non-terminating questions in a few milliseconds, runs before it gets its
  // whole share in its usual place.
  const Technique first = preferred_;
  bool shortened = first.name && first.share > kLpoShare;
  if (first.name &&
      prove(trs, deadline, std::min(first.share, kLpoShare), first.name, first.finder, answer)) {
    preferred_.share = first.share;
    return answer;
  }
  tried_first_ = shortened ? nullptr : first.finder;
  if (shortened && disprove(trs, deadline, kQuickLoopShare, LoopSearchLimits::quick(), answer))
    return answer;
  if (prove(trs, deadline, kLpoShare, "lpo", lpo_proof, answer)) return answer;
  if (prove(trs, deadline, kKboShare, "kbo", kbo_proof, answer)) return answer;
  if (prove(trs, deadline, kRpoShare, "rpo", rpo_proof, answer)) return answer;
  if (!shortened && disprove(trs, deadline, kQuickLoopShare, LoopSearchLimits::quick(), answer))
    return answer;
  // On an applicative system the techniques below run on its uncurried form first, where the
  // orderings see the arities; of the techniques on the applicative form only dependency pairs
  // still pay (their pairs differ from those of the uncurried system).
  if (auto uncurrying = uncurry(trs)) {
    if (prove_uncurried(trs, *uncurrying, deadline, answer) ||
        prove(trs, deadline, kDpShare, "dp", dp_proof, answer) ||
        disprove(trs, deadline, kLoopShare, LoopSearchLimits::thorough(), answer))
      return answer;
  } else if (prove_further(trs, deadline, answer)) {
    return answer;
  }
  return Answer{Verdict::Maybe, "none", "no technique succeeded", "no proof found\n"};
}

std::optional<TerminationProof> Prover::run(const Trs& trs, const Deadline& deadline, double share,
                                            const char* name, Finder finder) {
  auto start = Deadline::Clock::now();
  std::optional<TerminationProof> proof;
  try {
    Deadline limit = deadline.share(share);
    DeadlineScope scope(limit);
    proof = finder(trs, limit);
  } catch (const TimeUp&) {
    if (deadline.expired()) throw;
  }
  note(name, start, proof ? "found" : "failed");
  return proof;
}

bool Prover::prove(Trs& trs, const Deadline& deadline, double share, const char* name,
                   Finder finder, Answer& answer) {
  if (finder == tried_first_) return false;
  auto proof = run(trs, deadline, share, name, finder);
  if (!proof || !accept(trs, *proof, answer, name)) return false;
  preferred_ = Technique{name, share, finder};
  if (std::holds_alternative<RemovalProof>(*proof)) last_removal_ = remember(trs.signature, *proof);
  if (std::holds_alternative<DpProof>(*proof) || std::holds_alternative<RemovalProof>(*proof))
    return true;
  cache_.push_front(remember(trs.signature, *proof));
  if (cache_.size() > kCacheSize) cache_.pop_back();
  return true;
}

bool Prover::try_removal_hint(Trs& trs, const Deadline& deadline, Answer& answer) {
  if (!last_removal_) return false;
  auto start = Deadline::Clock::now();
  auto rebound = rebind(*last_removal_, trs.signature);
  if (!rebound) return false;
  RemovalProof proof;
  for (const RemovalStep& step : std::get<RemovalProof>(*rebound).steps) {
    proof.steps.push_back(step);
    if (!rules_after_removal(trs, proof)) proof.steps.pop_back();
  }
  auto left = rules_after_removal(trs, proof);
  if (proof.steps.empty() || !left) return false;
  if (!left->empty()) {
    Trs rest = trs;
    rest.rules = *left;
    try {
      proof.rest = find_dp_proof(rest, deadline.share(kRemovalHintShare), nullptr, &dp_memory_);
    } catch (const TimeUp&) {
      if (deadline.expired()) throw;
    }
  }
  bool found = left->empty() || proof.rest;
  note("removal-hint", start, found ? "found" : "failed");
  return found && accept(trs, proof, answer, "removal-hint");
}

bool Prover::prove_further(Trs& trs, const Deadline& deadline, Answer& answer) {
  // The techniques after the dependency pairs fail slowly; the long loop search costs less than
  // their failures, which the questions left here that do not terminate would pay for.
  return prove(trs, deadline, kDpShare, "dp", dp_proof, answer) ||
         disprove(trs, deadline, kLoopShare, LoopSearchLimits::thorough(), answer) ||
         prove(trs, deadline, kPolyShare, "poly", poly_proof, answer) ||
         prove(trs, deadline, kMatrixShare, "matrix", matrix_proof, answer) ||
         prove(trs, deadline, kRemovalShare, "removal", removal_proof, answer) ||
         prove(trs, deadline, kMatrixRemovalShare, "removal", matrix_removal_proof, answer);
}

bool Prover::prove_uncurried(Trs& trs, const Uncurrying& uncurrying, const Deadline& deadline,
                             Answer& answer) {
  Trs& system = *uncurrying.system;
  const std::tuple<const char*, double, Finder> techniques[] = {
      {"uncurry+lpo", kLpoShare, lpo_proof},
      {"uncurry+kbo", kKboShare, kbo_proof},
      {"uncurry+rpo", kRpoShare, rpo_proof},
      {"uncurry+dp", kDpShare, dp_proof},
      {"uncurry+poly", kPolyShare, poly_proof},
      {"uncurry+matrix", kMatrixShare, matrix_proof},
      {"uncurry+removal", kRemovalShare, removal_proof},
      {"uncurry+removal", kMatrixRemovalShare, matrix_removal_proof}};
  for (const auto& [name, share, finder] : techniques) {
    auto proof = run(system, deadline, share, name, finder);
    if (!proof) continue;
    if (!check_uncurrying(trs, uncurrying) || !check_proof(system, *proof)) {
      ++rejections_;
      continue;
    }
    answer = Answer{Verdict::Yes, name, "uncurried, then " + summarize_proof(system, *proof),
                    "the applicative rules uncurried:\n" + describe_proof(system, *proof)};
    return true;
  }
  return false;
}

bool Prover::disprove(Trs& trs, const Deadline& deadline, double share,
                      const LoopSearchLimits& limits, Answer& answer) {
  auto start = Deadline::Clock::now();
  std::optional<LoopWitness> loop;
  try {
    Deadline limit = deadline.share(share);
    DeadlineScope scope(limit);
    loop = find_loop(trs, limit, limits);
  } catch (const TimeUp&) {
    if (deadline.expired()) throw;
  }
  note("loop search", start, loop ? "found" : "failed");
  if (!loop) return false;
  if (!check_loop(trs, *loop)) {
    ++rejections_;
    return false;
  }
  answer = no_answer(trs, *loop, "loop");
  loops_.remember(trs, *loop);
  return true;
}

Answer Prover::decide(Trs& trs, const Deadline& deadline) {
  auto start = Deadline::Clock::now();
  DeadlineScope scope(deadline);
  try {
    return search_unanswered(trs, deadline);
  } catch (const TimeUp&) {
    note("time-out", start, "reached");
    return Answer{Verdict::TimedOut, "timeout", "time budget exhausted", "time budget exhausted\n"};
  }
}

}  // namespace Termination
