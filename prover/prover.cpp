// The strategy (see prover.hpp).
#include "prover.hpp"

#include <algorithm>
#include <ostream>
#include <string_view>
#include <tuple>

#include "check/uncurry_check.hpp"
#include "cpf/cpf_proof.hpp"
#include "cpf/cpf_uncurry.hpp"
#include "dp/dp_search.hpp"
#include "dp/removal_search.hpp"
#include "loops/loop_search.hpp"
#include "loops/nonloop_search.hpp"
#include "loops/syntactic.hpp"
#include "sat/kbo_search.hpp"
#include "sat/lpo_search.hpp"
#include "uncurry.hpp"

namespace Termination {
namespace {

constexpr std::size_t kCacheSize = 8;
constexpr const char* kNonLoopAnswer = "nonloop";  // the row of the pattern-rule search

// Shares of the budget for each technique, in CPU time. Those of the table add up to 15.25%: a
// question that no technique settles is given up after about 305 ms of CPU time with the default
// budget of 2000 ms (rows with a least share drop out under small budgets: about 27 ms at 400 ms),
// which korvath prefers to waiting (on the benchmark sample nearly every proof that is found at all
// is found within 40 ms); a larger budget buys proportionally more effort, and the budget itself
// stays a hard wall-clock ceiling. A share is cut only where the question streams and the sample
// show that the proofs it finds come well within it: the dependency pairs, rule removal and the
// long loop search find proofs and loops near the ends of theirs.
constexpr double kLpoShare = 0.005;
constexpr double kKboShare = 0.005;
constexpr double kRpoShare = 0.005;
constexpr double kQuickLoopShare = 0.0025;
constexpr double kDpShare = 0.03;
constexpr double kRemovalShare = 0.02;
constexpr double kMatrixRemovalShare = 0.015;
constexpr double kRemovalHintShare = 0.0075;  // for the rules an earlier removal leaves
constexpr double kLoopShare = 0.01;
constexpr double kNonLoopShare = 0.0025;
constexpr double kClampedDpShare = 0.0025;
constexpr double kMatrixDpShare = 0.05;
constexpr double kBoundedDpShare = 0.005;
// Rule removal needs this much CPU time to find anything: its proofs came after 21 to 223 ms on
// the sample and the question streams. With a small budget (korvath gives 400 ms) its shares
// are shorter, the two removal rows then found 4 proofs in 263 attempts on the question streams
// and cost every question that nothing settles 14 ms, so they run only when their share is at
// least this long.
constexpr double kLeastRemovalMs = 20;
// The matrix pair row pays with the default budget (100 ms, a few sample problems and maybe
// questions that nothing else settles) but not with korvath's 400 ms: there its 20 ms are spent on
// every question that nothing settles, and korvath's completions took 1.5x as long with it
// (TPTP_GRP454-1 13.8 s against 6.3 s without, SK90_3.07 6.0 against 3.5 s) and lost one within
// 60 s. So it runs only when its share is at least this long, i.e. from a budget of 1000 ms.
constexpr double kLeastMatrixDpMs = 50;
// The technique that found the last proof runs first under no more than this share: a technique
// with a larger share fails slowly, and the quick loop search should not wait for it.
constexpr double kPreferredShare = kLpoShare;

// Returns: the answer for a proof; its readable account only when readable (writing it out costs
// as much as checking a dependency-pair proof, and only the file mode shows it).
Answer yes_answer(Trs& trs, const TerminationProof& proof, const std::string& technique,
                  bool readable) {
  return Answer{Verdict::Yes, technique, summarize_proof(trs, proof),
                readable ? describe_proof(trs, proof) : std::string()};
}

Answer no_answer(Trs& trs, const LoopWitness& witness, const std::string& technique) {
  return Answer{Verdict::No, technique,
                "loop: " + to_string(trs, witness.start) + " rewrites in " +
                    std::to_string(witness.steps.size()) +
                    " step(s) to a term containing an instance of itself",
                describe_loop(trs, witness)};
}

// Returns: what a search found, as a termination proof.
template <class Found>
std::optional<TerminationProof> as_proof(std::optional<Found> found) {
  if (found) return TerminationProof{std::move(*found)};
  return std::nullopt;
}

std::ostream* dp_trace = nullptr;  // where the dependency-pair search reports, if anywhere
DpMemory* dp_memory = nullptr;     // what it learns across questions, if anything

// The proof searches of the technique table.
std::optional<TerminationProof> lpo_proof(const Trs& trs, const Deadline& deadline) {
  return as_proof(find_lpo(trs, deadline));
}
std::optional<TerminationProof> rpo_proof(const Trs& trs, const Deadline& deadline) {
  return as_proof(find_lpo(trs, deadline, true));
}
std::optional<TerminationProof> kbo_proof(const Trs& trs, const Deadline& deadline) {
  return as_proof(find_kbo(trs, deadline));
}
std::optional<TerminationProof> dp_proof(const Trs& trs, const Deadline& deadline) {
  return as_proof(find_dp_proof(trs, deadline, dp_trace, dp_memory));
}
std::optional<TerminationProof> clamped_dp_proof(const Trs& trs, const Deadline& deadline) {
  return as_proof(find_clamped_dp_proof(trs, deadline));
}
std::optional<TerminationProof> bounded_dp_proof(const Trs& trs, const Deadline& deadline) {
  return as_proof(find_bounded_dp_proof(trs, deadline));
}
std::optional<TerminationProof> matrix_dp_proof(const Trs& trs, const Deadline& deadline) {
  return as_proof(find_matrix_dp_proof(trs, deadline, dp_memory));
}
std::optional<TerminationProof> removal_proof(const Trs& trs, const Deadline& deadline) {
  return as_proof(find_removal_proof(trs, deadline, false, dp_memory));
}
std::optional<TerminationProof> matrix_removal_proof(const Trs& trs, const Deadline& deadline) {
  return as_proof(find_removal_proof(trs, deadline, true, dp_memory));
}

// Where a technique of the table runs: on the question's rules, on their uncurried form, or not
// at all.
enum class Form { Given, Uncurried, Skip };

// One technique of the strategy: a proof search (finder), or the loop search when there is none.
struct Technique {
  const char* name;    // in the trace and the statistics
  const char* answer;  // in the answers it gives
  double share;
  double least_ms;  // the CPU time under which the technique does not run at all
  Prover::Finder finder;
  Form plain;        // where it runs on a system that is not applicative
  Form applicative;  // where it runs on an applicative system
};

// The techniques in the order they are tried. The path orders settle most questions in a few
// milliseconds. The loop search under a short share (quick loop) finds most loops of the
// questions that do not terminate (in the question streams four in five, in a few milliseconds)
// before the dependency pairs would fail on them after their whole share. The dependency pairs
// come next; the techniques after them fail slowly, and the loop search under a longer share
// costs less than their failures, which the questions left here that do not terminate would pay
// for. Direct linear and matrix interpretations are not in the table: no question of the streams
// or problem of the sample needs them, while every question that nothing settles paid their
// shares; the dependency pairs and rule removal use such interpretations themselves. Last come
// dependency pairs whose linear pairs may have negative constants (check/clamped_linear.hpp):
// slower to search than the natural ones, they cost the dependency pairs' share problems that need
// a matrix step when they run among them, and are rarely needed. Then dependency pairs with bounded
// pairs (check/bounded_pair.hpp) for counting loops guarded by a condition, on systems whose rules
// do not overlap: a few milliseconds where they apply, nothing where rules overlap. After them the
// dependency pairs once more with only the subterm criterion, a linear pair and a 2x2 matrix pair
// on each component: the matrix search often needs more time than is left to it among the
// processors.
//
// On an applicative system the orderings see the arities only on the uncurried form
// (uncurry.hpp), whose derivation the checker repeats before it looks at the proof. Of the
// techniques on the uncurried form only KBO and the dependency pairs pay there (LPO, RPO and
// rule removal never settled a question of the streams or a problem of the sample), and of those
// on the applicative form the path orders and the dependency pairs (its pairs differ from those
// of the uncurried system).
const Technique kTechniques[] = {
    {"lpo", "lpo", kLpoShare, 0, lpo_proof, Form::Given, Form::Given},
    {"kbo", "kbo", kKboShare, 0, kbo_proof, Form::Given, Form::Given},
    {"rpo", "rpo", kRpoShare, 0, rpo_proof, Form::Given, Form::Given},
    {"quick loop", "loop", kQuickLoopShare, 0, nullptr, Form::Given, Form::Given},
    {"kbo", "kbo", kKboShare, 0, kbo_proof, Form::Skip, Form::Uncurried},
    {"dp", "dp", kDpShare, 0, dp_proof, Form::Given, Form::Uncurried},
    {"dp", "dp", kDpShare, 0, dp_proof, Form::Skip, Form::Given},
    {"loop search", "loop", kLoopShare, 0, nullptr, Form::Given, Form::Given},
    {"nonloop", kNonLoopAnswer, kNonLoopShare, 0, nullptr, Form::Given, Form::Given},
    {"removal", "removal", kRemovalShare, kLeastRemovalMs, removal_proof, Form::Given, Form::Skip},
    {"matrix removal", "removal", kMatrixRemovalShare, kLeastRemovalMs, matrix_removal_proof,
     Form::Given, Form::Skip},
    {"clamped dp", "dp", kClampedDpShare, 0, clamped_dp_proof, Form::Given, Form::Skip},
    {"bounded dp", "dp", kBoundedDpShare, 0, bounded_dp_proof, Form::Given, Form::Skip},
    {"matrix dp", "dp", kMatrixDpShare, kLeastMatrixDpMs, matrix_dp_proof, Form::Given,
     Form::Skip}};
constexpr std::size_t kTechniqueCount = std::size(kTechniques);

Form form_for(const Technique& technique, const std::optional<Uncurrying>& uncurrying) {
  return uncurrying ? technique.applicative : technique.plain;
}

// Returns: name as it is written for a technique run on the uncurried form.
std::string uncurried_name(const char* name) {
  return std::string("uncurry+") + name;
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

// Returns: a copy of trs and what search found on it under the share, if anything. The
// disproving searches fill the bank with the terms of every derivation they try; on the
// question's own bank they would be copied again by every later technique that copies the
// rules. Throws: TimeUp when the whole deadline has passed.
template <class Search>
auto search_on_copy(const Trs& trs, const Deadline& deadline, double share, Search search) {
  Trs scratch = trs;
  decltype(search(scratch, deadline)) found;
  try {
    Deadline limit = deadline.share(share);
    DeadlineScope scope(limit);
    found = search(scratch, limit);
  } catch (const TimeUp&) {
    if (deadline.expired()) throw;
  }
  return std::pair{std::move(scratch), std::move(found)};
}

}  // namespace

void Prover::note(const std::string& technique, Deadline::Clock::time_point start,
                  const char* outcome) {
  if (!trace_ && !statistics_) return;
  const double took = milliseconds_since(start);
  if (statistics_) statistics_->record_attempt(technique, outcome, took);
  if (!trace_) return;
  *trace_ << "  " << technique << ": " << outcome << " after " << took << " ms\n";
}

bool Prover::accept(Trs& trs, const TerminationProof& proof, Answer& answer,
                    const std::string& technique) {
  if (!check_proof(trs, proof).accepted()) {
    ++rejections_;
    return false;
  }
  Answer found = yes_answer(trs, proof, technique, readable_proofs_);
  if (!certify(trs, proof, found)) return false;
  answer = std::move(found);
  return true;
}

bool Prover::certify(const Trs& trs, const TerminationProof& proof, Answer& answer) const {
  if (!cpf_) return true;
  auto element = Cpf::termination_proof(trs, proof);
  if (!element) return false;
  answer.cpf = Cpf::document(trs, *element);
  return true;
}

void Prover::certify_loop(Trs& trs, const LoopWitness& witness, Answer& answer) const {
  if (!cpf_) return;
  answer.cpf = Cpf::document(trs, Cpf::violates_variable_condition(trs)
                                      ? Cpf::variable_condition_proof()
                                      : Cpf::nontermination_proof(trs, witness));
}

// In CPF mode only the path orders, KBO, rule removal, the dependency pairs (without negative
// constants or bounded pairs) and the loop searches run, KBO and the dependency pairs also on the
// uncurried form: CeTA certifies their proofs as they are written (cpf/cpf_proof.hpp), apart from
// the dependency-pair steps and the uncurryings that are not written, whose proofs are dropped.
bool Prover::runs(std::size_t index, const std::optional<Uncurrying>& uncurrying) const {
  if (!cpf_) return true;
  Prover::Finder finder = kTechniques[index].finder;
  if (form_for(kTechniques[index], uncurrying) == Form::Uncurried)
    return finder == kbo_proof || finder == dp_proof;
  if (!finder) return std::string_view(kTechniques[index].answer) != kNonLoopAnswer;
  return finder == lpo_proof || finder == kbo_proof || finder == rpo_proof ||
         finder == removal_proof || finder == matrix_removal_proof || finder == dp_proof ||
         finder == matrix_dp_proof;
}

bool Prover::try_cache(Trs& trs, Answer& answer) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    auto proof = rebind(*it, trs.signature);
    if (!proof || !check_proof(trs, *proof).accepted()) continue;
    Answer found = yes_answer(trs, *proof, "cache", readable_proofs_);
    if (!certify(trs, *proof, found)) continue;
    answer = std::move(found);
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
  certify_loop(trs, *loop, answer);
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
  if (trs.rules.empty()) {
    answer = Answer{Verdict::Yes, "syntactic", "no rules", "an empty rule set terminates\n"};
    if (cpf_) answer.cpf = Cpf::document(trs, Cpf::empty_termination_proof());
    return answer;
  }
  if (auto witness = find_syntactic_loop(trs); witness && check_loop(trs, *witness).accepted()) {
    answer = no_answer(trs, *witness, "syntactic");
    certify_loop(trs, *witness, answer);
    return answer;
  }
  if (try_remembered_loop(trs, answer)) return answer;
  auto cache_start = Deadline::Clock::now();
  bool cached = try_cache(trs, answer);
  note("cache", cache_start, cached ? "found" : "failed");
  if (cached) return answer;
  if (try_removal_hint(trs, deadline, answer)) return answer;
  dp_trace = trace_;
  dp_memory = &dp_memory_;
  const std::optional<Uncurrying> uncurrying = uncurry(trs);
  // The technique that found the last proof goes first, since the questions that follow tend to
  // need it again; when its share is larger than the preferred one it also keeps its place.
  const std::optional<std::size_t> first = preferred_;
  if (first && runs(*first, uncurrying) &&
      form_for(kTechniques[*first], uncurrying) != Form::Skip &&
      attempt(trs, uncurrying, *first, deadline,
              std::min(kTechniques[*first].share, kPreferredShare), answer))
    return answer;
  for (std::size_t index = 0; index < kTechniqueCount; ++index) {
    const Technique& technique = kTechniques[index];
    if (form_for(technique, uncurrying) == Form::Skip || !runs(index, uncurrying)) continue;
    if (technique.share * deadline.budget_ms() < technique.least_ms) continue;
    if (first == index && technique.share <= kPreferredShare) continue;  // had its whole share
    if (attempt(trs, uncurrying, index, deadline, technique.share, answer)) return answer;
  }
  return Answer{Verdict::Maybe, "none", "no technique succeeded", "no proof found\n"};
}

bool Prover::attempt(Trs& trs, const std::optional<Uncurrying>& uncurrying, std::size_t index,
                     const Deadline& deadline, double share, Answer& answer) {
  const Technique& technique = kTechniques[index];
  if (!technique.finder && std::string_view(technique.answer) == kNonLoopAnswer)
    return disprove_without_loop(trs, deadline, share, index, answer);
  if (!technique.finder) return disprove(trs, deadline, share, index, answer);
  Form form = form_for(technique, uncurrying);
  if (form == Form::Uncurried)
    return prove_uncurried(trs, *uncurrying, index, deadline, share, answer);
  auto proof = run(trs, deadline, share, technique.name, technique.finder);
  if (!proof || !accept(trs, *proof, answer, technique.answer)) return false;
  preferred_ = index;
  if (std::holds_alternative<RemovalProof>(*proof)) last_removal_ = remember(trs.signature, *proof);
  if (std::holds_alternative<DpProof>(*proof) || std::holds_alternative<RemovalProof>(*proof))
    return true;
  cache_.push_front(remember(trs.signature, *proof));
  if (cache_.size() > kCacheSize) cache_.pop_back();
  return true;
}

std::optional<TerminationProof> Prover::run(const Trs& trs, const Deadline& deadline, double share,
                                            const std::string& name, Finder finder) {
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

bool Prover::prove_uncurried(Trs& trs, const Uncurrying& uncurrying, std::size_t index,
                             const Deadline& deadline, double share, Answer& answer) {
  const Technique& technique = kTechniques[index];
  Trs& system = *uncurrying.system;
  std::string name = uncurried_name(technique.name);
  auto proof = run(system, deadline, share, name, technique.finder);
  if (!proof) return false;
  if (!check_uncurrying(trs, uncurrying).accepted() || !check_proof(system, *proof).accepted()) {
    ++rejections_;
    return false;
  }
  std::optional<std::string> element;
  if (cpf_ && !(element = Cpf::uncurried_termination_proof(trs, uncurrying, *proof))) return false;
  preferred_ = index;
  answer = Answer{Verdict::Yes, uncurried_name(technique.answer),
                  "uncurried, then " + summarize_proof(system, *proof),
                  readable_proofs_
                      ? "the applicative rules uncurried:\n" + describe_proof(system, *proof)
                      : std::string()};
  if (element) answer.cpf = Cpf::document(trs, *element);
  return true;
}

bool Prover::disprove(Trs& trs, const Deadline& deadline, double share, std::size_t index,
                      Answer& answer) {
  const Technique& technique = kTechniques[index];
  auto start = Deadline::Clock::now();
  auto [scratch, loop] = search_on_copy(trs, deadline, share, [](Trs& copy, const Deadline& limit) {
    return find_loop(copy, limit, LoopSearchLimits::thorough());
  });
  note(technique.name, start, loop ? "found" : "failed");
  if (!loop) return false;
  if (!check_loop(scratch, *loop).accepted()) {
    ++rejections_;
    return false;
  }
  answer = no_answer(scratch, *loop, technique.answer);
  certify_loop(scratch, *loop, answer);
  loops_.remember(scratch, *loop);
  return true;
}

bool Prover::disprove_without_loop(Trs& trs, const Deadline& deadline, double share,
                                   std::size_t index, Answer& answer) {
  const Technique& technique = kTechniques[index];
  auto start = Deadline::Clock::now();
  auto [scratch, proof] =
      search_on_copy(trs, deadline, share,
                     [](Trs& copy, const Deadline& limit) { return find_nonloop(copy, limit); });
  note(technique.name, start, proof ? "found" : "failed");
  if (!proof) return false;
  if (!check_nonloop(scratch, *proof).accepted()) {
    ++rejections_;
    return false;
  }
  answer = Answer{Verdict::No, technique.answer,
                  "non-looping: a pattern rule rewrites its terms to terms containing larger ones",
                  describe_nonloop(scratch, *proof)};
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
