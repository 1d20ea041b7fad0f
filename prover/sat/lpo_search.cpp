// The LPO search: the path-order encoder without a filtering (see lpo_search.hpp).
#include "sat/lpo_search.hpp"

#include "sat/order_constraints.hpp"
#include "sat/path_order_encoder.hpp"

namespace Termination {

std::optional<LpoProof> find_lpo(const Trs& trs, const Deadline& deadline, bool with_status) {
  Formula formula(deadline);
  PathOrderShape shape{PathOrderKind::Lpo, false,
                       with_status ? StatusChoice::Full : StatusChoice::None};
  PathOrderEncoder encoder(formula, trs, shape);
  if (!solve_all_decreasing(formula, encoder, trs, deadline)) return std::nullopt;
  return LpoProof{encoder.levels(), encoder.status()};
}

}  // namespace Termination
