// The filtered path-order searches for reduction pairs (see argument_filter_search.hpp).
#include "sat/argument_filter_search.hpp"

#include "sat/order_constraints.hpp"
#include "sat/path_order_encoder.hpp"

namespace Termination {
namespace {

// Needs: a filtering encoder on formula. Changes: formula. Returns: whether some filtering and
// order make the usable rules of weak and every pair weakly decreasing and some pair strictly.
// Throws: TimeUp.
bool solve_pair_constraints(Formula& formula, PathOrderEncoder& encoder,
                            const std::vector<Rule>& weak, const std::vector<Rule>& pairs,
                            const Deadline& deadline) {
  std::vector<Lit> usable = encoder.usable(weak, pairs);
  for (std::size_t i = 0; i < weak.size(); ++i)
    formula.clause({-usable[i], encoder.greater_equal(weak[i].lhs, weak[i].rhs)});
  std::vector<Lit> strict;
  for (const Rule& pair : pairs) {
    formula.require(encoder.greater_equal(pair.lhs, pair.rhs));
    strict.push_back(encoder.greater(pair.lhs, pair.rhs));
  }
  formula.require(formula.disj(strict));
  formula.check();
  return solve_within(formula, deadline);
}

}  // namespace

std::optional<FilteredLpo> find_filtered_lpo(const Trs& trs, const std::vector<Rule>& weak,
                                             const std::vector<Rule>& pairs,
                                             const Deadline& deadline) {
  Formula formula(deadline);
  PathOrderEncoder encoder(formula, trs,
                           PathOrderShape{PathOrderKind::Lpo, true, StatusChoice::Reversal});
  if (!solve_pair_constraints(formula, encoder, weak, pairs, deadline)) return std::nullopt;
  return FilteredLpo{encoder.filter(), encoder.levels(), encoder.status()};
}

}  // namespace Termination
