// What the dependency-pair search learnt about cyclic components in earlier questions.
//
// korvath's questions differ from earlier ones by a rule or two, so most cyclic components of
// their dependency pairs, with the rules usable for them, were met before. The processors are
// tried in a fixed order, from the cheap subterm criterion to matrix interpretations, and for a
// component that only a late processor settles, the failing early ones cost most of the time.
// The memory keeps, per component (its pairs and usable rules as text), the processor that
// settled it and the parameters it found, or that none did, and also the parameters of the last
// few steps found on any component. A new rule usually changes the usable rules of every
// component, but seldom enough to spoil a reduction pair that worked before. So, before any
// processor runs, the parameters remembered for the same component and then the recent ones,
// translated to the new signature by symbol names, are checked on the component (no solver
// call); then the processor that settled the component before runs first. A component that no
// processor settled ends the search at once: the processors are complete searches over their
// parameters, so without a deadline running out they fail again on the same pairs and rules.
// Far more often the processors run out of time on a component (a large matrix search), and the
// questions that follow meet the same component again; the memory keeps the CPU time spent on it
// until then, and a component that was given at least the time left now runs out of time again
// at once (after the remembered steps are checked), without running the processors.
//
// Two more things carry over. The search first gives every component only the cheap processors
// and comes back with all of them when that fails; the memory keeps which processors failed on a
// component, and the second visit leaves them out. And a component whose pairs were met before
// with other usable rules (a new rule changes the usable rules far more often than the pairs)
// most likely needs the processor that settled those pairs before: that processor runs first,
// also on the cheap visit. Every step is checked as always; the memory only changes the order of
// the work and skips work that could only end as it ended before.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "check/dependency_pairs.hpp"
#include "check/dp_proof.hpp"
#include "check/proof.hpp"

namespace Termination {

class DpMemory {
 public:
  static constexpr int kNoProcessor = -1;

  // Returns: the text that names the component of problem with its usable rules, or "" when
  // it is too large to be remembered.
  static std::string key(const DpProblem& problem, const std::vector<int>& component);
  // Returns: the processor that settled the component of this key (kNoProcessor: none could),
  // or nothing when it was not met before.
  std::optional<int> recall(const std::string& key) const;
  // Returns: the processor that last settled a component with the same pairs as the key's (with
  // any usable rules), or nothing.
  std::optional<int> guess(const std::string& key) const;
  // Returns: the processors known to fail on the component of the key, as a set of bits (bit
  // k: processor k).
  unsigned failed_before(const std::string& key) const;
  // Changes: remembers that the processors of the set failed on the component of the key.
  void remember_failed(const std::string& key, unsigned processors);
  // Returns: the steps remembered for the key and the recent ones, translated to problem's
  // signature and set on component, as far as their parameters can be translated (not checked).
  std::vector<DpStep> hints(const std::string& key, const DpProblem& problem,
                            const std::vector<int>& component) const;
  // Changes: remembers that processor found step for the key (ignored for an empty key).
  void remember(const std::string& key, const DpProblem& problem, const DpStep& step,
                int processor);
  // Changes: remembers that no processor settled the component of the key.
  void remember_failure(const std::string& key);
  // Changes: remembers that the processors ran out of time on the component of the key after
  // spent_ns of CPU time (the most that was ever spent on it is kept).
  void remember_time_out(const std::string& key, long long spent_ns);
  // Returns: true iff the processors ran out of time on the component of the key before after at
  // least left_ns of CPU time.
  bool ran_out_before(const std::string& key, long long left_ns) const;

 private:
  struct Outcome {
    int processor = kNoProcessor;
    std::optional<CachedProof> reduction_pair;            // an interpretation, as a proof
    std::vector<std::pair<std::string, int>> projection;  // symbol name, argument
  };
  void store(const std::string& key, Outcome outcome);
  static std::optional<DpStep> translate(const Outcome& outcome, const DpProblem& problem,
                                         const std::vector<int>& component);

  // Returns: the part of a key that names the pairs.
  static std::string pairs_of(const std::string& key);

  std::unordered_map<std::string, Outcome> outcomes_;
  std::unordered_map<std::string, int> by_pairs_;     // the processor that last settled the pairs
  std::unordered_map<std::string, unsigned> failed_;  // processors that failed, as bits
  std::unordered_map<std::string, long long> time_outs_;  // CPU time spent, in nanoseconds
  std::deque<Outcome> recent_;
};

}  // namespace Termination
