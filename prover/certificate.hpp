// Orderings as certificates: answers that a client can re-check with its own comparator.
//
// In certificate mode a YES means "this lexicographic path order or Knuth-Bendix order orients
// every rule", and the one-line summary states the order itself, so the client can rebuild it:
//
//   lpo f g e            the precedence, greatest symbol first
//   kbo f:0 g:1 e:1      the same for KBO, each symbol with its weight
//
// Only the question's symbols are listed, and the precedence is total on them: the levels the
// search finds may tie (a quasi-precedence for LPO, incomparable symbols for KBO), so ties are
// broken by the order of first appearance, putting a unary symbol of weight 0 first to keep the
// KBO admissible, and the rules are checked again under the total precedence before the answer is
// given. No other technique is tried: a question these orders cannot settle is answered "maybe".
// The last certificate is tried first, symbols new to it placed lowest, because the client asks
// about growing rule sets and an old order usually still fits.
#pragma once

#include <optional>
#include <string>

#include "check/proof.hpp"
#include "core/deadline.hpp"
#include "core/trs.hpp"
#include "verdict.hpp"

namespace Termination {

class CertificateProver {
 public:
  // Changes: remembers the order of a YES for later questions.
  // Returns: YES with the certificate as summary, Maybe, or TimedOut.
  Answer decide(Trs& trs, const Deadline& deadline);

 private:
  // Returns: a total order under which every rule decreases, or nothing.
  // Throws: TimeUp when the deadline has passed.
  std::optional<TerminationProof> search(const Trs& trs, const Deadline& deadline);

  std::optional<CachedProof> last_;
};

// Needs: proof is an LpoProof without status or a KboProof fitting trs's signature.
// Returns: the proof with distinct levels (ties broken as described above), or nothing when the
// rules do not all decrease under it.
std::optional<TerminationProof> totalize(const Trs& trs, const TerminationProof& proof);
// Needs: a proof made by totalize. Returns: its certificate line.
std::string certificate_line(const Trs& trs, const TerminationProof& proof);

}  // namespace Termination
