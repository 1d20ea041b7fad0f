// The search for rule-removal proofs (check/removal.hpp): each step tries a linear
// interpretation first and, when asked to, matrix interpretations of dimension 2 and 3 (the
// rules of string rewriting systems, as from group presentations, often decrease only in a count
// of paths). After a few such steps the remaining rules are proved by dependency pairs.
#pragma once

#include <optional>

#include "check/removal.hpp"
#include "core/deadline.hpp"
#include "core/trs.hpp"

namespace Termination {

class DpMemory;

// Changes: memory, when given, as in find_dp_proof for the rules left.
// Returns: a proof that removes at least one rule and proves the rest, or nothing; each step
// tries matrix interpretations too when matrices is set. Throws: TimeUp when the deadline passes.
std::optional<RemovalProof> find_removal_proof(const Trs& trs, const Deadline& deadline,
                                               bool matrices = false, DpMemory* memory = nullptr);

}  // namespace Termination
