// The dependency-pair framework as a search: processors applied to cyclic components until
// none is left.
//
// Each component first meets the subterm criterion (a SAT problem over one-hot choices of a
// projection per tuple symbol: every pair needs pi(s) to contain pi(t), at least one properly),
// then the size-change principle (size_change.hpp), then reduction pairs from linear
// interpretations of growing size over its usable rules. A processor that removes pairs leaves
// the cyclic components of the rest on the work list; a component that no processor shrinks ends
// the search without a proof. The steps found form a
// DpProof for the checker.
#pragma once

#include <iosfwd>
#include <optional>

#include "check/dependency_pairs.hpp"
#include "check/dp_proof.hpp"
#include "core/deadline.hpp"
#include "dp/dp_memory.hpp"

namespace Termination {

// Returns: a projection proving some pairs of the component removable, or nothing.
std::optional<DpStep> find_subterm_criterion(const DpProblem& problem,
                                             const std::vector<int>& component,
                                             const Deadline& deadline);
// Changes: writes the pairs of a component that no processor shrinks to trace, when given;
// memory, when given, learns which processor settled each component (and is asked first).
// Returns: a dependency-pair proof for trs, or nothing. Throws: TimeUp.
std::optional<DpProof> find_dp_proof(const Trs& trs, const Deadline& deadline,
                                     std::ostream* trace = nullptr, DpMemory* memory = nullptr);
// Returns: a dependency-pair proof for trs whose components are settled by the subterm criterion
// or by linear interpretations with constants down to -1 clamped at zero
// (check/clamped_linear.hpp), or nothing. Slower than the natural linear pairs and rarely needed,
// so it runs apart from the processors above, on questions that nothing else settles. Throws:
// TimeUp.
std::optional<DpProof> find_clamped_dp_proof(const Trs& trs, const Deadline& deadline);
// Returns: a dependency-pair proof for trs whose components are settled by the subterm criterion,
// a linear pair or a bounded pair (check/bounded_pair.hpp), or nothing; nothing at once unless
// innermost chains suffice (no two rules overlap, or the question is innermost). Throws: TimeUp.
std::optional<DpProof> find_bounded_dp_proof(const Trs& trs, const Deadline& deadline);
// Returns: a dependency-pair proof for trs whose components are settled by the subterm criterion,
// a linear pair or a matrix pair of dimension 2 (entries 0 and 1), or nothing. On the components
// that need it the matrix search often takes longer than find_dp_proof can give it after its
// other processors, so it runs apart, on questions that nothing else settles. It shares memory
// (when given) with find_dp_proof: the components that search settled are settled again from
// the memory, those these processors failed or ran out of time on are not tried again in vain.
// Pairs of a component that these processors do not shrink are rewritten or instantiated as in
// find_dp_proof (a rewritten gcd pair may need the matrix pair). Throws: TimeUp.
std::optional<DpProof> find_matrix_dp_proof(const Trs& trs, const Deadline& deadline,
                                            DpMemory* memory = nullptr);

}  // namespace Termination
