// The strategy: which technique is tried when, and the check that stands between a technique's
// result and the verdict.
//
// Techniques run cheapest first: the syntactic loop checks; the loops and proofs that settled
// earlier questions (korvath asks about rule sets that differ by a rule or two from earlier ones,
// so an old loop or ordering usually still works and re-checking it costs microseconds); the
// removal steps of the last rule-removal proof that still hold, with a short dependency-pair
// search for the rules they leave; the technique that found the last proof, since the questions
// that follow tend to need it again (under no more than the share of a path order when its own
// share is larger, followed by a short loop search, so that it cannot delay a quick loop); LPO
// and KBO; a short loop search; the dependency-pair framework; a longer loop search, which costs
// less than the slow failures of the techniques after it; linear polynomial and matrix
// interpretations; rule removal. On an applicative system the techniques from the dependency pairs
// to rule removal run on the uncurried system (uncurry.hpp), whose derivation the checker repeats
// before it looks at the proof. A question that was answered maybe is answered maybe again at once.
// Each technique runs under its own share of the budget, so a question that nothing settles is
// given up after a fraction of the budget. A technique proposes a proof object; the independent
// checker recomputes it on the rules, and only a proof that passes becomes YES (a loop that replays
// becomes NO). A proof that fails its check is dropped like a failed technique, and counted in
// checker_rejections so that tests catch the bug behind it.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>
#include <unordered_set>

#include "deadline.hpp"
#include "dp_memory.hpp"
#include "loop_memory.hpp"
#include "loop_search.hpp"
#include "proof.hpp"
#include "statistics.hpp"
#include "trs.hpp"
#include "uncurry.hpp"
#include "verdict.hpp"

namespace Termination {

class Prover {
 public:
  // Needs: trace and statistics, when given, outlive the prover; each technique's time is
  // written to trace and counted in statistics.
  explicit Prover(std::ostream* trace = nullptr, Statistics* statistics = nullptr)
      : trace_(trace), statistics_(statistics) {}
  // Changes: may remember the proof of a YES for later questions.
  // Returns: the answer for trs within the deadline (TimedOut when it ran out first).
  Answer decide(Trs& trs, const Deadline& deadline);
  // Returns: how many proposed proofs the checker has refused so far (always 0 without bugs).
  int checker_rejections() const { return rejections_; }

 private:
  Answer search(Trs& trs, const Deadline& deadline);
  using Finder = std::optional<TerminationProof> (*)(const Trs&, const Deadline&);
  // Returns: what finder found under its share of the budget. Throws: TimeUp when the whole
  // budget is spent.
  std::optional<TerminationProof> run(const Trs& trs, const Deadline& deadline, double share,
                                      const char* name, Finder finder);
  // Changes: answer, on success. Returns: true iff the techniques after the quick ones
  // (dependency pairs, the long loop search, interpretations, rule removal) found a proof that
  // the checker accepts or a loop that replays.
  bool prove_further(Trs& trs, const Deadline& deadline, Answer& answer);
  // Needs: uncurrying made from trs. Changes: answer, on success. Returns: true iff the proving
  // techniques, run on the uncurried system, found a proof that the checker accepts for trs.
  bool prove_uncurried(Trs& trs, const Uncurrying& uncurrying, const Deadline& deadline,
                       Answer& answer);
  // Changes: answer, on success. Returns: true iff finder, run under its share of the budget,
  // found a proof that the checker accepts.
  bool prove(Trs& trs, const Deadline& deadline, double share, const char* name, Finder finder,
             Answer& answer);
  // Changes: answer, on success. Returns: true iff the loop search found a loop that replays.
  bool disprove(Trs& trs, const Deadline& deadline, double share, const LoopSearchLimits& limits,
                Answer& answer);
  bool accept(Trs& trs, const TerminationProof& proof, Answer& answer, const std::string& tech);
  bool try_cache(Trs& trs, Answer& answer);
  bool try_remembered_loop(Trs& trs, Answer& answer);
  // Changes: answer, on success. Returns: true iff the removal steps of the last rule-removal
  // proof that still hold, with a dependency-pair proof of the rules they leave, prove trs.
  bool try_removal_hint(Trs& trs, const Deadline& deadline, Answer& answer);
  // Returns: the search: memory of the maybe answers, then the techniques.
  Answer search_unanswered(Trs& trs, const Deadline& deadline);

  void note(const char* technique, Deadline::Clock::time_point start, const char* outcome);

  std::ostream* trace_;
  Statistics* statistics_;
  std::deque<CachedProof> cache_;
  LoopMemory loops_;
  std::optional<CachedProof> last_removal_;
  DpMemory dp_memory_;
  std::unordered_set<std::string> maybe_questions_;
  // The technique that found the last proof, tried first on the next question.
  struct Technique {
    const char* name = nullptr;
    double share = 0;
    Finder finder = nullptr;
  };
  Technique preferred_;
  Finder tried_first_ = nullptr;  // the preferred technique, once tried on this question
  int rejections_ = 0;
};

}  // namespace Termination
