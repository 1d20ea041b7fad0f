// Loops remembered across questions.
//
// korvath asks about rule sets that grow and shrink by a few rules from one question to the
// next, so a loop found for one question very often still runs in a later one: every rule it
// uses is there again. Finding the loop anew costs the whole strategy (every proof technique
// fails first, then the longer loop search runs); replaying it costs a few matchings.
//
// A remembered loop keeps its own small rule system: the rules the loop uses and the terms of
// the witness, copied by symbol and variable names into a bank of their own (so nothing of the
// question it came from is kept alive). To recall it for a new question, its rules are copied
// into the new question's bank; as terms are hash-consed, a rule of the question is the same
// rule exactly when both sides get the same ids. When every rule is found, the witness is
// rewritten onto the question's rule numbers and terms and replayed by check_loop like any loop
// the search finds; only a loop that replays is handed back. Loops whose terms are deeper than a
// small bound are not remembered.
#pragma once

#include <deque>
#include <optional>

#include "check/loop.hpp"
#include "core/trs.hpp"

namespace Termination {

class LoopMemory {
 public:
  // Changes: remembers the loop of trs (the oldest one goes when the memory is full).
  void remember(const Trs& trs, const LoopWitness& witness);
  // Changes: may add terms to trs's bank. Returns: a remembered loop expressed in trs's rules
  // and terms that check_loop replays on trs, or nothing.
  std::optional<LoopWitness> recall(Trs& trs) const;

 private:
  struct Entry {
    Trs rules;  // the rules the loop uses, and the bank of the witness's terms
    LoopWitness witness;
  };
  std::deque<Entry> entries_;
};

}  // namespace Termination
