// Size-change closure over bit-set graphs (see size_change.hpp).
#include "dp/size_change.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <tuple>

#include "core/term_ops.hpp"

namespace Termination {
namespace {

// Counts single-pair graphs and compositions together; once the closure holds this many,
// find_size_change fails instead of growing it further.
constexpr std::size_t kMostGraphs = 500;
// The arcs leaving one argument are bits of a single 64-bit word, so an argument list can be at
// most this wide.
constexpr int kWidestArguments = 64;

// A path from pair first to pair last: for each argument i of first's left side, the arguments
// of last's right side reached from it (weak) and those reached through a strict arc (strict,
// a subset of weak).
struct PathGraph {
  // Bit j of weak[i] means an arc from argument i of first's left side to argument j of last's
  // right side.
  int first = 0, last = 0;
  std::vector<std::uint64_t> weak, strict;
  // The set uses this lexicographic order to merge paths with the same endpoints and arcs into one
  // entry.
  auto tied() const { return std::tie(first, last, weak, strict); }
  bool operator<(const PathGraph& other) const { return tied() < other.tied(); }
};

// For the pair F(s(x), y) -> F(x, y): x lies properly inside s(x), giving weak[0] = strict[0] = 1;
// y equals y, giving weak[1] = 2 and strict[1] = 0.
std::optional<PathGraph> pair_graph(const DpProblem& problem, int p) {
  const TermBank& bank = problem.trs.bank;
  const Rule& pair = problem.pairs[p];
  auto from = bank.args(pair.lhs), to = bank.args(pair.rhs);
  // One over-wide pair makes find_size_change fail for its whole component.
  if (from.size() > kWidestArguments || to.size() > kWidestArguments) return std::nullopt;
  PathGraph graph{p, p, std::vector<std::uint64_t>(from.size(), 0),
                  std::vector<std::uint64_t>(from.size(), 0)};
  for (std::size_t i = 0; i < from.size(); ++i)
    for (std::size_t j = 0; j < to.size(); ++j) {
      if (!is_subterm(bank, to[j], from[i])) continue;
      graph.weak[i] |= std::uint64_t{1} << j;
      if (to[j] != from[i]) graph.strict[i] |= std::uint64_t{1} << j;
    }
  return graph;
}

// Composes g followed by h. Each arc i -> j of g adds all of h's arcs from j. They are strict if
// the g arc was strict, otherwise only h's strict arcs are. A strict 0 -> 0 followed by a weak 0
// -> 1 gives a strict 0 -> 1.
PathGraph then(const PathGraph& g, const PathGraph& h) {
  PathGraph out{g.first, h.last, std::vector<std::uint64_t>(g.weak.size(), 0),
                std::vector<std::uint64_t>(g.weak.size(), 0)};
  for (std::size_t i = 0; i < g.weak.size(); ++i)
    for (std::size_t j = 0; j < h.weak.size(); ++j) {
      std::uint64_t bit = std::uint64_t{1} << j;
      if (!(g.weak[i] & bit)) continue;
      out.weak[i] |= h.weak[j];
      out.strict[i] |= (g.strict[i] & bit) ? h.weak[j] : h.strict[j];
    }
  return out;
}

bool has_strict_loop(const PathGraph& g) {
  for (std::size_t i = 0; i < g.strict.size(); ++i)
    if (g.strict[i] & (std::uint64_t{1} << i)) return true;
  return false;
}

// Edges come from the estimated dependency graph in problem.successors.
bool edge(const DpProblem& problem, int from, int to) {
  const auto& next = problem.successors[from];
  return std::find(next.begin(), next.end(), to) != next.end();
}

}  // namespace

std::optional<DpStep> find_size_change(const DpProblem& problem, const std::vector<int>& component,
                                       const Deadline& deadline) {
  std::vector<PathGraph> singles;
  for (int p : component) {
    auto graph = pair_graph(problem, p);
    if (!graph) return std::nullopt;
    singles.push_back(std::move(*graph));
  }
  std::set<PathGraph> closure(singles.begin(), singles.end());
  // Work list: each new path is extended by one more single pair until no new graph appears.
  std::vector<PathGraph> work(singles.begin(), singles.end());
  while (!work.empty()) {
    deadline.check();
    PathGraph g = std::move(work.back());
    work.pop_back();
    for (const PathGraph& h : singles) {
      if (!edge(problem, g.last, h.first)) continue;
      PathGraph longer = then(g, h);
      if (closure.count(longer)) continue;
      if (closure.size() >= kMostGraphs) return std::nullopt;
      closure.insert(longer);
      work.push_back(std::move(longer));
    }
  }
  // A failing cycle is a path whose last pair leads back to its first, whose graph is idempotent
  // (g;g = g) and which has no strict arc i -> i; one such graph means no proof.
  for (const PathGraph& g : closure)
    if (edge(problem, g.last, g.first) && !has_strict_loop(g) && then(g, g).tied() == g.tied())
      return std::nullopt;
  return DpStep{component, SizeChange{closure.size()}};
}

}  // namespace Termination
