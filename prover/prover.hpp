// The strategy: which technique is tried when, and the check that stands between a technique's
// result and the verdict.
//
// Techniques run cheapest first: the syntactic loop checks; the loops and proofs that settled
// earlier questions (korvath asks about rule sets that differ by a rule or two from earlier ones,
// so an old loop or ordering usually still works and re-checking it costs microseconds); the
// removal steps of the last rule-removal proof that still hold, with a short dependency-pair
// search for the rules they leave; then one table of techniques (prover.cpp), each with its share
// of the budget and the form of the system it runs on: LPO, KBO and RPO; a short loop search;
// the dependency-pair framework; a longer loop search, which costs less than the slow failures of
// the techniques after it; rule removal (when the budget gives it the time its proofs need). On an
// applicative system some of them run on the uncurried system (uncurry.hpp), whose derivation the
// checker repeats before it looks at the proof. The technique that found the last proof goes first,
// since the questions that follow tend to need it again, under no more than a path order's share (a
// technique with a larger share fails slowly and keeps its place with its whole share). A question
// that was answered maybe is answered maybe again at once. Each technique runs under its own share
// of the budget, so a question that nothing settles is given up after a fraction of the budget. A
// technique proposes a proof object; the independent checker recomputes it on the rules, and only a
// proof that passes becomes YES (a loop that replays becomes NO). A proof that fails its check is
// dropped like a failed technique, and counted in checker_rejections so that tests catch the bug
// behind it.
#pragma once

#include <cstddef>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_set>

#include "check/proof.hpp"
#include "core/deadline.hpp"
#include "core/trs.hpp"
#include "dp/dp_memory.hpp"
#include "loops/loop_memory.hpp"
#include "loops/loop_search.hpp"
#include "statistics.hpp"
#include "uncurry.hpp"
#include "verdict.hpp"

namespace Termination {

class Prover {
 public:
  // Needs: trace and statistics, when given, outlive the prover; each technique's time is
  // written to trace and counted in statistics.
  // readable_proofs: whether the answers of YES carry the readable account of their proofs (the
  // summary line they always carry).
  // cpf: CPF mode, where only the techniques whose proofs CeTA certifies run and every YES and NO
  // carries its proof as a CPF document (a proof that cannot be written is no proof).
  explicit Prover(std::ostream* trace = nullptr, Statistics* statistics = nullptr,
                  bool readable_proofs = true, bool cpf = false)
      : trace_(trace), statistics_(statistics), readable_proofs_(readable_proofs), cpf_(cpf) {}
  // Changes: may remember the proof of a YES for later questions.
  // Returns: the answer for trs within the deadline (TimedOut when it ran out first).
  Answer decide(Trs& trs, const Deadline& deadline);
  // Returns: how many proposed proofs the checker has refused so far (always 0 without bugs).
  int checker_rejections() const { return rejections_; }

  using Finder = std::optional<TerminationProof> (*)(const Trs&, const Deadline&);

 private:
  Answer search(Trs& trs, const Deadline& deadline);
  // Returns: what finder found under its share of the budget. Throws: TimeUp when the whole
  // budget is spent.
  std::optional<TerminationProof> run(const Trs& trs, const Deadline& deadline, double share,
                                      const std::string& name, Finder finder);
  // Needs: uncurrying made from trs. Changes: answer, on success. Returns: true iff technique
  // index of the table, run under share on the form of trs the table gives it, found a proof
  // that the checker accepts for trs or a loop that replays on trs.
  bool attempt(Trs& trs, const std::optional<Uncurrying>& uncurrying, std::size_t index,
               const Deadline& deadline, double share, Answer& answer);
  // Needs: uncurrying made from trs; technique index a proof search. Changes: answer, on
  // success. Returns: true iff it found a proof of the uncurried system that the checker accepts
  // for trs.
  bool prove_uncurried(Trs& trs, const Uncurrying& uncurrying, std::size_t index,
                       const Deadline& deadline, double share, Answer& answer);
  // Needs: technique index a loop search. Changes: answer, on success. Returns: true iff it
  // found a loop that replays.
  bool disprove(Trs& trs, const Deadline& deadline, double share, std::size_t index,
                Answer& answer);
  // Needs: technique index the pattern-rule search. Changes: answer, on success. Returns: true
  // iff it found a non-termination proof that the checker accepts.
  bool disprove_without_loop(Trs& trs, const Deadline& deadline, double share, std::size_t index,
                             Answer& answer);
  bool accept(Trs& trs, const TerminationProof& proof, Answer& answer, const std::string& tech);
  // Changes: answer's document, in CPF mode. Returns: false iff in CPF mode the proof is not
  // written (then it is no proof in this mode).
  bool certify(const Trs& trs, const TerminationProof& proof, Answer& answer) const;
  // Changes: answer's document of the loop, in CPF mode.
  void certify_loop(Trs& trs, const LoopWitness& witness, Answer& answer) const;
  // Returns: whether technique index of the table runs in this mode on the form it is given.
  bool runs(std::size_t index, const std::optional<Uncurrying>& uncurrying) const;
  bool try_cache(Trs& trs, Answer& answer);
  bool try_remembered_loop(Trs& trs, Answer& answer);
  // Changes: answer, on success. Returns: true iff the removal steps of the last rule-removal
  // proof that still hold, with a dependency-pair proof of the rules they leave, prove trs.
  bool try_removal_hint(Trs& trs, const Deadline& deadline, Answer& answer);
  // Returns: the search: memory of the maybe answers, then the techniques.
  Answer search_unanswered(Trs& trs, const Deadline& deadline);

  void note(const std::string& technique, Deadline::Clock::time_point start, const char* outcome);

  std::ostream* trace_;
  Statistics* statistics_;
  bool readable_proofs_;
  bool cpf_;
  std::deque<CachedProof> cache_;
  LoopMemory loops_;
  std::optional<CachedProof> last_removal_;
  DpMemory dp_memory_;
  std::unordered_set<std::string> maybe_questions_;
  // The row of the technique table that found the last proof, tried first on the next question.
  std::optional<std::size_t> preferred_;
  int rejections_ = 0;
};

}  // namespace Termination
