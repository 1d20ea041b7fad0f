// Where the prover's time goes over a whole run: for every technique, how often it was tried,
// how often it found a proof and the time that took; for every verdict, how many answers and
// their time; for every technique that settled a question, how many answers and their time.
//
// The strategy reports each attempt and the protocol each answer; the totals are written once,
// at the end of the run, as plain lines that a script can read:
//
//   questions N ms T
//   verdict WORD N ms T            (WORD: true, false, maybe, timed-out)
//   answered-by TECHNIQUE N ms T   (the technique named in the answer)
//   tried TECHNIQUE OUTCOME N ms T (OUTCOME: found, failed)
//
// Times are wall-clock milliseconds with three decimals.
#pragma once

#include <iosfwd>
#include <map>
#include <string>

#include "verdict.hpp"

namespace Termination {

class Statistics {
 public:
  // Changes: counts one attempt of technique with its outcome and its time.
  void record_attempt(const std::string& technique, const std::string& outcome, double ms);
  // Changes: counts one answer with its verdict, the technique named in it, and its time.
  void record_answer(const Answer& answer, double ms);
  // Changes: writes the totals to out, in the form described above.
  void write(std::ostream& out) const;

 private:
  struct Tally {
    long count = 0;
    double ms = 0;
    void add(double time) {
      ++count;
      ms += time;
    }
  };
  Tally questions_;
  std::map<std::string, Tally> by_verdict_;
  std::map<std::string, Tally> by_answering_technique_;
  std::map<std::string, Tally> by_attempt_;
};

// Returns: ms with three decimals, e.g. "0.213".
std::string milliseconds_text(double ms);
// Returns: the verdict as the persistent protocol words it ("true", "false", "maybe",
// "timed out").
std::string verdict_word(Verdict verdict);
// Returns: the verdict as one word, for the statistics and the question log ("timed-out").
std::string verdict_token(Verdict verdict);

}  // namespace Termination
