// The size-change principle as a dependency-pair processor.
//
// Each pair s -> t of a component gets a size-change graph between the argument positions of s
// and those of t: an arc i -> j when the j-th argument of t is a subterm of the i-th argument of
// s, strict when it is a proper one. In an infinite minimal chain every argument of every
// instantiated pair is terminating, and the arguments of t(sigma) rewrite (below the tuple
// symbol) to those of the next left side; since rewriting followed by taking a proper subterm is
// well founded on terminating terms, no infinite chain can follow a thread of arcs through
// infinitely many strict ones. So a component has no infinite minimal chain when every infinite
// path through its graph has such a thread.
//
// That is decided by the closure: compose the graphs along the edges of the dependency graph
// (a path from pair a to pair b gives one graph from the arguments of a's left side to those of
// b's right side; an arc of the composition is strict when some path of arcs through the middle
// has a strict arc), starting from the single pairs and extending every new path by one more
// pair until nothing new appears. By Ramsey's theorem every infinite path has a tail made of
// segments that all give the same graph G from a to b, with b -> a an edge and G;G = G; so the
// criterion is that every such idempotent graph of a closed cycle has a strict arc i -> i. No
// rule constraints are involved, and the processor removes the whole component.
//
// The closure can grow exponentially; the search stops at a fixed number of graphs and fails.
#pragma once

#include <optional>
#include <vector>

#include "check/dependency_pairs.hpp"
#include "check/dp_proof.hpp"
#include "core/deadline.hpp"

namespace Termination {

// Returns: a step removing the whole component when it is size-change terminating with respect
// to the subterm relation; nothing when it is not, or when the closure grows too large or an
// argument list is too long. Throws: TimeUp when the deadline passes.
std::optional<DpStep> find_size_change(const DpProblem& problem, const std::vector<int>& component,
                                       const Deadline& deadline);

}  // namespace Termination
